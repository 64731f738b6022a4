// The showcase's records on the render manager's frame buffers: a record is handed over
// with whichever update frame is published next, the draw reads the record of the buffer
// it holds (or, between a one-thread host's steps, the newest), and a record keeps its
// models alive until it is replaced or cleared.
#include "game/app/BattleActorDraw.h"
#include "game/app/ShowcaseModelDraw.h"
#include "game/render/RenderManager.h"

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

const Matrix44 kPlace{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// A record of view `view` tagged by its near plane.
void Record(CRenderManager& manager, std::uint32_t view, float tag) {
    SShowcaseFrame* frame = manager.BeginShowcaseRecord(view);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->count, 0u);
    EXPECT_EQ(frame->view.nearPlane, SShowcaseFrame::SView{}.nearPlane) << "a record keeps nothing of the last one";
    frame->view.nearPlane = tag;
    manager.EndShowcaseRecord(view);
}

// The tag of the view's record the draw side is handed now (-1: none).
float Drawn(CRenderManager& manager, std::uint32_t view) {
    float seen = -1.0f;
    manager.WithShowcaseFrame(view, [&](const SShowcaseFrame& frame) { seen = frame.view.nearPlane; });
    return seen;
}

void Publish(CRenderManager& manager) {
    ASSERT_TRUE(manager.BeginUpdateFrame());
    manager.EndUpdateFrame();
}

TEST(ShowcaseFrames, ARecordRidesOnEveryBufferPublishedAfterItAndTheDrawReadsTheBufferItHolds) {
    auto manager = std::make_unique<CRenderManager>();
    EXPECT_EQ(Drawn(*manager, 0), -1.0f) << "nothing recorded";
    EXPECT_EQ(manager->BeginShowcaseRecord(CRenderManager::kShowcaseViews), nullptr);
    // A one-thread host between its steps, no frame published: the newest record.
    Record(*manager, 1, 11.0f);
    EXPECT_EQ(Drawn(*manager, 1), 11.0f);
    EXPECT_EQ(Drawn(*manager, 0), -1.0f) << "the other view recorded nothing";
    // A host scene publishes two frames after the record: both carry it.
    Publish(*manager);
    Publish(*manager);
    EXPECT_EQ(manager->GetShowcaseSerial(0, 1), manager->GetShowcaseSerial(1, 1));
    EXPECT_NE(manager->GetShowcaseSerial(0, 1), 0u);
    ASSERT_TRUE(manager->BeginDrawFrame());
    const std::uint32_t held = manager->GetDrawIndex();
    // The step records again and publishes beside the draw: the held buffer's record stays.
    Record(*manager, 1, 12.0f);
    EXPECT_EQ(Drawn(*manager, 1), 11.0f) << "inside a draw frame only the drawn buffer's record counts";
    Publish(*manager);
    EXPECT_NE(manager->GetUpdateIndex(), held);
    EXPECT_EQ(Drawn(*manager, 1), 11.0f) << "a later publication never writes the buffer drawn";
    manager->EndDrawFrame();
    // The buffer written beside the draw follows the one it held (drawn last, it is not
    // written again until another buffer was drawn): a host's next step hands it over.
    for (int draws = 0; draws < 3 && Drawn(*manager, 1) != 12.0f; ++draws) {
        Publish(*manager);
        ASSERT_TRUE(manager->BeginDrawFrame());
        if (Drawn(*manager, 1) != 12.0f) manager->EndDrawFrame();
    }
    EXPECT_EQ(Drawn(*manager, 1), 12.0f) << "a buffer drawn later carries the newer record";
    manager->EndDrawFrame();
    // A frame published while a record is being written carries none: the draw then
    // leaves the picture as it was rather than show half a record.
    SShowcaseFrame* writing = manager->BeginShowcaseRecord(1);
    ASSERT_NE(writing, nullptr);
    Publish(*manager);
    EXPECT_EQ(manager->GetShowcaseSerial(manager->GetUpdateIndex(), 1), 0u);
    manager->EndShowcaseRecord(1);
}

TEST(ShowcaseFrames, RecordsHoldTheirModelsUntilReplacedOrClearedAndRefuseWhatDoesNotFit) {
    std::vector<std::uint8_t> memory(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fzgl::CModelData* model = fzgl::CModelData::CreateEmpty(&heap);
    ASSERT_NE(model, nullptr);
    const std::uint32_t own = fzgl::ReadRefCount(model);
    auto manager = std::make_unique<CRenderManager>();
    SShowcaseFrame* frame = manager->BeginShowcaseRecord(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(CRenderManager::AddShowcaseModel(*frame, model, nullptr, 0, kPlace)) << "no joints";
    EXPECT_FALSE(CRenderManager::AddShowcaseModel(*frame, model, nullptr, SShowcaseFrame::kMaxJoints + 1, kPlace));
    EXPECT_FALSE(CRenderManager::AddShowcaseModel(*frame, nullptr, nullptr, 1, kPlace));
    for (std::uint32_t i = 0; i < SShowcaseFrame::kModels; ++i)
        ASSERT_TRUE(CRenderManager::AddShowcaseModel(*frame, model, nullptr, 2, kPlace));
    EXPECT_FALSE(CRenderManager::AddShowcaseModel(*frame, model, nullptr, 2, kPlace)) << "the record is full";
    manager->EndShowcaseRecord(0);
    EXPECT_EQ(fzgl::ReadRefCount(model), own + SShowcaseFrame::kModels);
    Publish(*manager);
    EXPECT_EQ(fzgl::ReadRefCount(model), own + 2 * SShowcaseFrame::kModels) << "the buffer's copy holds its own";
    // A record without the model replaces the staged one; the published buffer keeps its
    // copy until that buffer is published again.
    Record(*manager, 0, 5.0f);
    EXPECT_EQ(fzgl::ReadRefCount(model), own + SShowcaseFrame::kModels);
    manager->ClearShowcaseFrames();
    EXPECT_EQ(fzgl::ReadRefCount(model), own) << "a clear leaves no record holding a model";
    EXPECT_EQ(Drawn(*manager, 0), -1.0f);
    fzgl::ReleaseRefLocked(model);
}

// The camp's use: the thread that steps the subject records its pose after each step and
// publishes a frame, while the main thread draws at its own pace. Every record drawn holds
// one step's pose whole, and the steps drawn only grow (ThreadSanitizer runs it too: the
// draw never reads what the step writes).
TEST(ShowcaseFrames, AStepThreadRecordingBesideADrawThreadHandsOverWholePosesInOrder) {
    auto manager = std::make_unique<CRenderManager>();
    std::vector<std::uint8_t> memory(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fzgl::CModelData* model = fzgl::CModelData::CreateEmpty(&heap);
    ASSERT_NE(model, nullptr);
    constexpr std::uint32_t kJoints = 48;
    constexpr int kSteps = 3000;
    std::atomic<bool> stepped{false};
    // On a loaded machine the step thread can finish before the draw thread runs at all:
    // it keeps stepping until a few frames were drawn beside it, so the overlap is tested.
    std::atomic<std::uint32_t> drawnBeside{0};
    std::thread step([&] {
        std::vector<Matrix44> live(kJoints, kPlace);
        for (int s = 1; s <= kSteps || drawnBeside.load() < 8; ++s) {
            for (std::uint32_t j = 0; j < kJoints; ++j) live[j].m[3][0] = live[j].m[3][1] = static_cast<float>(s);
            SShowcaseFrame* frame = manager->BeginShowcaseRecord(1);
            ASSERT_NE(frame, nullptr);
            frame->view.nearPlane = static_cast<float>(s);
            ASSERT_TRUE(CRenderManager::AddShowcaseModel(*frame, model, live.data(), kJoints, kPlace));
            manager->EndShowcaseRecord(1);
            manager->WaitBeginUpdateFrame();
            manager->EndUpdateFrame();
        }
        stepped = true;
    });
    float last = 0.0f;
    std::uint32_t torn = 0, older = 0, draws = 0, seed = 12345;
    const auto drawOnce = [&] {
        if (!manager->BeginDrawFrame()) return;
        manager->WithShowcaseFrame(1, [&](const SShowcaseFrame& frame) {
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
        manager->EndDrawFrame();
    };
    while (!stepped) {
        drawOnce();
        // The draw's pace varies: some frames at once, some after a few yields.
        seed = seed * 1664525u + 1013904223u;
        for (std::uint32_t y = (seed >> 28); y > 0; --y) std::this_thread::yield();
    }
    step.join();
    drawOnce();
    EXPECT_EQ(torn, 0u) << "a drawn record mixed two steps' poses";
    EXPECT_EQ(older, 0u) << "a draw showed an older step after a newer one";
    EXPECT_GT(draws, 1u);
    manager->ClearShowcaseFrames();
    fzgl::ReleaseRefLocked(model);
}

// A recorded model keeps the scene slot each mesh's material names (the shader it is
// drawn with); only a mesh that names none takes the body shader's slot, the first row of
// the character shaders ("PBB-AN", 27), as the battle's record gives it.
// A null device of its own, gone with the test: the model tests' process-long device would
// keep a hold on the engine system that the program's own fixtures count.
class ShowcaseModelShaders : public ::testing::Test {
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

TEST_F(ShowcaseModelShaders, ARecordedModelKeepsItsMeshesSlotsAndNamesOnlyTheUnnamedOnes) {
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
    EXPECT_EQ(CShowcaseModelDraw::GetShaderSceneSlot(), 27u);
    NameUnnamedMeshShaders(group, CShowcaseModelDraw::GetShaderSceneSlot());
    EXPECT_EQ(group->Meshes()[0]->shaderIndex, kOtherSlot) << "a named mesh keeps its material's shader";
    for (std::uint32_t m = 1; m < group->MeshCount(); ++m) EXPECT_EQ(group->Meshes()[m]->shaderIndex, 27u) << "mesh " << m;
    fzgl::ReleaseRefLocked(model);
}

} // namespace
