// The actor resource managers without an archive: the keyed list, the model and
// texture managers (with a reader that refuses, no graphics device being up), the
// model-texture registry, the motion arena over the engine heap's trim and relocation,
// the cartridge's motion acquisitions, the resource flag word and the id rules.
#include "engine/core/MemoryHeap.h"
#include "game/action/core/ActionServices.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/model/ModelRscManagers.h"
#include "game/action/model/MotionResources.h"
#include "game/action/model/MotionRscPack.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/action/model/RscList.h"
#include "game/action/model/RscLoader.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/SkillFixData.h"
#include "game/main/BackReadScheduler.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "engine/model/MotionData.h"
#include "tools/fixtures/G2aWriter.h"
#include "tools/fixtures/MotionCartridgeWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace {

class ActorResourcesTest : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 64u << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
    }
    void TearDown() override {
        SystemHeap::Reset();
        std::free(m_heap);
    }
    void* m_heap = nullptr;
};

// A list whose creation fails for the ids the test chooses.
struct SFakeRecord {
    std::int32_t id;
};
class CFakeRscList final : public CVeskRscListTmpl<SFakeRecord, std::int32_t> {
public:
    SFakeRecord* Create(void* data, std::uint32_t size, std::int32_t id, std::int32_t) override {
        ++creates;
        if (failing.count(id) != 0 || size != 4 || data == nullptr) return nullptr;
        records[id] = SFakeRecord{id};
        return &records[id];
    }
    void Destroy(SFakeRecord* record, std::int32_t) override { destroyed.push_back(record->id); }
    void ReleaseSourceData(void* data) override { released.push_back(data); }
    std::map<std::int32_t, std::uint32_t> failing;
    std::map<std::int32_t, SFakeRecord> records;
    std::vector<std::int32_t> destroyed;
    std::vector<void*> released;
    std::uint32_t creates = 0;
};

TEST_F(ActorResourcesTest, TheListRetriesOnlyUnbuiltEntriesAndWorksOnTheFirstOfAnId) {
    CFakeRscList list;
    std::uint32_t raw[3] = {};
    EXPECT_FALSE(list.Add(&raw[0], 4, 1, ~0u)); // not initialised
    ASSERT_TRUE(list.InitializeList(3));
    list.failing[2] = 1;
    EXPECT_TRUE(list.Add(&raw[0], 4, 1, ~0u));
    EXPECT_TRUE(list.Add(&raw[1], 4, 2, ~0u));
    EXPECT_TRUE(list.Add(&raw[2], 4, 1, ~0u)); // the same id again: a second entry
    EXPECT_FALSE(list.Add(&raw[2], 4, 9, ~0u)); // full
    EXPECT_FALSE(list.Build());
    EXPECT_EQ(list.creates, 3u);
    EXPECT_EQ(list.Find(2), &raw[1]); // the raw bytes while unbuilt
    list.failing.clear();
    EXPECT_TRUE(list.Build());
    EXPECT_EQ(list.creates, 4u); // only id 2 again
    EXPECT_EQ(list.FindBuilt(2)->id, 2);
    EXPECT_TRUE(list.Build());
    EXPECT_EQ(list.creates, 4u);
    // Release works on the first entry of the id; an unbuilt entry only gives its bytes back.
    list.Release(1);
    EXPECT_EQ(list.destroyed, std::vector<std::int32_t>{1});
    EXPECT_NE(list.Find(1), nullptr);
    list.Release(1);
    EXPECT_EQ(list.Find(1), nullptr);
    list.Release(7); // absent: nothing
    EXPECT_TRUE(list.Add(&raw[0], 4, 5, ~0u));
    list.Release(5);
    EXPECT_EQ(list.released, std::vector<void*>{&raw[0]});
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST_F(ActorResourcesTest, ARefusedModelStillBuildsItsEntryAndBillboardsTakeThreeRecords) {
    // No graphics device: every model file is refused.
    const std::uint8_t junk[64] = {1, 2, 3};
    CVeskItemModelRscMgr items;
    EXPECT_FALSE(items.Add(const_cast<std::uint8_t*>(junk), sizeof junk, 1101, ~0u)); // no budget
    items.Setup(0, 0, nullptr);
    EXPECT_FALSE(items.IsInitialized());
    items.Setup(2, 7, nullptr);
    EXPECT_EQ(items.GetCapacity(), 2u); // the item kind takes no read sets
    EXPECT_EQ(items.GetSharedMemorySize(), 51200u);
    ASSERT_TRUE(items.Add(const_cast<std::uint8_t*>(junk), sizeof junk, 1101, ~0u));
    EXPECT_TRUE(items.Build());
    EXPECT_NE(items.FindBuilt(1101), nullptr);
    EXPECT_EQ(items.FindModel(1101), nullptr);
    EXPECT_EQ(items.CountFreeRecords(), 1u);
    items.Release(1101);
    EXPECT_EQ(items.CountFreeRecords(), 2u);

    CVeskBillboardModelRscMgr billboards;
    billboards.Setup(36, 0, nullptr);
    for (std::int32_t i = 0; i < 13; ++i)
        ASSERT_TRUE(billboards.Add(const_cast<std::uint8_t*>(junk), sizeof junk, 1200 + i, ~0u));
    EXPECT_FALSE(billboards.Build()); // the thirteenth finds no three records
    std::uint32_t built = 0;
    for (std::int32_t i = 0; i < 13; ++i) built += billboards.FindBuilt(1200 + i) != nullptr ? 1 : 0;
    EXPECT_EQ(built, 12u);
    EXPECT_EQ(billboards.CountFreeRecords(), 0u);
    billboards.Release(1200);
    EXPECT_TRUE(billboards.Build());
    EXPECT_EQ(billboards.FindModelCopy(1212, 3), nullptr);
}

TEST_F(ActorResourcesTest, BindingWaitsForASceneAndANewEntryIsBoundAgain) {
    const std::uint8_t junk[64] = {};
    CVeskMonsterModelRscMgr monsters;
    monsters.Setup(4, 0, nullptr);
    ASSERT_TRUE(monsters.Add(const_cast<std::uint8_t*>(junk), sizeof junk, 310, ~0u));
    ASSERT_TRUE(monsters.Build());
    EXPECT_TRUE(monsters.ResolveShaders());
    // A null model is never bound; a released and re-added id starts unbound.
    EXPECT_EQ(monsters.GetEntry(0)->state & kRscBoundBit, 0u);
    monsters.GetEntry(0)->state |= kRscBoundBit;
    monsters.Release(310);
    ASSERT_TRUE(monsters.Add(const_cast<std::uint8_t*>(junk), sizeof junk, 310, ~0u));
    EXPECT_EQ(monsters.GetEntry(0)->state & kRscBoundBit, 0u);
}

TEST_F(ActorResourcesTest, TheRegistryCountsPairsAndKeepsItsHighestUsedCount) {
    CVeskModelTextureRscInfoMgr registry;
    registry.Setup();
    for (std::uint32_t i = 0; i < 101; ++i) registry.AddReference(1, 300 + i, 300 + i);
    EXPECT_TRUE(registry.Contains(1, 399, 399));
    EXPECT_FALSE(registry.Contains(1, 400, 400)); // the 101st pair
    EXPECT_EQ(registry.GetUsedCount(1), 100);
    registry.AddReference(0, 5, 6);
    registry.AddReference(0, 5, 6);
    EXPECT_EQ(registry.RemoveReference(0, 5, 6), 1u); // index 0 + 1: it stays
    EXPECT_EQ(registry.GetPairCount(0, 5, 6), 1u);
    EXPECT_EQ(registry.RemoveReference(0, 5, 6), 1u); // removed
    EXPECT_FALSE(registry.Contains(0, 5, 6));
    EXPECT_EQ(registry.GetUsedCount(0), 1);
    EXPECT_EQ(registry.RemoveReference(0, 5, 6), 0xFFFFFFFFu);
    EXPECT_EQ(registry.RemoveReference(6, 5, 6), 0u);
    EXPECT_EQ(registry.FindList(399, 399), 1);
    EXPECT_FALSE(registry.RemoveAt(0, 0));
}

TEST_F(ActorResourcesTest, TheManagerOfAnIdFollowsTheRangesThenTheRegistryLists) {
    CreateModelTextureRscInfo();
    CVeskModelTextureRscInfoMgr* registry = GetModelTextureRscInfo();
    ASSERT_NE(registry, nullptr);
    CVeskResourceManagerSet set;
    registry->AddReference(CVeskModelTextureRscInfoMgr::kBillboard, 1200, 1201);
    registry->AddReference(CVeskModelTextureRscInfoMgr::kMonster, 320, 321);
    registry->AddReference(CVeskModelTextureRscInfoMgr::kArms, 330, 331);
    const struct {
        std::int32_t id;
        std::uint32_t model, texture;
    } cases[] = {{700, kRscKindWeapon, kRscKindWeapon}, {1100, kRscKindItem, kRscKindItem},
                 {1200, kRscKindBillboard, kRscKindFamily}, {1201, kRscKindFamily, kRscKindBillboard},
                 {320, kRscKindMonster, kRscKindFamily}, {331, kRscKindFamily, kRscKindArms}, {5, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(set.GetModelManagerKind(c.id), c.model) << c.id;
        EXPECT_EQ(set.GetTextureManagerKind(c.id), c.texture) << c.id;
    }
    DestroyModelTextureRscInfo();
}

TEST(ActorResourceIds, FilesFollowTheIdRules) {
    const struct {
        std::int32_t id;
        std::int32_t file;
    } models[] = {{0, 806}, {249, 1055}, {250, 7009}, {299, 7058}, {300, 1106}, {549, 1355}, {550, 7059},
                  {699, 7208}, {1000, 7209}, {1099, 7308}, {1100, 1906}, {1499, 2305}, {1500, -1}, {-1, -1}};
    for (const auto& c : models) EXPECT_EQ(GetModelPackageFileId(c.id), c.file) << c.id;
    const std::uint32_t packs[][2] = {{0, 2308}, {1, 2308}, {2, 2308}, {5, 2309}, {6, 2310}, {8, 2310}};
    for (const auto& c : packs) EXPECT_EQ(GetMotionPackFileId(c[0]), c[1]) << c[0];
}

TEST(ActorResourceIds, TheBudgetFollowsTheStateFlags) {
    ActionResourceBudget budget;
    EXPECT_FALSE(ChooseActionResourceBudget(0, &budget));
    ASSERT_TRUE(ChooseActionResourceBudget(1, &budget));
    EXPECT_EQ(budget.models[kRscKindFamily], 42u);
    EXPECT_EQ(budget.models[kRscKindBillboard], 36u);
    EXPECT_EQ(budget.cartridges, 25u);
    ASSERT_TRUE(ChooseActionResourceBudget(2, &budget));
    EXPECT_EQ(budget.models[kRscKindFamily], 90u);
    EXPECT_EQ(budget.models[kRscKindBillboard], 0u);
    EXPECT_EQ(budget.cartridges, 30u);
    EXPECT_EQ(budget.arenaBytes, 2097152u);
    ASSERT_TRUE(ChooseActionResourceBudget(6, &budget)); // bit 2 wins over bit 1
    EXPECT_EQ(budget.models[kRscKindMonster], 60u);
}

// Words by their groups: requested, loaded, load-held (12 bits each, sub-resource i).
std::uint64_t RscWord(std::uint32_t requested, std::uint32_t loaded, std::uint32_t held = 0) {
    return (std::uint64_t{requested} << 4) | (std::uint64_t{loaded} << 28) | (std::uint64_t{held} << 40);
}

TEST(ActorResourceFlags, ReadinessNeverWaitsForSoundOrTheWeaponMark) {
    const struct {
        std::uint64_t word;
        bool ready, loaded;
        const char* what;
    } cases[] = {
        {RscWord(0, 0), false, false, "nothing requested"},
        {RscWord(0xA0, 0), false, false, "only #5 and #7 requested, none loaded"},
        {RscWord(0x21, 0x1), true, true, "#0 loaded, #5 missing"},
        {RscWord(0x3, 0x1), false, false, "#1 missing"},
        {RscWord(0x3, 0x1, 0x2), true, false, "#1 missing but held"},
        {RscWord(0x3, 0x3), true, true, "all loaded"},
    };
    for (const auto& c : cases) {
        CVeskRscFlag flag;
        flag.Set(c.word);
        EXPECT_EQ(flag.IsReady(), c.ready) << c.what;
        EXPECT_EQ(flag.IsLoaded(), c.loaded) << c.what;
    }
    CVeskRscFlag flag;
    flag.Set(RscWord(0x3, 0, 0x3));
    EXPECT_EQ(flag.TakeHeldLoads(), 0x3u);
    EXPECT_TRUE(flag.HasLoadCandidate(0));
    EXPECT_FALSE(flag.HasLoadCandidate(1));
    flag.RestoreHeldLoads(0x2);
    EXPECT_EQ(flag.Get(), RscWord(0x3, 0, 0x2));
}

TEST(ActorResourceFlags, RefTablesTellFirstAndLastReferencesAndRefuseWhenFull) {
    static CVeskRscRefTable<60, 3072> table; // the motion-pack table
    table.Reset();
    bool full = false;
    EXPECT_TRUE(table.AddRef(5, &full));
    EXPECT_FALSE(table.AddRef(5, &full));
    for (std::uint32_t id = 100; id < 159; ++id) EXPECT_TRUE(table.AddRef(id, &full));
    EXPECT_FALSE(table.AddRef(7, &full)); // the 61st id: nothing taken
    EXPECT_TRUE(full);
    EXPECT_FALSE(table.IsReferenced(7));
    EXPECT_FALSE(table.AddRef(3072, &full)); // past the bitmap
    EXPECT_TRUE(full);
    EXPECT_FALSE(table.ReleaseRef(5));
    EXPECT_TRUE(table.ReleaseRef(5));
    EXPECT_FALSE(table.ReleaseRef(5));
    EXPECT_FALSE(table.IsReferenced(5));
}

// --- motion memory ---

TEST_F(ActorResourcesTest, TrimAndRelocationKeepLiveBlocks) {
    alignas(16) static std::uint8_t memory[2][4096];
    fzgl::CMemoryAllocator heap;
    heap.Initialize(memory[0], sizeof memory[0], 4, 4, 1);
    const fzgl::S_ALLOC_INFO info{7, 0, 0};
    auto* a = static_cast<std::uint8_t*>(heap.Alloc(100, info));
    auto* b = static_cast<std::uint8_t*>(heap.Alloc(200, info));
    auto* c = static_cast<std::uint8_t*>(heap.Alloc(50, info));
    ASSERT_TRUE(a && b && c);
    std::memset(a, 0xA1, 100);
    std::memset(c, 0xC3, 50);
    heap.Free(b);
    void* start = nullptr;
    std::uint64_t bytes = 0;
    heap.TrimTail(&start, &bytes);
    EXPECT_EQ(static_cast<std::uint8_t*>(start) + bytes, memory[0] + sizeof memory[0]);
    EXPECT_EQ(heap.GetHeapEnd(), start);
    void* again = nullptr;
    heap.TrimTail(&again, &bytes); // the last block is in use now
    EXPECT_EQ(bytes, 0u);
    const std::int64_t distance = heap.Relocate(memory[1]);
    EXPECT_EQ(distance, memory[1] - memory[0]);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a[distance + i], 0xA1);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(c[distance + i], 0xC3);
    EXPECT_EQ(heap.CheckHeap(), 2);
    // The freed middle block is found again at its new place.
    auto* d = static_cast<std::uint8_t*>(heap.Alloc(150, info));
    EXPECT_EQ(d, b + distance);
    heap.Free(a + distance);
    heap.Free(c + distance);
    heap.Free(d);
    EXPECT_EQ(heap.CheckHeap(), 0);
}

TEST_F(ActorResourcesTest, TheArenaCutsRegionsAndCompactsThreeMovesAStep) {
    CVeskMotionArena arena;
    ASSERT_TRUE(arena.Initialize(2097150));
    EXPECT_EQ(arena.GetSize(), 2097152u);
    EXPECT_EQ(arena.GetRegionCount(), 1u);
    // Open and close with nothing allocated: the region keeps the bytes in front of
    // its heap's last free block; the rest follows as a free region.
    ASSERT_TRUE(arena.OpenRegion(10));
    EXPECT_FALSE(arena.OpenRegion(11)); // one at a time
    ASSERT_TRUE(arena.CloseRegion(10));
    ASSERT_EQ(arena.GetRegionCount(), 2u);
    EXPECT_EQ(arena.GetRegion(0)->size, 16u); // the one-bucket table
    EXPECT_EQ(arena.GetRegion(1)->size, 2097152u - 16u);

    // Two used regions holding patterns and the free tail; the first is freed.
    ASSERT_TRUE(arena.OpenRegion(11));
    const fzgl::S_ALLOC_INFO info{7, 0, 0};
    auto* pattern = static_cast<std::uint8_t*>(arena.GetRegionAllocator(11)->Alloc(1000, info));
    ASSERT_NE(pattern, nullptr);
    for (int i = 0; i < 1000; ++i) pattern[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(arena.CloseRegion(11));
    ASSERT_TRUE(arena.FreeRegion(10));
    EXPECT_TRUE(arena.NeedsCompaction());
    EXPECT_FALSE(arena.FreeRegion(99));
    EXPECT_TRUE(arena.Compact());
    // Region 11 now starts at the base; the two free regions are one at the end.
    ASSERT_EQ(arena.GetRegionCount(), 2u);
    EXPECT_EQ(arena.GetRegion(0)->id, 11u);
    EXPECT_EQ(arena.GetRegion(0)->base, arena.GetBase());
    EXPECT_EQ(arena.GetRegion(1)->base, arena.GetBase() + arena.GetRegion(0)->size);
    EXPECT_EQ(arena.GetRegion(0)->size + arena.GetRegion(1)->size, 2097152u);
    const std::uint8_t* moved = pattern - 16;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(moved[i], static_cast<std::uint8_t>(i * 7));
    EXPECT_FALSE(arena.Compact());
    EXPECT_FALSE(arena.NeedsCompaction());
    // Freeing the last merges everything without a move.
    ASSERT_TRUE(arena.FreeRegion(11));
    EXPECT_FALSE(arena.Compact());
    EXPECT_EQ(arena.GetRegionCount(), 1u);
    std::uint32_t tail = 0;
    EXPECT_TRUE(arena.GetFreeTail(&tail));
    EXPECT_EQ(tail, 2097152u);
}

TEST_F(ActorResourcesTest, AStepMovesAtMostThreeRegions) {
    CVeskMotionArena arena;
    ASSERT_TRUE(arena.Initialize(1 << 16));
    for (std::uint32_t id = 0; id < 5; ++id) {
        ASSERT_TRUE(arena.OpenRegion(id));
        ASSERT_NE(arena.GetRegionAllocator(id)->Alloc(64, fzgl::S_ALLOC_INFO{7, 0, 0}), nullptr);
        ASSERT_TRUE(arena.CloseRegion(id));
    }
    ASSERT_TRUE(arena.FreeRegion(0));
    EXPECT_TRUE(arena.Compact());
    // Regions 1..3 moved; 4 waits behind the free region for the next step.
    EXPECT_EQ(arena.GetRegion(3)->allocator, nullptr);
    EXPECT_EQ(arena.GetRegion(4)->id, 4u);
    EXPECT_TRUE(arena.Compact());
    EXPECT_FALSE(arena.Compact());
    EXPECT_EQ(arena.GetRegion(4)->base + arena.GetRegion(4)->size, arena.GetBase() + arena.GetSize());
}

// A motion source counting acquisitions; ids at or above 100 cannot be had.
class CCountingMotionSource final : public IVeskMotionSource {
public:
    const fzgl::CMotionData2* Acquire(std::uint32_t id, bool* counted) override {
        *counted = id < 1000;
        if (!*counted) return nullptr;
        ++counts[id];
        return id < 100 ? reinterpret_cast<const fzgl::CMotionData2*>(&motions[id]) : nullptr;
    }
    void Release(std::uint32_t id) override {
        if (counts[id] > 0) --counts[id];
    }
    std::uint32_t Total() const {
        std::uint32_t total = 0;
        for (const auto& [id, count] : counts) total += count;
        return total;
    }
    std::map<std::uint32_t, std::uint32_t> counts;
    std::uint64_t motions[100] = {};
};

TEST_F(ActorResourcesTest, ACartridgeGivesBackExactlyTheMotionsItTook) {
    fixtures::MotionCartridgeWriter w;
    const std::size_t a = w.AddNode({.motionNumber = 0});
    const std::size_t b = w.AddNode({.motionNumber = 5, .variantRule = 4});
    const std::size_t c = w.AddNode({.motionNumber = 6});
    w.MotionIds(a, 0, 7).MotionIds(b, 0, 8).MotionIds(b, 1, 150).MotionIds(b, 2, 3).MotionIds(b, 5, 9);
    w.MotionIds(c, 0, 1500); // cannot be had: entry 0's motion A instead
    w.MotionIds(a, 10, 11); // family id 0's alternative set
    // Item-4 record 1 names motions 21 and 500 (counted, nothing loads) in its first two
    // slots: no fallback, and entry 1's motion-A id takes the last one.
    fixtures::Bytes item4(48, 0xFF);
    std::fill(item4.begin(), item4.begin() + 16, std::uint8_t{0});
    item4[16] = 21, item4[17] = item4[18] = item4[19] = item4[20] = item4[21] = item4[22] = item4[23] = 0;
    item4[24] = 0xF4, item4[25] = 1, item4[26] = item4[27] = item4[28] = item4[29] = item4[30] = item4[31] = 0;
    w.AddItem4(a, fixtures::Bytes(48, 0xFF)).AddItem4(b, item4);
    const std::vector<std::uint8_t> bytes = w.Build();
    CCountingMotionSource source;
    for (std::uint32_t variant : {0u, 2u}) {
        CVeskMotionCartridgeData cartridge;
        ASSERT_TRUE(cartridge.Read(bytes.data(), bytes.size(), CUnitKey{}));
        cartridge.AcquireMotions(source, variant);
        const CVeskMotionEntry& first = *cartridge.GetMotion(0);
        const CVeskMotionEntry& second = *cartridge.GetMotion(5);
        const CVeskMotionEntry& third = *cartridge.GetMotion(6);
        EXPECT_EQ(first.motionIdA, variant == 2 ? 11 : 7);
        EXPECT_NE(first.motionA, nullptr);
        // 150 loads nothing (its reference still counted): entry 0's motion A plays.
        EXPECT_EQ(second.motionIdB, first.motionIdA);
        EXPECT_EQ(second.motionB, first.motionA);
        EXPECT_EQ(source.counts[150], 1u);
        EXPECT_EQ(second.blendB, 3);
        EXPECT_EQ(second.motionIdD, 9); // rule 4: value 5 is motion D
        EXPECT_EQ(second.motionIdA, 500);
        EXPECT_EQ(cartridge.GetItem4Motion(1, 0), reinterpret_cast<const fzgl::CMotionData2*>(&source.motions[21]));
        EXPECT_EQ(cartridge.GetItem4Motion(1, 1), nullptr);
        EXPECT_EQ(cartridge.GetItem4Motion(0, 0), nullptr);
        EXPECT_EQ(source.counts[21], 1u);
        EXPECT_EQ(source.counts[500], 1u);
        EXPECT_EQ(third.motionIdA, first.motionIdA);
        EXPECT_EQ(third.motionA, first.motionA);
        EXPECT_GT(source.Total(), 0u);
        cartridge.ReleaseMotions(source);
        cartridge.Unload();
        EXPECT_EQ(source.Total(), 0u) << variant;
    }
}

TEST_F(ActorResourcesTest, AMotionsLengthCountsSixtiethsLessTheEngineMargin) {
    fixtures::G2aMotion file;
    file.frameRate = 30.0f;
    file.frameCount = 30;
    file.joints.push_back({1, {}});
    const fixtures::Bytes bytes = fixtures::WriteG2a(file);
    CVeskMotionHeapAllocator heap;
    fzgl::CMotionData2* motion = CreateMotionFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &heap);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(GetMotionLengthFrames(motion), 58.999287f);
    EXPECT_EQ(GetMotionLengthFrames(nullptr), 0.0f);
    motion->m_refCount = 0; // a motion without references has no length
    EXPECT_EQ(GetMotionLengthFrames(motion), 0.0f);
    motion->Destroy();
    EXPECT_EQ(CreateMotionFromMemory(bytes.data(), 8, &heap), nullptr);
}

// A pack of motions by number: nothing before it is built; the build makes each motion
// once with the current allocator, bytes that are no motion stay unbuilt and fail the
// build; a release drops only the pack's reference, and the pack lets go of the rest.
TEST_F(ActorResourcesTest, AMotionPackBuildsItsMotionsByNumberWithTheCurrentAllocator) {
    fixtures::G2aMotion file;
    file.frameRate = 30.0f;
    file.frameCount = 30;
    file.joints.push_back({1, {}});
    fixtures::Bytes bytes = fixtures::WriteG2a(file);
    fixtures::Bytes broken(bytes.begin(), bytes.begin() + 8);
    CVeskMotionRscPack empty;
    EXPECT_FALSE(empty.Initialize(0));
    CVeskMotionHeapAllocator heap;
    SetCurrentMotionAllocator(&heap);
    const std::uint64_t start = heap.GetUsedBytes();
    {
        CVeskMotionRscPack pack;
        ASSERT_TRUE(pack.Initialize(2));
        ASSERT_TRUE(pack.Add(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 40, 0));
        ASSERT_TRUE(pack.Add(broken.data(), static_cast<std::uint32_t>(broken.size()), 41, 0));
        EXPECT_FALSE(pack.Add(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 42, 0)) << "full";
        EXPECT_EQ(pack.GetMotion(40), nullptr) << "before Build";
        const std::uint64_t before = heap.GetUsedBytes();
        EXPECT_FALSE(pack.Build()) << "motion 41 is no motion";
        const fzgl::CMotionData2* motion = pack.GetMotion(40);
        ASSERT_NE(motion, nullptr);
        EXPECT_GT(heap.GetUsedBytes(), before) << "built with the current allocator";
        EXPECT_EQ(fzgl::ReadRefCount(motion), 1u);
        EXPECT_EQ(pack.GetMotion(41), nullptr);
        EXPECT_EQ(pack.GetMotion(0xFFFFFFFFu), nullptr);
        auto* held = const_cast<fzgl::CMotionData2*>(motion);
        fzgl::AddRefLocked(held);
        pack.Release(40);
        EXPECT_EQ(fzgl::ReadRefCount(held), 1u) << "another holder keeps it";
        EXPECT_EQ(pack.GetMotion(40), nullptr);
        fzgl::ReleaseRefLocked(held);
        pack.Release(41); // raw bytes: nothing to destroy
        EXPECT_EQ(pack.GetCount(), 0u);
        ASSERT_TRUE(pack.Add(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 43, 0));
        EXPECT_TRUE(pack.Build());
    }
    EXPECT_EQ(heap.GetUsedBytes(), start) << "the pack let go of motion 43 and its list";
    SetCurrentMotionAllocator(nullptr);
}

TEST_F(ActorResourcesTest, TransitionsToNodesOfOtherVariantsAreClosed) {
    fixtures::MotionCartridgeWriter w;
    const std::size_t idle = w.AddNode({.motionNumber = 0});
    w.AddNode({.motionNumber = 1, .variantRule = 3});
    w.AddNode({.motionNumber = 2, .variantRule = 4});
    w.AddNode({.motionNumber = 3});
    for (std::int16_t target = 1; target <= 3; ++target) w.AddLink(idle, {.conditions = {5, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, .target = target});
    const std::vector<std::uint8_t> bytes = w.Build();
    // Variant 0 (any unit but families 0 and 11), 1 (family 11), 2 (family 0).
    const std::uint16_t expected[3][3] = {{142, 5, 5}, {5, 142, 5}, {5, 142, 5}};
    for (std::uint32_t variant = 0; variant < 3; ++variant) {
        std::vector<std::uint8_t> copy = bytes;
        CVeskMotionCartridgeData cartridge;
        ASSERT_TRUE(cartridge.Read(copy.data(), copy.size(), CUnitKey{}));
        cartridge.FixTransitions(variant);
        const CVeskMotionEntry& entry = *cartridge.GetMotion(0);
        for (std::uint32_t i = 0; i < 3; ++i) {
            const std::uint8_t* transition = cartridge.GetEntryTransition(entry, i);
            EXPECT_EQ(transition[0] | transition[1] << 8, expected[variant][i]) << variant << " " << i;
        }
    }
}

TEST_F(ActorResourcesTest, TransitionsTakeTheirTargetsSkillAndVariant) {
    // Skill 40 of the "other" kind; skill 41 an active one with action reference 77.
    CAllSkillFixData::Create();
    fixtures::Bytes all;
    for (std::int16_t id : {40, 41}) {
        CSkillFixData skill{};
        skill.Reset();
        skill.id = id;
        skill.kind = id == 40 ? 2 : 0;
        skill.actionOrBonusType = 77;
        fixtures::Append(all, fixtures::WriteRecord(skill));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllSkillFixData::GetInstance(), all));
    fixtures::MotionCartridgeWriter w;
    const std::size_t idle = w.AddNode({.motionNumber = 0});
    w.AddNode({.motionNumber = 1, .skillId = 40});
    w.AddNode({.motionNumber = 2, .skillId = 41});
    w.AddNode({.motionNumber = 3, .skillId = 40, .variantRule = 3});
    struct Case {
        std::int16_t target;
        std::uint16_t c0, c1, p1;
        std::uint32_t flags;
        std::uint16_t c0After, c1After, c2After, p0After, p1After;
    };
    const Case cases[] = {
        // The first empty condition becomes 102 with the skill as its parameter.
        {1, 66, 0xFFFF, 0xFFFF, 0, 66, 102, 0xFFFF, 40, 40},
        // 102 already there: no second one; a set parameter stays.
        {1, 102, 70, 9, 0, 102, 70, 0xFFFF, 40, 9},
        // An active skill: condition 70 takes its action reference, no 102 is added.
        {2, 70, 0xFFFF, 0xFFFF, 0, 70, 0xFFFF, 0xFFFF, 77, 0xFFFF},
        // Bit 18: no fix-up at all.
        {1, 66, 0xFFFF, 0xFFFF, 1u << 18, 66, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
        // Rule 3 closes the transition for variant 0 after the skill's fix-up.
        {3, 5, 0xFFFF, 0xFFFF, 0, 142, 102, 0xFFFF, 0xFFFF, 40},
    };
    for (const Case& c : cases)
        w.AddLink(idle, {.conditions = {c.c0, c.c1, 0xFFFF, 0xFFFF, 0xFFFF},
                         .parameters = {-1, static_cast<std::int16_t>(c.p1), -1, -1, -1},
                         .target = c.target,
                         .flags = c.flags});
    std::vector<std::uint8_t> file = w.Build();
    CVeskMotionCartridgeData set;
    ASSERT_TRUE(set.Read(file.data(), file.size(), CUnitKey{}));
    const CVeskMotionEntry& entry = *set.GetMotion(0);
    set.FixTransitions(0);
    auto u16 = [](const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); };
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::uint8_t* record = set.GetEntryTransition(entry, i);
        EXPECT_EQ(u16(record + 0), c.c0After) << i;
        EXPECT_EQ(u16(record + 2), c.c1After) << i;
        EXPECT_EQ(u16(record + 4), c.c2After) << i;
        EXPECT_EQ(u16(record + 10), c.p0After) << i;
        EXPECT_EQ(u16(record + 12), c.p1After) << i;
    }
    CAllSkillFixData::Destroy();
}

TEST_F(ActorResourcesTest, AMotionManagerWithoutCartridgesStaysEmpty) {
    CVeskMotionRscMgr motion;
    EXPECT_TRUE(motion.Initialize(0, 2097152));
    EXPECT_FALSE(motion.IsInitialized());
    EXPECT_FALSE(motion.AddCartridgeData(nullptr, 0, 0));
    EXPECT_FALSE(motion.LoadSecondaryMotion(500));
    ASSERT_TRUE(motion.Initialize(2, 4096));
    EXPECT_EQ(motion.GetMainPack().GetCount(), 10000u);
    EXPECT_EQ(motion.GetSecondaryPack().GetCount(), 512u); // 500 raised to a multiple of 16
    EXPECT_EQ(motion.GetSecondaryPack().Find(511), nullptr);
    bool counted = true;
    EXPECT_EQ(motion.GetSecondaryPack().Acquire(511, &counted), nullptr); // index closed
    EXPECT_FALSE(counted);
    EXPECT_EQ(motion.GetSecondaryPack().GetReferenceCount(511), 0u);
    // A rejected file still builds (empty) and takes a record; a third finds none.
    std::uint8_t junk[16] = {};
    EXPECT_TRUE(motion.AddCartridgeData(junk, sizeof junk, 0));
    EXPECT_TRUE(motion.AddCartridgeData(junk, sizeof junk, 1));
    EXPECT_TRUE(motion.Build());
    EXPECT_NE(motion.FindCartridge(1), nullptr);
    EXPECT_EQ(motion.FindCartridge(1)->GetEntryCount(), 0u);
    EXPECT_EQ(motion.CountCartridgesInUse(), 2u);
    EXPECT_FALSE(motion.AddCartridgeData(junk, sizeof junk, 2)); // the list holds two
    motion.Release(0);
    EXPECT_EQ(motion.CountCartridgesInUse(), 1u);
    EXPECT_EQ(GetMotionCartridgeList().Find(0), nullptr);
    EXPECT_NE(GetMotionCartridgeList().Find(1), nullptr);
    motion.Terminate();
    EXPECT_EQ(GetMotionCartridgeList().Find(1), nullptr);
}

// A region per cartridge: released ones are merged back by compaction, so loads never
// run out of the arena's 96 regions, also when batches follow each other with no step
// between them to compact (the build then compacts itself).
TEST_F(ActorResourcesTest, CompactionKeepsTheArenaFromRunningOutOfRegions) {
    CVeskMotionRscMgr motion;
    ASSERT_TRUE(motion.Initialize(2, 1 << 16));
    std::uint8_t junk[16] = {};
    for (bool stepped : {true, false}) {
        for (int cycle = 0; cycle < 200; ++cycle) {
            ASSERT_TRUE(motion.AddCartridgeData(junk, sizeof junk, 3)) << cycle;
            ASSERT_TRUE(motion.Build()) << cycle;
            motion.Release(3);
            while (stepped && motion.GetArena().NeedsCompaction() && motion.GetArena().Compact()) {
            }
        }
    }
    EXPECT_LE(motion.GetArena().GetRegionCount(), CVeskMotionArena::kRegionCount);
    while (motion.GetArena().Compact()) {
    }
    EXPECT_EQ(motion.GetArena().GetRegionCount(), 1u);
}

TEST_F(ActorResourcesTest, RequestsByClassLoadOnlyTheLoadersKinds) {
    CVeskResourceManagerSet set;
    CVeskRscLoader loader;
    const CUnitKey family = CUnitKey::Make(0, CUnitKey::kFamilyMember, 0);
    EXPECT_FALSE(loader.IsUnitTypeReady(family)); // before Init
    loader.Init(1, &set);
    CVeskRscLoader* previous = GetRscLoader();
    SetRscLoader(&loader);
    EXPECT_EQ(RequestUnitTypeResources(CUnitKey::Make(0, 3), true, 0x3), 3u);
    EXPECT_EQ(loader.GetQueuedCount(), 0u);
    EXPECT_EQ(RequestUnitTypeResources(family, true, 0x3), 0u);
    EXPECT_EQ(RequestUnitTypeResources(CUnitKey::Make(5, CUnitKey::kEnemyMonster), true, 0x3), 0u);
    EXPECT_EQ(loader.GetQueuedCount(), 2u);
    // The same unit again, not at once: its info is found and nothing more is queued.
    EXPECT_EQ(RequestUnitTypeResources(family, false, 0x3), 0u);
    EXPECT_EQ(loader.GetQueuedCount(), 2u);
    SetRscLoader(previous);
    loader.Term();
}

TEST_F(ActorResourcesTest, EachInfoKindAnswersItsKindValidityAndUnsetValues) {
    CVeskPlayerRscInfo player;
    CVeskCharacterRscInfo character;
    CVeskGalleryTavinRscInfo gallery;
    CVeskMonsterRscInfo monster;
    CVeskTalkRscInfo talk;
    CVeskWeaponRscInfo weapon;
    CVeskArmsRscInfo arms;
    CVeskItemRscInfo item;
    struct Case {
        const CVeskRscInfoBase* info;
        std::uint32_t kind;
        bool validUnset;
    };
    const Case cases[] = {{&player, RSC_KIND_PLAYER, false},   {&character, RSC_KIND_CHARACTER, false},
                          {&gallery, RSC_KIND_CHARACTER, false}, {&monster, RSC_KIND_MONSTER, false},
                          {&talk, RSC_KIND_TALK, true},          {&weapon, RSC_KIND_WEAPON, false},
                          {&arms, RSC_KIND_ARMS, false},         {&item, RSC_KIND_ITEM, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.info->GetKind(), c.kind);
        EXPECT_EQ(c.info->IsValid(), c.validUnset) << c.kind;
        EXPECT_EQ(c.info->flags.Get(), 0u);
    }
    // Weapons below 200 and items up to 99 only.
    weapon.weaponId = 199;
    EXPECT_TRUE(weapon.IsValid());
    EXPECT_EQ(weapon.GetWeaponId(0), 199);
    EXPECT_EQ(weapon.GetWeaponId(1), -1);
    weapon.weaponId = 200;
    EXPECT_FALSE(weapon.IsValid());
    item.itemId = 99;
    EXPECT_TRUE(item.IsValid());
    item.itemId = 100;
    EXPECT_FALSE(item.IsValid());
    // Reset frees: the kind's own storage goes back to its unset values.
    monster.key = CUnitKey::Make(4, CUnitKey::kEnemyMonster);
    monster.itemId = 7;
    monster.dynamic.priority = 3;
    monster.flags.Set(CVeskRscFlag::kQueued);
    EXPECT_TRUE(monster.IsValid());
    EXPECT_EQ(monster.GetItemId(), 7);
    monster.Reset();
    EXPECT_FALSE(monster.IsValid());
    EXPECT_EQ(monster.GetItemId(), -1);
    EXPECT_EQ(monster.GetDynamicState()->priority, -1);
    EXPECT_EQ(monster.flags.Get(), 0u);
    EXPECT_EQ(item.GetDynamicState(), nullptr);
    talk.valid = 0;
    talk.Reset();
    EXPECT_TRUE(talk.IsValid());
    gallery.modelVariant = 2;
    EXPECT_EQ(gallery.GetModelVariant(), 2);
    gallery.Reset();
    EXPECT_EQ(gallery.GetModelVariant(), -1);
    // The flat unit-type index of a key.
    const std::pair<CUnitKey, std::uint32_t> indices[] = {
        {CUnitKey::Make(9, CUnitKey::kFamilyMember, 2), 2u}, {CUnitKey::Make(9, CUnitKey::kFamilyMember), 13u},
        {CUnitKey::Make(9, CUnitKey::kAllyMonster), 113u},    {CUnitKey::Make(9, CUnitKey::kEnemyMonster), 313u},
        {CUnitKey::Make(9, CUnitKey::kArms), 513u},           {CUnitKey::Make(9, CUnitKey::kPlaceholder), 515u}};
    for (const auto& [key, index] : indices) EXPECT_EQ(GetRscUnitTypeIndex(key), index) << index;
}

// One info per weapon id: asked twice, one info; released, one operation, and the info
// is free after it. A weapon without a record fails; one whose models name no list
// entries loads nothing and is ready.
TEST_F(ActorResourcesTest, AWeaponAskedTwiceHasOneInfoFreedByItsRelease) {
    CAllWeaponFixData::Create();
    CWeaponFixData record{};
    record.Reset();
    record.id = 5;
    for (std::uint16_t& model : record.modelIds) model = 0xFFFF;
    ASSERT_TRUE(fixtures::ReadInto(*CAllWeaponFixData::GetInstance(), fixtures::WriteRecord(record)));
    CVeskResourceManagerSet set;
    CVeskRscLoader loader;
    loader.Init(1, &set);
    loader.RequestWeapon(5, 0, true);
    loader.RequestWeapon(5, 1, true);
    loader.RequestWeapon(200, 0, true);
    loader.RequestWeapon(6, 1, true);
    EXPECT_EQ(loader.CountWeaponInfos(), 2u);
    EXPECT_EQ(loader.GetQueuedCount(), 2u);
    EXPECT_FALSE(loader.IsWeaponReady(5));
    loader.LoadQueuedNow();
    EXPECT_TRUE(loader.IsWeaponReady(5));
    EXPECT_FALSE(loader.IsWeaponReady(6)); // no record
    loader.ReleaseWeapon(5, 0);
    EXPECT_EQ(loader.GetQueuedCount(), 1u);
    loader.LoadQueuedNow();
    EXPECT_EQ(loader.CountWeaponInfos(), 1u);
    EXPECT_FALSE(loader.IsWeaponReady(5));
    loader.Term();
    EXPECT_EQ(loader.CountWeaponInfos(), 0u);
    CAllWeaponFixData::Destroy();
}

// Items are asked once per id and loaded by the synchronous passes; an item whose
// model resource has no list entries fails and holds nothing.
TEST_F(ActorResourcesTest, AnItemIsAskedOncePerIdAndLoadedByThePasses) {
    CVeskResourceManagerSet set;
    CVeskRscLoader loader;
    loader.Init(1, &set);
    loader.RequestItem(3);
    loader.RequestItem(3);
    loader.RequestItem(100); // past the items
    EXPECT_EQ(loader.GetQueuedCount(), 0u);
    EXPECT_FALSE(loader.IsItemReady(3));
    loader.LoadBaseInfos();
    EXPECT_FALSE(loader.IsItemReady(3));
    EXPECT_EQ(loader.GetModelRefCount(0), 0u);
    EXPECT_FALSE(GetModelTextureRscInfo() != nullptr && GetModelTextureRscInfo()->GetUsedCount(3) != 0);
    loader.ReleaseAllInfos();
    EXPECT_EQ(loader.GetMode(), 6);
    loader.Term();
    EXPECT_FALSE(loader.IsItemReady(3));
}

// The cycle's own selection over infos whose actor side set their priority and
// distance: near ones first, a far one only without a near one, nothing past 10000;
// a suspended loader selects nothing.
TEST_F(ActorResourcesTest, TheCycleSelectsNearInfosFirstAndNothingWhileSuspended) {
    CVeskResourceManagerSet set;
    CVeskRscLoader loader;
    loader.Init(1, &set);
    const CUnitKey far = CUnitKey::Make(1, CUnitKey::kFamilyMember);
    const CUnitKey near = CUnitKey::Make(2, CUnitKey::kFamilyMember);
    const CUnitKey away = CUnitKey::Make(3, CUnitKey::kFamilyMember);
    // Not at once: the body is the scene pass's (pass 0), which the test runs.
    for (const CUnitKey& key : {far, near, away}) loader.RequestUnitType(key, false, 0x1);
    EXPECT_EQ(loader.GetQueuedCount(), 0u);
    loader.SetPass(0);
    struct Case {
        float farDistance, nearDistance;
        const CUnitKey* chosen;
    };
    const Case cases[] = {{9500.0f, 5000.0f, &near}, {9500.0f, 12000.0f, &far}, {10000.0f, 10000.0f, nullptr}};
    for (const Case& c : cases) {
        loader.GetDynamicState(far)->distance = c.farDistance;
        loader.GetDynamicState(near)->distance = c.nearDistance;
        loader.GetDynamicState(away)->distance = 20000.0f;
        loader.Step(); // idle to select
        loader.Step(); // select
        if (c.chosen == nullptr) {
            EXPECT_EQ(loader.GetQueuedCount(), 0u);
            EXPECT_EQ(loader.GetState(), 0);
            continue;
        }
        // The three units and the talk info, which every cycle collects.
        EXPECT_EQ(loader.GetWorkCount(), 4u);
        ASSERT_EQ(loader.GetQueuedCount(), 1u);
        EXPECT_TRUE(loader.GetInfoFlags(*c.chosen)->Test(CVeskRscFlag::kQueued));
        EXPECT_EQ(loader.GetState(), 2);
        // The load fails (no unit type): its info waits for a new request.
        loader.LoadQueuedNow();
        EXPECT_FALSE(loader.GetInfoFlags(*c.chosen)->Test(CVeskRscFlag::kQueued));
        loader.Term();
        loader.Init(1, &set);
        for (const CUnitKey& key : {far, near, away}) loader.RequestUnitType(key, false, 0x1);
        loader.SetPass(0);
    }
    loader.GetDynamicState(near)->distance = 100.0f;
    loader.Suspend();
    loader.Step();
    loader.Step();
    EXPECT_EQ(loader.GetQueuedCount(), 0u);
    EXPECT_EQ(loader.GetState(), 0);
    loader.Resume();
    for (int frame = 0; frame < 2000 && loader.GetQueuedCount() == 0; ++frame) loader.Step();
    EXPECT_EQ(loader.GetQueuedCount(), 1u);
    loader.Term();
}

// A loader with no set-up holds no work: whoever waits for it to be idle (the showcase
// before it loads or ends, the menus behind it) goes on, before its set-up and after
// its shut-down alike.
TEST_F(ActorResourcesTest, ALoaderNeverSetUpOrShutDownIsIdle) {
    CVeskRscLoader loader;
    EXPECT_FALSE(loader.IsInitialised());
    EXPECT_TRUE(loader.IsIdle());
    loader.RequestWeapon(1, 0, true);
    loader.FlushQueuedOperations();
    EXPECT_TRUE(loader.IsIdle()) << "a request is not taken without a set-up";
    CVeskResourceManagerSet set;
    ActionResourceBudget budget;
    ASSERT_TRUE(ChooseActionResourceBudget(1, &budget));
    set.Initialize(budget);
    loader.Init(1, &set);
    loader.RequestUnitType(CUnitKey::Make(0, CUnitKey::kFamilyMember, 0), true, 0x1);
    loader.FlushQueuedOperations();
    EXPECT_FALSE(loader.IsIdle()) << "a batch in hand";
    loader.Term();
    EXPECT_TRUE(loader.IsIdle());
}

TEST_F(ActorResourcesTest, TheManagersAreMarkedBusyOutsideABatchOnly) {
    CVeskResourceManagerSet set;
    ActionResourceBudget budget;
    ASSERT_TRUE(ChooseActionResourceBudget(1, &budget));
    set.Initialize(budget);
    CVeskRscLoader loader;
    loader.Init(1, &set);
    EXPECT_TRUE(loader.IsIdle());
    ASSERT_TRUE(loader.TryLockManagers());
    EXPECT_TRUE(set.GetMotionManager().IsBusy());
    EXPECT_TRUE(set.GetModelManagerOfKind(kRscKindBillboard).IsBusy());
    EXPECT_TRUE(set.GetTextureManagerOfKind(kRscKindFamily).IsBusy());
    // A flush hands the managers to the batch.
    loader.RequestUnitType(CUnitKey::Make(0, CUnitKey::kFamilyMember, 0), true, 0x1);
    loader.FlushQueuedOperations();
    EXPECT_FALSE(set.GetMotionManager().IsBusy());
    EXPECT_EQ(loader.GetState(), 3);
    EXPECT_FALSE(loader.IsIdle());
    EXPECT_FALSE(loader.TryLockManagers());
    EXPECT_FALSE(set.GetModelManagerOfKind(kRscKindFamily).IsBusy());
    // Tear-down settles the batch in hand on this thread, then releases in both passes.
    loader.ReleaseSceneInfos();
    EXPECT_EQ(loader.GetState(), 0);
    EXPECT_EQ(loader.GetMode(), 6);
    EXPECT_EQ(loader.GetBatchCount(), 1u);
    EXPECT_EQ(loader.GetQueuedCount(), 0u);
    loader.Term();
    set.Terminate();
}

// Requests and queries while a batch runs on another thread: they are recorded and
// replayed after it, and nothing they touch races with the batch.
TEST_F(ActorResourcesTest, RscLoaderThreadedRequestsDuringABatchWaitForItsEnd) {
    CVeskResourceManagerSet set;
    CVeskRscLoader loader;
    ActionResourceBudget budget;
    ASSERT_TRUE(ChooseActionResourceBudget(1, &budget));
    set.Initialize(budget);
    loader.Init(1, &set);
    const CUnitKey first = CUnitKey::Make(0, CUnitKey::kFamilyMember, 0);
    const CUnitKey later = CUnitKey::Make(3, CUnitKey::kFamilyMember);
    loader.RequestUnitType(first, true, 0x3);
    EXPECT_EQ(loader.GetQueuedCount(), 1u);
    loader.FlushQueuedOperations();
    ASSERT_EQ(loader.GetState(), 3);
    std::thread batch([&loader] {
        for (int i = 0; i < 50; ++i) loader.RunPendingOperations();
    });
    std::uint32_t answers = 0;
    for (int i = 0; i < 200; ++i) {
        loader.RequestUnitType(later, true, 0x3);
        loader.ReleaseUnitType(first, 0x3);
        answers += loader.GetMissingMask(first) != 0 ? 1 : 0;
        answers += loader.IsUnitTypeReady(later) ? 1 : 0;
        answers += loader.GetQueuedCount();
        set.FindModel(0);
    }
    batch.join();
    EXPECT_GT(answers, 0u);
    // Nothing of the deferred requests is queued until the batch's end is taken.
    EXPECT_EQ(loader.GetQueuedCount(), 1u);
    loader.OnBackgroundJobStatus(CBackReadScheduler::kFinished);
    loader.Step();
    EXPECT_EQ(loader.GetState(), 0);
    EXPECT_EQ(loader.GetBatchCount(), 1u);
    EXPECT_GE(loader.GetQueuedCount(), 1u);
    loader.Term();
    set.Terminate();
}

} // namespace
