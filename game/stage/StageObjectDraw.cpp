#include "game/stage/StageObjectDraw.h"

#include "engine/cloth/ClothSheetDraw.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "engine/model/ModelRecords.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/render/DisplayListMgr.h"
#include "game/render/DisplayListPublication.h"
#include "game/render/LightManager.h"
#include "game/render/ReflectiveShadowMapRenderer.h"
#include "game/render/SceneRenderSystems.h"
#include "game/stage/CommonShaderSet.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageClothSlots.h"
#include "game/stage/StageCoordinators.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageEnvironmentDraw.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageResourceManager.h"
#include "game/stage/StageShaderSlots.h"
#include "game/stage/StageShadowReceiving.h"
#include "game/stage/StageSystem.h"

#include <array>
#include <cstring>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

void ReadStageSunAndAmbient(fzgl::S_DIRECTIONAL_LIGHT* sun, Vector4* ambient) {
    *ambient = {0.2f, 0.2f, 0.24f, 1.0f};
    *sun = fzgl::S_DIRECTIONAL_LIGHT{{0.4f, -0.8f, -0.45f, 0.0f}, {0.55f, 0.55f, 0.5f, 1.0f}};
    const CStageEnvSystem* env = GetStageEnvSystem();
    const CLightManager* lights = GetStageEnvLightManager();
    if (env == nullptr || lights == nullptr || env->GetTimeCtrl().currentId < 0) return;
    const CDirectionalLightSet& set = lights->GetDirectionalLights();
    if (const SDirectionalLight* light = set.GetRecord(0, set.GetDefaultLightIndex(0, 0))) {
        const float k = light->intensity > 0.0f ? light->intensity : 1.0f;
        *sun = fzgl::S_DIRECTIONAL_LIGHT{light->direction,
                                         {light->colour.x * k, light->colour.y * k, light->colour.z * k, 1.0f}};
        const Vector4& colour = lights->GetEnvironmentColour(0);
        *ambient = {colour.x, colour.y, colour.z, 1.0f};
    }
}

namespace {

constexpr std::uint32_t kViews = 2;
constexpr std::uint32_t kCapacity = CStageObjectManager::kRegularCapacity;
// The view's three object coordinators (regular, far, water) and what each holds.
constexpr std::uint32_t kObjectCoordinators = 3;
constexpr std::uint32_t kCoordinatorCapacity[kObjectCoordinators] = {kCapacity, 8, 256};
constexpr std::uint32_t kObjectSlots = kCapacity + 8 + 256;
// The standard material shader of the common set every stage model draws with here.
constexpr std::uint32_t kStandardSlot = 0;
// Cloth objects a view's frame carries with their sheets; more draw as regular objects.
constexpr std::uint32_t kClothDraws = 4;
constexpr std::uint32_t kClothCapacity = CStageClothSlots::kSlots;
constexpr std::uint32_t kCasterCapacity = CStageObjectManager::SViewCasters::kCapacity;

// A cloth object of the frame: where it stands and its sheets as the step left them.
struct SClothDraw {
    CStageObjectManager::SViewDraw draw;
    fzgl::S_CLOTH_SHEET_FRAME sheets;
    // The slot's joints as the step left them: skinned cloth writes its particles' bones.
    Matrix44 joints[CStageClothModelObject::kMaxJoints];
    std::uint32_t jointCount = 0;
    // Its record's shadow class as the step saw it: the lists it casts into.
    std::int8_t shadowClass = 0;
};

struct SViewFrame {
    CStageObjectManager::SViewDraw draws[kCapacity];
    std::uint32_t count = 0;
    SClothDraw cloth[kClothDraws];
    std::uint32_t clothCount = 0;
    // The objects that cast shadows for the view, in view or not.
    CStageObjectManager::SViewCasters casters;
    // The record step handed the view's coordinators over as its display slots this frame.
    bool registered = false;
    // Taken anew each time the buffer is recorded or emptied: a pass lays out the view's
    // objects again only when it finds another serial than the layout's.
    std::uint64_t serial = 0;
    // The sun and ambient colour as the step left them for this frame: the step thread
    // rewrites the light manager while the draw of an earlier frame runs.
    fzgl::S_DIRECTIONAL_LIGHT sun{};
    Vector4 ambient{};
};

// Written by the step for its buffer, read by the draw of the same buffer only after the
// render manager handed it over; the lock covers the copy's count and a clear.
std::mutex g_frameLock;
SViewFrame g_frames[kStageFrameBuffers][kViews];
// The last serial a frame took (under g_frameLock).
std::uint64_t g_frameSerial = 0;

std::atomic<std::uint64_t> g_recordedViews{0}, g_chosenObjects{0}, g_drawnEntries{0}, g_drawnViews{0};
std::atomic<std::uint64_t> g_clothDraws{0}, g_sheetsDrawn{0}, g_piecesChosen{0}, g_piecesCasting{0};
std::atomic<std::uint64_t> g_instancedCopies{0};
// Views whose objects were laid out (once a recorded frame, whatever its passes).
std::atomic<std::uint64_t> g_laidOutViews{0};
// Entries each pass drew (main, water, far, depth).
std::atomic<std::uint64_t> g_passEntries[4] = {};

// A view's objects of one recorded frame laid out in its coordinators: done by the
// frame's first pass of the view and drawn by each of its passes, until a pass finds
// another frame's objects handed over. Its model objects, their joint memory and the
// display slots over the coordinators' entries are the view's own, so that both views'
// layouts stand side by side.
struct SViewBinning {
    std::unique_ptr<CStageModelObject[]> objects = std::make_unique<CStageModelObject[]>(kObjectSlots);
    alignas(16) std::uint8_t joints[kObjectSlots * 64 * 2];
    // Regular, far, water objects, then the cloth.
    CDisplayListMgr::SDisplayList<CStageModelObject> objectSlots[kObjectCoordinators];
    CDisplayListMgr::SDisplayList<CStageClothModelObject> clothSlot;
    CStageClothModelObject clothObjects[kClothDraws];
    Matrix44 clothJoints[kClothDraws][CStageClothModelObject::kMaxJoints];
    // The frame laid out: its buffer and the serial its record took; none while unbound.
    bool bound = false;
    std::uint32_t buffer = 0;
    std::uint64_t serial = 0;
    std::uint32_t used = 0;
    std::uint32_t clothUsed = 0;
    // The frame's sun and ambient colour as the step left them.
    fzgl::S_DIRECTIONAL_LIGHT sun{};
    Vector4 ambient{};
};

// The drawing thread's own: the coordinators and each view's layout, made at the first
// draw.
struct SDrawSide {
    std::vector<std::uint8_t> heapBlock = std::vector<std::uint8_t>(std::size_t{8} << 20);
    fzgl::CSafeMemoryAllocator heap;
    CStageObjectCoordinator coordinators[kViews][kObjectCoordinators];
    CStageClothCoordinator clothCoordinators[kViews];
    SViewBinning binnings[kViews];
    // A view's sheets refill their own streams.
    fzgl::CClothSheetStreams streams[kViews][kClothDraws];
    // The cloth the sun's cascades draw: their own records, streams and coordinator.
    CStageClothCoordinator shadowCoordinator;
    CStageClothModelObject shadowObjects[kClothDraws];
    Matrix44 shadowJoints[kClothDraws][CStageClothModelObject::kMaxJoints];
    fzgl::CClothSheetStreams shadowStreams[kClothDraws];
    // The model casters a cascade or face draws: their coordinator, objects and joints.
    CStageObjectCoordinator casterCoordinator;
    std::unique_ptr<CStageModelObject[]> casterObjects = std::make_unique<CStageModelObject[]>(kCasterCapacity);
    alignas(16) std::uint8_t casterJoints[kCasterCapacity * 64 * 2];
    std::array<fzgl::CShader*, SPrimSetScene::kShaderEntries> shaders{};
    bool ready = false;
};
std::unique_ptr<SDrawSide> g_draw;

SDrawSide* DrawSide() {
    if (g_draw != nullptr) return g_draw->ready ? g_draw.get() : nullptr;
    g_draw.reset(new (std::nothrow) SDrawSide);
    if (g_draw == nullptr) return nullptr;
    g_draw->heap.Initialize(g_draw->heapBlock.data(), g_draw->heapBlock.size(), 4, 4, 20);
    bool ok = true;
    for (auto& view : g_draw->coordinators)
        for (std::uint32_t k = 0; k < kObjectCoordinators; ++k)
            ok &= view[k].Init(&g_draw->heap, 1024, 4 * kCoordinatorCapacity[k], kCoordinatorCapacity[k], 8000.0f);
    for (CStageClothCoordinator& c : g_draw->clothCoordinators)
        ok &= c.Init(&g_draw->heap, 1024, 4 * kClothCapacity, kClothCapacity, 8000.0f);
    ok &= g_draw->shadowCoordinator.Init(&g_draw->heap, 1024, 4 * kClothDraws, kClothDraws, 8000.0f);
    ok &= g_draw->casterCoordinator.Init(&g_draw->heap, 1024, 4 * kCasterCapacity, kCasterCapacity, 8000.0f);
    g_draw->ready = ok;
    return ok ? g_draw.get() : nullptr;
}

// The colour of a parameter set's "vColor" parameter (from set `first` on, the first
// that has one), white without one: the coordinator hands the object's colour to the
// shader as the material colour.
Vector4 ParamSetColour(const fzgl::CModelData* model, std::uint32_t first, bool onlyFirst) {
    for (std::uint32_t s = first; s < model->m_paramSetCount && (!onlyFirst || s == first); ++s) {
        const fzgl::S_MODEL_PARAM_SET& set = model->m_paramSets[s];
        for (std::uint32_t p = 0; p < set.count; ++p) {
            const fzgl::S_MODEL_SHADER_PARAM& param = set.params[p];
            if (param.name == nullptr || param.value == nullptr || param.valueSize < 16 ||
                std::strcmp(param.name, "vColor") != 0)
                continue;
            float c[4];
            std::memcpy(c, param.value, sizeof c);
            return Vector4{c[0], c[1], c[2], 1.0f};
        }
    }
    return Vector4{1.0f, 1.0f, 1.0f, 1.0f};
}

Vector4 ModelColour(const fzgl::CModelData* model) { return ParamSetColour(model, 0, false); }

// The colour the model's first simulated mesh (kind 1) names through its first submesh.
Vector4 SheetColour(const fzgl::CModelData* model) {
    if (const fzgl::S_MODEL_MESH_GROUP* group = model->SkeletonGroup(0))
        for (std::uint32_t m = 0; m < group->MeshCount(); ++m) {
            const fzgl::S_MODEL_MESH* mesh = group->Meshes()[m];
            if (mesh->kind != 1 || mesh->submeshCount == 0) continue;
            const std::uint32_t submesh = mesh->Submeshes()[0];
            if (submesh < model->m_submeshCount) return ParamSetColour(model, model->m_submeshes[submesh].paramSet, true);
        }
    return ModelColour(model);
}

// The slot's stepped joints into the frame (this runs on the step's thread, after the
// step): none when the slot is gone or poses more than the record holds.
void CopySteppedJoints(const CStageClothModelObject* slot, SClothDraw& cloth) {
    cloth.jointCount = 0;
    const Matrix44* joints = slot != nullptr ? slot->GetSteppedJoints() : nullptr;
    const std::uint32_t count = slot != nullptr ? slot->GetPosedCount() : 0;
    if (joints == nullptr || count > CStageClothModelObject::kMaxJoints) return;
    for (std::uint32_t j = 0; j < count; ++j) cloth.joints[j] = joints[j];
    cloth.jointCount = count;
}

// The cloth objects among the view's draws move, with their sheets, into the frame's
// cloth list (as many as it holds); the rest stay regular draws.
void TakeClothDraws(SViewFrame& frame, const CStageObjectManager& manager) {
    frame.clothCount = 0;
    const CStageClothSlots* slots = manager.GetClothSlots();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < frame.count; ++i) {
        const CStageObjectManager::SViewDraw& draw = frame.draws[i];
        const SStageObject* object = manager.GetObject(draw.object);
        if (slots != nullptr && object != nullptr && (object->flags & SStageObject::kCloth) != 0 &&
            frame.clothCount < kClothDraws) {
            SClothDraw& cloth = frame.cloth[frame.clothCount++];
            cloth.draw = draw;
            cloth.shadowClass = static_cast<std::int8_t>(object->ShadowClass());
            const CStageClothModelObject* slot = slots->FindSlot(static_cast<std::int32_t>(draw.object));
            if (slot == nullptr || !fzgl::CaptureClothSheets(slot->GetClothObjectSet(), &cloth.sheets))
                cloth.sheets.Clear();
            CopySteppedJoints(slot, cloth);
            continue;
        }
        frame.draws[kept++] = draw;
    }
    frame.count = kept;
}

// The sun and the ambient colour the actors are lit with, read on the step thread.
void RecordLighting(SViewFrame& frame) { ReadStageSunAndAmbient(&frame.sun, &frame.ambient); }

// A listed caster's world box; an object gone since the step casts from a point, which no
// cascade keeps.
template <typename Caster>
void CasterBoxOf(const CStageObjectManager& manager, const CStageObjectManager::SViewDraw& draw, Caster& out) {
    const SStageObject* object = manager.GetObject(draw.object);
    const Vector4 at{draw.world.m[3][0], draw.world.m[3][1], draw.world.m[3][2], 1.0f};
    out.boxMin = object != nullptr ? object->worldBoxMin : at;
    out.boxMax = object != nullptr ? object->worldBoxMax : at;
}

} // namespace

void RecordStageObjectFrame(std::uint32_t buffer, const fzgl::S_CAMERA* const* cameras, std::uint32_t views) {
    CStageObjectManager* manager = GetStageObjectManager();
    if (buffer >= kStageFrameBuffers) return;
    std::lock_guard<std::mutex> lock(g_frameLock);
    for (std::uint32_t v = 0; v < kViews; ++v) {
        SViewFrame& frame = g_frames[buffer][v];
        frame.count = 0;
        frame.clothCount = 0;
        frame.casters.count = 0;
        frame.registered = false;
        frame.serial = ++g_frameSerial;
        RecordLighting(frame);
        if (manager == nullptr || !manager->IsLoaded() || v >= views || cameras[v] == nullptr) continue;
        if (CStageAreaData* area = GetStageAreaData(); area != nullptr && area->IsLoaded())
            area->UpdateOccluders(v, *cameras[v]);
        (void)manager->UpdateEyeTrack(v, cameras[v]->eye, cameras[v]->target);
        frame.count = manager->RecordView(v, cameras[v]->eye, cameras[v]->viewProjection, frame.draws, kCapacity,
                                           CStageObjectManager::ViewEyeRegion(v), &frame.casters);
        TakeClothDraws(frame, *manager);
        std::uint64_t pieces = 0, casting = 0;
        for (std::uint32_t i = 0; i < frame.count; ++i)
            pieces += frame.draws[i].object == CStageObjectManager::kDebrisPiece ? 1u : 0u;
        for (std::uint32_t i = 0; i < frame.casters.count; ++i)
            casting += frame.casters.draws[i].object == CStageObjectManager::kDebrisPiece ? 1u : 0u;
        g_piecesChosen.fetch_add(pieces, std::memory_order_relaxed);
        g_piecesCasting.fetch_add(casting, std::memory_order_relaxed);
        g_recordedViews.fetch_add(1, std::memory_order_relaxed);
        g_chosenObjects.fetch_add(frame.count, std::memory_order_relaxed);
    }
}

void RegisterStageObjectSlots(std::uint32_t buffer, std::uint32_t view) {
    if (buffer >= kStageFrameBuffers || view >= kViews) return;
    std::lock_guard<std::mutex> lock(g_frameLock);
    g_frames[buffer][view].registered = true;
}

bool StageObjectSlotsRegistered(std::uint32_t buffer, std::uint32_t view) {
    if (buffer >= kStageFrameBuffers || view >= kViews) return false;
    std::lock_guard<std::mutex> lock(g_frameLock);
    return g_frames[buffer][view].registered;
}

namespace {

// A coordinator's laid-out ranges as the display slot's buffer 0: the slot draws the
// coordinator's own entries and draw states with the display-list operations.
template <class Coordinator, class T>
void PointSlotAt(const Coordinator& coordinator, CDisplayListMgr::SDisplayList<T>& slot) {
    slot.ClearAll();
    const auto source = PublishSourceOf(coordinator);
    std::uint32_t nA = 0, nB = 0;
    DrawableRanges(source, &nA, &nB);
    if (source.entries == nullptr) return;
    slot.opaqueEntries[0] = source.entries + source.opaqueDrawStart;
    slot.blendEntries[0] = source.entries + source.opaqueTotal + source.blendDrawStart;
    slot.opaqueCount[0] = nA;
    slot.blendCount[0] = nB;
    slot.drawStateCopy[0] = source.drawStates;
}

// The layout's model objects let go of what they borrowed (the models, the instance
// objects, the frame's sheets): nothing of them is read once another frame is laid out.
void Unbind(SViewBinning& binning) {
    for (std::uint32_t i = 0; i < binning.used; ++i) binning.objects[i].ReleaseResources();
    for (std::uint32_t i = 0; i < binning.clothUsed; ++i) binning.clothObjects[i].UnbindDraw();
    for (CDisplayListMgr::SDisplayList<CStageModelObject>& slot : binning.objectSlots) slot.ClearAll();
    binning.clothSlot.ClearAll();
    binning.used = binning.clothUsed = 0;
    binning.bound = false;
}

// The view's objects of buffer `buffer` laid out in its coordinators, every kind at once
// (each kind has a coordinator of its own, so a pass's slots hold what they did when each
// pass laid out its own); false when the coordinators cannot take a frame or the record
// step did not hand the view over.
bool Bind(SDrawSide& side, CStageResourceManager& resources, std::uint32_t view, std::uint32_t buffer) {
    SViewBinning& binning = side.binnings[view];
    {
        std::lock_guard<std::mutex> lock(g_frameLock);
        const SViewFrame& frame = g_frames[buffer][view];
        if (!frame.registered) return false;
        if (binning.bound && binning.buffer == buffer && binning.serial == frame.serial) return true;
    }
    Unbind(binning);
    CStageObjectCoordinator* coordinators = side.coordinators[view];
    CStageClothCoordinator& clothCoordinator = side.clothCoordinators[view];
    std::uint32_t begun = 0;
    bool ok = true;
    for (std::uint32_t k = 0; k < kObjectCoordinators && ok; ++k)
        if ((ok = coordinators[k].BeginFrame())) ++begun;
    ok = ok && clothCoordinator.BeginFrame();
    if (!ok) {
        while (begun > 0) coordinators[--begun].EndFrame();
        return false;
    }
    SFrameLinearBuffer joints{binning.joints, 0, sizeof binning.joints};
    std::uint32_t used = 0, clothUsed = 0, copies = 0;
    // The view's instance objects of this render buffer take the copies the coordinators
    // write as they close; when they cannot be written the copies draw one at a time.
    const bool instancing = resources.BeginInstanceWrite(view, buffer);
    fzgl::MaterialTextureList* textures = resources.GetStageTextureSet();
    // The water's surfaces take the environment's own texture set (the stage's until the
    // environment has one).
    fzgl::MaterialTextureList* waterTextures = GetStageEnvironmentTextureSet();
    if (waterTextures == nullptr) waterTextures = textures;
    {
        std::lock_guard<std::mutex> lock(g_frameLock);
        const SViewFrame& frame = g_frames[buffer][view];
        binning.buffer = buffer;
        binning.serial = frame.serial;
        binning.sun = frame.sun;
        binning.ambient = frame.ambient;
        for (std::uint32_t i = 0; i < frame.count && used < kObjectSlots; ++i) {
            const CStageObjectManager::SViewDraw& draw = frame.draws[i];
            const std::uint32_t kind = draw.coordinator < kObjectCoordinators ? draw.coordinator : 0u;
            const StageModelEntry* entry = resources.GetGroupModel(0, draw.model);
            if (entry == nullptr || entry->model == nullptr) continue;
            fzgl::CModelInstanceContext* instances = nullptr;
            if (instancing && draw.instanced != 0 && entry->IsInstanced() && entry->instanceSet != nullptr) {
                auto* set = static_cast<StageModelInstanceSet*>(entry->instanceSet);
                // A copy past the frame's room is not drawn.
                if (!set->TakeInstance() || (instances = set->GetInstanceObject(view, buffer)) == nullptr) continue;
            }
            CStageObjectCoordinator& coordinator = coordinators[kind];
            if (!coordinator.TryReserve()) continue;
            // Every mesh names the standard shader's entry of the table.
            if (const fzgl::S_MODEL_MESH_GROUP* group = entry->model->SkeletonGroup(0))
                for (std::uint32_t m = 0; m < group->MeshCount(); ++m) group->Meshes()[m]->shaderIndex = 0;
            CStageModelObject& object = binning.objects[used];
            // The stage's texture set: each material names its images in it by index.
            object.Bind(entry->model, kind == CStageObjectManager::kWaterObjects ? waterTextures : textures, instances);
            if (entry->TestFlagBit1()) object.UseSharedTextures(resources.GetSharedTextures());
            // A model with an emission map glows by the object's values, or not at all.
            if (entry->TestFlagBit2()) {
                object.emissionEnabled = draw.emissive;
                object.emissionIntensity = draw.emissionIntensity;
                object.emissionScale = draw.emissionScale;
            }
            object.colour = ModelColour(entry->model);
            // The water's surfaces are all the blended range its slot draws.
            const bool added = kind == CStageObjectManager::kWaterObjects
                                   ? coordinator.AddAllBlended(&object, draw.distance)
                                   : coordinator.AddWithKind(&object, draw.distance, false);
            if (!object.SetupStatic(0, &joints, draw.world) || !added) {
                object.ReleaseResources();
                continue;
            }
            copies += instances != nullptr ? 1u : 0u;
            ++used;
        }
        for (std::uint32_t i = 0; i < frame.clothCount; ++i) {
            const SClothDraw& cloth = frame.cloth[i];
            const StageModelEntry* entry = resources.GetGroupModel(0, cloth.draw.model);
            if (entry == nullptr || entry->model == nullptr || !clothCoordinator.TryReserve()) continue;
            if (const fzgl::S_MODEL_MESH_GROUP* group = entry->model->SkeletonGroup(0))
                for (std::uint32_t m = 0; m < group->MeshCount(); ++m) group->Meshes()[m]->shaderIndex = 0;
            CStageClothModelObject& object = binning.clothObjects[clothUsed];
            if (!object.BindDraw(entry->model, cloth.draw.world, binning.clothJoints[clothUsed],
                                 CStageClothModelObject::kMaxJoints, &cloth.sheets, &side.streams[view][clothUsed],
                                 cloth.joints, cloth.jointCount))
                continue;
            object.colour = ModelColour(entry->model);
            object.sheetColour = SheetColour(entry->model);
            if (!clothCoordinator.AddByDistance(&object, cloth.draw.distance, cloth.draw.far != 0, &object.colour)) {
                object.UnbindDraw();
                continue;
            }
            ++clothUsed;
        }
    }
    clothCoordinator.EndFrame();
    for (std::uint32_t k = kObjectCoordinators; k-- > 0;) coordinators[k].EndFrame();
    // The copies are all written as the coordinators close: an entry whose copies did not
    // all draw would stay linked into the frame memory the next layout reuses.
    for (std::uint32_t i = 0; i < used; ++i)
        if (fzgl::CModelInstanceContext* instances = binning.objects[i].instanceContext)
            while (instances->m_entries != nullptr) instances->RemoveEntry(instances->m_entries->key);
    resources.EndInstanceWrite(view, buffer);
    for (std::uint32_t k = 0; k < kObjectCoordinators; ++k) PointSlotAt(coordinators[k], binning.objectSlots[k]);
    PointSlotAt(clothCoordinator, binning.clothSlot);
    binning.used = used;
    binning.clothUsed = clothUsed;
    binning.bound = true;
    g_instancedCopies.fetch_add(copies, std::memory_order_relaxed);
    g_clothDraws.fetch_add(clothUsed, std::memory_order_relaxed);
    g_laidOutViews.fetch_add(1, std::memory_order_relaxed);
    return true;
}

} // namespace

std::uint32_t DrawStageObjectPass(EStageObjectPass pass, std::uint32_t view, std::uint32_t buffer,
                                  const fzgl::S_CAMERA& camera, fzgl::CShader* writer, std::uint8_t stencil) {
    if (view >= kViews || buffer >= kStageFrameBuffers) return 0;
    CStageResourceManager* resources = GetStageResourceManager();
    const CommonShaderSet* common = GetCommonShaderSet();
    const StageShaderSlot* slot = common != nullptr ? common->GetSlot(kStandardSlot) : nullptr;
    fzgl::CShaderStateManager* state = fzgl::CShaderStateManager::GetInstance();
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (resources == nullptr || slot == nullptr || slot->shader == nullptr || state == nullptr || device == nullptr)
        return 0;
    // The far objects show only on a stage whose environment asks for them.
    if (pass == EStageObjectPass::kFar) {
        const CStageEnvSystem* env = GetStageEnvSystem();
        if (env == nullptr || (env->GetFlags() & CStageEnvSystem::kHasFarObjects) == 0) return 0;
    }
    SDrawSide* side = DrawSide();
    if (side == nullptr || !Bind(*side, *resources, view, buffer)) return 0;
    SViewBinning& binning = side->binnings[view];
    side->shaders.fill(writer != nullptr ? writer : slot->shader);
    // Each object sets its own stencil write as its materials draw: the pass's.
    for (std::uint32_t i = 0; i < binning.used; ++i) {
        binning.objects[i].stencilWrite = stencil != 0 ? 1 : 0;
        binning.objects[i].stencilRef = stencil != 0 ? stencil : 255;
    }
    for (std::uint32_t i = 0; i < binning.clothUsed; ++i) {
        binning.clothObjects[i].stencilWrite = stencil != 0 ? 1 : 0;
        binning.clothObjects[i].stencilRef = stencil != 0 ? stencil : 255;
    }
    fzgl::S_SCENE_VIEW_BLOCK scene;
    scene.m_ambient = binning.ambient;
    fzgl::CCamera sceneCamera(camera);
    sceneCamera.Update(true, true);
    scene.m_camera = &sceneCamera;
    scene.m_lightCounts[0] = 1;
    scene.m_lights[0] = &binning.sun;
    // The objects take the sun's shadow as the ground does: the cascades this frame's
    // shadow pass drew, or no shadow at all (never the sampling another pass left set).
    CStageShadowReceiving receiving(view, scene, state);
    state->SetSceneContext(&scene);
    SPrimSetScene prim;
    prim.context = device;
    prim.shaders = side->shaders.data();
    prim.alternateShaders = side->shaders.data();
    // The receiving scope's sampling holds for every mesh.
    prim.noStateChange = true;
    CDisplayListMgr::SDisplayListBase* regular = &binning.objectSlots[CStageObjectManager::kRegularObjects];
    CDisplayListMgr::SDisplayListBase* far = &binning.objectSlots[CStageObjectManager::kFarObjects];
    CDisplayListMgr::SDisplayListBase* water = &binning.objectSlots[CStageObjectManager::kWaterObjects];
    CDisplayListMgr::SDisplayListBase* clothSlot = &binning.clothSlot;
    for (CDisplayListMgr::SDisplayListBase* list : {regular, far, water, clothSlot}) list->scene = &prim;
    std::uint64_t sheetsBefore = 0, sheetsAfter = 0;
    for (const fzgl::CClothSheetStreams& streams : side->streams[view]) sheetsBefore += streams.GetSheetsDrawn();
    fzgl::RecordScissorEnable(device, false);
    fzgl::RecordDepthTest(device, true);
    // Both faces: the stage's models (the tents, the grove) are made to be seen from
    // either side, and culling their back faces shows the insides of their far sides.
    constexpr std::uint32_t kObjectCull = 1;
    fzgl::RecordCullMode(device, kObjectCull);
    std::uint32_t entries = 0;
    switch (pass) {
    case EStageObjectPass::kMain:
        fzgl::RecordDepthWrite(device, true);
        regular->DrawOpaque(0);
        clothSlot->DrawOpaque(0);
        entries = binning.objectSlots[0].opaqueCount[0] + binning.clothSlot.opaqueCount[0];
        break;
    case EStageObjectPass::kWater:
        // The water over what is drawn, leaving the depth alone; then the blended parts of
        // the objects.
        fzgl::RecordDepthWrite(device, false);
        fzgl::RecordAlphaFunc(device, 4, 0);
        water->DrawBlended(0);
        fzgl::RecordDepthWrite(device, true);
        regular->DrawBlended(0);
        clothSlot->DrawBlended(0);
        entries = binning.objectSlots[2].blendCount[0] + binning.objectSlots[0].blendCount[0] +
                  binning.clothSlot.blendCount[0];
        break;
    case EStageObjectPass::kFar:
        fzgl::RecordDepthWrite(device, true);
        far->DrawOpaqueAlphaTest(0);
        far->DrawBlended(0);
        entries = binning.objectSlots[1].opaqueCount[0] + binning.objectSlots[1].blendCount[0];
        break;
    case EStageObjectPass::kDepth:
        fzgl::RecordDepthWrite(device, true);
        regular->DrawOpaqueAlternate(0);
        clothSlot->DrawOpaqueAlternate(0);
        entries = binning.objectSlots[0].opaqueCount[0] + binning.clothSlot.opaqueCount[0];
        break;
    }
    fzgl::RecordBlendEnable(device, 0, false);
    fzgl::RecordAlphaTest(device, false);
    for (CDisplayListMgr::SDisplayListBase* list : {regular, far, water, clothSlot}) list->scene = nullptr;
    for (const fzgl::CClothSheetStreams& streams : side->streams[view]) sheetsAfter += streams.GetSheetsDrawn();
    if (prim.current != nullptr) prim.current->End();
    state->SetSceneContext(nullptr);
    g_sheetsDrawn.fetch_add(sheetsAfter - sheetsBefore, std::memory_order_relaxed);
    g_drawnEntries.fetch_add(entries, std::memory_order_relaxed);
    g_passEntries[static_cast<std::uint32_t>(pass)].fetch_add(entries, std::memory_order_relaxed);
    g_drawnViews.fetch_add(1, std::memory_order_relaxed);
    return entries;
}

std::uint32_t ListStageClothCasters(std::uint32_t buffer, std::uint32_t view, SStageClothCaster* out,
                                    std::uint32_t capacity) {
    const CStageObjectManager* manager = GetStageObjectManager();
    if (buffer >= kStageFrameBuffers || view >= kViews || out == nullptr || manager == nullptr) return 0;
    std::lock_guard<std::mutex> lock(g_frameLock);
    const SViewFrame& frame = g_frames[buffer][view];
    std::uint32_t n = 0;
    for (; n < frame.clothCount && n < capacity; ++n) {
        CasterBoxOf(*manager, frame.cloth[n].draw, out[n]);
        out[n].lists = StageShadowLists(frame.cloth[n].shadowClass);
    }
    return n;
}

void DrawStageClothShadows(std::uint32_t buffer, std::uint32_t view, const std::uint8_t* indices, std::uint32_t count,
                           SPrimSetScene& scene) {
    CStageResourceManager* resources = GetStageResourceManager();
    SDrawSide* side = DrawSide();
    if (buffer >= kStageFrameBuffers || view >= kViews || indices == nullptr || resources == nullptr ||
        side == nullptr || !side->shadowCoordinator.BeginFrame())
        return;
    std::uint32_t used = 0;
    {
        std::lock_guard<std::mutex> lock(g_frameLock);
        const SViewFrame& frame = g_frames[buffer][view];
        for (std::uint32_t i = 0; i < count && used < kClothDraws; ++i) {
            if (indices[i] >= frame.clothCount) continue;
            const SClothDraw& cloth = frame.cloth[indices[i]];
            const StageModelEntry* entry = resources->GetGroupModel(0, cloth.draw.model);
            if (entry == nullptr || entry->model == nullptr || !side->shadowCoordinator.TryReserve()) continue;
            // Every mesh names the table's first entry (all of it the shadow shader).
            if (const fzgl::S_MODEL_MESH_GROUP* group = entry->model->SkeletonGroup(0))
                for (std::uint32_t m = 0; m < group->MeshCount(); ++m) group->Meshes()[m]->shaderIndex = 0;
            CStageClothModelObject& object = side->shadowObjects[used];
            if (!object.BindDraw(entry->model, cloth.draw.world, side->shadowJoints[used],
                                 CStageClothModelObject::kMaxJoints, &cloth.sheets, &side->shadowStreams[used],
                                 cloth.joints, cloth.jointCount))
                continue;
            // Depth only: no stencil, the whole sheet.
            object.stencilWrite = 0;
            if (!side->shadowCoordinator.AddByDistance(&object, cloth.draw.distance, false, nullptr)) {
                object.UnbindDraw();
                continue;
            }
            ++used;
        }
    }
    side->shadowCoordinator.EndFrame();
    side->shadowCoordinator.Draw(scene);
    for (std::uint32_t i = 0; i < used; ++i) side->shadowObjects[i].UnbindDraw();
}

std::uint32_t ListStageModelCasters(std::uint32_t buffer, std::uint32_t view, SStageCasterBox* out,
                                    std::uint32_t capacity) {
    const CStageObjectManager* manager = GetStageObjectManager();
    if (buffer >= kStageFrameBuffers || view >= kViews || out == nullptr || manager == nullptr) return 0;
    std::lock_guard<std::mutex> lock(g_frameLock);
    const CStageObjectManager::SViewCasters& casters = g_frames[buffer][view].casters;
    std::uint32_t n = 0;
    for (; n < casters.count && n < capacity; ++n) {
        // The box and the record's class as the step saw them: the class names the lists.
        out[n].boxMin = casters.boxMin[n];
        out[n].boxMax = casters.boxMax[n];
        out[n].lists = StageShadowLists(casters.shadowClass[n]);
    }
    return n;
}

void DrawStageModelShadows(std::uint32_t buffer, std::uint32_t view, const std::uint16_t* indices, std::uint32_t count,
                           SPrimSetScene& scene) {
    CStageResourceManager* resources = GetStageResourceManager();
    SDrawSide* side = DrawSide();
    if (buffer >= kStageFrameBuffers || view >= kViews || indices == nullptr || resources == nullptr ||
        side == nullptr || !side->casterCoordinator.BeginFrame())
        return;
    SFrameLinearBuffer joints{side->casterJoints, 0, sizeof side->casterJoints};
    std::uint32_t used = 0;
    {
        std::lock_guard<std::mutex> lock(g_frameLock);
        const CStageObjectManager::SViewCasters& casters = g_frames[buffer][view].casters;
        for (std::uint32_t i = 0; i < count && used < kCasterCapacity; ++i) {
            if (indices[i] >= casters.count) continue;
            const CStageObjectManager::SViewDraw& draw = casters.draws[indices[i]];
            const StageModelEntry* entry = resources->GetGroupModel(0, draw.model);
            if (entry == nullptr || entry->model == nullptr || !side->casterCoordinator.TryReserve()) continue;
            // Every mesh names the table's first entry (all of it the shadow shader).
            if (const fzgl::S_MODEL_MESH_GROUP* group = entry->model->SkeletonGroup(0))
                for (std::uint32_t m = 0; m < group->MeshCount(); ++m) group->Meshes()[m]->shaderIndex = 0;
            CStageModelObject& object = side->casterObjects[used];
            object.Bind(entry->model, resources->GetStageTextureSet(), nullptr);
            // Depth only: no stencil.
            object.stencilWrite = 0;
            if (!object.SetupStatic(0, &joints, draw.world) ||
                !side->casterCoordinator.AddWithKind(&object, draw.distance, true)) {
                object.ReleaseResources();
                continue;
            }
            ++used;
        }
    }
    side->casterCoordinator.EndFrame();
    side->casterCoordinator.Draw(scene);
    for (std::uint32_t i = 0; i < used; ++i) side->casterObjects[i].ReleaseResources();
}

void InstallStageShadowCasters() {
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{&ListStageClothCasters, &DrawStageClothShadows});
    CShadowRenderSystem::SetStageModelShadowHooks(SStageModelShadowHooks{&ListStageModelCasters, &DrawStageModelShadows});
    CShadowRenderSystem::SetStageGrassShadowDrawer(&DrawStageGrassThirdPass);
    CReflectiveShadowMapRenderer::SetStageGrassDrawer(&DrawStageGrassSecondPass);
}
void RemoveStageShadowCasters() {
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{});
    CShadowRenderSystem::SetStageModelShadowHooks(SStageModelShadowHooks{});
    CShadowRenderSystem::SetStageGrassShadowDrawer(nullptr);
    CReflectiveShadowMapRenderer::SetStageGrassDrawer(nullptr);
}

void ClearStageObjectFrames() {
    std::lock_guard<std::mutex> lock(g_frameLock);
    for (auto& buffer : g_frames)
        for (SViewFrame& frame : buffer) {
            frame.count = frame.clothCount = frame.casters.count = 0;
            frame.registered = false;
            frame.serial = ++g_frameSerial;
        }
}

void ReleaseStageObjectDraws() {
    ClearStageObjectFrames();
    g_draw.reset();
}

SStageObjectDrawTotals GetStageObjectDrawTotals() {
    return SStageObjectDrawTotals{g_recordedViews.load(),   g_chosenObjects.load(),  g_drawnEntries.load(),
                                  g_drawnViews.load(),      g_clothDraws.load(),     g_sheetsDrawn.load(),
                                  g_piecesChosen.load(),    g_piecesCasting.load(),  g_instancedCopies.load(),
                                  {g_passEntries[0].load(), g_passEntries[1].load(), g_passEntries[2].load(),
                                   g_passEntries[3].load()},
                                  g_laidOutViews.load()};
}

void ResetStageObjectDrawTotals() {
    g_recordedViews = 0;
    g_chosenObjects = 0;
    g_drawnEntries = 0;
    g_drawnViews = 0;
    g_clothDraws = 0;
    g_sheetsDrawn = 0;
    g_piecesChosen = 0;
    g_piecesCasting = 0;
    g_instancedCopies = 0;
    for (auto& entries : g_passEntries) entries = 0;
    g_laidOutViews = 0;
}
