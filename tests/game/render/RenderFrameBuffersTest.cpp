#include "game/main/Main.h"
#include "game/render/CameraManager.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

// HoldsUndrawnFrame follows along: a headless run's step waits on it, so it must say true
// exactly while a published buffer is still to be drawn or being drawn.
TEST(RenderFrameBuffers, TheDrawTakesTheNewestBufferOnceAndAnUndrawnOneIsOvertaken) {
    CRenderManager manager;
    EXPECT_FALSE(manager.BeginDrawFrame()) << "nothing recorded yet";
    EXPECT_FALSE(manager.HoldsUndrawnFrame());
    ASSERT_TRUE(manager.BeginUpdateFrame());
    EXPECT_FALSE(manager.BeginUpdateFrame()) << "one write buffer at a time";
    EXPECT_FALSE(manager.HoldsUndrawnFrame()) << "a buffer being written is not published";
    manager.GetWriteFrame()->battleFlags = 1;
    manager.EndUpdateFrame();
    EXPECT_TRUE(manager.HoldsUndrawnFrame());
    EXPECT_EQ(manager.GetWriteFrame(), nullptr);
    ASSERT_TRUE(manager.BeginUpdateFrame());
    manager.GetWriteFrame()->battleFlags = 2;
    manager.EndUpdateFrame();
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(manager.GetDrawFrame()->battleFlags, 2u) << "the newest; the first was overtaken";
    // While the draw holds it, the step keeps writing into the other two.
    for (std::uint64_t f = 3; f < 8; ++f) {
        ASSERT_TRUE(manager.BeginUpdateFrame());
        EXPECT_NE(manager.GetUpdateIndex(), manager.GetDrawIndex());
        manager.GetWriteFrame()->battleFlags = f;
        manager.EndUpdateFrame();
    }
    EXPECT_EQ(manager.GetDrawFrame()->battleFlags, 2u);
    manager.EndDrawFrame();
    EXPECT_TRUE(manager.HoldsUndrawnFrame()) << "buffer 7 is still to be drawn";
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(manager.GetDrawFrame()->battleFlags, 7u);
    EXPECT_TRUE(manager.HoldsUndrawnFrame()) << "being drawn";
    manager.EndDrawFrame();
    EXPECT_FALSE(manager.HoldsUndrawnFrame());
    EXPECT_FALSE(manager.BeginDrawFrame()) << "drawn once";
    ASSERT_TRUE(manager.BeginUpdateFrame());
    manager.EndUpdateFrame();
    manager.ResyncDrawIndex();
    EXPECT_FALSE(manager.BeginDrawFrame()) << "the resync dropped the undrawn buffer";
    EXPECT_FALSE(manager.HoldsUndrawnFrame()) << "a dropped buffer waits for no draw";
    EXPECT_EQ(manager.GetPublishedFrames(), 8u);
    // A resync while a draw holds its buffer: the held one still ends the wait only when drawn.
    ASSERT_TRUE(manager.BeginUpdateFrame());
    manager.EndUpdateFrame();
    ASSERT_TRUE(manager.BeginDrawFrame());
    ASSERT_TRUE(manager.BeginUpdateFrame());
    manager.EndUpdateFrame();
    manager.ResyncDrawIndex();
    EXPECT_TRUE(manager.HoldsUndrawnFrame());
    manager.EndDrawFrame();
    EXPECT_FALSE(manager.HoldsUndrawnFrame());
}

// Step and draw on two threads: the draw only ever sees whole buffers, in order.
TEST(RenderFrameBuffers, TwoThreadsNeverShareABuffer) {
    CRenderManager manager;
    constexpr std::uint64_t kFrames = 3000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::uint64_t f = 1; f <= kFrames; ++f) {
            while (!manager.BeginUpdateFrame()) std::this_thread::yield();
            SRenderFrameData* frame = manager.GetWriteFrame();
            frame->battleFlags = f;
            frame->dimCounter = static_cast<std::int32_t>(f);
            manager.EndUpdateFrame();
        }
        done.store(true);
    });
    std::uint64_t last = 0, draws = 0;
    bool torn = false, backwards = false;
    while (!done.load() || manager.BeginDrawFrame()) {
        if (!manager.BeginDrawFrame()) continue;
        const SRenderFrameData* frame = manager.GetDrawFrame();
        torn |= frame->battleFlags != static_cast<std::uint64_t>(frame->dimCounter);
        backwards |= frame->battleFlags <= last;
        last = frame->battleFlags;
        ++draws;
        manager.EndDrawFrame();
    }
    writer.join();
    EXPECT_FALSE(torn);
    EXPECT_FALSE(backwards);
    EXPECT_GT(draws, 0u);
    EXPECT_EQ(last, kFrames);
}

TEST(ViewAndCameraManagers, TheViewStatesAreReadableExactlyWhileTheViewManagerExists) {
    constexpr std::size_t kHeapSize = 1u << 20;
    void* heap = std::aligned_alloc(64, kHeapSize);
    ASSERT_TRUE(SystemHeap::Instance().Initialize(heap, kHeapSize));
    EXPECT_EQ(GetCameraViewState(0), nullptr);
    CViewManager::Create();
    ASSERT_NE(CViewManager::Get(), nullptr);
    EXPECT_EQ(GetCameraViewState(0), CViewManager::Get()->GetViewState(0));
    EXPECT_EQ(GetCameraViewState(1), CViewManager::Get()->GetViewState(1));
    EXPECT_EQ(GetCameraViewState(2), nullptr);
    // The scene comes from the manager's own heap: no engine system object is needed.
    EXPECT_EQ(GetViewScene(), CViewManager::Get()->GetScene());
    EXPECT_NE(GetViewSceneContext(), nullptr);
    EXPECT_EQ(GetCameraViewState(0)->rotation.m[2][2], 1.0f);
    CViewManager::Destroy();
    EXPECT_EQ(GetCameraViewState(0), nullptr);
    EXPECT_EQ(GetViewScene(), nullptr);
    EXPECT_EQ(GetViewSceneContext(), nullptr);
    SystemHeap::Reset();
    std::free(heap);
}

TEST(ViewAndCameraManagers, ViewZeroAlwaysDrawsAndAFlyThroughEndsAfterItsPathTime) {
    CViewManager views;
    views.Init();
    EXPECT_TRUE(views.IsViewEnabled(0));
    EXPECT_FALSE(views.IsViewEnabled(1));
    CMain::Instance()->SetScreenFlags(CMain::kDiaryScreenFlag);
    EXPECT_TRUE(views.IsViewEnabled(0));
    EXPECT_TRUE(views.IsViewEnabled(1));
    EXPECT_FALSE(views.IsViewEnabled(2));
    CMain::Instance()->SetScreenFlags(0);

    CCameraManager camera;
    EXPECT_TRUE(camera.IsNormalView(0));
    camera.StartFlyThrough(0, 10);
    EXPECT_FALSE(camera.IsFlyThroughDone(0)) << "requested";
    camera.PreStep();
    EXPECT_EQ(camera.GetCurrentType(0), CCameraManager::kFlyThrough);
    for (int i = 0; i < 4; ++i) camera.Update(2);
    EXPECT_FALSE(camera.IsFlyThroughDone(0));
    camera.Update(2);
    EXPECT_TRUE(camera.IsFlyThroughDone(0));
    camera.RequestNormalView(0, true);
    camera.PreStep();
    EXPECT_TRUE(camera.IsNormalView(0));
    EXPECT_TRUE(camera.GetKeepView(0));
    camera.PlaceViewAtStart(0);
    EXPECT_FALSE(camera.IsMoveFinished(0));
    camera.Update(CCameraManager::kPlaceFrames);
    EXPECT_TRUE(camera.IsMoveFinished(0));
}

} // namespace
