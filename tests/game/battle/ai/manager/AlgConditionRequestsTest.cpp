// The AI's condition requests and the motion memory's 16-bit masks.
#include "game/battle/ai/manager/AlgConditionRequests.h"

#include "tests/source/system/EngineSystemFixture.h"
#include "tools/fixtures/ConditionTables.h"

#include <gtest/gtest.h>

namespace {

// Requests are filled by free functions in a fixed order: the initialiser resets the whole record,
// then the setters change single fields on top of it. The pool question depends on the loaded
// condition tables and answers no without them. The mask helpers work on 16 bits even when handed
// wider values.
TEST(AlgConditionRequests, ARequestStartsFreshAndTheSettersTouchOnlyTheirFields) {
    ConditionRequest request;
    // Non-default values go in first, so that a field the initialiser forgot would show.
    request.mode = 1;
    request.typeFilter = 7;
    request.tag = 9;
    request.startDormant = 1;
    // A made-up address, only stored and compared; it points to no army and must not be
    // dereferenced.
    CArmy* source = reinterpret_cast<CArmy*>(0x1000);
    InitConditionRequest(request, 42, source, 3, 1, 0.5f, -20);
    EXPECT_EQ(request.mode, 0u);
    EXPECT_EQ(request.conditionId, 42);
    EXPECT_EQ(request.source, source);
    EXPECT_EQ(request.callerByte, 3);
    EXPECT_EQ(request.kindFlag, 1);
    EXPECT_FLOAT_EQ(request.factor, 0.5f);
    EXPECT_EQ(request.baseAmount, -20);
    EXPECT_EQ(request.typeFilter, -1);
    EXPECT_EQ(request.tag, 0u);
    EXPECT_EQ(request.startDormant, 0);
    EXPECT_EQ(request.takeOver, nullptr);
    // Switches the mode from 0 to 1 but leaves condition 42 in place.
    SetConditionPoolOp(request, 5, 30, 1);
    EXPECT_EQ(request.mode, 1u);
    EXPECT_EQ(request.tag, 5u);
    EXPECT_EQ(request.poolAmount, 30);
    EXPECT_EQ(request.addToPool, 1);
    EXPECT_EQ(request.conditionId, 42);
    SetConditionRequestId(request, 43);
    SetConditionTypeFilter(request, 11);
    SetConditionStartDormant(request);
    EXPECT_EQ(request.conditionId, 43);
    EXPECT_EQ(request.typeFilter, 11);
    EXPECT_EQ(request.startDormant, 1);
}

using AlgPoolConditions = SmallSystemHeapTest;

TEST_F(AlgPoolConditions, OnlyAConditionOfTypeThreeIsAPoolCondition) {
    EXPECT_FALSE(IsPoolCondition(10)); // no table
    ASSERT_TRUE(conditiontables::Load({conditiontables::Condition(10, 1, 3), conditiontables::Condition(11, 1, 4)},
                                      {conditiontables::Type(1)}));
    EXPECT_TRUE(IsPoolCondition(10));
    EXPECT_FALSE(IsPoolCondition(11));
    EXPECT_FALSE(IsPoolCondition(12));
    EXPECT_FALSE(IsPoolCondition(0xFFFFFFFFu));
    // The tables are global and would otherwise outlive this test.
    conditiontables::Unload();
}

TEST(AlgConditionRequests, TheMasksLookAtTheLowSixteenBitsOnly) {
    EXPECT_TRUE(TestBits16(0x0001, 0x0003));
    // Both share bit 16, which is cut off before the comparison.
    EXPECT_FALSE(TestBits16(0x10000, 0x10000));
    EXPECT_FALSE(TestBits16(0x00F0, 0x000F));
    std::uint16_t bits = 0x00F0;
    SetBits16(&bits, 0x0303, true);
    EXPECT_EQ(bits, 0x03F3);
    // Clearing a bit that is not set does no harm: 0x03F3 without 0x00F1 leaves 0x0302.
    SetBits16(&bits, 0x00F1, false);
    EXPECT_EQ(bits, 0x0302);
}

} // namespace
