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
        block_.resize(4 << 20);
        const S_SYSTEM_CREATE_PARAM noFs{{0, 0, 0, 0, 0, 0}, nullptr};
        system_ = CreateSystemInBlock(block_.data(), block_.size(), &noFs);
        ASSERT_NE(system_, nullptr);
    }
    void TearDown() override {
        table_.Free();
        ReleaseRefLocked(system_);
    }
    std::vector<unsigned char> block_;
    CDX11System* system_ = nullptr;
    SharedStreamTable table_;
};

TEST_F(SharedTable, SplitsAndMergesKeepEveryRecordFindable) {
    constexpr std::uint32_t kThreads = 150;
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        ASSERT_TRUE(table_.Init(system_->m_allocator, kThreads));
        std::vector<std::uint32_t> keys(kThreads);
        for (std::uint32_t i = 0; i < kThreads; ++i) keys[i] = 0xFFFFFF00u - i * 7919u; // large ids compare unsigned
        std::mt19937 rng(order);
        if (order == 1) std::sort(keys.begin(), keys.end());
        if (order == 2) std::shuffle(keys.begin(), keys.end(), rng);
        for (std::uint32_t k : keys) ASSERT_TRUE(table_.Insert(SharedStreamRecord{k, k + 1ull, 0, 0, nullptr, nullptr}));
        EXPECT_FALSE(table_.Insert(SharedStreamRecord{keys[5], 0, 0, 0, nullptr, nullptr}));
        EXPECT_EQ(table_.Find(keys[5])->filePos, keys[5] + 1ull); // the first record stays
        EXPECT_TRUE(table_.CheckInvariants());
        std::shuffle(keys.begin(), keys.end(), rng);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            ASSERT_EQ(table_.Erase(keys[i]), 1u);
            EXPECT_EQ(table_.Erase(keys[i]), 0u);
            if (i % 10 == 0) {
                ASSERT_TRUE(table_.CheckInvariants()) << i;
                for (std::size_t j = i + 1; j < keys.size(); ++j) ASSERT_NE(table_.Find(keys[j]), nullptr);
            }
        }
        EXPECT_EQ(table_.Count(), 0u);
    }
    EXPECT_EQ(SharedStreamTable::MemorySize(9), 5u * 1024 + 16);
}

TEST_F(SharedTable, AFullPoolRefusesWithoutLosingRecords) {
    ASSERT_TRUE(table_.Init(system_->m_allocator, 1)); // five nodes
    std::uint32_t inserted = 0;
    while (table_.Insert(SharedStreamRecord{inserted + 1, 0, 0, 0, nullptr, nullptr})) ++inserted;
    EXPECT_GT(inserted, 18u);
    EXPECT_TRUE(table_.CheckInvariants());
    for (std::uint32_t k = 1; k <= inserted; ++k) EXPECT_NE(table_.Find(k), nullptr);
}

} // namespace
