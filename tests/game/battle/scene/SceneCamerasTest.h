#pragma once
// A scene's cameras for one test: the system heap over a block of its own, one step a frame,
// the view manager, the view scene director and the camera manager begun; all taken down
// after. The scene's action world answers from them.
#include "game/battle/scene/BattleSceneActionWorld.h"
#include "game/render/CameraManager.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/FrameStep.h"
#include "source/system/SystemHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>

// View 0 looking at `target` from `eye`, its orbit angles and matrices up to date.
inline void PlaceViewZero(const Vector4& eye, const Vector4& target) {
    CView& view = *CViewManager::Get()->GetView(0);
    view.SetEye(eye);
    view.SetTarget(target);
    view.ComputeOrbitAngles();
    view.Update(true);
}

class SceneCamerasTest : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 128u << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
        (void)SetFrameStep(1);
        CViewManager::Create();
        CViewSceneDirector::Create();
        CCameraManager::Create();
        ASSERT_NE(CCameraManager::Get(), nullptr);
        Camera().Begin();
    }
    void TearDown() override {
        if (CCameraManager::Get() != nullptr) Camera().End();
        CCameraManager::Destroy();
        CViewSceneDirector::Destroy();
        CViewManager::Destroy();
        SystemHeap::Reset();
        std::free(m_heap);
    }
    static CCameraManager& Camera() { return *CCameraManager::Get(); }

    CBattleSceneActionWorld m_world;
    void* m_heap = nullptr;
};
