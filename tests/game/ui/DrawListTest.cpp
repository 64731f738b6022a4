#include "game/action/model/ModelRscManagers.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "tests/game/ui/PrimFixture.h"
#include "tools/datagen/CommonSheetWriter.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using fzgl::kGfxDrawQuad2DColors;

class DrawListTest : public PrimFixture {
protected:
    std::size_t QuadsOfLayer(std::uint32_t layer) {
        return Only(Record([&] { list->DrawLayer(layer); }), kGfxDrawQuad2DColors).size();
    }
};

TEST_F(DrawListTest, TheQueueHolds1023EntriesAndLayersFallBack) {
    CPrimSprt s;
    for (std::uint32_t i = 0; i < 1022; ++i) list->Add(s, 0);
    EXPECT_TRUE(list->CanAdd(sizeof s));
    list->Add(s, 0);
    EXPECT_EQ(list->Count(), 1023u);
    EXPECT_FALSE(list->CanAdd(sizeof s));
    list->Add(s, 0);
    EXPECT_EQ(list->Count(), 1023u) << "the 1024th is ignored";
    EXPECT_EQ(list->Entries()[1023].first, nullptr) << "the walk's end";
    list->ResetAll();

    EXPECT_FALSE(list->CanAdd(0));
    list->Add(&s, 0, 0);
    EXPECT_EQ(list->Count(), 0u) << "no bytes, no entry";
    list->SetDefaultLayer(2);
    list->Add(s, 7);
    list->ClearDefaultLayer();
    list->Add(s, 7);
    list->Add(s, 5);
    EXPECT_EQ(list->Entries()[0].layer, 2u);
    EXPECT_EQ(list->Entries()[1].layer, CPrimDrawList::kNoLayer);
    EXPECT_EQ(list->Entries()[2].layer, 5u);
}

TEST_F(DrawListTest, TheQueueEmptiesOnlyOnceEveryQueuedLayerWasDrawn) {
    CPrimSprt a, b;
    list->Add(a, 0);
    list->Add(b, CPrimDrawList::kNoLayer);
    EXPECT_EQ(QuadsOfLayer(0), 1u);
    EXPECT_EQ(list->Count(), 2u) << "the no-layer entry keeps the queue";
    EXPECT_EQ(QuadsOfLayer(0), 0u) << "a drawn entry is skipped";
    EXPECT_EQ(QuadsOfLayer(CPrimDrawList::kNoLayer), 1u);
    EXPECT_EQ(list->Count(), 0u);

    list->SetDefaultLayer(3);
    EXPECT_TRUE(Record([&] { list->DrawLayer(0); }).empty()) << "an empty queue records nothing";
    EXPECT_EQ(list->GetDefaultLayer(), CPrimDrawList::kNoLayer);
}

TEST_F(DrawListTest, AMixedBlockDrawsInAddressOrderAndAnUnknownKindEndsIt) {
    struct alignas(8) Block {
        CPrimSprt sprites[3];
        CPrimQuad quad;
        CPrimSprt stray;
    } block;
    for (int i = 0; i < 3; ++i) block.sprites[i].rect[0] = static_cast<float>(i);
    block.quad.corners[0] = 7.0f;
    list->Add(&block, offsetof(Block, stray), 1);
    const auto quads = Only(Record([&] { list->DrawLayer(1); }), kGfxDrawQuad2DColors);
    ASSERT_EQ(quads.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(QuadX(quads[i], 0), static_cast<float>(i));
    EXPECT_EQ(QuadX(quads[3], 0), 7.0f);

    block.sprites[1].flags = (block.sprites[1].flags & ~0x7Fu) | 99u;
    list->Add(&block, offsetof(Block, stray), 1);
    EXPECT_EQ(QuadsOfLayer(1), 1u) << "the walk stops at the unknown kind";
}

TEST_F(DrawListTest, ADisabledListQueuesNothingAndDrawingOnlyResets) {
    CPrimSprt s;
    list->SetDisabled(true);
    list->Add(s, 0);
    EXPECT_EQ(list->Count(), 0u);
    list->cachedBlendMode = 0;
    EXPECT_TRUE(Record([&] { list->DrawLayer(0); }).empty());
    EXPECT_EQ(list->cachedBlendMode, 13u);
    list->SetDisabled(false);
}

// The frame loop empties the queue after each draw: a layer nobody draws no longer
// fills it up, and the layers drawn keep their entries step after step.
TEST_F(DrawListTest, AnUndrawnLayerDoesNotStarveTheOthersAcrossSteps) {
    CPrimSprt drawn, undrawn;
    std::uint32_t queued = 0;
    for (int step = 0; step < 2000; ++step) {
        list->Add(undrawn, 3);
        list->Add(drawn, 0);
        queued += list->GetQueued(0);
        list->ResetQueue();
    }
    EXPECT_EQ(queued, 2000u);
    // Without the reset the 1024th step's entry is dropped.
    for (int step = 0; step < 1023; ++step) list->Add(undrawn, 3);
    list->Add(drawn, 0);
    EXPECT_EQ(list->GetQueued(0), 0u);
}

// A render manager stand-in: the update side copies the live blocks bytewise into one
// of three frame buffers at the end of its step, the draw side replays the newest
// complete copy, each under the manager's own lock for the buffer indices.
class SnapshotStandIn final : public IDrawListSnapshots {
public:
    static constexpr std::size_t kFrameBytes = 1 << 16;
    struct Copy {
        std::uint32_t layer;
        std::uint32_t offset, bytes;
    };
    struct Frame {
        alignas(16) std::uint8_t bytes[kFrameBytes];
        Copy copies[64];
        std::uint32_t count = 0;
    };

    bool IsInsideDrawFrame() const override { return m_drawing.load(); }
    void CopyDrawList2D(CPrimDrawList& list) override {
        std::uint32_t write;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            write = (m_published + 1) % 3;
            if (write == m_reading) write = (write + 1) % 3;
        }
        Frame& f = m_frames[write];
        f.count = 0;
        std::uint32_t used = 0;
        for (const CPrimDrawList::Entry* e = list.Entries(); e->first && f.count < 64; ++e) {
            const auto bytes = static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(e->end) -
                                                          reinterpret_cast<const std::uint8_t*>(e->first));
            if (used + bytes > kFrameBytes) break;
            std::memcpy(f.bytes + used, e->first, bytes);
            f.copies[f.count++] = {e->layer, used, bytes};
            used += (bytes + 15u) & ~15u;
        }
        list.ResetQueue();
        std::lock_guard<std::mutex> lock(m_lock);
        m_published = write;
        ++m_publishedFrames;
    }
    void DrawList2DLayer(PrimContext* context, CPrimDrawList& list, std::uint32_t layer) override {
        const Frame& f = m_frames[m_reading];
        for (std::uint32_t i = 0; i < f.count; ++i) {
            if (f.copies[i].layer != layer) continue;
            const auto* first = reinterpret_cast<const CPrim*>(f.bytes + f.copies[i].offset);
            list.DrawBlock(context, first,
                           reinterpret_cast<const CPrim*>(f.bytes + f.copies[i].offset + f.copies[i].bytes));
            ++m_replayedBlocks;
        }
    }
    bool BeginDrawFrame() {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_publishedFrames == 0) return false;
        m_reading = m_published;
        m_drawing.store(true);
        return true;
    }
    void EndDrawFrame() { m_drawing.store(false); }
    std::uint32_t ReplayedBlocks() const { return m_replayedBlocks; }

private:
    std::mutex m_lock;
    Frame m_frames[3];
    std::uint32_t m_published = 0, m_reading = 2, m_publishedFrames = 0;
    std::atomic<bool> m_drawing{false};
    std::uint32_t m_replayedBlocks = 0;
};

TEST_F(DrawListTest, ThreadedDrawingReplaysSnapshotsWhileTheUpdateAddsAnew) {
    auto standIn = std::make_unique<SnapshotStandIn>();
    SetDrawListSnapshots(standIn.get());
    std::atomic<bool> stop{false};
    // The update side owns its sprites and rewrites them every step, as owners do.
    std::thread update([&] {
        CPrimSprt owned[2];
        for (int step = 0; step < 400; ++step) {
            owned[0].rect[2] = static_cast<float>(step);
            list->Add(owned, 0);
            list->Snapshot();
        }
        stop.store(true);
    });
    std::uint32_t frames = 0;
    while (!stop.load() || frames == 0) {
        if (!standIn->BeginDrawFrame()) continue;
        list->DrawLayer(0);
        standIn->EndDrawFrame();
        ++frames;
    }
    update.join();
    SetDrawListSnapshots(nullptr);
    EXPECT_GT(frames, 0u);
    EXPECT_GT(standIn->ReplayedBlocks(), 0u);
    EXPECT_EQ(list->Count(), 0u) << "every snapshot emptied the live queue";
}

// A frame has a few display lists; once they are used up a close answers none and kicks
// nothing. Releasing a texture or the list's programs then must still wait until the
// recorded words naming them are replayed (under the address sanitizer, replaying them
// after the release reads freed memory).
TEST_F(DrawListTest, ReleasesWaitForReplayEvenPastTheFramesLastDisplayList) {
    datagen::SheetLayout small;
    for (int t = 0; t < 7; ++t) small.width[t] = small.height[t] = 8;
    const std::vector<std::uint8_t> file = datagen::CommonSheetFile(small);
    TextureList* sheet = CreateTexContextFromMemory(file.data(), file.size());
    ASSERT_NE(sheet, nullptr);
    fzgl::S_TEXTURE_BINDING* texture = sheet->Slot(0);
    ASSERT_NE(texture, nullptr);

    for (std::uint32_t i = 0; i < gfx->m_deviceParam.displayListsPerFrame; ++i) ASSERT_NE(gfx->CloseDisplayList(), 0u);
    ASSERT_EQ(gfx->CloseDisplayList(), 0u) << "the frame's display lists are used up";

    Enter2D(); // names the default programs
    const std::uint32_t* from = gfx->m_write;
    gfx->SetTexture(4, 0, texture, texture->FormatKind());
    ASSERT_NE(gfx->m_write, from) << "the binding was recorded";
    ReleaseTexture(&sheet);
    EXPECT_EQ(sheet, nullptr);

    Leave2D();
    Enter2D();
    ASSERT_NE(list->pixelShaders[0], nullptr);
    RecordPrimPixelShader(gfx, list, 4); // a loaded pixel program, still bound as it goes
    CPrimDrawList::Destroy();
    gfx->End2D();
    // What is still recorded is replayed: nothing of it may name what went.
    gfx->Kick(true);
    gfx->WaitDispatcherIdle();
}

} // namespace
