#include "game/app/CampSceneWorld.h"

#include "game/app/town/TownManager.h"
#include "game/app/town/TownServices.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/UnitTypes.h"
#include "game/data/UnitType.h"
#include "game/main/Main.h"
#include "game/stage/StageQueries.h"
#include "game/ui/hud/Battle2D.h"
#include "source/system/FailureExit.h"
#include "source/system/LogFile.h"

namespace {

constexpr float kCampDegreesToRadians = 3.14159265358979f / 180.0f;

// The town's characters become units of their family's type on the leader's side; the
// town NPC slot of a placed character is the battle's family-to-unit entry, which the
// camp's keeper table reads.
bool CampFindFamilyKey(std::int32_t family, CUnitKey* key) {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    const CUnitType* type = types != nullptr ? types->FindFamilyType(family) : nullptr;
    if (type == nullptr || key == nullptr) return false;
    *key = type->GetKey();
    return true;
}

std::uint32_t CampCreateUnit(const CUnitKey& key, const float* position, float angleDegrees) {
    SSpawnRequest request;
    request.side = 0;
    request.key = key;
    request.position = Vector4{position[0], position[1], position[2], 1.0f};
    request.facing = angleDegrees * kCampDegreesToRadians;
    const std::uint32_t slot = SpawnUnit(request);
    // The camp runs no regular calls, whose registration marks a unit active: it is
    // marked as the leader is.
    CBattle* battle = CBattle::GetInstance();
    if (battle != nullptr && slot < CBattle::kArmyCount) battle->GetArmy(slot).SetFlags(1);
    return slot;
}

std::uint32_t CampGetTownNpcUnit(std::uint32_t npcSlot) {
    const CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetFamilyUnitSlot(npcSlot) : kTownNoUnit;
}

void CampSetTownNpcUnit(std::uint32_t npcSlot, std::uint32_t unitSlot) {
    if (CBattle* battle = CBattle::GetInstance()) battle->SetFamilyUnitSlot(npcSlot, unitSlot);
}

// The camp's ground is its stage's (stage 52, loaded by the scene's stage lifecycle).
float CampFieldHeight(float x, float z) { return GetGroundHeight({x, 0.0f, z, 1.0f}, nullptr, nullptr); }

STownServices MakeCampPlacementServices() {
    STownServices s{};
    s.getTownNpcUnit = CampGetTownNpcUnit;
    s.setTownNpcUnit = CampSetTownNpcUnit;
    s.findFamilyKey = CampFindFamilyKey;
    s.createUnit = CampCreateUnit;
    s.getFieldHeight = CampFieldHeight;
    s.getPlayLogId = GetTownPlayLogId;
    return s;
}
const STownServices kCampPlacementServices = MakeCampPlacementServices();

} // namespace

void CCampSceneWorld::Begin() {
    if (m_running) return;
    m_ownsBattle = !CBattle::Exists();
    if (m_ownsBattle) CBattle::Create();
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return;
    m_ownsPlayers = !CPlayerManager::Exists();
    if (m_ownsPlayers) CPlayerManager::Create();
    if (CPlayerManager* players = CPlayerManager::GetInstance()) {
        if (CBattlePlayer* player = players->GetPlayer(0)) player->SetUnitSlot(0);
    }
    // Unit 0 is the leader: the first family's member on side 0.
    CArmy& leader = battle->GetArmy(0);
    leader.SetKey(CUnitKey::Make(0, CUnitKey::kFamilyMember, 0));
    leader.SetFlags(1);
    leader.SetSide(0);
    leader.SetPosition(Vector4{kLeaderX, 0.0f, kLeaderZ, 1.0f});
    leader.SetDirection(0.0f);
    PlaceTownCharacters();
    CBattle2D::Create();
    m_hudReady = CBattle2D::GetInstance() != nullptr && CBattle2D::Init();
    if (m_hudReady) CBattle2D::Reset();
    m_running = true;
    LogPrintf(GetLog(), "Camp World : begun, HUD %s\n", m_hudReady ? "ready" : "missing");
    // The HUD's set-up makes the camp's screens: without its pictures no screen opens
    // and nothing would ever let the player out: the game ends saying so rather than
    // leave the player stuck.
    if (!m_hudReady && CMain::Instance()->GetQuitFlag() == 0) {
        ReportFailureExit("the camp's pictures cannot be read (a HUD sheet is missing or damaged)");
        CMain::Instance()->SetQuitFlag(1);
    }
}

// What the scene's pre-battle step does for a camp: the families the town's rules will
// place get their unit types, then the rules' area pass places them (the keepers at
// their counters). The placement services stand only for that pass, so the ones the
// camp's markers install afterwards stay the camp's own.
void CCampSceneWorld::PlaceTownCharacters() {
    CTownManager* town = CTownManager::GetInstance();
    if (town == nullptr) return;
    m_ownsTypes = !CUnitTypeManager::Exists();
    if (m_ownsTypes) {
        CUnitTypeManager::Create();
        if (CUnitTypeManager* types = CUnitTypeManager::GetInstance()) types->SetFactory(&GetBattleUnitTypeFactory());
    }
    CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (types == nullptr) return;
    town->ClearCollectedLists();
    std::uint32_t count = 0;
    const std::int32_t* families = town->CollectSpawnFamilies(&count);
    for (std::uint32_t i = 0; i < count; ++i)
        if (types->FindFamilyType(families[i]) == nullptr)
            (void)types->AddUnitType(CUnitKey::Make(static_cast<std::uint16_t>(families[i]), CUnitKey::kFamilyMember));
    const STownServices* previous = GetTownServices();
    SetTownServices(&kCampPlacementServices);
    (void)town->EvaluateArea(0);
    SetTownServices(previous);
    std::uint32_t placed = 0;
    for (std::uint32_t slot = 0; slot < kTownNpcSlots; ++slot) placed += CampGetTownNpcUnit(slot) < kTownNoUnit ? 1u : 0u;
    LogPrintf(GetLog(), "Camp World : %u town characters placed\n", placed);
}

void CCampSceneWorld::StepHud() {
    if (!m_running || !m_hudReady) return;
    CBattle2D::Update();
    CBattle2D::DrawWorld(0);
    CBattle2D::DrawScreen();
}

void CCampSceneWorld::End() {
    if (!m_running) return;
    CBattle2D::Term();
    CBattle2D::Destroy();
    if (m_ownsPlayers) CPlayerManager::Destroy();
    if (m_ownsBattle) CBattle::Destroy();
    if (m_ownsTypes) CUnitTypeManager::Destroy();
    m_running = m_ownsBattle = m_ownsPlayers = m_ownsTypes = m_hudReady = false;
    LogPrintf(GetLog(), "Camp World : ended\n");
}
