/*
 * Checks that a singleton's Create and Destroy can be repeated without effect, and that a Create
 * refused by a full heap leaves no instance and may be tried again. Each test gets a freshly laid
 * system heap from SystemHeapTest, so comparing UsedBytes shows both a second allocation and a
 * block left behind.
 */
#include "game/main/Singleton.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int g_singletonConstructions = 0;
int g_singletonDestructions = 0;

class CCountedSingleton : public ISingleton<CCountedSingleton> {
public:
    CCountedSingleton() { ++g_singletonConstructions; }
    ~CCountedSingleton() override { ++g_singletonDestructions; }
};

// Large enough that a heap filled with blocks of its size has no room for one more.
class CBulkySingleton : public ISingleton<CBulkySingleton> {
public:
    static constexpr std::uint64_t kBytes = 64ull << 20;
    unsigned char bytes[kBytes];
};

class SingletonTest : public SystemHeapTest {};

TEST_F(SingletonTest, CreateAndDestroyAreIdempotent) {
    // The counters outlive a test, so a repeated run in one process would otherwise start from the
    // old counts.
    g_singletonConstructions = g_singletonDestructions = 0;
    const std::uint64_t before = UsedBytes();
    CCountedSingleton::Destroy();
    EXPECT_FALSE(CCountedSingleton::Exists());
    EXPECT_EQ(CCountedSingleton::GetInstance(), nullptr);

    CCountedSingleton::Create();
    CCountedSingleton* first = CCountedSingleton::GetInstance();
    const std::uint64_t withOne = UsedBytes();
    CCountedSingleton::Create();
    EXPECT_EQ(CCountedSingleton::GetInstance(), first);
    EXPECT_EQ(UsedBytes(), withOne);
    EXPECT_EQ(g_singletonConstructions, 1);
    EXPECT_TRUE(CCountedSingleton::Exists());

    CCountedSingleton::Destroy();
    CCountedSingleton::Destroy();
    EXPECT_EQ(g_singletonDestructions, 1);
    EXPECT_FALSE(CCountedSingleton::Exists());
    EXPECT_EQ(UsedBytes(), before);
}

TEST_F(SingletonTest, AFailedCreateIsTriedAgain) {
    std::vector<void*> blockers;
    while (void* block = SystemHeapAllocAligned(16, CBulkySingleton::kBytes)) blockers.push_back(block);
    ASSERT_FALSE(blockers.empty());

    // The virtual destructor makes the object slightly larger than its 64 MiB array, so a heap
    // that refused one more block of that size refuses the object too.
    CBulkySingleton::Create();
    EXPECT_FALSE(CBulkySingleton::Exists());

    SystemHeapFree(blockers.back());
    blockers.pop_back();
    CBulkySingleton::Create();
    EXPECT_TRUE(CBulkySingleton::Exists());

    CBulkySingleton::Destroy();
    for (void* block : blockers) SystemHeapFree(block);
}

} // namespace
