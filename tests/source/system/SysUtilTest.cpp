/*
 * Checks small system helpers against fixed inputs and exact results: sleep rounding, process
 * memory blocks, local time, and text conversion between Shift-JIS, UTF-16 and UTF-8. The text
 * tests share one convention: the count goes in as the room in the output buffer and comes back as
 * the units written, terminator included. Refusals are tested next to successes, because callers
 * depend on what the output holds after a failure. The clock test swaps in a process-wide fake and
 * must take it out again before the fake goes out of scope.
 */
#include "source/system/SysUtil.h"
#include "source/system/SysUtilText.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(SysUtilTest, SleepRoundsUpToWholeMilliseconds) {
    // Anything below 1000 gives 0, and from there a remainder rounds up: 1001 gives 2. The largest
    // input guards the arithmetic: 4294967295 / 1000 is 4294967.295, so 4294968, while adding 999
    // in 32 bits first would wrap to 998 and give 0.
    const std::uint32_t cases[][2] = {{0, 0}, {999, 0}, {1000, 1}, {1001, 2}, {30, 0}, {0xFFFFFFFFu, 4294968}};
    for (const auto& c : cases) EXPECT_EQ(SleepMsForMicroseconds(c[0]), c[1]) << c[0];
}

TEST(SysUtilTest, ProcessBlocksAreZeroAndImpossibleSizesFail) {
    // A marker address that is not dereferenced; it shows that a failed allocation leaves the
    // caller's pointer as it was.
    void* block = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(GlobalAllocBlock(UINT64_MAX - 100, 16, &block), -1);
    EXPECT_EQ(GlobalAllocBlock(std::uint64_t{1} << 60, 16, &block), -1);
    EXPECT_EQ(block, reinterpret_cast<void*>(0x1234));
    ASSERT_EQ(GlobalAllocBlock(1 << 20, 1024, &block), 0);
    // Reading the last byte of the 1 MiB block proves both that the full size is usable and that
    // it is zeroed to its end.
    EXPECT_EQ(static_cast<unsigned char*>(block)[(1 << 20) - 1], 0);
    EXPECT_EQ(GlobalFreeBlock(block), 0);
    EXPECT_EQ(GlobalFreeBlock(nullptr), 0);
}

TEST(SysUtilTest, LocalTimeDropsTheWeekday) {
    plat::FakeClock clock;
    // The third value, 4, is the weekday and sits between month and day. A field-by-field copy in
    // the wrong order would put 4 into day instead of 17.
    clock.localTime = plat::LocalTime{2026, 12, 4, 17, 9, 30, 15, 250};
    plat::InstallFakeClock(&clock);
    SLocalTimeRecord r;
    EXPECT_EQ(GetLocalTimeRecord(&r), 0);
    // The checks above do not return on failure, so the pointer to the local clock is removed on
    // either outcome.
    plat::InstallFakeClock(nullptr);
    EXPECT_EQ(r.year, 2026);
    EXPECT_EQ(r.month, 12);
    EXPECT_EQ(r.day, 17);
    EXPECT_EQ(r.hour, 9);
    EXPECT_EQ(r.second, 15);
    EXPECT_EQ(r.millisecond, 250);
    EXPECT_EQ(GetLocalTimeRecord(nullptr), -1);
}

TEST(SysUtilTextTest, ShiftJisMapping) {
    struct Case {
        const char* in;
        std::u16string out;
    };
    const Case cases[] = {
        {"\x5C\x7E", u"\u00A5\u203E"},
        {"\x82\xA0", u"\u3042"},
        {"\x85\x40", u"\u25A1"},                 // not in the table
        {"A\x81\x5F\x81\x60", u"A\u005C\u301C"}, // mapped before the table
        {"\xB1", u"\uFF71"},                     // half-width katakana
        {"\x88\x9F", u"\u4E9C"},
        {"ab\x82", u"ab\u25A1"},                 // lead byte cut by the terminator
    };
    for (const Case& c : cases) {
        char16_t out[16];
        const std::int32_t n = ShiftJisToUtf16(out, 16, c.in);
        // The result counts the terminator: the four-character-code row "A", 815F, 8160 has three
        // output units and returns 4.
        EXPECT_EQ(n, static_cast<std::int32_t>(c.out.size() + 1)) << c.in;
        EXPECT_EQ(std::u16string(out), c.out) << c.in;
    }
    // The single-character form takes the lead byte in the high half, so bytes 82 A0 become
    // 0x82A0.
    EXPECT_EQ(ShiftJisCharToUtf16(0x82A0), u'\u3042');
}

TEST(SysUtilTextTest, ShiftJisRefusalsStillTerminate) {
    char16_t out[3] = {u'x', u'x', u'x'};
    EXPECT_EQ(ShiftJisToUtf16(out, 0, "a"), -1);
    EXPECT_EQ(ShiftJisToUtf16(nullptr, 3, "a"), -1);
    // Three characters need four units. The call fails, yet the buffer keeps the two that fit plus
    // a terminator; "ab" on line two below needs exactly 3 and succeeds.
    EXPECT_EQ(ShiftJisToUtf16(out, 3, "abc"), -1);
    EXPECT_EQ(std::u16string(out), u"ab");
    EXPECT_EQ(ShiftJisToUtf16(out, 3, "ab"), 3);

    // The counted form stops at its count even inside a two-byte code.
    const char cut[] = {'a', '\x82', '\xA0'};
    std::uint32_t count = 8;
    char16_t wide[8];
    // A length of 2 ends between 82 and A0, so the lone lead byte becomes the box, and count
    // returns 3: 'a', the box and the terminator.
    EXPECT_EQ(ShiftJisToUtf16Checked(cut, 2, wide, &count), kTextOk);
    EXPECT_EQ(std::u16string(wide), u"a\u25A1");
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(ShiftJisToUtf16Checked(cut, 0, wide, &count), kTextBadArgument);
    count = 1;
    EXPECT_EQ(ShiftJisToUtf16Checked(cut, 3, wide, &count), kTextNoRoom);
}

TEST(SysUtilTextTest, Utf8AndUtf16RoundTrip) {
    const char16_t wide[] = u"a\u00E9\u3042\U0001F600";
    char utf8[32];
    std::uint32_t count = sizeof(utf8);
    // Five units go in because the last character is a surrogate pair. They become 1 + 2 + 3 + 4 =
    // 10 bytes, and the terminator makes 11.
    ASSERT_EQ(Utf16ToUtf8(wide, 5, utf8, &count), kTextOk);
    EXPECT_STREQ(utf8, "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
    EXPECT_EQ(count, 11u);

    char16_t back[16];
    count = 16;
    ASSERT_EQ(Utf8ToUtf16(utf8, 10, back, &count), kTextOk);
    EXPECT_EQ(std::u16string(back), std::u16string(wide));

    count = 10; // one short of the terminator
    EXPECT_EQ(Utf16ToUtf8(wide, 5, utf8, &count), kTextNoRoom);
    count = 0;
    EXPECT_EQ(Utf8ToUtf16(utf8, 10, back, &count), kTextBadArgument);
    count = 16;
    EXPECT_EQ(Utf16ToUtf8(wide, 0, utf8, &count), kTextBadArgument);
}

TEST(SysUtilTextTest, BrokenUtf8NeverReadsPastItsEnd) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    // Each byte of a broken sequence yields its own U+FFFD, so the output has as many units as the
    // input has bytes.
    const Case cases[] = {
        {"\xE3\x81", u"\uFFFD\uFFFD"},         // cut three-byte sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},         // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // surrogate
        {"\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        // An exact-size heap copy without a terminator: ASan sees any over-read.
        std::unique_ptr<char[]> in(new char[c.in.size()]);
        std::memcpy(in.get(), c.in.data(), c.in.size());
        char16_t out[8];
        std::uint32_t count = 8;
        ASSERT_EQ(Utf8ToUtf16(in.get(), static_cast<std::uint32_t>(c.in.size()), out, &count), kTextOk);
        EXPECT_EQ(std::u16string(out), c.out);
    }
    const char16_t lone[] = {0xD800, u'a'};
    char utf8[8];
    std::uint32_t count = 8;
    ASSERT_EQ(Utf16ToUtf8(lone, 2, utf8, &count), kTextOk);
    // The literal is split because 'a' is a hex digit and would otherwise be read as part of the
    // \xBD escape.
    EXPECT_STREQ(utf8, "\xEF\xBF\xBD" "a");
}

TEST(SysUtilTextTest, ShiftJisToUtf8GoesThroughTheWorkBuffer) {
    char out[16];
    std::uint32_t count = sizeof(out);
    ASSERT_EQ(ShiftJisToUtf8("\x82\xA0!", 3, out, &count), kTextOk);
    EXPECT_STREQ(out, "\xE3\x81\x82!");
    std::string longText(1100, 'x');
    std::string big(4000, '\0');
    count = static_cast<std::uint32_t>(big.size());
    // The output has 4000 bytes for a text needing 1101, so the refusal comes from the limit of
    // the intermediate step, not from the caller's buffer.
    EXPECT_EQ(ShiftJisToUtf8(longText.c_str(), 1100, big.data(), &count), kTextNoRoom);
}

TEST(SysUtilTextTest, Utf8ToSjisAsciiMasksEverySequence) {
    char out[16];
    // Each multi-byte sequence shrinks to the two bytes 81 48 whatever its length: 1 + 2 + 1 + 2
    // and the terminator give 7.
    EXPECT_EQ(Utf8ToSjisAscii(out, 16, "a\xC3\xA9" "b\xF0\x9F\x98\x80"), 7);
    EXPECT_STREQ(out, "a\x81\x48" "b\x81\x48");
    // A lead byte that promises more bytes than remain stops at the terminator.
    EXPECT_EQ(Utf8ToSjisAscii(out, 16, "x\xF0"), 4);
    EXPECT_STREQ(out, "x\x81\x48");
    EXPECT_EQ(Utf8ToSjisAscii(out, 3, "a\xC3\xA9"), -1); // the two bytes do not fit
    EXPECT_STREQ(out, "a");
}

} // namespace
