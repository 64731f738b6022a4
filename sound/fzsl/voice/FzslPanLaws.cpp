/*
 * Computes speaker levels for a mono voice from a pan position or a speaker mask. The pan
 * functions build on FzslConstantPowerPan, and the two with a depth axis share PanLawsRearAndLfe
 * and differ only in how they spread the front part.
 */
#include "sound/fzsl/voice/FzslPanLaws.h"

#include <cmath>
#include <cstring>

namespace fzsl {

// The squares of the two gains add up to 1: x = -1 gives (1, 0), 0 gives about (0.707, 0.707). x
// is not clamped, and beyond the range a gain turns negative.
SFzslPanGains FzslConstantPowerPan(float x) {
    const float a = (x + 1.0f) * kFzslQuarterPi;
    return SFzslPanGains{std::cos(a), std::sin(a)};
}

void FzslPanMatrix(float x, float* m, SFzslPanGains* gains) {
    *gains = FzslConstantPowerPan(x);
    std::memset(m, 0, 8 * sizeof(float));
    m[kFzslFL] = gains->left;
    m[kFzslFR] = gains->right;
}

namespace {

// Fills every row except FL, FR and FC, which the caller must set. At y = -1 all is in front, at 1
// all is in the side pair, at 0 each gets 0.707.
void PanLawsRearAndLfe(float y, float lfeLevel, const SFzslPanGains& g, float* m, float* front) {
    const float b = (y + 1.0f) * kFzslQuarterPi;
    *front = std::cos(b);
    const float rear = std::sin(b);
    m[kFzslLFE] = lfeLevel;
    m[kFzslSL] = rear * g.left;
    m[kFzslSR] = rear * g.right;
    m[kFzslBL] = 0.0f;
    m[kFzslBR] = 0.0f;
}

} // namespace

void FzslPan3DMatrix(float x, float y, bool centreMode, float lfeLevel, float* m, SFzslPanGains* gains) {
    *gains = FzslConstantPowerPan(x);
    float front;
    PanLawsRearAndLfe(y, lfeLevel, *gains, m, &front);
    if (!centreMode) {
        m[kFzslFL] = front * gains->left;
        m[kFzslFR] = front * gains->right;
        m[kFzslFC] = 0.0f;
    } else if (x > 0.0f) {
        m[kFzslFL] = 0.0f;
        m[kFzslFR] = std::sin(x * kFzslHalfPi) * front;
        m[kFzslFC] = std::cos(x * kFzslHalfPi) * front;
    } else {
        // Both branches meet at x = 0 with everything in the centre; at x = -1 everything is in
        // FL.
        const float c = (x + 1.0f) * kFzslHalfPi;
        m[kFzslFL] = std::cos(c) * front;
        m[kFzslFR] = 0.0f;
        m[kFzslFC] = std::sin(c) * front;
    }
}

void FzslPanSpreadMatrix(float x, float y, float w, float lfeLevel, float* m, SFzslPanGains* gains) {
    *gains = FzslConstantPowerPan(x);
    float front;
    PanLawsRearAndLfe(y, lfeLevel, *gains, m, &front);
    // Blends the plain pair and the centre fold with their squares adding up to the square of
    // front. For x = 0 and w = 0.5, FL and FR get 0.5 and FC 0.707 of it, as 0.25 + 0.25 + 0.5 =
    // 1.
    const float cw = std::cos(w * kFzslHalfPi), sw = std::sin(w * kFzslHalfPi);
    if (w <= 0.0f) {
        m[kFzslFL] = front * gains->left;
        m[kFzslFR] = front * gains->right;
        m[kFzslFC] = 0.0f;
    } else if (x > 0.0f) {
        const float p = std::cos(x * kFzslHalfPi), q = std::sin(x * kFzslHalfPi);
        if (w >= 1.0f) {
            m[kFzslFL] = 0.0f;
            m[kFzslFC] = p * front;
            m[kFzslFR] = q * front;
        } else {
            m[kFzslFL] = front * gains->left * cw;
            m[kFzslFC] = p * front * sw;
            m[kFzslFR] = std::sqrt((sw * q) * (sw * q) + (cw * gains->right) * (cw * gains->right)) * front;
        }
    } else {
        const float c = (x + 1.0f) * kFzslHalfPi;
        const float p = std::cos(c), q = std::sin(c);
        if (w >= 1.0f) {
            m[kFzslFL] = p * front;
            m[kFzslFC] = q * front;
            m[kFzslFR] = 0.0f;
        } else {
            m[kFzslFR] = front * gains->right * cw;
            m[kFzslFC] = q * front * sw;
            m[kFzslFL] = std::sqrt((sw * p) * (sw * p) + (cw * gains->left) * (cw * gains->left)) * front;
        }
    }
}

// A mask with several bits, such as 0x3, returns false with the matrix zeroed and gains untouched.
bool FzslChannelMaskMatrix(std::uint32_t mask, float lfeLevel, float* m, SFzslPanGains* gains) {
    std::memset(m, 0, 8 * sizeof(float));
    switch (mask) {
        case 0x1: m[kFzslFL] = 1; *gains = {1, 0}; return true;
        case 0x2: m[kFzslFR] = 1; *gains = {0, 1}; return true;
        case 0x4: m[kFzslFC] = 1; *gains = {kFzslInvSqrt2, kFzslInvSqrt2}; return true;
        case 0x8: m[kFzslLFE] = lfeLevel; *gains = {0, 0}; return true;
        case 0x10: m[kFzslBL] = 1; *gains = {1, 0}; return true;
        case 0x20: m[kFzslBR] = 1; *gains = {0, 1}; return true;
        case 0x200: m[kFzslSL] = 1; *gains = {1, 0}; return true;
        case 0x400: m[kFzslSR] = 1; *gains = {0, 1}; return true;
        default: return false;
    }
}

} // namespace fzsl
