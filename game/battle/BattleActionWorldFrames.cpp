// What a motion node's frames and the damage predicates ask of the battle: a unit's
// place, gauge points by the level, the environment's flag and request words, the play
// record's paid skill uses and trophy requests.
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/data/PlayRecord.h"
#include "game/main/TrophyManager.h"

#include <atomic>

namespace {

// The paid skill uses are the record's tenth 32-bit word (word 9): counter 6 after the
// save date, its second word and the play time.
constexpr std::uint32_t kSkillUseCounter = 6;
constexpr std::uint32_t kSkillUseCap = 9999;
// The gauge table holds five levels.
constexpr std::int32_t kTopGaugeLevel = 4;

} // namespace

bool CBattleActionWorld::GetUnitEntry(std::uint32_t actorIndex, Vector4* position, float* yaw) const {
    const CArmy* army = GetArmyOfUnit(actorIndex);
    if (army == nullptr) return false;
    *position = army->GetPosition();
    *yaw = army->GetDirection();
    return true;
}

void CBattleActionWorld::AddGaugePercentOfLevel(std::uint32_t actorIndex, std::int32_t percent, bool toOwner) {
    CArmy* army = GetArmyOfUnit(actorIndex);
    if (army == nullptr) return;
    if (toOwner) {
        // Asked for the owner while the unit links to none: nobody gains.
        CBattle* battle = CBattle::GetInstance();
        const std::uint32_t owner = army->GetLinkedArmySlot();
        army = battle != nullptr && owner < CBattle::kArmyCount ? battle->GetArmyOrNull(owner) : nullptr;
        if (army == nullptr) return;
    }
    const std::int32_t level = army->GetFullGaugeLevel(false);
    const std::int32_t next = level + 1 < kTopGaugeLevel ? level + 1 : kTopGaugeLevel;
    const std::int64_t span = std::int64_t{CArmy::GetGaugePointsForLevel(next)} - CArmy::GetGaugePointsForLevel(level);
    (void)army->AddGaugePoints(static_cast<std::int32_t>(percent * span / 100));
}

void CBattleActionWorld::SetBattleEnvRequestBit(std::uint32_t word, std::uint32_t bit) {
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (env == nullptr || word > 1 || bit >= 64) return;
    const std::uint64_t mask = std::uint64_t{1} << bit;
    if (word == 0)
        env->RequestSetFlags(mask);
    else
        env->RequestClearFlags(mask);
}

void CBattleActionWorld::SetBattleEnvFlags(std::uint64_t mask) {
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->MergeFlags(mask);
}

void CBattleActionWorld::ClearBattleEnvFlags(std::uint64_t mask) {
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->ClearFlagBits(mask);
}

// Two actor jobs may count a skill in the same moment: the raise is one atomic step.
void CBattleActionWorld::AddPlayRecordSkillUse() {
    CPlayRecord* record = GetPlayRecordBlock();
    if (record == nullptr) return;
    std::atomic_ref<std::uint32_t> counter(record->counters[kSkillUseCounter]);
    std::uint32_t value = counter.load(std::memory_order_relaxed);
    while (value < kSkillUseCap && !counter.compare_exchange_weak(value, value + 1, std::memory_order_relaxed)) {
    }
}

void CBattleActionWorld::RequestTrophyUnlock(std::int32_t trophy) {
    if (trophy >= 0) CTrophyManager::RequestUnlock(static_cast<std::uint32_t>(trophy));
}
