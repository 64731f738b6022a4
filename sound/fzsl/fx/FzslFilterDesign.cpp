/*
 * Turns a filter type, frequency, quality and gain into the five coefficients of a biquad.
 * FzslDesignFilter converts Hz to cycles per sample and hands over to FzslDesignNormalised, which
 * checks the fields the type uses, computes in double precision and writes the result divided by
 * a0. FzslFilterParamsValid is a separate and stricter check for callers' descriptions. No state
 * is kept between calls.
 */
#include "sound/fzsl/fx/FzslFilterDesign.h"

#include <cmath>

namespace fzsl {

namespace {

// "in lo..hi" refuses NaN as well.
bool FilterDesignInRange(float v, float lo, float hi) { return v >= lo && v <= hi; }

// Must agree with the usesQ list in FzslFilterParamsValid, which spells out the same types by
// number.
bool FilterTypeUsesQ(std::uint32_t type) {
    switch (type) {
        case kFzslFilterLowPass:
        case kFzslFilterHighPass:
        case kFzslFilterBandPass:
        case kFzslFilterNotch:
        case kFzslFilterPeaking:
        case kFzslFilterAllPass:
        case kFzslFilterLowPassTrim:
        case kFzslFilterBandPassQ:
        case kFzslFilterLowShelfQ:
        case kFzslFilterHighShelfQ: return true;
        default: return false;
    }
}

bool FilterTypeUsesGain(std::uint32_t type) {
    switch (type) {
        case kFzslFilterBandPassGain:
        case kFzslFilterLowShelf:
        case kFzslFilterHighShelf:
        case kFzslFilterPeaking:
        case kFzslFilterLowShelfQ:
        case kFzslFilterHighShelfQ: return true;
        default: return false;
    }
}

} // namespace

// The feedback signs flip because the filter adds c1 and c2 terms, while the usual a1 and a2 form
// subtracts them.
SFzslBiquadCoefficients FzslRawCoefficients(float b0, float b1, float b2, float a1, float a2) {
    return SFzslBiquadCoefficients{1u, b0, b1, b2, -a1, -a2};
}

SFzslBiquadCoefficients FzslBypassCoefficients() { return SFzslBiquadCoefficients{0u, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}; }

bool FzslDesignFilter(const SFzslFilterParams& params, SFzslBiquadCoefficients* out) {
    // For example, 1000 Hz becomes about 0.0208 cycles per sample.
    return FzslDesignNormalised(params.type, params.frequency * kFzslHzToNormalised, params.q, params.gain, out);
}

bool FzslDesignNormalised(std::uint32_t type, float f, float q, float gain, SFzslBiquadCoefficients* out) {
    if (type > kFzslFilterHighShelfQ || !out) return false;
    if (type != kFzslFilterPassThrough) {
        // Just below Nyquist the designs still hold; at and above it they fold over.
        if (f > kFzslMaxNormalised && f <= 0.5f) f = kFzslMaxNormalised;
        // Written as a negated range so that NaN is refused too.
        if (!(f > 0.0f && f < 0.5f)) return false;
    }
    if (FilterTypeUsesQ(type) && !FilterDesignInRange(q, 0.05f, 20.0f)) return false;
    if (FilterTypeUsesGain(type) && !FilterDesignInRange(gain, 0.0f, 10.0f)) return false;
    // Gain 0 divides by zero in these two (sqrt(gain) is a denominator).
    if ((type == kFzslFilterBandPassGain || type == kFzslFilterPeaking) && gain == 0.0f) return false;

    // Double precision keeps 1 - cos(w0) meaningful for low cut-offs.
    const double w0 = 2.0 * 3.14159265358979323846 * f;
    const double cs = std::cos(w0);
    const double sn = std::sin(w0);
    // For types that do not use q or gain, alpha and a may come from unchecked values, but their
    // branches do not read them. A type that starts to use either must also be added to the lists
    // above.
    const double alpha = sn / (2.0 * q);
    // The shelf and peaking formulas apply a twice, so the square root makes the full boost equal
    // the linear gain: gain 4 gives a = 2.
    const double a = std::sqrt(static_cast<double>(gain));
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    auto secondOrderDenominator = [&](double al) {
        a0 = 1 + al;
        a1 = -2 * cs;
        a2 = 1 - al;
    };
    // Reaches the full gain at 0 Hz and 1 at Nyquist. At 0 Hz the numerator sums to 4 * a * a * (1
    // - cs) and the denominator to 4 * (1 - cs), which leaves a * a = gain.
    auto lowShelf = [&](double shelfQ) {
        const double beta = 2 * std::sqrt(a) * (sn / (2 * shelfQ));
        b0 = a * ((a + 1) - (a - 1) * cs + beta);
        b1 = 2 * a * ((a - 1) - (a + 1) * cs);
        b2 = a * ((a + 1) - (a - 1) * cs - beta);
        a0 = (a + 1) + (a - 1) * cs + beta;
        a1 = -2 * ((a - 1) + (a + 1) * cs);
        a2 = (a + 1) + (a - 1) * cs - beta;
    };
    // Mirror image of lowShelf, with the sign of the cosine terms swapped: 1 at 0 Hz and the full
    // gain at Nyquist.
    auto highShelf = [&](double shelfQ) {
        const double beta = 2 * std::sqrt(a) * (sn / (2 * shelfQ));
        b0 = a * ((a + 1) + (a - 1) * cs + beta);
        b1 = -2 * a * ((a - 1) + (a + 1) * cs);
        b2 = a * ((a + 1) + (a - 1) * cs - beta);
        a0 = (a + 1) - (a - 1) * cs + beta;
        a1 = 2 * ((a - 1) - (a + 1) * cs);
        a2 = (a + 1) - (a - 1) * cs - beta;
    };
    switch (type) {
        case kFzslFilterPassThrough: break;
        case kFzslFilterLowPass:
        case kFzslFilterLowPassTrim:
            b0 = (1 - cs) / 2;
            b1 = 1 - cs;
            b2 = (1 - cs) / 2;
            secondOrderDenominator(alpha);
            if (type == kFzslFilterLowPassTrim && q > kFzslButterworthQ) {
                // Lowers the whole filter as the resonance grows: q = 2.8 gives 1 / sqrt(sqrt(4)),
                // about 0.71. At the Butterworth value the factor is almost 1, so the step into
                // this branch is tiny.
                const double trim = 1.0 / std::sqrt(std::sqrt(q / 0.7));
                b0 *= trim;
                b1 *= trim;
                b2 *= trim;
            }
            break;
        case kFzslFilterHighPass:
            b0 = (1 + cs) / 2;
            b1 = -(1 + cs);
            b2 = (1 + cs) / 2;
            secondOrderDenominator(alpha);
            break;
        case kFzslFilterBandPassGain: {
            // The gain sets the width as well, since a stands where q would: gain 4 gives a
            // quality of 2 and a centre level of 4.
            const double alphaG = sn / (2 * a);
            b0 = gain * alphaG;
            b1 = 0;
            b2 = -gain * alphaG;
            secondOrderDenominator(alphaG);
            break;
        }
        case kFzslFilterBandPass:
            b0 = alpha;
            b1 = 0;
            b2 = -alpha;
            secondOrderDenominator(alpha);
            break;
        case kFzslFilterNotch:
            b0 = 1;
            b1 = -2 * cs;
            b2 = 1;
            secondOrderDenominator(alpha);
            break;
        case kFzslFilterLowShelf: lowShelf(kFzslButterworthQ); break;
        case kFzslFilterHighShelf: highShelf(kFzslButterworthQ); break;
        case kFzslFilterPeaking:
            // At the centre frequency the response is (alpha * a) / (alpha / a) = gain, while 0 Hz
            // and Nyquist stay at 1.
            b0 = 1 + alpha * a;
            b1 = -2 * cs;
            b2 = 1 - alpha * a;
            a0 = 1 + alpha / a;
            a1 = -2 * cs;
            a2 = 1 - alpha / a;
            break;
        case kFzslFilterLowPass1:
        case kFzslFilterHighPass1:
            if (type == kFzslFilterLowPass1) {
                b0 = sn;
                b1 = sn;
            } else {
                b0 = 1 + cs;
                b1 = -(1 + cs);
            }
            b2 = 0;
            // First-order designs scaled by 1 + cs, which avoids a tangent. The zero b2 and a2 let
            // them run as ordinary biquads.
            a0 = 1 + cs + sn;
            a1 = -(1 + cs - sn);
            a2 = 0;
            break;
        case kFzslFilterAllPass:
            // The numerator is the denominator in reverse order, so only the phase changes and not
            // the level.
            b0 = 1 - alpha;
            b1 = -2 * cs;
            b2 = 1 + alpha;
            secondOrderDenominator(alpha);
            break;
        case kFzslFilterBandPassQ:
            // Equals q * alpha, so the centre level is q here, where kFzslFilterBandPass has 1.
            b0 = sn / 2;
            b1 = 0;
            b2 = -sn / 2;
            secondOrderDenominator(alpha);
            break;
        case kFzslFilterLowShelfQ: lowShelf(q); break;
        case kFzslFilterHighShelfQ: highShelf(q); break;
        default: return false;
    }
    // Written only after all checks have passed. Pass-through also gets valid 1 with b0 = 1, so it
    // runs as a real filter and keeps its history, unlike the bypass record.
    out->valid = 1;
    out->b0 = static_cast<float>(b0 / a0);
    out->b1 = static_cast<float>(b1 / a0);
    out->b2 = static_cast<float>(b2 / a0);
    out->c1 = static_cast<float>(-a1 / a0);
    out->c2 = static_cast<float>(-a2 / a0);
    return true;
}

// The ranges lie inside those of FzslDesignNormalised, so a description accepted here is also
// accepted by the design. Fields the type does not use are ignored, and NaN in a used field is
// refused.
bool FzslFilterParamsValid(const SFzslFilterParams& d) {
    if (d.type > 15) return false;
    const std::uint32_t t = d.type;
    const bool usesQ = t == 1 || t == 2 || t == 4 || t == 5 || t == 8 || t == 11 || t == 12 || t == 13 || t == 14 || t == 15;
    const bool usesGain = t == 3 || t == 6 || t == 7 || t == 8 || t == 14 || t == 15;
    const auto within = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    return (t == 0 || within(d.frequency, 20.0f, 20000.0f)) && (!usesQ || within(d.q, 0.5f, 10.0f)) &&
           (!usesGain || within(d.gain, 0.1f, 10.0f));
}

} // namespace fzsl
