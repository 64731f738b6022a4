// The contents of the scenario's treasure containers, decided when the world is set up
// or restarted: each container's reward table rolled once, its first item kept in the
// world's list of its family, and a container the save records as opened marked so.
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleRewards.h"
#include "game/battle/BattleServices.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/RandomBattleFixData.h"
#include "source/system/Random.h"

namespace {

// A record whose table word holds one of these two marks names no reward table; it offers its
// container to the random draw in PlaceRandomTreasuresOf. Both values lie above the 0..499 that
// PlaceTreasuresOf accepts, so the plain placement passes over such records.
constexpr std::int32_t kFirstSlotMark = 32757;
constexpr std::int32_t kSecondSlotMark = 32758;
// The record's words: index, use (0 placed, 1 not used, 2 rolled only), gimmick
// state, reward table.
enum TreasureWord : std::uint32_t { kTreasureIndex, kTreasureUse, kTreasureState, kTreasureTable };

// The save keeps one word per stage with one bit per container: with bit 5 set, container 5 gives
// word >> 5 & 1 = 1. The range tests come before the array access and the shift, so a missing
// save, a missing environment (stage -1) or a container of 32 and up reads as not opened.
bool IsTreasureOpened(std::uint32_t container) {
    const CGameSaveData* save = GetCurrentGameData();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const std::int32_t stage = env != nullptr ? env->GetStageId() : -1;
    return save != nullptr && stage >= 0 && stage < 500 && container < 32 && (save->words3588[stage] >> container & 1u) != 0;
}

// Follows the scenario id to the scenario record and from there to its random battle, 0..99. A
// missing link or an id out of range gives null, which PlaceRandomTreasuresOf takes as nothing to
// draw.
const CRandomBattleFixData* RandomBattleRecord() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    const std::int32_t id = env != nullptr ? env->GetScenarioId() : -1;
    const CBtlSnFixData* scenario = scenarios != nullptr && id >= 0 && id < 500 ? scenarios->GetById(id) : nullptr;
    const CAllRandomBattleFixData* battles = CAllRandomBattleFixData::GetInstance();
    if (scenario == nullptr || battles == nullptr || scenario->randomBattleId < 0 || scenario->randomBattleId > 99) return nullptr;
    return battles->GetById(scenario->randomBattleId);
}

} // namespace

// Neither i nor tableId is checked here; the calling loops keep i below kTreasures.
void CBattle::RollTreasure(std::uint32_t family, std::uint32_t i, std::int32_t tableId) {
    const SScenarioWords<4>& record = family == 0 ? m_objects.table6[i] : m_objects.table7[i];
    CRewardItem items[kMaxRewardResults];
    // When the table yields nothing, items[0] is still stored below, so it needs the defined state
    // Init gives it.
    for (CRewardItem& item : items) item.Init();
    // The bonus rates of a defeat's roll do not apply to a container.
    const std::uint32_t count = RollBattleRewardTable(tableId, items, nullptr);
    // This precedes the use test on purpose of order: a record that is rolled only (use 2) still
    // registers the look of its first item, though no container is set for it.
    if (count > 0 && items[0].dropLook >= 0 && items[0].dropLook < 100) (void)AddExtraResourceId(static_cast<std::uint32_t>(items[0].dropLook));
    if (record.words[kTreasureUse] != 0) return;
    const std::int32_t state = record.words[kTreasureState];
    // The container receives the whole roll, but the world's lists keep just the first item and
    // the state. That pair is what RestoreTreasuresOf works from later.
    GetBattleServices().SetTreasureContainer(family, i, state, items, count);
    (family == 0 ? m_treasuresA : m_treasuresB)[i] = items[0];
    (family == 0 ? m_treasureStatesA : m_treasureStatesB)[i] = state;
    // Opened bits are consulted for family 0 alone. An item of kind 6 leaves the container
    // unmarked even when its bit is set.
    if (family == 0 && IsTreasureOpened(i) && items[0].kind != 6) GetBattleServices().MarkTreasureOpened(i);
}

void CBattle::PlaceTreasuresOf(std::uint32_t family) {
    for (std::uint32_t i = 0; i < kTreasures; ++i) {
        const SScenarioWords<4>& record = family == 0 ? m_objects.table6[i] : m_objects.table7[i];
        const std::int32_t table = record.words[kTreasureTable];
        // Use 2 passes this test, since RollTreasure handles it by rolling without placing. The
        // table must lie in 0..499.
        if (record.words[kTreasureIndex] < 0 || record.words[kTreasureUse] == 1 || table < 0 || table >= 500) continue;
        RollTreasure(family, i, table);
    }
}

// Makes two passes, one per mark. Each pass gathers the containers carrying its mark, then rolls
// the pass's reward table for as many of them as the battle record asks for; candidates not drawn
// stay at state -1.
void CBattle::PlaceRandomTreasuresOf(std::uint32_t family) {
    const CRandomBattleFixData* battle = RandomBattleRecord();
    if (battle == nullptr) return;
    for (std::uint32_t kind = 0; kind < 2; ++kind) {
        std::uint32_t slots[kTreasures];
        std::uint32_t count = 0;
        for (std::uint32_t i = 0; i < kTreasures; ++i) {
            const SScenarioWords<4>& record = family == 0 ? m_objects.table6[i] : m_objects.table7[i];
            const std::int32_t mark = kind == 0 ? kFirstSlotMark : kSecondSlotMark;
            if (record.words[kTreasureIndex] < 0 || record.words[kTreasureIndex] > 31 || record.words[kTreasureUse] == 1 ||
                record.words[kTreasureTable] != mark)
                continue;
            slots[count++] = i;
            // Emptied while still a candidate, so a container the draw leaves out holds nothing.
            GetBattleServices().SetTreasureContainer(family, i, -1, nullptr, 0);
        }
        // Counts and tables are laid out by family, then by mark: family 1 with the second mark
        // reads entry 1 * 2 + 1 = 3.
        const std::uint32_t entry = family * 2 + kind;
        const std::uint32_t wanted = battle->spotCounts[entry];
        // The chosen slots are drawn without repetition from those not yet chosen.
        for (std::uint32_t n = 0; n < wanted && count > 0; ++n) {
            const std::uint32_t pick = RandomInt(static_cast<std::int32_t>(count));
            RollTreasure(family, slots[pick], battle->rewardTables[entry]);
            // The last open candidate fills the gap of the drawn one. With slots 3, 7, 9 and pick
            // 0, the list becomes 9, 7 and count 2, so 3 cannot come up again.
            slots[pick] = slots[--count];
        }
    }
}

// Sets the containers again from the item and state that RollTreasure stored, without rolling, so
// the contents do not change. Only the first item of the original roll comes back.
void CBattle::RestoreTreasuresOf(std::uint32_t family) {
    for (std::uint32_t i = 0; i < kTreasures; ++i) {
        const SScenarioWords<4>& record = family == 0 ? m_objects.table6[i] : m_objects.table7[i];
        const std::int32_t state = (family == 0 ? m_treasureStatesA : m_treasureStatesB)[i];
        // Family 0 knows the states 0..2, family 1 only 0..1. A stored state outside that range
        // leaves the container empty, as PlaceTreasures set it.
        const std::int32_t lastState = family == 0 ? 2 : 1;
        if (record.words[kTreasureUse] != 0 || state < 0 || state > lastState) continue;
        const CRewardItem& item = (family == 0 ? m_treasuresA : m_treasuresB)[i];
        GetBattleServices().SetTreasureContainer(family, i, state, &item, 1);
        if (family == 0 && IsTreasureOpened(i) && item.kind != 6) GetBattleServices().MarkTreasureOpened(i);
    }
}

// Both families are emptied first because the later steps skip unsuitable records without touching
// their containers.
void CBattle::PlaceTreasures() {
    for (std::uint32_t family = 0; family < 2; ++family)
        for (std::uint32_t i = 0; i < kTreasures; ++i) GetBattleServices().SetTreasureContainer(family, i, -1, nullptr, 0);
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Flag 18 takes precedence over the random trait: restoring must come before either kind of
    // rolling, which would overwrite the stored items. Without an environment the plain placement
    // runs.
    if (env != nullptr && env->IsBattleFlagSet(18)) {
        RestoreTreasuresA();
        RestoreTreasuresB();
    } else if (env != nullptr && (env->GetTraits() & 1u) != 0) {
        PlaceRandomTreasuresA();
        PlaceRandomTreasuresB();
    } else {
        PlaceTreasuresA();
        PlaceTreasuresB();
    }
}

void CBattle::PlaceTreasuresA() { PlaceTreasuresOf(0); }
void CBattle::PlaceTreasuresB() { PlaceTreasuresOf(1); }
void CBattle::PlaceRandomTreasuresA() { PlaceRandomTreasuresOf(0); }
void CBattle::PlaceRandomTreasuresB() { PlaceRandomTreasuresOf(1); }
void CBattle::RestoreTreasuresA() { RestoreTreasuresOf(0); }
void CBattle::RestoreTreasuresB() { RestoreTreasuresOf(1); }
