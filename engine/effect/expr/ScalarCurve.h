#pragma once
// Scalar curves: one particle value (a size, an alpha, a speed factor) over the
// particle's time, from a record held inside an operator record. Twelve kinds, each a
// row of five operations; linear and smoothstep kinds ignore the current value, damped
// kinds move it toward a target every step.
#include <cstdint>

namespace fzgl {

// Record: u32 size, i32 kind, u32 unused, u32 begun flag, then p0..p6.
inline constexpr std::uint32_t kScalarCurveRecordSize = 44;
inline constexpr std::uint32_t kScalarCurveKindCount = 12;
// A curve ending at or below this value counts as finished once its segments are done.
inline constexpr float kScalarCurveEpsilon = 0.0011920929f;

struct ScalarCurveOps {
    float (*Evaluate)(const std::uint8_t* curve, float value, float t, float dt);
    float (*EvaluateScaled)(const std::uint8_t* curve, float value, float t, float scale, float dt);
    bool (*IsActive)(const std::uint8_t* curve, float t);
    void (*Begin)(std::uint8_t* curve);
    void (*End)(std::uint8_t* curve);
};

extern const ScalarCurveOps ScalarCurveTable[kScalarCurveKindCount];

// Load-time check: the record fits in `size` bytes and its kind has a row.
bool VerifyScalarCurve(const std::uint8_t* curve, std::uint32_t size);

// Run through the verified record's kind.
float CurveEvaluate(const std::uint8_t* curve, float value, float t, float dt);
float CurveEvaluateScaled(const std::uint8_t* curve, float value, float t, float scale, float dt);
bool CurveIsActive(const std::uint8_t* curve, float t);
// Begin and end once each, kept by the begun flag.
void CurveBegin(std::uint8_t* curve);
void CurveEnd(std::uint8_t* curve);

} // namespace fzgl
