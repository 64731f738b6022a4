// The stage manager's terrain package over an archive without a device: which entry a
// stage reads (stages past 149 and negative ones read stage 0's), the grass item read
// only for a stage with grass, and the ground queries answering 0 without a terrain;
// with a heightfield installed, the ground queries read it.
#include "engine/collision/HeightField.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/main/PackedContainer.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageShaderSlots.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tests/game/stage/StageTerrainPackage.h"
#include "tools/collision/HeightFieldWriter.h"
#include "tools/datagen/StageEnvironmentData.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

std::vector<std::int32_t> g_terrainReads;
void RecordTerrainRead(std::int32_t id) { g_terrainReads.push_back(id); }

class StageManagerTerrain : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        fixtures::LinkDataWriter archive;
        archive.SetRaw(446, fixtures::StageTerrainPackage());
        archive.SetRaw(447, fixtures::StageTerrainPackage());
        // Stage 3's grass is the generated field's; stage 4's has its layout cut short.
        const fixtures::Bytes grass = datagen::BuildStageGrassPackage(0);
        std::array<fixtures::Bytes, 9> items{};
        items[8] = grass;
        archive.SetRaw(449, fixtures::StageTerrainPackage(items));
        CPackedContainer nested;
        (void)nested.Attach(0, const_cast<std::uint8_t*>(grass.data()), static_cast<std::uint32_t>(grass.size()));
        ASSERT_GE(nested.GetCountHeld(), 2u);
        fixtures::PackedContainerWriter cut(0);
        cut.Add(fixtures::Bytes(nested.GetItem(0), nested.GetItem(0) + 100));
        cut.Add(fixtures::Bytes(nested.GetItem(1), nested.GetItem(1) + nested.GetItemSize(1)));
        items[8] = cut.Build();
        archive.SetRaw(450, fixtures::StageTerrainPackage(items));
        WriteArchive(archive);
        ASSERT_TRUE(OpenDataArchive());
        g_terrainReads.clear();
        SetArchiveReadObserver(&RecordTerrainRead);
    }
    void TearDown() override {
        SetArchiveReadObserver(nullptr);
        ArchiveFixture::TearDown();
    }
};

TEST_F(StageManagerTerrain, StagesOutsideTheTableReadStageZerosPackage) {
    struct Case {
        std::int32_t stage;
        std::int32_t entry;
    };
    for (const Case c : {Case{0, 446}, Case{1, 447}, Case{149, 595}, Case{150, 446}, Case{-1, 446},
                         Case{0x7FFFFFFF, 446}})
        EXPECT_EQ(CStageManager::TerrainPackageId(c.stage), c.entry) << c.stage;
    auto manager = std::make_unique<CStageManager>();
    ASSERT_TRUE(manager->Setup());
    EXPECT_TRUE(manager->Load(150));
    EXPECT_TRUE(manager->Load(-1));
    EXPECT_TRUE(manager->Load(1));
    EXPECT_FALSE(manager->Load(2)) << "no package 448";
    EXPECT_EQ(g_terrainReads, std::vector<std::int32_t>({446, 446, 447, 448}));
    manager.reset();
}

TEST_F(StageManagerTerrain, OnlyAStageWithGrassReadsItsGrassItem) {
    auto manager = std::make_unique<CStageManager>();
    ASSERT_TRUE(manager->Setup());
    EXPECT_EQ(manager->GetHeightfieldHeight(1000.0f, 1000.0f), 0.0f) << "no stage loaded";
    ASSERT_TRUE(manager->Load(0));
    EXPECT_FALSE(manager->ReadGrassItem());
    EXPECT_EQ(manager->GetTerrain(), nullptr) << "no terrain is made without a device";
    EXPECT_EQ(manager->GetHeightfieldHeight(1000.0f, 1000.0f), 0.0f);
    Vector4 normal{7, 7, 7, 7};
    manager->GetHeightfieldNormal(&normal, 1000.0f, 1000.0f);
    EXPECT_EQ(normal.x, 7.0f) << "nothing written without a terrain";
    // The three terrain slots took kind 12 (whose empty library builds nothing).
    for (std::uint32_t i = 0; i < CStageManager::kTerrainSlots; ++i) {
        ASSERT_NE(manager->GetTerrainShaderSlot(i), nullptr);
        EXPECT_EQ(manager->GetTerrainShaderSlot(i)->kind, kStageShaderPbTerrain);
    }
    EXPECT_EQ(manager->GetTerrainShaderSlot(3), nullptr);
    // With the grass flag item 8 is read: an empty or damaged one fails the load; a good
    // one loads, though without a device no grass is made to draw.
    manager->SetEnvironmentFlags(CStageManager::kGrassFlag);
    EXPECT_FALSE(manager->Load(0)) << "an empty grass item";
    EXPECT_TRUE(manager->ReadGrassItem());
    EXPECT_FALSE(manager->Load(4)) << "a grass layout cut short";
    EXPECT_TRUE(manager->Load(3));
    EXPECT_TRUE(manager->ReadGrassItem());
    EXPECT_EQ(manager->GetGrass(), nullptr) << "no grass is made without a device";
    manager->SetEnvironmentFlags(0);
    EXPECT_TRUE(manager->Load(0)) << "without the flag the empty item is never read";
    EXPECT_FALSE(manager->ReadGrassItem());
    manager->Unload();
    for (std::uint32_t i = 0; i < CStageManager::kTerrainSlots; ++i)
        EXPECT_EQ(manager->GetTerrainShaderSlot(i)->kind, -1) << "the unload empties the slots";
    manager.reset();
}

} // namespace

namespace {

// A terrain's heightfield installed in the area grids is the ground every query reads:
// a slope rising 1 in 4 along x gives its height between samples and a tilted normal,
// where the plane the grids carried would answer 0.
TEST(StageHeightFieldGround, TheGroundQueriesReadTheInstalledHeightField) {
    // The heightfield is made from the system's allocator.
    fixtures::NullGraphics system(16ull << 20);
    constexpr std::uint16_t kCells = 8;
    constexpr float kCell = 100.0f;
    std::vector<float> heights;
    for (std::uint32_t z = 0; z <= kCells; ++z)
        for (std::uint32_t x = 0; x <= kCells; ++x) heights.push_back(25.0f * static_cast<float>(x));
    const auto image = collisiontest::WriteHeightFieldImage(
        collisiontest::QuantiseHeightField(kCells, kCells, kCell, heights, collisiontest::HeightFieldSplits::None));
    fzgl::CHeightField* field = fzgl::CreateHeightFieldFromMemory(image.data(), image.size(), nullptr);
    ASSERT_NE(field, nullptr);
    auto grids = std::make_unique<StageAreaGrids>();
    ResetStageAreaGrids(grids.get());
    Vector4 normal{};
    EXPECT_EQ(SampleStageTerrain(*grids, 350.0f, 420.0f, &normal), 0.0f) << "the plane before";
    grids->heightField = field;
    EXPECT_NEAR(SampleStageTerrain(*grids, 350.0f, 420.0f, &normal), 87.5f, 0.05f);
    EXPECT_NEAR(normal.x, -0.25f / std::sqrt(1.0625f), 1e-3f);
    EXPECT_NEAR(normal.y, 1.0f / std::sqrt(1.0625f), 1e-3f);
    EXPECT_NEAR(normal.z, 0.0f, 1e-4f);
    SetStageAreaGrids(grids.get());
    EXPECT_NEAR(GetTerrainHeight({350.0f, 0.0f, 420.0f, 1.0f}), 87.5f, 0.05f);
    SetStageAreaGrids(nullptr);
    field->Release();
}

} // namespace
