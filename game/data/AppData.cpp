/*
 * Creates the fixed-data tables, fills them at start-up and destroys them at shutdown. Initialize
 * clears the exclusion flags, runs LoadAllFixData and then resets the save data. The load matches
 * the sub-files of container 119 to tables by number, runs the post-load steps, then reads the
 * language tables and those with a resource of their own. Tables are reached through their
 * singletons and a null instance is skipped, so the constructor has to run before a load can fill
 * anything.
 */
#include "game/data/AppData.h"

#include "game/data/FixTableList.h"
#include "game/data/IdExclusion.h"
#include "game/data/SaveDataManager.h"
#include "game/data/TextLanguage.h"
#include "game/main/Main.h"
#include "game/main/PackedContainer.h"
#include "source/system/Settings.h"

namespace {

// The table that sub-file i of container 119 fills; null for a sub-file no table reads
// and for a table that was not created (the Latin-script-only tables under Korean or
// Traditional Chinese text).
void BuildStartupTableList(IAllDataPolymorphism* (&list)[kFixDataSubFileCount]) {
    // Each slot starts null because the walk below sets only the sub-files that have a table, and
    // the loader skips null slots.
    for (IAllDataPolymorphism*& entry : list) entry = nullptr;
    ForEachFixTable(FixTableList{}, [&]<class Entry>() {
        if constexpr (Entry::kSubFile >= 0) {
            static_assert(Entry::kSubFile < kFixDataSubFileCount);
            list[Entry::kSubFile] = Entry::Table::GetInstance();
        }
    });
    // The duet voice tables are reached through the situation voice table, so slots 54 and 55 are
    // set by hand after the walk and replace anything it put there.
    if (CAllSituationVoiceFixData* voices = CAllSituationVoiceFixData::GetInstance()) {
        list[54] = voices->GetDuetVoiceTable(0);
        list[55] = voices->GetDuetVoiceTable(1);
    }
}

// A table's own resource through the loader: one sub-file, read whole.
void LoadTable(IAllDataPolymorphism& table, std::uint32_t resourceId, ContainerLoader load) {
    CPackedContainer container;
    // A failed load leaves the table as it was; the container is released either way.
    if (load(container, resourceId)) ReadSingleTableContainer(container, table);
    container.Release();
}

// The text-word tables, the English captions and the second battle talk tables: only
// for the Latin-script languages.
void LoadLanguageTables(ContainerLoader load) {
    if (!IsLatinScriptLanguage()) return;
    if (CAllTextWordFixDataManager* words = CAllTextWordFixDataManager::GetInstance())
        LoadTable(*words, CAllTextWordFixDataManager::ResourceIdOf(GetLoadTextLanguage()), load);
    if (CAllMoviecapEngFixData* captions = CAllMoviecapEngFixData::GetInstance()) LoadTable(*captions, 6989, load);
    if (CAllTalkFixDataManager* talks = CAllTalkFixDataManager::GetInstance()) {
        LoadTable(talks->LatinBattleScenario(), 6990, load);
        LoadTable(talks->LatinBattleGeneric(), 6991, load);
    }
}

void RunPostLoadSteps() {
    if (CAllFamilyData* families = CAllFamilyData::GetInstance()) families->BuildActorMap();
    if (CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance()) scenarios->LinkQuests();
    if (CAllSituationVoiceFixData* voices = CAllSituationVoiceFixData::GetInstance()) voices->BuildTalkerIndex();
    if (CAllDungeonFixData* dungeons = CAllDungeonFixData::GetInstance()) dungeons->FlagDungeonScenarios();
    if (CAllMonsterMemoFixData* memos = CAllMonsterMemoFixData::GetInstance()) memos->CountCollectableEntries();
    if (CAllAllyMonsterData* allies = CAllAllyMonsterData::GetInstance()) allies->CountEntries();
}

void LoadOwnResourceTables(ContainerLoader load) {
    // In resource order, as the data archive lays them out.
    for (std::uint32_t resource = 120; resource <= 123; ++resource) {
        ForEachFixTable(FixTableList{}, [&]<class Entry>() {
            if constexpr (Entry::kResource != 0) {
                // This return ends only the current entry's visit, and the walk goes on to the
                // next table. A table whose resource lies outside 120 to 123 is not loaded here.
                if (Entry::kResource != resource) return;
                if (auto* table = Entry::Table::GetInstance()) LoadTable(*table, resource, load);
            }
        });
    }
}

} // namespace

CAppData::CAppData() {
    // Created first and destroyed last: every table's users may still reach the save
    // data while the tables come and go.
    CSaveDataManager::Create();
    const bool latin = IsLatinScriptLanguage();
    ForEachFixTable(FixTableList{}, [latin]<class Entry>() {
        // Under other scripts the Latin-only tables stay uncreated, and the null checks in the
        // loaders rely on that.
        if (latin || !Entry::kLatinOnly) Entry::Table::Create();
    });
    CHermeticManager::Create();
    CQuestManager::Create();
}

CAppData::~CAppData() {
    CQuestManager::Destroy();
    CHermeticManager::Destroy();
    // Tables go in list order, not in reverse, and without the language test, so Destroy is also
    // called for tables the constructor skipped.
    ForEachFixTable(FixTableList{}, []<class Entry>() { Entry::Table::Destroy(); });
    CSaveDataManager::Destroy();
}

void CAppData::Initialize(ContainerLoader load) {
    if (CMain::Instance()->GetQuitFlag()) return;
    ClearIdExclusionFlags();
    LoadAllFixData(load);
    // Quitting may be requested while the tables load, so the flag is read again, and the save
    // data is then not reset.
    if (CMain::Instance()->GetQuitFlag()) return;
    if (CSaveDataManager* save = CSaveDataManager::GetInstance()) save->Reset();
}

bool IsAsianLanguage() {
    const std::uint32_t language = GetTextLanguage();
    return language == 4 || language == 6;
}

void LoadFixDataFromContainer(const CPackedContainer& container) {
    IAllDataPolymorphism* list[kFixDataSubFileCount];
    BuildStartupTableList(list);
    const std::uint32_t count = container.GetCount();
    for (std::int32_t i = 0; i < kFixDataSubFileCount; ++i) {
        const auto index = static_cast<std::uint32_t>(i);
        if (list[i] == nullptr || index >= count) continue;
        const std::uint32_t size = container.GetItemSize(index);
        std::uint8_t* item = container.GetItem(index);
        if (size == 0 || item == nullptr) continue;
        CArchive ar;
        ar.Open(ArchiveMode::Read, size, item);
        // The archive walks the item's bytes in place, so the container must not be released
        // before this loop ends.
        list[i]->ReadAll(ar, false);
    }
    RunPostLoadSteps();
}

void LoadAllFixData(ContainerLoader load) {
    CPackedContainer container;
    if (!load(container, kFixDataContainerId)) {
        container.Release();
        return;
    }
    LoadFixDataFromContainer(container);
    container.Release();
    // The post-load steps have already run inside LoadFixDataFromContainer, so a new step that
    // needs rows from the tables loaded here has to come after these two calls.
    LoadLanguageTables(load);
    LoadOwnResourceTables(load);
}
