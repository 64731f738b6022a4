#pragma once
// A natural cubic spline through a short list of points, one segment per pair of
// neighbours with the segment parameter running from 0 to 1. The record is one block
// the caller sizes with SplineByteSize and places; every array lies inside it.
#include <cstdint>

namespace fzgl {

namespace spline {
constexpr std::uint32_t kCount = 0;
constexpr std::uint32_t kUsedCount = 4;
constexpr std::uint32_t kPoints = 8;
constexpr std::uint32_t kB = 16;
constexpr std::uint32_t kC = 24;
constexpr std::uint32_t kD = 32;
constexpr std::uint32_t kWork = 40;
} // namespace spline

// (n - 1) x 52 + (n + 4) x 16 bytes; n is at least 1.
std::uint64_t SplineByteSize(std::uint32_t n);
void InitSpline(std::uint8_t* block, std::uint32_t n);
void SetSplinePoint(std::uint8_t* spline, std::uint32_t i, const float* value);
const float* GetSplinePoint(const std::uint8_t* spline, std::uint32_t i);
// Uses the used count, which must be at least 2.
void BuildSpline(std::uint8_t* spline);
void EvaluateSplineSegment(const std::uint8_t* spline, float* out, std::uint32_t i, float t);
void EvaluateSpline(const std::uint8_t* spline, float* out, float s);

} // namespace fzgl
