// The actor framework's small shared routines: record defaults, the owner link of
// thrown objects, the bounded containers and the position helpers.
#include <gtest/gtest.h>

#include "game/action/core/MotionNodeEntry.h"

namespace {

TEST(SupportRoutinesTest, MotionNodeEntryEndTimeInSecondsOrNone) {
    struct Case {
        std::uint16_t endTime;
        float seconds;
    };
    const Case cases[] = {{0, 0.0f}, {1, 0.1f}, {25, 2.5f}, {0xFFFE, 6553.4f}, {0xFFFF, 65535.0f}};
    for (const Case& c : cases) {
        MotionNodeEntry entry;
        entry.startTime = 7;
        entry.endTime = c.endTime;
        EXPECT_FLOAT_EQ(GetMotionNodeEntryEndTime(entry), c.seconds) << c.endTime;
    }
    // The first time does not take part.
    EXPECT_EQ(GetMotionNodeEntryEndTime(MotionNodeEntry{}), 65535.0f);
}

} // namespace
