// The posed-model hand-over between the recording thread and the main thread's draw:
// a recording never writes the frame the draw holds or the newest one, the draw takes
// the newest, and a draw that asks only for new frames sees each one once.
#include "game/app/PosedModelDraw.h"

#include "engine/core/Resource.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "engine/core/ByteArrayInputStream.h"
#include "tools/fixtures/G1mWriter.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/datagen/CharacterModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Frames by the near plane they were recorded with (a tag); what the draw is handed.
std::vector<std::int32_t> Take(CPosedModelDraw& pass, bool newOnly) {
    std::vector<std::int32_t> seen;
    pass.WithFrame(newOnly, [&](const CPosedModelDraw::SFrame& frame) { seen.push_back(static_cast<std::int32_t>(frame.view.nearPlane)); });
    return seen;
}

void Record(CPosedModelDraw& pass, std::int32_t tag) {
    CPosedModelDraw::SFrame& frame = pass.BeginFrame();
    EXPECT_EQ(frame.count, 0u);
    EXPECT_EQ(frame.view.nearPlane, CPosedModelDraw::SView{}.nearPlane) << "a reused frame keeps nothing of its last recording";
    frame.view.nearPlane = static_cast<float>(tag);
    pass.PublishFrame(frame);
}

TEST(PosedModelDraw, TheDrawTakesTheNewestFrameAndANewOnlyDrawSeesEachOnce) {
    auto pass = std::make_unique<CPosedModelDraw>();
    EXPECT_TRUE(Take(*pass, false).empty()) << "nothing recorded yet";
    Record(*pass, 1);
    EXPECT_EQ(Take(*pass, true), std::vector<std::int32_t>{1});
    EXPECT_TRUE(Take(*pass, true).empty()) << "frame 1 was drawn already";
    EXPECT_EQ(Take(*pass, false), std::vector<std::int32_t>{1}) << "the battle redraws the last frame";
    // Two recordings between draws: the draw skips to the newer.
    Record(*pass, 2);
    Record(*pass, 3);
    EXPECT_EQ(Take(*pass, true), std::vector<std::int32_t>{3});
    pass->Clear();
    EXPECT_TRUE(Take(*pass, false).empty()) << "a clear leaves no frame to draw";
}

TEST(PosedModelDraw, ARecordingNeverWritesTheFrameHeldOrTheNewest) {
    auto pass = std::make_unique<CPosedModelDraw>();
    Record(*pass, 1);
    // Frame 1 is held by the draw while two more are recorded: the third frame written
    // is neither the held one nor the newest.
    pass->WithFrame(true, [&](const CPosedModelDraw::SFrame& held) {
        EXPECT_EQ(held.view.nearPlane, 1.0f);
    });
    CPosedModelDraw::SFrame* written[3] = {};
    for (std::int32_t i = 0; i < 3; ++i) {
        CPosedModelDraw::SFrame& frame = pass->BeginFrame();
        written[i] = &frame;
        frame.view.nearPlane = static_cast<float>(100 + i);
        pass->PublishFrame(frame);
    }
    EXPECT_NE(written[0], written[1]);
    EXPECT_EQ(written[2], written[0]) << "two frames besides the held one take turns";
    EXPECT_EQ(Take(*pass, true), std::vector<std::int32_t>{102});
    EXPECT_EQ(pass->GetDrawnFrames(), 0u) << "no model was drawn, only handed over";
}

// The showcase's use: the thread that steps the subject poses its joints in place and
// records them after each step while the main thread draws at its own pace. Every frame
// drawn holds one step's pose whole, and the steps drawn only grow (ThreadSanitizer runs
// it too: the draw never reads what the step writes).
TEST(PosedModelDraw, AStepThreadPosingBesideADrawThreadHandsOverWholePosesInOrder) {
    auto pass = std::make_unique<CPosedModelDraw>();
    std::vector<std::uint8_t> memory(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fzgl::CModelData* model = fzgl::CModelData::CreateEmpty(&heap);
    ASSERT_NE(model, nullptr);
    constexpr std::uint32_t kJoints = 48;
    constexpr int kSteps = 20000;
    const Matrix44 place{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    std::atomic<bool> stepped{false};
    // On a loaded machine the step thread can finish before the draw thread runs at all:
    // it keeps stepping until a few frames were drawn beside it, so the overlap is tested.
    std::atomic<std::uint32_t> drawnBeside{0};
    std::atomic<int> lastStep{0};
    std::thread step([&] {
        std::vector<Matrix44> live(kJoints, place);
        for (int s = 1; s <= kSteps || drawnBeside.load() < 8; ++s) {
            for (std::uint32_t j = 0; j < kJoints; ++j) live[j].m[3][0] = live[j].m[3][1] = static_cast<float>(s);
            CPosedModelDraw::SFrame& frame = pass->BeginFrame();
            frame.view.nearPlane = static_cast<float>(s);
            ASSERT_TRUE(pass->AddModel(frame, model, live.data(), kJoints, place));
            pass->PublishFrame(frame);
            lastStep = s;
        }
        stepped = true;
    });
    float last = 0.0f;
    std::uint32_t torn = 0, older = 0, draws = 0, seed = 12345;
    const auto drawOnce = [&] {
        pass->WithFrame(false, [&](const CPosedModelDraw::SFrame& frame) {
            drawnBeside = ++draws;
            const float s = frame.view.nearPlane;
            if (frame.count != 1 || frame.models[0].jointCount != kJoints) ++torn;
            // A draw takes a while: the joints are read on both sides of a pause.
            for (std::uint32_t j = 0; j < frame.models[0].jointCount; ++j) {
                if (j == kJoints / 2) std::this_thread::yield();
                torn += frame.models[0].joints[j].m[3][0] != s || frame.models[0].joints[j].m[3][1] != s ? 1u : 0u;
            }
            older += s < last ? 1u : 0u;
            last = s;
        });
    };
    while (!stepped) {
        drawOnce();
        // The draw's pace varies: some frames at once, some after a few yields.
        seed = seed * 1664525u + 1013904223u;
        for (std::uint32_t y = (seed >> 28); y > 0; --y) std::this_thread::yield();
    }
    step.join();
    drawOnce();
    EXPECT_EQ(torn, 0u) << "a drawn frame mixed two steps' poses";
    EXPECT_EQ(older, 0u) << "a draw showed an older step after a newer one";
    EXPECT_EQ(last, static_cast<float>(lastStep.load())) << "the last step's frame is drawn once the step stops";
    EXPECT_GT(draws, 1u);
    pass->Clear();
    fzgl::ReleaseRefLocked(model);
}

// A model handed over keeps the scene slot each mesh's material names (the shader it is
// drawn with); only a mesh that names none takes the body shader's slot, the first row of
// the character shaders ("PBB-AN", 27), as the battle's record gives it.
// A null device of its own, gone with the test: the model tests' process-long device would
// keep a hold on the engine system that the program's own fixtures count.
class PosedModelDrawShaders : public ::testing::Test {
protected:
    void SetUp() override {
        memory_.resize(64u << 20);
        heap_.Initialize(memory_.data(), memory_.size(), 4, 4, 20);
    }
    void TearDown() override { EXPECT_EQ(heap_.CountUsedBlocks(), 0u); }
    fzgl::CModelData* Load(const fixtures::G1mModel& model) {
        const fixtures::Bytes bytes = fixtures::WriteG1m(model);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return fzgl::CModelData::CreateModelData(&stream, device_.gfx, &heap_, nullptr);
    }
    fixtures::NullGraphics device_{64ull << 20};
    std::vector<std::uint8_t> memory_;
    fzgl::CSafeMemoryAllocator heap_;
};

TEST_F(PosedModelDrawShaders, AHandedOverModelKeepsItsMeshesSlotsAndNamesOnlyTheUnnamedOnes) {
    fzgl::CModelData* model = Load(datagen::CharacterModel());
    ASSERT_NE(model, nullptr);
    const fzgl::S_MODEL_MESH_GROUP* group = model->SkeletonGroup(0);
    ASSERT_NE(group, nullptr);
    ASSERT_GE(group->MeshCount(), 2u);
    // Slot 30 ("PBB-AIriN") is another character shader's.
    constexpr std::uint16_t kOtherSlot = 30;
    constexpr std::uint16_t kUnnamed = 0xFFFF;
    group->Meshes()[0]->shaderIndex = kOtherSlot;
    for (std::uint32_t m = 1; m < group->MeshCount(); ++m) group->Meshes()[m]->shaderIndex = kUnnamed;
    auto pass = std::make_unique<CPosedModelDraw>();
    const Matrix44 place{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    CPosedModelDraw::SFrame& frame = pass->BeginFrame();
    ASSERT_TRUE(pass->AddModel(frame, model, nullptr, 1, place));
    pass->PublishFrame(frame);
    EXPECT_EQ(CPosedModelDraw::GetShaderSceneSlot(), 27u);
    EXPECT_EQ(group->Meshes()[0]->shaderIndex, kOtherSlot) << "a named mesh keeps its material's shader";
    for (std::uint32_t m = 1; m < group->MeshCount(); ++m) EXPECT_EQ(group->Meshes()[m]->shaderIndex, 27u) << "mesh " << m;
    pass->Clear();
    fzgl::ReleaseRefLocked(model);
}

} // namespace
