/*
 * Tests two readers of packed animation data against bytes written field by field with ByteWriter.
 * BuildTrackBlock lays out a count, a table of start indices and 16-byte keys; a KeyframeTrackSet
 * must accept that block through Attach before SampleKeyframeTrack can turn a track, frame and
 * channel into a matrix. The packed-transform test needs no set and decodes one fixed-size record
 * directly. Expected matrices carry their translation in row 3.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/math/Math.h"
#include "game/action/KeyframeTracks.h"
#include "game/action/PackedTransforms.h"
#include "tools/fixtures/ByteWriter.h"

namespace {

// One key before packing. The rotation is x, y, z, w times 10000, so 7071 means 0.7071. Time must
// stay below 4096 and channel below 16, because BuildTrackBlock puts both into one 16-bit word.
struct KeySpec {
    std::uint16_t time;
    std::uint16_t channel;
    std::int16_t q[4];
    std::int16_t p[3];
};

constexpr KeySpec kIdentityAt0{0, 0, {0, 0, 0, 10000}, {0, 0, 0}};
// 90 degrees about y.
constexpr KeySpec kQuarterAt10{10, 0, {0, 7071, 0, 7071}, {100, 0, -50}};

// starts holds one entry more than there are tracks: track i owns the keys from starts[i] up to,
// but not including, starts[i + 1]. It needs at least one entry, or the count would wrap.
fixtures::Bytes BuildTrackBlock(const std::vector<std::uint16_t>& starts, const std::vector<KeySpec>& keys) {
    fixtures::ByteWriter w;
    w.U32(static_cast<std::uint32_t>(starts.size() - 1));
    for (std::uint16_t s : starts) w.U16(s);
    w.Align(16);
    for (const KeySpec& k : keys) {
        // Time fills the low 12 bits and channel the top 4: frame 5 on channel 2 gives 0x2005.
        w.U16(static_cast<std::uint16_t>(k.time | (k.channel << 12)));
        for (std::int16_t v : k.q) w.I16(v);
        for (std::int16_t v : k.p) w.I16(v);
    }
    return w.Take();
}

// Track 0: channel 0 at frames 0 and 10. Track 1: one channel-2 key. Track 2: a
// channel-0 run at 0 and 20 between channel-1 keys, then a stray channel-0 key.
fixtures::Bytes BuildSampleBlock() {
    return BuildTrackBlock({0, 2, 3, 8}, {kIdentityAt0,
                                          kQuarterAt10,
                                          {5, 2, {0, 0, 0, 10000}, {7, 8, 9}},
                                          {0, 1, {0, 0, 0, 10000}, {1, 1, 1}},
                                          {0, 0, {0, 0, 0, 10000}, {0, 0, 0}},
                                          {20, 0, {0, 0, 0, 10000}, {0, 40, 0}},
                                          {30, 1, {0, 0, 0, 10000}, {1, 1, 1}},
                                          {40, 0, {0, 0, 0, 10000}, {999, 999, 999}}});
}

void ExpectRowNear(const Matrix44& m, int row, float x, float y, float z, float w, float tol) {
    EXPECT_NEAR(m.m[row][0], x, tol) << "row " << row;
    EXPECT_NEAR(m.m[row][1], y, tol) << "row " << row;
    EXPECT_NEAR(m.m[row][2], z, tol) << "row " << row;
    EXPECT_NEAR(m.m[row][3], w, tol) << "row " << row;
}

void ExpectIdentity(const Matrix44& m) {
    // The comparisons turn into 1 or 0, which puts ones on the diagonal; a tolerance of 0 demands
    // exact values.
    for (int r = 0; r < 4; ++r) ExpectRowNear(m, r, r == 0, r == 1, r == 2, r == 3, 0.0f);
}

TEST(KeyframeTracksTest, SamplesBetweenKeysAndHoldsTheLastKeyOutside) {
    const fixtures::Bytes block = BuildSampleBlock();
    KeyframeTrackSet set;
    ASSERT_TRUE(set.Attach(block.data(), block.size()));
    EXPECT_EQ(set.GetTrackCount(), 3u);

    Matrix44 m;
    SampleKeyframeTrack(set, &m, 0, 5.0f, 0); // half-way: 45 degrees, half the move
    ExpectRowNear(m, 0, 0.7071f, 0, -0.7071f, 0, 2e-3f);
    ExpectRowNear(m, 3, 50, 0, -25, 1, 1e-3f);
    SampleKeyframeTrack(set, &m, 0, 0.0f, 0);
    ExpectIdentity(m);
    // A time before the first key also gives the last key, not the first: -1 yields the same 100,
    // 0, -50 as 4000.
    for (float t : {10.0f, -1.0f, 4000.0f}) {
        SampleKeyframeTrack(set, &m, 0, t, 0);
        ExpectRowNear(m, 0, 0, 0, -1, 0, 2e-3f);
        ExpectRowNear(m, 3, 100, 0, -50, 1, 0.0f);
    }

    SampleKeyframeTrack(set, &m, 1, 0.0f, 2);
    ExpectRowNear(m, 3, 7, 8, 9, 1, 0.0f);
    // Only the first run of the channel counts: the stray key at 40 is never reached.
    SampleKeyframeTrack(set, &m, 2, 10.0f, 0);
    ExpectRowNear(m, 3, 0, 20, 0, 1, 1e-4f);
    SampleKeyframeTrack(set, &m, 2, 45.0f, 0);
    ExpectRowNear(m, 3, 0, 40, 0, 1, 0.0f);

    struct Missing {
        std::int32_t track;
        std::uint32_t channel;
    };
    // Two track numbers out of range, then two channels the track lacks. m still holds the
    // translation 0, 40, 0, so the first case also shows that a miss writes identity instead of
    // leaving the matrix alone.
    for (const Missing& c : {Missing{3, 0}, Missing{-1, 0}, Missing{1, 0}, Missing{0, 15}}) {
        SampleKeyframeTrack(set, &m, c.track, 5.0f, c.channel);
        ExpectIdentity(m);
    }
}

TEST(KeyframeTracksTest, AttachRefusesBlocksThatPointOutsideThemselves) {
    const fixtures::Bytes good = BuildSampleBlock();
    struct Case {
        const char* what;
        fixtures::Bytes bytes;
    };
    fixtures::Bytes hugeCount = good;
    // A count of 0xFFFFFFFF wraps to 0 in 32 bits when one is added for the closing index.
    hugeCount[0] = hugeCount[1] = hugeCount[2] = hugeCount[3] = 0xFF;
    const Case cases[] = {
        {"too short for a count", fixtures::Bytes{3, 0, 0}},
        {"count past the block", hugeCount},
        {"index table cut", fixtures::Bytes(good.begin(), good.begin() + 10)},
        {"last key cut", fixtures::Bytes(good.begin(), good.end() - 1)},
        {"keys past the block", BuildTrackBlock({0, 2, 9}, {kIdentityAt0, kQuarterAt10})},
        {"decreasing indices", BuildTrackBlock({0, 2, 1, 2}, {kIdentityAt0, kQuarterAt10})},
    };
    for (const Case& c : cases) {
        KeyframeTrackSet set;
        // The good block goes in first, so the checks below prove that a refused block also drops
        // the tracks attached before it.
        ASSERT_TRUE(set.Attach(good.data(), good.size()));
        EXPECT_FALSE(set.Attach(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(set.GetTrackCount(), 0u) << c.what;
        Matrix44 m;
        SampleKeyframeTrack(set, &m, 0, 5.0f, 0);
        ExpectIdentity(m);
    }
    KeyframeTrackSet set;
    EXPECT_FALSE(set.Attach(nullptr, 64));
    const fixtures::Bytes empty = BuildTrackBlock({0}, {});
    EXPECT_TRUE(set.Attach(empty.data(), empty.size()));
    EXPECT_EQ(set.GetTrackCount(), 0u);
}

TEST(PackedTransformsTest, DecodesSignedFieldsIntoScaleRotationTranslation) {
    fixtures::ByteWriter w;
    w.I16(0).I16(0).I16(7071).I16(7071); // 90 degrees about z
    w.I16(1).I16(-2).I16(3).I16(12345);  // translation, then a field that is not read
    w.I16(200).I16(100).I16(50);         // scale 2, 1, 0.5
    // Fills bytes 22 to 55, so that the second scale lands at byte 56 and the record ends at byte
    // 62.
    for (int i = 22; i < 56; i += 2) w.I16(-1);
    w.I16(50).I16(300).I16(100); // second scale 0.5, 3, 1
    const fixtures::Bytes record = w.Take();
    ASSERT_EQ(record.size(), kPackedTransformBytes);

    Matrix44 m;
    BuildMatrixFromPackedTransform(record.data(), &m, false);
    ExpectRowNear(m, 0, 0, 2, 0, 0, 1e-3f);
    ExpectRowNear(m, 1, -1, 0, 0, 0, 1e-3f);
    ExpectRowNear(m, 2, 0, 0, 0.5f, 0, 1e-3f);
    ExpectRowNear(m, 3, 1, -2, 3, 1, 0.0f);
    // With true, the scale at byte 56 multiplies the first one: 2 x 0.5, 1 x 3 and 0.5 x 1 give 1,
    // 3 and 0.5.
    BuildMatrixFromPackedTransform(record.data(), &m, true);
    ExpectRowNear(m, 0, 0, 1, 0, 0, 1e-3f);
    ExpectRowNear(m, 1, -3, 0, 0, 0, 1e-3f);
    ExpectRowNear(m, 2, 0, 0, 0.5f, 0, 1e-3f);

    // Parts are divided by 10000 but not normalised: 32767 comes out as 3.2767, and -1 stays a
    // small negative number.
    const fixtures::Bytes negative = fixtures::ByteWriter().I16(-10000).I16(5000).I16(-1).I16(32767).Take();
    Quaternion q;
    DecodePackedQuaternion(negative.data(), &q);
    EXPECT_FLOAT_EQ(q.x, -1.0f);
    EXPECT_FLOAT_EQ(q.y, 0.5f);
    EXPECT_FLOAT_EQ(q.z, -0.0001f);
    EXPECT_FLOAT_EQ(q.w, 3.2767f);
}

}  // namespace
