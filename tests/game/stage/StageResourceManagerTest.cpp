// The stage's model resources on writer-made files: the generated packages of stages 0
// and 52 load their groups, texture, motions and collision objects; damaged counts and
// sizes are refused without reading past the bytes.
#include "engine/core/Resource.h"
#include "engine/graphics/TextureContext.h"
#include "engine/model/ModelData.h"
#include "engine/physics/CollisionContext.h"
#include "game/stage/StageModelObject.h"
#include "game/stage/StageRecordStream.h"
#include "game/stage/StageResourceManager.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/collision/ShapeSetWriter.h"
#include "tools/datagen/StageModels.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The header is 16 bytes with the count at offset 8, and the remaining header bytes are 0xAB, so a
// reader that takes the count from the wrong place gets a wild number. The count is not tied to
// the records: Counted(3, {shape, shape}) promises one record more than it holds.
fixtures::Bytes Counted(std::uint32_t count, const std::vector<fixtures::Bytes>& records) {
    fixtures::Bytes out(16, 0xAB);
    std::memcpy(out.data() + 8, &count, 4);
    for (const fixtures::Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

fixtures::Bytes Shape() {
    collisiontest::ShapeSetLayout layout;
    layout.types = {1};
    layout.count = 1;
    collisiontest::PackShapeSetSphere(layout.body, fzgl::S_SPHERE{{0, 1, 0, 0}, 1.0f});
    return collisiontest::WriteShapeSetImage(layout);
}

// A group table of the given blobs, and a package of it with a texture and no motions.
fixtures::Bytes GroupTable(const std::vector<fixtures::Bytes>& blobs, std::int64_t sizeDelta = 0) {
    const auto n = static_cast<std::uint32_t>(blobs.size());
    // The count and the n sizes take n + 1 words, rounded up to whole 16-byte rows: 3 blobs give 7
    // / 4 = 1 row, 4 blobs give 8 / 4 = 2 rows, and no blobs still give one row.
    fixtures::Bytes table((n + 1 + 3) / 4 * 16, 0);
    std::memcpy(table.data(), &n, 4);
    for (std::uint32_t g = 0; g < n; ++g) {
        // The delta changes only the size written in the table, never the blob's bytes, so a delta
        // of 64 makes a blob claim to reach beyond the end of the item.
        const auto size = static_cast<std::uint32_t>(static_cast<std::int64_t>(blobs[g].size()) + sizeDelta);
        std::memcpy(table.data() + 4 + 4 * g, &size, 4);
    }
    for (const fixtures::Bytes& b : blobs) table.insert(table.end(), b.begin(), b.end());
    return table;
}

// The order of the items is their meaning: group table, texture, then motions, here an empty
// container.
fixtures::Bytes Package(const fixtures::Bytes& table) {
    fixtures::G1tFile texture;
    texture.textures = {fixtures::G1tPlainTexture(0, 2, 2, 1)};
    fixtures::PackedContainerWriter package(0);
    package.Add(table).Add(fixtures::WriteG1t(texture)).Add(fixtures::PackedContainerWriter(0).Build());
    return package.Build();
}

// The same package with a fourth item: the shared texture list.
fixtures::Bytes PackageWithShared(const fixtures::Bytes& shared) {
    fixtures::G1tFile texture;
    texture.textures = {fixtures::G1tPlainTexture(0, 2, 2, 1)};
    fixtures::PackedContainerWriter package(0);
    package.Add(GroupTable({})).Add(fixtures::WriteG1t(texture)).Add(fixtures::PackedContainerWriter(0).Build());
    package.Add(shared);
    return package.Build();
}

// Each test gets a fresh manager and collision context on the system heap, and TearDown checks
// that the heap is back where it started, so a leak on a refused load fails the test as well.
class StageResources : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        // The baseline is taken before the context and the manager exist, so both must be gone
        // before it is compared again.
        m_baseline = UsedBytes();
        m_context = fzgl::CCollisionContext::Create(nullptr, 1, nullptr, 512, true);
        ASSERT_NE(m_context, nullptr);
        CStageResourceManager::Create();
        ASSERT_NE(GetStageResourceManager(), nullptr);
        ASSERT_TRUE(GetStageResourceManager()->Initialize());
    }
    void TearDown() override {
        CStageResourceManager::Destroy();
        // TearDown runs even when an assertion stopped SetUp, so the context may still be null
        // here.
        if (m_context != nullptr) fzgl::ReleaseRefLocked(m_context);
        // The comparison has to come before the base class's TearDown, while the heap it measures
        // is still there.
        EXPECT_EQ(UsedBytes(), m_baseline) << "the manager gives back every block";
        SystemHeapTest::TearDown();
    }
    bool LoadPackage(fixtures::Bytes bytes) {
        // The bytes move into the fixture so that they outlive the call; the next load replaces
        // them.
        m_bytes = std::move(bytes);
        return GetStageResourceManager()->LoadModelPackageBytes(m_bytes.data(), m_bytes.size());
    }

    fixtures::NullGraphics m_device{64ull << 20};
    fzgl::CCollisionContext* m_context = nullptr;
    fixtures::Bytes m_bytes;
    std::uint64_t m_baseline = 0;
};

TEST_F(StageResources, TheGeneratedStagesLoadTheirGroupsTextureMotionsAndCollisionObjects) {
    CStageResourceManager& resources = *GetStageResourceManager();
    struct Case {
        std::uint32_t stage, collisions, motions;
    };
    // Stage 52 has no motions, so the second round also covers a package whose motion count is 0.
    for (const Case c : {Case{0, 13, 2}, Case{52, 3, 0}}) {
        SCOPED_TRACE(c.stage);
        const fixtures::Bytes collision = datagen::BuildStageCollisionFile(c.stage);
        ASSERT_TRUE(resources.ParseCollisionFile(collision.data(), static_cast<std::uint32_t>(collision.size())));
        EXPECT_EQ(resources.GetCollisionCount(), c.collisions);
        ASSERT_NE(resources.GetCollisionEntry(0), nullptr);
        EXPECT_EQ(resources.GetCollisionEntry(0)->elementCount, 1u);
        // Valid indices end at count - 1: entry 13 of stage 0 and entry 3 of stage 52 are the
        // first ones refused.
        EXPECT_EQ(resources.GetCollisionEntry(static_cast<std::int32_t>(c.collisions)), nullptr);
        ASSERT_TRUE(LoadPackage(datagen::BuildStageModelPackage(c.stage)));
        // The expected number comes from the generator itself, so the test follows when the
        // generated stages gain or lose models.
        const auto expected = static_cast<std::uint32_t>(datagen::StageGroupModels(c.stage).size());
        EXPECT_EQ(resources.GetGroupModelCount(0), expected);
        EXPECT_EQ(resources.GetGroupModelCount(1), 0u);
        // With all the models in group 0, the entries used over the whole table equal that one
        // group's count.
        EXPECT_EQ(resources.GetUsedModelEntries(), expected);
        ASSERT_NE(resources.GetStageTexture(), nullptr);
        // The set every placed model draws with: the stage texture's plain image and the
        // gate boards' grain, its slots in order.
        const fzgl::MaterialTextureList* set = resources.GetStageTextureSet();
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->m_count, 2u);
        for (std::uint32_t i = 0; i < 2; ++i) EXPECT_EQ(set->m_textures[i], resources.GetStageTexture()->Slot(i)) << i;
        EXPECT_EQ(resources.CountMotions(), c.motions);
        const StageModelEntry* last = resources.GetGroupModel(0, static_cast<std::int32_t>(expected - 1));
        ASSERT_NE(last, nullptr);
        EXPECT_NE(last->model, nullptr);
        EXPECT_EQ(last->index, expected - 1);
        EXPECT_EQ(resources.GetGroupModel(0, -1), nullptr);
        EXPECT_EQ(resources.GetGroupModel(0, static_cast<std::int32_t>(expected)), nullptr);
        // The groups are numbered 0 to 3, so 4 is the first group outside.
        EXPECT_EQ(resources.GetGroupModel(4, 0), nullptr);
        // One call empties both halves, the collision file and the model package, although they
        // were loaded separately; the second stage then starts from nothing.
        resources.Unload();
        EXPECT_EQ(resources.GetUsedModelEntries(), 0u);
        EXPECT_EQ(resources.GetCollisionCount(), 0u);
        EXPECT_EQ(resources.GetStageTexture(), nullptr);
        EXPECT_EQ(resources.GetStageTextureSet(), nullptr) << "no set is left pointing into the released texture";
        // The pointer taken before Unload is read again, which relies on the list itself outliving
        // the texture its entries pointed into; only its count falls to 0.
        EXPECT_EQ(set->m_count, 0u);
    }
}

TEST_F(StageResources, CollisionCountsAtTheTableLimitAndDamagedFilesAreRefused) {
    CStageResourceManager& resources = *GetStageResourceManager();
    const fixtures::Bytes shape = Shape();
    // 1023 is the largest count accepted, so the same small sphere is repeated to fill the table
    // to the brim.
    const std::vector<fixtures::Bytes> shapes(1023, shape);
    fixtures::Bytes file = Counted(1023, shapes);
    ASSERT_TRUE(resources.ParseCollisionFile(file.data(), static_cast<std::uint32_t>(file.size())));
    EXPECT_EQ(resources.GetCollisionCount(), 1023u);
    file = Counted(1024, shapes);
    EXPECT_FALSE(resources.ParseCollisionFile(file.data(), static_cast<std::uint32_t>(file.size())));
    // The refused file also takes away the 1023 entries of the one before it: a failure leaves an
    // empty table, not the old contents.
    EXPECT_EQ(resources.GetCollisionCount(), 0u);
    // Three promised, two there; a header cut short; nothing at all.
    file = Counted(3, {shape, shape});
    EXPECT_FALSE(resources.ParseCollisionFile(file.data(), static_cast<std::uint32_t>(file.size())));
    EXPECT_EQ(resources.GetCollisionCount(), 0u);
    // Twelve bytes reach just past the count at offset 8, yet the header needs all 16, so a
    // readable count is not enough.
    EXPECT_FALSE(resources.ParseCollisionFile(file.data(), 12));
    EXPECT_FALSE(resources.ParseCollisionFile(nullptr, 0));
    file = Counted(0, {});
    // A count of 0 is a valid file: the header alone parses, with no records after it.
    EXPECT_TRUE(resources.ParseCollisionFile(file.data(), static_cast<std::uint32_t>(file.size())));
}

TEST_F(StageResources, GroupTablesOutsideTheirItemOrPastTheModelTableAreRefused) {
    CStageResourceManager& resources = *GetStageResourceManager();
    const fixtures::Bytes rock = fixtures::WriteG1m(datagen::StageRockModel());
    const fixtures::Bytes two = Counted(2, {rock, rock});
    EXPECT_TRUE(LoadPackage(Package(GroupTable({}))));
    for (std::uint32_t g = 0; g < 4; ++g) EXPECT_EQ(resources.GetGroupModelCount(g), 0u) << "N = 0: four empty groups";
    ASSERT_TRUE(LoadPackage(Package(GroupTable({two, Counted(1, {rock})}))));
    EXPECT_EQ(resources.GetGroupModelCount(0), 2u);
    EXPECT_EQ(resources.GetGroupModelCount(1), 1u);
    // The index counts within the group. This model is the third entry used in the table, but the
    // first of group 1, so it reads 0.
    EXPECT_EQ(resources.GetGroupModel(1, 0)->index, 0u);
    EXPECT_EQ(resources.GetUsedModelEntries(), 3u);
    struct Case {
        const char* what;
        fixtures::Bytes table;
    };
    // Each table breaks one rule: five blobs for four groups, a size 64 bytes too long, two models
    // promised with one there, a count of 1024 over a single model, and a count of 3 that needs 16
    // bytes of table where six exist.
    const Case cases[] = {
        {"five blobs", GroupTable({two, two, two, two, two})},
        {"a blob past the item", GroupTable({two}, 64)},
        {"a model cut short", GroupTable({Counted(2, {rock})})},
        {"1024 models promised", GroupTable({Counted(1024, {rock})})},
        {"a table shorter than its sizes", fixtures::Bytes{3, 0, 0, 0, 16, 0}},
    };
    // The failure comes at the second model, after the first has been stored, so a refused load
    // may leave a partly filled group behind.
    ASSERT_FALSE(LoadPackage(Package(GroupTable({Counted(2, {rock})}))));
    EXPECT_EQ(resources.GetGroupModelCount(0), 1u) << "the model read before the cut";
    for (const Case& c : cases) {
        EXPECT_FALSE(LoadPackage(Package(c.table))) << c.what;
        // A group holds only the models read before the failure, each with its model.
        for (std::uint32_t g = 0; g < 4; ++g)
            for (std::uint32_t i = 0; i < resources.GetGroupModelCount(g); ++i)
                EXPECT_NE(resources.GetGroupModel(g, static_cast<std::int32_t>(i))->model, nullptr) << c.what;
        // A failed load does not have to clean up after itself, so the package is released by
        // hand, and the used entries must fall to 0 whatever point the load had reached.
        resources.ReleaseModelPackage();
        EXPECT_EQ(resources.GetUsedModelEntries(), 0u) << c.what;
    }
    // Three bytes are too few to be a container, so this fails before any group table is reached.
    EXPECT_FALSE(LoadPackage(fixtures::Bytes{1, 2, 3}));
}

TEST_F(StageResources, TheSharedListAnswersByIndexAndADrawnObjectTakesItsEntryAsImageZero) {
    CStageResourceManager& resources = *GetStageResourceManager();
    // No fourth item: the stage loads without a list.
    ASSERT_TRUE(LoadPackage(Package(GroupTable({}))));
    // A missing list is not an error: the load succeeds, and a lookup by index gives null.
    EXPECT_EQ(resources.GetSharedTextures(), nullptr);
    EXPECT_EQ(resources.GetSharedTexture(0), nullptr);

    fixtures::G1tFile list;
    // Two images make 0 and 1 the only valid indices; their sizes differ, 2 x 2 and 4 x 4.
    list.textures = {fixtures::G1tPlainTexture(0, 2, 2, 1), fixtures::G1tPlainTexture(0, 4, 4, 1)};
    ASSERT_TRUE(LoadPackage(PackageWithShared(fixtures::WriteG1t(list))));
    const fzgl::CDX11TexContext* shared = resources.GetSharedTextures();
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(shared->Slot(1), nullptr);
    EXPECT_EQ(resources.GetSharedTexture(0), shared->Slot(0));
    EXPECT_EQ(resources.GetSharedTexture(1), shared->Slot(1));
    // These are the values around the range: one below it, the first past it, and the largest
    // positive index.
    for (const std::int32_t bad : {-1, 2, 0x7FFFFFFF}) EXPECT_EQ(resources.GetSharedTexture(bad), nullptr) << bad;

    // A drawn object with a kind-17 material: its image 0 is the list's entry, while the
    // stage's set the other objects borrow keeps its own; an index outside the list or no
    // list leaves the object on the stage's set.
    fzgl::MaterialTextureList* stageSet = resources.GetStageTextureSet();
    ASSERT_NE(stageSet, nullptr);
    // The first image is remembered before any object is bound, as the value every fallback must
    // give and the stage's set must still hold afterwards.
    const fzgl::S_TEXTURE_BINDING* stageImage = stageSet->m_textures[0];
    struct Case {
        std::int32_t index;
        bool withList;
        const fzgl::S_TEXTURE_BINDING* image0;
    };
    // With two entries in the list, indices 1 and 0 give those entries, while 2 and -1 fall back
    // to the stage's image; the last case has a good index but no list, and falls back too.
    for (const Case c : {Case{1, true, shared->Slot(1)}, Case{0, true, shared->Slot(0)}, Case{2, true, stageImage},
                         Case{-1, true, stageImage}, Case{1, false, stageImage}}) {
        SCOPED_TRACE(c.index);
        CStageModelObject object;
        // Bind comes first because it drops the shared list, and the index is set before
        // UseSharedTextures because that call picks the entry by it.
        object.Bind(nullptr, stageSet, nullptr);
        object.sharedTextureIndex = c.index;
        object.UseSharedTextures(c.withList ? shared : nullptr);
        ASSERT_NE(object.materialTextures, nullptr);
        EXPECT_EQ(object.materialTextures->m_textures[0], c.image0);
        // Only image 0 is replaced; the object's list is as long as the stage's, so the other
        // images keep their places.
        EXPECT_EQ(object.materialTextures->m_count, stageSet->m_count);
        EXPECT_EQ(stageSet->m_textures[0], stageImage) << "the stage's own set is never rewritten";
        object.Bind(nullptr, stageSet, nullptr);
        EXPECT_EQ(object.materialTextures, stageSet) << "a new binding starts without the list";
        EXPECT_EQ(object.sharedTextures, nullptr);
    }

    // An item that is there but unreadable fails the load; the release lets the list go.
    EXPECT_FALSE(LoadPackage(PackageWithShared(fixtures::Bytes{1, 2, 3})));
    // The list of the earlier successful load is gone too: after a refused package there is none,
    // not an old one.
    EXPECT_EQ(resources.GetSharedTextures(), nullptr);
    ASSERT_TRUE(LoadPackage(PackageWithShared(fixtures::WriteG1t(list))));
    resources.Unload();
    EXPECT_EQ(resources.GetSharedTextures(), nullptr);
}

TEST_F(StageResources, InstanceSetsForGroupModelsUpToSixteen) {
    CStageResourceManager& resources = *GetStageResourceManager();
    // Writing to a model without an instance set counts as success, so a caller needs no check of
    // its own first.
    EXPECT_TRUE(resources.BeginInstanceWrite(0, 0)) << "no set yet";
    ASSERT_TRUE(LoadPackage(datagen::BuildStageModelPackage(0)));
    // The rock is the last model of group 0, which makes rock + 1 the first index outside the
    // group.
    const std::int32_t rock = static_cast<std::int32_t>(datagen::StageGroupModels(0).size()) - 1;
    EXPECT_FALSE(resources.BuildModelInstanceSet(0, rock + 1, 0, 4)) << "outside the group";
    // Building again for the same model takes a new set each time instead of reusing the old one,
    // so one model is enough to use up all sixteen.
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(resources.BuildModelInstanceSet(0, rock, 0, 4)) << i;
    const StageModelEntry* entry = resources.GetGroupModel(0, rock);
    EXPECT_TRUE(entry->IsInstanced());
    // The entry's current set is remembered so that the refused 17th build can be shown to leave
    // it in place.
    const void* sixteenth = entry->instanceSet;
    EXPECT_FALSE(resources.BuildModelInstanceSet(0, rock, 0, 4)) << "the 17th";
    EXPECT_EQ(entry->instanceSet, sixteenth);
    EXPECT_EQ(resources.GetInstanceSetCount(), 16u);
    const auto& set = *static_cast<const StageModelInstanceSet*>(sixteenth);
    EXPECT_EQ(set.perObject, 3u) << "the model's capacity of 4, less one";
    EXPECT_EQ(set.instanceCapacity, 4u);
    EXPECT_NE(set.objects[1][2][1], nullptr);
    // With 4 instances and 3 to an object, 4 / 3 + 1 = 2 objects are made in a cell, so positions
    // 0 and 1 are filled and position 2 stays null.
    EXPECT_EQ(set.objects[1][2][2], nullptr) << "4 / 3 + 1 objects a cell";
    EXPECT_TRUE(resources.BeginInstanceWrite(1, 2));
    resources.EndInstanceWrite(1, 2);
}

// The counting is tried on a set filled by hand, without a manager or a model behind it.
TEST(StageInstanceSets, PlacementsFillTheObjectsInTurnAndTheEleventhIsRefused) {
    StageModelInstanceSet set;
    set.perObject = 4;
    set.instanceCapacity = 10;
    // The marks only supply three distinct addresses to compare; no instance context stands behind
    // them.
    alignas(16) static std::uint8_t marks[3][16];
    for (std::uint32_t k = 0; k < 3; ++k) set.objects[0][1][k] = reinterpret_cast<fzgl::CModelInstanceContext*>(marks[k]);
    // The object is the placement number divided by perObject, and the number is raised before the
    // division: placements 1 to 3 give 0, 4 / 4 = 1 starts the second object, and 8 / 4 = 2 the
    // third. The first object therefore gets three placements, one fewer than a full one.
    const int expected[] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2};
    for (int placement = 1; placement <= 10; ++placement) {
        ASSERT_TRUE(set.TakeInstance()) << placement;
        EXPECT_EQ(set.GetInstanceObject(0, 1), set.objects[0][1][expected[placement - 1]]) << placement;
    }
    EXPECT_FALSE(set.TakeInstance()) << "the 11th";
    EXPECT_EQ(set.GetInstanceObject(2, 0), nullptr);
    // Resetting starts the count again, so a full set takes placements once more without being
    // rebuilt.
    set.ResetInstances();
    EXPECT_TRUE(set.TakeInstance());
    // The made-up pointers are taken out before the set leaves scope, so its end never meets an
    // address that is not an object.
    for (auto& view : set.objects)
        for (auto& buffer : view)
            for (auto*& object : buffer) object = nullptr;
}

TEST(StageRecordStreams, TheHeaderGivesTheCountAndTheCallersBytesStayTheirs) {
    // The count says 7 over just two bytes of records: opening reads the header and leaves it to
    // the reader to notice that the records run out.
    fixtures::Bytes bytes = Counted(7, {fixtures::Bytes{1, 2}});
    CStageRecordStream records;
    ASSERT_TRUE(records.OpenMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_EQ(records.GetCount(), 7u);
    std::uint8_t first = 0;
    // The stream stands just behind the 16-byte header, so the first read gives the first record
    // byte.
    EXPECT_EQ(records.GetStream()->ReadByte(&first), 1u);
    EXPECT_EQ(first, 1);
    records.Close();
    EXPECT_EQ(bytes[16], 1) << "closing leaves memory data alone";
    EXPECT_FALSE(records.Open(CStageRecordStream::kNoFile));
    // A length of 0 is refused even with a good pointer.
    EXPECT_FALSE(records.OpenMemory(bytes.data(), 0));
    EXPECT_EQ(GetStageFileId(0, 326), 326);
    // Stages 0 to 149 add their number to the base, 149 + 326 = 475; 150 and -1 lie outside and
    // give the base file unchanged.
    EXPECT_EQ(GetStageFileId(149, 326), 475);
    EXPECT_EQ(GetStageFileId(150, 386), 386);
    EXPECT_EQ(GetStageFileId(-1, 566), 566);
}

} // namespace
