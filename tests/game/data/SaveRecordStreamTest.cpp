// Stream forms of the save records: sizes, golden new-game bytes, where every field
// lands, the byte-reversing modes and short input.
#include "game/data/BattleTally.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveRecordStream.h"

#include "SaveTestSupport.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using fixtures::Bytes;
using fixtures::ByteWriter;
using savetest::Stream;

// There is no clamp, so n must not exceed b.size().
Bytes Head(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

// Stream returns an empty buffer when a write is refused, so each size check also proves that the
// write succeeded. The buffer starts out filled with 0xEE; a byte the writer skipped would keep
// that value and break the golden comparisons below.
TEST(SaveRecordStream, SizesAndNewGameBytes) {
    savetest::SaveWorld world;
    CGameSaveData& block = world.Block();

    EXPECT_EQ(Stream(block.options).size(), 184u);
    EXPECT_EQ(Stream(block.materialBag).size(), 3024u);
    EXPECT_EQ(Stream(block.importantBag).size(), 3024u);
    // A bag is a 16-byte header, 20 bytes an entry and an 8-byte tail: 16 + 999 * 20 + 8 = 20004
    // here, 16 + 150 * 20 + 8 = 3024 for the other two.
    EXPECT_EQ(Stream(block.equipmentBag).size(), 20004u);
    EXPECT_EQ(Stream(block.characters[3]).size(), 140u);
    EXPECT_EQ(Stream(block.party).size(), 148u);
    EXPECT_EQ(Stream(block.questProgress[0]).size(), 56u);
    EXPECT_EQ(Stream(block.mailBox).size(), 3612u);
    EXPECT_EQ(Stream(block.worldProgress).size(), 5396u);
    EXPECT_EQ(Stream(block.playRecord).size(), 9188u);
    EXPECT_EQ(Stream(block.storyProgress[0]).size(), 8u);
    SBattleTally tally{};
    EXPECT_EQ(Stream(tally).size(), 964u);

    // Options: the key map, then bytes 16..35 of the defaults (English: voice set 0).
    const Bytes options = ByteWriter()
                              .Raw(Bytes{0x1F, 0x11, 0x10, 0x1F, 0x0A, 0x1F, 0x0B, 0x1F, 0x0C, 0x09, 0x0F, 0x04, 0x01, 0x03, 0x02, 0x00})
                              .Raw(Bytes{0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0, 8, 8, 8, 8, 0, 0, 1, 0, 0})
                              .Fill(148)
                              .Take();
    EXPECT_EQ(Stream(block.options), options);
    EXPECT_EQ(Head(Stream(block.playRecord), 8), (Bytes{0x6C, 0x07, 0x01, 0x01, 0, 0, 0, 0}));
    const Bytes play = Stream(block.playRecord);
    // The zeros checked at 1955 and 4956 fix both ends of this 3000-byte run. ASSERT stops at the
    // first bad byte instead of reporting thousands.
    for (std::size_t i = 1956; i < 4956; ++i) ASSERT_EQ(play[i], 0xFF) << i;
    EXPECT_EQ(play[1955], 0);
    EXPECT_EQ(play[4956], 0);
    EXPECT_EQ(Stream(block.storyProgress[0]), (Bytes{0xFF, 0, 0, 0, 0, 0, 0, 0}));
    // A cleared bag entry: flags 0, serial -1, id -1, kind 0xFF, count 0, slots (0, 0xFF, 0).
    const Bytes bag = Stream(block.importantBag);
    // SaveWorld sets no capacity on the important bag, so the 150 in bytes 4 to 7 comes from
    // ResetBag and not from the fixture.
    EXPECT_EQ(Head(bag, 16), ByteWriter().U32(2).U32(150).Fill(8).Take());
    EXPECT_EQ(Bytes(bag.begin() + 16, bag.begin() + 36),
              ByteWriter().U16(0).I16(-1).I16(-1).U8(0xFF).U8(0).U16(0).U8(0xFF).U8(0).U16(0).U8(0xFF).U8(0).U16(0).U8(0xFF).U8(0).Take());
    // The last battle: two snapshots with experience all ones, then empty items.
    const Bytes world144 = ByteWriter().U32(0).I32(0).Fill(64, 0xFF).Fill(32).Fill(40).Take();
    // One snapshot takes 4 + 4 + 64 + 32 + 40 = 144 bytes, so only the first is compared. The
    // second starts at 144, and the probe table finds its medals at 148.
    EXPECT_EQ(Head(Stream(block.worldProgress), 144), world144);
    const Bytes party = Stream(block.party);
    EXPECT_EQ(Head(party, 20), Bytes(20, 0xFF));
}

// A field's bytes in the stream: set it to a value whose bytes differ from what was
// there and watch exactly those bytes change, little-endian.
struct FieldProbe {
    const char* name;
    std::function<void(CGameSaveData&, std::uint32_t)> set;
    // Streams the record that holds the field; offset counts from the start of that record, not of
    // the block.
    std::function<Bytes(CGameSaveData&)> write;
    std::uint32_t offset;
    std::uint32_t width;
};

// Builds the write function for a record that is a direct member of the block. A pointer to member
// can't name one element of an array, so the character, quest and story records need lambdas of
// their own.
template <class Record>
std::function<Bytes(CGameSaveData&)> Of(Record CGameSaveData::*member) {
    return [member](CGameSaveData& b) { return Stream(b.*member); };
}

TEST(SaveRecordStream, EveryFieldAtItsOffset) {
    const auto character = [](CGameSaveData& b) { return Stream(b.characters[0]); };
    const auto quest = [](CGameSaveData& b) { return Stream(b.questProgress[0]); };
    const auto story = [](CGameSaveData& b) { return Stream(b.storyProgress[0]); };
    // Streams the whole equipment bag, so offsets include the header and the entries before the
    // one probed: the serial of entry 1 is at 16 + 20 + 2 = 38.
    const auto entry = [](CGameSaveData& b) { return Stream(b.equipmentBag); };
    // Offsets describe the stored form, not the memory layout: unlocked and learned are two arrays
    // but alternate word by word from 88 to 100, and the 16-bit story value sits unaligned at byte
    // 1. An index above 0, as in ally count 1, tests the element stride as well.
    const FieldProbe probes[] = {
        {"equipment 1 serial", [](CGameSaveData& b, std::uint32_t v) { b.characters[0].equipment[1].serial = v; }, character, 12, 4},
        {"costume", [](CGameSaveData& b, std::uint32_t v) { b.characters[0].costume = static_cast<std::int16_t>(v); }, character, 56, 2},
        {"unlocked word 0", [](CGameSaveData& b, std::uint32_t v) { b.characters[0].unlocked[0] = v; }, character, 88, 4},
        {"learned word 0", [](CGameSaveData& b, std::uint32_t v) { b.characters[0].learned[0] = v; }, character, 92, 4},
        {"unlocked word 1", [](CGameSaveData& b, std::uint32_t v) { b.characters[0].unlocked[1] = v; }, character, 96, 4},
        {"learned word 1", [](CGameSaveData& b, std::uint32_t v) { b.characters[0].learned[1] = v; }, character, 100, 4},
        {"experience", [](CGameSaveData& b, std::uint32_t v) { b.characters[0].experience = v; }, character, 104, 4},
        {"level", [](CGameSaveData& b, std::uint32_t v) { b.characters[0].level = static_cast<std::int16_t>(v); }, character, 110, 2},
        {"skill points", [](CGameSaveData& b, std::uint32_t v) { b.characters[0].skillPoints = static_cast<std::int16_t>(v); }, character, 112, 2},
        {"joined", [](CGameSaveData& b, std::uint32_t v) { b.characters[0].joined = static_cast<std::uint8_t>(v); }, character, 114, 1},
        {"story own index", [](CGameSaveData& b, std::uint32_t v) { b.storyProgress[0].ownIndex = static_cast<std::int8_t>(v); }, story, 0, 1},
        {"story value", [](CGameSaveData& b, std::uint32_t v) { b.storyProgress[0].value = static_cast<std::uint16_t>(v); }, story, 1, 2},
        {"story byte", [](CGameSaveData& b, std::uint32_t v) { b.storyProgress[0].byte3 = static_cast<std::uint8_t>(v); }, story, 3, 1},
        {"requirement 1 current", [](CGameSaveData& b, std::uint32_t v) { b.questProgress[0].requirements[1].current = static_cast<std::int16_t>(v); }, quest, 26, 2},
        {"quest id", [](CGameSaveData& b, std::uint32_t v) { b.questProgress[0].questId = static_cast<std::int16_t>(v); }, quest, 40, 2},
        {"bag capacity", [](CGameSaveData& b, std::uint32_t v) { b.equipmentBag.SetUsableCapacity(static_cast<std::int32_t>(v)); }, entry, 4, 4},
        {"entry 1 serial", [](CGameSaveData& b, std::uint32_t v) { b.equipmentBag.GetEntry(1)->serial = static_cast<std::int16_t>(v); }, entry, 16 + 20 + 2, 2},
        {"entry 1 count", [](CGameSaveData& b, std::uint32_t v) { b.equipmentBag.GetEntry(1)->item.count = static_cast<std::uint8_t>(v); }, entry, 16 + 20 + 7, 1},
        {"entry 1 slot 2 value", [](CGameSaveData& b, std::uint32_t v) { b.equipmentBag.GetEntry(1)->item.slots[2].value = static_cast<std::int16_t>(v); }, entry, 16 + 20 + 16, 2},
        {"mail 1 state", [](CGameSaveData& b, std::uint32_t v) { b.mailBox.entries[1].state = static_cast<std::int8_t>(v); }, Of(&CGameSaveData::mailBox), 14, 1},
        {"mail count", [](CGameSaveData& b, std::uint32_t v) { b.mailBox.count = static_cast<std::int16_t>(v); }, Of(&CGameSaveData::mailBox), 3600, 2},
        {"party roster 2", [](CGameSaveData& b, std::uint32_t v) { b.party.roster[2] = static_cast<std::uint8_t>(v); }, Of(&CGameSaveData::party), 6, 1},
        {"play seconds", [](CGameSaveData& b, std::uint32_t v) { b.playRecord.playSeconds = v; }, Of(&CGameSaveData::playRecord), 8, 4},
        {"ally count 1", [](CGameSaveData& b, std::uint32_t v) { b.playRecord.allyCounts[1] = v; }, Of(&CGameSaveData::playRecord), 848, 4},
        {"items obtained 1", [](CGameSaveData& b, std::uint32_t v) { b.playRecord.itemsObtained[1] = v; }, Of(&CGameSaveData::playRecord), 1908, 4},
        {"play flag words", [](CGameSaveData& b, std::uint32_t v) { b.playRecord.flagWords[0] = v; }, Of(&CGameSaveData::playRecord), 4956, 4},
        {"milestones", [](CGameSaveData& b, std::uint32_t v) { b.playRecord.playTimeMilestones = static_cast<std::uint16_t>(v); }, Of(&CGameSaveData::playRecord), 5094, 2},
        {"small value 12", [](CGameSaveData& b, std::uint32_t v) { b.playRecord.smallValues[12] = static_cast<std::uint8_t>(v); }, Of(&CGameSaveData::playRecord), 5185, 1},
        {"quests completed high", [](CGameSaveData& b, std::uint32_t v) { b.playRecord.questsCompletedHigh[1] = v; }, Of(&CGameSaveData::playRecord), 5220, 4},
        {"snapshot 1 medals", [](CGameSaveData& b, std::uint32_t v) { b.worldProgress.snapshots[1].medals = static_cast<std::int32_t>(v); }, Of(&CGameSaveData::worldProgress), 148, 4},
        {"obtained item 1 id", [](CGameSaveData& b, std::uint32_t v) { b.worldProgress.items[1].id = static_cast<std::int16_t>(v); }, Of(&CGameSaveData::worldProgress), 304, 2},
        {"next item", [](CGameSaveData& b, std::uint32_t v) { b.worldProgress.nextItem = static_cast<std::int16_t>(v); }, Of(&CGameSaveData::worldProgress), 4368, 2},
        {"battle scenario", [](CGameSaveData& b, std::uint32_t v) { b.worldProgress.scenarioId = static_cast<std::int16_t>(v); }, Of(&CGameSaveData::worldProgress), 4370, 2},
        {"battle bits", [](CGameSaveData& b, std::uint32_t v) { b.worldProgress.bits[6] = v; }, Of(&CGameSaveData::worldProgress), 4396, 4},
        {"option 35", [](CGameSaveData& b, std::uint32_t v) { b.options.bytes[35] = static_cast<std::uint8_t>(v); }, Of(&CGameSaveData::options), 35, 1},
    };
    // The bytes differ from each other, which exposes a reversed or shifted write, and from the
    // 0x00 and 0xFF common in a new game. Each is below 0x80, so a signed field stays positive.
    const std::uint8_t pattern[4] = {0x5A, 0x3C, 0x69, 0x47};
    for (const FieldProbe& p : probes) {
        SCOPED_TRACE(p.name);
        // A new world for each probe keeps values set by earlier probes out of the block.
        savetest::SaveWorld world;
        const Bytes before = p.write(world.Block());
        std::uint32_t v = 0;
        // pattern[0] goes into the lowest byte: width 1 gives 0x5A, width 2 gives 0x3C5A and width
        // 4 gives 0x47693C5A.
        for (std::uint32_t i = 0; i < p.width; ++i) v |= std::uint32_t{pattern[i]} << (8 * i);
        p.set(world.Block(), v);
        const Bytes after = p.write(world.Block());
        ASSERT_EQ(after.size(), before.size());
        for (std::uint32_t i = 0; i < after.size(); ++i) {
            // Half-open range: level, at 110 with width 2, covers bytes 110 and 111. Outside it
            // the old bytes must stand, so a setter or writer that touches a neighbour fails too.
            const bool inField = i >= p.offset && i < p.offset + p.width;
            if (inField)
                EXPECT_EQ(after[i], pattern[i - p.offset]) << "byte " << i;
            else
                EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
}

// Every record holding distinct bytes everywhere: read from a counting pattern.
template <class Record>
std::unique_ptr<Record> Patterned(Record fresh) {
    auto r = std::make_unique<Record>(fresh);
    Bytes pattern(Record::kStoredSize);
    // Steps of 7 modulo 256 give 1, 8, 15, 22 and so on, without a repeat inside 256 bytes. The
    // bytes of one scalar therefore differ, and reversing them changes its value.
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 + 1);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // the record.
    EXPECT_TRUE(ReadSaveRecord(*r, pattern.data(), static_cast<std::uint32_t>(pattern.size())));
    return r;
}

// Writes a patterned record both plain and reversed, reads the reversed bytes back in reversed
// mode and compares plain streams. Comparing streams instead of objects keeps padding out of it.
// That the flag does reverse scalars is pinned by the test after the round trips.
template <class Record>
void ExpectSwappedRoundTrip(Record fresh, const char* name) {
    SCOPED_TRACE(name);
    auto r = Patterned(fresh);
    const Bytes plain = Stream(*r);
    const Bytes swapped = Stream(*r, true);
    // Starts from the fresh record, so the patterned bytes can only come out of the swapped
    // stream.
    auto back = std::make_unique<Record>(fresh);
    ASSERT_TRUE(ReadSaveRecord(*back, swapped.data(), static_cast<std::uint32_t>(swapped.size()), true));
    EXPECT_EQ(Stream(*back), plain);
}

TEST(SaveRecordStream, SwappedWriteReadsBackUnchanged) {
    savetest::SaveWorld world;
    CGameSaveData& b = world.Block();
    ExpectSwappedRoundTrip(b.options, "options");
    ExpectSwappedRoundTrip(b.materialBag, "material bag");
    ExpectSwappedRoundTrip(b.equipmentBag, "equipment bag");
    ExpectSwappedRoundTrip(b.characters[0], "character");
    ExpectSwappedRoundTrip(b.party, "party");
    ExpectSwappedRoundTrip(b.questProgress[0], "quest");
    ExpectSwappedRoundTrip(b.mailBox, "mail");
    ExpectSwappedRoundTrip(b.worldProgress, "last battle");
    ExpectSwappedRoundTrip(b.playRecord, "play record");
    ExpectSwappedRoundTrip(b.storyProgress[0], "story");
}

// The modes of write and read differ on purpose, to show what the flag touches. experience
// 0x01020304 is stored as 04 03 02 01 and comes back as 0x04030201, while single bytes and the raw
// reserved58 bytes keep their order.
TEST(SaveRecordStream, ReadingPlainBytesSwappedReversesScalarsOnly) {
    savetest::SaveWorld world;
    CCharacterRecord& c = world.Block().characters[0];
    c.experience = 0x01020304;
    c.level = 0x0506;
    c.reserved58[0] = 0x11;
    c.reserved58[1] = 0x22;
    c.joined = 0x33;
    const Bytes plain = Stream(c);
    CCharacterRecord back = c;
    ASSERT_TRUE(ReadSaveRecord(back, plain.data(), static_cast<std::uint32_t>(plain.size()), true));
    EXPECT_EQ(back.experience, 0x04030201u);
    EXPECT_EQ(back.level, 0x0605);
    EXPECT_EQ(back.reserved58[0], 0x11);
    EXPECT_EQ(back.reserved58[1], 0x22);
    EXPECT_EQ(back.joined, 0x33);

    // A bag's 8-byte groups are raw bytes: not reversed, kept as read.
    CMaterialBagSaveData& bag = world.Block().materialBag;
    Bytes stream = Stream(bag);
    for (std::size_t i = 0; i < 8; ++i) stream[8 + i] = static_cast<std::uint8_t>(0xA0 + i);
    // The second raw group follows the last entry: 16 + 150 * 20 = 3016.
    for (std::size_t i = 0; i < 8; ++i) stream[3016 + i] = static_cast<std::uint8_t>(0xB0 + i);
    stream[16] = 0x01; // entry 0 flags, low byte
    auto swappedBag = std::make_unique<CMaterialBagSaveData>();
    // The capacity is reversed too: its bytes 96 00 00 00, plain 150, now read as 0x96000000. The
    // read must still succeed, so it can't reject a bag for such a value.
    ASSERT_TRUE(ReadSaveRecord(*swappedBag, stream.data(), static_cast<std::uint32_t>(stream.size()), true));
    EXPECT_EQ(swappedBag->GetEntry(0)->flags, 0x0100);
    // A second reversal undoes the first, and the raw groups are left alone both times, so the
    // stream must come out as it went in.
    const Bytes rewritten = Stream(*swappedBag, true);
    EXPECT_EQ(rewritten, stream);

    // The options hold no scalar wider than a byte.
    world.Block().options.bytes[100] = 0x42;
    const Bytes opts = Stream(world.Block().options);
    CGameOptions o{};
    ASSERT_TRUE(ReadSaveRecord(o, opts.data(), static_cast<std::uint32_t>(opts.size()), true));
    EXPECT_EQ(Stream(o), opts);
}

TEST(SaveRecordStream, ShortInputFailsAndChangesNothing) {
    savetest::SaveWorld world;
    CPlayRecord& play = world.Block().playRecord;
    play.playSeconds = 77;
    const Bytes full = Stream(play);
    Bytes other = full;
    // playSeconds starts at byte 8, so its low byte alone takes the stored value from 77 to 99.
    other[8] = 99;
    // One byte short. Byte 8 is well within the input, so a reader that filled fields until the
    // data ran out would already have stored 99; the length has to be checked first.
    ASSERT_FALSE(ReadSaveRecord(play, other.data(), static_cast<std::uint32_t>(other.size() - 1)));
    EXPECT_EQ(play.playSeconds, 77u);
    EXPECT_FALSE(ReadSaveRecord(play, nullptr, 9188));
    Bytes tooSmall(100);
    EXPECT_FALSE(WriteSaveRecord(play, tooSmall.data(), 100));
    // The same bytes at full length are accepted, so the missing byte alone caused the first
    // refusal.
    ASSERT_TRUE(ReadSaveRecord(play, other.data(), static_cast<std::uint32_t>(other.size())));
    EXPECT_EQ(play.playSeconds, 99u);
}

TEST(SaveRecordStream, TallyOffsets) {
    SBattleTally tally{};
    // The head takes 44 bytes: three words, three floats, 12 zeros, a word at 36, a half-word at
    // 40 and 2 zeros. The values 36 and 40 are their fields' own offsets.
    Bytes stored = ByteWriter().U32(1).U32(2).U32(3).F32(0.5f).F32(0.0f).F32(1.0f).Fill(12).U32(36).U16(40).Fill(2).Take();
    stored.resize(964, 0);
    // Setting the last elements tests start and length together: 200 words from 44 end at 844,
    // five more words end at 864, and 100 bytes end at 964, the stored size. The low byte is
    // enough, as words are little-endian.
    stored[44 + 4 * 199] = 0x99;
    stored[844 + 4 * 4] = 0x44;
    stored[864 + 99] = 1;
    ASSERT_TRUE(ReadSaveRecord(tally, stored.data(), static_cast<std::uint32_t>(stored.size())));
    EXPECT_EQ(tally.value0, 1u);
    EXPECT_EQ(tally.value8, 3u);
    EXPECT_EQ(tally.rateA[0], 0.5f);
    EXPECT_EQ(tally.value36, 36u);
    EXPECT_EQ(tally.value40, 40u);
    EXPECT_EQ(tally.perMonster[199], 0x99u);
    EXPECT_EQ(tally.perSlot[4], 0x44u);
    EXPECT_EQ(tally.flags[99], 1);
}

} // namespace
