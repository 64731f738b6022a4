/*
 * Checks what loading a save slot does to the game data when downloadable content is registered:
 * costumes are unlocked, missing weapons and items are added, scenario states are kept or reset
 * and files lose their unseen mark. The tests usually fill a block through GetBlock, call LoadSlot
 * and read the outcome from GetCurrentGameData; saving and loading again shows what a later start
 * sees. ContentWorld supplies the records and packages and owns the lifetime of the save and
 * content managers. Further tests cover sound volumes, story progress repair, recipes and
 * discarding equipment.
 */
#include "SaveTestSupport.h"

#include "game/data/DlcMgr.h"
#include "game/data/SaveDataManager.h"
#include "game/data/StoryAdvanceData.h"
#include "game/data/StoryAdvanceHooks.h"
#include "sound/SoundVolumes.h"
#include "tools/fixtures/DlcPackageWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using savetest::SaveWorld;

namespace {

// A reset manager over a save world, with downloadable content registered: costumes
// 30 and 35 (models 260, 265), weapon 160 (models 300, 301), items 130 and 131
// (battles 300, 301).
class ContentWorld {
public:
    ContentWorld() {
        CSaveDataManager::Create();
        M().Reset();
        // A constructor cannot use the fatal ASSERT macros, as they return from the function, so a
        // failure is recorded and construction goes on.
        EXPECT_TRUE(Dlc().Initialize());
        CCostumeFixData c;
        c.Reset();
        c.id = 30;
        c.bodyModelId = 260;
        m_world.Put(c);
        c.id = 35;
        c.bodyModelId = 265;
        m_world.Put(c);
        CWeaponFixData w = savetest::Weapon(160, 0);
        w.modelIds[0] = 300;
        w.modelIds[1] = 301;
        m_world.Put(w);
        m_world.Put(savetest::Item(130, 1, 300));
        m_world.Put(savetest::Item(131, 1, 301));
        m_world.Put(savetest::Item(7, 1, -1));
        fixtures::DlcPackageWriter costumes(1, 0);
        // Each costume model has a group of its own, because later numbers in a costume group
        // count as parts. Weapon models may share one group, as 300 and 301 do below.
        costumes.FileGroups({{260}, {265}});
        Merge(costumes.Build());
        fixtures::DlcPackageWriter weapons(2, 0);
        weapons.FileGroups({{300, 301}});
        Merge(weapons.Build());
        for (std::uint32_t battle : {300u, 301u}) {
            fixtures::DlcPackageWriter b(3, 0);
            b.BattleNumber(battle);
            Merge(b.Build());
        }
    }
    // The body runs before m_world is destroyed, so both managers end while the records they were
    // used with still exist.
    ~ContentWorld() {
        Dlc().Terminate();
        CSaveDataManager::Destroy();
    }
    static CSaveDataManager& M() { return *CSaveDataManager::GetInstance(); }
    static DlcMgr& Dlc() { return DlcMgr::Instance(); }
    static bool Unseen(std::int32_t fileId) {
        const DlcMgr::DlcFileInfo* f = Dlc().FindFile(fileId);
        // False means either seen or not registered, so a false answer alone does not show that
        // the file is known.
        return f != nullptr && f->unseen != 0;
    }
    // Loads the slot, saves it back and loads it again, as a second start would.
    static void Reload(std::uint32_t slot) {
        // The caller must have loaded the slot before. A failed ASSERT leaves this helper only;
        // the calling test continues.
        ASSERT_TRUE(M().SaveSlot(slot));
        ASSERT_TRUE(M().LoadSlot(slot, false));
    }

private:
    // Hands the bytes straight to the manager, so these packages need no file on disk.
    static void Merge(const fixtures::Bytes& bytes) { Dlc().MergePackage(bytes.data(), bytes.size()); }
    SaveWorld m_world;
};

std::uint32_t CountHeld(const CBagSaveData& bag, std::uint8_t kind, std::int32_t id) {
    std::uint32_t n = 0;
    // Walks the full capacity, including empty entries, and counts matches instead of stopping at
    // the first, so an item added twice shows up. Kind and id must both match.
    for (std::uint32_t i = 0; i < bag.GetCapacity(); ++i) {
        const CBagEntry* e = bag.GetEntry(static_cast<std::int32_t>(i));
        if (e->item.kind == kind && e->item.id == id) ++n;
    }
    return n;
}

} // namespace

TEST(DownloadContentSync, CostumesUnlockAndTheirFilesAreSeenFromTheSecondLoad) {
    ContentWorld w;
    CGameSaveData& slot = w.M().GetBlock(0);
    slot.AddCostume(26);
    // Costume 30 is paired with 26 and 31 with 27. Since 26 is unlocked, character 2 is changed
    // back to it on load, while character 3 keeps 31.
    slot.characters[2].costume = 30;
    slot.characters[3].costume = 31; // costume 27 is not unlocked: stays
    ASSERT_TRUE(w.M().LoadSlot(0, false));
    CGameSaveData* data = GetCurrentGameData();
    EXPECT_EQ(data->characters[2].costume, 26);
    EXPECT_EQ(data->characters[3].costume, 31);
    EXPECT_TRUE(data->HasCostume(35));
    EXPECT_TRUE(w.Unseen(265 + 6759)); // unlocked just now
    EXPECT_FALSE(w.Unseen(260 + 6759)); // costume 30 with 26 unlocked counts as known
    EXPECT_TRUE(data->HasCostume(30));
    w.Reload(0);
    // The saved slot already holds costume 35, so the second load has nothing to unlock and marks
    // model file 265 + 6759 = 7024 as seen.
    EXPECT_FALSE(w.Unseen(265 + 6759));
}

TEST(DownloadContentSync, AWeaponIsAddedOnceThenItsModelsAreSeen) {
    ContentWorld w;
    ASSERT_TRUE(w.M().LoadSlot(4, false));
    EXPECT_EQ(CountHeld(GetCurrentGameData()->equipmentBag, CBagItem::kWeapon, 160), 1u);
    EXPECT_TRUE(w.Unseen(300 + 6909));
    EXPECT_TRUE(w.Unseen(301 + 6909));
    // The first load put weapon 160 into the bag and left both model files unseen. The second
    // finds it there, adds no copy and clears the mark on files 7209 and 7210.
    w.Reload(4);
    EXPECT_EQ(CountHeld(GetCurrentGameData()->equipmentBag, CBagItem::kWeapon, 160), 1u);
    EXPECT_FALSE(w.Unseen(300 + 6909));
    EXPECT_FALSE(w.Unseen(301 + 6909));
}

TEST(DownloadContentSync, ItemScenarioStatesAreKeptOrReset) {
    ContentWorld w;
    CGameSaveData& slot = w.M().GetBlock(1);
    CGameSaveData* before = GetCurrentGameData();
    SetCurrentGameData(&slot); // the bag's serials come from the block being filled
    ASSERT_GE(slot.importantBag.AddItem(130, 1), 0);
    SetCurrentGameData(before);
    // Item 130 is already held, so state 2 of its scenario survives. State 3 of scenario 301 does
    // not, because item 131 is missing and has to be added first.
    slot.scenarioStates[300] = 2;
    slot.scenarioStates[301] = 3;
    slot.scenarioStates[350] = 2; // no item opens it
    ASSERT_TRUE(w.M().LoadSlot(1, false));
    CGameSaveData* data = GetCurrentGameData();
    EXPECT_EQ(data->scenarioStates[300], 2);
    EXPECT_EQ(data->scenarioStates[350], 0);
    // Item 131 is added now; adding an item opens its scenario (state 1).
    EXPECT_EQ(CountHeld(data->importantBag, CBagItem::kItem, 131), 1u);
    EXPECT_EQ(data->scenarioStates[301], 1);
    // File 300 + 7059 = 7359 is seen because its item came with the save; 7360 stays unseen
    // because item 131 has just been added.
    EXPECT_FALSE(w.Unseen(300 + 7059));
    EXPECT_TRUE(w.Unseen(301 + 7059));

    data->scenarioStates[300] = 4; // above 3 is never restored
    w.Reload(1);
    // The rejected state falls to 0 and not to 1, since item 130 is already in the bag and is not
    // added again.
    EXPECT_EQ(GetCurrentGameData()->scenarioStates[300], 0);
}

TEST(DownloadContentSync, LoadingAppliesTheVolumesAndClosingRestoresTheDefaults) {
    ContentWorld w;
    // Bytes 27..30 are music, special music, effects and voices; the sound side's
    // slots are music, effects, voices and special music.
    w.M().GetBlock(3).options.bytes[27] = 3;
    w.M().GetBlock(3).options.bytes[28] = 4;
    w.M().GetBlock(3).options.bytes[29] = 6;
    w.M().GetBlock(3).options.bytes[30] = 9;
    ASSERT_TRUE(w.M().LoadSlot(3, false));
    // The four values differ so that a swapped slot would show: special music sits in byte 28 but
    // goes to sound slot 3, which moves effects and voices up to slots 1 and 2.
    EXPECT_EQ(GetSoundVolumeSetting(0), 3);
    EXPECT_EQ(GetSoundVolumeSetting(1), 6);
    EXPECT_EQ(GetSoundVolumeSetting(2), 9);
    EXPECT_EQ(GetSoundVolumeSetting(3), 4);
    ASSERT_TRUE(w.M().CloseCurrentSlot());
    CGameOptions defaults{};
    defaults.SetDefaults();
    EXPECT_EQ(GetSoundVolumeSetting(0), defaults.GetSoundVolume(0));
}

namespace {

// The hook is a plain function pointer that cannot capture, so the calls are gathered in this
// global. Clear it before a run whose calls are to be checked.
std::vector<std::uint32_t> g_reevaluated;

bool RecordReevaluate(std::uint32_t index) {
    g_reevaluated.push_back(index);
    return true;
}

} // namespace

TEST(DownloadContentSync, LoadingRepairsMisplacedStoryEntries) {
    ContentWorld w;
    CAllStoryAdvanceData::Create();
    auto story = std::make_unique<CStoryAdvanceData>();
    story->Reset();
    story->steps[10].group = 3;
    story->steps[20].group = 5;
    story->steps[30].group = 0;
    fixtures::PackedContainerWriter nested(0);
    nested.Add(fixtures::WriteRecord(*story));
    fixtures::Bytes bytes = nested.Build();
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    ASSERT_TRUE(CAllStoryAdvanceData::GetInstance()->ReadAll(ar, false));
    // Confirms that the table was really filled; otherwise an empty list of re-evaluated entries
    // could come from a failed read.
    ASSERT_EQ(CAllStoryAdvanceData::GetInstance()->GetById(0)->steps[20].group, 5);

    CGameSaveData& slot = w.M().GetBlock(2);
    slot.storyProgress[0].ownIndex = 0; // in place
    slot.storyProgress[3].ownIndex = 7; // out of place: cleared, then worked out again
    slot.storyProgress[3].value = 44;
    slot.storyProgress[8].ownIndex = 8; // a copy follows it: cleared, no story step
    slot.storyProgress[9].ownIndex = 8;

    // Without a story manager nothing is repaired.
    ASSERT_TRUE(w.M().LoadSlot(2, false));
    EXPECT_EQ(GetCurrentGameData()->storyProgress[3].ownIndex, 7);

    const SStoryAdvanceHooks hooks{nullptr, nullptr, RecordReevaluate};
    SetStoryAdvanceHooks(&hooks);
    g_reevaluated.clear();
    ASSERT_TRUE(w.M().LoadSlot(2, false));
    // Removed before the checks, so a later test does not load slots with this recording hook
    // still in place.
    SetStoryAdvanceHooks(nullptr);
    CAllStoryAdvanceData::Destroy();
    const CGameSaveData* data = GetCurrentGameData();
    // Entry 5 was not filled by the test, so it counts as out of place, and step 20 belongs to
    // group 5. Entry 8 is cleared but no step has group 8, and entry 0 is in place, so neither is
    // passed to the hook.
    EXPECT_EQ(g_reevaluated, (std::vector<std::uint32_t>{3, 5}));
    EXPECT_EQ(data->storyProgress[0].ownIndex, 0);
    // The hook records the index and writes nothing, so the cleared values stay visible here.
    EXPECT_EQ(data->storyProgress[3].ownIndex, -1);
    EXPECT_EQ(data->storyProgress[3].value, 0);
    EXPECT_EQ(data->storyProgress[8].ownIndex, -1);
    EXPECT_EQ(data->storyProgress[9].ownIndex, -1); // the copy itself is out of place
}

TEST(DownloadContentSync, RecipesAreLearnedOnlyWithTheirRecord) {
    ContentWorld w;
    // Must come before the recipe table is created: without a table even a valid id is refused.
    EXPECT_FALSE(LearnRecipe(5)); // no table
    CAllHermeticRecipeFixData::Create();
    CHermeticRecipeFixData r;
    r.Reset();
    r.id = 5;
    r.materialIds[0] = 1;
    r.materialIds[1] = 2;
    fixtures::Bytes bytes = fixtures::WriteRecord(r);
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    ASSERT_EQ(CAllHermeticRecipeFixData::GetInstance()->ReadOneInsertOrReplace(ar), 5);
    EXPECT_TRUE(LearnRecipe(5));
    EXPECT_FALSE(LearnRecipe(6));
    EXPECT_FALSE(LearnRecipe(200));
    EXPECT_FALSE(LearnRecipe(-1));
    // Word 6 covers recipes 192 to 223, so this mask sets bits 216 to 223. They lie past the last
    // recipe, 199, and the count stays at 1.
    GetCurrentGameData()->recipeSet[6] |= 0xFF000000u; // bits 200..223 do not count
    EXPECT_EQ(CountLearnedRecipes(), 1);
    EXPECT_EQ(GetCurrentGameData()->recipeSet[0], 1u << 5);
    CAllHermeticRecipeFixData::Destroy();
}

TEST(DownloadContentSync, DiscardingEquipmentFollowsTheBagMode) {
    ContentWorld w;
    CGameSaveData* data = GetCurrentGameData();
    const std::int32_t at = data->AddWeaponById(3);
    ASSERT_GE(at, 0);
    // Indexes outside the bag are ignored, so the weapon is still in its entry afterwards.
    data->DiscardEquipmentEntry(999);
    data->DiscardEquipmentEntry(-1);
    EXPECT_EQ(data->equipmentBag.GetEntry(at)->item.id, 3);
    data->DiscardEquipmentEntry(at);
    // The entry itself stays readable at the same index after the discard; it is marked empty by
    // losing its item and having serial -1.
    EXPECT_FALSE(data->equipmentBag.GetEntry(at)->IsOccupied());
    EXPECT_EQ(data->equipmentBag.GetEntry(at)->serial, -1);
}
