// The default archive's terrain packages: item 1 of stage 0's (entry 446) and stage 52's
// (entry 498) loads as a blend-map terrain with its heightfield through the stage's
// loader slot, every other item but the grass filled, and a view over each field selects patches.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/collision/CollisionData.h"
#include "engine/collision/HeightField.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainDisplayList.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Camera.h"
#include "game/main/PackedContainer.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Takes two stages' terrain packages through the same steps: find the raw entry, open it as a
// container, load item 1 as a terrain, compare its heightfield with the generator's own heights,
// then select patches from a camera. Both rounds share one device and one heap, so the byte count
// after the loop covers the two together. The heightfield loader hook is set through a free
// function and outlives any single terrain, so it is installed before the first load and cleared
// after the last release.
TEST(DefaultStageTerrains, BothStagesLoadTheirGroundAndSelectPatchesFromAView) {
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    ASSERT_NE(archive, nullptr) << error;
    fixtures::NullGraphics device(256ull << 20);
    std::vector<std::uint8_t> memory(64u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fzgl::SetHeightfieldLoaderHook(&fzgl::CreateHeightFieldFromStream);

    struct Case {
        std::int32_t stage;
        std::uint32_t leaves;
    };
    // The leaf counts are the squares of 32 and 16, so stage 0's ground is divided more finely
    // than stage 52's.
    for (const Case c : {Case{0, 1024}, Case{52, 256}}) {
        SCOPED_TRACE(c.stage);
        const std::uint8_t* record = archive->index.data() + 32u * (datagen::kStageTerrainEntryBase + std::uint32_t(c.stage));
        ASSERT_EQ(fzgl::ReadImageU32(record + 24), 0u) << "stored raw";
        // The entry is copied into a buffer that lives for the whole round, longer than the
        // container and the stream opened over it.
        std::vector<std::uint8_t> bytes(archive->body.data() + fzgl::ReadImageU32(record),
                                        archive->body.data() + fzgl::ReadImageU32(record) + fzgl::ReadImageU32(record + 8));
        CPackedContainer package;
        package.Attach(0, bytes.data(), bytes.size());
        ASSERT_EQ(package.GetCount(), datagen::kStageTerrainPackageItems);
        EXPECT_GT(package.GetItemSize(8), 0u) << "the stage's grass";
        for (std::uint32_t i = 0; i < package.GetCount(); ++i)
            EXPECT_NE(package.GetItemSize(i), 0u) << "item " << i;

        fzgl::CByteArrayInputStream stream;
        ASSERT_TRUE(stream.Attach(package.GetItem(1), 0, package.GetItemSize(1)));
        fzgl::CBlendMapTerrain* terrain = fzgl::CBlendMapTerrain::Load(&stream, device.gfx, &heap, nullptr);
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(terrain->GetLeafCount(), c.leaves);
        EXPECT_NE(terrain->m_heightField, nullptr) << "the embedded heightfield";
        EXPECT_TRUE(terrain->m_header.IsPhysicallyBased()) << "as the kind-12 shaders of items 5-7 ask";
        // The ground the stage's queries read: the generator's heights at its samples,
        // within the heightfield's quantisation.
        datagen::StageTerrainHeights source;
        ASSERT_TRUE(datagen::BuildStageTerrainHeights(OVT_DATAGEN_SOURCES, c.stage, &source, error)) << error;
        const fzgl::CHeightField* field = terrain->m_heightField;
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetWidth(), source.side);
        float worst = 0.0f;
        // A field of side cells has side + 1 samples along each edge, hence the inclusive bounds
        // and the row length of side + 1. The sample at x = 5, z = 7 is heights[7 * (side + 1) +
        // 5] and is queried at (5 * cell, 7 * cell). Steps of 7 and 5 thin out the samples while
        // still spreading over the field.
        for (std::uint32_t z = 0; z <= source.side; z += 7) {
            for (std::uint32_t x = 0; x <= source.side; x += 5) {
                const float expected = source.heights[std::size_t(z) * (source.side + 1) + x];
                worst = std::max(worst, std::fabs(field->GetHeight(float(x) * source.cell, float(z) * source.cell) - expected));
            }
        }
        // Stored heights are quantised, so the worst error may reach one height step; the extra
        // 0.01 leaves room for float rounding.
        EXPECT_LE(worst, field->GetHeightStep() + 0.01f) << "step " << field->GetHeightStep();
        ASSERT_NE(terrain->m_basePack, nullptr);
        EXPECT_EQ(terrain->m_basePack->m_count, 3u) << "grass, rock, sand";
        ASSERT_NE(terrain->m_blendMapPack, nullptr);
        // The patch size doubles with each level above the first and must end at the full 64,000
        // units. A patch size of 2,000, for instance, would need six levels: 2,000 * 32 = 64,000.
        EXPECT_EQ(terrain->m_header.PatchSize() * float(1u << (terrain->m_header.LevelCount() - 1)), 64000.0f);

        // From the south edge at 3,000 units, looking north over the field.
        fzgl::CTerrainDisplayList* list = fzgl::CTerrainDisplayList::Create(terrain->GetLeafCount(), &heap);
        ASSERT_NE(list, nullptr);
        list->SetMorphRatio(10.0f);
        EXPECT_EQ(list->GetMorphRatio(), 1.0f) << "the stage's ratio clamps to 1";
        fzgl::CCamera camera;
        camera.Set(Vector4{32000, 3000, -2000, 1}, Vector4{32000, 0, 30000, 1}, Vector4{0, 1, 0, 0}, 0, 0.9f, 10.0f,
                   80000.0f, 16.0f / 9.0f, 0);
        camera.Update(true, true);
        Matrix44 identity;
        Matrix44Identity(&identity);
        terrain->SelectPatches(list, camera, identity, terrain->GetLodParameter(*list, camera.fieldOfView));
        EXPECT_GT(list->m_count, 8u);
        std::uint32_t levels[8] = {};
        // Counts the selected patches by level; the mask keeps the index inside the eight bins.
        // The loop after it counts the bins that are not empty, so two or more mean the view mixed
        // levels of detail.
        for (std::uint32_t i = 0; i < list->m_count; ++i) ++levels[list->GetEntryPatch(i)->level & 7];
        std::uint32_t distinct = 0;
        for (std::uint32_t n : levels) distinct += n != 0;
        EXPECT_GE(distinct, 2u) << "near patches finer than far ones";
        list->Release();
        terrain->Release();
    }
    fzgl::SetHeightfieldLoaderHook(nullptr);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
}

}  // namespace
