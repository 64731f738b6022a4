#pragma once
// The scene's views: view 0 always draws; view 1 while the adventure-diary screens run
// or the exhibition shows its subject inside the host scene (mode 2). In selective mode a view whose own update byte is clear
// keeps last frame's record. The battle frame updates the views' cameras at the end of
// each threaded step. The two view states and the scene made with the manager are what
// the game below the renderer reads (`GetCameraViewState`, `GetViewScene`).
#include "engine/core/MemoryHeap.h"
#include "engine/model/Camera.h"
#include "game/action/core/CameraViews.h"
#include "game/render/View.h"
#include "game/main/Singleton.h"

#include <cstdint>

namespace fzgl {
class CScene;
class CSceneContext;
}

class CViewManager : public SystemHeapObject {
public:
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kPrivateHeapBytes = 16384;
    // Five directional lights, one point and one spot slot, the ambient slot and one
    // extra float per light.
    static constexpr std::uint32_t kSceneContextDescriptor = 0x1008115;

    // Makes the manager (once) and runs `Init`.
    static void Create();
    static void Destroy();
    static CViewManager* Get();

    // `Term`, then the private heap, the scene on the current graphics context and its
    // context from that heap (either stays null when it cannot be made); every update
    // byte set, selective mode off, both views set up over the whole screen with the
    // default description.
    void Init();
    // The scene context and the scene released, the private heap given back.
    void Term();
    // View 0 always; view 1 while the adventure-diary screens run (bit 0 of the main
    // object's screen flags) or the exhibition is in mode 2. Both flags are atomics:
    // the drawing thread asks while the stepping thread runs.
    static bool IsViewEnabled(std::uint32_t view);
    bool IsHeapReady() const { return m_heap.IsInitialized(); }
    fzgl::CMemoryAllocator& GetPrivateHeap() { return m_heap; }
    bool IsSelectiveMode() const { return m_selective; }
    void SetSelectiveMode(bool on) { m_selective = on; }
    bool GetViewUpdate(std::uint32_t view) const { return view < kViews && m_update[view]; }
    void SetViewUpdate(std::uint32_t view, bool on);
    // Each enabled view's engine part into its scene camera, matrices rebuilt.
    void UpdateCameras();
    bool IsAnyViewFlagged() const { return m_views[0].m_setUp != 0 || m_views[1].m_setUp != 0; }
    // Every view over the new screen, its target kept at its distance, the far plane
    // rebuilt for the "Fog" factor. The display reset runs it with the settings' screen
    // while the manager exists.
    void ChangeResolution(float width, float height, float fogFactor);
    // The view's viewport onto the current graphics context.
    void ApplyViewport(std::uint32_t view) const {
        if (view < kViews) m_views[view].ApplyViewport();
    }
    CView* GetView(std::uint32_t view) { return view < kViews ? &m_views[view] : nullptr; }
    const CView* GetView(std::uint32_t view) const { return view < kViews ? &m_views[view] : nullptr; }
    const fzgl::CCamera* GetCamera(std::uint32_t view) const { return view < kViews ? &m_cameras[view] : nullptr; }
    std::uint32_t GetCameraUpdates() const { return m_cameraUpdates; }

    SCameraViewState* GetViewState(std::uint32_t view) { return view < kViews ? &m_views[view].m_state : nullptr; }
    fzgl::CScene* GetScene() const { return m_scene; }
    fzgl::CSceneContext* GetSceneContext() const { return m_sceneContext; }

    CViewManager() = default;
    ~CViewManager();
    CViewManager(const CViewManager&) = delete;
    CViewManager& operator=(const CViewManager&) = delete;

private:
    void* m_block = nullptr;
    fzgl::CMemoryAllocator m_heap;
    CView m_views[kViews];
    fzgl::CCamera m_cameras[kViews];
    fzgl::CScene* m_scene = nullptr;
    fzgl::CSceneContext* m_sceneContext = nullptr;
    bool m_update[kViews] = {true, true};
    bool m_selective = false;
    std::uint32_t m_cameraUpdates = 0;
};

// The view manager's scene context; null without a view manager.
fzgl::CSceneContext* GetViewSceneContext();
