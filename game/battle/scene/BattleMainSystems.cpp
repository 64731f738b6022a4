// The battle-time systems the frame owns: made in state 0 in their order, loaded by
// the "BackRead" jobs, stepped by the battle step and its AI worker, released by the
// teardown in the reverse order. A scene without combat (the camp) is the same scene:
// it makes the battle world, its players, the AI (its villager movers), the actors'
// world and the HUD (whose set-up there builds the camp's screens); it loads no
// scenario, and its leader stands where the camp opens.
#include "game/battle/scene/BattleMainSystems.h"

#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionLightManager.h"
#include "game/action/core/ActionRenderManager.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/model/ModelRscManagers.h"
#include "game/action/model/RscLoader.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/ArmyHpRegained.h"
#include "game/battle/ArmyUnitSorter.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePhysics.h"
#include "game/battle/BattleRewards.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/SorterActorHooks.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/data/PersonalData.h"
#include "game/data/UnitType.h"
#include "game/battle/scene/BattleHudServices.h"
#include "game/battle/scene/BattleSceneActionWorld.h"
#include "game/battle/scene/BattleSoundWorld.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/LightManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/render/PostEffectManager.h"
#include "game/render/RenderManager.h"
#include "game/stage/StageQueries.h"
#include "game/stage/StageSystem.h"
#include "game/stage/StageEnvSystem.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/menu/InfoMenuWin.h"
#include "game/main/Main.h"
#include "source/system/FailureExit.h"
#include "source/system/LogFile.h"

#include <atomic>
#include <memory>

namespace battle_main {

std::atomic<std::uint32_t> g_aiWorkerRuns{0};

namespace {

// What the frame made, so that it releases only that: start-up keeps the action
// system and the battle physics for the whole run.
struct SSceneSystems {
    bool combat = true;
    bool ownsCollisionWorld = false;
    bool ownsPhysics = false;
    bool ownsActionSystem = false;
    bool battleMade = false;
    bool personalMade = false;
    bool hudMade = false;
    bool soundBegun = false;
    std::unique_ptr<CBattleActionWorld> actionWorld;
    std::unique_ptr<CArmyUnitSorter> sorter;
    std::unique_ptr<CAlgManager> ai;
    std::unique_ptr<CLightManager> lights;
    // The unit types whose models, motions and node sets the scene asked the actor
    // resource loader for, given back at the teardown.
    static constexpr std::uint32_t kRequestedTypeCapacity = 64;
    CUnitKey requestedTypes[kRequestedTypeCapacity];
    std::uint32_t requestedTypeCount = 0;
    CBattleHudServices hud;
    // Set on "BackRead" by job A, read by the frame's threads once the job is done.
    std::atomic<bool> hudLoaded{false};
    std::atomic<bool> scenarioLoaded{false};
    // Set by the step, read by the main thread's draw.
    std::atomic<bool> hudOpen{false};
};

// Never destroyed: the process may end (the display server gone, a library's fatal
// exit) while the step thread still records the scene, and the exit handlers would free
// the lights and worlds under it. The scene's teardown releases what it holds, so a
// normal end leaves nothing in it.
SSceneSystems& Systems() {
    static SSceneSystems* const systems = new SSceneSystems;
    return *systems;
}

// Full treatment is an actor: the sorter's requests and releases go to the battle's
// actor pool.
CSorterActorHooks g_sceneSorterHooks;

void BeginSceneAi() {
    SSceneSystems& s = Systems();
    if (CAlgManager::GetInstance() == nullptr) {
        s.ai = std::make_unique<CAlgManager>();
        CAlgManager::SetInstance(s.ai.get());
    }
}

void EndSceneAi() {
    SSceneSystems& s = Systems();
    if (s.ai == nullptr) return;
    s.ai->TermBattle();
    if (CAlgManager::GetInstance() == s.ai.get()) CAlgManager::SetInstance(nullptr);
    s.ai.reset();
}

// What the set-up placed: the line the program's scripts wait for before they play.
void LogLoadedBattle() {
    const SSceneSystems& s = Systems();
    CBattle* battle = CBattle::GetInstance();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    std::uint32_t placed = 0, spawnPoints = 0, respawnPoints = 0, party = 0;
    if (battle != nullptr) {
        for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) placed += battle->GetArmy(slot).IsActive() ? 1u : 0u;
        for (std::uint32_t i = 0; i < CBattle::kWaveCount; ++i) spawnPoints += battle->GetSpawnPointRecord(i)->index >= 0 ? 1u : 0u;
        for (std::uint32_t i = 0; i < CBattle::kRespawnPoints; ++i) respawnPoints += battle->GetRespawnPoint(i)->enabled;
        party = battle->GetPartyMemberCount();
    }
    LogPrintf(GetLog(), "Battle World : scenario %d %s, %u units placed, %u in the party, %u spawn points, %u respawn points open\n",
              env != nullptr ? env->GetScenarioId() : -1, s.scenarioLoaded.load() ? "loaded" : "not loaded", placed, party,
              spawnPoints, respawnPoints);
}

constexpr std::uint32_t kAllUnitResources = 0x7FFFFFFFu;

// Every unit type standing on the field is loaded before the battle starts: a unit
// that gains an actor later finds its model, motions and node sets ready.
void RequestFieldUnitResources() {
    SSceneSystems& s = Systems();
    CBattle* battle = CBattle::GetInstance();
    CVeskRscLoader* loader = GetRscLoader();
    if (battle == nullptr || loader == nullptr || !loader->IsInitialised()) return;
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) {
        const CArmy& unit = battle->GetArmy(slot);
        if (!unit.IsActive()) continue;
        const CUnitKey key = unit.GetKey();
        bool known = false;
        for (std::uint32_t i = 0; i < s.requestedTypeCount && !known; ++i) known = s.requestedTypes[i] == key;
        if (known || s.requestedTypeCount == SSceneSystems::kRequestedTypeCapacity) continue;
        s.requestedTypes[s.requestedTypeCount++] = key;
        (void)RequestUnitTypeResources(key, true, kAllUnitResources);
    }
    (void)loader->LoadQueuedNow();
    // The models just built bind their meshes to the scene slots their materials name.
    (void)IsActionResourceWorkDone();
    // What is still missing: a unit type without generated resources of its own.
    std::uint32_t ready = 0;
    for (std::uint32_t i = 0; i < s.requestedTypeCount; ++i) ready += (loader->GetMissingMask(s.requestedTypes[i]) & 0x3u) == 0 ? 1u : 0u;
    LogPrintf(GetLog(), "Battle Scene : %u unit types on the field, %u with model and motions loaded\n", s.requestedTypeCount, ready);
}

// The personal records of every unit type on the field, once the field's unit types are
// known: a unit whose record is missing stands without the bodies it is hit on. Units
// given actors before (the party leader) take their bodies at their next frame.
void LoadFieldPersonalData() {
    CAllPersonalData* table = CAllPersonalData::GetInstance();
    if (table == nullptr) return;
    const bool all = LoadPersonalDataForBattle(*table);
    LogPrintf(GetLog(), "Battle Scene : personal data of %d units read%s\n", table->GetCount(),
              all ? "" : ", some missing");
}

void ReleaseFieldUnitResources() {
    SSceneSystems& s = Systems();
    if (GetRscLoader() != nullptr)
        for (std::uint32_t i = 0; i < s.requestedTypeCount; ++i) ReleaseUnitTypeResources(s.requestedTypes[i], kAllUnitResources);
    s.requestedTypeCount = 0;
}

// The camp's job A: its seats (the setup's one player), and of the scenario's data only
// the stage's field, whose areas the camp's people walk their routes over. The camp
// fights no scenario: no scenario file places its units.
void RunCampLoadJobA() {
    if (CPlayerManager* players = CPlayerManager::GetInstance()) players->Prepare();
    CBattle* battle = CBattle::GetInstance();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (battle == nullptr || env == nullptr) return;
    const bool field = battle->LoadStageData(static_cast<std::uint32_t>(env->GetStageId()));
    if (field)
        if (AreaRouteTable* routes = GetAreaRouteTable()) routes->ComputeAll();
    LogPrintf(GetLog(), "Camp World : the field of stage %d %s\n", env->GetStageId(), field ? "read" : "missing");
}

// The camp's set-up in job B: its leader (unit 0, the first family's member on side 0)
// where the camp opens, standing on the stage's ground, the leader's seat, and the
// actors' part as the battle's steps 10 and 12 ready it. Its keepers are placed by the
// town's area rules when the scene fires them (state 4).
constexpr float kCampLeaderX = 13000.0f;
constexpr float kCampLeaderZ = 11300.0f;

void PlaceCampLeader() {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return;
    if (CPlayerManager* players = CPlayerManager::GetInstance()) {
        if (CBattlePlayer* player = players->GetPlayer(0)) player->SetUnitSlot(0);
    }
    // The leader's type, as a battle makes its party's: its model and motions are asked
    // for with the field's people, and its actor stands on the field with theirs.
    const CUnitKey key = CUnitKey::Make(0, CUnitKey::kFamilyMember, 0);
    if (CUnitTypeManager* types = CUnitTypeManager::GetInstance(); types != nullptr && !types->HasUnitType(key))
        (void)types->AddUnitType(key);
    CArmy& leader = battle->GetArmy(0);
    leader.SetKey(key);
    // The camp runs no regular calls, whose registration marks a unit active.
    leader.SetFlags(1);
    leader.SetSide(0);
    const Vector4 at{kCampLeaderX, GetGroundHeight({kCampLeaderX, 0.0f, kCampLeaderZ, 1.0f}, nullptr, nullptr), kCampLeaderZ, 1.0f};
    leader.SetPosition(at);
    leader.SetAreaIndex(battle->GetAreaIndexAt(at, true));
    leader.SetDirection(0.0f);
}

void RunCampLoadStep(std::uint32_t step) {
    switch (step) {
    case 9:
        PlaceCampLeader();
        break;
    case 10:
        InitActionSystem();
        // As in a battle: the loader's stage begins (in a scene without combat it reads
        // the common item model, the world map's marker) and its requests are read.
        BeginBattleActorResources();
        RequestBattleActorResources();
        break;
    case 11:
        // The villagers' walks go through the route step over the stage's areas.
        if (CAlgManager* ai = CAlgManager::GetInstance()) {
            ai->m_pathHelper.Build();
            MarkStandingGatesCells();
            ai->m_pathSearch.Init();
        }
        if (AreaRouteTable* routes = GetAreaRouteTable()) routes->Invalidate();
        break;
    case 12:
        PrepareActionModelWork();
        LogPrintf(GetLog(), "Camp Actions : begun, actor resources %s\n", HasFamilyModelResources() ? "set up" : "missing");
        break;
    case 15:
        // The camp's areas give their reverb and ambience as a battle's do.
        LoadBattleSceneSoundData();
        break;
    default:
        break;
    }
}

// The HUD's set-up in a camp builds every camp screen and its windows: deep work, done
// where the scene opens its HUD (state 6) rather than on the loader's small stack.
void OpenCampHud() {
    SSceneSystems& s = Systems();
    const bool ready = CBattle2D::Init();
    if (ready) CBattle2D::Reset();
    s.hudLoaded.store(ready);
    s.hudOpen.store(ready);
    // The camp's screens place things in the world by view 0 as the battle's HUD does:
    // the world map's effects and its marker stand where its pictures show.
    if (ready) SetUIViewQuery(GetBattleHudView);
    LogPrintf(GetLog(), "Camp World : begun, HUD %s\n", ready ? "ready" : "missing");
    // Without its pictures no camp screen opens and nothing would ever let the player
    // out: the game ends saying so rather than leave the player stuck.
    if (!ready && CMain::Instance()->GetQuitFlag() == 0) {
        ReportFailureExit("the camp's pictures cannot be read (a HUD sheet is missing or damaged)");
        CMain::Instance()->SetQuitFlag(1);
    }
}

} // namespace

void CreateSceneSystem(EBattleSystem system) {
    SSceneSystems& s = Systems();
    switch (system) {
    case EBattleSystem::kViewManager:
        s.combat = IsCombat();
        g_sceneSorterHooks.ResetCounts();
        s.scenarioLoaded.store(false);
        s.hudLoaded.store(false);
        s.hudOpen.store(false);
        break;
    case EBattleSystem::kPostEffectManager:
        if (CPostEffectManager* pfx = CreatePostEffectManager(); pfx != nullptr && !pfx->Create())
            LogPrintf(GetLog(), "Post Effect Manager : no post-effect packages (archive files 169, 170)\n");
        break;
    case EBattleSystem::kCollisionWorld:
        s.ownsCollisionWorld = GetBattleCollisionWorld() == nullptr;
        if (s.ownsCollisionWorld) CreateBattleCollisionWorld();
        break;
    case EBattleSystem::kPhysics:
        s.ownsPhysics = GetBattlePhysicsScene() == nullptr && CreateBattlePhysics();
        // The collision world is made before the physics world whose engine world it
        // works in: without this its bodies would be registered with no world, and no
        // attack would ever meet a body.
        if (CBattleCollisionWorld* world = GetBattleCollisionWorld();
            world != nullptr && GetBattleCollisionEngineWorld() == nullptr && GetBattlePhysicsWorld() != nullptr)
            (void)world->Init(GetBattlePhysicsWorld());
        break;
    case EBattleSystem::kStageSystems:
        // The camp's scene makes and loads its stage as a battle does.
        CreateStageSystem();
        break;
    case EBattleSystem::kActionSystem:
        // The actors' world answers from the battle in either kind: the time state takes
        // the scene's kind (a camp: the loader's town mode) from it.
        if (GetActionSystem() == nullptr) {
            CreateActionSystem();
            s.ownsActionSystem = GetActionSystem() != nullptr;
        }
        s.actionWorld = std::make_unique<CBattleSceneActionWorld>();
        SetActionWorld(s.actionWorld.get());
        break;
    case EBattleSystem::kBattleSound:
        // The camp's scene keeps its music, reverb and ambience through it as a battle does.
        BeginBattleSceneSound();
        s.soundBegun = true;
        break;
    case EBattleSystem::kInfoMenu:
        CInfoMenuWin::Create();
        break;
    case EBattleSystem::kBattleHud:
        s.hudMade = CBattle2D::GetInstance() == nullptr;
        if (s.hudMade) CBattle2D::Create();
        break;
    case EBattleSystem::kBattleWorld:
        s.battleMade = !CBattle::Exists();
        if (s.battleMade) CBattle::Create();
        if (CBattle* battle = CBattle::GetInstance()) battle->Init();
        // The AI in either kind: in a camp its villager movers walk the camp's people.
        BeginSceneAi();
        if (!s.combat) break;
        // The units' personal records (their hit bodies among them), read once the
        // field's unit types are known.
        s.personalMade = CAllPersonalData::GetInstance() == nullptr;
        if (s.personalMade) CAllPersonalData::Create();
        break;
    case EBattleSystem::kArmySorter:
        if (!s.combat) break;
        s.sorter = std::make_unique<CArmyUnitSorter>();
        (void)s.sorter->Start();
        break;
    case EBattleSystem::kClusteredShading:
        // Reduced only on the stages that ask for it. The skin filter's targets and shader
        // beside it, for the battle's frames.
        CreateDeferredRenderer(false);
        GetScreenTargetSet().Setup();
        break;
    default:
        break;
    }
}

void DestroySceneSystem(EBattleSystem system) {
    SSceneSystems& s = Systems();
    switch (system) {
    case EBattleSystem::kPostEffectManager:
        DestroyPostEffectManager();
        break;
    case EBattleSystem::kClusteredShading:
        GetScreenTargetSet().End();
        ReleaseDeferredRendererBuffers();
        ReleaseDeferredRendererViewBindings();
        ReleaseDeferredRendererResources();
        DestroyDeferredRenderer();
        break;
    case EBattleSystem::kArmySorter:
        if (s.sorter != nullptr) s.sorter->Stop();
        s.sorter.reset();
        break;
    case EBattleSystem::kBattleWorld:
        EndSceneAi();
        if (s.battleMade) {
            if (CBattle* battle = CBattle::GetInstance()) battle->Term();
            CBattle::Destroy();
        }
        s.battleMade = false;
        if (s.personalMade) CAllPersonalData::Destroy();
        s.personalMade = false;
        if (!s.combat) LogPrintf(GetLog(), "Camp World : ended\n");
        break;
    case EBattleSystem::kBattleHud:
        if (s.hudOpen) {
            const std::uint32_t numbers = s.actionWorld != nullptr ? s.actionWorld->GetDamagePopupCount() : 0u;
            s.hudOpen.store(false);
            if (s.combat) s.hud.End(numbers);
            else SetUIViewQuery(nullptr);
        }
        if (s.hudMade) {
            CBattle2D::Term();
            CBattle2D::Destroy();
        }
        s.hudMade = false;
        break;
    case EBattleSystem::kBattleSound:
        if (s.soundBegun) EndBattleSceneSound();
        s.soundBegun = false;
        break;
    case EBattleSystem::kActionSystem:
        if (s.actionWorld != nullptr) {
            // The actors may still ask the world while they are cleared.
            ClearAllActors();
            // The camp gives back what its loader's stage read (the common model).
            if (!s.combat) EndBattleActorResources();
            ResetActionSystem();
            SetActionWorld(nullptr);
            s.actionWorld.reset();
            if (!s.combat) LogPrintf(GetLog(), "Camp Actions : ended\n");
        }
        if (s.ownsActionSystem) DestroyActionSystem();
        s.ownsActionSystem = false;
        break;
    case EBattleSystem::kStageSystems:
        EndStageViews();
        DetachDynamicModelTexture();
        DetachDynamicModelTexture();
        UnloadStage();
        DestroyStageSystem();
        break;
    case EBattleSystem::kPhysics:
        if (s.ownsPhysics) DestroyBattlePhysics();
        s.ownsPhysics = false;
        break;
    case EBattleSystem::kCollisionWorld:
        if (s.ownsCollisionWorld) DestroyBattleCollisionWorld();
        s.ownsCollisionWorld = false;
        break;
    default:
        break;
    }
}

void BuildSceneLights() {
    SSceneSystems& s = Systems();
    if (s.lights != nullptr) return;
    s.lights = std::make_unique<CLightManager>();
    s.lights->Init();
    (void)s.lights->LoadPresets();
    SetActionLightManager(s.lights.get());
    SetStageEnvLightManager(s.lights.get());
    if (CViewSceneDirector* director = CViewSceneDirector::GetInstance()) director->SetLightManager(s.lights.get());
}

void DestroySceneLights() {
    SSceneSystems& s = Systems();
    if (s.lights == nullptr) return;
    SetActionLightManager(nullptr);
    SetStageEnvLightManager(nullptr);
    if (CViewSceneDirector* director = CViewSceneDirector::GetInstance()) director->SetLightManager(nullptr);
    s.lights->Reset();
    s.lights.reset();
}

void CommitSceneFrameSnapshot(CRenderManager& manager) {
    manager.CommitFrameSnapshot(Systems().lights.get(), true);
    // The stage's factors for the draw buffer's directional lights, once its environment
    // has a time of day: before it, its record is the default one, whose zero factors
    // would put out every light the light manager gives.
    const CStageEnvSystem* env = GetStageEnvSystem();
    if (env == nullptr || env->GetTimeCtrl().currentId < 0) return;
    for (std::uint32_t v = 0; v < SFrameSnapshot::kViews; ++v) {
        const SStageEnvParam& record = env->GetViewRecord(v).env;
        SFrameEnvironmentLights lights;
        for (std::uint32_t i = 0; i < SFrameEnvironmentLights::kScaledLights; ++i) {
            lights.first[i] = record.F(SStageEnvParam::kLightFactorsFirst + 4 * i);
            lights.second[i] = record.F(SStageEnvParam::kLightFactorsSecond + 4 * i);
            lights.words[i] = record.U(SStageEnvParam::kLightWords + 4 * i);
        }
        manager.SetFrameEnvironmentLights(v, lights);
        manager.SetFrameEnvironmentRecord(v, record.words);
    }
}

void UpdateSceneLights() {
    if (CLightManager* lights = Systems().lights.get()) lights->UpdateFrame();
}

void RunLoadJobA() {
    SSceneSystems& s = Systems();
    if (!s.combat) {
        RunCampLoadJobA();
        return;
    }
    CBattle* battle = CBattle::GetInstance();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // The setup's scenario on the setup's area, with the tables that depend on it.
    const bool loaded = battle != nullptr && env != nullptr && battle->Load();
    s.scenarioLoaded.store(loaded);
    // The seats are ready before the set-up, whose starting units give the leader's seat
    // its unit.
    if (CPlayerManager* players = CPlayerManager::GetInstance()) players->Prepare();
    // The HUD's per-battle loading: its sheets and texts.
    if (CBattle2D::GetInstance() != nullptr) s.hudLoaded.store(CBattle2D::Init());
}

// The stage's steps of job B, for the battle and the camp alike: the stage's load (its
// failure is logged by the stage and does not stop the job), the object load's end,
// the gimmicks' start, the texture bindings and both views.
void RunStageLoadStep(std::uint32_t step) {
    switch (step) {
    case 2:
        if (const CBattleEnv* env = CBattleEnv::GetInstance()) (void)LoadStage(env->GetStageId());
        break;
    case 4:
        (void)FinishStageObjectLoad();
        break;
    case 7:
        (void)StartStageGimmicks();
        break;
    case 8:
        RefreshStageTextureBindings();
        (void)CreateDeferredRendererResources();
        BeginStageView(0);
        ApplyDeferredRendererView(0);
        BeginStageView(1);
        ApplyDeferredRendererView(1);
        break;
    case 9:
        RebuildDeferredRendererBuffers();
        break;
    case 16:
        StartStage();
        break;
    default:
        break;
    }
}

void RunLoadJobBStep(std::uint32_t step) {
    SSceneSystems& s = Systems();
    RunStageLoadStep(step);
    // The sound banks of the scene: its people's voices, the camp's keepers as much as a
    // battle's units.
    if (step == 3) ChooseSceneVoiceBanks();
    if (!s.combat) {
        RunCampLoadStep(step);
        return;
    }
    CBattle* battle = CBattle::GetInstance();
    switch (step) {
    case 9:
        // The scene's set-up: the sides, the spawn points, the area cells, the starting
        // units, the respawn points, the markers and the unit grid.
        if (battle != nullptr && s.scenarioLoaded.load()) battle->Setup();
        LogLoadedBattle();
        break;
    case 10:
        InitActionSystem();
        // The drops' models are asked before the base resources load them.
        if (battle != nullptr) battle->RequestBattleResources();
        BeginBattleActorResources();
        RequestBattleActorResources();
        RequestFieldUnitResources();
        LoadFieldPersonalData();
        break;
    case 11:
        // The second step: the AI takes the field and the party the set-up placed, and
        // the area tables are worked out again from the set-up's levels.
        if (CAlgManager* ai = CAlgManager::GetInstance()) {
            ai->m_pathHelper.Build();
            MarkStandingGatesCells();
            ai->m_pathSearch.Init();
            ai->SetupParty();
        }
        if (AreaRouteTable* routes = GetAreaRouteTable()) routes->Invalidate();
        break;
    case 12:
        PrepareActionModelWork();
        break;
    case 15:
        // The battle sound manager's part of the scene: its areas' reverb and ambience.
        LoadBattleSceneSoundData();
        break;
    default:
        break;
    }
}

void BindSceneRenderManager(CRenderManager* manager) {
    SetActionRenderManager(manager);
    SetDeferredRendererFrameSource(manager);
    // The models bind their meshes to the scene slots their materials name once the
    // manager's table has named them: those built already now, those built later as
    // their loads finish.
    SetModelShaderScene(manager != nullptr ? manager->GetShaderTable().GetScene() : nullptr);
    if (manager != nullptr) (void)IsActionResourceWorkDone();
}

void RequestSceneUnitResources() { RequestFieldUnitResources(); }

void ReleaseSceneModelWork() {
    ReleaseFieldUnitResources();
    if (Systems().actionWorld != nullptr) ReleaseActionModelWork();
}

void OpenSceneHud() {
    SSceneSystems& s = Systems();
    if (CBattle2D::GetInstance() == nullptr) return;
    if (!s.combat) {
        if (!s.hudOpen.load()) OpenCampHud();
        return;
    }
    // Opened again by a retry: the HUD starts over for the new fight.
    s.hud.Begin(s.hudLoaded.load());
    if (s.hudOpen.exchange(true)) return;
    if (CParagraphManager* paragraphs = CParagraphManager::GetInstance())
        LogPrintf(GetLog(), "Battle Paragraphs : %u read, %u talks queued\n", paragraphs->GetCount(),
                  paragraphs->GetTalks().GetCount());
}

void StepSceneHud() {
    SSceneSystems& s = Systems();
    if (!s.hudOpen.load()) return;
    if (s.combat) {
        s.hud.Step();
        return;
    }
    // The camp's screens are the HUD's: stepped here, recorded by the record step.
    CBattle2D::Update();
}

bool IsSceneHudOpen() { return Systems().hudOpen.load(); }
bool IsCombatSceneSystems() { return Systems().combat; }

void LogSceneCombat() {
    const SSceneSystems& s = Systems();
    if (!s.combat) return;
    const CVeskActionSystem* actions = GetActionSystem();
    const DamageContactList* contacts = actions != nullptr ? &actions->m_damage.GetDamageContacts() : nullptr;
    LogPrintf(GetLog(), "Damage Collision : %u hits judged, %u landed, %lld damage dealt\n",
              actions != nullptr ? actions->m_damage.GetJudgedHitCount() : 0u, contacts != nullptr ? contacts->GetLandedHitCount() : 0u,
              static_cast<long long>(contacts != nullptr ? contacts->GetDamageDealt() : 0));
    LogPrintf(GetLog(), "Damage Collision : player 0's unit landed %u hits and took %lld damage from %u hits\n",
              contacts != nullptr ? contacts->GetPlayerLandedHitCount() : 0u,
              static_cast<long long>(contacts != nullptr ? contacts->GetPlayerDamageTaken() : 0),
              contacts != nullptr ? contacts->GetPlayerHitsTaken() : 0u);
    LogPrintf(GetLog(), "Damage Collision : %u units thrown back by a blow, at %.1f a frame on average\n",
              contacts != nullptr ? contacts->GetKnockBackCount() : 0u,
              contacts != nullptr && contacts->GetKnockBackCount() > 0
                  ? contacts->GetKnockBackSpeedSum() / static_cast<double>(contacts->GetKnockBackCount())
                  : 0.0);
    LogPrintf(GetLog(), "Damage Collision : %u body pushes between units\n",
              actions != nullptr ? actions->m_damage.GetBodyPushCount() : 0u);
    LogPrintf(GetLog(), "Damage Collision : player 0's special attacks landed %u hits for %lld damage\n",
              contacts != nullptr ? contacts->GetPlayerSpecialHitCount() : 0u,
              static_cast<long long>(contacts != nullptr ? contacts->GetPlayerSpecialDamage() : 0));
    LogPrintf(GetLog(), "Unit Sorter : %u actors given to near units, %u taken back from far ones\n", g_sceneSorterHooks.GetGivenCount(),
              g_sceneSorterHooks.GetReleasedCount());
    if (const CAlgManager* ai = CAlgManager::GetInstance()) ai->LogThinks();
    const SRewardDropCounts drops = GetRewardDropCounts();
    LogPrintf(GetLog(), "Battle Rewards : %u money drops thrown as %u coins, %u item drops, %u rewards granted at once\n",
              drops.moneyDrops, drops.coins, drops.itemDrops, drops.grantedAtOnce);
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CBattle* battle = CBattle::GetInstance();
    if (players == nullptr || battle == nullptr) return;
    for (std::uint32_t p = 0; p < players->GetPlayerCount(); ++p) {
        const CArmy* unit = battle->GetArmyOrNull(players->GetPlayerArmy(p, 0));
        const Vector4 at = unit != nullptr ? unit->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
        LogPrintf(GetLog(), "Battle Players : player %u felled %u enemies, hit points %d of %d, %u deaths, at (%.0f, %.0f), height %.1f\n",
                  p, players->GetDefeatCount(p), unit != nullptr ? unit->GetHp() : 0, unit != nullptr ? unit->GetMaxHp() : 0,
                  players->GetPlayerDeaths(p), at.x, at.z, at.y);
        LogPrintf(GetLog(), "Battle Players : player %u's unit regained %d hit points\n", p,
                  GetArmyHpRegained(players->GetPlayerArmy(p, 0)));
    }
}

void FreezeSceneAiArmies() {
    if (Systems().actionWorld != nullptr) Systems().actionWorld->FreezeAlgArmies();
}

void ThawSceneAiArmies() {
    if (Systems().actionWorld != nullptr) Systems().actionWorld->ThawAlgArmies();
}

void ApplySorterResults() {
    if (CArmyUnitSorter* sorter = Systems().sorter.get()) sorter->ApplyResults(g_sceneSorterHooks);
}

void KickSorter() {
    if (CArmyUnitSorter* sorter = Systems().sorter.get()) sorter->Kick();
}

void WaitSorter() {
    if (CArmyUnitSorter* sorter = Systems().sorter.get()) sorter->WaitIdle();
}

CArmyUnitSorter* GetSceneSorter() { return Systems().sorter.get(); }

void ResetSceneForRetry() {
    StartStage();
    if (CBattle* battle = CBattle::GetInstance(); battle != nullptr && Systems().combat) {
        RebuildBattleCollisionBroadPhase();
        battle->Restart();
        // The lost try's sort results name units and actors the restart replaced.
        if (CArmyUnitSorter* sorter = Systems().sorter.get()) {
            sorter->WaitIdle();
            sorter->Reset();
        }
    }
}

} // namespace battle_main
