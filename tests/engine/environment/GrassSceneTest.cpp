// Grass scenes over the null backend: kinds and their numbers, blocks of visible cells,
// per-cell seeds that regrow the same blades, levels and fade distances, the vertex slots'
// retirement, the block cap with and without keep-nearest, and ground below zero.
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/GrassScene.h"
#include "engine/graphics/VertexStream.h"
#include "engine/model/Camera.h"
#include "platform/gpu/GpuDevice.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace fzgl;
using namespace fzgl::grass;

// A camera high above looking down at (x, z) of the ground.
S_CAMERA LookDownAt(float x, float z, float height = 800.0f, float groundY = 0.0f) {
    CCamera camera;
    camera.Set(Vector4{x, groundY + height, z - 1.0f, 1.0f}, Vector4{x, groundY, z, 1.0f}, Vector4{0, 1, 0, 0}, 0.0f,
               0.9f, 10.0f, 5000.0f, 1.0f, 0);
    camera.Update(true, true);
    return camera;
}

const S_GRASS_ELEMENT_PARAM kTuft{0, 0, 4.0f, 2.0f, 20.0f, 10.0f, 10.0f, 1.0f, 1.0f};

class GrassSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        memory_.resize(8u << 20);
        heap_.Initialize(memory_.data(), memory_.size(), 4, 4, 20);
        liveBefore_ = device_.gpu->LiveObjects();
    }
    void TearDown() override {
        if (scene_) scene_->Release();
        EXPECT_EQ(heap_.CountUsedBlocks(), 0u);
        EXPECT_EQ(device_.gpu->LiveObjects(), liveBefore_);
    }
    // A 4 x 4 grid of 100-unit cells; `cpu` writes plain arrays instead of buffers.
    CScene* Make(bool cpu, std::uint32_t maxBlocks = 16, std::uint32_t maxBlades = 1024, float maxDistance = 3000.0f) {
        const S_GRASS_SCENE_PARAM p{400.0f, 400.0f, 0.01f, 4, 4, maxBlocks, maxDistance, 0xFFFFFFFFu,
                                    static_cast<std::uint8_t>(cpu)};
        scene_ = CScene::Create(device_.gfx, &heap_, p, maxBlades);
        return scene_;
    }
    std::uint8_t AddKind(const S_GRASS_ELEMENT_PARAM& element = kTuft) {
        const std::uint8_t kind = scene_->AddResource(1, 1);
        EXPECT_NE(scene_->GetResource(kind)->AddElement(element), nullptr);
        return kind;
    }
    void Fill(std::uint8_t kind) {
        for (std::uint32_t r = 0; r < 4; ++r)
            for (std::uint32_t c = 0; c < 4; ++c) scene_->SetCellKind(r, c, kind);
    }
    void Step(const S_CAMERA& camera) {
        scene_->SetCamera(camera);
        scene_->Update(device_.gfx);
    }
    std::vector<S_GRASS_VERTEX> Vertices(const CBlock& block) {
        std::vector<S_GRASS_VERTEX> v(block.m_bladeCount * 4);
        void* data = nullptr;
        block.m_slot->buffer->LockAll(&data, 0);
        EXPECT_NE(data, nullptr);
        if (data) std::memcpy(v.data(), data, v.size() * sizeof(S_GRASS_VERTEX));
        if (data) block.m_slot->buffer->Unlock();
        return v;
    }

    fixtures::NullGraphics device_{32ull << 20};
    std::vector<std::uint8_t> memory_;
    CSafeMemoryAllocator heap_;
    CScene* scene_ = nullptr;
    int liveBefore_ = 0;
};

TEST_F(GrassSceneTest, KindsCountDownFrom31AndNeverGiveTheBareKind) {
    ASSERT_NE(Make(true), nullptr);
    EXPECT_EQ(scene_->AddResource(1, 1), 31);
    EXPECT_EQ(scene_->AddResource(2, 2), 30);
    for (int i = 2; i < 31; ++i) EXPECT_EQ(scene_->AddResource(1, 1), 31 - i);
    // Kind 0 is bare ground: the 32nd and 33rd get no kind.
    EXPECT_EQ(scene_->AddResource(1, 1), 0);
    EXPECT_EQ(scene_->AddResource(1, 1), 0);
    EXPECT_EQ(scene_->GetResource(30)->m_atlasColumns, 2u);
    EXPECT_TRUE(scene_->RemoveResource(31));
    EXPECT_FALSE(scene_->RemoveResource(31));
    EXPECT_EQ(scene_->AddResource(1, 1), 31) << "the freed slot again";
    // Indices are 16-bit: a block of more than 16,384 blades would wrap.
    scene_->Release();
    scene_ = nullptr;
    EXPECT_EQ(Make(false, 16, 16385), nullptr);
    EXPECT_NE(Make(false, 16, 16384), nullptr);
}

TEST_F(GrassSceneTest, VisibleGrassCellsGetBlocksThatRegrowTheSameBlades) {
    ASSERT_NE(Make(true), nullptr);
    const std::uint8_t kind = AddKind();
    Fill(kind);
    scene_->SetCellKind(0, 0, 0);
    EXPECT_FALSE(scene_->SetCellKind(4, 0, kind));
    Step(LookDownAt(200.0f, 200.0f));
    EXPECT_EQ(scene_->GetBlockCount(), 15u) << "every cell but the bare one";
    EXPECT_EQ(scene_->FindBlock(0, 0), nullptr);
    for (std::uint32_t i = 1; i < scene_->GetBlockCount(); ++i)
        EXPECT_LE(scene_->GetBlock(i - 1)->m_distance, scene_->GetBlock(i)->m_distance) << "nearest first";

    // 100 x 100 units at 10 blades per 10000: 10 blades; roots inside the cell.
    CBlock* block = scene_->FindBlock(2, 1);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->m_bladeCount, 10u);
    for (std::uint32_t i = 0; i < block->m_bladeCount; ++i) {
        EXPECT_GE(block->m_positions[i].x, 100.0f);
        EXPECT_LT(block->m_positions[i].x, 200.0f);
        EXPECT_GE(block->m_positions[i].z, 200.0f);
        EXPECT_LT(block->m_positions[i].z, 300.0f);
        EXPECT_EQ(block->m_fades[i], 3000.0f) << "both levels off: every blade fades at D";
    }
    const std::vector<Vector4> first(block->m_positions, block->m_positions + block->m_bladeCount);
    // Another cell's seed grows other grass; a rebuild after it regrows this cell's.
    scene_->RebuildBlockAt(device_.gfx, 3, 3, true);
    scene_->RebuildBlockAt(device_.gfx, 2, 1, true);
    block = scene_->FindBlock(2, 1);
    ASSERT_EQ(block->m_bladeCount, 10u);
    EXPECT_EQ(std::memcmp(first.data(), block->m_positions, sizeof(Vector4) * first.size()), 0);
    EXPECT_NE(first[0].x - 100.0f, scene_->FindBlock(3, 3)->m_positions[0].x - 300.0f);
    EXPECT_NE(scene_->GetCellSeed(2, 1), scene_->GetCellSeed(3, 3));

    // Looking away from the grid leaves nothing.
    Step(LookDownAt(5000.0f, 5000.0f));
    EXPECT_EQ(scene_->GetBlockCount(), 0u);
}

TEST_F(GrassSceneTest, QuadsCarryTheTemplateAtlasCellAndUnflippedFadesWithoutFlipProbability) {
    ASSERT_NE(Make(false, 32), nullptr);
    const std::uint8_t kind = scene_->AddResource(2, 4);
    CGrassResource* r = scene_->GetResource(kind);
    S_GRASS_ELEMENT_PARAM e = kTuft;
    e.atlasRow = 1;
    e.atlasColumn = 2;
    r->AddElement(e);
    Fill(kind);
    scene_->SetLodLevel(0, 1.0f, 0.5f);
    Step(LookDownAt(200.0f, 200.0f));
    ASSERT_GT(scene_->GetBlockCount(), 0u);
    const CBlock* block = scene_->GetBlock(0);
    ASSERT_NE(block->m_slot, nullptr);
    EXPECT_EQ(block->m_slot->byteSize, block->m_bladeCount * 256u);
    const std::vector<S_GRASS_VERTEX> v = Vertices(*block);
    ASSERT_EQ(v.size(), 40u);
    // Template 1 (the default): normals leaning out; corner 2 the top left of atlas cell (1, 2).
    EXPECT_FLOAT_EQ(v[0].normal[0], -0.866025f);
    EXPECT_FLOAT_EQ(v[1].normal[0], 0.866025f);
    EXPECT_FLOAT_EQ(v[2].uv[0], 0.5f);
    EXPECT_FLOAT_EQ(v[2].uv[1], 0.5f);
    EXPECT_FLOAT_EQ(v[1].uv[0], 0.75f);
    EXPECT_FLOAT_EQ(v[1].uv[1], 1.0f);
    EXPECT_EQ(v[3].colour, 0xFFFFFFFFu);
    for (std::size_t i = 0; i < v.size(); i += 4) {
        EXPECT_GT(v[i].fade, 0.0f) << "no flip without a flip probability";
        EXPECT_EQ(v[i].offset[0], -v[i + 1].offset[0]);
        EXPECT_EQ(v[i].offset[1], 0.0f);
        EXPECT_GE(v[i + 2].offset[1], 20.0f);
        EXPECT_LE(v[i + 2].offset[1], 30.0f);
        for (int c = 1; c < 4; ++c) EXPECT_EQ(std::memcmp(v[i].root, v[i + c].root, 16), 0) << "one root, one fade";
    }
    // A flip probability negates some fades of the near level, never all.
    scene_->m_flipProbability = 0.8f;
    // The rebuild takes a free slot: the block's old one retires.
    scene_->RebuildBlockAt(device_.gfx, block->m_row, block->m_column, true);
    ASSERT_NE(block->m_slot, nullptr);
    const std::vector<S_GRASS_VERTEX> flipped = Vertices(*block);
    int negative = 0;
    for (std::size_t i = 0; i < flipped.size(); i += 4) negative += flipped[i].fade < 0.0f;
    EXPECT_GT(negative, 0);
    EXPECT_LT(negative, 10);
}

TEST_F(GrassSceneTest, BladeTotalsEmptyBlocksAndTheCapInElementOrder) {
    ASSERT_NE(Make(true, 16, 12), nullptr);
    const std::uint8_t kind = AddKind();
    S_GRASS_ELEMENT_PARAM second = kTuft;
    second.density = 5.0f;
    scene_->GetResource(kind)->AddElement(second);
    const std::uint8_t bare = AddKind(S_GRASS_ELEMENT_PARAM{0, 0, 1, 0, 1, 0, 0.0f, 1, 1});
    Fill(kind);
    scene_->SetCellKind(1, 1, bare);
    Step(LookDownAt(200.0f, 200.0f));
    const CBlock* full = scene_->FindBlock(2, 2);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->m_bladeCount, 12u) << "10 + 5 candidates, capped";
    EXPECT_EQ(full->m_elementBlades[0], 10u);
    EXPECT_EQ(full->m_elementBlades[1], 2u);
    const CBlock* empty = scene_->FindBlock(1, 1);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->m_built);
    EXPECT_EQ(empty->m_slot, nullptr);
    EXPECT_EQ(empty->m_positions, nullptr);

    // Levels: level 1 keeps -1 whatever is asked; no level 2.
    EXPECT_TRUE(scene_->SetLodLevel(1, 0.5f, 0.7f));
    EXPECT_EQ(scene_->m_levels[1].distanceFactor, -1.0f);
    EXPECT_EQ(scene_->m_levels[1].fraction, 0.5f);
    EXPECT_FALSE(scene_->SetLodLevel(2, 1.0f, 1.0f));
    const S_GRASS_LEVEL levels[2] = {{1.0f, 0.1f}, {0.5f, -1.0f}};
    EXPECT_EQ(ChooseGrassLevel(levels, 1000.0f, 100.0f), 0u);
    EXPECT_EQ(ChooseGrassLevel(levels, 1000.0f, 101.0f), 1u);
}

TEST_F(GrassSceneTest, ReleasedBuffersRetireForTwoUpdates) {
    ASSERT_NE(Make(false, 1), nullptr);
    const std::uint8_t kind = AddKind();
    scene_->SetCellKind(1, 1, kind);
    Step(LookDownAt(150.0f, 150.0f));
    ASSERT_EQ(scene_->GetBlockCount(), 1u);
    const S_GRASS_VERTEX_SLOT& slot = scene_->GetVertexSlots()[0];
    EXPECT_EQ(slot.state, kGrassSlotInUse);
    CDX11VertexStream* buffer = slot.buffer;
    // The cell leaves the view: its block goes, the buffer retires.
    Step(LookDownAt(5000.0f, 5000.0f));
    EXPECT_EQ(scene_->GetBlockCount(), 0u);
    EXPECT_EQ(slot.state, kGrassSlotRetiring);
    // Back in view at once: the only slot still retires, so the block stays unbuilt.
    Step(LookDownAt(150.0f, 150.0f));
    ASSERT_EQ(scene_->GetBlockCount(), 1u);
    EXPECT_FALSE(scene_->GetBlock(0)->m_built);
    EXPECT_EQ(slot.buffer, buffer) << "untouched while the graphics side may read it";
    scene_->Update(device_.gfx);
    EXPECT_EQ(slot.state, kGrassSlotFree);
    // The next camera update builds it into the freed slot.
    Step(LookDownAt(150.0f, 150.0f));
    EXPECT_TRUE(scene_->GetBlock(0)->m_built);
    EXPECT_EQ(slot.state, kGrassSlotInUse);
}

TEST_F(GrassSceneTest, ChangedKindsAndCellsRebuildTheirBlocks) {
    ASSERT_NE(Make(true), nullptr);
    const std::uint8_t a = AddKind(), b = AddKind();
    Fill(a);
    scene_->SetCellKind(3, 3, b);
    Step(LookDownAt(200.0f, 200.0f));
    ASSERT_EQ(scene_->FindBlock(0, 0)->m_bladeCount, 10u);
    // A setter of kind a marks it: the next update rebuilds a's blocks, not b's.
    CGrassElement* element = scene_->GetResource(a)->GetElement(0);
    EXPECT_FALSE(element->SetDensity(-1.0f));
    EXPECT_TRUE(element->SetDensity(30.0f));
    scene_->Update(device_.gfx);
    EXPECT_EQ(scene_->FindBlock(0, 0)->m_bladeCount, 30u);
    EXPECT_EQ(scene_->FindBlock(3, 3)->m_bladeCount, 10u);
    // A cell changed with its rebuild grows the new kind at once.
    EXPECT_TRUE(scene_->SetCellKindAndRebuild(device_.gfx, 0, 0, b));
    EXPECT_EQ(scene_->FindBlock(0, 0)->m_resource, scene_->GetResource(b));
    EXPECT_EQ(scene_->FindBlock(0, 0)->m_bladeCount, 10u);
    EXPECT_FALSE(scene_->SetCellKindAndRebuild(device_.gfx, 9, 0, b));
    // Removing a kind bares its cells and drops its blocks.
    EXPECT_TRUE(scene_->RemoveResource(a));
    EXPECT_EQ(scene_->GetCellKind(1, 1), 0);
    EXPECT_EQ(scene_->FindBlock(1, 1), nullptr);
    EXPECT_NE(scene_->FindBlock(3, 3), nullptr);
}

float FlatGround(float, float, void*) { return 0.0f; }
float LowGround(float, float, void*) { return -150.0f; }

TEST_F(GrassSceneTest, SameHeightCallbackKeepsBlocksAndLowGroundKeepsItsGrass) {
    ASSERT_NE(Make(true), nullptr);
    Fill(AddKind());
    scene_->SetHeightCallback(&FlatGround, nullptr);
    Step(LookDownAt(200.0f, 200.0f));
    ASSERT_EQ(scene_->GetBlockCount(), 16u);
    scene_->SetHeightCallback(&FlatGround, nullptr);
    EXPECT_EQ(scene_->GetBlockCount(), 16u) << "the same callback changes nothing";

    // Ground at -150: hundreds rounded down to -2, so the cell's box holds the blades.
    scene_->SetHeightCallback(&LowGround, nullptr);
    EXPECT_EQ(scene_->GetBlockCount(), 0u);
    EXPECT_EQ(scene_->GetCellHeight(1, 1), -2);
    Step(LookDownAt(200.0f, 200.0f, 300.0f, -150.0f));
    EXPECT_EQ(scene_->GetBlockCount(), 16u);
    EXPECT_EQ(scene_->FindBlock(1, 1)->m_positions[0].y, -150.0f);
}

TEST_F(GrassSceneTest, BlockCapKeepsOldBlocksUnlessKeepNearestIsSet) {
    for (const bool keepNearest : {false, true}) {
        if (scene_) scene_->Release();
        ASSERT_NE(Make(true, 1), nullptr);
        scene_->m_keepNearest = keepNearest;
        const std::uint8_t kind = AddKind();
        scene_->SetCellKind(0, 3, kind);
        scene_->SetCellKind(3, 0, kind);
        Step(LookDownAt(350.0f, 50.0f, 200.0f));
        ASSERT_EQ(scene_->GetBlockCount(), 1u);
        ASSERT_EQ(scene_->GetBlock(0)->m_column, 3u);
        // A wide view over the grid's far corner: (3, 0) is now the nearer cell.
        Step(LookDownAt(50.0f, 350.0f, 1500.0f));
        ASSERT_EQ(scene_->GetBlockCount(), 1u);
        EXPECT_EQ(scene_->GetBlock(0)->m_row, keepNearest ? 3u : 0u) << keepNearest;
    }
}

} // namespace
