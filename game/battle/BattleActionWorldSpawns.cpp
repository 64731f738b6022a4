// The actor layer's questions about where units came from: their spawner's counters.
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/SpawnWaves.h"

void CBattleActionWorld::ReleaseMonsterSlotCount(std::uint32_t actorIndex) {
    CBattle* world = CBattle::GetInstance();
    const CArmy* unit = world != nullptr ? world->GetActorArmy(actorIndex) : nullptr;
    if (unit == nullptr) return;
    ReleaseSpawnerCounterB(unit->GetWaveIndex(), unit->GetSquadIndex());
}
