#include "game/app/StandInBattleDraw.h"

#include "engine/core/Resource.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "game/action/core/ActorDrawCoordinator.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/ModelSystem.h"
#include "game/main/PackedContainer.h"
#include "game/render/RenderManager.h"
#include "game/stage/StageManager.h"

namespace {

// The character shader the models draw with: file 174's first row, in the draw
// manager's first slot, which every mesh of a handed-over model names.
constexpr std::uint32_t kShaderRow = 0;
constexpr std::uint16_t kShaderSlot = 0;

// The field camera: from the front left of the field's centre, where the stand-in
// battle places its units, above them, looking down at their chests.
constexpr float kFieldCentre = 32000.0f;
void SetFieldCamera(fzgl::CCamera& camera) {
    camera.Set({kFieldCentre - 300.0f, 380.0f, kFieldCentre + 700.0f, 1}, {kFieldCentre, 90.0f, kFieldCentre, 1},
               {0, 1, 0, 0}, 0, 0.8f, 10.0f, 20000.0f, CStandInBattleDraw::kAspect, 0);
    camera.Update(true, true);
}

// The stand-in ground is modelled about its origin: it lies under the units, at the
// field's centre.
const Matrix44 kGroundPlace{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {kFieldCentre, 0, kFieldCentre, 1}}};

// The meshes of the model's posed group name the draw's shader slot. Written on the
// step thread, which alone touches the model's meshes before it hands the model over.
void NameDrawShader(fzgl::CModelData* model) {
    const fzgl::S_MODEL_MESH_GROUP* group = model->SkeletonGroup(0);
    if (group == nullptr) return;
    for (std::uint32_t m = 0; m < group->MeshCount(); ++m) group->Meshes()[m]->shaderIndex = kShaderSlot;
}

} // namespace

CStandInBattleDraw::CStandInBattleDraw() : m_frames(std::make_unique<SFrame[]>(kFrames)) {}

CStandInBattleDraw::~CStandInBattleDraw() {
    Clear();
    Release();
}

void CStandInBattleDraw::DropFrame(SFrame& frame) {
    for (std::uint32_t i = 0; i < frame.count; ++i) {
        if (frame.models[i].model != nullptr) fzgl::ReleaseRefLocked(frame.models[i].model);
        frame.models[i].model = nullptr;
    }
    frame.count = 0;
}

void CStandInBattleDraw::Record() {
    std::int32_t write = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        while (write == m_newest || write == m_drawing) ++write;
    }
    // Neither the newest frame nor the one drawn: the draw side does not read it.
    SFrame& frame = m_frames[static_cast<std::uint32_t>(write)];
    DropFrame(frame);
    const auto take = [&frame](fzgl::CModelData* model, const Matrix44* joints, std::uint32_t count) {
        if (model == nullptr || frame.count >= kModels || count == 0 || count > kMaxJoints) return;
        SModel& slot = frame.models[frame.count++];
        fzgl::AddRefLocked(model);
        NameDrawShader(model);
        slot.model = model;
        slot.jointCount = count;
        for (std::uint32_t j = 0; j < count; ++j) slot.joints[j] = joints != nullptr ? joints[j] : kGroundPlace;
    };
    // The ground first, so that the units' feet are drawn over it.
    if (const CStageManager* stage = CStageManager::GetInstance()) {
        fzgl::CModelData* ground = stage->GetGroundModel();
        const fzgl::S_MODEL_MESH_GROUP* group = ground != nullptr ? ground->SkeletonGroup(0) : nullptr;
        if (group != nullptr && group->skeleton != nullptr) take(ground, nullptr, group->skeleton->posedCount);
    }
    if (const CVeskModelSystem* models = GetModelSystem()) {
        std::uint32_t count = 0;
        CVeskModuleModelBase* const* modules = models->GetFrameList(&count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const CVeskModuleModelBase* module = modules[i];
            // The units' bodies (models from the resource table); weapons and thrown
            // items are left to the passes that will draw them.
            if (module == nullptr || module->m_modelSource != 0 || !module->CanDrawInView(0)) continue;
            const CVeskMainModelObject* object = module->GetMainModelObject();
            if (object == nullptr || object->jointMatrices == nullptr) continue;
            take(object->modelData, object->jointMatrices, object->PosedCount());
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    frame.serial = ++m_serial;
    m_newest = write;
}

void CStandInBattleDraw::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (std::uint32_t f = 0; f < kFrames; ++f) DropFrame(m_frames[f]);
    m_newest = m_drawing = -1;
}

bool CStandInBattleDraw::MakeDrawSide() {
    if (m_drawSideTried) return m_coordinator != nullptr;
    m_drawSideTried = true;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return false;
    CPackedContainer container;
    if (!container.LoadFile(0, CVeskActorDrawCoordinator::kShaderFile) || container.GetCountHeld() <= kShaderRow) {
        return false;
    }
    const SCharacterShaderRow& row = GetCharacterShaderRow(kShaderRow);
    auto shader = std::make_unique<CVeskCharacterShaderEntry>();
    shader->Create(container.GetItem(kShaderRow), container.GetItemSize(kShaderRow), row.type, row.id,
                   row.technique, row.flags);
    if (shader->m_shader == nullptr) return false;
    auto manager = std::make_unique<CRenderManager>();
    if (manager->RegisterShader(row.id, shader->m_shader) != kShaderSlot) return false;
    manager->SetDrawContext(device);
    fzgl::CCamera camera;
    SetFieldCamera(camera);
    manager->SetViewCamera(0, camera);
    // A grey sky and a white sun from above the camera's left shoulder.
    manager->SetViewLighting(0, {0.2f, 0.2f, 0.24f, 1.0f}, {0.4f, -0.8f, -0.45f, 0.0f}, {0.55f, 0.55f, 0.5f, 1.0f});
    m_coordinator = std::make_unique<CVeskActorDrawCoordinator>();
    m_coordinator->SetRenderManager(manager.get());
    m_coordinator->InitDrawLists();
    m_objects = std::make_unique<CVeskMainModelObject[]>(kModels);
    m_manager = std::move(manager);
    m_shader = std::move(shader);
    return true;
}

void CStandInBattleDraw::Draw(std::uint32_t view) {
    if (view != 0) return;
    // Held through the draw, so that a clear waits until the models are let go.
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_newest >= 0) {
        m_drawing = m_newest;
        m_newest = -1;
    }
    if (m_drawing < 0 || !MakeDrawSide()) return;
    const SFrame& frame = m_frames[static_cast<std::uint32_t>(m_drawing)];
    CPrimSetDisplayList& list = m_coordinator->GetList(0, 0).GetList();
    if (!list.Begin()) return;
    for (std::uint32_t i = 0; i < frame.count; ++i) {
        CVeskMainModelObject& object = m_objects[i];
        object.SetResources(frame.models[i].model, nullptr, nullptr, nullptr, nullptr);
        object.jointMatrices = const_cast<Matrix44*>(frame.models[i].joints);
        (void)list.Add(&object, 0, CPrimSetDisplayList::kSplit, 0, 0, nullptr);
    }
    list.Build(false);
    m_coordinator->SubmitViewLists(0);
    m_coordinator->DrawMainPass(0, false);
    for (std::uint32_t i = 0; i < frame.count; ++i) {
        m_objects[i].jointMatrices = nullptr;
        m_objects[i].ReleaseResources();
    }
    m_drawnSerial = frame.serial;
    m_drawnModels = frame.count;
    ++m_drawnFrames;
}

void CStandInBattleDraw::Release() {
    if (m_coordinator != nullptr) m_coordinator->TermDrawLists();
    m_coordinator.reset();
    m_objects.reset();
    m_manager.reset();
    if (m_shader != nullptr) m_shader->Clear();
    m_shader.reset();
    m_drawSideTried = false;
}

std::uint64_t CStandInBattleDraw::GetDrawnSerial() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_drawnSerial;
}
std::uint32_t CStandInBattleDraw::GetDrawnModels() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_drawnModels;
}
std::uint64_t CStandInBattleDraw::GetDrawnFrames() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_drawnFrames;
}
