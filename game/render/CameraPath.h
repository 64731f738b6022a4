#pragma once
// One view's scripted camera flight: up to eight eye points and eight look-at points,
// each with a hold and a travel time in frames, and the fades of the flight. A point
// with a negative coordinate is an empty slot: world positions are never negative.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct SCameraPathPoint {
    float x = -1.0f;
    float y = -1.0f;
    float z = -1.0f;
    std::uint16_t hold = 0xFFFF;
    std::uint16_t travel = 0xFFFF;

    bool IsValid() const { return x >= 0.0f && y >= 0.0f && z >= 0.0f; }
};

class CameraPath {
public:
    static constexpr std::uint32_t kPoints = 8;

    CameraPath() = default;
    void Reset();
    // The first slot that is not valid takes the point; a ninth is dropped.
    void AppendEyePoint(const Vector4& position, std::uint16_t hold, std::uint16_t travel);
    void AppendLookAtPoint(const Vector4& position, std::uint16_t hold, std::uint16_t travel);
    // Per list the hold and travel frames of the leading run of valid points; the
    // larger of the two sums.
    float GetTotalFrames() const;
    // While the cursor is below 7: it advances, and the point it stood on is answered
    // as (x, y, z, 1) with its frames when it is valid. The cursor stops at 7, so an
    // eighth point only serves as the far neighbour of the eye spline.
    bool ReadNextEyePoint(Vector4* position, float* hold, float* travel);
    bool ReadNextLookAtPoint(Vector4* position, float* hold, float* travel);
    // The position `elapsed` frames into the segment the last read opened: the eye on
    // a cubic spline whose missing neighbours are reflected, the look-at point on the
    // straight line. Nothing is written without an open segment.
    void EvaluateEye(Vector4* out, float elapsed) const;
    void EvaluateLookAt(Vector4* out, float elapsed) const;
    // Neither list holds a valid point after its cursor.
    bool IsAtLastPoint() const;

    SCameraPathPoint eyePoints[kPoints];
    SCameraPathPoint lookAtPoints[kPoints];
    std::uint32_t eyeCursor = kPoints;
    std::uint32_t lookAtCursor = kPoints;
    float fadeInFrames = 0.0f;
    float fadeOutFrames = 0.0f;
    std::uint32_t fadeColor = 0xFFFFFFFFu;
    std::uint8_t holdAtEnd = 0;
};
