// The kept-open converter and the working folder: what they answer for input that
// does not convert or output that does not fit.
#include "platform/TextConverter.h"
#include "platform/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

TEST(TextConverter, ConvertsRepeatedlyAndRefusesBadSequencesAndShortOutput) {
    plat::TextConverter converter("UTF-16LE", "CP932");
    ASSERT_TRUE(converter.IsOpen());
    unsigned char out[8] = {};
    // 0x82A0 is hiragana A, U+3042; a lone lead byte is incomplete; 0xA1 alone is a
    // half-width katakana full stop, U+FF61.
    EXPECT_EQ(converter.Convert("\x82\xA0", 2, out, sizeof out), 2);
    EXPECT_EQ(out[0], 0x42);
    EXPECT_EQ(out[1], 0x30);
    EXPECT_EQ(converter.Convert("\x82", 1, out, sizeof out), -1);
    EXPECT_EQ(converter.Convert("\xA1", 1, out, sizeof out), 2);
    EXPECT_EQ(out[0], 0x61);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(converter.Convert("\x82\xA0\x82\xA0", 4, out, 3), -1); // two units, room for one

    plat::TextConverter unknown("UTF-16LE", "NO-SUCH-CHARSET");
    EXPECT_FALSE(unknown.IsOpen());
    EXPECT_EQ(unknown.Convert("a", 1, out, sizeof out), -1);
}

TEST(WorkingFolder, AnswersTheProcessFolderOrAnEmptyRefusal) {
    char expected[4096];
    ASSERT_NE(getcwd(expected, sizeof expected), nullptr);
    char folder[4096];
    ASSERT_TRUE(plat::GetWorkingFolder(folder, sizeof folder));
    EXPECT_STREQ(folder, expected);

    char tiny[2] = {'x', 'x'};
    EXPECT_FALSE(plat::GetWorkingFolder(tiny, sizeof tiny)); // "/" alone never names the test's folder
    EXPECT_EQ(tiny[0], '\0');
    EXPECT_FALSE(plat::GetWorkingFolder(nullptr, 10));
}
