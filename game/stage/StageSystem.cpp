// The order of the stage's singletons is the whole point of this file: creation and
// load go down the table, teardown comes back up it, and each singleton that has not
// been built yet (the resource, object and marker managers come with their own work)
// is a null static whose steps are skipped.
#include "game/stage/StageSystem.h"
#include "game/stage/StageQueries.h"

#include "game/action/core/ActionRenderManager.h"
#include "game/action/core/ActionStage.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/stage/GimmickBreakGate.h"
#include "game/stage/GimmickLinkedHits.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/GimmickStateImage.h"
#include "game/stage/StageActionAdapter.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageClothSlots.h"
#include "game/stage/StageEnvMapSet.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageEnvironmentDraw.h"
#include "engine/environment/GrassShader.h"
#include "game/stage/StageGrass.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/stage/StageJobQueue.h"
#include "game/stage/StageMarkerList.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageObjectDraw.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageResourceManager.h"
#include "game/stage/StageTexturePool.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageModelObject.h"
#include "game/stage/CommonShaderSet.h"
#include "game/stage/StageHeightFog.h"
#include "game/stage/StageShaderSlots.h"
#include "game/stage/StageShadowReceiving.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainShader.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

static void NoteStreamedBodies(const CStageObjectManager* objects);
static void LogStreamedBodies(const CStageObjectManager* objects);

namespace {

CStageManager* g_systemManager = nullptr;
// Terrain draws of the loaded stage (under the terrain draw lock).
std::uint64_t g_terrainDraws = 0;
bool g_commonShadersLogged = false;
// The gimmicks' states as the stage's first start left them; every later start (a retry)
// puts them back, so a worn wall, a sailed ship or a pulled lever is as it was when the
// battle began. One image a stage, taken anew after each load.
std::uint8_t g_startStates[kGimmickStateBytes];
bool g_startStatesTaken = false;
// Held by the terrain's draw and around the manager's readiness: a load or unload never
// runs under a draw of the terrain it replaces.
std::mutex g_terrainDrawLock;
CStageActionAdapter g_stageActions;
bool g_standaloneEnvironment = false;
// Bit 30 of the battle environment's flags: a view draws characters only.
constexpr std::uint64_t kCharactersOnlyFlag = 0x40000000u;

bool DrawsStage() { return (GetBattleEnvFlags() & kCharactersOnlyFlag) == 0; }
// The stencil value the ground, the grass and the objects write into the G-buffer pass.
constexpr std::uint8_t kGroundStencil = 1;
// The common set's slot whose shader the placed objects draw with.
constexpr std::uint32_t kStandardObjectSlot = 0;

// The frame buffer the step records into and the one the draw took (the render manager's);
// one buffer for both without a render manager.
std::uint32_t StepFrameBuffer() {
    const IActionRenderManager* manager = GetActionRenderManager();
    return manager != nullptr ? manager->GetUpdateIndex() % kStageFrameBuffers : 0u;
}
std::uint32_t DrawFrameBuffer() {
    const IActionRenderManager* manager = GetActionRenderManager();
    return manager != nullptr ? manager->GetDrawIndex() % kStageFrameBuffers : 0u;
}

// Each view's camera as the step that recorded a frame buffer left it: the draws of the
// terrain, sky, sea and grass read the copy of the buffer they draw, never the view the
// next step is moving nor the camera of a step recorded after it.
std::mutex g_drawCameraLock;
fzgl::CCamera g_drawCameras[kStageFrameBuffers][CStageEnvSystem::kViews];
bool g_hasDrawCamera[kStageFrameBuffers][CStageEnvSystem::kViews] = {};

// The deferred renderer's rain question, asked while it draws a frame buffer.
bool StageRainsInDrawnFrame() { return IsStageEnvRaining(DrawFrameBuffer()); }

bool TakeDrawCamera(std::uint32_t view, fzgl::S_CAMERA* out) {
    const std::uint32_t buffer = DrawFrameBuffer();
    std::lock_guard<std::mutex> lock(g_drawCameraLock);
    if (view >= CStageEnvSystem::kViews || !g_hasDrawCamera[buffer][view]) return false;
    *out = g_drawCameras[buffer][view];
    return true;
}

// Towards the sun of a set's light 0 (elevation and azimuth in degrees).
Vector4 TowardsSun(const SStageEnvParam& set) {
    constexpr float kDegrees = 3.14159265f / 180.0f;
    const float e = set.F(SStageEnvParam::kLights + 16) * kDegrees, a = set.F(SStageEnvParam::kLights + 20) * kDegrees;
    return {std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a), 0.0f};
}

// The sun the sky is lit by. A night's key light is the moon's, high over the field: taken
// for the sun, it would light the whole dome as by day (its glow and daylight detail, then
// raised by the night's exposure into a grey overcast). As the stars come in the sky's sun
// sinks as far under the horizon as that light stands over it.
Vector4 SkySunOf(const SStageEnvParam& set, float starFade) {
    Vector4 sun = TowardsSun(set);
    sun.y *= 1.0f - 2.0f * std::clamp(starFade, 0.0f, 1.0f);
    return sun;
}

// Archive file 172: item 0 an area file whose first parameter set becomes the other
// set, item 1 the alternate environment map's image. A missing or short package leaves
// both as they were.
constexpr std::int32_t kOtherEnvironmentFile = 172;

void LoadOtherEnvironment() {
    CStageEnvSystem* env = GetStageEnvSystem();
    CStageEnvMapSet* maps = GetStageEnvMapSet();
    if (env == nullptr && maps == nullptr) return;
    const std::uint32_t size = GetArchiveFileSize(kOtherEnvironmentFile);
    if (size == 0) return;
    std::vector<std::uint8_t> bytes(size);
    if (ReadArchiveFile(kOtherEnvironmentFile, bytes.data(), 0, size, nullptr) == nullptr) return;
    CPackedContainer package;
    (void)package.Attach(0, bytes.data(), bytes.size());
    if (package.GetCountHeld() < 1) return;
    if (const std::uint8_t* sets = CStageAreaData::FindParamSets(package.GetItem(0), package.GetItemSize(0));
        env != nullptr && sets != nullptr) {
        env->ReadOtherParamSet(sets);
        LogPrintf(GetLog(), "Stage Env : the other environment read from file %d\n", kOtherEnvironmentFile);
    }
    if (maps != nullptr && package.GetCountHeld() > 1 && package.GetItemSize(1) != 0)
        (void)SetStageEnvMap(maps, package.GetItem(1), package.GetItemSize(1), CStageEnvMapSet::kAlternateMap);
}

} // namespace

void CreateStageSystem() {
    // 1. Area data.
    if (CStageAreaData* area = CreateStageAreaData(); area != nullptr && !area->Setup())
        LogPrintf(GetLog(), "Stage : the area data could not be set up\n");
    // 2. Environment system.
    if (CreateStageEnvSystem()) GetStageEnvSystem()->SetArea(GetStageAreaData());
    SetStageWeatherEffect2Query(&StageRainsInDrawnFrame);
    // 3. The common shader set, whose ocean slot is made by the environment's creator.
    RegisterStageEnvironmentShaderCreators();
    if (CreateCommonShaderSet() && !GetCommonShaderSet()->Setup())
        LogPrintf(GetLog(), "Stage : the common shader set could not be set up\n");
    // 4. Stage manager (with its env-map set and gimmick manager).
    if (g_systemManager == nullptr) g_systemManager = new (std::nothrow) CStageManager;
    if (g_systemManager != nullptr && !g_systemManager->Setup())
        LogPrintf(GetLog(), "Stage : the stage manager could not be set up\n");
    // The actors and the AI ask the stage's queries from here on.
    SetActionStage(&g_stageActions);
    if (const CStageAreaData* area = GetStageAreaData()) {
        SetStageAreaGrids(area->GetGrids());
        SetStageZones(&GetStageZoneQueries());
    }
    // 5. The resource manager (its heap, tables and the job queue).
    CStageResourceManager::Create();
    if (CStageResourceManager* resources = GetStageResourceManager(); resources != nullptr && !resources->Initialize())
        LogPrintf(GetLog(), "Stage : the stage resource manager could not be set up\n");
    // 6. The object manager (its arena); 7. the marker list with its block.
    if (!CStageObjectManager::Create()) LogPrintf(GetLog(), "Stage : the stage object manager could not be made\n");
    CStageMarkerList::Create();
    if (CStageMarkerList::Get() == nullptr) LogPrintf(GetLog(), "Stage : the marker list could not be made\n");
}

void DestroyStageSystem() {
    // The start image belongs to the stage system that took it: the next system's first
    // start takes its own.
    g_startStatesTaken = false;
    CStageMarkerList::Destroy();
    ReleaseStageObjectDraws();
    CStageObjectManager::Destroy();
    CStageResourceManager::Destroy();
    // The sky, sea, grass and wind go with the environment, before the common shader set
    // whose sea shader the ocean draws with.
    ReleaseStageEnvironmentDraws();
    DestroyCommonShaderSet();
    if (GetStageAreaData() != nullptr && GetStageAreaGrids() == GetStageAreaData()->GetGrids())
        SetStageAreaGrids(nullptr);
    if (GetStageZones() == &GetStageZoneQueries()) SetStageZones(nullptr);
    // The manager's destructor uninstalls the actor stage together with itself.
    delete g_systemManager;
    g_systemManager = nullptr;
    SetActionStage(nullptr);
    SetStageWeatherEffect2Query(nullptr);
    DestroyStageEnvSystem();
    DestroyStageAreaData();
}

bool LoadStage(std::int32_t stageId) {
    g_startStatesTaken = false;
    CStageAreaData* area = GetStageAreaData();
    const char* failed = nullptr;
    // 1. Area data; 2. common shader set; 3. environment system (its parameter sets
    // come with it).
    if (area == nullptr || !area->Load(stageId)) failed = "area data";
    if (CommonShaderSet* shaders = GetCommonShaderSet(); failed == nullptr && shaders != nullptr) {
        if (!shaders->Load()) failed = "common shader set";
        else if (!g_commonShadersLogged) {
            g_commonShadersLogged = true;
            LogPrintf(GetLog(), "Stage : common shader set: %u of %u shaders made from file %u\n",
                      shaders->CountShaders(), CommonShaderSet::kSlots, CommonShaderSet::kFileId);
        }
    }
    // 4. Stage manager: the terrain package, whose heightfield is the ground.
    if (failed == nullptr && g_systemManager != nullptr) {
        g_systemManager->SetPlane(0.0f);
        // The stage's grass flag comes with its area (the environment system's flags).
        const CStageEnvSystem* env = GetStageEnvSystem();
        g_systemManager->SetEnvironmentFlags(env != nullptr ? env->GetFlags() : 0u);
        if (!g_systemManager->Load(stageId)) failed = "terrain package";
        const CStageGrass* grass = g_systemManager->GetGrass();
        SetStageEnvironmentGrassCells(failed == nullptr && grass != nullptr ? grass->GetPlacedCells() : 0u);
        std::lock_guard<std::mutex> lock(g_terrainDrawLock);
        g_systemManager->SetReady(failed == nullptr);
    }
    // 5. The resource manager: the stage's collision file, then its model package.
    CStageResourceManager* resources = GetStageResourceManager();
    if (failed == nullptr && resources != nullptr && !resources->Load(static_cast<std::uint32_t>(stageId)))
        failed = "stage models";
    // 6. The object manager: the stage's placed groups and their objects; 7. the texture
    // pool is given to its model slots (none until they exist); 8. the battle's marker
    // points; 9. the preset row is taken at the stage's start.
    CStageObjectManager* objects = GetStageObjectManager();
    if (failed == nullptr && objects != nullptr && !objects->Load(stageId)) failed = "stage objects";
    bool poolLoaded = false;
    if (failed == nullptr && objects != nullptr) poolLoaded = objects->LoadTexturePool(static_cast<std::uint32_t>(stageId));
    CStageMarkerList* markers = CStageMarkerList::Get();
    if (failed == nullptr && markers != nullptr) markers->Load();
    // 10. The other environment.
    if (failed == nullptr) LoadOtherEnvironment();
    if (failed != nullptr) {
        LogPrintf(GetLog(), "Stage : stage %d not loaded: the %s failed\n", stageId, failed);
        return false;
    }
    LogPrintf(GetLog(), "Stage : stage %d loaded: %u x %u cells, %u walls, %u zones\n", stageId, area->GetWidth(),
              area->GetHeight(), area->GetWalls().GetCount(), area->GetZones().CountZones());
    if (resources != nullptr)
        LogPrintf(GetLog(), "Stage : stage %d models: %u in group 0, %u in all groups, %u collision records, %u motions\n",
                  stageId, resources->GetGroupModelCount(0), resources->GetUsedModelEntries(),
                  resources->GetCollisionCount(), resources->CountMotions());
    if (objects != nullptr)
        LogPrintf(GetLog(), "Stage : stage %d objects: %u groups, %u objects, %u gimmicks, %llu of %llu arena bytes\n",
                  stageId, objects->GetGroupCount(), objects->GetObjectCount(),
                  CGimmickManager::Instance() != nullptr ? CGimmickManager::Instance()->GetCount() : 0u,
                  static_cast<unsigned long long>(objects->GetArenaUsed()),
                  static_cast<unsigned long long>(CStageObjectManager::kArenaBytes));
    if (CGimmickManager* gimmicks = CGimmickManager::Instance()) {
        const CGimmickManager::SCreationCounts counts = gimmicks->GetCreationCounts();
        LogPrintf(GetLog(), "Stage Gimmicks : %u placements, %u created, %u without a creator\n", counts.placements,
                  counts.created, counts.withoutCreator);
        LogPrintf(GetLog(), "Stage Gimmicks : stage %d heap: %llu of %llu bytes\n", stageId,
                  static_cast<unsigned long long>(gimmicks->GetHeapUsed()),
                  static_cast<unsigned long long>(CGimmickManager::kHeapBytes));
    }
    if (const CStageTexturePool* pool = resources != nullptr ? resources->GetTexturePool() : nullptr)
        LogPrintf(GetLog(), "Stage : stage %d texture pool: %s, %u of %u slots made, %u used by %u objects\n",
                  stageId, poolLoaded ? "read" : "not read", pool->CountCreatedSlots(), CStageTexturePool::kSlots,
                  pool->CountSlotsInUse(), objects != nullptr ? objects->CountPoolTextures() : 0u);
    if (markers != nullptr)
        LogPrintf(GetLog(), "Stage : stage %d markers: %d of %u points active\n", stageId, CStageMarkerList::GetCount(),
                  CStageMarkerList::kPoints);
    if (const CStageEnvSystem* env = GetStageEnvSystem())
        LogPrintf(GetLog(), "Stage Env : stage %d: time %s, weather %s, %u point lights, %u spot lights\n", stageId,
                  area->GetHeaderU16(28) != 0 ? "cycles" : "held", area->GetHeaderU16(30) != 0 ? "rolls" : "held",
                  env->GetPointLightCount(), env->GetSpotLightCount());
    return true;
}

void UnloadStage() {
    g_startStatesTaken = false;
    if (CStageObjectManager* objects = GetStageObjectManager()) {
        LogStreamedBodies(objects);
        objects->Unload();
    }
    if (CStageResourceManager* resources = GetStageResourceManager()) resources->Unload();
    if (CommonShaderSet* shaders = GetCommonShaderSet()) shaders->Unload();
    if (g_systemManager != nullptr) {
        {
            std::lock_guard<std::mutex> lock(g_terrainDrawLock);
            g_systemManager->SetReady(false);
            // The next stage logs its own first terrain draw.
            g_terrainDraws = 0;
        }
        SetStageEnvironmentGrassCells(0);
        g_systemManager->Unload();
    }
    if (CStageAreaData* area = GetStageAreaData()) area->Unload();
}

bool FinishStageObjectLoad() {
    if (CStageObjectManager* objects = GetStageObjectManager(); objects != nullptr && objects->IsLoaded())
        (void)objects->ReadyObjects();
    return true;
}

namespace {

// The most bodies the objects held at once in this stage, for its closing log line.
std::uint32_t g_mostObjectBodies = 0;
// Whether this stage's first drawn objects were logged (set on the drawing thread).
std::atomic<bool> g_objectsDrawLogged{false}, g_farObjectsDrawLogged{false}, g_waterObjectsDrawLogged{false};

}

static void NoteStreamedBodies(const CStageObjectManager* objects) {
    const std::uint32_t bodies = objects->CountBodies();
    if (bodies > g_mostObjectBodies) {
        if (g_mostObjectBodies == 0)
            LogPrintf(GetLog(), "Stage : objects streamed: %u collision bodies near the eye\n", bodies);
        g_mostObjectBodies = bodies;
    }
}

static void LogStreamedBodies(const CStageObjectManager* objects) {
    ClearStageObjectFrames();
    const SStageObjectDrawTotals totals = GetStageObjectDrawTotals();
    if (objects->IsLoaded())
        LogPrintf(GetLog(),
                  "Stage : objects unloaded: at most %u collision bodies streamed, %u held; %llu views chose %llu "
                  "objects, %llu entries drawn in %llu views\n",
                  g_mostObjectBodies, objects->CountBodies(), static_cast<unsigned long long>(totals.recordedViews),
                  static_cast<unsigned long long>(totals.chosenObjects), static_cast<unsigned long long>(totals.drawnEntries),
                  static_cast<unsigned long long>(totals.drawnViews));
    if (objects->IsLoaded())
        LogPrintf(GetLog(), "Stage : break pieces: %llu chosen by the views, %llu listed as shadow casters\n",
                  static_cast<unsigned long long>(totals.piecesChosen),
                  static_cast<unsigned long long>(totals.piecesCasting));
    if (const CStageResourceManager* resources = GetStageResourceManager(); resources != nullptr && objects->IsLoaded())
        LogPrintf(GetLog(), "Stage : instanced objects: %u instance sets, %llu copies drawn through them\n",
                  resources->GetInstanceSetCount(), static_cast<unsigned long long>(totals.instancedCopies));
    if (objects->IsLoaded()) {
        SStageDeckGround decks[kStageDecksTallied];
        const std::uint32_t deckCount = GetStageDeckGrounds(decks, kStageDecksTallied);
        for (std::uint32_t i = 0; i < deckCount; ++i) {
            const SStageDeckGround& deck = decks[i];
            const SStageObject* o = objects->GetObject(static_cast<std::uint32_t>(deck.object));
            const auto boxX = [](float v) { return static_cast<int>(std::lround(std::fmax(std::fmin(v, 1.0e9f), -1.0e9f))); };
            LogPrintf(GetLog(),
                      "Stage : ground on object deck %d (box x %d..%d): %u answers over x %d..%d, up to %d above the "
                      "terrain, at most %d off the deck's top\n",
                      deck.object, o != nullptr ? boxX(o->worldBoxMin.x) : 0, o != nullptr ? boxX(o->worldBoxMax.x) : 0,
                      deck.answers, deck.lowX, deck.highX, deck.mostAbove, deck.mostOffTop);
        }
        if (const std::uint32_t untallied = GetStageUntalliedDeckAnswers(); untallied != 0)
            LogPrintf(GetLog(), "Stage : ground on object decks: %u answers from decks past the first %u\n", untallied,
                      kStageDecksTallied);
        const CStageClothSlots* cloth = objects->GetClothSlots();
        LogPrintf(GetLog(),
                  "Stage : cloth: %u slots in use, %llu updates stepped in winds up to %.0f cm/s, %llu cloth objects "
                  "drawn, %llu sheets drawn from their particles\n",
                  cloth != nullptr ? cloth->GetSlotsInUse() : 0u,
                  static_cast<unsigned long long>(cloth != nullptr ? cloth->GetSteppedUpdates() : 0u),
                  static_cast<double>(cloth != nullptr ? cloth->GetStrongestWind() : 0.0f),
                  static_cast<unsigned long long>(totals.clothDraws), static_cast<unsigned long long>(totals.sheetsDrawn));
        const CStageObjectManager::SHitTotals hits = objects->GetHitTotals();
        LogPrintf(GetLog(), "Stage : object hits: %u hits and %u touches delivered to gimmicks, %u dropped\n", hits.hits,
                  hits.touches, hits.dropped);
    }
    ResetStageDeckGround();
    ResetStageObjectDrawTotals();
    g_mostObjectBodies = 0;
    g_objectsDrawLogged = g_farObjectsDrawLogged = g_waterObjectsDrawLogged = false;
}

bool StartStageGimmicks() {
    // The object manager's stream pass comes first: the hulls and what else keeps its
    // collision everywhere, and the objects near the eyes, stand in the collision world
    // (its broad phase rebuilt, as no battle step has run yet) before the set-up places
    // the scenario's units on the ground, a ship's deck among it. Every gate of the
    // lookup table is then asked for state 0.
    if (CStageObjectManager* objects = GetStageObjectManager()) {
        objects->StreamFromViews();
        RebuildBattleCollisionBroadPhase();
    }
    if (CGimmickManager* gimmicks = CGimmickManager::Instance())
        for (std::uint32_t i = 0; i < CGimmickManager::kGates; ++i)
            if (CGimmickBasic* gimmick = gimmicks->GetGate(i)) (void)gimmick->RequestState(0);
    return true;
}

void RefreshStageTextureBindings() {}
screenspace::SStagePermits GetStageRenderPermits() {
    screenspace::SStagePermits permits;
    const CStageAreaData* area = GetStageAreaData();
    if (area == nullptr || !area->IsLoaded()) return permits;
    permits.exists = true;
    permits.reflection = area->GetHeaderU16(kAreaReflectionPermit);
    permits.occlusion = area->GetHeaderU16(kAreaOcclusionPermit);
    permits.propagationInhibited = area->GetHeaderU16(kAreaPropagationInhibit);
    return permits;
}

// The view's switch to the stage: the renderer learns the stage's screen-space switches
// before it applies the view (the view's tuning follows with each frame's record).
void BeginStageView(std::uint32_t /*view*/) { SetDeferredRendererStage(GetStageRenderPermits()); }
void EndStageViews() {}
void DetachDynamicModelTexture() {}
void StartStagePlay() {}
void StopStagePlay() {}
static void KeepOrRestoreStartStates(CGimmickManager& gimmicks) {
    if (!g_startStatesTaken) {
        g_startStatesTaken = SaveAllStates(gimmicks, g_startStates);
        LogPrintf(GetLog(), g_startStatesTaken ? "Stage Gimmicks : start states of %u gimmicks kept\n"
                                               : "Stage Gimmicks : start states of %u gimmicks not kept (a kind past its room)\n",
                  gimmicks.GetCount());
        return;
    }
    const bool restored = LoadAllStates(gimmicks, g_startStates);
    LogPrintf(GetLog(), "Stage Gimmicks : %u gimmicks %s\n", gimmicks.GetCount(),
              restored ? "back to their start states" : "kept as started (their start image does not match)");
}

void StartStage() {
    StartStageEnvironmentDraws();
    if (CStageObjectManager* objects = GetStageObjectManager()) objects->Start();
    if (CGimmickManager* gimmicks = CGimmickManager::Instance()) {
        gimmicks->StartAll();
        KeepOrRestoreStartStates(*gimmicks);
    }
    if (CStageResourceManager* resources = GetStageResourceManager()) resources->BindGroupModelShaders();
    // Every start puts the battle back on the time and weather of its set-up's preset
    // row of the area header (row 0 without a battle environment or for an index
    // outside the table).
    const CStageAreaData* area = GetStageAreaData();
    if (CStageEnvSystem* env = GetStageEnvSystem(); env != nullptr && area != nullptr && area->IsLoaded()) {
        const CBattleEnv* battle = CBattleEnv::GetInstance();
        const std::int32_t preset = battle != nullptr ? battle->GetSetup().environmentPreset : 0;
        env->SetTimeWeatherRow(area->GetPresetRow(preset >= 0 && preset <= 7 ? static_cast<std::uint32_t>(preset) : 0u));
    }
}

void StepStage(float dt) {
    CStageJobQueue::Update();
    // The objects' clocks and stream timer; the pass runs once the timer is out.
    if (CStageObjectManager* objects = GetStageObjectManager()) {
        objects->Update(dt);
        objects->StreamFromViews();
        NoteStreamedBodies(objects);
    }
    if (g_systemManager != nullptr) g_systemManager->UpdateGimmicks(dt);
    // The step composes both views' environment and hands it to the light manager on
    // the same thread that steps the lights.
    if (CStageEnvSystem* env = GetStageEnvSystem()) {
        // A time of day forced from outside the step takes the paragraph command's path.
        if (const STG_TIME_ID time = TakeRequestedStageTimeOfDay(); time >= 0) SetStageTimeOfDay(time);
        env->Update(dt);
        StepStageEnvironmentDraws(dt);
        // The stage's cloth moves in view 0's wind as the step just left it.
        if (CStageObjectManager* objects = GetStageObjectManager(); objects != nullptr && objects->IsLoaded()) {
            Vector4 wind{0.0f, 0.0f, 0.0f, 0.0f};
            GetStageWindVector(&wind, 0);
            objects->StepCloth(dt, wind);
        }
        // The night's stars as the time of day leaves them (a sky built later takes them too).
        SetStageEnvironmentStars(env->IsSkyNight(), env->GetStarFade());
        for (std::uint32_t view = 0; view < CStageEnvSystem::kViews; ++view) ApplyStageEnvView(view);
        // The winds are stepped as the frame is recorded, through the cameras it records.
        const std::uint32_t buffer = StepFrameBuffer();
        fzgl::S_CAMERA cameras[CStageEnvSystem::kViews];
        const fzgl::S_CAMERA* shown[CStageEnvSystem::kViews] = {};
        {
            std::lock_guard<std::mutex> lock(g_drawCameraLock);
            for (std::uint32_t view = 0; view < CStageEnvSystem::kViews; ++view) {
                if (!g_hasDrawCamera[buffer][view]) continue;
                cameras[view] = g_drawCameras[buffer][view];
                shown[view] = &cameras[view];
            }
        }
        RecordStageEnvironmentFrame(buffer, shown);
        RecordStageObjectFrame(buffer, shown, CStageEnvSystem::kViews);
    }
}

void StepStageViews() {}
void DeliverStageObjectHits() {
    if (CStageObjectManager* objects = GetStageObjectManager()) objects->DeliverHits();
    (void)DeliverLinkedGimmickHits();
}
void FinishStageGimmickLogs() {
    const CGimmickManager* manager = CGimmickManager::Instance();
    if (manager == nullptr) return;
    for (std::uint32_t slot = 0; slot < CGimmickManager::kGimmicks; ++slot) {
        CGimmickBasic* gimmick = manager->GetGimmick(slot);
        if (auto* ship = dynamic_cast<CGimmickMoveShip*>(gimmick)) ship->FinishTrackLog();
        else if (auto* gate = dynamic_cast<CGimmickAllBreakGate*>(gimmick)) gate->FinishStep();
    }
}
void MarkStandingGatesCells() {
    const CGimmickManager* manager = CGimmickManager::Instance();
    if (manager == nullptr) return;
    for (std::uint32_t slot = 0; slot < CGimmickManager::kGimmicks; ++slot)
        if (auto* gate = dynamic_cast<CGimmickAllBreakGate*>(manager->GetGimmick(slot)); gate != nullptr && gate->IsIntact(gate->state))
            gate->MarkBlockedCells(true);
}
void UpdateStageObjectView(std::uint32_t /*view*/) {}
void UpdateStageTerrainView(std::uint32_t /*view*/) {}
void UpdateStageTerrainLightView(std::uint32_t /*view*/) {}
void WaitStageSkyIdle(std::uint32_t /*view*/) { WaitStageEnvironmentIdle(); }
void RegisterStageDisplayLists(std::uint32_t view) { RegisterStageObjectSlots(StepFrameBuffer(), view); }
void ApplyStageEnvView(std::uint32_t view) {
    CStageEnvSystem* env = GetStageEnvSystem();
    if (env == nullptr) return;
    env->ApplyToRenderer(view);
    env->RecordDrawView(view, StepFrameBuffer());
    if (const CViewManager* views = CViewManager::Get(); views != nullptr && view < CStageEnvSystem::kViews) {
        // Rebuilt from the view's eye, target and lens as every other draw of the frame
        // builds its camera, so that all of them share one projection and one depth.
        const CView& source = *views->GetView(view);
        const std::uint32_t buffer = StepFrameBuffer();
        std::lock_guard<std::mutex> lock(g_drawCameraLock);
        fzgl::CCamera& camera = g_drawCameras[buffer][view];
        camera.Set(source.eye, source.target, Vector4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, source.fieldOfView,
                   source.nearDistance, source.farDistance, source.aspect, 0);
        camera.Update(true, true);
        g_hasDrawCamera[buffer][view] = true;
    }
    const SStageEnvParam& set = env->GetViewRecord(view).env;
    // The sky darkens with the field under the scene director's light.
    const float dim = GetSceneEnvironmentDim(view);
    const Vector4 sunColour{set.F(SStageEnvParam::kLights) * dim, set.F(SStageEnvParam::kLights + 4) * dim,
                            set.F(SStageEnvParam::kLights + 8) * dim, 1.0f};
    ApplyStageEnvironmentView(view, set, SkySunOf(set, env->IsSkyNight() ? env->GetStarFade() : 0.0f), sunColour, dim);
}

// The terrain of the view, selected and drawn in one go on the drawing thread through
// the view's camera (the draw lock keeps a load or unload away meanwhile); the main
// pass's shader is terrain slot 0's.
void DrawStageTerrainWith(std::uint32_t view, std::uint32_t slot, std::uint32_t mode) {
    std::lock_guard<std::mutex> lock(g_terrainDrawLock);
    CStageManager* stage = g_systemManager;
    // The step's copy of the view's camera, as the sky, sea and grass draw through: the view
    // itself is the next step's to move meanwhile.
    fzgl::CCamera viewCamera;
    bool hasCamera = false;
    {
        const std::uint32_t buffer = DrawFrameBuffer();
        std::lock_guard<std::mutex> cameraLock(g_drawCameraLock);
        if (view < CStageEnvSystem::kViews && g_hasDrawCamera[buffer][view]) {
            viewCamera = g_drawCameras[buffer][view];
            hasCamera = true;
        }
    }
    const StageShaderSlot* shaderSlot = stage != nullptr ? stage->GetTerrainShaderSlot(slot) : nullptr;
    fzgl::CShaderStateManager* state = fzgl::CShaderStateManager::GetInstance();
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (stage == nullptr || !stage->IsReady() || stage->GetTerrain() == nullptr || !hasCamera ||
        shaderSlot == nullptr || shaderSlot->shader == nullptr || state == nullptr || device == nullptr)
        return;
    stage->UpdateTerrainView(view, viewCamera);
    fzgl::S_SCENE_VIEW_BLOCK scene;
    scene.m_camera = &viewCamera;
    // The main pass and the plain pass (whose writer keeps the sun's share in the
    // G-buffer) receive the sun's shadow; the shader-only pass does not.
    std::optional<CStageShadowReceiving> receiving;
    if (mode == 0) receiving.emplace(view, scene, state);
    state->SetSceneContext(&scene);
    fzgl::RecordDepthTest(device, true);
    fzgl::RecordDepthWrite(device, true);
    fzgl::RecordCullMode(device, 1);
    stage->BindMaps();
    stage->DrawTerrain(view, static_cast<fzgl::CTerrainShaderBase*>(shaderSlot->shader), mode);
    stage->UnbindMaps();
    receiving.reset();
    state->SetSceneContext(nullptr);
    ++g_terrainDraws;
    if (g_terrainDraws == 1)
        LogPrintf(GetLog(), "Stage : terrain drawn in view %u: %u patches, %u draws\n", view,
                  stage->GetTerrainViewPatches(view), stage->GetTerrain()->GetLastDrawCalls());
}

// The draw frame's deferred-renderer values and rain of the view, before its passes.
void PrepareStageEnvView(std::uint32_t view) { ApplyStageEnvDrawView(view, DrawFrameBuffer()); }
void DrawStageTerrainToWorkTarget(std::uint32_t /*view*/) {}
void DrawStageTerrain(std::uint32_t view) { DrawStageTerrainWith(view, 0, 0); }
void DrawStageTerrainShaderOnly(std::uint32_t view) { DrawStageTerrainWith(view, 2, 1); }
void DrawStageTerrainPlain(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr || !DrawsStage()) return;
    // The ground's pixels are the deferred shading's first class.
    ApplyStageStencilWrite(device, 1, kGroundStencil);
    DrawStageTerrainWith(view, 1, 0);
    ApplyStageStencilWrite(device, 0, 0);
}
void DrawStageObjectsWith(std::uint32_t view, EStageObjectPass pass, fzgl::CShader* writer, std::uint8_t stencil);
void DrawStageSkyBackground(std::uint32_t view) {
    // The far objects stand in front of the sky, which fills what is left around them.
    // With the deferred renderer the shading that follows would cover them wherever the
    // ground lies behind them: they are drawn over the shaded frame against its depth.
    if (DrawsStage() && !StageGroundDrawsDeferred()) DrawStageObjectsWith(view, EStageObjectPass::kFar, nullptr, 0);
    if (fzgl::S_CAMERA camera; TakeDrawCamera(view, &camera)) DrawStageEnvironmentSky(view, camera);
}
void DrawStageSkyClouds(std::uint32_t view) {
    if (fzgl::S_CAMERA camera; TakeDrawCamera(view, &camera)) DrawStageEnvironmentClouds(view, camera);
}
// One pass over the view's objects with the common set's standard shader, or with
// `writer` in its place writing `stencil` (0: none).
void DrawStageObjectsWith(std::uint32_t view, EStageObjectPass pass, fzgl::CShader* writer, std::uint8_t stencil) {
    fzgl::S_CAMERA camera;
    if (!TakeDrawCamera(view, &camera)) return;
    std::lock_guard<std::mutex> lock(g_terrainDrawLock);
    if (g_systemManager == nullptr || !g_systemManager->IsReady()) return;
    // The pre-lit objects' ambient is the first colour of the frame's environment record.
    if (const CRenderManager* frames = GetDeferredRendererFrameSource()) (void)frames->ApplyPreLightColor(view, 0);
    const std::uint32_t drawn = DrawStageObjectPass(pass, view, DrawFrameBuffer(), camera, writer, stencil);
    const CStageObjectManager* objects = GetStageObjectManager();
    const std::uint32_t placed = objects != nullptr ? objects->GetObjectCount() : 0u;
    if (drawn == 0) return;
    if ((pass == EStageObjectPass::kMain || pass == EStageObjectPass::kDepth) && !g_objectsDrawLogged.exchange(true))
        LogPrintf(GetLog(), "Stage : objects drawn in view %u%s: %u entries of %u placed objects\n", view,
                  writer != nullptr ? " into the G-buffer" : "", drawn, placed);
    if (pass == EStageObjectPass::kFar && !g_farObjectsDrawLogged.exchange(true))
        LogPrintf(GetLog(), "Stage : far objects drawn in view %u: %u entries\n", view, drawn);
    if (pass == EStageObjectPass::kWater && !g_waterObjectsDrawLogged.exchange(true))
        LogPrintf(GetLog(), "Stage : water and blended objects drawn in view %u: %u entries\n", view, drawn);
}
void DrawStageObjectsMain(std::uint32_t view) { DrawStageObjectsWith(view, EStageObjectPass::kMain, nullptr, 0); }
void DrawStageObjectsWater(std::uint32_t view) {
    if (DrawsStage()) DrawStageObjectsWith(view, EStageObjectPass::kWater, nullptr, 0);
}
// The G-buffer pass's objects: the standard shader's G-buffer writer in place of every
// material, the stage's stencil class (the second pre-pass, with the cascade, is the
// reflective shadow maps' and draws nothing yet).
void DrawStageObjectsPrepass(std::uint32_t view, bool withCascade) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    fzgl::CShader* writer = GetGBufferWriter(CommonShaderSet::SlotShaderId(kStandardObjectSlot));
    if (withCascade || device == nullptr || writer == nullptr || !DrawsStage() || !StageGroundDrawsDeferred()) return;
    DrawStageObjectsWith(view, EStageObjectPass::kDepth, writer, kGroundStencil);
    ApplyStageStencilWrite(device, 0, 0);
}
void DrawStageOcean(std::uint32_t view, bool overShading) {
    if (fzgl::S_CAMERA camera; TakeDrawCamera(view, &camera)) DrawStageEnvironmentOcean(view, camera, overShading);
}
void DrawStageHeightFog(std::uint32_t view) {
    if (fzgl::S_CAMERA camera; DrawsStage() && TakeDrawCamera(view, &camera)) DrawStageEnvironmentHeightFog(view, camera);
}
// Into the G-buffer (its writer, the stage's stencil class) while the ground draws
// deferred, else lit forward.
void DrawStageGrass(std::uint32_t view) {
    fzgl::S_CAMERA camera;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr || !TakeDrawCamera(view, &camera)) return;
    const bool deferred = StageGroundDrawsDeferred();
    // The grass is the stage manager's: the draw lock keeps an unload away while it draws.
    std::lock_guard<std::mutex> lock(g_terrainDrawLock);
    CStageGrass* grass = g_systemManager != nullptr && g_systemManager->IsReady() ? g_systemManager->GetGrass() : nullptr;
    if (grass == nullptr) return;
    if (deferred) ApplyStageStencilWrite(device, 1, kGroundStencil);
    DrawStageEnvironmentGrass(view, camera, DrawFrameBuffer(), deferred, grass);
    // The grass's view pass ends writing the stage's class: forward the sky comes next,
    // and sky marked as stage would take the height fog.
    ApplyStageStencilWrite(device, 0, 0);
}
// The grass's second pass, for each map of the reflective shadow maps: the view scene
// again, as the view pass grew it, through the renderer's grass program of the maps,
// with the view's camera facing the blades; only its blocks the map may show. The stage's
// ground must draw (no stage, no grass in the maps).
std::uint32_t DrawStageGrassSecondPass(std::uint32_t view, fzgl::CGrassShader* shader, const Matrix44& lightToClip) {
    fzgl::S_CAMERA camera;
    if (shader == nullptr || !DrawsStage() || !TakeDrawCamera(view, &camera)) return 0;
    std::lock_guard<std::mutex> lock(g_terrainDrawLock);
    CStageGrass* grass = g_systemManager != nullptr && g_systemManager->IsReady() ? g_systemManager->GetGrass() : nullptr;
    return grass != nullptr ? DrawStageEnvironmentGrassSecondPass(view, camera, DrawFrameBuffer(), shader, grass, lightToClip)
                            : 0;
}
// The grass's shadow pass, for each of the shadow render system's cascade passes: the
// shadow scene through the shadow file's grass caster, with the view's camera choosing the
// blocks and the blades' facing. The stage's ground must draw (no stage, no grass shadow).
std::uint32_t DrawStageGrassThirdPass(std::uint32_t view, fzgl::CGrassShader* shader) {
    fzgl::S_CAMERA camera;
    if (shader == nullptr || !DrawsStage() || !TakeDrawCamera(view, &camera)) return 0;
    std::lock_guard<std::mutex> lock(g_terrainDrawLock);
    CStageGrass* grass = g_systemManager != nullptr && g_systemManager->IsReady() ? g_systemManager->GetGrass() : nullptr;
    return grass != nullptr ? DrawStageEnvironmentGrassShadow(view, camera, DrawFrameBuffer(), shader, grass) : 0;
}

bool StageGroundDrawsDeferred() {
    std::lock_guard<std::mutex> lock(g_terrainDrawLock);
    const StageShaderSlot* writer = g_systemManager != nullptr ? g_systemManager->GetTerrainShaderSlot(1) : nullptr;
    return writer != nullptr && writer->shader != nullptr && GetGBufferSurface(0) != nullptr;
}

void DrawStageOpaque(std::uint32_t view) {
    PrepareStageEnvView(view);
    if (!DrawsStage()) return;
    // The stage's passes see the view's environment map and the pattern.
    CommonShaderSet* shaders = GetCommonShaderSet();
    if (shaders != nullptr) shaders->BindMaps(view);
    DrawStageTerrainToWorkTarget(view);
    // With the deferred renderer the ground, the grass and the objects are the G-buffer's
    // and the sea is drawn over the shaded frame; the sky is left where nothing of the
    // G-buffer lies.
    if (!StageGroundDrawsDeferred()) {
        DrawStageObjectsMain(view);
        DrawStageTerrain(view);
        // Until the deferred renderer draws the sea and the grass in its passes, they
        // join the opaque point here, before the sky fills what is left behind them.
        DrawStageOcean(view, false);
        DrawStageGrass(view);
    }
    DrawStageSkyBackground(view);
    DrawStageSkyClouds(view);
    // Forward, the water and the objects' blended parts over the sky and the sea.
    if (!StageGroundDrawsDeferred()) DrawStageObjectsWater(view);
    // Forward, everything the stage draws is in the frame now, its depth still bound: the
    // fog reads that depth through a copy brought up to it first.
    if (!StageGroundDrawsDeferred()) {
        if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance())
            StageHeightFog::RefreshDepthCopy(device, device->DepthTexture());
        DrawStageHeightFog(view);
    }
    if (shaders != nullptr) shaders->UnbindMaps();
}

void DrawStageOverShading(std::uint32_t view) {
    if (!DrawsStage() || !StageGroundDrawsDeferred()) return;
    CommonShaderSet* shaders = GetCommonShaderSet();
    if (shaders != nullptr) shaders->BindMaps(view);
    DrawStageObjectsWith(view, EStageObjectPass::kFar, nullptr, 0);
    DrawStageOcean(view, true);
    DrawStageObjectsWater(view);
    DrawStageHeightFog(view);
    if (shaders != nullptr) shaders->UnbindMaps();
}

void SetupStandaloneEnvironment() { g_standaloneEnvironment = true; }
void TeardownStandaloneEnvironment() { g_standaloneEnvironment = false; }
bool IsStandaloneEnvironmentSetUp() { return g_standaloneEnvironment; }
