#include "game/action/core/ActionRenderManager.h"
#include "game/action/model/ModelSystem.h"
#include "game/main/Main.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using Indices = CRenderManager::SFrameIndices;

void ExpectIndices(const CRenderManager& manager, std::uint32_t write, std::uint32_t draw, std::uint32_t ready,
                   std::uint32_t lastDrawn, const char* what) {
    const Indices i = manager.GetFrameIndices();
    EXPECT_EQ(i.write, write) << what;
    EXPECT_EQ(i.draw, draw) << what;
    EXPECT_EQ(i.ready, ready) << what;
    EXPECT_EQ(i.lastDrawn, lastDrawn) << what;
}

constexpr std::uint32_t kNone = CRenderManager::kNoBuffer;

// The hand-over's cases, step by step. HoldsUndrawnFrame follows along: a headless run's
// step waits on it, so it must say true exactly while a published buffer is still to be
// drawn or being drawn.
TEST(RenderFrameBuffers, TheFourIndicesKeepTheUpdateSideOffTheBuffersTheDrawMayStillReplay) {
    auto owned = std::make_unique<CRenderManager>();
    CRenderManager& manager = *owned;
    ExpectIndices(manager, 2, 2, 2, kNone, "at construction");
    EXPECT_FALSE(manager.BeginDrawFrame()) << "nothing recorded yet";
    EXPECT_FALSE(manager.HoldsUndrawnFrame());
    ASSERT_TRUE(manager.BeginUpdateFrame());
    ExpectIndices(manager, 0, 2, 2, kNone, "the first write takes buffer 0");
    EXPECT_FALSE(manager.BeginUpdateFrame()) << "one write buffer at a time";
    EXPECT_FALSE(manager.BeginDrawFrame()) << "ready is the draw index: nothing new";
    EXPECT_FALSE(manager.HoldsUndrawnFrame()) << "a buffer being written is not published";
    manager.GetWriteFrame()->battleFlags = 1;
    manager.EndUpdateFrame();
    ExpectIndices(manager, 0, 2, 0, kNone, "buffer 0 ready");
    EXPECT_TRUE(manager.HoldsUndrawnFrame());
    EXPECT_EQ(manager.GetWriteFrame(), nullptr);

    // Buffer 1 is written, but 2 (the draw index) follows it: 1 is not made ready, since
    // the next update frame would have to write it again.
    ASSERT_TRUE(manager.BeginUpdateFrame());
    manager.GetWriteFrame()->battleFlags = 2;
    manager.EndUpdateFrame();
    ExpectIndices(manager, 1, 2, 0, kNone, "1 complete, 0 still the ready one");
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(manager.GetDrawFrame()->battleFlags, 1u);
    ExpectIndices(manager, 1, 0, 0, kNone, "drawing 0");

    // The update side ahead: 0 is drawn and 1 was written last, so 2 is written next...
    ASSERT_TRUE(manager.BeginUpdateFrame());
    ExpectIndices(manager, 2, 0, 1, kNone, "2 taken, 1 ready");
    manager.GetWriteFrame()->battleFlags = 3;
    manager.EndUpdateFrame();
    ExpectIndices(manager, 2, 0, 1, kNone, "0 follows 2: ready unchanged");
    // ...then 0 is busy: 2 is written again and 1, written before it, stays ready.
    for (std::uint64_t f = 4; f < 7; ++f) {
        ASSERT_TRUE(manager.BeginUpdateFrame()) << f;
        ExpectIndices(manager, 2, 0, 1, kNone, "2 again");
        manager.GetWriteFrame()->battleFlags = f;
        manager.EndUpdateFrame();
    }
    EXPECT_EQ(manager.GetDrawFrame()->battleFlags, 1u) << "the drawn buffer untouched";
    manager.EndDrawFrame();
    ExpectIndices(manager, 2, 0, 1, 0, "0 drawn last");
    // The next buffer drawn last (no longer drawn) holds the update side back all the same.
    ASSERT_TRUE(manager.BeginUpdateFrame());
    ExpectIndices(manager, 2, 0, 1, 0, "2 again while 0 is the last drawn");
    manager.GetWriteFrame()->battleFlags = 7;
    manager.EndUpdateFrame();
    EXPECT_TRUE(manager.HoldsUndrawnFrame()) << "buffer 1 waits";
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(manager.GetDrawFrame()->battleFlags, 2u) << "the newest the update side let go";
    manager.EndDrawFrame();
    ASSERT_TRUE(manager.BeginUpdateFrame());
    ExpectIndices(manager, 0, 1, 2, 1, "free again: 0 taken, 2 (frame 7) ready");
    manager.GetWriteFrame()->battleFlags = 8;
    manager.EndUpdateFrame();
    ExpectIndices(manager, 0, 1, 2, 1, "1 follows 0: ready unchanged");

    // Nothing new: the begin changes nothing, the end still records the draw index.
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(manager.GetDrawFrame()->battleFlags, 7u);
    manager.EndDrawFrame();
    EXPECT_FALSE(manager.HoldsUndrawnFrame()) << "0 is complete but not ready (1 follows it)";
    const std::uint64_t skipped = manager.GetSkippedDraws();
    EXPECT_FALSE(manager.BeginDrawFrame()) << "drawn once";
    EXPECT_EQ(manager.GetSkippedDraws(), skipped + 1);
    manager.EndDrawFrame();
    ExpectIndices(manager, 0, 2, 2, 2, "unchanged, 2 drawn last");
    EXPECT_EQ(manager.GetDrawnFrames(), 3u);
    EXPECT_EQ(manager.GetPublishedFrames(), 8u);

    // A resync drops what is complete: the draw waits for the next frame the step writes.
    ASSERT_TRUE(manager.BeginUpdateFrame());
    manager.EndUpdateFrame();
    manager.ResyncDrawIndex();
    EXPECT_FALSE(manager.HoldsUndrawnFrame()) << "a dropped buffer waits for no draw";
    EXPECT_FALSE(manager.BeginDrawFrame()) << "the resync dropped the complete buffers";
    manager.EndDrawFrame();
    ASSERT_TRUE(manager.BeginUpdateFrame());
    EXPECT_FALSE(manager.HoldsUndrawnFrame()) << "the next begin does not publish a dropped buffer again";
    manager.GetWriteFrame()->battleFlags = 10;
    manager.EndUpdateFrame();
    ASSERT_TRUE(manager.BeginDrawFrame()) << "with nothing else to draw the rewritten buffer is let go";
    EXPECT_EQ(manager.GetDrawFrame()->battleFlags, 10u);
    EXPECT_FALSE(manager.BeginUpdateFrame()) << "the one wait that costs: it is being drawn";
    manager.EndDrawFrame();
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

    // The skip hook hands the current write buffer to the next draw; the rewind puts the
    // write index back on the draw index.
    ASSERT_TRUE(manager.BeginUpdateFrame());
    manager.GetWriteFrame()->battleFlags = 12;
    manager.EndUpdateFrame();
    const std::uint32_t w = manager.GetFrameIndices().write;
    manager.PublishWriteFrame();
    ExpectIndices(manager, w, (w + 2) % 3, w, (w + 2) % 3, "published");
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(manager.GetDrawFrame()->battleFlags, 12u);
    manager.EndDrawFrame();
    manager.RewindWriteFrame();
    EXPECT_EQ(manager.GetFrameIndices().write, w);
    manager.InitFrameData();
    ExpectIndices(manager, 2, 2, 2, kNone, "reset");
}

// Every interleaving of the two sides' matched calls, twelve calls long: the update side
// is never refused, never writes the buffer being drawn nor the one drawn last, and the
// draw side draws whole buffers, each once, never an older one after a newer.
// Steps left undrawn behind the last drawn buffer leave the first of them ready while the
// newest is written over and over; offered, the newest is what the next draw takes, and
// the update side goes on past it once it is drawn.
TEST(RenderFrameBuffers, TheNewestBufferOfferedIsTheOneTheNextDrawTakes) {
    auto owned = std::make_unique<CRenderManager>();
    CRenderManager& manager = *owned;
    const auto step = [&manager](std::uint64_t flags) {
        ASSERT_TRUE(manager.BeginUpdateFrame()) << flags;
        manager.GetWriteFrame()->battleFlags = flags;
        manager.EndUpdateFrame();
    };
    step(1);
    ASSERT_TRUE(manager.BeginDrawFrame());
    manager.EndDrawFrame();
    for (std::uint64_t f = 2; f <= 5; ++f) step(f);
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(manager.GetDrawFrame()->battleFlags, 2u) << "unoffered, the first step after the drawn one";
    manager.EndDrawFrame();
    for (std::uint64_t f = 6; f <= 9; ++f) step(f);
    manager.OfferNewestFrame();
    EXPECT_TRUE(manager.HoldsUndrawnFrame());
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(manager.GetDrawFrame()->battleFlags, 9u) << "offered, the newest";
    manager.EndDrawFrame();
    EXPECT_FALSE(manager.HoldsUndrawnFrame());
    step(10);
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(manager.GetDrawFrame()->battleFlags, 10u) << "the ring goes on past the offered buffer";
    manager.EndDrawFrame();
}

TEST(RenderFrameBuffers, EveryInterleavingOfTwelveCallsKeepsTheProtocolsPromises) {
    auto owned = std::make_unique<CRenderManager>();
    CRenderManager& manager = *owned;
    constexpr std::uint32_t kCalls = 12;
    std::uint32_t failures = 0;
    for (std::uint32_t pattern = 0; pattern < (1u << kCalls) && failures < 5; ++pattern) {
        manager.InitFrameData();
        bool updating = false, drawOpen = false, drawing = false;
        std::uint64_t written = 0, lastDrawn = 0, retired = 0;
        std::uint64_t content[3] = {};
        bool ok = true;
        for (std::uint32_t c = 0; c < kCalls && ok; ++c) {
            const bool updateSide = ((pattern >> c) & 1u) != 0;
            if (updateSide && !updating) {
                ok &= manager.BeginUpdateFrame();
                const Indices i = manager.GetFrameIndices();
                ok &= !(drawing && i.write == i.draw);
                ok &= i.write != i.lastDrawn;
                manager.GetWriteFrame()->battleFlags = ++written;
                updating = true;
            } else if (updateSide) {
                content[manager.GetFrameIndices().write] = written;
                manager.EndUpdateFrame();
                updating = false;
            } else if (!drawOpen) {
                drawing = manager.BeginDrawFrame();
                drawOpen = true;
                if (drawing) {
                    const Indices i = manager.GetFrameIndices();
                    const std::uint64_t flags = manager.GetDrawFrame()->battleFlags;
                    ok &= !(updating && i.write == i.draw);
                    ok &= flags == content[i.draw] && flags > lastDrawn;
                    lastDrawn = flags;
                    // A buffer once retired is never drawn again.
                    ok &= manager.GetDrawFrame()->serial > retired;
                }
            } else {
                manager.EndDrawFrame();
                drawOpen = drawing = false;
            }
            // Retirement only moves forward, and never past the buffer being recorded.
            const std::uint64_t now = manager.GetRetiredSerial();
            ok &= now >= retired && now < manager.GetRecordingSerial();
            retired = now;
        }
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "call pattern " << pattern << " (bit c set: call c is the update side's)";
        }
    }
}

// Step and draw on two threads: the draw only ever sees whole buffers, in order, and
// keeps seeing newer ones while the step goes on (as it does in play, until the draw
// has seen frame kFrames; the bound stops a hand-over that starves the draw).
TEST(RenderFrameBuffers, TwoThreadsNeverShareABuffer) {
    auto owned = std::make_unique<CRenderManager>();
    CRenderManager& manager = *owned;
    constexpr std::uint64_t kFrames = 3000;
    std::atomic<bool> seen{false}, done{false};
    std::thread writer([&] {
        for (std::uint64_t f = 1; !seen.load() && f <= 50 * kFrames; ++f) {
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
    while (!done.load()) {
        if (!manager.BeginDrawFrame()) {
            manager.EndDrawFrame();
            continue;
        }
        const SRenderFrameData* frame = manager.GetDrawFrame();
        torn |= frame->battleFlags != static_cast<std::uint64_t>(frame->dimCounter);
        backwards |= frame->battleFlags <= last;
        last = frame->battleFlags;
        ++draws;
        manager.EndDrawFrame();
        if (last >= kFrames) seen.store(true);
    }
    writer.join();
    EXPECT_FALSE(torn);
    EXPECT_FALSE(backwards);
    EXPECT_GT(draws, 0u);
    EXPECT_GE(last, kFrames);
}

// A felled unit's body released while the draw lags: its key ages past four frames, but
// the body stays out of the pool until the draw has let go of every buffer recorded up to
// its release, the last drawn among them.
TEST(RenderFrameBuffers, AReleasedBodyWaitsForTheBuffersThatMayStillDrawIt) {
    auto owned = std::make_unique<CRenderManager>();
    CRenderManager& manager = *owned;
    auto models = std::make_unique<CVeskModelSystem>();
    models->Initialize();
    ASSERT_TRUE(models->IsInitialised());
    static std::uint32_t clock;
    clock = 100;
    models->SetFrameCountSource([] { return clock; });
    SetActionRenderManager(&manager);
    // One step of the update side: the frame key, then a whole update frame.
    auto step = [&](bool release = false) {
        ++clock;
        models->UpdateReleaseKey();
        EXPECT_TRUE(manager.BeginUpdateFrame());
        if (release) models->ReleaseMainModelObject(models->AcquireMainModelObject());
        manager.EndUpdateFrame();
        return models->GetUsedMainModelObjects();
    };
    step();
    ASSERT_TRUE(manager.BeginDrawFrame()) << "the slow draw takes serial 1";
    EXPECT_EQ(step(true), 1u) << "released while serial 2 is recorded";
    const std::uint64_t releasedAt = 2;
    for (int f = 0; f < 10; ++f) EXPECT_EQ(step(), 1u) << "the draw still holds serial 1, frame " << f;
    manager.EndDrawFrame();
    EXPECT_EQ(step(), 1u) << "serial 1 is the last drawn";
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(manager.GetDrawFrame()->serial, releasedAt) << "the draw takes the oldest buffer it has not drawn";
    EXPECT_EQ(step(), 1u) << "the buffer of the release is drawn";
    manager.EndDrawFrame();
    EXPECT_EQ(step(), 1u) << "and drawn last";
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_GT(manager.GetDrawFrame()->serial, releasedAt);
    EXPECT_EQ(step(), 1u) << "while the newer buffer is drawn the release's is still the last drawn";
    manager.EndDrawFrame();
    EXPECT_EQ(step(), 0u) << "a newer buffer drawn last: nothing the draw can reach names the body";
    EXPECT_EQ(models->GetDrawHeldReleases(), 1u) << "counted as held by the draw";

    // A draw that keeps pace lets a body go as soon as its key is old.
    for (int f = 0; f < 3; ++f) {
        if (manager.BeginDrawFrame()) manager.EndDrawFrame();
        step(f == 0);
    }
    std::uint32_t frames = 3;
    while (models->GetUsedMainModelObjects() != 0 && frames < 20) {
        if (manager.BeginDrawFrame()) manager.EndDrawFrame();
        step();
        ++frames;
    }
    EXPECT_EQ(frames, 6u) << "the key's age alone: freed five frames after the release's key";
    EXPECT_EQ(models->GetDrawHeldReleases(), 1u) << "not held by the draw";
    SetActionRenderManager(nullptr);
    models->DisableDeferredRelease();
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

TEST(ViewAndCameraManagers, ViewZeroAlwaysDraws) {
    CViewManager views;
    views.Init();
    EXPECT_TRUE(views.IsViewEnabled(0));
    EXPECT_FALSE(views.IsViewEnabled(1));
    CMain::Instance()->SetScreenFlags(CMain::kDiaryScreenFlag);
    EXPECT_TRUE(views.IsViewEnabled(0));
    EXPECT_TRUE(views.IsViewEnabled(1));
    EXPECT_FALSE(views.IsViewEnabled(2));
    CMain::Instance()->SetScreenFlags(0);

}

} // namespace
