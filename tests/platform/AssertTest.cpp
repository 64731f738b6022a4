// Programmer errors stop a debug build with the broken promise named; a release build
// neither checks nor evaluates.
#include "platform/Assert.h"
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <thread>

TEST(AssertDeathTest, DebugBuildsStopOnABrokenPromiseAndNameIt) {
#ifdef NDEBUG
    int evaluated = 0;
    OVT_ASSERT(++evaluated == 5);
    EXPECT_EQ(evaluated, 0);
#else
    int evaluated = 0;
    OVT_ASSERT(++evaluated == 1); // a kept promise runs on
    EXPECT_EQ(evaluated, 1);
    EXPECT_DEATH(OVT_ASSERT(evaluated == 2), "AssertTest.cpp\\([0-9]+\\): assertion failed: evaluated == 2");

    // Leaving a critical section that another thread holds.
    EXPECT_DEATH(
        {
            plat::CriticalSection cs;
            cs.Initialize();
            cs.Enter();
            std::thread other([&cs] { cs.Leave(); });
            other.join();
        },
        "assertion failed: result == 0");
#endif
}
