#include "game/app/town/TownSceneTriggers.h"

#include "game/app/town/TownManager.h"
#include "game/app/town/TownServices.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/Battle.h"
#include "game/battle/UnitTypes.h"
#include "game/data/UnitType.h"
#include "game/stage/StageQueries.h"
#include "source/system/LogFile.h"

namespace {

constexpr float kScenePlacementDegreesToRadians = 3.14159265358979f / 180.0f;

// The town's characters become units of their family's type on the leader's side; the
// town NPC slot of a placed character is the battle's family-to-unit entry, which the
// camp's keeper table reads.
bool ScenePlacementFamilyKey(std::int32_t family, CUnitKey* key) {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    const CUnitType* type = types != nullptr ? types->FindFamilyType(family) : nullptr;
    if (type == nullptr || key == nullptr) return false;
    *key = type->GetKey();
    return true;
}

std::uint32_t ScenePlacementCreateUnit(const CUnitKey& key, const float* position, float angleDegrees) {
    SSpawnRequest request;
    request.side = 0;
    request.key = key;
    request.position = Vector4{position[0], position[1], position[2], 1.0f};
    request.facing = angleDegrees * kScenePlacementDegreesToRadians;
    const std::uint32_t slot = SpawnUnit(request);
    // A scene without combat runs no regular calls, whose registration marks a unit
    // active: it is marked as the leader is.
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || slot >= CBattle::kArmyCount) return slot;
    CArmy& unit = battle->GetArmy(slot);
    unit.SetFlags(1);
    // Its villager mover takes it on now it is active, and it stands on the field as an
    // actor the mover walks: nothing else hands the camp's people their actors.
    if (CAlgManager* ai = CAlgManager::GetInstance())
        if (CAlgVillager* villager = ai->GetVillager(slot)) villager->BindToUnitSlot(slot);
    // It stands where the rules put it: the battle's spawn search (which keeps new units
    // off the players) is not asked.
    if (CChangeUnitCtrl* actors = CChangeUnitCtrl::GetInstance(); actors != nullptr && unit.GetActorId() < 0) {
        const std::uint32_t index = actors->PopActorIndex();
        if (index < CChangeUnitCtrl::kNoActor) actors->AttachActor(unit, index, unit.GetPosition(), unit.GetAreaIndex());
    }
    return slot;
}

// The placement record's idle motion is the villager mover's wander mode.
void ScenePlacementSetVillagerIdleMotion(std::uint32_t unitSlot, std::int32_t motion) {
    CAlgManager* ai = CAlgManager::GetInstance();
    if (CAlgVillager* villager = ai != nullptr ? ai->GetVillager(unitSlot) : nullptr)
        villager->SetWanderMode(static_cast<std::uint32_t>(motion));
}

std::uint32_t ScenePlacementGetNpcUnit(std::uint32_t npcSlot) {
    const CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetFamilyUnitSlot(npcSlot) : kTownNoUnit;
}

void ScenePlacementSetNpcUnit(std::uint32_t npcSlot, std::uint32_t unitSlot) {
    if (CBattle* battle = CBattle::GetInstance()) battle->SetFamilyUnitSlot(npcSlot, unitSlot);
}

// The ground is the scene's stage's (loaded by load job B before the rules run).
float ScenePlacementFieldHeight(float x, float z) { return GetGroundHeight({x, 0.0f, z, 1.0f}, nullptr, nullptr); }

STownServices MakeScenePlacementServices() {
    STownServices s{};
    s.getTownNpcUnit = ScenePlacementGetNpcUnit;
    s.setTownNpcUnit = ScenePlacementSetNpcUnit;
    s.findFamilyKey = ScenePlacementFamilyKey;
    s.createUnit = ScenePlacementCreateUnit;
    s.setVillagerIdleMotion = ScenePlacementSetVillagerIdleMotion;
    s.getFieldHeight = ScenePlacementFieldHeight;
    s.getPlayLogId = GetTownPlayLogId;
    return s;
}
const STownServices kScenePlacementServices = MakeScenePlacementServices();

} // namespace

void FireSceneAreaTriggers(std::uint8_t value) {
    CTownManager* town = CTownManager::GetInstance();
    CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (town == nullptr || types == nullptr || !CBattle::Exists()) return;
    town->ClearCollectedLists();
    std::uint32_t count = 0;
    const std::int32_t* families = town->CollectSpawnFamilies(&count);
    for (std::uint32_t i = 0; i < count; ++i)
        if (types->FindFamilyType(families[i]) == nullptr)
            (void)types->AddUnitType(CUnitKey::Make(static_cast<std::uint16_t>(families[i]), CUnitKey::kFamilyMember));
    const STownServices* previous = GetTownServices();
    SetTownServices(&kScenePlacementServices);
    (void)town->EvaluateArea(value);
    SetTownServices(previous);
    std::uint32_t placed = 0;
    for (std::uint32_t slot = 0; slot < kTownNpcSlots; ++slot) placed += ScenePlacementGetNpcUnit(slot) < kTownNoUnit ? 1u : 0u;
    LogPrintf(GetLog(), "Camp World : %u town characters placed\n", placed);
}
