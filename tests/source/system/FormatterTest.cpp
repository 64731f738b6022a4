/*
 * Runs the game's formatter over a table of formats and checks the text, the returned length and
 * that nothing past the terminator was written. Rows whose result the C library shares are also
 * run through snprintf, which guards against a wrong expectation. The text language is a global
 * setting that decides how full-width digits are encoded, so it is set before each row and put
 * back after the table. A second test reaches the formatter through a va_list.
 */
#include "source/system/Formatter.h"

#include "source/system/Settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Formatter = std::uint32_t (*)(char* buffer, std::uint32_t capacity);
using Oracle = int (*)(char* buffer, std::size_t capacity);

// The macros fill this by position, so the order of the fields matters. The calls are plain
// function pointers made from lambdas without captures, so a row's arguments must be literals or
// constants and not local variables.
struct Row {
    const char* format; // for the failure message
    // Counts the terminator: 4 cuts "abcdef" to "abc" and 1 leaves an empty string. 0 means no
    // limit, so that row writes all six characters. No row may pass more than the 64 bytes of the
    // test's buffer.
    std::uint32_t capacity;
    std::uint32_t language;
    std::string expected;
    Formatter run;
    Oracle oracle; // the C library's answer, for rows where both agree
};

// A row whose plain ASCII result the C library must reproduce.
#define ORACLE_ROW(expected, fmt, ...)                                                                          \
    Row {                                                                                                      \
        fmt, 64, kLanguageEnglish, expected,                                                                   \
            [](char* b, std::uint32_t c) { return FormatString(b, c, fmt __VA_OPT__(, ) __VA_ARGS__); },        \
            [](char* b, std::size_t c) { return std::snprintf(b, c, fmt __VA_OPT__(, ) __VA_ARGS__); }           \
    }
// Leaves the oracle null, so only the written expectation is checked. __VA_OPT__ drops the comma
// when a format has no arguments.
#define ROW(expected, capacity, language, fmt, ...)                                                             \
    Row {                                                                                                      \
        fmt, capacity, language, expected,                                                                     \
            [](char* b, std::uint32_t c) { return FormatString(b, c, fmt __VA_OPT__(, ) __VA_ARGS__); }, nullptr \
    }

// The language picks the bytes of a full-width digit: 1 is EF BC 91 in English and A3 B1 in
// Korean, and 5 is A2 B4 in Traditional Chinese.
constexpr std::uint32_t kEn = kLanguageEnglish;
constexpr std::uint32_t kKo = kLanguageKorean;
constexpr std::uint32_t kTw = kLanguageTraditionalChinese;

TEST(Formatter, ByteExactTable) {
    // The = flag centres and puts the odd pad on the right: 42 in %=7d has five pads, two before
    // and three after. A minus beside it wins, as %-=5d shows.
    const Row rows[] = {
        ORACLE_ROW("abcdef", "abcdef"),
        ORACLE_ROW("-0042", "%05d", -42),
        ORACLE_ROW("42   |", "%-5d|", 42),
        ORACLE_ROW("0xff 0XFF 010", "%#x %#X %#o", 255, 255, 8),
        ORACLE_ROW("007|  007", "%.3d|%5.3d", 7, 7),
        ORACLE_ROW("ab", "%.2s", "abcdef"),
        ORACLE_ROW("ab|abc", "%.2s|%.5s", "abcdef", "abc"),
        ORACLE_ROW("   7", "%*d", 4, 7),
        ORACLE_ROW("-2147483648 2147483647", "%d %i", INT_MIN, INT_MAX),
        ORACLE_ROW("deadbeef DEADBEEF 4294967295", "%x %X %u", 0xDEADBEEFu, 0xDEADBEEFu, 0xFFFFFFFFu),
        ORACLE_ROW("ab", "%c%c", 'a', 'b'),
        ORACLE_ROW(" 5|+5    |", "% d|%-+6d|", 5, 5),
        ROW("+5", 64, kEn, "%+ d", 5),
        ORACLE_ROW("100% sure", "100%% sure"),
        ORACLE_ROW("  ab|ab  ", "%4s|%-4s", "ab", "ab"),
        ORACLE_ROW("0", "%o", 0u),

        // The game's own rules where they differ from the C library's.
        ROW("abc", 4, kEn, "abcdef"),
        ROW("abcdef", 0, kEn, "abcdef"),
        ROW("", 1, kEn, "abc%d", 5),
        ROW("  42   |  ab  ", 64, kEn, "%=7d|%=6s", 42, "ab"),
        ROW("+5", 64, kEn, "%+u", 5u),
        ROW("000ab", 64, kEn, "%05s", "ab"),
        ROW("000000ff", 64, kEn, "%08.3x", 255u),
        ROW("0x0", 64, kEn, "%#x", 0u),
        ROW("1    |", 64, kEn, "%-=5d|", 1),
        ROW("5", 64, kEn, "%ld", 5),
        ROW("7", 64, kEn, "%f%d", 7),            // %f takes no argument
        ROW("d|5", 64, kEn, "%hd|%d", 5),        // h is the (ignored) conversion
        ROW("[]|x", 64, kEn, "[%5s]|%s", nullptr, "x"),
        ROW("abc", 64, kEn, "abc%"),
        ROW("ab", 64, kEn, "ab%5"),
        ROW("ade", 64, kEn, "%.1s%s", "abc", "de"),
        ROW("       ", 8, kEn, "%*d", INT_MAX, 1), // padding stops at the capacity

        // Full-width numbers.
        ROW("\xEF\xBC\x91\xEF\xBC\x92", 64, kEn, "%w", 12u),
        ROW("\xA3\xB1\xA3\xB2", 64, kKo, "%w", 12u),
        ROW("\xA1\xA1\xA1\xA1\xA3\xB1\xA3\xB2", 64, kKo, "%4w", 12u),
        ROW("\xA2\xAF\xA2\xAF\xA2\xB4", 64, kTw, "%03w", 5u),
        ROW("\xA1\xA1\xA1\xA1\xA3\xB5", 64, kKo, "% 3w", 5u),
        ROW("\xA3\xAB\xA3\xB0\xA3\xB5", 64, kKo, "%0+3w", 5u),
        ROW("\xE3\x80\x80\xEF\xBC\x8B\xEF\xBC\x95\xE3\x80\x80", 64, kEn, "%=+4w", 5u),
        ROW("\xEF\xBC\x90\xEF\xBC\x95\xE3\x80\x80\xE3\x80\x80", 64, kEn, "%-4.2w", 5u),
        ROW("\xA1\xDE\xA2\xB0", 64, kTw, "%+#w", 1u),
        ROW("\xEF\xBC\x91\xEF", 5, kEn, "%w", 12u), // a character cut at the capacity
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        SetTextLanguage(row.language);
        char buffer[64];
        // The filler makes any write past the terminator visible.
        std::memset(buffer, '~', sizeof buffer);
        const std::uint32_t count = row.run(buffer, row.capacity);
        EXPECT_EQ(std::string(buffer), row.expected);
        // The count is in bytes, without the terminator: a full-width 12 cut at capacity 5 returns
        // 4, three bytes of the first digit and one of the second.
        EXPECT_EQ(count, row.expected.size());
        // Starts one past the terminator and stops at the first changed byte, so one overrun does
        // not report dozens of failures.
        for (std::size_t i = row.expected.size() + 1; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '~') << i;
        if (row.oracle) {
            char reference[64];
            row.oracle(reference, sizeof reference);
            EXPECT_STREQ(buffer, reference);
        }
    }
    SetTextLanguage(kEn);
}

// Stands in for a caller that has its own variable arguments and passes them on as a list. No
// capacity is passed, so the buffer must be large enough for the whole result.
std::uint32_t ViaList(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::uint32_t count = FormatStringUnboundedV(buffer, format, args);
    va_end(args);
    return count;
}

TEST(Formatter, ListFrontEndMatches) {
    char buffer[32];
    EXPECT_EQ(ViaList(buffer, "%s=%03d", "hp", 7), 6u);
    EXPECT_STREQ(buffer, "hp=007");
}

} // namespace
