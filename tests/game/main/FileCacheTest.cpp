#include "game/main/FileCacheManager.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/ChunkedZlibWriter.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Small records stand in for the game's (a 570 MiB record does not fit a test run).
constexpr FileCacheLayout kLayout = {0x400000, {kFileCacheFixedFileSize, 0x100000, 0, 0, 0x20000, 0, 0}};

class FileCacheTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        m_a = fixtures::MakeGameLikeBytes(0x8000, 1);
        m_b = fixtures::MakeGameLikeBytes(0x9000, 2);
        m_tooBig = fixtures::MakeGameLikeBytes(0x20001, 3);
        m_fixed = fixtures::MakeGameLikeBytes(0x30000, 4);
        m_writer.SetRaw(330, m_a);
        m_writer.SetRaw(331, m_b);
        m_writer.SetRaw(333, m_tooBig);
        m_writer.SetCompressed(332, fixtures::MakeGameLikeBytes(0x18000, 5), 0x10000);
        m_writer.SetCompressed(2306, m_fixed, 0x10000);
        WriteArchive(m_writer);
        ASSERT_TRUE(OpenDataArchive());
    }
    void TearDown() override {
        DestroyFileCacheManager();
        ArchiveFixture::TearDown();
    }
    CFileCacheManager* Cache() {
        SetLargeMemoryFlag(true); // the cache lives only beside the large heap block
        return CreateFileCacheManager(&kLayout);
    }
    // Overwrites an entry's bytes on disk, so a read that still answers the old bytes
    // was served from the cache.
    void Scribble(std::uint32_t id, std::uint64_t at = 0) {
        std::fstream f(root_ + "/play/x/LINKDATA.BIN", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(m_writer.OffsetOf(id) + at));
        f.write("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
    }
    static Bytes Scribbled(Bytes b, std::size_t at = 0) {
        std::memcpy(b.data() + at, "\x11\x22\x33\x44\x55\x66\x77\x88", 8);
        return b;
    }

    fixtures::LinkDataWriter m_writer;
    Bytes m_a, m_b, m_tooBig, m_fixed;
};

TEST_F(FileCacheTest, SecondReadIsAHitUntilAnotherFileOfTheRangeTakesTheRecord) {
    ASSERT_TRUE(Cache()->IsOn());
    EXPECT_TRUE(ReadWhole(330) == m_a);
    Scribble(330);
    EXPECT_TRUE(ReadWhole(330) == m_a); // served from record 4
    // A part of a cached file is copied from the record too.
    Bytes part(16);
    ASSERT_NE(ReadArchiveFile(330, part.data(), 0x100, 16, nullptr), nullptr);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), m_a.begin() + 0x100));

    EXPECT_TRUE(ReadWhole(331) == m_b);
    EXPECT_EQ(Cache()->GetRecord(4).fileId, 331u);
    EXPECT_TRUE(ReadWhole(330) == Scribbled(m_a)); // record 4 held 331: read from disk
}

TEST_F(FileCacheTest, FixedFileKeepsItsOwnRecordAndDecodesOnce) {
    CFileCacheManager* cache = Cache();
    EXPECT_EQ(cache->GetRecord(0).capacity, m_fixed.size());
    EXPECT_TRUE(ReadWhole(2306) == m_fixed);
    Scribble(2306, 200); // inside the first chunk
    EXPECT_TRUE(ReadWhole(2306) == m_fixed);
    EXPECT_TRUE(ReadWhole(330) == m_a);
    EXPECT_TRUE(ReadWhole(2306) == m_fixed);
}

// A fill that fails leaves the record empty: the bytes half-written into it must not
// come back as the file it held before.
TEST_F(FileCacheTest, FailedFillNeverServesTheRecordAgain) {
    CFileCacheManager* cache = Cache();
    EXPECT_TRUE(ReadWhole(330) == m_a);
    Scribble(332, 1024); // damages the blob's first chunk
    Bytes out(0x18000);
    EXPECT_EQ(ReadArchiveFile(332, out.data(), 0, 0, nullptr), nullptr);
    EXPECT_EQ(cache->GetRecord(4).usedSize, 0u);
    EXPECT_EQ(cache->GetRecord(4).fileId, kFileCacheNoFile);
    EXPECT_TRUE(ReadWhole(330) == m_a);
}

TEST_F(FileCacheTest, FileLargerThanItsRecordGoesStraightToTheCaller) {
    CFileCacheManager* cache = Cache();
    EXPECT_TRUE(ReadWhole(330) == m_a);
    EXPECT_TRUE(ReadWhole(333) == m_tooBig);
    EXPECT_EQ(cache->GetRecord(4).fileId, 330u);
    Scribble(330);
    EXPECT_TRUE(ReadWhole(330) == m_a);
}

TEST_F(FileCacheTest, LookupAndCommitAnswerOnlyForTheirRecordsWhileOn) {
    FileCacheRecord copy;
    {
        SetLargeMemoryFlag(false);
        CFileCacheManager* off = CreateFileCacheManager(&kLayout);
        EXPECT_FALSE(off->IsOn());
        for (const std::uint32_t id : {330u, 377u, 2306u}) EXPECT_FALSE(off->Lookup(&copy, id));
        DestroyFileCacheManager();
    }
    CFileCacheManager* cache = Cache();
    for (const std::uint32_t id : {0u, 325u, 386u, 7509u}) {
        EXPECT_FALSE(cache->Lookup(&copy, id));
        EXPECT_EQ(copy.fileId, kFileCacheNoFile);
    }
    ASSERT_TRUE(cache->Lookup(&copy, 377));
    EXPECT_EQ(copy.capacity, 0x100000u);
    // A copy that no longer matches its record is refused and empties the record.
    ASSERT_TRUE(cache->Lookup(&copy, 330));
    FileCacheRecord stale = copy;
    stale.capacity -= 1;
    EXPECT_FALSE(cache->Commit(&stale, 330));
    EXPECT_TRUE(cache->Commit(&copy, 330));
    EXPECT_EQ(cache->GetRecord(4).usedSize, m_a.size());
    EXPECT_FALSE(cache->Commit(&copy, 333)); // does not fit
    EXPECT_EQ(cache->GetRecord(4).usedSize, 0u);
}

} // namespace
