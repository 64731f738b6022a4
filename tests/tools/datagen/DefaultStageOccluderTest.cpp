// The stand-in stage's occluder file of the default archive: it loads as one group of two
// quads, and seen from behind the units the small quad is hidden by the wall.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/collision/CollisionData.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/Camera.h"
#include "engine/model/Occluder.h"
#include "game/stage/StageFiles.h"
#include "tools/datagen/DefaultData.h"
#include "tools/datagen/EntrySink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Loads an occluder set from the archive, builds it for one camera and then asks which spheres it
// hides. Build must run between Load and the queries, because what counts as hidden depends on the
// viewpoint. The count of active quads after Build shows that one occluder can remove another.
TEST(DefaultStageOccluders, TheWallHidesTheSmallQuadAndWhatStandsBehind) {
    std::string archiveError;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, archiveError);
    ASSERT_NE(archive, nullptr) << archiveError;
    const std::vector<std::uint8_t>& index = archive->index;
    const std::vector<std::uint8_t>& body = archive->body;
    const std::uint8_t* record = index.data() + 32u * kStandInOccluderFileId;
    const std::uint32_t size = fzgl::ReadImageU32(record + 8);
    // A 16-byte head and 64 bytes for each of two quads make 144 bytes.
    ASSERT_EQ(size, 16u + 64u * 2u);
    ASSERT_EQ(fzgl::ReadImageU32(record + 24), 0u); // stored raw

    std::vector<std::uint8_t> memory(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fzgl::COccluder* set = fzgl::COccluder::Create(256, &heap);
    ASSERT_NE(set, nullptr);
    fzgl::CByteArrayInputStream stream;
    stream.Attach(body.data() + fzgl::ReadImageU32(record), 0, size);
    EXPECT_EQ(set->Load(&stream), 1);
    fzgl::CCamera camera;
    // The camera stands at z = 31,000 and looks towards larger z, so a greater z means farther
    // away. The sphere at 35,000 is behind the wall, while the one at 32,000 lies between camera
    // and wall and must stay visible.
    camera.Set({32050, 900, 31000, 1}, {32050, 500, 34000, 1}, {0, 1, 0, 0}, 0, 1.0f, 10, 10000, 16.0f / 9.0f, 0);
    set->Build(camera);
    EXPECT_EQ(set->m_activeCount, 1u) << "the small quad is hidden behind the wall";
    EXPECT_TRUE(set->IsSphereOccluded(fzgl::S_SPHERE{{32000, 200, 35000, 1}, 100}));
    EXPECT_FALSE(set->IsSphereOccluded(fzgl::S_SPHERE{{32000, 200, 32000, 1}, 100})) << "in front of the wall";
    set->Release();
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

} // namespace
