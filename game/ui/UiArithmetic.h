#pragma once
// The small arithmetic the screens share: layout on the 1920 x 1080 virtual screen,
// interpolation of animated values over t steps of T, and the limited sums of counted
// and displayed values. Every form is exact for the values the screens pass; sums are
// taken in 64 bits so no limit test overflows.
#include <cstdint>

namespace Ui {

constexpr float kScreenWidth = 1920.0f;
constexpr float kScreenHeight = 1080.0f;
// A value designed on the 1280 x 720 grid, on the virtual screen.
constexpr float k720LineScale = 1.5f;

// Sizes designed for another screen, rescaled to the virtual one.
constexpr float HeightFactor(float designHeight) { return kScreenHeight / designHeight; }
constexpr float WidthFactor(float designWidth) { return kScreenWidth / designWidth; }
constexpr float ScaleByHeight(float v, float designHeight) { return HeightFactor(designHeight) * v; }
constexpr float ScaleByWidth(float v, float designWidth) { return WidthFactor(designWidth) * v; }
constexpr float Scale720(float v) { return v * k720LineScale; }

// The left (top) edge that centres a width (height) on the screen.
constexpr float CentreX(float width) { return (kScreenWidth - width) * 0.5f; }
constexpr float CentreY(float height) { return (kScreenHeight - height) * 0.5f; }
constexpr float HalfDifference(float a, float b) { return (a - b) * 0.5f; }

// The left (top) edge of a size v kept a margin m off the right (bottom) edge; the
// scaled forms take v designed for another width (height), the 720-line forms on the
// 1280 x 720 grid.
constexpr float RightAnchoredX(float v, float margin) { return kScreenWidth - (v + margin); }
constexpr float RightAnchoredXScaled(float v, float margin, float designWidth) {
    return kScreenWidth - (ScaleByWidth(v, designWidth) + margin);
}
constexpr float RightAnchoredX720(float v, float margin) { return kScreenWidth - (Scale720(v) + margin); }
constexpr float BottomAnchoredY(float v, float margin) { return kScreenHeight - (v + margin); }
constexpr float BottomAnchoredYScaled(float v, float margin, float designHeight) {
    return kScreenHeight - (ScaleByHeight(v, designHeight) + margin);
}
constexpr float BottomAnchoredY720(float v, float margin) { return kScreenHeight - (Scale720(v) + margin); }

// The squared distance on the ground plane (x and z).
constexpr float PlanarDistanceSquared(float ax, float az, float bx, float bz) {
    return (bx - ax) * (bx - ax) + (bz - az) * (bz - az);
}

// From a to b over t steps of total; a total of 0 (or less) is at b.
std::int32_t InterpolateByte(std::int32_t a, std::int32_t b, std::int32_t t, std::int32_t total);
std::uint32_t InterpolateUnsigned(std::uint32_t a, std::uint32_t b, std::uint32_t t, std::uint32_t total);
float InterpolateFloat(float a, float b, float t, float total);

// min(a + d, max).
std::int32_t AddUpTo(std::int32_t a, std::int32_t d, std::int32_t max);
// A rise stops at max; a fall below min, or one that wraps past a, stops at min.
std::int32_t AddWithin(std::int32_t a, std::int32_t d, std::int32_t min, std::int32_t max);
// a - d when it stays within min..a, otherwise min.
std::int32_t SubtractDownTo(std::int32_t a, std::int32_t d, std::int32_t min);
float SubtractDownTo(float a, float d, float min);
// A cursor or counter stepped round a count m: (a + d) mod m forward, (m + a - d) mod m
// back, as signed remainders. A count of 0 or less (an empty list) leaves a as it is.
constexpr std::int32_t WrapForward(std::int32_t a, std::int32_t d, std::int32_t m) {
    return m <= 0 ? a : static_cast<std::int32_t>((std::int64_t{a} + d) % m);
}
constexpr std::int32_t WrapBack(std::int32_t a, std::int32_t d, std::int32_t m) {
    return m <= 0 ? a : static_cast<std::int32_t>((std::int64_t{m} + a - d) % m);
}
// A percentage as its byte stores it: at most 100.
std::uint8_t PercentageByte(std::uint32_t v);
// A counter takes only whole additions and never shows more than 9,999.
std::int32_t CounterAdd(std::int32_t counter, std::int32_t n);
// A parameter's base and bonus shown as one value, 0..9,999.
std::int32_t DisplaySum(std::int16_t base, std::int16_t bonus);
// A table price (stored in tens) shown in full, 0..999,999.
std::int32_t DisplayPrice(std::int16_t tens);
// A level byte shown within 1..99.
std::int32_t ClampLevel(std::int8_t level);

} // namespace Ui
