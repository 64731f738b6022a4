// The 2D draw list carried by the render buffers: the step's queue copied into its
// write buffer, the draw replaying the copy of the buffer it holds.
#include "engine/core/MemoryAllocator.h"
#include "game/render/RenderManager.h"
#include "source/system/SystemHeap.h"
#include "tests/game/ui/PrimFixture.h"

#include <vector>

namespace {

using fzgl::kGfxDrawQuad2DColors;

class RenderDrawList : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        manager.AllocDeviceFrameBuffers();
        SetDrawListSnapshots(&manager);
    }
    void TearDown() override {
        SetDrawListSnapshots(nullptr);
        // Given back before the heap they came from goes.
        manager.ReleaseDisplayBuffers();
        PrimFixture::TearDown();
    }
    std::vector<float> QuadXsOfLayer(std::uint32_t layer) {
        std::vector<float> xs;
        for (const auto& quad : Only(Record([&] { list->DrawLayer(layer); }), kGfxDrawQuad2DColors))
            xs.push_back(QuadX(quad, 0));
        return xs;
    }
    CRenderManager manager;
};

TEST_F(RenderDrawList, TheDrawReplaysTheCopyOfItsOwnBufferNotTheLiveBlocks) {
    CPrimSprt hud[2];
    CPrimSprt window;
    hud[0].rect[0] = 10.0f;
    hud[1].rect[0] = 11.0f;
    window.rect[0] = 20.0f;

    ASSERT_TRUE(manager.BeginUpdateFrame());
    list->Add(hud, 4);
    list->Add(window, 0);
    list->Snapshot();
    EXPECT_EQ(list->Count(), 0u) << "the snapshot empties the live queue";
    manager.EndUpdateFrame();
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_TRUE(manager.IsInsideDrawFrame());

    // The owners rewrite their blocks for the next step while the draw holds the first.
    hud[0].rect[0] = 30.0f;
    window.rect[0] = 40.0f;
    ASSERT_TRUE(manager.BeginUpdateFrame());
    list->Add(window, 0);
    list->Snapshot();
    manager.EndUpdateFrame();

    EXPECT_EQ(QuadXsOfLayer(4), (std::vector<float>{10.0f, 11.0f})) << "both sprites of the block, as queued";
    EXPECT_EQ(QuadXsOfLayer(0), (std::vector<float>{20.0f}));
    EXPECT_TRUE(QuadXsOfLayer(2).empty());
    EXPECT_EQ(QuadXsOfLayer(4).size(), 2u) << "replaying leaves the copy as it was";
    manager.EndDrawFrame();
    EXPECT_FALSE(manager.IsInsideDrawFrame());

    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(QuadXsOfLayer(0), (std::vector<float>{40.0f}));
    EXPECT_TRUE(QuadXsOfLayer(4).empty()) << "the second step queued no HUD";
    manager.EndDrawFrame();
    EXPECT_EQ(manager.GetReplayedDrawListBlocks(), 4u) << "layer 4 twice and layer 0 of the first, layer 0 of the second";
}

// Steps and draws taking turns on one thread after a stretch in which the draw fell a
// buffer behind (three steps published, one drawn): each inline draw replays the 2D of
// the step just run. The threaded take keeps showing the step before, for good.
TEST_F(RenderDrawList, AnInlineDrawReplaysThe2DOfTheStepJustRunEvenAfterTheDrawFellBehind) {
    CPrimSprt sprite;
    const auto step = [&](float x) {
        ASSERT_TRUE(manager.BeginUpdateFrame());
        sprite.rect[0] = x;
        list->Add(sprite, 0);
        list->Snapshot();
        manager.EndUpdateFrame();
    };
    for (const bool inlineTake : {false, true}) {
        manager.InitFrameData();
        step(1.0f);
        step(2.0f);
        step(3.0f);
        ASSERT_TRUE(manager.BeginDrawFrame());
        manager.EndDrawFrame();
        for (float x = 4.0f; x <= 7.0f; x += 1.0f) {
            step(x);
            ASSERT_TRUE(inlineTake ? manager.BeginInlineDrawFrame() : manager.BeginDrawFrame()) << x;
            // The sprite's owner changes it for the next step only after this draw.
            EXPECT_EQ(QuadXsOfLayer(0), (std::vector<float>{inlineTake ? x : x - 1.0f})) << x;
            manager.EndDrawFrame();
        }
    }
    // Between steps nothing is being written: an inline take with nothing new draws nothing.
    EXPECT_FALSE(manager.BeginInlineDrawFrame());
    manager.EndDrawFrame();
}

TEST_F(RenderDrawList, WithoutAWriteBufferOrRoomTheFrameKeepsNoBlocksAndTheQueueStillEmpties) {
    CPrimSprt sprite;
    list->Add(sprite, 0);
    list->Snapshot();
    EXPECT_EQ(list->Count(), 0u) << "no write buffer: nothing to carry the blocks";

    // One block larger than the buffer's display memory: nothing of that frame is kept.
    std::vector<CPrimSprt> crowd(CRenderManager::kDisplayBufferBytes / sizeof(CPrimSprt) + 1);
    ASSERT_TRUE(manager.BeginUpdateFrame());
    const std::uint32_t index = manager.GetUpdateIndex();
    list->Add(sprite, 0);
    list->Add(crowd.data(), static_cast<std::uint32_t>(crowd.size() * sizeof(CPrimSprt)), 0);
    list->Snapshot();
    EXPECT_EQ(list->Count(), 0u);
    EXPECT_EQ(manager.GetDrawListCopy(index).count, 0u);
    manager.EndUpdateFrame();
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_TRUE(QuadXsOfLayer(0).empty());
    manager.EndDrawFrame();

    // A full queue is kept whole, each block at a 16-byte boundary.
    std::vector<CPrimSprt> full(CPrimDrawList::kMaxEntries);
    ASSERT_TRUE(manager.BeginUpdateFrame());
    const std::uint32_t next = manager.GetUpdateIndex();
    for (const CPrimSprt& s : full) list->Add(s, 1);
    list->Snapshot();
    const SDrawListCopy& copy = manager.GetDrawListCopy(next);
    EXPECT_EQ(copy.count, CPrimDrawList::kMaxEntries);
    const SFrameLinearBuffer& display = manager.GetDisplayBuffer(next);
    for (std::uint32_t i = 0; i < copy.count; ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copy.entries[i].first) % 16u, 0u) << i;
        EXPECT_GE(reinterpret_cast<const std::uint8_t*>(copy.entries[i].first), display.base) << "in the display buffer";
    }
    EXPECT_LE(reinterpret_cast<const std::uint8_t*>(copy.entries + copy.count), display.base + display.used)
        << "the table too";
    manager.EndUpdateFrame();
}

TEST_F(RenderDrawList, TheDisplayBuffersComeFromTheSubHeap) {
    fzgl::IMemoryAllocator* subHeap = SystemHeap::GetSubHeapAllocator();
    ASSERT_NE(subHeap, nullptr);
    const std::uint64_t held = subHeap->GetUsedBytesByTag(44);
    EXPECT_GE(held, 3 * CRenderManager::kDisplayBufferBytes);
    manager.ReleaseDisplayBuffers();
    EXPECT_LE(subHeap->GetUsedBytesByTag(44), held - 3 * CRenderManager::kDisplayBufferBytes);
}

// The 2D copy shares the frame's display memory with the committed lists: a frame whose
// commits left too little room for its 2D draws none of it; the next frame draws again.
TEST_F(RenderDrawList, AFlushPastWhatTheFrameLeftOfItsDisplayBufferDrawsNo2DThatFrame) {
    CPrimSprt sprite;
    sprite.rect[0] = 5.0f;
    ASSERT_TRUE(manager.BeginUpdateFrame());
    const std::uint32_t index = manager.GetUpdateIndex();
    SFrameLinearBuffer& display = const_cast<SFrameLinearBuffer&>(manager.GetDisplayBuffer(index));
    ASSERT_EQ(display.capacity, CRenderManager::kDisplayBufferBytes);
    ASSERT_NE(display.Take(display.capacity - 32), nullptr) << "as a crowded frame's commits would";
    list->Add(sprite, 0);
    list->Add(sprite, 0);
    list->Snapshot();
    EXPECT_EQ(list->Count(), 0u) << "emptied all the same";
    EXPECT_EQ(manager.GetDrawListCopy(index).count, 0u) << "no room left for the copy";
    manager.EndUpdateFrame();
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_TRUE(QuadXsOfLayer(0).empty());
    manager.EndDrawFrame();

    ASSERT_TRUE(manager.BeginUpdateFrame());
    list->Add(sprite, 0);
    list->Snapshot();
    manager.EndUpdateFrame();
    ASSERT_TRUE(manager.BeginDrawFrame());
    EXPECT_EQ(QuadXsOfLayer(0), (std::vector<float>{5.0f}));
    manager.EndDrawFrame();
}

} // namespace
