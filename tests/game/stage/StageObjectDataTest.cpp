// The stage object file and the gimmick data file read from writer-made bytes: counts,
// records, summaries and lookups, and every damaged table refused without touching a
// byte outside the file; the track sampler and the hit arena.
#include "game/stage/GimmickData.h"
#include "game/stage/StageObjectData.h"
#include "tools/fixtures/StageObjectWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using fixtures::Bytes;

// Two tests share this file, and the damage test computes byte offsets from its two types and two
// models. Changing either count moves those offsets, and the expected summary bytes follow the
// order of the first model's attachments.
fixtures::StageObjectFile SmallFile() {
    fixtures::StageObjectFile file;
    fixtures::StageObjectModel a, b;
    // Two effects, one numbered attachment (id 77), one climb anchor, then an effect out of order.
    a.attachments = {{{}, {}, 0, 5}, {{}, {}, 0, 6}, {{}, {}, 1, 77}, {{}, {}, 2, -1}, {{}, {}, 0, 9}};
    // Ids on either side of the 256-bit set's limit: 300 cannot be stored in it, 3 can. They sit
    // in the second model, so the lookup has to cover more than the first.
    b.attachments = {{{}, {}, 1, 300}, {{}, {}, 1, 3}};
    file.models = {a, b};
    // Type 0 covers models 0 and 1, type 1 only model 1. Type 1 therefore ends exactly at the
    // model count, and one more model in its range is already an error.
    file.types = {{0, 2, -1, 0, 0, 0}, {1, 1, 6, 0, 0, 0}};
    fixtures::StageObjectPlacement p0, p1;
    p0.type = 0;
    p1.type = 1;
    p1.position = {10.0f, 20.0f, 30.0f};
    file.placements = {p0, p1};
    // Key 4 appears twice with different values, to show which entry a lookup takes.
    file.values = {{{4, 40}}, {{7, 70}}, {{4, 99}}};
    return file;
}

TEST(StageObjectData, AWrittenFileReadsBackWithItsRecordsSummariesAndIds) {
    const Bytes bytes = fixtures::WriteStageObjectFile(SmallFile());
    CStageObjectData data;
    EXPECT_FALSE(data.IsValid()) << "nothing loaded";
    EXPECT_EQ(data.GetPlacement(0), nullptr);
    ASSERT_TRUE(data.Load(bytes.data(), bytes.size()));
    EXPECT_EQ(data.GetObjectTypeCount(), 2u);
    EXPECT_EQ(data.GetModelCount(), 2u);
    EXPECT_EQ(data.GetPlacementCount(), 2u);
    EXPECT_EQ(data.GetValueMapCount(), 3u);
    EXPECT_EQ(data.GetPlacement(2), nullptr) << "one past the count";
    ASSERT_NE(data.GetPlacement(1), nullptr);
    // The position starts at byte 32 of a placement, so y is at 36.
    EXPECT_FLOAT_EQ(StageObjectF32(data.GetPlacement(1) + 36), 20.0f) << "the last placement's y";
    EXPECT_EQ(data.GetModelSummary(2), nullptr);
    const std::uint8_t* s = data.GetModelSummary(0);
    ASSERT_NE(s, nullptr);
    // Three pairs of first index and count, one for each attachment kind: effects from 0, two of
    // them; numbered from 2, one; anchors from 3, one. Only an unbroken run is counted, so the
    // effect at index 4 is left out.
    const std::uint8_t expected[6] = {0, 2, 2, 1, 3, 1};
    EXPECT_EQ(std::memcmp(s, expected, 6), 0) << "two effects, one numbered, one anchor; the late effect uncounted";
    EXPECT_EQ(data.FindValue(4), 40u) << "the first entry of the key";
    EXPECT_EQ(data.FindValue(5), 0xFFFFFFFFu);
    EXPECT_TRUE(data.HasAttachmentId(77));
    EXPECT_TRUE(data.HasAttachmentId(3));
    EXPECT_FALSE(data.HasAttachmentId(300)) << "outside the 256-bit set";
    EXPECT_FALSE(data.HasAttachmentId(5)) << "an effect id is not numbered";

    // A second load replaces every block: an empty file has no records and no values.
    const Bytes empty = fixtures::WriteStageObjectFile({});
    // The same object is loaded again on purpose: anything left over from the first file, such as
    // id 77 or key 4, would show up in the checks below.
    ASSERT_TRUE(data.Load(empty.data(), empty.size())) << "0 model records still load";
    EXPECT_EQ(data.GetModelCount(), 0u);
    EXPECT_EQ(data.GetObjectType(0), nullptr);
    EXPECT_EQ(data.FindValue(4), 0xFFFFFFFFu) << "an empty value map";
    EXPECT_FALSE(data.HasAttachmentId(77));
}

TEST(StageObjectData, DamagedFilesAreRefusedAndAWrongMagicOrVersionAnswersFalse) {
    const Bytes good = fixtures::WriteStageObjectFile(SmallFile());
    // Offsets: header 16; block 1 header at 16 (size at 24), 2 types; block 2 header at 160.
    const std::uint32_t modelBlockHeader = 16 + 16 + 2 * 64;
    // With the model block header at 160, this comes to 160 + 16 + 1024 + 16 = 1216, the first
    // byte of placement 0. Its type index is at byte 52 of the record.
    const std::uint32_t placementData = modelBlockHeader + 16 + 2 * 512 + 16;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        // Whether the placement count is still non-zero after the refused load. A wrong magic or
        // version leaves the records readable while IsValid() is false, so a count above 0 does
        // not prove a valid file.
        bool copiesKept;
    };
    // Each case breaks one rule and leaves the rest of the file intact. For example, giving type 1
    // two models makes its range 1 + 2 = 3, past the two models present, and a placement naming
    // type 2 is one past the last type.
    const Case cases[] = {
        {"truncated inside the header", [](Bytes& b) { b.resize(10); }, false},
        {"last block past the end", [](Bytes& b) { b.resize(b.size() - 8); }, false},
        {"block size near 4 GiB", [](Bytes& b) { std::memset(b.data() + 24, 0xFF, 4); }, false},
        {"type count larger than its block", [](Bytes& b) { b[6] = 3; }, false},
        {"model count larger than its block", [](Bytes& b) { b[8] = 200; }, false},
        {"a type's models past the model block", [&](Bytes& b) { b[32 + 64 + 52] = 2; }, false},
        {"a type with a negative first model", [&](Bytes& b) { b[32 + 50] = 0xFF, b[32 + 51] = 0xFF; }, false},
        {"a placement naming a type outside the file", [&](Bytes& b) { b[placementData + 52] = 2; }, false},
        {"wrong magic", [](Bytes& b) { b[0] = 'X'; }, true},
        {"version 2", [](Bytes& b) { b[4] = 2; }, true},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        // A copy of exactly the damaged length, so a read past it is a sanitizer report.
        std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
        CStageObjectData data;
        EXPECT_FALSE(data.Load(exact.data(), exact.size())) << c.name;
        EXPECT_FALSE(data.IsValid()) << c.name;
        EXPECT_EQ(data.GetPlacementCount() != 0, c.copiesKept) << c.name;
    }
    CStageObjectData data;
    EXPECT_FALSE(data.Load(nullptr, 0));
}

TEST(StageObjectData, DefaultRecordsCarryTheirNeutralValues) {
    // The neutral records hold -1 or 0xFFFF where a loaded one holds an index: the type's first
    // model at byte 50, the placement's type at byte 52. The 1.0 at byte 44 of the placement is
    // the w of its position.
    const std::uint8_t* type = CStageObjectData::DefaultObjectType();
    EXPECT_FLOAT_EQ(StageObjectF32(type + 28), 1.0f);
    EXPECT_EQ(StageObjectI16(type + 50), -1);
    EXPECT_EQ(StageObjectU16(type + 52), 4u);
    EXPECT_EQ(StageObjectI16(type + 54), -1);
    const std::uint8_t* placement = CStageObjectData::DefaultPlacement();
    EXPECT_FLOAT_EQ(StageObjectF32(placement + 0), 1.0f);
    EXPECT_FLOAT_EQ(StageObjectF32(placement + 44), 1.0f);
    EXPECT_EQ(StageObjectU16(placement + 52), 0xFFFFu);
}

Bytes Track(std::vector<fixtures::GimmickTrackKey> keys) { return fixtures::WriteGimmickTrack(keys); }

TEST(GimmickData, LookupsAnswerTheRecordOrTheKindsDefault) {
    fixtures::GimmickDataFile file;
    file.values = {11, 22};
    // Each entry is a kind, an id and its raw bytes. The four bytes of kind 3 are the
    // little-endian float 10.0, and the eight bytes of kind 0 are deliberately too few for that
    // kind's record.
    file.entries = {{3, 5, {0x00, 0x00, 0x20, 0x41}}, {0, 1, Bytes(8, 0xAB)}, {4, 2, Bytes(36, 1)}};
    const Bytes bytes = fixtures::WriteGimmickDataFile(file);
    CGimmickData data;
    EXPECT_FLOAT_EQ(data.GetFloat(5), 1000.0f) << "nothing loaded";
    ASSERT_TRUE(data.Load(bytes.data(), bytes.size()));
    EXPECT_EQ(*data.GetValue(1), 22u);
    // Values are looked up by position, and an index past the end still yields a readable value,
    // so the result can be dereferenced without a null check.
    EXPECT_EQ(*data.GetValue(2), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(data.GetFloat(5), 10.0f);
    EXPECT_FLOAT_EQ(data.GetFloat(6), 1000.0f) << "a missing id";
    EXPECT_EQ(data.FindAny(0, 1), nullptr) << "8 bytes are shorter than a 16-byte parameter record";
    EXPECT_EQ(data.Find(0, 1)[0], 0xFFu) << "the default answers instead";
    EXPECT_NE(data.FindAny(4, 2), nullptr);
    float far;
    // Id 9 is not in the file, so this reads the default of kind 4, whose last float starts at
    // byte 32. It is copied out because a byte pointer promises no float alignment.
    std::memcpy(&far, data.Find(4, 9) + 32, 4);
    EXPECT_FLOAT_EQ(far, 1000.0f);

    // An entry whose offset or size leaves the data area is not found; damaged tables
    // and a wrong magic are refused.
    Bytes outside = bytes;
    // The directory follows the 16-byte header and the two 4-byte values, so it starts at byte 24.
    const std::size_t directory = 16 + 2 * 4;
    outside[directory + 12] = 0xF0; // entry 0's offset
    // A bad entry does not fail the load; its range is checked at lookup, and only that entry
    // falls back to its default. A directory too large for the file, as below, fails the whole
    // load.
    ASSERT_TRUE(data.Load(outside.data(), outside.size()));
    EXPECT_EQ(data.FindAny(3, 5), nullptr);
    EXPECT_FLOAT_EQ(data.GetFloat(5), 1000.0f);
    Bytes counts = bytes;
    counts[10] = 0xFF; // 255 directory entries
    EXPECT_FALSE(data.Load(counts.data(), counts.size()));
    EXPECT_FALSE(data.IsValid());
    Bytes magic = bytes;
    magic[0] = 'X';
    EXPECT_FALSE(data.Load(magic.data(), magic.size()));
    EXPECT_EQ(data.FindAny(3, 5), nullptr) << "an invalid file finds nothing";
}

TEST(GimmickData, TracksSampleAtKeysBetweenThemAndPastTheEnd) {
    fixtures::GimmickDataFile file;
    // A key holds a position, a rotation in degrees, a frame at 60 per second and the loop flag.
    // Sampling gives the rotation in radians, so 90 comes back as 1.5707964.
    file.entries = {{1, 0, Track({{{1, 2, 3}, {90, 0, 0}, 0, true}})},
                    {1, 1, Track({{{0, 0, 0}, {0, 0, 0}, 0, false}, {{60, 0, 0}, {0, 180, 0}, 60, true}})},
                    {2, 1, Bytes(32, 0)}};
    const Bytes bytes = fixtures::WriteGimmickDataFile(file);
    CGimmickData data;
    ASSERT_TRUE(data.Load(bytes.data(), bytes.size()));
    Vector4 p{}, r{};
    bool loop = false;
    EXPECT_TRUE(data.SampleTrack(1, 0, 0.0f, &p, &r, &loop)) << "a single key has ended at once";
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_NEAR(r.x, 1.5707964f, 1e-6f);
    EXPECT_TRUE(loop);
    EXPECT_FALSE(data.SampleTrack(1, 1, 0.0f, &p, &r, &loop)) << "key 0 of two: not ended";
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    // 0.25 s is frame 15, a quarter of the way to key 1: x is 60 / 4 = 15 and the turn is 45
    // degrees, 0.7853982 radians. The loop flag is not blended; it is still that of key 0.
    EXPECT_FALSE(data.SampleTrack(1, 1, 0.25f, &p, &r, &loop)) << "frame 15 of 60";
    EXPECT_FLOAT_EQ(p.x, 15.0f);
    EXPECT_NEAR(r.y, 0.7853982f, 1e-5f);
    EXPECT_FALSE(loop);
    EXPECT_TRUE(data.SampleTrack(1, 1, 5.0f, &p, &r, &loop)) << "past the last key";
    EXPECT_FLOAT_EQ(p.x, 60.0f);
    EXPECT_TRUE(loop);
    // Marker values: a track without a present first key reports that it has ended but leaves the
    // outputs as they were, so a caller has to set them beforehand.
    p = Vector4{7, 7, 7, 7};
    EXPECT_TRUE(data.SampleTrack(2, 1, 0.0f, &p, &r, &loop)) << "a first key without its present bit";
    EXPECT_FLOAT_EQ(p.x, 7.0f) << "nothing written";
    EXPECT_TRUE(data.SampleTrack(1, 9, 0.0f, &p, &r, &loop)) << "a missing track is the invalid default";
    EXPECT_FALSE(data.SampleTrack(1, 1, std::nanf(""), &p, &r, &loop)) << "NaN samples frame 0";
    // The keys passed by a time: key 0 at once, key 1 from its frame 60 on (frame 59.5
    // rounds to 60), none of a track without its present bit or of a missing one.
    const struct {
        std::uint32_t kind, id;
        float seconds;
        std::uint32_t passed;
    } passed[] = {{1, 1, 0.0f, 1}, {1, 1, 0.5f, 1}, {1, 1, 0.99f, 1}, {1, 1, 59.5f / 60.0f, 2}, {1, 1, 1.0f, 2},
                  {1, 1, 1.0e30f, 2}, {1, 1, std::nanf(""), 1}, {1, 1, -3.0f, 1}, {1, 0, 9.0f, 1}, {2, 1, 9.0f, 0},
                  {1, 9, 9.0f, 0}, {3, 1, 9.0f, 0}};
    // Time is rounded to the nearest frame: 0.99 s is 59.4 and stays at 59, one key passed, while
    // 59.5 reaches 60 and passes both. NaN and negative times count as frame 0, and 1.0e30 must
    // not overflow the frame number.
    for (const auto& c : passed)
        EXPECT_EQ(data.CountTrackKeysPassed(c.kind, c.id, c.seconds), c.passed) << c.kind << " " << c.id << " at " << c.seconds;
    // And the frame of each key, none past the last or in a track without keys.
    EXPECT_EQ(data.GetTrackKeyFrame(1, 1, 0), 0u);
    EXPECT_EQ(data.GetTrackKeyFrame(1, 1, 1), 60u);
    // UINT32_MAX stands for no such key, since 0 is a real frame, that of the first key.
    EXPECT_EQ(data.GetTrackKeyFrame(1, 1, 2), UINT32_MAX);
    EXPECT_EQ(data.GetTrackKeyFrame(2, 1, 0), UINT32_MAX);
    EXPECT_EQ(data.GetTrackKeyFrame(3, 1, 0), UINT32_MAX);
}

TEST(StageObjectHitQueue, HitsAndTouchesShareTheArenaUntilItIsFull) {
    CStageObjectHitQueue queue;
    struct Refuser {
        // Stands in for the gimmick's own decision: it turns away object 99 and accepts the
        // others. Setup has to come before the first hit for it to be asked.
        static bool Accepts(void*, std::int32_t object, std::int32_t, std::int32_t, bool) { return object != 99; }
    };
    queue.Setup(&Refuser::Accepts, nullptr);
    EXPECT_TRUE(queue.QueueHit(99, 1, 5)) << "refused by its gimmick: not queued, not dropped";
    EXPECT_EQ(queue.GetHitCount(), 0u);
    // The loop ends only when QueueHit answers false, which means the arena is full. A refused hit
    // answers true, so looping on object 99 would never end.
    std::uint32_t hits = 0;
    while (queue.QueueHit(1, 2, 5)) ++hits;
    // 24-byte nodes at 16-byte steps: 32 bytes each, 3072 / 32 = 96.
    EXPECT_EQ(hits, 96u);
    EXPECT_FALSE(queue.QueueTouch(1, 2, 0, Vector4{1, 0, 0, 0})) << "the touch no longer fits";
    std::vector<std::int32_t> seen;
    // The callback captures nothing; the vector reaches it through the context pointer passed as
    // the last argument.
    queue.Flush([](void* c, const CStageObjectHitQueue::SNode& n) { static_cast<std::vector<std::int32_t>*>(c)->push_back(n.kind); }, &seen);
    EXPECT_EQ(seen.size(), 96u);
    EXPECT_EQ(queue.GetUsedBytes(), 0u) << "the flush empties the arena";
    // The touch is queued before the hit, so the order seen below comes from the flush and not
    // from the order of queueing. That both fit shows the emptied arena is usable again.
    EXPECT_TRUE(queue.QueueTouch(3, 4, 0, Vector4{1, 0, 0, 0}));
    EXPECT_TRUE(queue.QueueHit(5, 6, 5));
    seen.clear();
    queue.Flush([](void* c, const CStageObjectHitQueue::SNode& n) { static_cast<std::vector<std::int32_t>*>(c)->push_back(n.object); }, &seen);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{5, 3})) << "hits first, then touches";
}

} // namespace
