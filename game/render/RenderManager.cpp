#include "game/render/RenderManager.h"

#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/action/model/SceneCoordinatorCloth.h"

void CRenderManager::BeginUpdate() {
    m_updateIndex = (m_updateIndex + 1) % kBuffers;
    m_mainShadow.Clear();
    for (SShadowCasterRecord& record : m_cascadeShadows) record.Clear();
    for (SShadowCasterArray& casters : m_casters) casters.count = 0;
}

SShadowCasterRecord* CRenderManager::GetShadowRecord(std::int32_t kind, std::int32_t cascade) {
    if (kind == 0) return &m_mainShadow;
    if (kind == 1 && cascade >= 0 && cascade < static_cast<std::int32_t>(kCascades)) return &m_cascadeShadows[cascade];
    return nullptr;
}

SShadowCasterArray* CRenderManager::GetShadowCasters(std::int32_t kind) {
    return kind == 0 || kind == 1 ? &m_casters[kind] : nullptr;
}
void CRenderManager::PublishUpdate() { m_drawIndex = m_updateIndex; }

void CRenderManager::SetViewList(std::uint32_t view, std::uint32_t list, CSceneCoordinatorCloth* coordinator) {
    if (view < kViews && list < kViewLists) m_lists[view][list] = coordinator;
}

void CRenderManager::SetListTechniques(std::uint32_t view, std::uint32_t list, const char* const* names,
                                       std::uint32_t count) {
    if (view >= kViews || list >= kViewLists) return;
    for (std::uint32_t i = 0; i < kTechniques; ++i) {
        m_techniques[view][list][i] = names != nullptr && i < count ? names[i] : nullptr;
    }
}

void CRenderManager::SetViewCamera(std::uint32_t view, const fzgl::CCamera& camera) {
    if (view >= kViews) return;
    m_cameras[view] = camera;
    m_cameras[view].Update(true, true);
    m_hasCamera[view] = true;
}

bool CRenderManager::DrawViewLists(std::uint32_t view, EListOperation /*operation*/, std::uint32_t first,
                                   std::uint32_t second) {
    if (view >= kViews || m_context == nullptr || !m_hasCamera[view]) return false;
    fzgl::CShaderStateManager* state = fzgl::CShaderStateManager::GetInstance();
    if (state == nullptr) return false;
    // The pass operations differ in the render targets and techniques the deferred
    // renderer gives them; until it exists every operation draws into the frame.
    fzgl::S_SCENE_VIEW_BLOCK scene;
    scene.m_camera = &m_cameras[view];
    scene.m_ambient = {0, 0, 0, 1};
    state->SetSceneContext(&scene);
    SPrimSetScene drawScene;
    drawScene.context = m_context;
    drawScene.shaders = m_shaderTable.GetShaders();
    const std::uint32_t lists[2] = {first, second};
    for (std::uint32_t k = 0; k < 2; ++k) {
        if (k == 1 && second == first) break;
        if (lists[k] >= kViewLists || m_lists[view][lists[k]] == nullptr) continue;
        m_lists[view][lists[k]]->Draw(drawScene);
        ++m_drawnLists;
    }
    if (drawScene.current != nullptr) drawScene.current->End();
    state->SetSceneContext(nullptr);
    return true;
}

void CRenderManager::SetRimColor(std::uint32_t index, const float* colour) {
    if (index == 0 || index >= kRimColors || colour == nullptr) return;
    for (std::uint32_t c = 0; c < 4; ++c) m_rimColors[index][c] = colour[c];
    if (fzgl::CIndexedRimLightingParameter* rim = fzgl::CIndexedRimLightingAccessory::GetDefaultParameter()) {
        rim->SetRimColor(index, colour);
    }
}
