/*
 * Answers which battle or scenario comes next, from the installed story source, the battle table
 * and the current save's scenario states. The searches return the first record in table order
 * whose state is 1, and -1 when there is none or the data is absent. FindNextBattle and
 * GetPendingStoryBattle form a pair: the second answers only when the first gives -1. The play log
 * object itself is a single heap instance holding menu cursors and camp entry state.
 */
#include "game/ui/UIPlayLog.h"

#include "game/battle/BattleEnv.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/ui/HeapInstance.h"
#include "game/ui/query/CampScreens.h"

namespace {
CUIPlayLog* g_uiPlayLog = nullptr;
StoryBattleSource g_storyBattleSource = nullptr;

constexpr std::int32_t kAlwaysOfferedBattle = 68;

// The scenario record's mark of a battle the story fixes (its party is fixed too).
bool IsFixedBattle(const CBtlSnFixData& record) { return record.protagonistOnly != 0; }

// Both outputs are preset, so without a source they read as battle 500, which callers reject as
// out of range, and flag 0.
bool ReadStoryBattle(std::uint32_t* battle, std::uint8_t* flag) {
    *battle = 500;
    *flag = 0;
    return g_storyBattleSource != nullptr && g_storyBattleSource(battle, flag);
}
} // namespace

CUIPlayLog* CUIPlayLog::Create() { return CreateHeapInstance(g_uiPlayLog); }

void CUIPlayLog::Destroy() { DestroyHeapInstance(g_uiPlayLog); }

CUIPlayLog* CUIPlayLog::Get() { return g_uiPlayLog; }

void CUIPlayLog::ResetForBattleScene() {
    // Cursors from kDiaryMenuCursor upward keep their values.
    for (std::uint32_t i = 0; i < kDiaryMenuCursor; ++i) menuCursor[i] = -1;
    campEntryMode = 0;
    campFlag = 0;
}

void SetStoryBattleSource(StoryBattleSource source) { g_storyBattleSource = source; }

std::int32_t FindNextBattle() {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    std::uint32_t battle = 500;
    std::uint8_t flag = 0;
    if (ReadStoryBattle(&battle, &flag) && battle < 500) {
        // Returned without consulting the table or the scenario state.
        if (battle == kAlwaysOfferedBattle) return kAlwaysOfferedBattle;
        const CBtlSnFixData* record = table ? table->GetById(static_cast<std::int32_t>(battle)) : nullptr;
        // A flagged fixed battle suppresses the table search even if other battles are open. With
        // battle 12 fixed and flag 1, this gives -1 and GetPendingStoryBattle can then report 12;
        // with flag 0 the search runs.
        if (record && IsFixedBattle(*record) && flag != 0) return -1;
    }
    const CGameSaveData* data = GetCurrentGameData();
    if (!table || !data) return -1;
    for (auto it = table->Begin(); !(it == table->End()); ++it) {
        if (IsFixedBattle(*it) || it->id < 0) continue;
        if (data->GetScenarioState(static_cast<std::uint32_t>(it->id)) == 1) return it->id;
    }
    return -1;
}

std::int32_t GetNextStoryScenario() {
    const CGameSaveData* data = GetCurrentGameData();
    if (!data) return -1;
    if (data->currentScenario == static_cast<std::uint32_t>(kAlwaysOfferedBattle)) return kAlwaysOfferedBattle;
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    if (!table) return -1;
    for (auto it = table->Begin(); !(it == table->End()); ++it) {
        // Type 0 records are taken here and all other types in GetPendingSideScenario, so no
        // record can answer both searches.
        if (it->type != 0 || it->id < 0) continue;
        if (data->GetScenarioState(static_cast<std::uint32_t>(it->id)) == 1) return it->id;
    }
    return -1;
}

std::int32_t GetPendingSideScenario() {
    const CGameSaveData* data = GetCurrentGameData();
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    if (!data || !table) return -1;
    for (auto it = table->Begin(); !(it == table->End()); ++it) {
        if (it->type == 0 || it->id < 0) continue;
        if (data->GetScenarioState(static_cast<std::uint32_t>(it->id)) == 1) return it->id;
    }
    return -1;
}

std::int32_t GetPendingStoryBattle() {
    if (FindNextBattle() != -1) return -1;
    std::uint32_t battle = 500;
    std::uint8_t flag = 0;
    if (!ReadStoryBattle(&battle, &flag) || flag == 0) return -1;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // The unsigned cast makes a negative scenario id very large, so it is refused like ids from
    // 500 up.
    if (env && static_cast<std::uint32_t>(env->GetScenarioId()) >= 500) return -1;
    if (battle >= 500) return -1;
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CBtlSnFixData* record = table ? table->GetById(static_cast<std::int32_t>(battle)) : nullptr;
    return record && IsFixedBattle(*record) ? static_cast<std::int32_t>(battle) : -1;
}

std::int32_t TakeCampUnitRequest(std::uint32_t unitSlot) {
    CampMainRecord* camp = GetCampMain();
    if (!camp || unitSlot >= kUnitSlots) return -1;
    const std::int32_t value = camp->keepers.unitTalkValue[unitSlot];
    // Reading consumes the request: a second call for the same slot gives -1, as does a bad slot
    // or absent camp record.
    camp->keepers.unitTalkValue[unitSlot] = -1;
    return value;
}
