/*
 * Runs FormatGameText over a table of formats and typed arguments: where conversions and arguments
 * agree the text is filled in, otherwise the format string itself comes out unchanged. A second
 * test gives it buffers that are too short, and a null format, and expects a terminated text each
 * time.
 */
#include "source/system/CheckedFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CheckedFormat, FormatsMatchingTextsAndPrintsMismatchesPlain) {
    struct Case {
        const char* format;
        std::initializer_list<FormatArg> args;
        const char* expected;
    };
    const Case cases[] = {
        {"%d apples", {FormatArg::Int(3)}, "3 apples"},
        {"%s has %u stones", {FormatArg::Text("Aren"), FormatArg::Unsigned(5)}, "Aren has 5 stones"},
        {"100%% and %d", {FormatArg::Int(-2)}, "100% and -2"},
        {"[%*d]", {FormatArg::Int(4), FormatArg::Int(7)}, "[   7]"},
        {"[%-5s]", {FormatArg::Text("ab")}, "[ab   ]"},
        {"plain", {FormatArg::Int(1)}, "plain"}, // unused arguments are no mismatch
        {"%u", {FormatArg::Int(9)}, "9"},        // numbers of either signedness
        // Mismatches: the text as it stands.
        {"%s wins", {FormatArg::Int(3)}, "%s wins"},
        {"%d and %d", {FormatArg::Int(1)}, "%d and %d"},
        {"%d", {FormatArg::Text("x")}, "%d"},
        {"%*d", {FormatArg::Int(3)}, "%*d"},
    };
    for (const Case& c : cases) {
        char out[64];
        FormatGameText(out, sizeof out, c.format, c.args);
        EXPECT_STREQ(out, c.expected) << c.format;
    }
}

TEST(CheckedFormat, StaysWithinTheBuffer) {
    char out[6];
    // Five characters and the terminator fill the six bytes. The result counts what was stored, 5,
    // not the 9 characters the whole text would need.
    EXPECT_EQ(FormatGameText(out, sizeof out, "%s!", {FormatArg::Text("abcdefgh")}), 5u);
    EXPECT_STREQ(out, "abcde");
    char plain[4];
    // An integer for %s is a mismatch, so the format is copied, cut to three characters.
    FormatGameText(plain, sizeof plain, "%s%s%s", {FormatArg::Int(1)});
    EXPECT_STREQ(plain, "%s%");
    char empty[4] = "zz";
    FormatGameText(empty, sizeof empty, nullptr, {});
    EXPECT_STREQ(empty, "");
}

} // namespace
