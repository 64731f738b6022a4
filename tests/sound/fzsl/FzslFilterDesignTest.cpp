/*
 * Designs filters of each type and checks their frequency response at telling points, then probes
 * the accepted parameter ranges and the sign rule for raw coefficients. DesignMagnitude evaluates
 * the transfer function straight from a record, so the response test depends on the coefficients
 * alone and runs no audio. All designs assume a rate of 48 kHz, which makes 24000 Hz the highest
 * frequency.
 */
#include "sound/fzsl/fx/FzslFilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using namespace fzsl;

// |H| of the record at frequency hz on the 48 kHz rate.
double DesignMagnitude(const SFzslBiquadCoefficients& c, double hz) {
    // w is the angle per sample: 0 Hz gives 0, and 24000 Hz gives pi, where z1 is -1 and z2 is 1.
    const double w = 2.0 * 3.14159265358979323846 * hz / 48000.0;
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
    const std::complex<double> num = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2;
    // The feedback terms are subtracted because the record stores them already negated, ready to
    // be added in the recursion. Plus signs here would measure a different filter.
    const std::complex<double> den = 1.0 - double(c.c1) * z1 - double(c.c2) * z2;
    return std::abs(num / den);
}

TEST(FzslFilterDesign, ResponsesMatchTheirKinds) {
    const double halfPower = std::sqrt(0.5);
    // Each row probes where the answer is known in advance: 0 Hz, 24000 Hz, or the design
    // frequency itself. Gains are linear, so type 8 with gain 4 must read 4 at its centre and
    // about 1 far away at 20000 Hz. Type 0 has no tolerance and must read exactly 1. Type 12
    // lowers its level at 0 Hz for Q 2.8 but not for Q 0.5.
    struct Case {
        std::uint32_t type;
        float hz, q, gain;
        double probeHz, expected, tolerance;
    } cases[] = {
        {0, 1000, 0, 0, 5000, 1.0, 0.0},
        {1, 1000, 0.70710677f, 0, 1000, halfPower, 1e-4},
        {1, 1000, 0.70710677f, 0, 0, 1.0, 1e-5},
        {2, 1000, 0.70710677f, 0, 1000, halfPower, 1e-4},
        {2, 1000, 0.70710677f, 0, 24000, 1.0, 1e-5},
        {3, 2000, 0, 2.0f, 2000, 2.0, 1e-4},
        {4, 2000, 3.0f, 0, 2000, 1.0, 1e-4},
        {5, 1000, 1.0f, 0, 1000, 0.0, 1e-3},
        {5, 1000, 1.0f, 0, 0, 1.0, 1e-5},
        {6, 200, 0, 4.0f, 0, 4.0, 1e-3},
        {6, 200, 0, 4.0f, 24000, 1.0, 1e-3},
        {7, 5000, 0, 0.25f, 24000, 0.25, 1e-4},
        {7, 5000, 0, 0.25f, 0, 1.0, 1e-4},
        {8, 1000, 1.0f, 4.0f, 1000, 4.0, 1e-3},
        {8, 1000, 1.0f, 4.0f, 20000, 1.0, 1e-2},
        {9, 3000, 0, 0, 0, 1.0, 1e-5},
        {9, 3000, 0, 0, 3000, halfPower, 1e-4},
        {10, 3000, 0, 0, 24000, 1.0, 1e-5},
        {10, 3000, 0, 0, 3000, halfPower, 1e-4},
        {11, 1000, 2.0f, 0, 200, 1.0, 1e-5},
        {11, 1000, 2.0f, 0, 1000, 1.0, 1e-5},
        {11, 1000, 2.0f, 0, 9000, 1.0, 1e-5},
        {12, 1000, 2.8f, 0, 0, halfPower, 1e-4},  // (2.8 / 0.7) ^ (1/4) = sqrt(2)
        {12, 1000, 0.5f, 0, 0, 1.0, 1e-5},
        {13, 2000, 3.0f, 0, 2000, 3.0, 1e-3},
        {14, 200, 1.0f, 9.0f, 0, 9.0, 3e-3},
        {15, 5000, 1.0f, 0.5f, 24000, 0.5, 1e-4},
    };
    for (const Case& c : cases) {
        SFzslBiquadCoefficients r{};
        ASSERT_TRUE(FzslDesignFilter(SFzslFilterParams{c.type, c.hz, c.q, c.gain}, &r)) << c.type;
        EXPECT_EQ(r.valid, 1u);
        EXPECT_NEAR(DesignMagnitude(r, c.probeHz), c.expected, c.tolerance) << "type " << c.type << " at " << c.probeHz;
    }
}

TEST(FzslFilterDesign, RangesAreCheckedBeforeAnythingIsWritten) {
    // The rows sit on or near the limits: 24000 Hz passes and 24001 fails, gain 10 passes and 10.5
    // fails for type 8. Gain 0 is refused by types 3 and 8 but accepted by type 6, and 16 is no
    // known type. NAN is refused for frequency and Q.
    struct Case {
        std::uint32_t type;
        float hz, q, gain;
        bool ok;
    } cases[] = {
        {1, 23990, 0.7f, 0, true},  {1, 24000, 0.7f, 0, true},  {1, 24001, 0.7f, 0, false},
        {1, 0, 0.7f, 0, false},     {1, -10, 0.7f, 0, false},   {1, NAN, 0.7f, 0, false},
        {1, 1000, 0.04f, 0, false}, {1, 1000, 20.0f, 0, true},  {1, 1000, NAN, 0, false},
        {8, 1000, 1, 10.0f, true},  {8, 1000, 1, 10.5f, false}, {8, 1000, 1, 0.0f, false},
        {3, 1000, 0, 0.0f, false},  {6, 1000, 0, 0.0f, true},   {16, 1000, 1, 1, false},
        {9, 1000, 0.0f, 99.0f, true},  // first-order kinds ignore Q and gain
    };
    for (const Case& c : cases) {
        // The record is prefilled with 7, which a design would replace with valid 1, so a refused
        // call that still touched the flag would show.
        SFzslBiquadCoefficients r{7, 7, 7, 7, 7, 7};
        EXPECT_EQ(FzslDesignFilter(SFzslFilterParams{c.type, c.hz, c.q, c.gain}, &r), c.ok)
            << c.type << " " << c.hz << " " << c.q << " " << c.gain;
        if (!c.ok) {
            EXPECT_EQ(r.valid, 7u);
        }
    }
    // Just below Nyquist everything is designed at the same clamped frequency.
    SFzslBiquadCoefficients a{}, b{};
    ASSERT_TRUE(FzslDesignFilter(SFzslFilterParams{1, 23990, 0.7f, 0}, &a));
    ASSERT_TRUE(FzslDesignFilter(SFzslFilterParams{1, 24000, 0.7f, 0}, &b));
    // Equality is exact, not approximate: 23990 and 24000 Hz must end up as the same design
    // frequency before any coefficient is computed.
    EXPECT_EQ(a.b0, b.b0);
    EXPECT_EQ(a.c1, b.c1);
    EXPECT_EQ(a.c2, b.c2);
}

TEST(FzslFilterDesign, RawCoefficientsNegateTheFeedback) {
    // Feedback is given in the usual form with plus signs in the denominator, so -0.75 is stored
    // as 0.75 and 0.0625 as -0.0625, while the b terms are copied. These fractions are exact in
    // binary, which allows comparing with EXPECT_EQ.
    const SFzslBiquadCoefficients r = FzslRawCoefficients(0.5f, 0.25f, 0.125f, -0.75f, 0.0625f);
    EXPECT_EQ(r.valid, 1u);
    EXPECT_EQ(r.b0, 0.5f);
    EXPECT_EQ(r.b2, 0.125f);
    EXPECT_EQ(r.c1, 0.75f);
    EXPECT_EQ(r.c2, -0.0625f);
}

} // namespace
