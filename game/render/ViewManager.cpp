/*
 * Keeps one manager of two views and the scene that goes with them, and shows their state to
 * outside readers through PublishCameraViews. The scene and its context live in a private heap
 * laid over one block, so they are made in the order block, heap, scene, context, and Term takes
 * them down in reverse. Published pointers are withdrawn before that memory goes and given out
 * again once it is rebuilt. Camera code works on the views, and UpdateCameras copies their engine
 * part into a separate set of cameras.
 */
#include "game/render/ViewManager.h"

#include "engine/graphics/GraphicsDevice.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Scene.h"
#include "game/main/ExhibitionManager.h"
#include "game/main/Main.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"

namespace {

constexpr std::uint32_t kExhibitionInSceneMode = 2;

CViewManager* g_viewManager = nullptr;

// The display reset's step for the views: the new screen of the settings.
void ViewsFollowDisplay() {
    if (g_viewManager == nullptr) return;
    g_viewManager->ChangeResolution(static_cast<float>(GetResolutionWidth()), static_cast<float>(GetResolutionHeight()),
                                    GetDrawDistanceScale());
}

} // namespace

void CViewManager::Create() {
    if (g_viewManager == nullptr) {
        g_viewManager = new CViewManager;
        if (g_viewManager == nullptr) return;
        SetViewProjectionHook(ViewsFollowDisplay);
    }
    // A further Create on a living manager lands here too, and makes the scene and both views
    // again from scratch.
    g_viewManager->Init();
}

void CViewManager::Destroy() {
    if (g_viewManager == nullptr) return;
    // Withdrawn before the states go: readers on other threads then see null.
    PublishCameraViews(nullptr, nullptr);
    SetViewProjectionHook(nullptr);
    delete g_viewManager;
    g_viewManager = nullptr;
}

CViewManager* CViewManager::Get() { return g_viewManager; }

CViewManager::~CViewManager() { Term(); }

void CViewManager::Init() {
    // Create stores the pointer before Init runs, so this holds for the shared manager; another
    // instance leaves the published state alone.
    const bool published = this == g_viewManager;
    // Readers on other threads see no scene while it is made again.
    if (published) PublishCameraViews(nullptr, nullptr);
    Term();
    m_block = SystemHeapAllocAligned(16, kPrivateHeapBytes);
    if (m_block != nullptr) {
        m_heap.Initialize(m_block, kPrivateHeapBytes, 4, 4, 16);
        m_scene = fzgl::CScene::Create(fzgl::CDX11GraphicsDevice::GetInstance(), &m_heap);
        m_sceneContext = fzgl::CSceneContext::Create(kSceneContextDescriptor, &m_heap);
    }
    m_update[0] = m_update[1] = true;
    m_selective = false;
    m_cameraUpdates = 0;
    for (CView& view : m_views) view.Setup(nullptr);
    // Published last, with both views set up; the scene passed is null if the block could not be
    // had.
    if (published) PublishCameraViews(&m_views[0].m_state, &m_views[1].m_state, m_scene);
}

void CViewManager::ChangeResolution(float width, float height, float fogFactor) {
    for (CView& view : m_views) {
        view.SetViewport(0.0f, 0.0f, width, height);
        view.aspect = height != 0.0f ? width / height : 1.0f;
        view.Update(true);
        view.SetNearFar(view.nearDistance, GetDefaultViewFar(fogFactor));
        // The far plane changed after the view's own update, so the engine camera is updated once
        // more. The qualified name is needed because CView::Update(bool) hides the two-argument
        // form.
        view.CCamera::Update(false, false);
    }
}

void CViewManager::Term() {
    // Both objects were made from m_heap, so they are released before the heap ends and its block
    // is freed. The cleared pointers let this run again, as it does from Init and then from the
    // destructor.
    if (m_sceneContext != nullptr) m_sceneContext->Release();
    m_sceneContext = nullptr;
    if (m_scene != nullptr) m_scene->Release();
    m_scene = nullptr;
    if (m_heap.IsInitialized()) m_heap.Terminate();
    if (m_block != nullptr) SystemHeapFree(m_block);
    m_block = nullptr;
}

bool CViewManager::IsViewEnabled(std::uint32_t view) {
    if (view == 0) return true;
    if (view != 1) return false;
    if ((CMain::Instance()->GetScreenFlags() & CMain::kDiaryScreenFlag) != 0) return true;
    const CExhibitionManager* exhibition = CExhibitionManager::GetInstance();
    return exhibition != nullptr && exhibition->GetMode() == kExhibitionInSceneMode;
}

void CViewManager::SetViewUpdate(std::uint32_t view, bool on) {
    if (view < kViews) m_update[view] = on;
}

void CViewManager::UpdateCameras() {
    ++m_cameraUpdates;
    for (std::uint32_t v = 0; v < kViews; ++v) {
        // A view that is not enabled keeps the camera record of its last copy, though the counter
        // above still advances.
        if (!IsViewEnabled(v)) continue;
        // The engine part only: the camera's own attachment base stays the camera's.
        static_cast<fzgl::S_CAMERA&>(m_cameras[v]) = static_cast<const fzgl::S_CAMERA&>(m_views[v]);
        // The dirty flags are not part of S_CAMERA, so the assignment above does not carry them.
        m_cameras[v].m_viewDirty = m_views[v].m_viewDirty;
        m_cameras[v].m_projectionDirty = m_views[v].m_projectionDirty;
        m_cameras[v].Update(true, true);
    }
}

fzgl::CSceneContext* GetViewSceneContext() {
    return g_viewManager != nullptr ? g_viewManager->GetSceneContext() : nullptr;
}
