/*
 * Checks the path string functions on literal UTF-16 text, plus one byte-string search. Tables
 * cover joining and wildcard matching; direct calls cover names, extensions, character steps,
 * splitting and copying. Results go into small caller buffers, some of them deliberately too short
 * to provoke the error codes.
 */
#include "engine/core/FsPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fzgl::FsJoinPath;

TEST(FsPath, JoinFoldsElementsAndRefusesClimbingOrEmptyElements) {
    // In the first row "data" is added and then removed by "..", and "." is dropped, leaving
    // save/a.bin. "../../.." fails because /play/x has only two levels to climb. Both kinds of
    // slash are rewritten to sep, and a null out marks a row that must be refused.
    struct Case {
        const char16_t* base;
        const char16_t* rel;
        char16_t sep;
        std::int32_t result;
        const char16_t* out;
    } cases[] = {
        {u"/play/x", u"data/../save/./a.bin", u'/', 0, u"/play/x/save/a.bin"},
        {u"", u"play", u'/', 0, u"/play"},
        {u"\\play\\x", u"a/b", u'/', 0, u"/play/x/a/b"},
        {u"/play/x", u"a/b/", u'\\', 0, u"\\play\\x\\a\\b\\"},
        {u"/play", u"", u'/', 0, u"/play"},
        {u"/play/x", u"../../..", u'/', -6, nullptr},
        {u"/play", u"a//b", u'/', -6, nullptr},
        {u"/pl\x01y", u"a", u'/', -6, nullptr},
        {u"/play", u"a\x02", u'/', -6, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::u16string(c.rel).size());
        char16_t out[64];
        EXPECT_EQ(FsJoinPath(c.base, c.rel, out, 64, c.sep), c.result);
        if (c.out) {
            EXPECT_EQ(std::u16string(out), std::u16string(c.out));
        }
    }
    char16_t small[8];
    // The joined "/ab/cdefgh" has ten characters, more than the eight units available.
    EXPECT_EQ(FsJoinPath(u"/ab", u"cdefgh", small, 8, u'/'), -15);
}

TEST(FsPath, WildcardStarsTakeAtLeastOneCharacter) {
    // For "abcbc" against "a*bc" the star must take "bc", since stopping after the first "b"
    // leaves "cbc", which does not match. Letter case is ignored, and a surrogate pair in the
    // pattern matches the same pair in the text.
    struct Case { const char16_t* text; const char16_t* pattern; bool match; } cases[] = {
        {u"dlc", u"dl*", true},   {u"dl", u"dl*", false},    {u"abc", u"a*c", true},    {u"ac", u"a*c", false},
        {u"ABC", u"a?c", true},   {u"abcbc", u"a*bc", true}, {u"abd", u"a*c", false},   {u"", u"*", false},
        {u"a", u"", false},       {u"a", u"a\x01", false},   {u"x\xD83D\xDE00y", u"x\xD83D\xDE00?", true},
        {u"d", u"d*", false},     {u"data", u"*", true},
    };
    for (const auto& c : cases) EXPECT_EQ(fzgl::FsMatchWildcard(c.text, c.pattern), c.match) << (int)c.text[0];
    // Many stars against a long text that cannot match stay fast (no backtracking blow-up).
    std::u16string text(5000, u'a'), pattern;
    // The text holds only "a", so the final "b" can never match and every way of sharing the
    // letters among 200 stars is a dead end.
    for (int i = 0; i < 200; ++i) pattern += u"*a";
    pattern += u"b";
    EXPECT_FALSE(fzgl::FsMatchWildcard(text.c_str(), pattern.c_str()));
}

TEST(FsPath, NamePartsAndCharacterSteps) {
    EXPECT_EQ(std::u16string(fzgl::FsPathFileName(u"C:/a\\b.bin")), u"b.bin");
    EXPECT_EQ(fzgl::FsPathFileName(u"C:/a/"), nullptr);
    EXPECT_EQ(fzgl::FsPathFileName(u"a\x03/b"), nullptr);
    // Only the last dot of the file name counts; the next check shows that a dot in a folder name
    // is ignored.
    EXPECT_EQ(std::u16string(fzgl::FsPathExtension(u"a.d/b.tar.gz")), u".gz");
    EXPECT_EQ(fzgl::FsPathExtension(u"a.d/b"), nullptr);
    EXPECT_EQ(fzgl::FsCharUnits(u"\xD83D\xDE00"), 2);
    EXPECT_EQ(fzgl::FsCharUnits(u"e\x0301x"), 2); // combining mark stays with its letter
    EXPECT_EQ(fzgl::FsCharUnits(u""), 0);

    char16_t drive[4], dir[32], name[32], ext[8];
    // The parts keep their separators and the dot, so joining the four strings gives the input
    // back.
    ASSERT_EQ(fzgl::FsSplitPath(u"C:/dat/sub/file.name.bin", drive, 4, dir, 32, name, 32, ext, 8), 0);
    EXPECT_EQ(std::u16string(drive), u"C:");
    EXPECT_EQ(std::u16string(dir), u"/dat/sub/");
    EXPECT_EQ(std::u16string(name), u"file.name");
    EXPECT_EQ(std::u16string(ext), u".bin");
    // Unwanted parts are passed as null with size 0. The extension ".binary" needs more than four
    // units.
    EXPECT_EQ(fzgl::FsSplitPath(u"C:/x.binary", nullptr, 0, nullptr, 0, nullptr, 0, ext, 4), -15);

    char16_t copy[4];
    // Three units plus the terminator need room for four. With three, half of the surrogate pair
    // would be cut off.
    EXPECT_EQ(fzgl::FsCopyPathChars(u"a\xD83D\xDE00", 3, copy, 3), -1); // the pair does not fit whole
    EXPECT_EQ(fzgl::FsCopyPathChars(u"a\xD83D\xDE00", 3, copy, 4), 0);
    EXPECT_EQ(fzgl::FsCopyPathSeparators(u"a/b\\c", copy, 4, u'/'), -15);

    // UTF-8 stepping: the 0x2F inside no multi-byte character is found, lead bytes skip.
    const char* mb = "a/\xE3\x81\x2F" "b/c";
    // Offset 6 is the slash between b and c. The literal is split before "b" because the compiler
    // would otherwise read that letter as another hex digit.
    EXPECT_EQ(fzgl::FsFindLastPathCharMb(mb, '/', 65001), mb + 6);
    EXPECT_EQ(fzgl::FsFindLastPathCharMb("abc", '/', 65001), nullptr);
}

} // namespace
