/*
 * Exercises the table that maps thread ids to stream records, using memory from a system created
 * without a file system. Records are inserted in several orders and erased in random order, with
 * the structure checked along the way. A second case fills a minimal table until it refuses, to
 * show that a refusal costs no stored record.
 */
#include "engine/core/SharedFileStreamTable.h"
#include "engine/core/System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace fzgl;

class SharedTable : public ::testing::Test {
protected:
    void SetUp() override {
        m_block.resize(4 << 20);
        const S_SYSTEM_CREATE_PARAM noFs{{0, 0, 0, 0, 0, 0}, nullptr};
        m_system = CreateSystemInBlock(m_block.data(), m_block.size(), &noFs);
        ASSERT_NE(m_system, nullptr);
    }
    void TearDown() override {
        // The table's memory comes from the system's allocator, so it has to go back before the
        // last reference destroys the system.
        m_table.Free();
        ReleaseRefLocked(m_system);
    }
    std::vector<unsigned char> m_block;
    CDX11System* m_system = nullptr;
    SharedStreamTable m_table;
};

TEST_F(SharedTable, SplitsAndMergesKeepEveryRecordFindable) {
    constexpr std::uint32_t kThreads = 150;
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        ASSERT_TRUE(m_table.Init(m_system->m_allocator, kThreads));
        std::vector<std::uint32_t> keys(kThreads);
        // Without further sorting the keys descend in steps of 7919; order 1 sorts them ascending
        // and order 2 shuffles them. Rising, falling and mixed insertion load the tree from
        // different sides.
        for (std::uint32_t i = 0; i < kThreads; ++i) keys[i] = 0xFFFFFF00u - i * 7919u; // large ids compare unsigned
        std::mt19937 rng(order);
        if (order == 1) std::sort(keys.begin(), keys.end());
        if (order == 2) std::shuffle(keys.begin(), keys.end(), rng);
        for (std::uint32_t k : keys) ASSERT_TRUE(m_table.Insert(SharedStreamRecord{k, k + 1ull, 0, 0, nullptr, nullptr}));
        // A duplicate key is refused and not overwritten. The rejected record carries position 0,
        // so finding key + 1 proves the old one survived.
        EXPECT_FALSE(m_table.Insert(SharedStreamRecord{keys[5], 0, 0, 0, nullptr, nullptr}));
        EXPECT_EQ(m_table.Find(keys[5])->filePos, keys[5] + 1ull); // the first record stays
        EXPECT_TRUE(m_table.CheckInvariants());
        std::shuffle(keys.begin(), keys.end(), rng);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ASSERT_EQ(m_table.Erase(keys[i]), 1u);
            EXPECT_EQ(m_table.Erase(keys[i]), 0u);
            // The full scan of the remaining keys is costly, so it runs on every tenth erase, 15
            // times per order.
            if (i % 10 == 0) {
                ASSERT_TRUE(m_table.CheckInvariants()) << i;
                for (std::size_t j = i + 1; j < keys.size(); ++j) ASSERT_NE(m_table.Find(keys[j]), nullptr);
            }
        }
        EXPECT_EQ(m_table.Count(), 0u);
    }
    // Pins the memory needed for nine threads at 5136 bytes; a change in node size shows up here.
    EXPECT_EQ(SharedStreamTable::MemorySize(9), 5u * 1024 + 16);
}

TEST_F(SharedTable, AFullPoolRefusesWithoutLosingRecords) {
    ASSERT_TRUE(m_table.Init(m_system->m_allocator, 1)); // five nodes
    // Counts accepted records only, since the key is inserted + 1 and the increment follows
    // success. The keys to look up are therefore exactly 1 to inserted.
    std::uint32_t inserted = 0;
    while (m_table.Insert(SharedStreamRecord{inserted + 1, 0, 0, 0, nullptr, nullptr})) ++inserted;
    EXPECT_GT(inserted, 18u);
    EXPECT_TRUE(m_table.CheckInvariants());
    for (std::uint32_t k = 1; k <= inserted; ++k) EXPECT_NE(m_table.Find(k), nullptr);
}

} // namespace
