#pragma once
// Second-order filter designs on the fixed 48 kHz mixing rate, and the coefficient
// record the filter effects run with.
#include <cstdint>

namespace fzsl {

// y = b0 x + b1 x[-1] + b2 x[-2] + c1 y[-1] + c2 y[-2]; valid 0 means bypass.
struct SFzslBiquadCoefficients {
    std::uint32_t valid;
    float b0, b1, b2;
    float c1, c2;
};
static_assert(sizeof(SFzslBiquadCoefficients) == 24);

enum EFzslFilterType : std::uint32_t {
    kFzslFilterPassThrough = 0,
    kFzslFilterLowPass = 1,
    kFzslFilterHighPass = 2,
    kFzslFilterBandPassGain = 3,
    kFzslFilterBandPass = 4,
    kFzslFilterNotch = 5,
    kFzslFilterLowShelf = 6,
    kFzslFilterHighShelf = 7,
    kFzslFilterPeaking = 8,
    kFzslFilterLowPass1 = 9,
    kFzslFilterHighPass1 = 10,
    kFzslFilterAllPass = 11,
    kFzslFilterLowPassTrim = 12,
    kFzslFilterBandPassQ = 13,
    kFzslFilterLowShelfQ = 14,
    kFzslFilterHighShelfQ = 15,
};

struct SFzslFilterParams {
    std::uint32_t type;
    float frequency;  // Hz
    float q;
    float gain;       // linear
};

// A caller's filter description: a known type, and the frequency, quality and gain
// that type uses within their ranges.
bool FzslFilterParamsValid(const SFzslFilterParams& d);

inline constexpr float kFzslHzToNormalised = 2.0833333e-5f;  // 1 / 48000
inline constexpr float kFzslMaxNormalised = 0.49979165f;
inline constexpr float kFzslButterworthQ = 0.70710677f;

// Designs the filter; false (and *out untouched) when a used field is out of range.
bool FzslDesignFilter(const SFzslFilterParams& params, SFzslBiquadCoefficients* out);
// The same by normalised frequency (cycles per sample).
bool FzslDesignNormalised(std::uint32_t type, float normalisedFrequency, float q, float gain,
                          SFzslBiquadCoefficients* out);
// Raw coefficients of a design normalised to a0 = 1.
SFzslBiquadCoefficients FzslRawCoefficients(float b0, float b1, float b2, float a1, float a2);
// The bypass record: not valid, b0 = 1.
SFzslBiquadCoefficients FzslBypassCoefficients();

} // namespace fzsl
