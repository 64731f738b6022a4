// The terrains of the default archive are heightfield images both readers accept, and
// each answers a height inside its range at its centre.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/collision/CollisionData.h"
#include "engine/collision/HeightField.h"
#include "engine/core/MemoryHeap.h"
#include "tools/datagen/DefaultData.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/TerrainWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks the terrain records of the generated archive's index, checks each image's header, then
// builds a field from the same bytes and samples it. One heap serves every iteration, so each
// field is released before the next is created.
TEST(DefaultHeightFields, EveryTerrainEntryIsAValidHeightField) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    const std::vector<std::uint8_t>& index = archive->index;
    const std::vector<std::uint8_t>& body = archive->body;
    // Backs the heap with 1 MiB; declared first so that it is destroyed after the heap.
    std::vector<std::uint8_t> memory(1 << 20);
    fzgl::CMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 16);
    for (std::uint32_t i = 0; i < datagen::kHeightFieldCount; ++i) {
        const std::uint32_t id = datagen::kFirstHeightFieldId + i;
        SCOPED_TRACE(id);
        // Records are 32 bytes and found directly by id: id 3 would start at byte 96.
        const std::uint8_t* record = index.data() + 32u * id;
        // Widened to 64 bits so that offset + size cannot wrap past the bounds check below.
        const std::uint64_t offset = fzgl::ReadImageU32(record), size = fzgl::ReadImageU32(record + 8);
        EXPECT_EQ(fzgl::ReadImageU32(record + 24), 0u);  // stored raw: read in place
        ASSERT_LE(offset + size, body.size());
        const std::uint8_t* image = body.data() + offset;
        EXPECT_EQ(fzgl::CheckHeightFieldHeader(image, size), fzgl::HeightFieldImageError::None);
        fzgl::CHeightField* field = fzgl::CreateHeightFieldFromMemory(image, size, &heap);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetImageSize(), size);
        const float h = field->GetHeight(field->GetXExtent() * 0.5f, field->GetZExtent() * 0.5f);
        EXPECT_GE(h, field->GetMinimumHeight());
        EXPECT_LE(h, field->GetMaximumHeight());
        // Strict, so a completely flat terrain fails.
        EXPECT_LT(field->GetMinimumHeight(), field->GetMaximumHeight());
        field->Release();
    }
    // Catches memory left behind by any of the released fields.
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
}

} // namespace
