// The render unit's small routines: the nested frame-step hold, parameter row counts,
// the shadow coordinators' placement kinds, the mappers' making and cascade set-up, the
// shadow parameter constant and the bone-palette chain's search.
#include "game/render/RenderMath.h"
#include "engine/core/MemoryHeap.h"
#include "engine/core/Resource.h"
#include "engine/core/System.h"
#include "engine/model/ModelRecords.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "engine/shadow/ShadowMapperFactory.h"
#include "game/render/DisplayListPublication.h"
#include "source/system/FrameStep.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

namespace {

// The frame step is state shared by the whole process, so every test here starts from 1 and leaves
// 1 behind. That 1 is also the value the tests expect to see restored.
class FrameStepHolds : public ::testing::Test {
protected:
    void SetUp() override { SetFrameStep(1); }
    void TearDown() override { SetFrameStep(1); }
};

TEST_F(FrameStepHolds, NestedHoldsRestoreTheStepTheFirstOneSaved) {
    // One word carries both the number of holds and the step saved by the first of them, so it has
    // to start at zero. Traced: the step is 1, the push of 2 saves that 1, and the push of 3
    // changes the step but not what was saved. The first pop leaves 3 in force; the second brings
    // back 1 and clears the word.
    std::uint32_t word = 0;
    ASSERT_TRUE(PushFrameStep(&word, 2));
    ASSERT_TRUE(PushFrameStep(&word, 3));
    EXPECT_EQ(GetFrameStepHolds(word), 2u);
    PopFrameStep(&word, false);
    EXPECT_EQ(GetFrameStep(), 3u) << "the inner hold's step stays while the outer holds";
    PopFrameStep(&word, false);
    EXPECT_EQ(GetFrameStep(), 1u) << "the step saved by the first push";
    EXPECT_EQ(word, 0u);
    PopFrameStep(&word, false);
    EXPECT_EQ(GetFrameStep(), 1u) << "a pop without a hold does nothing";

    ASSERT_TRUE(PushFrameStep(&word, 2));
    ASSERT_TRUE(PushFrameStep(&word, 3));
    // With true, one pop ends both holds, so the word is zero after a single call where the gentle
    // form above needed two.
    PopFrameStep(&word, true);
    EXPECT_EQ(GetFrameStep(), 1u) << "immediate: restored at once";
    EXPECT_EQ(word, 0u);
}

// Fifteen is the largest count the word takes. The refusal has to come before anything is written:
// the step stays 2, the count stays 15, and the saved 1 is still there for the fifteenth pop to
// restore.
TEST_F(FrameStepHolds, ASixteenthHoldIsRefusedInsteadOfWrappingOverTheSavedStep) {
    std::uint32_t word = 0;
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(PushFrameStep(&word, 2)) << i;
    EXPECT_FALSE(PushFrameStep(&word, 3));
    EXPECT_EQ(GetFrameStep(), 2u) << "the refused push changed nothing";
    EXPECT_EQ(GetFrameStepHolds(word), 15u);
    for (int i = 0; i < 15; ++i) PopFrameStep(&word, false);
    EXPECT_EQ(GetFrameStep(), 1u);
    // With no word to keep the hold in, the push is refused.
    EXPECT_FALSE(PushFrameStep(nullptr, 2));
}

TEST(RenderMath, RowCountsAndCoordinatorKindsByCode) {
    // The index is the parameter code. Codes with no rows give 0, the same answer as a code beyond
    // the table such as 99.
    const std::uint32_t rows[19] = {1, 1, 0, 0, 0, 0, 2, 3, 4, 2, 3, 4, 0, 2, 3, 4, 2, 3, 4};
    for (std::uint32_t code = 0; code < 19; ++code) EXPECT_EQ(GetShaderParamRowCount(code), rows[code]) << code;
    EXPECT_EQ(GetShaderParamRowCount(99), 0u);
    // Pairs of input and expected kind: only 1 and 3 map to 1, and anything else, all bits set
    // included, falls to 0.
    const std::uint32_t kinds[][2] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& k : kinds) EXPECT_EQ(ToCoordinatorKind(k[0]), k[1]) << k[0];
}

// Members are initialised in the order declared, so rig has to stay above heap: the system's
// allocator is asked for only once the rig stands, and the rig is torn down last.
class RenderMathMappers : public ::testing::Test {
protected:
    fixtures::NullGraphics rig{16ull << 20};
    fzgl::IMemoryAllocator* heap = fzgl::GetSystem()->m_allocator;
};

TEST_F(RenderMathMappers, EachKindIsMadeInOneTaggedBlockWithItsConstantSetAndGivenBack) {
    // Taken before any mapper exists, so the comparison at the end shows that releasing the
    // mappers gives back their constant sets too.
    const std::uint64_t before = heap->GetUsedBytes();
    fzgl::CShadowMapper* mappers[] = {
        CreateShadowMapper<fzgl::CShadowMapper>(heap, fzgl::GetShadowBiasConstantTable(), 3),
        CreateShadowMapper<fzgl::CCubeShadowMapper>(heap, fzgl::GetCubeShadowConstantTable(), 3),
        CreateShadowMapper<fzgl::CCascadeShadowMapper>(nullptr, fzgl::GetShadowBiasConstantTable(), 3),
        CreateShadowMapper<fzgl::CShadowMapper>(heap, nullptr, 3),
    };
    // Expected constant counts in the order of the mappers above. The 0 belongs to the one made
    // without a table, which must have no set at all.
    const std::uint32_t constants[] = {1, 2, 1, 0};
    for (std::uint32_t i = 0; i < 4; ++i) {
        fzgl::CShadowMapper* m = mappers[i];
        ASSERT_NE(m, nullptr) << i;
        EXPECT_EQ(m->m_refCount, 1u) << i;
        EXPECT_EQ(m->m_allocator, heap) << "a null allocator is the system's: " << i;
        EXPECT_EQ(heap->GetAllocInfo(m)->tag, 6u) << i;
        EXPECT_EQ(heap->GetAllocInfo(m)->reserved0, 3u) << "the argument handed to the allocator: " << i;
        if (constants[i] == 0) {
            EXPECT_EQ(m->m_constantSet, nullptr);
            continue;
        }
        ASSERT_NE(m->m_constantSet, nullptr) << i;
        EXPECT_EQ(m->m_constantSet->GetConstantCount(), constants[i]) << i;
        // Compared as byte addresses: the set must start after the mapper and before the end of
        // the mapper's block, which means it has no allocation of its own to free.
        const auto* set = reinterpret_cast<const std::uint8_t*>(m->m_constantSet);
        EXPECT_GT(set, reinterpret_cast<const std::uint8_t*>(m)) << "the set lies behind the mapper, in its block";
        EXPECT_LT(set, reinterpret_cast<const std::uint8_t*>(m) + heap->GetBlockSize(m));
    }
    for (fzgl::CShadowMapper* m : mappers) fzgl::ReleaseRefLocked(m);
    EXPECT_EQ(heap->GetUsedBytes(), before);
}

TEST_F(RenderMathMappers, AnAllocatorWithoutRoomMakesNoMapper) {
    // The heap's whole storage, bookkeeping included, is these 1024 bytes, too few for a cascade
    // mapper. The failed creation must return null and leave nothing allocated.
    alignas(16) static std::uint8_t small[1024];
    fzgl::CMemoryAllocator tiny;
    tiny.Initialize(small, sizeof small, 4, 4, 16);
    EXPECT_EQ(CreateShadowMapper<fzgl::CCascadeShadowMapper>(&tiny, fzgl::GetShadowBiasConstantTable(), 0), nullptr);
    EXPECT_EQ(tiny.GetUsedBytes(), 0u);
    tiny.Terminate();
}

TEST_F(RenderMathMappers, CascadeSplitsAreARunningMaximumWithTheirCountAndMask) {
    auto* m = CreateShadowMapper<fzgl::CCascadeShadowMapper>(heap, fzgl::GetShadowBiasConstantTable(), 0);
    ASSERT_NE(m, nullptr);
    struct Case {
        std::uint32_t count;
        float in[4];
        std::uint32_t storedCount;
        float stored[4];
    };
    // Each distance is raised to the largest before it, and records past the count repeat the last
    // one. For {10, 5, 20, 0} with count 3, the 5 becomes 10, the 20 stays, and the fourth record
    // takes 20, its own input unread. The mask has one low bit per cascade, so 3 gives 7.
    const Case cases[] = {
        {3, {10, 5, 20, 0}, 3, {10, 10, 20, 20}},
        {2, {1500, 6000, 0, 0}, 2, {1500, 6000, 6000, 6000}},
        {1, {7, 1, 99, 99}, 1, {7, 7, 7, 7}},
        {4, {1, 3, 2, 8}, 4, {1, 3, 3, 8}},
        // Beyond the four records the count is held to them, never past them.
        {9, {1, 2, 3, 4}, 4, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // Set to a value the call must replace, so that the 0 expected below can only come from
        // the call.
        m->m_currentCascade = -1;
        SetCascadeSplits(m, c.count, c.in);
        EXPECT_EQ(m->m_cascadeFit.cascadeCount, c.storedCount) << c.count;
        EXPECT_EQ(m->m_passCount, c.storedCount) << c.count;
        EXPECT_EQ(m->m_clearMask, (1u << c.storedCount) - 1u) << c.count;
        EXPECT_EQ(m->m_currentCascade, 0) << c.count;
        for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(m->m_cascadeFit.splitFar[i], c.stored[i]) << c.count << " " << i;
    }
    // Either null argument leaves the mapper as it was: the count is still the 4 stored by the
    // last case.
    SetCascadeSplits(m, 3, nullptr);
    SetCascadeSplits(nullptr, 3, cases[0].in);
    EXPECT_EQ(m->m_cascadeFit.cascadeCount, 4u) << "nothing without distances";
    fzgl::ReleaseRefLocked(m);
}

TEST_F(RenderMathMappers, CascadeSplitsReadBackTheHeaderAndTheSplitsPastTheSecondCascade) {
    auto* m = CreateShadowMapper<fzgl::CCascadeShadowMapper>(heap, fzgl::GetShadowBiasConstantTable(), 0);
    ASSERT_NE(m, nullptr);
    // Distinct values show which element each output comes from: the header is elements 0 to 3 (1
    // to 4), the splits are elements 4 and 5 (5 and 6).
    for (std::uint32_t i = 0; i < 8; ++i) m->m_selectConstants.value[i] = static_cast<float>(i + 1);
    struct Case {
        std::uint32_t count;
        float splits[2];
    };
    // The first split needs at least three cascades and the second needs four; one that is not in
    // use reads FLT_MAX instead of the stored value.
    const Case cases[] = {{1, {FLT_MAX, FLT_MAX}}, {2, {FLT_MAX, FLT_MAX}}, {3, {5, FLT_MAX}}, {4, {5, 6}}};
    for (const Case& c : cases) {
        m->m_cascadeFit.cascadeCount = c.count;
        float header[4] = {}, splits[2] = {};
        GetCascadeSplits(*m, header, splits);
        for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(header[i], static_cast<float>(i + 1)) << c.count;
        EXPECT_EQ(splits[0], c.splits[0]) << c.count;
        EXPECT_EQ(splits[1], c.splits[1]) << c.count;
    }
    fzgl::ReleaseRefLocked(m);
}

TEST_F(RenderMathMappers, TheShadowParameterIsHalfTheBiasAndTheSlopeWrittenOnlyWhenItChanges) {
    auto* m = CreateShadowMapper<fzgl::CShadowMapper>(heap, fzgl::GetShadowBiasConstantTable(), 0);
    ASSERT_NE(m, nullptr);
    fzgl::CShaderConstantSet* set = m->m_constantSet;
    // The two 9s must be overwritten, while the last two values must survive the update.
    const float start[4] = {9, 9, 0.25f, 0.75f};
    std::memcpy(set->Slot(0)->value.bytes, start, sizeof start);
    m->m_constantBias = 3.0f;
    m->m_minSlopeBias = 0.125f;
    set->m_dirtyMask = 0;
    EXPECT_EQ(UpdateShadowParamConstant(m), set);
    float v[4];
    std::memcpy(v, set->Slot(0)->value.bytes, sizeof v);
    // 3.0 is halved to 1.5, but the slope goes in unhalved. These values are exact in binary, so
    // plain equality is enough.
    EXPECT_EQ(v[0], 1.5f);
    EXPECT_EQ(v[1], 0.125f);
    EXPECT_EQ(v[2], 0.25f) << "z and w kept";
    EXPECT_EQ(v[3], 0.75f);
    // Bit 0 stands for slot 0. The mask is cleared before each update so that a set bit can only
    // come from that call.
    EXPECT_EQ(set->m_dirtyMask, 1u);

    set->m_dirtyMask = 0;
    UpdateShadowParamConstant(m);
    EXPECT_EQ(set->m_dirtyMask, 0u) << "an unchanged vector is not marked again";

    // The flag flips the sign of both values, and since the vector now differs, the slot is marked
    // again.
    m->m_negateBias = 1;
    UpdateShadowParamConstant(m);
    std::memcpy(v, set->Slot(0)->value.bytes, sizeof v);
    EXPECT_EQ(v[0], -1.5f);
    EXPECT_EQ(v[1], -0.125f);
    EXPECT_EQ(set->m_dirtyMask, 1u);
    fzgl::ReleaseRefLocked(m);

    // A mapper without a constant set has nowhere to write, so the answer is null, as it is for no
    // mapper.
    auto* bare = CreateShadowMapper<fzgl::CShadowMapper>(heap, nullptr, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(UpdateShadowParamConstant(bare), nullptr);
    EXPECT_EQ(UpdateShadowParamConstant(nullptr), nullptr);
    fzgl::ReleaseRefLocked(bare);
}

TEST(RenderMath, TheChainIsSearchedForTheFirstRecordWithBothKeys) {
    // The models are equal in value, and so are the mesh records, so only their addresses can tell
    // the keys apart.
    const int models[2] = {};
    const fzgl::S_MODEL_MESH meshRecords[2] = {};
    const fzgl::S_MODEL_MESH* meshes[2] = {&meshRecords[0], &meshRecords[1]};
    // Built from the end, since each record points to the next: head, middle, twin, tail. The twin
    // and the tail share both keys and differ in their second field.
    JointPaletteCopy tail{nullptr, 0, &models[1], meshes[1], nullptr};
    JointPaletteCopy twin{nullptr, 1, &models[1], meshes[1], &tail};
    JointPaletteCopy middle{nullptr, 0, &models[1], meshes[0], &twin};
    JointPaletteCopy head{nullptr, 0, &models[0], meshes[1], &middle};
    EXPECT_EQ(FindContextEntry(&head, &models[0], meshes[1]), &head);
    EXPECT_EQ(FindContextEntry(&head, &models[1], meshes[1]), &twin) << "the first of two matches";
    EXPECT_EQ(FindContextEntry(&middle, &models[0], meshes[1]), nullptr) << "the search starts at the given record";
    // The head has this model and the middle has this mesh, but no single record has both.
    EXPECT_EQ(FindContextEntry(&head, &models[0], meshes[0]), nullptr) << "one key matching is not enough";
    EXPECT_EQ(FindContextEntry(nullptr, &models[0], meshes[1]), nullptr);
}

} // namespace
