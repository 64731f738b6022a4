/*
 * Checks how bounded number types behave at and past their limits. Integer cases are table rows: a
 * callable builds a fresh value, works on it and hands back one result, which a loop compares with
 * the expected number. Types with fixed limits and types that carry their own minimum and maximum
 * have separate tables, while float ranges are compared directly and exactly. No state passes
 * between rows, so their order does not matter.
 */
#include "game/main/BoundedValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace {

// Results are widened to 64 bits so that flags and integers of different widths share one table.
// The brace form std::int64_t{...} rejects a narrowing conversion at compile time.
struct SBoundedCase {
    const char* name;
    std::function<std::int64_t()> run;
    std::int64_t expected;
};

TEST(BoundedValuesTest, ClampedInstancesKeepTheirLimits) {
    // Some rows separate a call's answer from what is stored: Set(12) answers the top limit 9999,
    // and ++ at 9999 answers 10000 while 9999 stays stored. The plain 16-bit type wraps on ++ and
    // --, yet its Add saturates: 65000 + 1000 = 66000 is stored as 65535.
    const SBoundedCase cases[] = {
        {"level default reads 0", [] { return std::int64_t{CLevelValue().Get()}; }, 0},
        {"level 0 gives 1", [] { return std::int64_t{CLevelValue(0).Get()}; }, 1},
        {"level -7 gives 1", [] { return std::int64_t{CLevelValue(-7).Get()}; }, 1},
        {"level 100 gives 99", [] { return std::int64_t{CLevelValue(100).Get()}; }, 99},
        {"level 0 is not valid", [] { return std::int64_t{CLevelValue().IsValid()}; }, 0},
        {"level 50 is valid", [] { return std::int64_t{CLevelValue(50).IsValid()}; }, 1},
        {"level min", [] { return std::int64_t{CLevelValue::Min()}; }, 1},
        {"stat set answers 9999", [] { CStatValue v; return std::int64_t{v.Set(12)}; }, 9999},
        {"stat negative set gives 0", [] { CStatValue v; v.Set(-3); return std::int64_t{v.Get()}; }, 0},
        {"short count set answers 999", [] { CShortCountValue v; return std::int64_t{v.Set(5000)}; }, 999},
        {"money 999999 + 1", [] { CMoneyValue v(999999); v.Add(1); return std::int64_t{v.Get()}; }, 999999},
        {"money 3 - 5", [] { CMoneyValue v(3); v.Add(-5); return std::int64_t{v.Get()}; }, 0},
        {"money 999000 + 0x7FFFFFFF", [] { CMoneyValue v(999000); v.Add(0x7FFFFFFF); return std::int64_t{v.Get()}; }, 999999},
        {"money most negative add", [] { CMoneyValue v(500); v.Add(INT_MIN); return std::int64_t{v.Get()}; }, 0},
        {"money -= most negative", [] { CMoneyValue v(500); v -= INT_MIN; return std::int64_t{v.Get()}; }, 999999},
        {"money negative input", [] { return std::int64_t{CMoneyValue(-1).Get()}; }, 0},
        {"medals 998 += 5", [] { CMedalValue v(998); v += 5; return std::int64_t{v.Get()}; }, 999},
        {"duration 181", [] { return std::int64_t{CDurationValue(181).Get()}; }, 180},
        {"large count top", [] { return std::int64_t{CLargeCountValue(INT_MAX).Get()}; }, 9999999},
        {"long timer top", [] { return std::int64_t{CLongTimerValue(INT_MAX).Get()}; }, 1892160000},
        {"open count unsigned input", [] { return std::int64_t{COpenCountValue(0xFFFFFFFFu).Get()}; }, 0x7FFFFFFE},
        {"open count add saturates", [] { COpenCountValue v(0x7FFFFFF0u); v.Add(0x7FFFFFFF); return std::int64_t{v.Get()}; }, 0x7FFFFFFE},
        {"open count larger negative", [] { COpenCountValue v(10u); v.Add(-11); return std::int64_t{v.Get()}; }, 0},
        {"open count set answers max", [] { COpenCountValue v; return std::int64_t{v.Set(1u)}; }, 0x7FFFFFFE},
        {"++ stat at 9999 stays", [] { CStatValue v(9999); ++v; return std::int64_t{v.Get()}; }, 9999},
        {"++ stat at 9999 answers 10000", [] { CStatValue v(9999); return ++v; }, 10000},
        {"++ short count at 999", [] { CShortCountValue v(999); ++v; return std::int64_t{v.Get()}; }, 999},
        {"++ plain 16-bit at 65535 wraps", [] { CPlainU16Value v(65535); ++v; return std::int64_t{v.Get()}; }, 0},
        {"-- plain 16-bit at 0 wraps", [] { CPlainU16Value v(0); --v; return std::int64_t{v.Get()}; }, 65535},
        {"plain 16-bit add saturates", [] { CPlainU16Value v(65000); v.Add(1000); return std::int64_t{v.Get()}; }, 65535},
    };
    for (const SBoundedCase& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(BoundedValuesTest, SevenDigitCopyClampsTheSignedReading) {
    // Starts at -1, which matches neither expected result, so a call that wrote nothing would
    // fail. Both inputs fit in seven digits and come through unchanged.
    std::int32_t out = -1;
    ClampToSevenDigits(CLargeCountValue(1234), &out);
    EXPECT_EQ(out, 1234);
    ClampToSevenDigits(CLargeCountValue(9999999), &out);
    EXPECT_EQ(out, 9999999);
}

TEST(BoundedValuesTest, RangedInstancesKeepMinimumValueMaximum) {
    // Limits are capped too: Init(5000, 0, 20000) ends with maximum 9999 and value 5000. If the
    // limits cross, the maximum wins, so 5 in the range 50 to 20 becomes 20. Set answers its input
    // with just the minimum applied (5000 stays 5000, 3 becomes 10), while the stored value obeys
    // both limits.
    const SBoundedCase cases[] = {
        {"stat range default max", [] { return std::int64_t{CStatRange().GetMax()}; }, 9999},
        {"Init(5000, 0, 20000) max", [] { CStatRange r; r.Init(5000, 0, 20000); return std::int64_t{r.GetMax()}; }, 9999},
        {"Init(5000, 0, 20000) value", [] { CStatRange r; r.Init(5000, 0, 20000); return std::int64_t{r.Get()}; }, 5000},
        {"then SetMax(100)", [] { CStatRange r; r.Init(5000, 0, 20000); r.SetMax(100); return std::int64_t{r.Get()}; }, 100},
        {"SetMin re-clamps", [] { CShortRange r(5, 0, 999); r.SetMin(40); return std::int64_t{r.Get()}; }, 40},
        {"min above max gives max", [] { CShortRange r(5, 50, 20); return std::int64_t{r.Get()}; }, 20},
        {"integer Set answers unclamped", [] { CStatRange r(0, 10, 100); return std::int64_t{r.Set(5000)}; }, 5000},
        {"integer Set answers raised to min", [] { CStatRange r(0, 10, 100); return std::int64_t{r.Set(3)}; }, 10},
        {"integer Set stores clamped", [] { CStatRange r(0, 10, 100); r.Set(5000); return std::int64_t{r.Get()}; }, 100},
        {"add stops at max", [] { CCounterRange r(90, 0, 100); r.Add(50); return std::int64_t{r.Get()}; }, 100},
        {"add stops at min", [] { CCounterRange r(7, 5, 100); r.Add(-50); return std::int64_t{r.Get()}; }, 5},
        {"most negative add gives min", [] { CCounterRange r(7, 5, 100); r.Add(INT64_MIN / 2); return std::int64_t{r.Get()}; }, 5},
        {"counter cap", [] { return std::int64_t{CCounterRange(0, 0, 0xFFFFFFFF).GetMax()}; }, 0x7FFFFFFF},
        {"++ at max", [] { CShortRange r(999, 0, 999); return std::int64_t{++r}; }, 999},
        {"Dec answers new value", [] { CShortRange r(10, 0, 999); return std::int64_t{r.Dec()}; }, 9},
        {"Dec at min", [] { CShortRange r(3, 3, 999); return std::int64_t{r.Dec()}; }, 3},
    };
    for (const SBoundedCase& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(BoundedValuesTest, FloatRangesRaiseTheMinimumAndGiveRatios) {
    // The minimum of -20 is raised to 0 and the ratio is 50 / 100 = 0.5. The zero-width range 7 to
    // 7 answers 0, where a plain division would give 0 / 0, a NaN.
    CHitPointRange hp(50.0f, -20.0f, 100.0f);
    EXPECT_EQ(hp.GetMin(), 0.0f);
    EXPECT_EQ(hp.GetRatio(), 0.5f);
    EXPECT_EQ(CHitPointRange(7.0f, 7.0f, 7.0f).GetRatio(), 0.0f);
    EXPECT_EQ(CHitPointRange(1.0f, 0.0f, 5e6f).GetMax(), 999999.0f);
    EXPECT_EQ(CMagicPointRange().GetMax(), 999.0f);

    CMagicPointRange mp(10.0f, 0.0f, 100.0f);
    mp.Add(1000);  // an integer amount, converted first
    EXPECT_EQ(mp.Get(), 100.0f);
    mp.Add(-250.5f);
    EXPECT_EQ(mp.Get(), 0.0f);
    mp.Add(2.5f);
    EXPECT_EQ(mp.Get(), 2.5f);
    // A NaN amount must leave the value alone: once stored, it would turn every later sum into NaN
    // as well.
    mp.Add(std::nanf(""));
    EXPECT_EQ(mp.Get(), 2.5f);
    mp.SetMin(-4.0f);
    EXPECT_EQ(mp.GetMin(), 0.0f);
}

} // namespace
