// The render manager's own memory: the work buffers the update side bumps through, the
// draw side's pool, the stage model objects handed out a frame, and the extraction of
// named entries out of a drawn category.
#include "engine/core/MemoryHeap.h"
#include "engine/core/NameHash.h"
#include "engine/model/ModelRecords.h"
#include "game/render/RenderManager.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// Fixture holding a graphics device for the whole test and an empty manager pointer. Each test
// makes its own manager, because some measure the heap around Init and one sets the pool hooks
// before construction.
class RenderManagerMemory : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        device = std::make_unique<fixtures::NullGraphics>(32ull << 20);
    }
    void TearDown() override {
        // Taken down in the reverse order of creation: the manager goes while the device and the
        // system heap are still there, and the heap scope closes last.
        manager.reset();
        device.reset();
        SystemHeapTest::TearDown();
    }
    // One update frame published and its buffer opened for drawing.
    std::uint32_t OpenDrawnFrame() {
        // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and so
        // can't stand in a function that returns the index. The draw frame stays open on return;
        // the calling test ends it.
        EXPECT_TRUE(manager->BeginUpdateFrame());
        manager->EndUpdateFrame();
        EXPECT_TRUE(manager->BeginDrawFrame());
        return manager->GetDrawIndex();
    }
    std::unique_ptr<fixtures::NullGraphics> device;
    std::unique_ptr<CRenderManager> manager;
};

TEST_F(RenderManagerMemory, WorkBuffersAreTheWriteBuffersAndTakenBackWhenItIsWrittenAgain) {
    manager = std::make_unique<CRenderManager>();
    EXPECT_EQ(manager->GetPool(), nullptr) << "made by Init";
    // Read after construction and before Init, so the difference covers Init alone. The same
    // figure must come back after Terminate, while the manager object itself still exists.
    const std::uint64_t before = UsedBytes();
    manager->Init();
    EXPECT_GE(UsedBytes() - before, 3 * CRenderManager::kWorkBufferBytes + CRenderManager::kPoolBytes);
    ASSERT_NE(manager->GetPool(), nullptr);
    EXPECT_EQ(manager->GetUpdateFrameBuffer(), nullptr) << "outside an update frame";

    SFrameLinearBuffer* taken[3] = {};
    // Four frames over three buffers: the first three fill the slots of `taken`, and the fourth
    // returns to a slot already filled, which is where the reuse and the reset of `used` are
    // really tested.
    for (std::uint32_t frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(manager->BeginUpdateFrame());
        SFrameLinearBuffer* work = manager->GetUpdateFrameBuffer();
        ASSERT_NE(work, nullptr);
        EXPECT_EQ(work->capacity, CRenderManager::kWorkBufferBytes);
        EXPECT_EQ(work->used, 0u) << "the buffer's last frame took 100 bytes: all taken back, frame " << frame;
        // 100 is not a multiple of 16, so a block laid directly behind this one would miss the
        // boundary. From an aligned start the next block has to move up to offset 112.
        void* a = work->Take(100);
        void* b = work->Take(1);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u) << "each block at a 16-byte boundary";
        EXPECT_EQ(work->Take(CRenderManager::kWorkBufferBytes), nullptr) << "past the capacity";
        const std::uint32_t w = manager->GetUpdateIndex();
        if (taken[w] == nullptr) taken[w] = work;
        EXPECT_EQ(taken[w], work) << "one work buffer a frame buffer";
        manager->EndUpdateFrame();
        ASSERT_TRUE(manager->BeginDrawFrame());
        manager->EndDrawFrame();
    }
    EXPECT_NE(taken[0], taken[1]);
    EXPECT_NE(taken[1], taken[2]);

    manager->Terminate();
    EXPECT_EQ(UsedBytes(), before) << "the work buffers, the pool and the shadow set given back";
    EXPECT_EQ(manager->GetPool(), nullptr);
    // Terminate takes the memory but not the frame cycle: an update frame still begins and the
    // buffer pointer is not null. Code that bumps through it has to check the result of Take, not
    // the pointer.
    ASSERT_TRUE(manager->BeginUpdateFrame());
    ASSERT_NE(manager->GetUpdateFrameBuffer(), nullptr);
    EXPECT_EQ(manager->GetUpdateFrameBuffer()->Take(16), nullptr) << "a buffer without memory fails every take";
    manager->EndUpdateFrame();
}

// Stands in for the stage's objects: the manager hands out what the hooks reach and
// never looks inside.
std::uint32_t g_poolReleases = 0;
// Counts objects, not blocks: the destroy hook adds the block's whole count, so three blocks of
// 1536 bring it to 4608. The release counter goes up by one a call.
std::uint32_t g_poolDestroyed = 0;
void* MakePoolBlock(std::uint32_t count) { return new std::vector<int>(count); }
// The cast must name the type MakePoolBlock created, as deleting through the void pointer would
// not run the vector's destructor.
void DestroyPoolBlock(void* block, std::uint32_t count) {
    g_poolDestroyed += count;
    delete static_cast<std::vector<int>*>(block);
}
// The address of an int serves as the object's identity, distinct for each index and stable
// because the vector never grows. It must not be dereferenced as a stage model object, and the
// index is not range checked.
CStageModelObject* PoolObjectAt(void* block, std::uint32_t index) {
    return reinterpret_cast<CStageModelObject*>(&(*static_cast<std::vector<int>*>(block))[index]);
}
void ReleasePoolObject(CStageModelObject*) { ++g_poolReleases; }
// The entries are positional: make, destroy, look up, release. Static storage keeps the table's
// address valid for as long as a manager may still call through it.
constexpr SStageModelPoolHooks kTestPool{&MakePoolBlock, &DestroyPoolBlock, &PoolObjectAt, &ReleasePoolObject};

// The display buffers are the scene's to make, apart from Init: none until then, and a
// buffer the update side holds as they are made takes its memory when it is taken again.
TEST_F(RenderManagerMemory, DisplayBuffersAreMadeAndGivenBackApartFromInit) {
    manager = std::make_unique<CRenderManager>();
    manager->Init();
    EXPECT_FALSE(manager->HasDeviceFrameBuffers());
    ASSERT_TRUE(manager->BeginUpdateFrame());
    // The index of the buffer that is open while the display buffers are made. It is the one
    // expected to stay at capacity 0 until a later frame takes it again.
    const std::uint32_t held = manager->GetUpdateIndex();
    EXPECT_EQ(manager->GetDisplayBuffer(held).capacity, 0u);

    const std::uint64_t before = UsedBytes();
    manager->AllocDeviceFrameBuffers();
    EXPECT_TRUE(manager->HasDeviceFrameBuffers());
    EXPECT_GE(UsedBytes() - before, 3 * CRenderManager::kDisplayBufferBytes) << "no sub-heap here: the system heap";
    EXPECT_EQ(manager->GetDisplayBuffer(held).capacity, 0u) << "the buffer being written keeps what it had";
    manager->AllocDeviceFrameBuffers();
    // A second set would bring the total to at least six buffers. The limit of four leaves less
    // than one buffer's size for the heap's own overhead on top of the three.
    EXPECT_LT(UsedBytes() - before, 4 * CRenderManager::kDisplayBufferBytes) << "a second call makes nothing more";
    manager->EndUpdateFrame();

    // Three frames pass through each buffer once, including the one held open above. A set drops
    // duplicates, so a size of 3 means three different blocks.
    std::set<const std::uint8_t*> bases;
    for (std::uint32_t frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(manager->BeginUpdateFrame());
        const SFrameLinearBuffer& display = manager->GetDisplayBuffer(manager->GetUpdateIndex());
        EXPECT_EQ(display.capacity, CRenderManager::kDisplayBufferBytes) << frame;
        EXPECT_EQ(display.used, 0u) << frame;
        bases.insert(display.base);
        manager->EndUpdateFrame();
        ASSERT_TRUE(manager->BeginDrawFrame());
        manager->EndDrawFrame();
    }
    EXPECT_EQ(bases.size(), 3u) << "one block a frame buffer";

    manager->ReleaseDisplayBuffers();
    // The starting figure was read after Init, so equality means only the display buffers went and
    // Init's memory stayed.
    EXPECT_EQ(UsedBytes(), before);
    EXPECT_FALSE(manager->HasDeviceFrameBuffers());
    for (std::uint32_t b = 0; b < 3; ++b) EXPECT_EQ(manager->GetDisplayBuffer(b).capacity, 0u) << b;
}

TEST_F(RenderManagerMemory, EachFrameHandsOutAtMost1536StageModelObjectsOfItsOwn) {
    manager = std::make_unique<CRenderManager>();
    EXPECT_FALSE(manager->HasStageModelPool()) << "no hooks when it was made";
    ASSERT_TRUE(manager->BeginUpdateFrame());
    EXPECT_EQ(manager->AllocStageModelObject(), nullptr);
    manager->EndUpdateFrame();

    // The hooks matter at construction: they are set just before it and cleared right after, so no
    // later manager picks them up. This one keeps using them, as the release and destroy counts
    // below show.
    SetStageModelPoolHooks(&kTestPool);
    manager = std::make_unique<CRenderManager>();
    SetStageModelPoolHooks(nullptr);
    ASSERT_TRUE(manager->HasStageModelPool());
    EXPECT_EQ(manager->AllocStageModelObject(), nullptr) << "outside an update frame";

    // Kept across all three frames, so an object shared between two buffers would show up as well
    // as one repeated within a frame. It ends with 3 * 1536 = 4608 pointers.
    std::set<CStageModelObject*> seen;
    for (std::uint32_t frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(manager->BeginUpdateFrame());
        const std::uint32_t w = manager->GetUpdateIndex();
        for (std::uint32_t i = 0; i < CRenderManager::kStageModelObjects; ++i) {
            CStageModelObject* object = manager->AllocStageModelObject();
            ASSERT_NE(object, nullptr) << i;
            EXPECT_TRUE(seen.insert(object).second) << "no object handed out twice, frame " << frame << " " << i;
        }
        EXPECT_EQ(manager->AllocStageModelObject(), nullptr) << "the 1537th";
        EXPECT_EQ(manager->GetStageModelObjectCount(w), CRenderManager::kStageModelObjects);
        manager->EndUpdateFrame();
        ASSERT_TRUE(manager->BeginDrawFrame());
        manager->EndDrawFrame();
    }
    // Buffer 0 again: its count starts over and the same objects come back.
    ASSERT_TRUE(manager->BeginUpdateFrame());
    EXPECT_EQ(manager->GetStageModelObjectCount(manager->GetUpdateIndex()), 0u);
    EXPECT_EQ(seen.count(manager->AllocStageModelObject()), 1u);
    manager->EndUpdateFrame();

    g_poolReleases = 0;
    // Buffer 0 has handed out just one object since it was retaken, yet 4608 releases are expected
    // and not 1 + 1536 + 1536 = 3073: the reset goes through the whole pool, whatever the counts
    // say.
    manager->ResetStageModelPool();
    EXPECT_EQ(g_poolReleases, 3 * CRenderManager::kStageModelObjects) << "every pooled object lets its resources go";
    for (std::uint32_t b = 0; b < CRenderManager::kBuffers; ++b) EXPECT_EQ(manager->GetStageModelObjectCount(b), 0u);
    g_poolDestroyed = 0;
    manager.reset();
    EXPECT_EQ(g_poolDestroyed, 3 * CRenderManager::kStageModelObjects);
}

// Entries of category 0 whose meshes carry the names' hashes, laid where a commit would
// have put them, in the draw buffer's list.
struct SNamedEntries {
    // The entries point into this vector, so neither may be resized after construction, and the
    // fixture must outlive the list's use of it.
    std::vector<fzgl::S_MODEL_MESH> meshes;
    std::vector<SPrimSetEntry> entries;
    // Name per entry; null for an entry without a mesh.
    explicit SNamedEntries(const std::vector<const char*>& names) : meshes(names.size()), entries(names.size()) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            meshes[i].nameHash = fzgl::HashName(names[i] != nullptr ? names[i] : "", 33);
            entries[i].mesh = names[i] != nullptr ? &meshes[i] : nullptr;
        }
    }
    // The list borrows the fixture's storage, and an extraction reorders it in place. The extra
    // count is not touched, so a test that places a second fixture clears it itself.
    void Place(CDisplayListMgr::SDisplayList<CVeskMainModelObject>& list, std::uint32_t d) {
        list.opaqueEntries[d] = entries.data();
        list.opaqueCount[d] = static_cast<std::uint32_t>(entries.size());
    }
    // Identifies an entry by its mesh, which stays put while entries are moved, so the result is
    // the entry's original position. Entries without a mesh all give 0xFFFF.
    std::uint32_t IndexOf(const SPrimSetEntry& e) const {
        return e.mesh == nullptr ? 0xFFFFu : static_cast<std::uint32_t>(e.mesh - meshes.data());
    }
};

TEST_F(RenderManagerMemory, NamedEntriesMoveBehindTheOthersGroupedByName) {
    manager = std::make_unique<CRenderManager>();
    manager->Init();
    auto* list = manager->GetCategoryListOf<CVeskMainModelObject>(0, 0);
    ASSERT_NE(list, nullptr);
    const char* const names[] = {"eye", "hair"};
    EXPECT_FALSE(manager->ExtractNamedEntries(0, 0, names, 2)) << "outside a draw frame";
    const std::uint32_t d = OpenDrawnFrame();

    //                       0       1       2       3      4       5        6      7
    SNamedEntries fixture({"body", "hair", "hair", "eye", "body", nullptr, "hair", "eye"});
    fixture.Place(*list, d);
    ASSERT_TRUE(manager->ExtractNamedEntries(0, 0, names, 2));
    ASSERT_EQ(list->opaqueCount[d], 3u);
    ASSERT_EQ(list->extraCount[d], 5u);
    EXPECT_EQ(list->extraEntries[d], list->opaqueEntries[d] + 3) << "the extracted range right behind the packed one";
    // Unnamed entries 0, 4 and the one without a mesh come first, then "eye" (3, 7), then "hair"
    // (1, 2, 6). Groups follow the order of `names`, not of first appearance in the list, and each
    // group keeps its original order.
    const std::uint32_t order[] = {0, 4, 0xFFFFu, 3, 7, 1, 2, 6};
    for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(fixture.IndexOf(list->opaqueEntries[d][i]), order[i]) << i;
    EXPECT_EQ(manager->GetPool()->GetUsedBytes(), 0u) << "both tables given back";

    // Nothing named: the list stays as it was.
    SNamedEntries plain({"body", "arm"});
    plain.Place(*list, d);
    // The extraction above left 5 here. Cleared, it shows that a call finding nothing writes no
    // count.
    list->extraCount[d] = 0;
    EXPECT_FALSE(manager->ExtractNamedEntries(0, 0, names, 2));
    EXPECT_EQ(list->opaqueCount[d], 2u);
    EXPECT_EQ(list->extraCount[d], 0u);

    // Refused whole: a category above 73, more than ten names, none.
    const char* const eleven[11] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "body"};
    EXPECT_FALSE(manager->ExtractNamedEntries(0, 74, names, 2));
    EXPECT_FALSE(manager->ExtractNamedEntries(0, 0, eleven, 11)) << "\"body\", the eleventh, would match";
    EXPECT_FALSE(manager->ExtractNamedEntries(0, 0, eleven, 0));
    EXPECT_EQ(list->opaqueCount[d], 2u);
    manager->EndDrawFrame();
}

TEST_F(RenderManagerMemory, AnExtractionThePoolCannotHoldLeavesTheListAsItWas) {
    manager = std::make_unique<CRenderManager>();
    manager->Init();
    auto* list = manager->GetCategoryListOf<CVeskMainModelObject>(0, 0);
    ASSERT_NE(list, nullptr);
    const std::uint32_t d = OpenDrawnFrame();
    // More matching entries than the 32 KB pool can gather.
    const std::size_t n = CRenderManager::kPoolBytes / sizeof(SPrimSetEntry) + 1;
    std::vector<const char*> named(n, "hair");
    named[0] = "body";
    SNamedEntries fixture(named);
    fixture.Place(*list, d);
    const char* const names[] = {"hair"};
    EXPECT_FALSE(manager->ExtractNamedEntries(0, 0, names, 1));
    // A successful extraction would leave 1 here, the "body" entry, and n - 1 in the extra count.
    // The pool check below shows that a failed call keeps no table behind.
    EXPECT_EQ(list->opaqueCount[d], n);
    EXPECT_EQ(list->extraCount[d], 0u);
    EXPECT_EQ(fixture.IndexOf(list->opaqueEntries[d][0]), 0u) << "nothing moved";
    EXPECT_EQ(manager->GetPool()->GetUsedBytes(), 0u);
    manager->EndDrawFrame();
}

} // namespace
