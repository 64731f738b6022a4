#include "game/app/BattleActorDraw.h"

#include "engine/graphics/GraphicsDevice.h"
#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActorDrawCoordinator.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/ModelSystem.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/GlobalTextureTable.h"
#include "game/render/HairRenderer.h"
#include "game/render/LightManager.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/ViewManager.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageSystem.h"
#include "platform/InputScript.h"

namespace {

// The character shader row whose scene slot the bodies' G-buffer writer fills.
constexpr std::uint32_t kBodyShaderRow = 0;

// The units receive the sun's shadow from the cascades this frame's shadow pass drew.
fzgl::CShadowMapper* ReceiverOf(std::uint32_t view) {
    const CShadowRenderSystem* shadows = CShadowRenderSystem::Get();
    return shadows != nullptr ? shadows->GetReceiverMapper(view) : nullptr;
}

void NameBodyShader(const CVeskMainModelObject& object, std::uint32_t slot) { NameUnnamedMeshShaders(object.Group(), slot); }

// The bodies and the drops a reward leaves (item models); weapons are left to the passes
// that will draw them.
bool IsListedBody(const CVeskModuleModelBase* module, std::uint32_t view) {
    return module != nullptr && (module->m_modelSource == 0 || module->m_modelSource == 4) && module->CanDrawInView(view);
}

// The draw buffer's light on the manager's view, drawn into the bound targets by the
// actors' main pass with the camera the buffer took as it was published (the draw sets
// no camera: the step measures its bodies from the view's). False outside a draw frame
// or without a camera.
bool PrepareView(CRenderManager& manager, std::uint32_t view) {
    const SRenderFrameData* frame = manager.GetDrawFrame();
    if (frame == nullptr || manager.GetListCamera(view) == nullptr) return false;
    if (manager.GetDrawContext() == nullptr) manager.SetDrawContext(fzgl::CDX11GraphicsDevice::GetInstance());
    if (manager.GetDrawContext() == nullptr) return false;
    manager.SetViewShadowReceiver(view, ReceiverOf(view));
    return true;
}

} // namespace

// A body's meshes that name no scene slot (a model the scene's binding has not reached:
// bound before the battle's slots were named, or its name unknown) name the body shader's
// slot: the shadow and reflective map coordinators file a mesh in the layer of the slot it
// names, and refuse a whole body one of whose meshes names none, so the units would cast
// no shadow. Written on the step thread; the meshes are the model's, shared by every body
// of it, so only a mesh not yet named is written, on its first body's first record.
void NameUnnamedMeshShaders(const fzgl::S_MODEL_MESH_GROUP* group, std::uint32_t slot) {
    if (group == nullptr) return;
    for (std::uint32_t m = 0; m < group->MeshCount(); ++m) {
        fzgl::S_MODEL_MESH* mesh = group->Meshes()[m];
        if (mesh->shaderIndex >= CGlobalTextureTable::kSlotCount) mesh->shaderIndex = static_cast<std::uint16_t>(slot);
    }
}

CBattleActorDraw::CBattleActorDraw()
    : m_sheets(std::make_unique<SBufferSheets[]>(kBuffers)),
      m_streams(std::make_unique<fzgl::CClothSheetStreams[]>(kSheetModels)) {}

CBattleActorDraw::~CBattleActorDraw() {
    Clear(nullptr);
    Release();
}

void CBattleActorDraw::RecordWorldStep(CRenderManager* manager, std::uint32_t view) {
    if (manager == nullptr || view != 0) return;
    if (SRenderFrameData* frame = manager->GetWriteFrame()) frame->worldStep = m_recordedSteps;
}

void CBattleActorDraw::Record(CRenderManager& manager, std::uint32_t view, bool worldStepped) {
    if (view >= SRenderFrameData::kViews) return;
    BeginActorDrawLists(view);
    SubmitActorDrawLists(view);
    if (view != 0) return;
    SRenderFrameData* frame = manager.GetWriteFrame();
    if (frame == nullptr) return;
    frame->actorModels = NameBodyShaders(view);
    if (worldStepped) ++m_recordedSteps;
    frame->worldStep = m_recordedSteps;
    CaptureSheets(manager.GetUpdateIndex() % kBuffers);
}

std::uint32_t CBattleActorDraw::NameBodyShaders(std::uint32_t view) {
    std::uint32_t models = 0;
    const std::uint32_t bodyShader = GetCharacterShaderRow(kBodyShaderRow).id;
    if (const CVeskModelSystem* system = GetModelSystem()) {
        std::uint32_t count = 0;
        CVeskModuleModelBase* const* modules = system->GetFrameList(&count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // The weapons are not listed but cast their shadows with the bodies.
            const bool weapon = modules[i] != nullptr && modules[i]->m_modelSource == 3;
            if (!weapon && !IsListedBody(modules[i], view)) continue;
            const CVeskMainModelObject* object = modules[i]->GetMainModelObject();
            if (object == nullptr) continue;
            NameBodyShader(*object, bodyShader);
            if (weapon) continue;
            if (object->jointMatrices != nullptr) ++models;
        }
    }
    return models;
}

void CBattleActorDraw::CaptureSheets(std::uint32_t buffer) {
    // The write buffer is never the one drawn: its sheets are the step's alone.
    SBufferSheets& sheets = m_sheets[buffer];
    sheets.count = 0;
    const CVeskModelSystem* system = GetModelSystem();
    if (system == nullptr) return;
    std::uint32_t count = 0;
    CVeskModuleModelBase* const* modules = system->GetFrameList(&count);
    for (std::uint32_t i = 0; i < count && sheets.count < kSheetModels; ++i) {
        if (!IsListedBody(modules[i], 0)) continue;
        const CVeskMainModelObject* object = modules[i]->GetMainModelObject();
        if (object == nullptr || object->GetClothObjectSet() == nullptr) continue;
        SSheets& slot = sheets.models[sheets.count];
        if (!fzgl::CaptureClothSheets(object->GetClothObjectSet(), &slot.frame)) continue;
        slot.object = object;
        ++sheets.count;
    }
}

void CBattleActorDraw::BeginRecord(CRenderManager* manager) {
    if (manager == nullptr) return;
    for (std::uint32_t view = 0; view < SRenderFrameData::kViews; ++view)
        for (std::uint32_t list = 0; list < CVeskActorDrawCoordinator::kLists; ++list) manager->SetViewList(view, list, nullptr);
}

void CBattleActorDraw::Clear(CRenderManager* manager) {
    BeginRecord(manager);
    for (std::uint32_t b = 0; b < kBuffers; ++b) m_sheets[b].count = 0;
}

template <class F>
void CBattleActorDraw::WithSheets(CRenderManager& manager, F&& draw) {
    // The draw buffer's sheets hang on their bodies for this draw only: the list drawer
    // draws a sheet's mesh from its particles while they are set.
    SBufferSheets& sheets = m_sheets[manager.GetDrawIndex() % kBuffers];
    for (std::uint32_t i = 0; i < sheets.count; ++i) {
        auto* object = const_cast<CVeskMainModelObject*>(sheets.models[i].object);
        object->m_clothSheets = &sheets.models[i].frame;
        object->m_clothSheetStreams = &m_streams[i];
    }
    draw();
    for (std::uint32_t i = 0; i < sheets.count; ++i) {
        auto* object = const_cast<CVeskMainModelObject*>(sheets.models[i].object);
        object->m_clothSheets = nullptr;
        object->m_clothSheetStreams = nullptr;
    }
}

void CBattleActorDraw::NoteDrawn(const SRenderFrameData& frame) {
    m_drawnStep.store(frame.worldStep);
    // A scripted capture at a world step is taken at the present that shows it.
    plat::SetInputScriptDrawnStep(static_cast<std::int64_t>(frame.worldStep));
    m_drawnModels.store(frame.actorModels);
    m_drawnFrames.fetch_add(1);
}

bool CBattleActorDraw::DrawsDeferred() {
    return StageGroundDrawsDeferred() && GetGBufferWriter(GetCharacterShaderRow(kBodyShaderRow).id) != nullptr;
}

void CBattleActorDraw::Draw(CRenderManager* manager, std::uint32_t view) {
    if (manager == nullptr || DrawsDeferred() || !PrepareView(*manager, view)) return;
    WithSheets(*manager, [view] { DrawActorPass0(view); });
    if (view == 0) NoteDrawn(*manager->GetDrawFrame());
}

void CBattleActorDraw::DrawGBuffer(CRenderManager* manager, std::uint32_t view) {
    if (manager == nullptr || !StageGroundDrawsDeferred() ||
        !FillGBufferWriters(m_gbufferWriters, kSlotShaderEntries, GetCharacterShaderRow(kBodyShaderRow).id) ||
        !PrepareView(*manager, view))
        return;
    // Each material of the bodies writes the G-buffer through the writer of the slot it
    // names; each body its shading class in the stencil, as its module set it.
    manager->SetListSlotShaders(m_gbufferWriters);
    WithSheets(*manager, [view] { DrawActorPass0(view); });
    manager->SetListSlotShaders(nullptr);
    if (view != 0) return;
    NoteDrawn(*manager->GetDrawFrame());
    std::lock_guard<std::mutex> lock(m_hairLock);
    if (m_hair != nullptr) (void)m_hair->DrawGBuffer(*manager->GetListCamera(view), ReceiverOf(view));
}

void CBattleActorDraw::DrawLatePass(CRenderManager* manager, std::uint32_t view, std::int32_t index) {
    if (manager == nullptr || !PrepareView(*manager, view)) return;
    WithSheets(*manager, [view, index] {
        if (index == 0) DrawActorPass2A(view);
        else DrawActorPass2B(view);
    });
}

void CBattleActorDraw::DrawOverlay(CRenderManager* manager, std::uint32_t view) {
    if (manager == nullptr || !PrepareView(*manager, view)) return;
    WithSheets(*manager, [view] { DrawActorPass4(view); });
}

void CBattleActorDraw::SetHair(CHairRenderer* hair) {
    std::lock_guard<std::mutex> lock(m_hairLock);
    m_hair = hair;
}

void CBattleActorDraw::StepHair(CRenderManager* manager, std::uint32_t view) {
    const fzgl::CCamera* first = manager != nullptr && view == 0 && manager->GetDrawFrame() != nullptr
                                     ? manager->GetListCamera(0)
                                     : nullptr;
    if (first == nullptr) return;
    // A second view off keeps the first's eye for the records measured from it.
    const fzgl::CCamera* second = manager->GetListCamera(1);
    const Vector4 eye0{first->eye.x, first->eye.y, first->eye.z, 1.0f};
    const Vector4 eye1 = second != nullptr ? Vector4{second->eye.x, second->eye.y, second->eye.z, 1.0f} : eye0;
    std::lock_guard<std::mutex> lock(m_hairLock);
    if (m_hair != nullptr) m_hair->Step(fzgl::CDX11GraphicsDevice::GetInstance(), eye0, eye1);
}

void CBattleActorDraw::Release() {
    for (std::uint32_t i = 0; i < kSheetModels; ++i) m_streams[i].Release();
}

std::uint64_t CBattleActorDraw::GetSheetsDrawn() const {
    std::uint64_t drawn = 0;
    for (std::uint32_t i = 0; i < kSheetModels; ++i) drawn += m_streams[i].GetSheetsDrawn();
    return drawn;
}
