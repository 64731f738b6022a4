#pragma once
// Pan laws shared by the voice cores: a pan position becomes the eight speaker levels
// of a mono voice (rows FL, FR, FC, LFE, SL, SR, BL, BR).
#include <cstdint>

namespace fzsl {

enum EFzslSpeaker : std::uint32_t {
    kFzslFL = 0, kFzslFR = 1, kFzslFC = 2, kFzslLFE = 3, kFzslSL = 4, kFzslSR = 5, kFzslBL = 6, kFzslBR = 7,
};

inline constexpr float kFzslQuarterPi = 0.7853982f;
inline constexpr float kFzslHalfPi = 1.5707964f;
inline constexpr float kFzslInvSqrt2 = 0.70710677f;

struct SFzslPanGains {
    float left, right;
};

// Constant power: x -1 (left) .. 1 (right).
SFzslPanGains FzslConstantPowerPan(float x);
// Stereo only: {gainL, gainR, 0, ...}.
void FzslPanMatrix(float x, float* matrix8, SFzslPanGains* gains);
// x left-right, y front (-1) to behind (1); centreMode folds the front pair into the
// centre speaker.
void FzslPan3DMatrix(float x, float y, bool centreMode, float lfeLevel, float* matrix8, SFzslPanGains* gains);
// As FzslPan3DMatrix with a centre weight w: 0 none, 1 full centre fold.
void FzslPanSpreadMatrix(float x, float y, float w, float lfeLevel, float* matrix8, SFzslPanGains* gains);
// A mono voice on one speaker; false for masks that name no single placement.
bool FzslChannelMaskMatrix(std::uint32_t mask, float lfeLevel, float* matrix8, SFzslPanGains* gains);

} // namespace fzsl
