#include "engine/core/FsBlockCache.h"
#include "FsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fzgl;

class FsBlockCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        FsBlockCacheConstruct(&cache_);
        memory_.resize(blocks_ * (kFsCacheBlockSize + sizeof(FsCacheBlock)) + 64);
        ASSERT_TRUE(FsBlockCacheInit(&cache_, memory_.data(), memory_.size(), kFsCacheBlockSize));
    }
    void TearDown() override {
        FsBlockCacheReset(&cache_);
        FsBlockCacheDestruct(&cache_);
    }
    int UsedBlocks() {
        int n = 0;
        for (FsCacheBlock* b = cache_.mru; b; b = b->next) ++n;
        return n;
    }
    std::string Read(const char16_t* path, std::uint64_t at, std::uint64_t n) {
        std::string out(n, '?');
        return FsBlockCacheRead(&cache_, path, at, out.data(), n) == n ? out : std::string();
    }
    std::size_t blocks_ = 8;
    std::vector<unsigned char> memory_;
    FsBlockCache cache_;
};

TEST_F(FsBlockCacheTest, AReadNeedsEveryBlockOfItsRange) {
    const std::string data(32768 + 200, 'a');
    FsBlockCacheWrite(&cache_, u"C:/f", 0, data.data(), 32768, false);
    EXPECT_EQ(Read(u"C:/f", 32760, 8), std::string(8, 'a'));
    EXPECT_EQ(Read(u"C:/f", 32760, 100), ""); // window 1 is not cached
    FsBlockCacheWrite(&cache_, u"C:/f", 32768, data.data(), 200, false);
    EXPECT_EQ(Read(u"C:/f", 32760, 100), std::string(100, 'a'));
    EXPECT_EQ(Read(u"C:/g", 0, 1), ""); // another file
    // A sequential step of 131072 bytes leaves four full blocks.
    const std::string step(131072, 's');
    FsBlockCacheWrite(&cache_, u"C:/big", 0, step.data(), step.size(), false);
    int full = 0;
    for (FsCacheBlock* b = cache_.mru; b; b = b->next)
        if (b->length == 32768 && b->path[3] == u'b') ++full;
    EXPECT_EQ(full, 4);
}

TEST_F(FsBlockCacheTest, WritesReplaceReadsOnlyFillGapsAndRangesMerge) {
    FsBlockCacheWrite(&cache_, u"C:/f", 10, "AAAA", 4, false);
    FsBlockCacheWrite(&cache_, u"C:/f", 12, "bbbb", 4, false); // bytes 12-13 stay "AA"
    EXPECT_EQ(Read(u"C:/f", 10, 6), "AAAAbb");
    FsBlockCacheWrite(&cache_, u"C:/f", 8, "WWWW", 4, true); // replaces 10-11
    EXPECT_EQ(Read(u"C:/f", 8, 8), "WWWWAAbb");
    EXPECT_EQ(UsedBlocks(), 1);
    // Two separate ranges of one window are folded when a write closes the gap.
    FsBlockCacheWrite(&cache_, u"C:/f", 100, "zz", 2, false);
    EXPECT_EQ(UsedBlocks(), 2);
    std::string gap(84, 'g');
    FsBlockCacheWrite(&cache_, u"C:/f", 16, gap.data(), gap.size(), true);
    EXPECT_EQ(UsedBlocks(), 1);
    EXPECT_EQ(Read(u"C:/f", 8, 94), "WWWWAAbb" + gap + "zz");
}

TEST_F(FsBlockCacheTest, EvictionAndDropping) {
    const std::string block(32768, 'x');
    for (int i = 0; i < 8; ++i) FsBlockCacheWrite(&cache_, u"C:/m/a", i * 32768ull, block.data(), block.size(), false);
    Read(u"C:/m/a", 0, 1); // block 0 is used again
    FsBlockCacheWrite(&cache_, u"C:/n/b", 0, "y", 1, false);
    EXPECT_EQ(UsedBlocks(), 8);
    EXPECT_EQ(Read(u"C:/m/a", 0, 1), "x");         // the used block survived
    EXPECT_EQ(Read(u"C:/m/a", 32768, 1), "");      // the oldest unused one went
    FsBlockCacheDropTree(&cache_, u"C:/m");
    EXPECT_EQ(UsedBlocks(), 1);
    FsBlockCacheDropFile(&cache_, u"C:/n/b");
    EXPECT_EQ(UsedBlocks(), 0);
    FsBlockCacheClear(&cache_);
    EXPECT_NE(FsBlockCacheReset(&cache_), nullptr);
    EXPECT_FALSE(FsBlockCacheIsActive(&cache_));
    EXPECT_EQ(Read(u"C:/m/a", 0, 1), "");
}

TEST(FsBlockCacheInit, TooSmallABudgetLeavesTheCacheInactive) {
    FsBlockCache cache;
    FsBlockCacheConstruct(&cache);
    std::vector<unsigned char> memory(kFsCacheBlockSize + sizeof(FsCacheBlock));
    EXPECT_FALSE(FsBlockCacheInit(&cache, memory.data(), memory.size(), kFsCacheBlockSize));
    EXPECT_FALSE(FsBlockCacheIsActive(&cache));
    FsBlockCacheDestruct(&cache);
}

// Through the file system: cached reads, and no stale bytes after any write path.
TEST_F(FsFixture, BlockCacheNeverAnswersStaleBytes) {
    Start(kGameFlags | kFsBlockCache, 10, 8, 8 * (32768 + 4096));
    Put("play/x/c.bin", "0123456789");
    std::uint64_t h = 0, n = 0;
    char buf[10];
    ASSERT_EQ(FsOpenFile(fs_, "c.bin", 1 | 0x40, 2, &h, 0, false), 0);
    ASSERT_EQ(FsReadFile(fs_, h, buf, 10, &n, false), 0);
    ASSERT_EQ(FsCloseFile(fs_, &h, false), 0);
    // Changed behind the file system's back: the cache still answers the old bytes.
    Put("play/x/c.bin", "abcdefghij");
    EXPECT_EQ(ReadAll("c.bin", 1 | 0x40), "0123456789");
    // A write through a handle opened without the cache flag drops the file's blocks.
    ASSERT_EQ(FsOpenFile(fs_, "c.bin", 3, 2, &h, 0, false), 0);
    ASSERT_EQ(FsWriteFileAt(fs_, h, 0, "W", 1, &n, false, false), 0);
    ASSERT_EQ(FsCloseFile(fs_, &h, false), 0);
    EXPECT_EQ(ReadAll("c.bin", 1 | 0x40), "Wbcdefghij");
    // Writes through the cache replace the cached bytes.
    ASSERT_EQ(FsOpenFile(fs_, "c.bin", 3 | 0x40, 2, &h, 0, false), 0);
    ASSERT_EQ(FsWriteFileAt(fs_, h, 1, "XY", 2, &n, false, false), 0);
    ASSERT_EQ(FsCloseFile(fs_, &h, false), 0);
    EXPECT_EQ(ReadAll("c.bin", 1 | 0x40), "WXYdefghij");
    // Renaming drops the blocks: a new file under the old name is read from disk.
    ASSERT_EQ(FsRenameFile(fs_, "c.bin", "d.bin"), 0);
    Put("play/x/c.bin", "new");
    EXPECT_EQ(ReadAll("c.bin", 1 | 0x40), "new");
    ASSERT_EQ(FsDeleteFile(fs_, "c.bin"), 0);
    Put("play/x/c.bin", "newer");
    EXPECT_EQ(ReadAll("c.bin", 1 | 0x40), "newer");
}

TEST_F(FsFixture, FileSystemRunsWithoutACacheItCannotHave) {
    Start(kGameFlags | kFsBlockCache, 10, 8, 1000);
    Put("play/x/c.bin", "abc");
    EXPECT_EQ(ReadAll("c.bin", 1 | 0x40), "abc");
}

} // namespace
