/*
 * Takes one small file through lookup, opening, reading, closing and deletion, checking the status
 * at each step. Success is 0 and a refused call gives 52, while looking up a missing file gives 7.
 * The steps build on each other: later checks need the handle or the file in the state left by
 * earlier ones.
 */
#include "source/system/SysFile.h"
#include "tests/engine/core/FsFixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(FsFixture, PlatformFileInterfaceAnswersItsStatusCodes) {
    // Starts with ones so that a zero written by the call can be seen.
    SFileSizeRecord size{1, 1};
    std::uint64_t h = 0, n = 0;
    // Without a system object only "./" is known.
    EXPECT_EQ(PlatformPathStat("./", &size), 0u);
    EXPECT_EQ(size.size, 0u);
    EXPECT_EQ(PlatformPathStat("a.bin", &size), 52u);

    StartSystem();
    Put("play/x/a.bin", "abcdef");
    EXPECT_EQ(PlatformPathStat("a.bin", &size), 0u);
    EXPECT_EQ(size.high, 0u);
    EXPECT_EQ(size.size, 6u);
    EXPECT_EQ(PlatformPathStat("missing.bin", &size), 7u);
    EXPECT_EQ(PlatformPathStat("../../../x", &size), 52u);

    EXPECT_EQ(PlatformFileOpen("a.bin", &h, 1, 0), 52u);
    EXPECT_EQ(PlatformFileOpen(nullptr, &h, 0, 0), 52u);
    EXPECT_EQ(PlatformFileOpen("missing.bin", &h, 0, 0), 52u);
    ASSERT_EQ(PlatformFileOpen("a.bin", &h, 0, 0), 0u);
    char buf[8] = {};
    // The length is far larger than the 8-byte buffer, so the call has to refuse it before copying
    // anything.
    EXPECT_EQ(PlatformFileRead(h, buf, 1ull << 32, &n), 52u);
    EXPECT_EQ(PlatformFileRead(h, nullptr, 1, &n), 52u);
    EXPECT_EQ(PlatformFileRead(h, buf, 4, &n), 0u);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(PlatformFileWrite(h, buf, 1, &n), 52u); // opened for reading
    EXPECT_EQ(PlatformFileGetSize(h, &size), 0u);
    EXPECT_EQ(size.size, 6u);
    EXPECT_EQ(PlatformFileGetSize(h, nullptr), 52u);
    EXPECT_EQ(PlatformFileClose(h), 0u);
    // Closing ends the handle's validity, so a second close and a size query are both refused.
    EXPECT_EQ(PlatformFileClose(h), 52u);
    EXPECT_EQ(PlatformFileGetSize(h, &size), 52u);

    // Starting at 9 shows that the call really overwrites both outputs with 0.
    std::uint64_t blockSize = 9, blocks = 9;
    EXPECT_EQ(PlatformGetFreeSpace("a.bin", &blockSize, &blocks), 0u);
    EXPECT_EQ(blockSize + blocks, 0u);
    EXPECT_EQ(PlatformFileDelete("a.bin"), 0u);
    EXPECT_EQ(PlatformFileDelete("a.bin"), 52u);
    EXPECT_EQ(ClearFileSizeRecord(nullptr), -1);
}

} // namespace
