/*
 * Draws a frame's posed models through a coordinator and model objects of its own, as a showcase
 * view of the render manager. DrawModelsInto wraps DrawModels with stencil bits and G-buffer
 * writers, and DrawModels opens a view through PrepareView unless one is open already. PrepareView
 * makes the draw objects on first use, while character shaders are made slot by slot as meshes
 * name them. The model objects only borrow the frame's matrices and sheets, so the frame has to
 * stay unchanged until the draw returns. Release drops everything and lets a later draw build it
 * again.
 */
#include "game/app/ShowcaseModelDraw.h"

#include "engine/core/Resource.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "game/action/core/ActorDrawCoordinator.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelSystem.h"
#include "game/app/BattleActorDraw.h"
#include "game/main/PackedContainer.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/GlobalTextureTable.h"
#include "game/render/RenderManager.h"

#include <algorithm>
#include <iterator>

namespace {

// The body shader: file 174's first row, whose scene slot a mesh naming none is given
// (as the battle's record names it).
constexpr std::uint32_t kShaderRow = 0;
// The coordinator's view the frames are drawn through.
constexpr std::uint32_t kDrawView = 0;
// The draw flags' shadow sampling mode of a receiving body: one tap a pixel.
constexpr std::uint16_t kOneTapShadows = 1;

// Every buffer's stencil bits of the draw's objects (their draw reads the buffer of the
// world's render index, which these objects do not follow).
void SetStencilBits(CVeskMainModelObject* objects, std::uint8_t bits) {
    for (std::uint32_t i = 0; i < SShowcaseFrame::kModels; ++i)
        std::fill(std::begin(objects[i].m_stencilBits), std::end(objects[i].m_stencilBits), bits);
}

} // namespace

CShowcaseModelDraw::CShowcaseModelDraw() = default;

CShowcaseModelDraw::~CShowcaseModelDraw() { Release(); }

// Tried once: a failure, including a missing graphics device, is remembered until Release clears
// the flag. The coordinator is made only after the body shader succeeds, so its presence stands
// for success.
bool CShowcaseModelDraw::MakeDrawSide() {
    if (m_drawSideTried) return m_coordinator != nullptr;
    m_drawSideTried = true;
    if (fzgl::CDX11GraphicsDevice::GetInstance() == nullptr) return false;
    // The arrays start out value-initialised, so a null shader pointer means that none was made
    // for the slot.
    m_slotShaders = std::make_unique<fzgl::CShader*[]>(CRenderManager::kSlotTableEntries);
    m_writerShaders = std::make_unique<fzgl::CShader*[]>(CRenderManager::kSlotTableEntries);
    m_shaders = std::make_unique<CVeskCharacterShaderEntry[]>(CGlobalTextureTable::kSlotCount);
    m_slotTried = std::make_unique<bool[]>(CGlobalTextureTable::kSlotCount);
    // Without the body shader no body could draw.
    if (!MakeSlotShader(GetShaderSceneSlot())) {
        m_shaders.reset();
        m_slotShaders.reset();
        m_writerShaders.reset();
        m_slotTried.reset();
        return false;
    }
    m_coordinator = std::make_unique<CVeskActorDrawCoordinator>();
    m_coordinator->InitDrawLists();
    m_objects = std::make_unique<CVeskMainModelObject[]>(SShowcaseFrame::kModels);
    m_sheetStreams = std::make_unique<fzgl::CClothSheetStreams[]>(SShowcaseFrame::kModels);
    return true;
}

// Gives the remembered result for a slot already tried, so a slot that failed does not load the
// shader file again on every frame. Needs the tables from MakeDrawSide.
bool CShowcaseModelDraw::MakeSlotShader(std::uint32_t slot) {
    if (slot >= CGlobalTextureTable::kSlotCount) return false;
    if (m_slotTried[slot]) return m_slotShaders[slot] != nullptr;
    m_slotTried[slot] = true;
    // The first row naming the slot, as the scene's table draws with the first registered;
    // the tessellated hair rows make no shader.
    std::uint32_t row = 0;
    // If rows 2 and 5 both name the slot and row 2 is tessellated hair, the search stops at row 5.
    // Ending at kCharacterShaderRows means no usable row, and the file is then not loaded at all.
    while (row < kCharacterShaderRows && (GetCharacterShaderRow(row).id != slot ||
                                          GetCharacterShaderRow(row).type == CVeskCharacterShaderEntry::kTessellatedHairType))
        ++row;
    CPackedContainer container;
    if (row == kCharacterShaderRows || !container.LoadFile(0, CVeskActorDrawCoordinator::kShaderFile) ||
        container.GetCountHeld() <= row)
        return false;
    const SCharacterShaderRow& shaderRow = GetCharacterShaderRow(row);
    CVeskCharacterShaderEntry& entry = m_shaders[slot];
    entry.Create(container.GetItem(row), container.GetItemSize(row), shaderRow.type, shaderRow.id, shaderRow.technique,
                 shaderRow.flags);
    // The table holds a plain pointer to the shader of the entry in m_shaders, so both have to be
    // dropped together, as Release does.
    m_slotShaders[slot] = entry.m_shader;
    return entry.m_shader != nullptr;
}

// Walks the meshes of each model's skeleton group 0; a model without that group is passed over.
// Results are ignored, since one slot without a shader should not stop the other meshes.
void CShowcaseModelDraw::MakeSlotShaders(const SShowcaseFrame& frame) {
    for (std::uint32_t i = 0; i < frame.count; ++i) {
        const fzgl::S_MODEL_MESH_GROUP* group = frame.models[i].model->SkeletonGroup(0);
        for (std::uint32_t m = 0; group != nullptr && m < group->MeshCount(); ++m)
            (void)MakeSlotShader(group->Meshes()[m]->shaderIndex);
    }
}

fzgl::CShader* CShowcaseModelDraw::GetSlotShader(std::uint32_t slot) const {
    // The table is null before the first draw and after Release.
    return m_slotShaders != nullptr && slot < CRenderManager::kSlotTableEntries ? m_slotShaders[slot] : nullptr;
}

std::uint32_t CShowcaseModelDraw::GetShaderSceneSlot() { return GetCharacterShaderRow(kShaderRow).id; }

bool CShowcaseModelDraw::DrawModelsInto(const SShowcaseFrame& frame, fzgl::CShadowMapper* shadows, std::uint8_t stencil) {
    CRenderManager* manager = CRenderManager::Get();
    // MakeDrawSide has to come first here, although DrawModels would reach it too, because the
    // stencil bits are written into the objects it makes.
    if (manager == nullptr || !MakeDrawSide()) return false;
    SetStencilBits(m_objects.get(), stencil);
    const bool writers = FillGBufferWriters(m_writerShaders.get(), CRenderManager::kSlotTableEntries, GetShaderSceneSlot());
    // The writers replace the list shaders for this draw only. They and the stencil bits are taken
    // back afterwards, so that a later forward draw does not inherit them.
    manager->SetListSlotShaders(writers ? m_writerShaders.get() : nullptr);
    const bool drawn = DrawModels(frame, shadows);
    manager->SetListSlotShaders(nullptr);
    SetStencilBits(m_objects.get(), 0);
    return drawn;
}

// A non-null result leaves the view open, and the caller must close it with FinishView. On null
// nothing was opened.
const CRenderManager* CShowcaseModelDraw::PrepareView(const SShowcaseFrame& frame, fzgl::CShadowMapper* shadows) {
    CRenderManager* manager = CRenderManager::Get();
    if (manager == nullptr || !MakeDrawSide()) return nullptr;
    // A draw context that is already set is kept.
    if (manager->GetDrawContext() == nullptr) manager->SetDrawContext(fzgl::CDX11GraphicsDevice::GetInstance());
    const SShowcaseFrame::SView& view = frame.view;
    CRenderManager::SShowcaseView showcase;
    showcase.camera.Set(view.eye, view.lookAt, {0, 1, 0, 0}, 0, view.fieldOfView, view.nearPlane, view.farPlane,
                        view.aspect, 0);
    showcase.ambient = view.ambient;
    showcase.sunDirection = view.sunDirection;
    showcase.sunColour = view.sunColour;
    showcase.shadows = shadows;
    // The view points at the coordinator's own lists, so it has to be finished before Release
    // destroys them.
    for (std::uint32_t l = 0; l < CVeskActorDrawCoordinator::kLists; ++l)
        showcase.lists[l] = &m_coordinator->GetList(kDrawView, l);
    showcase.slotShaders = m_slotShaders.get();
    manager->BeginShowcaseView(kDrawView, showcase);
    m_coordinator->SetRenderManager(manager);
    return manager;
}

void CShowcaseModelDraw::FinishView() {
    if (CRenderManager* manager = CRenderManager::Get()) manager->EndShowcaseView();
    if (m_coordinator != nullptr) m_coordinator->SetRenderManager(nullptr);
}

bool CShowcaseModelDraw::DrawModels(const SShowcaseFrame& frame, fzgl::CShadowMapper* shadows) {
    CRenderManager* manager = CRenderManager::Get();
    if (manager == nullptr) return false;
    // Drawn inside the caller's open view, else in one of its own.
    const bool own = !manager->IsShowcaseViewOpen();
    if (own && PrepareView(frame, shadows) == nullptr) return false;
    // Comes after PrepareView, which makes the tables it fills, and before the list is built and
    // drawn.
    MakeSlotShaders(frame);
    const std::uint16_t sampling = shadows != nullptr ? kOneTapShadows : 0;
    CPrimSetDisplayList& list = m_coordinator->GetList(kDrawView, 0).GetList();
    // When the list cannot begin, the counters stay as they were and the result is false, but a
    // view opened here is still closed.
    const bool begun = list.Begin();
    if (begun) {
        for (std::uint32_t i = 0; i < frame.count; ++i) {
            // There is one object for each model index, so the frame's count must not exceed
            // kModels.
            CVeskMainModelObject& object = m_objects[i];
            object.SetResources(frame.models[i].model, nullptr, nullptr, nullptr, nullptr);
            // The object's field is not const, hence the cast. The pointers lead straight into the
            // frame, without a copy.
            object.jointMatrices = const_cast<Matrix44*>(frame.models[i].joints);
            object.m_clothSheets = &frame.models[i].sheets;
            object.m_clothSheetStreams = &m_sheetStreams[i];
            (void)list.Add(&object, 0, CPrimSetDisplayList::kSplit, sampling, 0, nullptr);
        }
        list.Build(false);
        m_coordinator->DrawMainPass(kDrawView, false);
        // The borrowed pointers are cleared once the pass is drawn, so no object still refers to
        // the frame after it is reused.
        for (std::uint32_t i = 0; i < frame.count; ++i) {
            m_objects[i].jointMatrices = nullptr;
            m_objects[i].m_clothSheets = nullptr;
            m_objects[i].m_clothSheetStreams = nullptr;
            m_objects[i].ReleaseResources();
        }
        // An empty frame counts as drawn too: its serial is stored with 0 models and the frame
        // total still goes up.
        m_drawnSerial.store(frame.serial);
        m_drawnModels.store(frame.count);
        m_drawnFrames.fetch_add(1);
    }
    if (own) FinishView();
    return begun;
}

// Can be called when nothing was made, or twice. Lists are destroyed before their coordinator
// goes, and shader entries are cleared before their array is freed.
void CShowcaseModelDraw::Release() {
    // The lists were never handed to a manager's views: nothing there names them.
    if (m_coordinator != nullptr) {
        m_coordinator->SetRenderManager(nullptr);
        for (std::uint32_t v = 0; v < CVeskActorDrawCoordinator::kViews; ++v)
            for (std::uint32_t l = 0; l < CVeskActorDrawCoordinator::kLists; ++l) m_coordinator->GetList(v, l).GetList().Destroy();
    }
    m_coordinator.reset();
    m_objects.reset();
    m_sheetStreams.reset();
    if (m_shaders != nullptr)
        for (std::uint32_t slot = 0; slot < CGlobalTextureTable::kSlotCount; ++slot) m_shaders[slot].Clear();
    m_shaders.reset();
    m_slotShaders.reset();
    m_writerShaders.reset();
    m_slotTried.reset();
    // Lets the next draw try again, even after an earlier failure.
    m_drawSideTried = false;
}

// Sums the counts kept by the streams, so the total starts again from 0 after Release.
std::uint64_t CShowcaseModelDraw::GetSheetsDrawn() const {
    std::uint64_t drawn = 0;
    if (m_sheetStreams != nullptr)
        for (std::uint32_t i = 0; i < SShowcaseFrame::kModels; ++i) drawn += m_sheetStreams[i].GetSheetsDrawn();
    return drawn;
}
