// The collision data of the default archive: each entry loads through its own reader
// and gives the shapes it was written with.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/collision/CollisionData.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ConvexHullResource.h"
#include "engine/physics/MeshBvhResource.h"
#include "engine/physics/ShapeSetResource.h"
#include "tools/datagen/CollisionDataWriter.h"
#include "tools/datagen/DefaultData.h"
#include "tools/datagen/EntrySink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks five consecutive collision entries of the generated archive, finding each through its
// index record and handing its bytes in the body to the matching reader. Entries 0 to 2 are built
// as shape sets through a collision context, entry 3 as a mesh and entry 4 as a convex hull
// straight on the heap. Everything built draws on one local heap, so the block count at the end
// shows whether each release gave its memory back.
TEST(DefaultCollisionData, EveryEntryLoadsThroughItsReader) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    const std::vector<std::uint8_t>& index = archive->index;
    const std::vector<std::uint8_t>& body = archive->body;
    // 16 MiB of backing store, declared before the heap so that it is destroyed after it.
    std::vector<std::uint8_t> memory(16u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fzgl::CCollisionContext* context = fzgl::CCollisionContext::Create(&heap, 1, nullptr, 512, true);
    ASSERT_NE(context, nullptr);
    auto entry = [&](std::uint32_t i, std::uint64_t* size) {
        // Index records are 32 bytes: the body offset at byte 0, the size at byte 8. For i = 3 the
        // record starts 96 bytes past the first collision record.
        const std::uint8_t* record = index.data() + 32u * (datagen::kFirstCollisionDataId + i);
        *size = fzgl::ReadImageU32(record + 8);
        EXPECT_EQ(fzgl::ReadImageU32(record + 24), 0u);  // stored raw
        return body.data() + fzgl::ReadImageU32(record);
    };
    // Shape sets: the primitives of the gate, the stone and the barrel; a mesh; a hull.
    const std::uint32_t shapeCounts[3] = {6, 1, 1};
    // Only shape 0 of each set is compared with these kinds.
    const std::uint8_t firstKinds[3] = {fzgl::SHAPE_BOX, fzgl::SHAPE_MESH, fzgl::SHAPE_CONVEX_HULL};
    for (std::uint32_t i = 0; i < 3; ++i) {
        std::uint64_t size = 0;
        const std::uint8_t* image = entry(i, &size);
        fzgl::CShapeSetResource* set = fzgl::CShapeSetResource::Build(context, image, size);
        ASSERT_NE(set, nullptr) << i;
        EXPECT_EQ(set->GetShapeCount(), shapeCounts[i]);
        ASSERT_NE(set->GetShape(0), nullptr);
        EXPECT_EQ(set->GetShape(0)->GetKind(), firstKinds[i]);
        fzgl::ReleaseRefLocked(set);
    }
    std::uint64_t size = 0;
    const std::uint8_t* image = entry(3, &size);
    fzgl::CMeshBvhResource* mesh = fzgl::CMeshBvhResource::CreateFromImage(image, size, &heap, true);
    ASSERT_NE(mesh, nullptr);
    // A grid of 12 by 12 cells with two triangles each, 288 in all.
    EXPECT_EQ(mesh->GetView().triangleCount, 12u * 12u * 2u);
    fzgl::ReleaseRefLocked(mesh);
    image = entry(4, &size);
    fzgl::CConvexHullResource* hull = fzgl::CConvexHullResource::CreateFromImage(image, size, &heap);
    ASSERT_NE(hull, nullptr);
    EXPECT_NE(hull->GetView().faceTable, 0u);
    fzgl::ReleaseRefLocked(hull);
    fzgl::ReleaseRefLocked(context);
    // Valid only after the context, too, has been released.
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

} // namespace
