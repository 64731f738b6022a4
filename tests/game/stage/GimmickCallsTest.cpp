#include "game/stage/GimmickCalls.h"

#include <gtest/gtest.h>

namespace {

// The log keeps the newest calls in the order they came, across its wrap.
TEST(GimmickCalls, TheLogKeepsTheNewestInOrder) {
    ClearGimmickCalls();
    EXPECT_EQ(CountGimmickCalls(), 0u);
    EXPECT_EQ(GetGimmickCall(0), nullptr);
    SetGimmickMotionState(0, 2, 1);
    RequestGimmickEffect(0, 1);
    StopGimmickEffects(3);
    ASSERT_EQ(CountGimmickCalls(), 3u);
    EXPECT_EQ(GetGimmickCall(0)->kind, GimmickCallKind::kMotionState);
    EXPECT_EQ(GetGimmickCall(0)->value, 2);
    EXPECT_EQ(GetGimmickCall(0)->flag, 1);
    EXPECT_EQ(GetGimmickCall(1)->kind, GimmickCallKind::kEffect);
    EXPECT_EQ(GetGimmickCall(2)->kind, GimmickCallKind::kStopEffects);
    EXPECT_EQ(GetGimmickCall(2)->gimmick, 3);

    // Three laps and a bit: the count stays at the log's size, the oldest kept first.
    ClearGimmickCalls();
    const std::int32_t total = 3 * static_cast<std::int32_t>(kGimmickCallLog) + 5;
    for (std::int32_t i = 0; i < total; ++i) RequestGimmickEffect(0, i);
    ASSERT_EQ(CountGimmickCalls(), kGimmickCallLog);
    for (std::uint32_t i = 0; i < kGimmickCallLog; ++i)
        EXPECT_EQ(GetGimmickCall(i)->value, total - static_cast<std::int32_t>(kGimmickCallLog) + static_cast<std::int32_t>(i));
    EXPECT_EQ(GetGimmickCall(kGimmickCallLog), nullptr);
    // Without parts every gimmick has played its motion.
    EXPECT_TRUE(IsGimmickMotionDone(0));
    ClearGimmickCalls();
}

} // namespace
