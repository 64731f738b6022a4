/*
 * Checks the main save block: its new-game contents, the stored offset of its fields, byte-swapped
 * reading and writing, refusal of short input, validity rules, and the game operations that change
 * it. SaveWorld supplies the block together with the parameters, item tables and trophy log these
 * operations consult, so parameters are set before Reset or an upgrade runs. Most checks turn the
 * block into its 58,384-byte stream and look at raw bytes, which pins the file format rather than
 * the memory layout.
 */
#include "SaveTestSupport.h"

#include "game/data/SaveRecordStream.h"
#include "game/main/TrophyManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using savetest::SaveWorld;
using savetest::Stream;

namespace {

// The capacity block as the tests run it: slot count steps 3, 5, 7, 9, upgrade value
// steps 1, 4, 8, 12, 16, 20.
void BlockTestLadders(SaveWorld& w) {
    // Words 0 to 5 of block 65 are the upgrade value steps and words 6 to 9 the slot count steps.
    // Words 10 and 14 set the capacities of the material and equipment bags.
    const std::int32_t valueSteps[6] = {1, 4, 8, 12, 16, 20};
    for (std::uint32_t i = 0; i < 6; ++i) w.SetParameter(65, i, valueSteps[i]);
    w.SetParameter(65, 6, 3);
    w.SetParameter(65, 7, 5);
    w.SetParameter(65, 8, 7);
    w.SetParameter(65, 9, 9);
    w.SetParameter(65, 10, 40);
    w.SetParameter(65, 14, 100);
}

std::uint32_t Le32(const fixtures::Bytes& b, std::size_t at) {
    // Only the top byte needs the cast: shifted by 24 as a plain int, a value of 0x80 or more
    // would reach the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

} // namespace

TEST(GameSaveDataBlock, NewGameBytes) {
    SaveWorld w;
    BlockTestLadders(w);
    w.SetParameter(65, 6, 0x7703); // only the low byte counts
    CGameSaveData& g = w.Block();
    g.Reset();
    const fixtures::Bytes b = Stream(g);
    ASSERT_EQ(b.size(), 58384u);
    // The first story entry: its leading byte is -1 and the value that starts at byte 1 is 0.
    const std::uint8_t head[8] = {0xFF, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(b.data(), head, 8), 0);
    EXPECT_EQ(b[57259], 3);  // slot count: low byte of word 6
    EXPECT_EQ(b[57260], 1);  // upgrade value
    EXPECT_EQ(Le32(b, 6188), 0xFFFFFFFFu);
    EXPECT_EQ(b[6202], 0xFF);
    // Unseen marks: 200, 50, 500, 100 and 50 bits set; seen sets empty.
    EXPECT_EQ(Le32(b, 3124 + 24), 0x000000FFu);
    EXPECT_EQ(Le32(b, 3180 + 4), 0x3FFFFu);
    EXPECT_EQ(Le32(b, 3196 + 60), 0x000FFFFFu);
    EXPECT_EQ(Le32(b, 3324 + 12), 0xFu);
    EXPECT_EQ(Le32(b, 3356 + 12), 0xFu);
    EXPECT_EQ(Le32(b, 6296 + 4), 0x3FFFFu);
    EXPECT_EQ(Le32(b, 3152), 0u);
    EXPECT_EQ(Le32(b, 6224), 0u);
    // Bags: material capacity 40, important 150, equipment 100.
    EXPECT_EQ(Le32(b, 12540 + 4), 40u);
    EXPECT_EQ(Le32(b, 15564), 2u);
    EXPECT_EQ(Le32(b, 15564 + 4), 150u);
    EXPECT_EQ(Le32(b, 18588), 1u);
    EXPECT_EQ(Le32(b, 18588 + 4), 100u);
    // The opening letter: id 0, state 0, flag 1; count 1.
    EXPECT_EQ(b[38604], 0);
    EXPECT_EQ(b[38605], 0);
    EXPECT_EQ(b[38606], 0);
    EXPECT_EQ(b[38607], 1);
    // The 300 letters take 12 bytes each, so the count follows at 3600. The second letter has
    // state byte 0xFF.
    EXPECT_EQ(b[38604 + 3600], 1);
    EXPECT_EQ(b[38604 + 12 + 2], 0xFF);
    EXPECT_EQ(b[42216], 0xFF); // party position 0
    EXPECT_EQ(b[42364 + 4956], 3); // play-record milestone bits
    EXPECT_EQ(b[57256], 0xFF); // location -1
    EXPECT_EQ(b[57257], 0xFF);
    // Three slots are open, matching the slot count of 3, and hold 0; the closed ones hold -1.
    const std::int8_t slots[12] = {0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(std::memcmp(b.data() + 57172, slots, 12), 0);
    EXPECT_EQ(b[57455], 0xFF); // camp music -1: scenario 0's own
    EXPECT_EQ(b[57456], 0xFF);
    // Everything after the carried-over flag at 57261 is zero apart from the camp music. The
    // assertion stops at the first wrong byte instead of reporting a long run.
    for (std::size_t i = 57262; i < 58384; ++i) {
        if (i == 57455 || i == 57456) continue;
        ASSERT_EQ(b[i], 0) << i;
    }
    EXPECT_TRUE(g.IsValid());
}

TEST(GameSaveDataBlock, SlotCountIsCappedAtTwelve) {
    SaveWorld w;
    w.SetParameter(65, 6, 200);
    w.Block().Reset();
    // Twelve is also the length of slotList, so a larger count would run past the array. With the
    // cap, the last entry, index 11, is open and holds 0.
    EXPECT_EQ(w.Block().slotCount, 12);
    EXPECT_EQ(w.Block().slotList[11], 0);
}

TEST(GameSaveDataBlock, EveryFieldAtItsOffset) {
    SaveWorld w;
    CGameSaveData& g = w.Block();
    struct Probe {
        std::size_t offset;
        std::function<void(CGameSaveData&)> set;
        std::vector<std::uint8_t> bytes;
    };
    // Each row changes one field, or a few neighbours, and lists the bytes expected from that
    // offset on. Sums spell out base, stride and index: character 15 begins at 10300 + 140 * 15,
    // and sixteen characters end at 12540, where the material bag starts. Probing the last element
    // of an array catches a wrong length or stride. Some offsets are odd, such as 57455, directly
    // after two 32-byte names at 57391, so the stream has no alignment padding there.
    const Probe probes[] = {
        {0 + 8 * 255 + 1, [](CGameSaveData& d) { d.storyProgress[255].value = 0x1234; }, {0x34, 0x12}},
        {2048 + 56 * 7 + 55, [](CGameSaveData& d) { std::memset(&d.questProgress[7], 0x5A, sizeof d.questProgress[7]); }, {0x5A}},
        {2496 + 499, [](CGameSaveData& d) { d.scenarioStates[499] = 3; }, {3}},
        {2996 + 99, [](CGameSaveData& d) { d.questStates[99] = 2; }, {2}},
        {3096 + 24, [](CGameSaveData& d) { d.mailRead[6] = 0x81; }, {0x81}},
        {3188, [](CGameSaveData& d) { d.marks50Seen[0] = 0x11; }, {0x11}},
        {3260 + 60, [](CGameSaveData& d) { d.scenarioSeen[15] = 0x22; }, {0x22}},
        {3372 + 12, [](CGameSaveData& d) { d.accessorySeen[3] = 0x33; }, {0x33}},
        {3388 + 28, [](CGameSaveData& d) { d.flagWords3388[7] = 0x44; }, {0x44}},
        {3420 + 4, [](CGameSaveData& d) { d.scenarioField4Set[1] = 0x55; }, {0x55}},
        {3428 + 28, [](CGameSaveData& d) { d.flagWords3428[7] = 0x66; }, {0x66}},
        {3460 + 124, [](CGameSaveData& d) { d.words3460[31] = 0x77; }, {0x77}},
        {3588 + 1996, [](CGameSaveData& d) { d.words3588[499] = 0x88; }, {0x88}},
        {5588 + 596, [](CGameSaveData& d) { d.words5588[149] = 0x99; }, {0x99}},
        {6192, [](CGameSaveData& d) { d.descriptionIndex = 0x01020304; }, {4, 3, 2, 1}},
        {6196, [](CGameSaveData& d) { d.headBytes6196[0] = 7; }, {7}},
        {6204 + 12, [](CGameSaveData& d) { d.words6204[3] = 0xAB; }, {0xAB}},
        {6220 + 3, [](CGameSaveData& d) { d.bytes6220[3] = 0xCD; }, {0xCD}},
        {6228, [](CGameSaveData& d) { d.marks10Seen[0] = 0x3FF; }, {0xFF, 0x03}},
        {6232 + 60, [](CGameSaveData& d) { d.words6232[15] = 0xEF; }, {0xEF}},
        {6304 + 4, [](CGameSaveData& d) { d.questSeenHigh[1] = 0x12; }, {0x12}},
        {6312 + 51, [](CGameSaveData& d) { d.questStatesHigh[51] = 1; }, {1}},
        {6364 + 4, [](CGameSaveData& d) { d.locationOpened[1] = 0x3FFFF; }, {0xFF, 0xFF, 0x03}},
        {6372 + 60, [](CGameSaveData& d) { d.battleNoticeShown[15] = 0x0F; }, {0x0F}},
        {6436 + 1, [](CGameSaveData& d) { d.scenarioFlags = 0x5000; }, {0x50}},
        {6440, [](CGameSaveData& d) { d.mapWide = 1; d.mapTall = -1; d.currentLocation = 49; }, {1, 0xFF, 49}},
        {6444 + 3855, [](CGameSaveData& d) { d.reserved6444[3855] = 0x42; }, {0x42}},
        {10300 + 140 * 15 + 110, [](CGameSaveData& d) { d.characters[15].level = 0x0203; }, {0x03, 0x02}},
        {12540, [](CGameSaveData& d) { d.materialBag.ResetBag(7); }, {7}},
        {15564, [](CGameSaveData& d) { d.importantBag.ResetBag(9); }, {9}},
        {18588, [](CGameSaveData& d) { d.equipmentBag.ResetBag(5); }, {5}},
        {38592, [](CGameSaveData& d) { d.itemSerialCounter = 0x0A0B0C0D; }, {0x0D, 0x0C, 0x0B, 0x0A}},
        {38596 + 7, [](CGameSaveData& d) { d.reserved38596[7] = 0x21; }, {0x21}},
        {38604 + 3600, [](CGameSaveData& d) { d.mailBox.count = 0x0102; }, {0x02, 0x01}},
        {42216 + 147, [](CGameSaveData& d) { std::memset(&d.party, 0x31, sizeof d.party); }, {0x31}},
        {42364 + 8, [](CGameSaveData& d) { d.playRecord.playSeconds = 0x0506; }, {0x06, 0x05}},
        {56948, [](CGameSaveData& d) { d.reserved56948 = 0x57; }, {0x57}},
        {56952 + 183, [](CGameSaveData& d) { d.options.bytes[183] = 0x61; }, {0x61}},
        {57136 + 24, [](CGameSaveData& d) { d.recipeSet[6] = 0x62; }, {0x62}},
        {57164 + 4, [](CGameSaveData& d) { d.costumeSet[1] = 0x63; }, {0x63}},
        {57172 + 11, [](CGameSaveData& d) { d.slotList[11] = 9; }, {9}},
        {57216 + 31, [](CGameSaveData& d) { d.reservedText[1][31] = 'z'; }, {'z'}},
        {57248, [](CGameSaveData& d) { d.gold = 999999; }, {0x3F, 0x42, 0x0F, 0}},
        {57252, [](CGameSaveData& d) { d.medals = 999; }, {0xE7, 0x03}},
        {57256, [](CGameSaveData& d) { d.locationValue = 0x0102; }, {0x02, 0x01}},
        {57258, [](CGameSaveData& d) { d.protagonistChoice = 1; }, {1}},
        {57261, [](CGameSaveData& d) { d.carriedOver = 1; }, {1}},
        {57294, [](CGameSaveData& d) { std::strcpy(d.namesKorean[1], "K"); }, {'K'}},
        {57326, [](CGameSaveData& d) { d.dropRule = 0x70; }, {0x70}},
        {57359, [](CGameSaveData& d) { std::strcpy(d.namesChinese[1], "C"); }, {'C'}},
        {57391, [](CGameSaveData& d) { std::strcpy(d.namesOther[0], "A"); }, {'A'}},
        {57423, [](CGameSaveData& d) { std::strcpy(d.namesOther[1], "B"); }, {'B'}},
        {57455, [](CGameSaveData& d) { d.campMusic = 0x0118; }, {0x18, 0x01}},
        {58383, [](CGameSaveData& d) { d.reserved57457[926] = 0x7E; }, {0x7E}},
    };
    for (const Probe& p : probes) {
        // A new block for each row keeps the change of one probe from showing up in the next.
        auto block = std::make_unique<CGameSaveData>();
        p.set(*block);
        const fixtures::Bytes b = Stream(*block);
        ASSERT_EQ(b.size(), 58384u);
        for (std::size_t i = 0; i < p.bytes.size(); ++i) EXPECT_EQ(b[p.offset + i], p.bytes[i]) << "offset " << p.offset + i;
    }
    (void)g;
}

TEST(GameSaveDataBlock, SwappedModesRoundTripAndReverseOnlyScalars) {
    SaveWorld w;
    CGameSaveData& g = w.Block();
    g.Reset();
    g.gold = 0x00010203;
    g.locationValue = 0x0102;
    std::strcpy(g.namesOther[0], "Name");
    g.reserved6444[0] = 0xAA;
    // Written and read swapped, the block must come back the same. Reading a plain stream as
    // swapped exposes which fields are scalars: gold 0x00010203 turns into 0x03020100, while names
    // and byte arrays keep their order.
    const fixtures::Bytes swapped = Stream(g, true);
    auto back = std::make_unique<CGameSaveData>();
    ASSERT_TRUE(ReadSaveRecord(*back, swapped.data(), static_cast<std::uint32_t>(swapped.size()), true));
    EXPECT_EQ(Stream(*back), Stream(g));

    const fixtures::Bytes plain = Stream(g);
    ASSERT_TRUE(ReadSaveRecord(*back, plain.data(), static_cast<std::uint32_t>(plain.size()), true));
    EXPECT_EQ(back->gold, 0x03020100u);
    EXPECT_EQ(back->locationValue, 0x0201);
    EXPECT_STREQ(back->namesOther[0], "Name");
    EXPECT_EQ(back->reserved6444[0], 0xAA);
}

TEST(GameSaveDataBlock, ShortInputChangesNothing) {
    SaveWorld w;
    CGameSaveData& g = w.Block();
    g.Reset();
    g.gold = 77;
    const fixtures::Bytes before = Stream(g);
    // All zeros differ from the block, so even a partial copy would change the stream. One missing
    // byte is enough for a refusal, as is a null source with the full size.
    fixtures::Bytes other(58384, 0);
    EXPECT_FALSE(ReadSaveRecord(g, other.data(), 58383));
    EXPECT_FALSE(ReadSaveRecord(g, nullptr, 58384));
    EXPECT_EQ(Stream(g), before);
}

TEST(GameSaveDataBlock, NameWithoutTerminatorEndsInsideItsField) {
    SaveWorld w;
    CGameSaveData& g = w.Block();
    g.Reset();
    fixtures::Bytes b = Stream(g);
    // 64 bytes cover both 32-byte names, leaving no zero in either. The getters must stop at 32
    // characters themselves, or the first name would run into the second.
    std::memset(b.data() + 57391, 'x', 64); // both names of the pair in use, no terminator
    ASSERT_TRUE(ReadSaveRecord(g, b.data(), static_cast<std::uint32_t>(b.size())));
    EXPECT_EQ(std::strlen(g.GetProtagonistNameA()), 32u);
    EXPECT_EQ(std::strlen(g.GetProtagonistNameB()), 32u);
    g.SetProtagonistNameB("0123456789012345678901234567890123456789");
    // The setter cuts the 40 digits to 31, keeping the last byte of the field for the terminator.
    EXPECT_EQ(std::strlen(g.GetProtagonistNameB()), 31u);
    EXPECT_EQ(g.namesKorean[1][0], '\0'); // no application object: the third pair
}

TEST(GameSaveDataBlock, WellFormednessRules) {
    SaveWorld w;
    // Each row breaks one rule, mostly just beyond a limit: gold 1000000 is one above the 999999
    // that SpendGold caps at, and 3600000 seconds are 1,000 hours. For counts and levels both ends
    // are tried.
    const std::vector<std::pair<const char*, std::function<void(CGameSaveData&)>>> rows = {
        {"story index", [](CGameSaveData& d) { d.storyProgress[3].ownIndex = -2; }},
        {"scenario state", [](CGameSaveData& d) { d.scenarioStates[499] = 4; }},
        {"quest state high", [](CGameSaveData& d) { d.questStatesHigh[51] = 4; }},
        {"stage byte", [](CGameSaveData& d) { d.headBytes6196[6] = 13; }},
        {"level 0", [](CGameSaveData& d) { d.characters[2].level = 0; }},
        {"level 100", [](CGameSaveData& d) { d.characters[2].level = 100; }},
        {"bag mode", [](CGameSaveData& d) { d.equipmentBag.ResetBag(3); }},
        {"serial counter", [](CGameSaveData& d) { d.itemSerialCounter = 0x7FFFFFFF; }},
        {"mail count 301", [](CGameSaveData& d) { d.mailBox.count = 301; }},
        {"mail count -1", [](CGameSaveData& d) { d.mailBox.count = -1; }},
        {"play time", [](CGameSaveData& d) { d.playRecord.playSeconds = 3600000; }},
        {"gold", [](CGameSaveData& d) { d.gold = 1000000; }},
        {"medals", [](CGameSaveData& d) { d.medals = 1000; }},
    };
    for (const auto& [name, damage] : rows) {
        auto block = std::make_unique<CGameSaveData>();
        block->Reset();
        // The new block must be valid before the damage, so the later refusal can only come from
        // that one change.
        ASSERT_TRUE(block->IsValid()) << name;
        damage(*block);
        EXPECT_FALSE(block->IsValid()) << name;
    }
}

TEST(GameSaveDataBlock, GoldStaysInRange) {
    SaveWorld w;
    CGameSaveData& g = w.Block();
    struct Row {
        std::uint32_t gold;
        std::int32_t amount;
        std::uint32_t after;
    };
    // A negative amount adds gold. Spending 101 of 100 stops at 0, and 999990 + 20 stops at
    // 999999. INT32_MIN has no positive counterpart in 32 bits, and 5 minus it is 2147483653, so
    // the sum needs a wider type before it is capped.
    const Row rows[] = {{100, 30, 70}, {100, 101, 0}, {100, -50, 150}, {999990, -20, 999999},
                        {5, INT32_MIN, 999999}, {5, INT32_MAX, 0}, {5, 0, 5}};
    for (const Row& r : rows) {
        g.gold = r.gold;
        g.SpendGold(r.amount);
        EXPECT_EQ(g.gold, r.after) << r.gold << " " << r.amount;
    }
}

TEST(GameSaveDataBlock, SlotListSortAndUpgrades) {
    SaveWorld w;
    BlockTestLadders(w);
    CGameSaveData& g = w.Block();
    g.Reset();
    // Ids 0-9 are kept (9, the highest, too), 12 is dropped; entries past the ninth stay.
    const std::int8_t in[12] = {3, -1, 0, 3, 12, 9, -1, -1, 2, 7, 8, 9};
    const std::int8_t out[12] = {0, 2, 3, 3, 9, -1, -1, -1, -1, 7, 8, 9};
    std::memcpy(g.slotList, in, 12);
    g.SortSlotList();
    EXPECT_EQ(std::memcmp(g.slotList, out, 12), 0);

    // Earlier requests are cleared so that trophy 30 can only come from the upgrades below. It
    // must be requested on reaching the last step, not before.
    w.ClearTrophies();
    g.UpgradeSlotCount(); // 3 -> 5
    EXPECT_EQ(g.slotCount, 5);
    g.UpgradeSlotCount(); // 5 -> 7
    EXPECT_FALSE(w.TrophyRequested(30));
    g.UpgradeSlotCount(); // 7 -> 9, the last step
    EXPECT_EQ(g.slotCount, 9);
    EXPECT_TRUE(w.TrophyRequested(30));
    g.slotCount = 10; // above word 9: nothing
    w.ClearTrophies();
    g.UpgradeSlotCount();
    EXPECT_EQ(g.slotCount, 10);
    EXPECT_FALSE(w.TrophyRequested(30));

    g.upgradeValue = 16; // step 4 -> word 5
    // The current value is looked up among the steps and replaced by the next one. 20 is the last
    // step, so trophy 27 is requested.
    g.UpgradeValue();
    EXPECT_EQ(g.upgradeValue, 20);
    EXPECT_TRUE(w.TrophyRequested(27));
}

TEST(GameSaveDataBlock, CarryOverKeepsProgressAndPaysOutWorthlessEquipment) {
    SaveWorld w;
    BlockTestLadders(w);
    // The number of skill points each character gains: 5 becomes 305, while 9900 + 300 is cut to
    // 10000.
    w.SetParameter(61, 38, 300);
    // The item and both weapons must be in their tables before the bags below take them by id.
    w.Put(savetest::Item(5));
    CWeaponFixData sold = savetest::Weapon(10, 0);
    sold.salePrice = 5;
    w.Put(sold);
    w.Put(savetest::Weapon(11, 0)); // sale price 0: not carried over
    CGameSaveData& g = w.Block();
    g.Reset();
    g.gold = 1234;
    g.medals = 999;
    g.slotCount = 7;
    g.headBytes6196[1] = 9;
    g.characters[0].level = 40;
    g.characters[0].skillPoints = 9900;
    // Ten bits stand for slots 0 to 9. Clearing slot 9 leaves 0x1FF, and character 2 has the same
    // start value to show that others keep it.
    g.characters[0].learned[0] = 0x3FF;
    g.characters[1].learned[0] = 0x3FF;
    g.characters[1].unlocked[0] = 0x3FF;
    g.characters[2].learned[0] = 0x3FF;
    g.characters[3].skillPoints = 5;
    g.materialBag.AddItem(5, 12);
    g.AddWeaponById(10);
    g.AddWeaponById(11);
    // This letter belongs to the old game. Afterwards the box must hold just the opening letter,
    // so the count is 1 and not 2.
    g.mailBox.Add(3);
    g.StartCarryOver();
    // Gold is unchanged, although weapon 11 has been dropped, because its sale price is 0.
    EXPECT_EQ(g.gold, 1234u);
    EXPECT_EQ(g.medals, 999u);
    EXPECT_EQ(g.slotCount, 7);
    EXPECT_EQ(g.headBytes6196[1], 9);
    EXPECT_EQ(g.carriedOver, 1);
    EXPECT_EQ(g.characters[0].level, 40);
    EXPECT_EQ(g.characters[0].skillPoints, 10000);
    EXPECT_EQ(g.characters[0].learned[0], 0x1FFu); // slot 9 goes for indices 0 and 1 only
    EXPECT_EQ(g.characters[1].learned[0], 0x1FFu);
    EXPECT_EQ(g.characters[1].unlocked[0], 0x1FFu);
    EXPECT_EQ(g.characters[2].learned[0], 0x3FFu);
    EXPECT_EQ(g.characters[3].skillPoints, 305);
    EXPECT_EQ(g.mailBox.GetCount(), 1); // new-game mail only
    // The item is searched by id, since its place in the bag is not part of what carry-over
    // promises here; its count of 12 is.
    const std::int32_t at = g.materialBag.FindItemIndex(5);
    ASSERT_GE(at, 0);
    EXPECT_EQ(g.materialBag.GetEntry(at)->item.count, 12);
    // Weapon 10 survives because of the sale price of 5 given above, and it sits in the first
    // entry.
    EXPECT_EQ(g.equipmentBag.CountItems(), 1);
    EXPECT_EQ(g.equipmentBag.GetEntry(0)->item.id, 10);
}
