/*
 * Checks that the memory stream and the file stream return the number of bytes really read or
 * skipped, and 0 once they are at the end or closed. The file stream works through the file system
 * of the running system object, so StartSystem comes first.
 */
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SimpleFileInputStream.h"
#include "tests/engine/core/FsFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzgl;

TEST(ByteArrayInputStream, ReadsSkipsAndStopsAtTheEnd) {
    CByteArrayInputStream s;
    EXPECT_FALSE(s.Attach(nullptr, 0, 4));
    const char bytes[] = "xxabcdef";
    ASSERT_TRUE(s.Attach(bytes, 2, 6));
    char out[8] = {};
    // The second argument is an offset into out, so out[0] stays untouched.
    EXPECT_EQ(s.Read(out, 1, 2), 2u);
    EXPECT_STREQ(out + 1, "ab");
    EXPECT_EQ(s.Skip(1), 1u);
    EXPECT_EQ(s.Read(out, 0, 10), 3u); // only what is left
    EXPECT_EQ(std::string(out, 3), "def");
    std::uint8_t b;
    EXPECT_EQ(s.ReadByte(&b), 0u);
    EXPECT_EQ(s.Skip(5), 0u);
    // Positions count from the attached range and are held at its size, 6; position 1 is therefore
    // 'b'.
    EXPECT_EQ(s.SetPosition(100), 6u);
    EXPECT_EQ(s.SetPosition(1), 1u);
    EXPECT_EQ(s.ReadByte(&b), 1u);
    EXPECT_EQ(b, 'b');
    s.Close();
    EXPECT_EQ(s.Read(out, 0, 1), 0u);
    ASSERT_TRUE(s.Attach(bytes, 0, 0));
    EXPECT_EQ(s.Read(out, 0, 1), 0u);
    EXPECT_EQ(s.Skip(1), 0u);
}

TEST_F(FsFixture, SimpleFileStreamReadsThroughTheSystemsFileSystem) {
    StartSystem();
    Put("play/x/m.bin", "0123456789");
    CSimpleFileInputStream s;
    EXPECT_FALSE(s.Open("none.bin", 0, 2, 0));
    EXPECT_EQ(s.m_handle, 0u);
    ASSERT_TRUE(s.Open("m.bin", 0, 2, 0));
    EXPECT_EQ(s.GetSize(), 10u);
    char out[8] = {};
    EXPECT_EQ(s.Read(out, 0, 3), 3u);
    EXPECT_EQ(s.Skip(2), 2u);
    std::uint8_t b = 0;
    EXPECT_EQ(s.ReadByte(&b), 1u);
    EXPECT_EQ(b, '5');
    EXPECT_EQ(s.Skip(100), 4u); // the seek stops at the end
    EXPECT_EQ(s.ReadByte(&b), 0u);
    // Repeated to show that seeking to the current position still reports it.
    EXPECT_EQ(s.SeekTo(7), 7u);
    EXPECT_EQ(s.SeekTo(7), 7u);
    EXPECT_EQ(s.Read(out, 0, 8), 3u);
    EXPECT_EQ(std::string(out, 3), "789");

    CSimpleFileInputStream window;
    // Covers bytes 2 to 5 and has its own position, although s already stands at its end.
    ASSERT_TRUE(window.OpenAt(s.m_handle, 2, 4, 0, 2));
    EXPECT_EQ(window.Read(out, 0, 8), 4u);
    EXPECT_EQ(std::string(out, 4), "2345");
    window.Close();
    s.Close();
    EXPECT_EQ(s.m_handle, 0u);
    EXPECT_EQ(s.Read(out, 0, 1), 0u);
}

} // namespace
