// The stand-in stage's rock of the default archive loads as a rigid one-mesh model and
// takes the stage's instance streams; the old flat ground (6449) is no longer written,
// the stage's terrain being the ground.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/collision/CollisionData.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "game/stage/StageFiles.h"
#include "game/stage/StageManager.h"
#include "tools/datagen/DefaultData.h"
#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads the generated archive, loads one model from it against a null graphics device, and expands
// that model for instanced drawing. The model, and later the instance context built on it, take
// their memory from one local heap, so a final block count of zero shows that both releases gave
// everything back. SetUpInstancing has to come before the context is created, since the context's
// stride follows from the instance elements.
TEST(DefaultStageModels, TheRockLoadsAndTakesInstanceStreamsAndNoFlatGroundIsWritten) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    const std::vector<std::uint8_t>& index = archive->index;
    const std::vector<std::uint8_t>& body = archive->body;

    fixtures::NullGraphics device(64ull << 20);
    std::vector<std::uint8_t> memory(8u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    auto load = [&](std::int32_t id) {
        // Index records are 32 bytes each, with the body offset at byte 0 and the size at byte 8,
        // so record n starts at 32 * n.
        const std::uint8_t* record = index.data() + 32u * id;
        fzgl::CByteArrayInputStream stream;
        stream.Attach(body.data() + fzgl::ReadImageU32(record), 0, fzgl::ReadImageU32(record + 8));
        return fzgl::CModelData::CreateModelData(&stream, device.gfx, &heap, nullptr);
    };
    EXPECT_EQ(fzgl::ReadImageU32(index.data() + 32u * 6449 + 8), 0u) << "entry 6449 is empty";
    fzgl::CModelData* rock = load(kStandInRockModelId);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->m_boxMax.y, 50.0f);

    fzgl::S_VERTEX_ELEMENT elements[3];
    const std::uint32_t count = fzgl::MakeInstanceVertexElements(elements, 31, 5, 5, 5, 6, 5, 7);
    ASSERT_TRUE(rock->SetUpInstancing(elements, count, CStageManager::kRockInstances, 0));
    EXPECT_EQ(rock->m_instanceStreams[0], 31);
    EXPECT_EQ(rock->m_layouts[0].declaration->m_elementCount, 3u + 3u);
    // The index list is repeated for each instance: 18 indices for one rock, times kRockInstances.
    EXPECT_EQ(rock->m_indexBuffers[0].stream->m_indexCount, 18u * CStageManager::kRockInstances);
    fzgl::CModelInstanceContext* instances = fzgl::CModelInstanceContext::Create(device.gfx, rock, 1, 2, &heap, 0);
    ASSERT_NE(instances, nullptr);
    EXPECT_EQ(instances->m_strides[0], 48u);
    instances->Release();
    // The context was built on the rock, so it is released first and the model after it.
    fzgl::ReleaseRefLocked(rock);
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

} // namespace
