#include "game/battle/BattleUnitSimulation.h"

#include "game/battle/AbstractAttacks.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/ArmyUnitSorter.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"

#include <atomic>

namespace {

// While any of these battle flags is set (events, pauses, the battle's end) nothing
// moves or attacks, and the sorter's entries stay as they were.
constexpr std::uint64_t kSimulationHaltFlags = 0x18017800D80130ull;

IBattleAttackPacks g_neutralAttackPacks;
std::atomic<IBattleAttackPacks*> g_attackPacks{nullptr};

} // namespace

void SetBattleAttackPacks(IBattleAttackPacks* packs) { g_attackPacks.store(packs, std::memory_order_release); }

const IBattleAttackPacks& GetBattleAttackPacks() {
    const IBattleAttackPacks* packs = g_attackPacks.load(std::memory_order_acquire);
    return packs != nullptr ? *packs : g_neutralAttackPacks;
}

void UpdateBattleUnits(float dt, CArmyUnitSorter* sorter) {
    CBattle* world = CBattle::GetInstance();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (world == nullptr || (env != nullptr && (env->GetFlags() & kSimulationHaltFlags) != 0)) return;
    if (sorter != nullptr) {
        for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) sorter->RefreshUnitEntry(world->GetArmy(slot));
    }
    const CAlgManager* ai = CAlgManager::GetInstance();
    const std::uint32_t turn = ai != nullptr ? ai->GetStepCounter() % 3 : 0;
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) {
        CArmy& unit = world->GetArmy(slot);
        if (!unit.IsActive() || !unit.IsOnSide() || (unit.GetFlags() & CArmy::kBlockingMask) != 0) continue;
        if (unit.IsActorBacked()) {
            if (IsAbstractAttacker(unit)) ResolvePendingActorAttack(unit);
            continue;
        }
        if (IsAbstractAttacker(unit)) StepAbstractAttackTimer(unit, dt);
        // Each unit walks on every third step with three steps' time, the slots in turn.
        if (slot % 3 == turn) StepAbstractMover(unit, &unit, 3.0f * dt);
    }
    for (std::uint32_t index = 0; index < CMob::kCount; ++index) {
        CMob* mob = world->GetMob(index);
        if (!mob->IsSimulated()) continue;
        StepAbstractMover(*mob, nullptr, dt);
        StepCrowdAttack(*mob, dt);
    }
}
