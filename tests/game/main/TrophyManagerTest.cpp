// The trophy manager's request set: checkers 0..40, only while it exists and is enabled.
#include "game/main/TrophyManager.h"

#include "SystemHeapScope.h"

namespace {

using TrophyManagerTest = SystemHeapTest;

TEST_F(TrophyManagerTest, RequestsSetBitsBelow41WhileEnabled) {
    CTrophyManager::RequestUnlock(3); // no manager: nothing to hold it
    const std::uint64_t before = UsedBytes();
    CTrophyManager::Create();
    CTrophyManager* m = CTrophyManager::GetInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->IsRequested(3));
    for (std::uint32_t id : {0u, 31u, 32u, 40u, 41u, 0xFFFFFFFFu}) CTrophyManager::RequestUnlock(id);
    EXPECT_TRUE(m->IsRequested(0));
    EXPECT_TRUE(m->IsRequested(31));
    EXPECT_TRUE(m->IsRequested(32));
    EXPECT_TRUE(m->IsRequested(40));
    EXPECT_FALSE(m->IsRequested(41));
    EXPECT_FALSE(m->IsRequested(1));

    m->SetEnabled(false);
    CTrophyManager::RequestUnlock(5);
    EXPECT_FALSE(m->IsRequested(5));
    m->Reset(); // enabled again, sets cleared
    EXPECT_TRUE(m->IsEnabled());
    EXPECT_FALSE(m->IsRequested(0));
    CTrophyManager::RequestUnlock(5);
    EXPECT_TRUE(m->IsRequested(5));
    CTrophyManager::Destroy();
    EXPECT_EQ(CTrophyManager::GetInstance(), nullptr);
    EXPECT_EQ(UsedBytes(), before);
}

} // namespace
