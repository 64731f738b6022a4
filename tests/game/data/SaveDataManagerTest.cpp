/*
 * Checks the save manager, which holds the slot blocks, a working block for the slot in play and
 * an alternate block for temporary play or no slot. LoadSlot fills the working block and SaveSlot
 * writes it back to its slot. The image functions turn the slot blocks, not the working block,
 * into one flat buffer and back. The current-data and option accessors follow the manager's mode,
 * so many tests compare their pointers after each step. The later tests sweep damaged save files
 * and start new games.
 */
#include "SaveTestSupport.h"

#include "game/data/SaveDataManager.h"
#include "game/main/Lzp2.h"
#include "game/main/SaveDataJob.h"
#include "platform/Clock.h"
#include "game/data/CharacterFixData.h"
#include "game/data/StoryAdvanceHooks.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using savetest::SaveWorld;

namespace {

// The image size is kept here as a plain number, so a change in the manager's own constant shows
// up as a failure. The job buffer is 356 bytes longer than the image.
constexpr std::uint32_t kManagerImage = 642360;
constexpr std::uint32_t kManagerJobBuffer = 642716;

// A save world with a reset manager in it; the manager goes first.
class SaveManagerWorld {
public:
    // Members are built before this body runs and destroyed after the destructor's body. The
    // manager therefore lives entirely inside the save world's lifetime.
    SaveManagerWorld() {
        CSaveDataManager::Create();
        CSaveDataManager::GetInstance()->Reset();
    }
    ~SaveManagerWorld() { CSaveDataManager::Destroy(); }
    CSaveDataManager& M() { return *CSaveDataManager::GetInstance(); }
    std::vector<std::uint8_t> Image() {
        // The filler is neither 0 nor 0xFF, so a byte that the writer skips is visible. A refused
        // write returns an empty vector, which callers detect by size.
        std::vector<std::uint8_t> b(kManagerJobBuffer, 0xEE);
        if (!M().WriteSaveImage(b.data(), kManagerJobBuffer)) b.clear();
        return b;
    }

private:
    SaveWorld m_world;
};

std::uint32_t ManagerLe32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened to unsigned before its shift. The others are promoted to int, where
    // a shift by 24 could reach the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

} // namespace

TEST(SaveDataManager, ImageAfterReset) {
    SaveManagerWorld w;
    ASSERT_NE(CSaveDataManager::GetInstance(), nullptr);
    EXPECT_EQ(CSaveDataManager::kImageSize, kManagerImage);
    EXPECT_EQ(GetCurrentGameData(), &w.M().GetAlternate());
    EXPECT_EQ(GetOptionSettings(), &w.M().GetOptionsCopy());
    const std::vector<std::uint8_t> b = w.Image();
    ASSERT_EQ(b.size(), kManagerJobBuffer);
    // The version 0x15031903 with its lowest byte first.
    const std::uint8_t version[4] = {0x03, 0x19, 0x03, 0x15};
    EXPECT_EQ(std::memcmp(b.data(), version, 4), 0);
    // The current slot follows the version and eleven blocks: 4 + 11 * 58384 = 642228. All ones
    // means that no slot is current.
    EXPECT_EQ(ManagerLe32(b, 642228), 0xFFFFFFFFu);
    // The zeros run past the image to the end of the job buffer, so the writer also has to clear
    // the space it does not use.
    for (std::size_t i = 642232; i < kManagerJobBuffer; ++i) ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[4 + 58384 * 3], 0xFF); // slot 3's first story entry is unused
}

TEST(SaveDataManager, ImageRefusals) {
    SaveManagerWorld w;
    w.M().GetBlock(2).gold = 500;
    // The image keeps 500 while the live block is changed to 7. From here the gold value tells
    // whether a read was applied.
    std::vector<std::uint8_t> b = w.Image();
    w.M().GetBlock(2).gold = 7;
    std::vector<std::uint8_t> small(kManagerImage - 1, 0xEE);
    EXPECT_FALSE(w.M().WriteSaveImage(small.data(), kManagerImage - 1));
    // A refused write leaves the buffer as it was.
    EXPECT_EQ(small[0], 0xEE);
    EXPECT_FALSE(w.M().ReadSaveImage(b.data(), kManagerImage - 1, 0));
    EXPECT_FALSE(w.M().ReadSaveImage(b.data(), kManagerImage, 1));
    EXPECT_EQ(w.M().GetBlock(2).gold, 7u);

    b[0] = 0x04; // 0x15031904: newer than this game
    const std::uint8_t slot3[4] = {3, 0, 0, 0};
    std::memcpy(b.data() + 642228, slot3, 4);
    // The version is taken over even when it causes the refusal, so a caller can ask for it
    // afterwards. The blocks and the current slot stay as they were, although the image names slot
    // 3.
    EXPECT_FALSE(w.M().ReadSaveImage(b.data(), kManagerImage, 0));
    EXPECT_EQ(w.M().GetBlock(2).gold, 7u);
    EXPECT_EQ(w.M().GetCurrentSlot(), -1);
    EXPECT_EQ(w.M().GetVersion(), 0x15031904u);

    const std::uint8_t old[4] = {1, 0, 0, 0};
    std::memcpy(b.data(), old, 4);
    EXPECT_TRUE(w.M().ReadSaveImage(b.data(), kManagerImage, 0));
    EXPECT_EQ(w.M().GetVersion(), 1u);
    EXPECT_EQ(w.M().GetBlock(2).gold, 500u);
    EXPECT_EQ(w.M().GetCurrentSlot(), 3);
    // Written again, the version is this game's.
    EXPECT_EQ(ManagerLe32(w.Image(), 0), 0x15031903u);
}

TEST(SaveDataManager, PlayedSlotsSurviveWriteReadWrite) {
    // Kept outside the scope below, so that the first manager is gone before the second is
    // created. There is only one instance at a time, and nothing but these bytes may carry the
    // data across.
    std::vector<std::uint8_t> first;
    {
        SaveManagerWorld w;
        const std::uint32_t slots[] = {0, 3};
        for (std::uint32_t s : slots) {
            ASSERT_TRUE(w.M().LoadSlot(s, false));
            CGameSaveData* g = GetCurrentGameData();
            ASSERT_EQ(g, &w.M().GetWorking());
            g->gold = 100 + s;
            g->mailBox.Add(5 + s);
            g->options.bytes[27] = static_cast<std::uint8_t>(s);
            std::strcpy(g->namesOther[1], "Second");
            ASSERT_TRUE(w.M().SaveSlot(s));
        }
        GetCurrentGameData()->medals = 42;
        // The extra slot is block 10. Saving it does not change which slot is current.
        ASSERT_TRUE(w.M().SaveExtraSlot());
        EXPECT_EQ(w.M().GetCurrentSlot(), 3);
        EXPECT_EQ(w.M().GetBlock(10).medals, 42u);
        first = w.Image();
    }
    SaveManagerWorld fresh;
    ASSERT_TRUE(fresh.M().ReadSaveImage(first.data(), kManagerJobBuffer, 0));
    EXPECT_EQ(fresh.M().GetCurrentSlot(), 3);
    EXPECT_EQ(GetCurrentGameData(), &fresh.M().GetWorking());
    // Reading an image restores the slot blocks and the current slot number only. The working
    // block already counts as current but holds nothing of slot 3 until it is loaded.
    EXPECT_EQ(GetCurrentGameData()->gold, 0u); // the working block waits for LoadSlot
    EXPECT_EQ(fresh.Image(), first);
    ASSERT_TRUE(fresh.M().LoadSlot(3, false));
    EXPECT_EQ(GetCurrentGameData()->gold, 103u);
    EXPECT_STREQ(GetCurrentGameData()->GetProtagonistNameB(), "Second");
}

TEST(SaveDataManager, SlotArgumentsAreUnsigned) {
    SaveManagerWorld w;
    // As an unsigned number -1 becomes 4294967295, so it is refused as too large. Loading accepts
    // 0 to 10, but SaveSlot stops at 9 because the extra slot has its own call.
    EXPECT_FALSE(w.M().LoadSlot(static_cast<std::uint32_t>(-1), false));
    EXPECT_FALSE(w.M().LoadSlot(11, false));
    EXPECT_FALSE(w.M().SaveSlot(10));
    EXPECT_FALSE(w.M().SaveSlot(static_cast<std::uint32_t>(-1)));
    EXPECT_FALSE(w.M().CloseCurrentSlot());
    EXPECT_EQ(w.M().GetSlotOrTemporaryData(static_cast<std::uint32_t>(-1)), &w.M().GetAlternate());
    EXPECT_EQ(w.M().GetSlotOrTemporaryData(4), &w.M().GetBlock(4));
    EXPECT_EQ(GetCurrentGameData(), &w.M().GetAlternate());
}

TEST(SaveDataManager, OptionsFollowTheCurrentSlot) {
    SaveManagerWorld w;
    w.M().GetOptionsCopy().bytes[27] = 3; // changed while no slot is current
    // With true, the options edited while no slot was open move into the loaded block, and the
    // separate copy goes back to the defaults.
    ASSERT_TRUE(w.M().LoadSlot(3, true));
    EXPECT_EQ(GetOptionSettings(), &w.M().GetWorking().options);
    EXPECT_EQ(GetOptionSettings()->bytes[27], 3);
    CGameOptions defaults{};
    defaults.SetDefaults();
    EXPECT_EQ(std::memcmp(w.M().GetOptionsCopy().bytes, defaults.bytes, sizeof defaults.bytes), 0);

    w.M().SetTemporaryGameData(true);
    EXPECT_EQ(GetCurrentGameData(), &w.M().GetAlternate());
    EXPECT_EQ(GetOptionSettings(), &w.M().GetAlternate().options);
    // While temporary mode is on, asking for the slot in play gives the alternate block and not
    // the stored one.
    EXPECT_EQ(w.M().GetSlotOrTemporaryData(3), &w.M().GetAlternate());

    // Closing the slot ends temporary mode too, and the options return to the separate copy.
    ASSERT_TRUE(w.M().CloseCurrentSlot());
    EXPECT_FALSE(w.M().IsTemporary());
    EXPECT_EQ(GetCurrentGameData(), &w.M().GetAlternate());
    EXPECT_EQ(GetOptionSettings(), &w.M().GetOptionsCopy());
}

TEST(SaveDataManager, ASlotIsActiveFromItsLoadUntilItCloses) {
    EXPECT_FALSE(IsSaveSlotActive()); // no manager
    SaveManagerWorld w;
    EXPECT_FALSE(IsSaveSlotActive());
    ASSERT_TRUE(w.M().LoadSlot(10, false)); // the extra slot is the last active index
    EXPECT_TRUE(w.M().IsSaveSlotActive());
    EXPECT_TRUE(IsSaveSlotActive());
    // A refused load leaves the slot that is already open active.
    EXPECT_FALSE(w.M().LoadSlot(11, false));
    EXPECT_TRUE(IsSaveSlotActive());
    ASSERT_TRUE(w.M().CloseCurrentSlot());
    EXPECT_FALSE(IsSaveSlotActive());
    ASSERT_TRUE(w.M().LoadSlot(0, false));
    EXPECT_TRUE(IsSaveSlotActive());
}

TEST(SaveDataManager, TemporaryPlayKeepsOnlyPlayRecordAndOptions) {
    SaveManagerWorld w;
    ASSERT_TRUE(w.M().LoadSlot(1, false));
    w.M().GetWorking().gold = 10;
    w.M().SetTemporaryGameData(true);
    // Gold is changed only in the temporary block. It is not among the parts carried back, so the
    // working block's 10 must return.
    GetCurrentGameData()->gold = 999;
    GetOptionSettings()->bytes[28] = 9;
    GetCurrentGameData()->playRecord.counters[0] = 77;
    w.M().RenewTemporaryGameData(); // commits the play record and options so far
    EXPECT_TRUE(w.M().IsTemporary());
    EXPECT_EQ(w.M().GetWorking().playRecord.counters[0], 77u);
    // Changed after the renewal, so it reaches the working block only through the commit made on
    // leaving the mode.
    GetCurrentGameData()->playRecord.counters[1] = 5;
    w.M().SetTemporaryGameData(false);
    EXPECT_EQ(GetCurrentGameData(), &w.M().GetWorking());
    EXPECT_EQ(GetCurrentGameData()->gold, 10u);
    EXPECT_EQ(GetOptionSettings()->bytes[28], 9);
    EXPECT_EQ(GetCurrentGameData()->playRecord.counters[1], 5u);

    // Loading a slot in temporary mode drops the temporary play uncommitted.
    w.M().SetTemporaryGameData(true);
    GetCurrentGameData()->playRecord.counters[2] = 6;
    ASSERT_TRUE(w.M().LoadSlot(2, false));
    EXPECT_FALSE(w.M().IsTemporary());
    // The mode has already ended, so this call must not commit anything. A late commit would bring
    // the 6 into slot 2.
    w.M().SetTemporaryGameData(false);
    EXPECT_EQ(GetCurrentGameData()->playRecord.counters[2], 0u);
}

// Play time counted by a save made in temporary mode (a save in the battle's world)
// stays when the mode ends, and the slot list read meanwhile shows it.
TEST(SaveDataManager, PlayTimeSavedInTemporaryModeIsKept) {
    SaveManagerWorld w;
    plat::FakeClock clock;
    clock.frequency = 1000;
    clock.counter = 1000;
    // The clock goes in before the slot is loaded, so that the time counted starts from its value.
    plat::InstallFakeClock(&clock);
    ASSERT_TRUE(w.M().LoadSlot(0, false));
    w.M().SetTemporaryGameData(true);
    // At 1000 ticks a second, 90000 ticks are 90 seconds of play.
    clock.counter += 90000;
    ASSERT_TRUE(w.M().SaveSlot(0));
    EXPECT_EQ(w.M().GetBlock(0).playRecord.playSeconds, 90u);
    EXPECT_EQ(w.M().GetSlotOrTemporaryData(0)->playRecord.playSeconds, 90u);
    w.M().SetTemporaryGameData(false);
    clock.counter += 30000;
    ASSERT_TRUE(w.M().SaveSlot(0));
    // 90 + 30 seconds. A result of 30 would mean that the time saved during temporary play was
    // lost on return.
    EXPECT_EQ(w.M().GetBlock(0).playRecord.playSeconds, 120u);
    // The fake clock is a local destroyed before the manager, so it must be removed while it still
    // exists.
    plat::InstallFakeClock(nullptr);
}

TEST(SaveDataManager, NonCombatSceneHoldsTemporaryMode) {
    SaveManagerWorld w;
    ASSERT_TRUE(w.M().LoadSlot(0, false));
    SetBattleSceneTypeQuery([] { return 0; });
    // Scene type 0 makes the request have no effect; with type 2 the same call switches the mode
    // on.
    w.M().SetTemporaryGameData(true);
    EXPECT_FALSE(w.M().IsTemporary());
    SetBattleSceneTypeQuery([] { return 2; });
    w.M().SetTemporaryGameData(true);
    EXPECT_TRUE(w.M().IsTemporary());
    // The query is shared by the whole process and would otherwise affect later tests.
    SetBattleSceneTypeQuery(nullptr);
}

TEST(SaveDataManager, OptionBytesReadSignedAndWithinRange) {
    CGameOptions o{};
    o.SetDefaults();
    // One stored byte with the result expected from each kind of getter. 0xFF reads as -1, giving
    // flag 0 and volume 0, while 12 is above the volume range and is read as 10. Choices and
    // levels outside their range give -1 and are not limited.
    struct Row {
        std::uint8_t stored;
        std::int32_t flag, choice, level, volume;
    };
    const Row rows[] = {{7, 1, -1, -1, 7}, {0xFF, 0, -1, -1, 0}, {3, 1, -1, 3, 3}, {1, 1, 1, 1, 1}, {12, 1, -1, -1, 10}};
    for (const Row& r : rows) {
        o.bytes[16] = o.bytes[21] = o.bytes[23] = o.bytes[27] = r.stored;
        EXPECT_EQ(o.GetFlagOption(16), r.flag) << int(r.stored);
        EXPECT_EQ(o.GetChoiceOption(21), r.choice) << int(r.stored);
        EXPECT_EQ(o.GetLevelOption(), r.level) << int(r.stored);
        EXPECT_EQ(o.GetSoundVolume(0), r.volume) << int(r.stored);
    }
    // The setters ignore a value out of range where the volume getter would limit it: 11 does not
    // become 10, and level 5 leaves the 12 from the last row.
    o.SetSoundVolume(1, 11);
    o.SetLevelOption(5);
    o.SetFlagOption(17, 2);
    EXPECT_EQ(o.bytes[28], 8);
    EXPECT_EQ(o.bytes[23], 12); // as the last row left it
    EXPECT_EQ(o.bytes[17], 0);
    // Flag 34 also exchanges two key map entries: bytes 9 and 11 hold 4 and 9 when it is on, and 9
    // and 4 when it is off.
    o.SetFlagOption(34, 1);
    EXPECT_EQ(o.bytes[34], 1);
    EXPECT_EQ(o.bytes[9], 4);
    EXPECT_EQ(o.bytes[11], 9);
    o.SetFlagOption(34, 0);
    EXPECT_EQ(o.bytes[9], 9);
    EXPECT_EQ(o.bytes[11], 4);
    // Key map defaults: code 10 at position 4, code 3 at position 13, 99 absent.
    EXPECT_EQ(o.GetInputBit(10), 1u << 4);
    EXPECT_EQ(o.GetInputBit(3), 1u << 21);
    EXPECT_EQ(o.GetInputBit(99), 0u);
    EXPECT_EQ(CGameOptions::GetNetworkOffOption(), 1);
}

namespace {

// Each position tried adds to exactly one of the three outcomes, so they sum to positions.
struct SaveSweepFigures {
    std::uint32_t positions = 0;
    std::uint32_t refused = 0;       // unpacking or the image reader said no
    std::uint32_t sameImage = 0;     // the change did not reach the image
    std::uint32_t anotherGame = 0;   // a different image of the right size, taken
};

// Changes one byte at every `stride`-th position of the file's LZP2 block (x ^ 0xFF)
// and loads each result as the save job does: unpack, then the manager's reader.
SaveSweepFigures SweepSaveFile(CSaveDataManager& manager, const std::vector<std::uint8_t>& file,
                               std::uint32_t blockBytes, const std::vector<std::uint8_t>& image, std::uint32_t stride) {
    SaveSweepFigures figures;
    std::vector<std::uint8_t> damaged = file;
    std::vector<std::uint8_t> decoded(kSaveImageBytes);
    for (std::uint32_t at = 0; at < blockBytes; at += stride) {
        ++figures.positions;
        damaged[at] ^= 0xFF;
        if (!UnpackSaveFile(damaged.data(), damaged.size(), decoded.data(), kSaveImageBytes)) {
            ++figures.refused;
        } else if (decoded == image) {
            ++figures.sameImage;
        } else if (manager.ReadSaveImage(decoded.data(), kSaveImageBytes, 0)) {
            ++figures.anotherGame;
        } else {
            ++figures.refused;
        }
        // The byte is put back before the next position, so every file tried differs from the good
        // one in a single place.
        damaged[at] = file[at];
    }
    return figures;
}

} // namespace

// A damaged stream can decode to another image of the right size; the check in the
// file's padding refuses every such file, while a file written before the check (no
// marker) still loads. Every 61st position: the unchecked form takes about half of
// the changed files as another game, so a few hundred positions show a missing or
// broken check without fail; OVT_SAVE_SWEEP_STRIDE=1 sweeps every byte.
TEST(SaveDataManager, EveryByteOfAPackedDefaultSaveIsCheckedOnLoad) {
    SaveManagerWorld w;
    const std::vector<std::uint8_t> image = w.Image();
    ASSERT_EQ(image.size(), kSaveImageBytes);
    std::vector<std::uint8_t> file(kSaveFileBufferBytes);
    const std::uint32_t size = PackSaveImage(image.data(), kSaveImageBytes, file.data(), kSaveFileBufferBytes);
    ASSERT_GT(size, 0u);
    // Cut to the packed length, since the check is located from the end of the file.
    file.resize(size);
    std::vector<std::uint8_t> scratch(kSaveFileBufferBytes);
    // Encoded a second time only to learn where the stream ends. The sweep must stay within it and
    // not touch the padding or the check.
    const std::uint32_t blockBytes = Lzp2Encode(image.data(), kSaveImageBytes, scratch.data(), scratch.size());
    ASSERT_GT(blockBytes, 0u);
    ASSERT_LE(blockBytes + kSaveCheckBytes, size);

    std::vector<std::uint8_t> decoded(kSaveImageBytes);
    // Both undamaged forms have to load first. Otherwise the refusals counted below would say
    // nothing about the damage.
    ASSERT_TRUE(UnpackSaveFile(file.data(), file.size(), decoded.data(), kSaveImageBytes));
    ASSERT_EQ(decoded, image);
    std::vector<std::uint8_t> unchecked = file; // as written before the check: zeros there
    std::fill(unchecked.end() - kSaveCheckBytes, unchecked.end(), 0);
    ASSERT_TRUE(UnpackSaveFile(unchecked.data(), unchecked.size(), decoded.data(), kSaveImageBytes));
    ASSERT_EQ(decoded, image);

    const char* strideText = std::getenv("OVT_SAVE_SWEEP_STRIDE");
    // Text that is missing, not a number or not positive falls back to 61. A stride of 0 would
    // never move the sweep forward.
    const std::uint32_t stride = strideText && std::atoi(strideText) > 0 ? static_cast<std::uint32_t>(std::atoi(strideText)) : 61;
    const SaveSweepFigures before = SweepSaveFile(w.M(), unchecked, blockBytes, image, stride);
    const SaveSweepFigures after = SweepSaveFile(w.M(), file, blockBytes, image, stride);
    std::printf("LZP2 block of %u bytes, every %u: unchecked %u refused, %u same, %u another game; "
                "checked %u refused, %u same, %u another game\n",
                blockBytes, stride, before.refused, before.sameImage, before.anotherGame, after.refused,
                after.sameImage, after.anotherGame);
    // Shows that the sweep does meet damage which decodes to a different, accepted image. Without
    // it, the zero expected of the checked file could pass for no reason.
    EXPECT_GT(before.anotherGame, 0u) << "the sweep no longer reaches damage that decodes";
    EXPECT_EQ(after.anotherGame, 0u);
    EXPECT_EQ(after.refused + after.sameImage, after.positions);
}

namespace {

// The hook is a plain function with no argument for a context, so the indexes it receives are
// gathered in a global.
std::vector<std::uint32_t> g_newGameEntries;
bool RecordNewGameEntry(std::uint32_t index) {
    g_newGameEntries.push_back(index);
    return true;
}

} // namespace

// A new adventure in the current block: the options edited before survive the reset,
// the chosen twin joins, every story entry not in use is worked out, scenario 2 is
// open; a restart keeps what a restarted adventure carries over.
TEST(SaveDataManager, ANewGameKeepsTheOptionsAndOpensScenarioTwo) {
    SaveManagerWorld w;
    // Both twins need a family record, ids 0 and 11, before a new game can be made.
    for (std::int32_t id : {0, 11}) {
        CFamilyData twin;
        twin.Reset();
        twin.id = id;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllFamilyData>(twin));
    }
    const SStoryAdvanceHooks hooks{nullptr, nullptr, RecordNewGameEntry};
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "new");
        // Neither pass saves, so loading slot 3 again gives the second pass the same untouched
        // data as the first.
        ASSERT_TRUE(w.M().LoadSlot(3, false));
        CGameSaveData& block = *w.M().GetCurrent();
        block.gold = 500;
        block.currentScenario = 9;
        block.options.bytes[24] = 0;
        // Marks entry 4 as in use. The reset has to clear it before the entries are walked, or the
        // hook would be called 255 times and not 256.
        block.storyProgress[4].ownIndex = 4;
        g_newGameEntries.clear();
        // The hooks are installed for this one call, and the list was just emptied, so the
        // recorded indexes belong to this pass alone.
        SetStoryAdvanceHooks(&hooks);
        w.M().CreateNewGameData(true, restart);
        SetStoryAdvanceHooks(nullptr);
        // Gold is what separates the two passes: a restart keeps the 500, a new game begins with
        // 0.
        EXPECT_EQ(block.gold, restart ? 500u : 0u);
        EXPECT_EQ(block.options.bytes[24], 0) << "the options survive the reset";
        EXPECT_EQ(block.protagonistChoice, 1);
        // The choice of 1 leads to family 11, whose record is at position 1. The other twin at
        // position 0 must stay out.
        EXPECT_EQ(block.characters[1].joined, 1) << "family 11";
        EXPECT_EQ(block.characters[0].joined, 0);
        EXPECT_EQ(block.GetScenarioState(2), 1);
        EXPECT_EQ(block.currentScenario, 2u);
        EXPECT_EQ(block.headBytes6196[6], 0) << "progress stage 0, where the reset leaves -1";
        EXPECT_EQ(block.storyProgress[4].ownIndex, -1) << "the reset cleared the old entry";
        ASSERT_EQ(g_newGameEntries.size(), 256u) << "every entry, none in use after the reset";
        EXPECT_EQ(g_newGameEntries.front(), 0u);
        EXPECT_EQ(g_newGameEntries.back(), 255u);
    }
    CAllFamilyData::Destroy();
}
