#include "game/app/BattleSceneStandIn.h"

#include "engine/collision/ShapeOps.h"
#include "engine/collision/ShapeRecords.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/core/DataBase.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/action/model/RscLoader.h"
#include "game/app/StandInHair.h"
#include "game/app/StandInNavigation.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/UnitType.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/ArmyUnitSorter.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/CrowdUnits.h"
#include "game/battle/SpawnWaves.h"
#include "game/battle/DamageCalc.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/BattlePhysics.h"
#include "game/battle/BattleUnitWorker.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/scene/BattleScene.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/data/Archive.h"
#include "game/data/PersonalData.h"
#include "game/data/RewardManager.h"
#include "game/data/UnitType.h"
#include "game/stage/StageFiles.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageManager.h"
#include "game/ui/UIPlayLog.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/RealTimeUpdater.h"

#include <cmath>

namespace {

// The player's character composition for unit 0, the plain unit for the other.
constexpr std::int32_t kStandInUnitKinds[2] = {0, 12};
constexpr std::int32_t kStandInUnits[2] = {0, 1};
float g_lastStandInSeparation = 0.0f;
std::int32_t g_lastStandInGround = -1;
std::int32_t g_lastStandInPlaced = -1;
// The units' unit types: player 0's family member in party slot 0, and family 1;
// both wear the generated character (body model 0).
const CUnitKey kStandInUnitKeys[2] = {CUnitKey::Make(0, CUnitKey::kFamilyMember, 0),
                                      CUnitKey::Make(1, CUnitKey::kFamilyMember)};
// Body, motion pack, sound bank, scene-director data and extra motions.
constexpr std::uint32_t kStandInResourceFlags = CVeskRscLoader::kHandledFlags;
CBattleSceneStandIn::SUnitLife g_lastStandInLife;
CBattleSceneStandIn::SAttackLife g_lastStandInAttacks;
CStandInFieldActions g_lastStandInFieldActions;
// A spawn every so many steps, as many spawns in all (the field's reinforcements end,
// so the enemy side can be cleared), a hit every so many, and the hit's fixed damage.
constexpr std::uint32_t kStandInSpawnPeriod = 15;
constexpr std::int32_t kStandInSpawns = 2;
constexpr std::uint32_t kStandInHitPeriod = 2;
constexpr std::int32_t kStandInHitDamage = 60;
// The generated conditions the hits apply: damage and recovery over time.
constexpr std::int32_t kStandInPoison = 0;
constexpr std::int32_t kStandInRecovery = 1;
// The test battle's monster 0 and where its enemies stand.
constexpr std::uint32_t kStandInEnemyMonster = 0;
constexpr Vector4 kStandInEnemyGround = {33400.0f, 0.0f, 32000.0f, 1.0f};
constexpr Vector4 kStandInPointAnchor = {33400.0f, 0.0f, 33500.0f, 1.0f};
// A stone marker beside the enemies' ground: the second enemy spawned warps there.
constexpr Vector4 kStandInMarker = {33400.0f, 0.0f, 32400.0f, 1.0f};
constexpr Vector4 kStandInCrowdCentre = {34000.0f, 0.0f, 32600.0f, 1.0f};
constexpr std::uint32_t kStandInCrowdStep = 3;
constexpr std::int32_t kStandInCrowdMembers = 4;
// Enemies without actors walk towards player 0's unit until this near.
constexpr float kStandInHoldDistance = 600.0f;

// The battle's set-up gives its area groups a tier; the stand-in makes every area of
// the test battle first tier so that its units stand on the field.
void MarkStandInAreas(CBattle& battle) {
    for (std::uint32_t a = 1; a < CBattle::kAreaCount; ++a) {
        S_BATTLE_AREA* area = battle.GetArea(a);
        if (area->IsValid() && area->kind == 0) area->kind = 1;
    }
}
// The data's test battle.
constexpr std::int32_t kStandInScenario = 0;
// The flat stage's floor as one stage-ground box (group 2), its top at y 0.
constexpr std::uint32_t kStandInGroundGroup = 2;
constexpr float kStandInFloorHalf = 2000.0f;
// The units' personal record and the radius of their push body: placed 100 apart, the
// two bodies overlap and the frames' contacts push them apart.
constexpr std::uint16_t kStandInPersonalId = 149;
constexpr float kStandInBodyRadius = 60.0f;

} // namespace

CBattleSceneStandIn::CBattleSceneStandIn()
    : m_world(std::make_unique<CBattleActionWorld>()), m_stage(std::make_unique<CStageManager>()) {
    // Over the battle physics' engine world, made at start-up; without it the world
    // registers nothing and every cast misses.
    CreateBattleCollisionWorld();
    CBattle::Create();
    m_battle = CBattle::GetInstance();
    // Battle time runs while the battle does: the conditions' clock counts it.
    if (CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance()) updater->SetBattleTimeRuns(true);
    if (m_battle != nullptr) {
        m_battle->Init();
        m_battle->GetSide(0)->hostileMask = 2;
        m_battle->GetSide(1)->id = 1;
        m_battle->GetSide(1)->hostileMask = 1;
    }
    m_stage->SetPlane(0.0f);
    // Nothing draws 3D yet; the sets are there for the views that will ask them.
    m_stage->LoadOccluders(kStandInOccluderFileId);
    m_stage->LoadStageModels(kStandInGroundModelId, kStandInRockModelId);
    m_stage->SetReady(true);
    m_hair = std::make_unique<CStandInHair>();
    SetActionWorld(m_world.get());
    // What the in-game display forgets when a battle scene is set up.
    if (CUIPlayLog* log = CUIPlayLog::Get()) log->ResetForBattleScene();
    BeginBattleSceneManagers();
    g_lastStandInPlaced = LoadTestBattle();
    BeginStandInNavigation(*m_stage);
    m_sorter = std::make_unique<CArmyUnitSorter>();
    (void)m_sorter->Start();
    m_unitWorker = std::make_unique<CBattleUnitWorker>();
    (void)m_unitWorker->Start();
    m_player.Begin(static_cast<std::uint32_t>(kStandInUnits[0]));
}

CBattleSceneStandIn::~CBattleSceneStandIn() {
    if (m_unitWorker != nullptr) m_unitWorker->Stop();
    m_unitWorker.reset();
    if (m_sorter != nullptr) m_sorter->Stop();
    m_sorter.reset();
    m_player.End();
    if (m_ownsPersonalData) CAllPersonalData::Destroy();
    EndBattleSceneManagers();
    SetActionWorld(nullptr);
    EndStandInNavigation();
    CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance();
    const std::int32_t held = updater != nullptr ? updater->GetCount() : 0;
    CBattle::Destroy();
    m_battle = nullptr;
    // The battle's running timers leave the updater with it.
    if (updater != nullptr)
        LogPrintf(GetLog(), "Battle World : %d timers on the real-time updater at the end, %d after\n", held, updater->GetCount());
    if (updater != nullptr) updater->SetBattleTimeRuns(false);
    DestroyBattleCollisionWorld();
}

std::int32_t CBattleSceneStandIn::LoadTestBattle() {
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (m_battle == nullptr || env == nullptr) return -1;
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    if (!setup.SetupFromScenario(kStandInScenario, 0)) return -1;
    // The test battle stands in for the story's scenario: a main or a side scenario as
    // that one is, so the battle's end goes on as the story's would.
    if (static_cast<std::uint32_t>(env->GetScenarioId()) < 500) setup.scenarioWord30 = env->GetSetup().scenarioWord30;
    // A scene without combat (the camp) loads the test battle's field and stays itself.
    const S_BATTLE_SCENARIO_SETUP scene = env->GetSetup();
    const bool withoutCombat = static_cast<std::uint32_t>(scene.scenarioId) < 500 && scene.sceneType == 0;
    env->Reset();
    env->SetScenarioSetup(setup);
    const bool loaded = m_battle->Load();
    if (withoutCombat) env->SetScenarioSetupUnchecked(scene);
    // The seats are ready before the set-up, whose starting units give the leader's
    // seat its unit.
    CPlayerManager* players = CPlayerManager::GetInstance();
    if (players != nullptr) players->Prepare();
    MarkStandInAreas(*m_battle);
    // The scene's set-up step: the sides, the spawn points, the area cell lists, the
    // starting units, the respawn points, the markers and the unit grid over the held
    // field.
    if (loaded) m_battle->Setup();
    std::int32_t placed = 0;
    for (std::uint32_t slot = 0; slot < 64; ++slot) placed += m_battle->GetArmy(slot).IsActive() ? 1 : 0;
    // The tiers changed every area's level: the tables are worked out again, a share
    // per step.
    if (AreaRouteTable* routes = GetAreaRouteTable()) routes->Invalidate();
    // The test battle places no party leader: player 0 fights on side 0 with the
    // stand-in's first unit.
    if (players != nullptr && players->GetPlayerArmy(0, 0) >= CBattle::kArmyCount) {
        players->SetSideIndex(0, 0);
        players->SetPlayerArmies(0, static_cast<std::uint32_t>(kStandInUnits[0]), CBattle::kArmyCount);
    }
    // Play begins: the scenario's opening paragraphs.
    if (CParagraphManager* paragraphs = CParagraphManager::GetInstance()) {
        paragraphs->RunOpeningParagraphs();
        std::uint32_t waiting = 0;
        for (std::uint32_t l = 0; l < CParagraphManager::kLists; ++l) waiting += paragraphs->GetList(l).GetCount();
        LogPrintf(GetLog(), "Battle Paragraphs : %u read, %u run at set-up and opening, %u waiting, %u talks queued\n",
                  paragraphs->GetCount(), paragraphs->GetFinishedCount(), waiting, paragraphs->GetTalks().GetCount());
    }
    std::uint32_t spawnPoints = 0, respawnPoints = 0;
    for (std::uint32_t i = 0; i < CBattle::kWaveCount; ++i) spawnPoints += m_battle->GetSpawnPointRecord(i)->index >= 0 ? 1u : 0u;
    for (std::uint32_t i = 0; i < CBattle::kRespawnPoints; ++i) respawnPoints += m_battle->GetRespawnPoint(i)->enabled;
    LogPrintf(GetLog(), "Battle World : scenario %d %s, %d units placed, %u in the party, %u spawn points, %u respawn points open\n",
              kStandInScenario, loaded ? "loaded" : "not loaded", placed, m_battle->GetPartyMemberCount(), spawnPoints, respawnPoints);
    return loaded ? placed : -1;
}

void CBattleSceneStandIn::Step() {
    // The battle world's share of a step: the environment takes its pending flags and
    // counts the frame; the world's own step runs the units' regular calls.
    CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr) {
        env->ApplyFlagMasks();
        env->CountFrame(static_cast<std::int32_t>(GetFrameStep()), true);
    }
    // A scene without combat (the camp) plays none of the scripted fight: no spawns,
    // hits, warps or pad script move its leader.
    const bool fight = env == nullptr || env->IsCombatScene();
    if (fight) StepUnitLife();
    StepStandInNavigation();
    m_stage->UpdateGimmicks();
    CountAttackObjects();
    if (fight) m_player.Step(m_attacks.made);
    ReportReadyUnits();
    ReportPosedModels();
    StepBattlePhysics(1.0f / GetFrameRate());
    m_hair->Step(1.0f / GetFrameRate());
}

void CBattleSceneStandIn::ReportPosedModels() {
    CVeskActionSystem* system = GetActionSystem();
    if (m_posedReported || system == nullptr) return;
    const CVeskModelSystem& models = system->m_modelSystem;
    const CVeskMocOpRecorder& recorder = models.GetRecorder();
    if (models.GetPosedModels() == 0 || !recorder.HasChannels()) return;
    m_posedReported = true;
    std::uint64_t commands = 0;
    for (std::uint32_t w = 0; w < recorder.GetWorkerCount(); ++w) commands += recorder.GetChannel(w)->ExecutedCommands();
    LogPrintf(GetLog(), "Model System : %u models posed on %u workers (%u model objects, %llu commands run)\n",
              models.GetPosedModels(), recorder.GetWorkerCount(), models.GetUsedMainModelObjects(),
              static_cast<unsigned long long>(commands));
    const CVeskFbIkSolver* fbIk = GetFbIkSolver();
    LogPrintf(GetLog(), "Model Functions : %u models ran their function step (%u full-body IK trees)\n",
              models.GetFunctionSteps(), fbIk != nullptr ? fbIk->GetRegisteredTrees() : 0u);
    // What the views' draw lists and the shadow list would take of the two units.
    std::uint32_t drawn = 0, casters = 0;
    for (std::int32_t id : kStandInUnits) {
        CVeskDataBase* actor = GetActorById(id);
        CVeskModuleModelBase* model = actor != nullptr ? actor->GetModelModule() : nullptr;
        if (model == nullptr) continue;
        CVeskModuleModelBase::SDrawEntry entry;
        if (model->CanDrawInView(0) && model->AddToDrawList(0, &entry)) ++drawn;
        if (model->IsShadowCaster(0)) ++casters;
    }
    LogPrintf(GetLog(), "Model Draw : %u of %u units in view 0's draw list, %u shadow casters\n", drawn,
              static_cast<unsigned>(sizeof(kStandInUnits) / sizeof(kStandInUnits[0])), casters);
}

void CBattleSceneStandIn::StepCollisionWorld() { UpdateBattleCollisionWorld(); }

namespace {

// The stand-in units' type: its personal record holds their collision entry.
class CStandInUnitType final : public CUnitType {
public:
    std::uint32_t GetPersonalId() const override { return kStandInPersonalId; }
    std::uint32_t GetPersonalFamilyId() const override { return 0; }
    const CUnitKey& GetKey() const override { return m_key; }

private:
    CUnitKey m_key = CUnitKey::Make(kStandInPersonalId, CUnitKey::kEnemyMonster);
};
CStandInUnitType g_standInUnitType;

// One push body: a sphere of radius kStandInBodyRadius lifted by its radius, body-type
// bit 1 (group 0), shape code 0; the bytes as the collision table stores them.
void AddStandInCollisionEntry(CPersonalData& data) {
    std::uint8_t bytes[CJointData::kStoredSize] = {};
    const auto put16 = [&bytes](std::uint32_t word, std::int16_t v) {
        bytes[2 * word] = static_cast<std::uint8_t>(v & 0xFF);
        bytes[2 * word + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    put16(1, static_cast<std::int16_t>(kStandInBodyRadius));
    put16(3, static_cast<std::int16_t>(kStandInBodyRadius));
    bytes[30] = 0x06; // body-type bits 1 and 2: the push body and the hurt body
    bytes[32] = 1;    // its id
    bytes[33] = 0;    // body part 0: an accepted record
    bytes[34] = 0;    // sphere
    CArchive ar;
    ar.Open(ArchiveMode::Read, sizeof(bytes), bytes);
    (void)data.joint.ReadAll(ar, true);
}

} // namespace

void CBattleSceneStandIn::PlaceUnits() {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || m_battle == nullptr) return;
    // The units' collision entry, read before their collision modules start.
    if (CAllPersonalData::GetInstance() == nullptr) {
        CAllPersonalData::Create();
        m_ownsPersonalData = CAllPersonalData::GetInstance() != nullptr;
    }
    CAllPersonalData* personal = CAllPersonalData::GetInstance();
    if (CPersonalData* data = personal != nullptr ? personal->TakeSlot(kStandInPersonalId) : nullptr) {
        data->Reset();
        data->personalId = kStandInPersonalId;
        AddStandInCollisionEntry(*data);
    }
    for (std::int32_t side = 0; side < 2; ++side) {
        const std::int32_t id = kStandInUnits[side];
        CArmy& army = m_battle->GetArmy(static_cast<std::uint32_t>(id));
        army.SetSide(side);
        army.SetArmyIndex(static_cast<std::uint32_t>(id));
        army.SetActorId(id);
        army.SetMaxHp(100);
        army.SetHp(100);
        army.SetFlags(1); // active
        army.SetAreaIndex(0);
        S_VESK_CREATE_REQUEST request;
        if (side == 0) {
            // The first family's member: its family names the motion set it fights with.
            CUnitKey key = army.GetKey();
            if (key.kind == CUnitKey::kNone) key = CUnitKey::Make(0, CUnitKey::kFamilyMember);
            key.partySlot = 0;
            army.SetKey(key);
            request.unitKey = key;
        }
        army.SetUnitType(&g_standInUnitType);
        m_battle->SetActorArmySlot(static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(id));
        request.kind = kStandInUnitKinds[side];
        request.id = id;
        CVeskDataBase* actor = system->m_actors.CreateFromRequest(request);
        if (actor == nullptr) continue;
        // 100 apart at the field's centre: inside each other's body reach.
        actor->GetPositionModule()->Warp({32000.0f + 100.0f * static_cast<float>(side), 0.0f, 32000.0f, 1.0f});
        // Face to face: what the player's unit throws flies at the other.
        actor->GetPositionModule()->m_rotation.y = side == 0 ? 1.5707964f : -1.5707964f;
        actor->GetCollisionModule()->m_groupMask = 8;
        if (side == 0) m_player.Bind(actor);
    }
    fzgl::S_ORIENTED_BOX floor{};
    fzgl::SetOrientedBoxFromRotation(&floor, {32050.0f, -kStandInFloorHalf / 4.0f, 32000.0f, 0.0f},
                                     Quaternion{0.0f, 0.0f, 0.0f, 1.0f},
                                     {kStandInFloorHalf, kStandInFloorHalf / 4.0f, kStandInFloorHalf, 0.0f});
    (void)RegisterOrientedBox(floor, kStandInGroundGroup, kBattleCollisionOnly);
    RequestUnitResources();
}

void CBattleSceneStandIn::RequestUnitResources() {
    CVeskRscLoader* loader = GetRscLoader();
    CVeskResourceManagerSet* set = GetResourceManagerSet();
    CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (loader == nullptr || set == nullptr || types == nullptr || !loader->IsInitialised()) return;
    for (const CUnitKey& key : kStandInUnitKeys) {
        types->AddUnitType(key);
        loader->RequestUnitType(key, true, kStandInResourceFlags);
    }
    loader->FlushQueuedOperations();
    // The common model and motions every scene may show, read at once.
    const bool model = loader->LoadCommonModel(), motion = loader->LoadCommonMotion();
    LogPrintf(GetLog(), "Actor Resources : common model %d %s, common motion pack %u %s\n",
              CVeskRscLoader::kCommonModelId, model ? "loaded" : "missing", CVeskRscLoader::kCommonMotionPack,
              motion ? "loaded" : "missing");
}

void CBattleSceneStandIn::ReportReadyUnits() {
    const CVeskRscLoader* loader = GetRscLoader();
    CVeskResourceManagerSet* set = GetResourceManagerSet();
    if (loader == nullptr || set == nullptr) return;
    for (std::uint32_t i = 0; i < 2; ++i) {
        const CUnitKey& key = kStandInUnitKeys[i];
        if (m_unitReady[i] || !loader->IsUnitTypeReady(key)) continue;
        m_unitReady[i] = true;
        ++m_readyUnits;
        SVeskUnitResourceIds ids;
        GetUnitResourceIds(key, &ids);
        const CVeskMotionCartridgeData* cartridge = set->FindCartridge(ids.packIndex);
        const CVeskMotionEntry* idle = cartridge != nullptr ? cartridge->GetMotion(0) : nullptr;
        LogPrintf(GetLog(),
                  "Actor Resources : family %d ready: model %d %s, textures %s, motion pack %d with %u entries, "
                  "idle motion %s\n",
                  key.id, ids.modelId, set->FindModel(ids.modelId) != nullptr ? "built" : "empty",
                  set->FindTexture(ids.textureId) != nullptr ? "built" : "empty", ids.packIndex,
                  cartridge != nullptr ? cartridge->GetEntryCount() : 0u,
                  idle != nullptr && idle->motionA != nullptr ? "loaded" : "missing");
        if (cartridge != nullptr)
            LogPrintf(GetLog(),
                      "Actor Resources : family %d motion pack %d: %u effects flagged, %u group members, %u record "
                      "pairs, %u camera motions, event variants %s\n",
                      key.id, ids.packIndex, cartridge->GetRequestedEffectCount(), cartridge->GetMemberCount(),
                      cartridge->GetPairCount(), cartridge->GetCameraValueCount(),
                      (cartridge->GetFlaggedVariants() & 1u) != 0 ? "flagged" : "open");
        if (const CVeskRscFlag* flags = GetRscLoader()->GetInfoFlags(key)) {
            auto loaded = [flags](std::uint32_t part) { return flags->Test(CVeskRscFlag::Bit(kRscGroupLoaded, part)); };
            LogPrintf(GetLog(), "Actor Resources : family %d wears part models %s, weapons %s/%s, director data %s\n",
                      key.id, flags->Test(CVeskRscFlag::kHasParts) ? "loaded" : "none",
                      loaded(RSC_PART_WEAPON0) ? "loaded" : "none", loaded(RSC_PART_WEAPON1) ? "loaded" : "none",
                      loaded(RSC_PART_DIRECTOR) ? "in" : "out");
        }
        // The body record's extra motions came with the unit (its first slot shown).
        const ModelResourceRecord body = FindModelResource(ids.resourceId);
        if (body.body != nullptr && body.body->HasResourceSlot(0)) {
            const auto id = static_cast<std::uint32_t>(body.body->GetResourceSlot(0));
            const bool loaded = set->GetMotionManager().GetSecondaryMotion(id) != nullptr;
            LogPrintf(GetLog(), "Actor Resources : secondary motion %u %s (%u users)\n", id,
                      loaded ? "loaded" : "not loaded", set->GetMotionManager().GetSecondaryUsers(id));
        }
    }
}

void CBattleSceneStandIn::StepUnitLife() {
    if (m_battle == nullptr) return;
    S_SPAWN_POINT* point = m_battle->GetSpawnPointRecord(0);
    if (m_lifeStep == 0 && point->Setup(0, 0, kStandInPointAnchor, 180, 1)) point->SetState(1);
    if (m_lifeStep == 0) {
        if (CStoneMarker* marker = m_battle->GetStoneMarker(0))
            (void)marker->Place(0, kStandInMarker, 3.1415927f, m_battle->GetAreaIndexAtXZ(kStandInMarker, true));
    }
    if (m_lifeStep == kStandInCrowdStep) {
        m_crowd = SpawnMob(kStandInCrowdCentre, 3.1415927f, kStandInEnemyMonster, kStandInCrowdMembers);
        m_life.crowds += m_crowd >= 0 ? 1 : 0;
    }
    // The last step's sort: until the crowd hands actors out, nothing is asked of it.
    if (m_sorter != nullptr) {
        m_sorter->WaitIdle();
        IArmyUnitSorterHooks crowd;
        m_sorter->ApplyResults(crowd);
    }
    if (m_lifeStep % kStandInSpawnPeriod == 0 && m_life.spawned < kStandInSpawns) {
        SSpawnRequest request;
        request.key = CUnitKey::Make(kStandInEnemyMonster, CUnitKey::kEnemyMonster);
        request.position = kStandInEnemyGround;
        request.facing = 3.1415927f;
        const std::uint32_t slot = SpawnUnit(request);
        m_life.spawned += slot < CBattle::kArmyCount ? 1 : 0;
        if (slot < CBattle::kArmyCount && m_life.spawned == 2) m_life.warps += m_battle->GetArmy(slot).UseWarpPoint(0) ? 1 : 0;
    }
    if (m_lifeStep % kStandInHitPeriod == 0) {
        // The first unit of the player's side that stands hits the first enemy that does.
        CArmy* attacker = nullptr;
        CArmy* target = nullptr;
        CArmy* last = nullptr;
        for (std::uint32_t slot = 0; slot < CBattle::kArmyCount && (attacker == nullptr || target == nullptr); ++slot) {
            CArmy& army = m_battle->GetArmy(slot);
            if (!army.IsAlive() || army.GetUnitType() == nullptr) continue;
            // The player's unit hits the stand-in's other unit through what it throws;
            // once the hits have felled the others, it is the last one they fall on.
            if (slot == static_cast<std::uint32_t>(kStandInUnits[1])) {
                if (army.GetSide() == 1) last = &army;
                continue;
            }
            if (army.GetSide() == 0 && attacker == nullptr) attacker = &army;
            if (army.GetSide() == 1 && target == nullptr) target = &army;
        }
        if (target == nullptr && m_life.defeated > 0) target = last;
        if (attacker != nullptr && target != nullptr) {
            ++m_life.hits;
            target->AddComboHits(1);
            if (target->GetComboCount() > m_life.longestCombo) m_life.longestCombo = target->GetComboCount();
            (void)ApplyPercentDamage(attacker, target, kStandInHitDamage, false, false, false, false, false, nullptr);
            if (target->GetHp() < 1) {
                target->OnDefeated(attacker);
                ++m_life.defeated;
            } else if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) {
                // The hit poisons the target and the attacker regains its breath.
                ConditionRequest request;
                request.conditionId = kStandInPoison;
                request.source = attacker;
                m_life.conditions += conditions->AddCondition(target, request, nullptr, nullptr) ? 1 : 0;
                request.conditionId = kStandInRecovery;
                request.source = nullptr;
                m_life.conditions += conditions->AddCondition(attacker, request, nullptr, nullptr) ? 1 : 0;
            }
        }
    }
    m_battle->Update();
    if (m_crowd >= 0 && !m_battle->GetMob(static_cast<std::uint32_t>(m_crowd))->IsActive()) {
        ++m_life.crowdsBrokenUp;
        m_crowd = -1;
    }
    m_life.pointLevel = point->level;
    m_life.pointEffectShown = point->effects[0] != nullptr || point->effects[1] != nullptr;
    // The AI worker's run: the distance tables' share and the units without actors.
    SteerUnitsWithoutActors();
    RunUnitWorker();
    if (AreaRouteTable* routes = GetAreaRouteTable()) {
        if (m_life.routesCompleteAt < 0 && routes->IsComplete()) m_life.routesCompleteAt = static_cast<std::int32_t>(m_lifeStep);
    }
    if (m_sorter != nullptr) m_sorter->Kick();
    m_fieldActions.Step(m_lifeStep, static_cast<std::uint32_t>(kStandInUnits[0]), kStandInMarker);
    ++m_lifeStep;
}

void CBattleSceneStandIn::SteerUnitsWithoutActors() {
    const CArmy& player = m_battle->GetArmy(static_cast<std::uint32_t>(kStandInUnits[0]));
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) {
        CArmy& unit = m_battle->GetArmy(slot);
        if (!unit.IsAlive() || unit.IsActorBacked() || unit.GetSide() != 1) continue;
        const float dx = player.GetPosition().x - unit.GetPosition().x;
        const float dz = player.GetPosition().z - unit.GetPosition().z;
        // Near enough stands still.
        unit.SetRequestedFacing(dx * dx + dz * dz > kStandInHoldDistance * kStandInHoldDistance ? std::atan2(dx, dz)
                                                                                                  : IAbstractMover::kNoFacing);
    }
}

void CBattleSceneStandIn::RunUnitWorker() {
    if (m_unitWorker == nullptr) return;
    Vector4 before[CBattle::kArmyCount];
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) before[slot] = m_battle->GetArmy(slot).GetPosition();
    m_unitWorker->Kick(static_cast<float>(GetFrameStep()) / 60.0f, m_sorter.get());
    m_unitWorker->Wait();
    m_life.workerRuns = static_cast<std::int32_t>(m_unitWorker->GetRunCount());
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) {
        const CArmy& unit = m_battle->GetArmy(slot);
        if (unit.IsActorBacked() || !unit.IsAlive()) continue;
        const Vector4& now = unit.GetPosition();
        m_life.unitsWalked += now.x != before[slot].x || now.z != before[slot].z ? 1 : 0;
    }
}

void CBattleSceneStandIn::CountAttackObjects() {
    constexpr std::int32_t kFirst = 763;
    constexpr std::int32_t kCount = 300;
    std::int32_t alive = 0;
    for (std::int32_t i = 0; i < kCount; ++i) {
        const std::uint32_t bit = 1u << (i & 31);
        // The id range is shared with the curve flights: only attack objects count.
        const CVeskDataBase* actor = GetActorById(kFirst + i);
        const bool now = actor != nullptr && actor->GetActionModule()->GetAttackRecord() != nullptr;
        const bool before = (m_attackIds[i >> 5] & bit) != 0;
        if (now && !before) ++m_attacks.made;
        if (!now && before) ++m_attacks.ended;
        m_attackIds[i >> 5] = now ? (m_attackIds[i >> 5] | bit) : (m_attackIds[i >> 5] & ~bit);
        alive += now ? 1 : 0;
    }
    if (alive > m_attacks.most) m_attacks.most = alive;
    std::int32_t carried = 0;
    if (const CVeskActionSystem* system = GetActionSystem())
        for (CVeskPairBase* const* pair = system->m_pairs.GetKindList(0); *pair != nullptr; ++pair) ++carried;
    if (carried > m_attacks.weaponsCarried) m_attacks.weaponsCarried = carried;
}

float CBattleSceneStandIn::GetSeparation() const {
    const CVeskDataBase* a = GetActorById(kStandInUnits[0]);
    const CVeskDataBase* b = GetActorById(kStandInUnits[1]);
    if (a == nullptr || b == nullptr) return 0.0f;
    const Vector4& p = a->GetPositionModule()->GetPosition();
    const Vector4& q = b->GetPositionModule()->GetPosition();
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z));
}

void CBattleSceneStandIn::RecordSeparation() const {
    g_lastStandInSeparation = GetSeparation();
    g_lastStandInLife = m_life;
    // Defeated units whose records are cleared and that left the field.
    for (std::uint32_t slot = 0; m_battle != nullptr && slot < CBattle::kArmyCount; ++slot) {
        const CArmy& army = m_battle->GetArmy(slot);
        if ((army.GetFlags() & (1ull << 6)) != 0 && !army.IsActive()) ++g_lastStandInLife.removed;
    }
    // The stage's gimmick manager and environment the battle's rules drive.
    const CGimmickManager* gimmicks = GetGimmickManager();
    const CStageEnvSystem* stageEnv = GetStageEnvSystem();
    LogPrintf(GetLog(), "Stage Gimmicks : manager %s with %u gimmicks, time of day %d, %u battle objects switched on\n",
              gimmicks != nullptr ? "up" : "missing", gimmicks != nullptr ? gimmicks->GetCount() : 0u,
              stageEnv != nullptr ? stageEnv->GetTimeCtrl().currentId : -1,
              m_battle != nullptr ? m_battle->GetActiveObjectCount() : 0u);
    LogPrintf(GetLog(), "Battle World : %d units spawned, %d hits, %d defeated, %d removed\n", m_life.spawned,
              m_life.hits, m_life.defeated, g_lastStandInLife.removed);
    LogPrintf(GetLog(), "Battle World : %d warped to stone marker 0, longest combo %d\n", m_life.warps, m_life.longestCombo);
    LogPrintf(GetLog(), "Battle World : spawn point 0 at level %d, effect %s; %d crowds, %d broken up\n",
              m_life.pointLevel, m_life.pointEffectShown ? "shown" : "not shown", m_life.crowds, m_life.crowdsBrokenUp);
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    for (std::uint32_t slot = 0; conditions != nullptr && slot < CBattle::kArmyCount; ++slot)
        g_lastStandInLife.underCondition += conditions->GetListHead(slot) != nullptr ? 1 : 0;
    for (std::uint32_t a = 0; a < CBattle::kAreaCount; ++a) {
        const S_BATTLE_AREA* area = m_battle != nullptr ? m_battle->GetArea(a) : nullptr;
        g_lastStandInLife.areasReachingFirst += area != nullptr && area->liveCosts[0][1] < 65535 ? 1 : 0;
    }
    if (m_sorter != nullptr) {
        m_sorter->WaitIdle();
        const std::int32_t* units = m_sorter->GetUnitResults();
        for (std::uint32_t k = 0; k < CArmyUnitSorter::kUnits && units[k] != -1; ++k)
            g_lastStandInLife.fullUnits += (units[k] & CArmyUnitSorter::kFull) != 0 ? 1 : 0;
        const std::int32_t* actors = m_sorter->GetActorResults();
        for (std::uint32_t k = 0; k < CArmyUnitSorter::kActors && actors[k] != -1; ++k)
            g_lastStandInLife.reducedActors += (actors[k] & CArmyUnitSorter::kReduced) != 0 ? 1 : 0;
        LogPrintf(GetLog(), "Unit Sorter : %d units for full treatment, %d actors reduced\n",
                  g_lastStandInLife.fullUnits, g_lastStandInLife.reducedActors);
    }
    LogPrintf(GetLog(), "Area Routes : tables complete at step %d, %d areas reach area 1\n", m_life.routesCompleteAt,
              g_lastStandInLife.areasReachingFirst);
    LogPrintf(GetLog(), "Unit Worker : %d runs, %d steps of units without actors\n", m_life.workerRuns, m_life.unitsWalked);
    LogPrintf(GetLog(), "Battle World : %d conditions applied, %d units under a condition (clock %.2f s)\n",
              m_life.conditions, g_lastStandInLife.underCondition, conditions != nullptr ? conditions->GetClock() : 0.0f);
    g_lastStandInAttacks = m_attacks;
    if (const CVeskActionSystem* system = GetActionSystem()) {
        const DamageContactList& contacts = system->m_damage.GetDamageContacts();
        g_lastStandInAttacks.judgedHits = static_cast<std::int32_t>(system->m_damage.GetJudgedHitCount());
        g_lastStandInAttacks.landedHits = static_cast<std::int32_t>(contacts.GetLandedHitCount());
        g_lastStandInAttacks.damageDealt = static_cast<std::int32_t>(contacts.GetDamageDealt());
    }
    if (m_world != nullptr) {
        g_lastStandInAttacks.damagePopups = static_cast<std::int32_t>(m_world->GetDamagePopupCount());
        g_lastStandInAttacks.hitSounds = static_cast<std::int32_t>(m_world->GetHitSoundCount());
    }
    LogPrintf(GetLog(), "Attack Objects : %d made, %d ended, at most %d at once; %d weapons carried\n", m_attacks.made,
              m_attacks.ended, m_attacks.most, m_attacks.weaponsCarried);
    LogPrintf(GetLog(), "Damage Collision : %d hits judged, %d landed, %d damage dealt, %d numbers and %d hit sounds asked\n",
              g_lastStandInAttacks.judgedHits, g_lastStandInAttacks.landedHits, g_lastStandInAttacks.damageDealt,
              g_lastStandInAttacks.damagePopups, g_lastStandInAttacks.hitSounds);
    if (const CParagraphManager* paragraphs = CParagraphManager::GetInstance()) {
        const CBattleEnv* env = CBattleEnv::GetInstance();
        LogPrintf(GetLog(),
                  "Battle Paragraphs : %u finished, %u commands run, step counter %u, timer 0 at %u frames, gimmick flags 0x%x, "
                  "result %d\n",
                  paragraphs->GetFinishedCount(), paragraphs->GetCommandCount(), paragraphs->GetState().counters[0].value,
                  paragraphs->GetState().timers[0].value, m_battle != nullptr ? m_battle->GetGimmickFlags() : 0u,
                  env != nullptr ? env->GetResult() : -1);
        if (const CAlgManager* ai = CAlgManager::GetInstance())
            LogPrintf(GetLog(), "Battle Paragraphs : AI script parameter 0 = %d\n", ai->GetScriptParam(0));
    }
    m_fieldActions.Report();
    g_lastStandInFieldActions = m_fieldActions;
    // A won battle's items still held go to their units before the seats are read.
    const CBattleEnv* env = CBattleEnv::GetInstance();
    CRewardManager* rewards = CRewardManager::GetInstance();
    if (env != nullptr && env->GetResult() == 0 && rewards != nullptr) rewards->CollectItems();
    if (const CPlayerManager* players = CPlayerManager::GetInstance()) {
        const CBattlePlayer* player = players->GetPlayer(0);
        g_lastStandInLife.playersTakingPart = static_cast<std::int32_t>(players->GetPlayerCount());
        g_lastStandInLife.playerSide = player->GetSide();
        g_lastStandInLife.playerUnit = static_cast<std::int32_t>(player->GetUnitSlot());
        LogPrintf(GetLog(), "Battle Players : %u taking part, player 0 on side %d with unit %u: %u defeats, %u items collected\n",
                  players->GetPlayerCount(), player->GetSide(), player->GetUnitSlot(),
                  static_cast<std::uint32_t>(player->GetDefeatCount()), player->GetCollectedCount());
    }
    // What the actors' ground casts meet: the floor under the field's centre.
    g_lastStandInGround = CastCollisionRayDir(nullptr, nullptr, {32000.0f, 500.0f, 32000.0f, 1.0f},
                                              {0.0f, -1.0f, 0.0f, 0.0f}, 1000.0f, 1u << kStandInGroundGroup, nullptr);
}

float GetLastStandInSeparation() { return g_lastStandInSeparation; }
std::int32_t GetLastStandInGroundObject() { return g_lastStandInGround; }
std::int32_t GetLastStandInPlacedUnits() { return g_lastStandInPlaced; }
CBattleSceneStandIn::SUnitLife GetLastStandInUnitLife() { return g_lastStandInLife; }
CBattleSceneStandIn::SAttackLife GetLastStandInAttackLife() { return g_lastStandInAttacks; }
CStandInFieldActions GetLastStandInFieldActions() { return g_lastStandInFieldActions; }
