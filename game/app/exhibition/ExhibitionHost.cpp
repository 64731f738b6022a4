#include "game/app/exhibition/ExhibitionHost.h"

#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/model/ModelData.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorCommandInterface.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/ActorSpawning.h"
#include "game/action/core/DataBase.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/RscInfos.h"
#include "game/action/model/RscLoader.h"
#include "game/action/core/ActionWorld.h"
#include "game/app/BattleActorDraw.h"
#include "game/app/ShowcaseModelDraw.h"
#include "game/app/exhibition/ExhibitionServices.h"
#include "game/app/exhibition/ProtagonistPreviewWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleMain.h"
#include "game/data/UnitType.h"
#include "game/main/ExhibitionManager.h"
#include "game/render/CameraBattle.h"
#include "game/render/CameraManager.h"
#include "game/render/CameraModules.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/PostEffectManager.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/query/ScreenCommands.h"
#include "source/system/SceneRender.h"
#include "source/system/Settings.h"
#include "source/system/WorkTexManager.h"

#include <atomic>
#include <bit>
#include <cmath>

namespace {

// Everything a unit type has.
constexpr std::uint32_t kExhibitionAllResources = 0x7FFFFFFF;
// The exhibition's weapon models are weapon infos of slot 0.
constexpr std::uint32_t kExhibitionWeaponSlot = 0;
constexpr float kExhibitionSubjectYaw = 3.1415927f;

CUnitKey ExhibitionUnitKey(const SExhibitionKey& key) {
    return CUnitKey::Make(static_cast<std::uint16_t>(key.id), key.kind, key.partySlot);
}

bool ExIsLoaderBusy() {
    const CVeskRscLoader* loader = GetRscLoader();
    return loader != nullptr && !loader->IsIdle();
}
// The exhibition asks after its requests: the queued operations run in the next job.
void ExFlushLoader() {
    if (CVeskRscLoader* loader = GetRscLoader()) loader->FlushQueuedOperations();
}
bool ExIsModelLoaded(std::int32_t weapon) {
    const CVeskRscLoader* loader = GetRscLoader();
    return loader != nullptr && loader->IsWeaponReady(weapon);
}
void ExRequestModel(std::int32_t weapon) {
    if (CVeskRscLoader* loader = GetRscLoader()) loader->RequestWeapon(weapon, kExhibitionWeaponSlot, true);
}
void ExReleaseModel(std::int32_t weapon) {
    if (CVeskRscLoader* loader = GetRscLoader()) loader->ReleaseWeapon(weapon, kExhibitionWeaponSlot);
}
void ExFinishPendingResources() { (void)IsActionResourceWorkDone(); }
bool ExHasUnitType(const SExhibitionKey& key) { return GetUnitTypeOfKey(ExhibitionUnitKey(key)) != nullptr; }
// How many sub-resources the unit type still lacks, all of them asked for at once.
std::int32_t ExRequestUnitTypeResources(const SExhibitionKey& key) {
    CVeskRscLoader* loader = GetRscLoader();
    if (loader == nullptr || !loader->IsInitialised() || !ExHasUnitType(key)) return 0;
    const CUnitKey unit = ExhibitionUnitKey(key);
    // A member shown while no stage has started (the camp, which loads no scenario) plays
    // the common display motions, which nothing else there reads: without them she would
    // stand in her bind pose. They stay until the loader's end.
    if (unit.kind == CUnitKey::kFamilyMember && !TestStateFlags(actionflags::kStageStarted)) (void)loader->LoadCommonMotion();
    const std::int32_t missing = std::popcount(loader->GetMissingMask(unit));
    if (missing > 0) RequestUnitTypeResources(unit, true, kExhibitionAllResources);
    return missing;
}
void ExReleaseUnitTypeResources(const SExhibitionKey& key) {
    ReleaseUnitTypeResources(ExhibitionUnitKey(key), kExhibitionAllResources);
}
std::int32_t ExGetPairedEquipment(const SExhibitionKey& key, std::int32_t index) {
    SUnitTypeRscValues values;
    if (index < 0 || index > 1 || !GetRscUnitValues(ExhibitionUnitKey(key), &values)) return -1;
    return values.weaponIds[index];
}
// A unit type made again from its records (its equipment may have changed).
void ExRebindUnitType(const SExhibitionKey& key) {
    CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (types == nullptr) return;
    types->RemoveUnitType(ExhibitionUnitKey(key));
    (void)types->AddUnitType(ExhibitionUnitKey(key));
}
void ExRemoveUnitType(const SExhibitionKey& key) {
    if (CUnitTypeManager* types = CUnitTypeManager::GetInstance()) types->RemoveUnitType(ExhibitionUnitKey(key));
}
bool ExAddUnitType(const SExhibitionKey& key) {
    CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (types == nullptr) return false;
    const CUnitKey unit = ExhibitionUnitKey(key);
    if (types->HasUnitType(unit)) return true;
    if (types->AddUnitType(unit)) return true;
    // The key stays recorded after a failed creation: a later showcase may try again.
    types->RemoveUnitType(unit);
    return false;
}
void ExBackgroundStep() { UpdateActionBackground(); }
bool ExSpawnSubject(const SExhibitionKey& key, std::uint32_t actor) {
    SpawnActorAt(static_cast<std::int32_t>(actor), ExhibitionUnitKey(key), Vector4{0.0f, 0.0f, 0.0f, 1.0f},
                 kExhibitionSubjectYaw, false, -1);
    return true;
}
void ExRemoveSubject(std::uint32_t actor) {
    ClearExhibitionFrames();
    DestroyActor(static_cast<std::int32_t>(actor));
}
void ExRequestMotion(std::uint32_t actor, std::int32_t motion) {
    RequestActorMotion(static_cast<std::int32_t>(actor), motion);
}
// Named no-op slots: the actors take no speed factor (an action's motion speed is an
// index its nodes set), and no weapon model object stands apart from an actor, so a
// speed request and a weapon's placing and removal do nothing.
void ExSetMotionSpeed(std::uint32_t, float) {}
void ExPlaceWeaponModel(std::int32_t, const float*) {}
void ExRemoveWeaponModel(std::int32_t) {}
void ExRunActionFrame() {
    // The camp's step runs the actors' frame (and the cameras) for its people and the
    // showcase alike.
    if (IsInCampStep()) return;
    BeginActionFrame();
    UpdateCameraManager();
    PostUpdateCameraManager();
    RunActionMotionPhase();
    RunActionModelPhase();
    RunActionCollisionPhase();
    RunActionPostCollisionPhase();
    EndActionFrame();
}
void ExEndActionDraw() {}
void ExStepModelReleases() { (void)StepModelSystemReleases(); }
// The stage lights are not the showcase's yet: its views are seen by their exhibition
// cameras and drawn as the render manager's showcase view.
void ExSyncRenderBuffers() {}
// A view to the exhibition camera, its orbit at rest, and run at once so that its first
// picture is already the showcase's; or back to its normal camera.
void ExSetViewCamera(std::uint32_t view, bool exhibition) {
    CCameraManager* cameras = CCameraManager::Get();
    if (cameras == nullptr) return;
    if (!exhibition) {
        cameras->RequestNormalView(view, 1);
        return;
    }
    cameras->RequestExhibitionView(view);
    UpdateCameraManager();
    cameras->ResetExhibitionOrbit(view);
}
void ExResetViewControls(std::uint32_t view) {
    if (CCameraManager* cameras = CCameraManager::Get()) cameras->ResetExhibitionOrbit(view);
}
void ExSetupStageLighting(std::uint32_t, bool, bool) {}

constexpr std::int32_t kExhibitionNoActor = 316;
// The clear of a showcase target: everything, to transparent black, depth 1.
constexpr std::uint32_t kExhibitionClearAll = 63;
constexpr std::uint32_t kExhibitionClearColour = 0;
constexpr std::uint32_t kExhibitionTargets = 5;
constexpr std::uint32_t kExhibitionViews = 2;

// The views' draw sides, made by the first view drawn and gone with the manager; the
// views' records ride on the render manager's frame buffers.
struct SExhibitionDraw {
    CShowcaseModelDraw views[kExhibitionViews];
};
std::atomic<SExhibitionDraw*> g_exhibitionDraw{nullptr};
// Work textures (bit i: index i) to clear at the next draw, before anything shows them.
std::atomic<std::uint32_t> g_exhibitionClears{0};
const Matrix44 kExhibitionIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

SExhibitionDraw& ExhibitionDraw() {
    SExhibitionDraw* draw = g_exhibitionDraw.load(std::memory_order_acquire);
    if (draw != nullptr) return *draw;
    // Asked by the draw only, but a made set is published with release all the same.
    auto* made = new SExhibitionDraw;
    if (g_exhibitionDraw.compare_exchange_strong(draw, made, std::memory_order_acq_rel)) return *made;
    delete made;
    return *draw;
}

// The actor a view shows: the new adventure's twin of the view, else the subject.
std::int32_t ExhibitedActor(const CExhibitionManager& manager, std::uint32_t view) {
    if (manager.GetMode() == 1) return CAppProtagonistPreviewWorld::kViewActors[view < 2 ? view : 1];
    return static_cast<std::int32_t>(manager.GetTargetActor(view));
}

// The view's exhibition camera as it last committed, or, while no exhibition camera runs
// for the view (no camera manager), the camera's placement with its orbit at rest; the
// showcase's lens. The sun comes from over the eye's left.
void SetExhibitionView(std::uint32_t view, SShowcaseFrame::SView& out) {
    const CCameraManager* cameras = CCameraManager::Get();
    if (cameras != nullptr && cameras->GetCurrentType(view) == CCameraManager::kExhibition) {
        out.eye = *cameras->GetCommittedEye(view);
        out.lookAt = *cameras->GetCommittedLookAt(view);
    } else {
        ComputeExhibitionPlacement(view, 0.0f, 0.0f, &out.eye, &out.lookAt);
    }
    out.fieldOfView = kExhibitionFieldOfView * 3.1415927f / 180.0f;
    out.nearPlane = kExhibitionNear;
    out.farPlane = kExhibitionFar;
    const std::uint32_t width = GetResolutionWidth(), screenHeight = GetResolutionHeight();
    out.aspect = width != 0 && screenHeight != 0 ? static_cast<float>(width) / static_cast<float>(screenHeight) : 16.0f / 9.0f;
    // Forward (-sin C, 0, -cos C) and right (cos C, 0, -sin C) of the eye, C its yaw.
    const float dx = out.eye.x - out.lookAt.x, dz = out.eye.z - out.lookAt.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    const float s = length > 0.0f ? dx / length : 0.0f, c = length > 0.0f ? dz / length : 1.0f;
    out.sunDirection = {0.4f * c - 0.45f * s, -0.8f, -0.4f * s - 0.45f * c, 0.0f};
}

// What the exhibition camera asks of the showcase.
float ExCameraDistance(std::uint32_t) {
    const CExhibitionManager* manager = CExhibitionManager::GetInstance();
    return manager != nullptr ? manager->GetCameraDistance() : 0.0f;
}
float ExCameraSideOffset(std::uint32_t, float t) {
    const CExhibitionManager* manager = CExhibitionManager::GetInstance();
    return manager != nullptr ? manager->GetLookAtOffset(t) : 0.0f;
}
float ExCameraHeight(std::uint32_t view, float t) {
    const CExhibitionManager* manager = CExhibitionManager::GetInstance();
    return manager != nullptr ? manager->GetLookAtHeight(view, t) : 0.0f;
}
std::int32_t ExCameraActor(std::uint32_t view) {
    const CExhibitionManager* manager = CExhibitionManager::GetInstance();
    return manager != nullptr ? ExhibitedActor(*manager, view) : kExhibitionNoActor;
}

// The thread that steps the showcase's actors records a view: its exhibition camera and,
// with actors, its actor's posed body, into the render manager's record of the view,
// which the next update frame hands to the main thread's draw with its buffer. Read
// here, where the step poses them, the joints are never read while they are written.
void ExRecordView(std::uint32_t view, bool withActors) {
    const CExhibitionManager* manager = CExhibitionManager::GetInstance();
    CRenderManager* render = CRenderManager::Get();
    if (manager == nullptr || render == nullptr || view >= kExhibitionViews) return;
    SShowcaseFrame* frame = render->BeginShowcaseRecord(view);
    if (frame == nullptr) return;
    SetExhibitionView(view, frame->view);
    const std::int32_t actor = withActors ? ExhibitedActor(*manager, view) : kExhibitionNoActor;
    const CVeskDataBase* subject = actor >= 0 && actor < kExhibitionNoActor ? GetActorById(actor) : nullptr;
    CVeskModuleModelBase* model = subject != nullptr ? const_cast<CVeskDataBase*>(subject)->GetModelModule() : nullptr;
    const CVeskMainModelObject* object = model != nullptr && model->IsModelValid() ? model->GetMainModelObject() : nullptr;
    if (object != nullptr && object->jointMatrices != nullptr && object->modelData != nullptr) {
        // Written on the recording thread, which also steps the model's other bodies: only a
        // mesh naming no slot yet is written, on the model's first record.
        NameUnnamedMeshShaders(object->modelData->SkeletonGroup(0), CShowcaseModelDraw::GetShaderSceneSlot());
        (void)CRenderManager::AddShowcaseModel(*frame, object->modelData, object->jointMatrices, object->PosedCount(),
                                               kExhibitionIdentity, object->GetClothObjectSet());
    }
    render->EndShowcaseRecord(view);
}

// The host's draw pass renders a view into its work texture at once: cleared, then the
// view's record the drawn frame buffer carries; a buffer without one leaves the texture
// as it was.
void ExRenderView(std::uint32_t view, std::uint32_t workTexture);

bool ExHasWorkTexture(std::uint32_t slot) {
    const WorkTexManager* work = WorkTexManager::Get();
    return work != nullptr && work->GetTexture(slot) != nullptr;
}

// One sprite per work texture: the menus queue it and the draw list reads it when it draws.
CPrimSprt g_exhibitionSprites[kExhibitionTargets];
void ExDrawSprite(std::uint32_t slot, float x0, float y0, float x1, float y1) {
    const WorkTexManager* work = WorkTexManager::Get();
    fzgl::CDX11Texture* texture = work != nullptr && slot < kExhibitionTargets ? work->GetTexture(slot) : nullptr;
    CPrimDrawList* list = CPrimDrawList::Get();
    if (texture == nullptr || list == nullptr) return;
    CPrimSprt& sprite = g_exhibitionSprites[slot];
    const float screen[4] = {x0, y0, x1, y1};
    static const float kWholeTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    sprite.SetPicture(&texture->m_binding, screen, kWholeTexture, 255);
    list->Add(sprite);
}
void ExGetTwoViewCameraValues(float zoom, float* distance, float* offset, float* height) {
    *distance = GetExhibitionBaseDistance();
    *offset = GetExhibitionPitch(zoom);
    *height = GetExhibitionHeight(zoom);
}
std::uint32_t ExGetBattleSetupWord() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr ? env->GetScenarioSetupWord() : 0;
}

const SExhibitionServices kAppExhibitionServices = {
    ExIsLoaderBusy,         ExFlushLoader,        ExIsModelLoaded,       ExRequestModel,
    ExReleaseModel,         ExFinishPendingResources, ExHasUnitType,     ExRequestUnitTypeResources,
    ExReleaseUnitTypeResources, ExGetPairedEquipment, ExRebindUnitType,  ExRemoveUnitType,
    ExBackgroundStep,       ExSpawnSubject,       ExRemoveSubject,       ExRequestMotion,
    ExSetMotionSpeed,       ExPlaceWeaponModel,   ExRemoveWeaponModel,   ExRunActionFrame,
    ExEndActionDraw,        ExStepModelReleases,  ExSyncRenderBuffers,   ExSetViewCamera,
    ExResetViewControls,    ExRecordView,         ExRenderView,          ExSetupStageLighting,
    ExHasWorkTexture,       ExDrawSprite,         ExGetTwoViewCameraValues, ExGetBattleSetupWord,
    ExAddUnitType,
};

} // namespace

const SExhibitionServices& GetAppExhibitionServices() { return kAppExhibitionServices; }

void InstallExhibitionCameraQueries(bool on) {
    SetCameraExhibitionQueries(on ? SCameraExhibitionQueries{ExCameraDistance, ExCameraSideOffset, ExCameraHeight, ExCameraActor}
                                  : SCameraExhibitionQueries{});
}

void RequestExhibitionTargetClear(std::uint32_t first, std::uint32_t count) {
    std::uint32_t mask = 0;
    for (std::uint32_t i = first; i < first + count && i < kExhibitionTargets; ++i) mask |= 1u << i;
    g_exhibitionClears.fetch_or(mask);
}

namespace {
bool PushExhibitionTarget(fzgl::CDX11Texture* texture) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr || texture == nullptr || texture->m_surfaceCount == 0) return false;
    fzgl::CDX11Surface* colours[1] = {texture->m_surfaces};
    fzgl::CDX11Surface* depth = device->GetBackBufferDepthSurface();
    const bool sameShape = depth != nullptr && depth->m_width == colours[0]->m_width && depth->m_height == colours[0]->m_height;
    // Without a main depth target of the texture's size the models cannot be drawn, but
    // the texture is still cleared.
    const bool pushed = sameShape ? PushRenderTargets(colours, depth, 1, 1, kExhibitionClearAll, kExhibitionClearColour, 1.0f, 0)
                                  : PushRenderTargetsNoDepth(colours, 1, 1, kExhibitionClearAll, kExhibitionClearColour);
    if (!pushed) return false;
    device->SetViewport(fzgl::S_VIEWPORT{colours[0]->m_width, colours[0]->m_height, 0, 0, 0.0f, 1.0f});
    return true;
}
} // namespace

namespace {
// Views the showcase drew through the deferred renderer since the program started.
std::atomic<std::uint64_t> g_exhibitionDeferredViews{0};
// Each showcase view is drawn as the render manager's view 0 while it is open.
constexpr std::uint32_t kShowcaseFrameView = 0;
// The shading class a visible body writes, as the model modules set it.
constexpr std::uint8_t kShowcaseBodyStencil = 3;

// The deferred renderer's shorter order for showcase view `view`, into the bound work
// texture (the renderer's passes draw the render manager's showcase view; the post effects
// keep each showcase view's exposure apart):
// the G-buffer and its models, the light lists, the light accumulation and assignment,
// the post effects' mid-frame stage, the deferred shading between its hand-overs, the
// screen target set's pass, the final package, the reflection and its merge. No decals,
// effect lights, ambient occlusion, indirect light or forward light lists. The showcase
// casts no shadows of its own. False (nothing drawn) without a renderer or a writer for
// the models' shader: they are then drawn forward.
bool DrawExhibitionViewDeferred(CShowcaseModelDraw& pass, const SShowcaseFrame& frame, std::uint32_t view) {
    if (GetDeferredRenderer() == nullptr || GetGBufferWriter(CShowcaseModelDraw::GetShaderSceneSlot()) == nullptr) return false;
    const CRenderManager* manager = pass.PrepareView(frame);
    if (manager == nullptr) return false;
    const CRenderManager* previous = GetDeferredRendererFrameSource();
    SetDeferredRendererFrameSource(manager);
    CExhibitionManager* showcase = CExhibitionManager::GetInstance();
    if (showcase != nullptr) showcase->SetDrawing(1);
    // The packages keep their own frame source: the values a scene's stepping thread writes
    // reach them only through its draw frame.
    CPostEffectManager* pfx = GetPostEffectManager();
    const std::uint32_t v = kShowcaseFrameView;
    if (pfx != nullptr) (void)pfx->BeginView(view);
    if (BeginGBuffer(v)) {
        if (frame.count > 0) (void)pass.DrawModelsInto(frame, nullptr, kShowcaseBodyStencil);
        EndGBuffer();
    }
    PrepareLightLists(v);
    RenderLighting(0);
    AssignLightsToClusters(0);
    if (pfx != nullptr) (void)pfx->RunPackage(1, view);
    HandDeferredShadingToScreenTargets(v);
    RenderDeferredShading(v);
    HandDeferredShadingToScreenTargetsEnd();
    (void)GetScreenTargetSet().Filter(v, GetDeferredScreenCamera(v));
    if (pfx != nullptr) pfx->EndView(view);
    RenderReflection(v);
    MergeReflection(v);
    if (showcase != nullptr) showcase->SetDrawing(0);
    SetDeferredRendererFrameSource(previous);
    pass.FinishView();
    g_exhibitionDeferredViews.fetch_add(1, std::memory_order_relaxed);
    return true;
}
} // namespace

namespace {
void ExRenderView(std::uint32_t view, std::uint32_t workTexture) {
    const WorkTexManager* work = WorkTexManager::Get();
    CRenderManager* render = CRenderManager::Get();
    if (CExhibitionManager::GetInstance() == nullptr || view >= kExhibitionViews || workTexture >= kExhibitionTargets ||
        work == nullptr || render == nullptr)
        return;
    CShowcaseModelDraw& pass = ExhibitionDraw().views[view];
    bool pushed = false;
    render->WithShowcaseFrame(view, [&](const SShowcaseFrame& frame) {
        pushed = PushExhibitionTarget(work->GetTexture(workTexture));
        if (!pushed) return;
        if (!DrawExhibitionViewDeferred(pass, frame, view) && frame.count > 0) (void)pass.DrawModels(frame);
        PopRenderTargets(1);
    });
    // The draw list's cached states are not the device's any more.
    if (CPrimDrawList* list = CPrimDrawList::Get(); list != nullptr && pushed) list->ResetStateCache();
}
} // namespace

void ClearExhibitionTargets() {
    const WorkTexManager* work = WorkTexManager::Get();
    if (work == nullptr || fzgl::CDX11GraphicsDevice::GetInstance() == nullptr) return;
    bool cleared = false;
    const std::uint32_t clears = g_exhibitionClears.exchange(0);
    for (std::uint32_t i = 0; i < kExhibitionTargets; ++i) {
        if ((clears & (1u << i)) == 0 || !PushExhibitionTarget(work->GetTexture(i))) continue;
        PopRenderTargets(1);
        cleared = true;
    }
    if (CPrimDrawList* list = CPrimDrawList::Get(); list != nullptr && cleared) list->ResetStateCache();
}

void RecordExhibitionSceneView(std::uint32_t view, bool withActors) { ExRecordView(view, withActors); }

void PublishExhibitionViews(CRenderManager& manager) {
    if (!manager.BeginUpdateFrame()) return;
    const CViewManager* views = CViewManager::Get();
    const CExhibitionManager* showcase = CExhibitionManager::GetInstance();
    // The views the mode shows: view 0, or views 0 and 1.
    const std::uint32_t shown = showcase != nullptr && showcase->GetMode() == 1 ? 2u : 1u;
    for (std::uint32_t view = 0; views != nullptr && view < shown; ++view) {
        fzgl::S_VIEWPORT viewport{};
        views->GetView(view)->GetViewportRecord(&viewport);
        manager.SetFrameViewport(view, viewport);
    }
    manager.CommitFrameSnapshot(nullptr, false);
    manager.EndUpdateFrame();
}

void ClearExhibitionFrames() {
    if (CRenderManager* render = CRenderManager::Get()) render->ClearShowcaseFrames();
}

void ReleaseExhibitionDraw() {
    SExhibitionDraw* draw = g_exhibitionDraw.exchange(nullptr);
    g_exhibitionClears.store(0);
    ClearExhibitionFrames();
    if (draw == nullptr) return;
    for (CShowcaseModelDraw& pass : draw->views) pass.Release();
    delete draw;
}

std::uint64_t GetExhibitionDrawnFrames(std::uint32_t view) {
    const SExhibitionDraw* draw = g_exhibitionDraw.load(std::memory_order_acquire);
    return draw != nullptr && view < kExhibitionViews ? draw->views[view].GetDrawnFrames() : 0;
}
std::uint32_t GetExhibitionDrawnModels(std::uint32_t view) {
    const SExhibitionDraw* draw = g_exhibitionDraw.load(std::memory_order_acquire);
    return draw != nullptr && view < kExhibitionViews ? draw->views[view].GetDrawnModels() : 0;
}
std::uint64_t GetExhibitionDeferredViews() { return g_exhibitionDeferredViews.load(std::memory_order_relaxed); }
