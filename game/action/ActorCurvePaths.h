#pragma once
// Paths through up to ten points, run over a duration in seconds. An owner builds a
// path (Reset, AddPoint, optional key times, Start), then each update calls AddTime
// with its frame step and Evaluate(GetNormalizedTime()). Segments share the time by
// their straight-line length. Easing: 0 linear, 1 ease-in, 2 ease-out, others none.
#include <cstdint>

#include "engine/math/MathTypes.h"

// Running state and elapsed time of a path; both path kinds keep one.
struct CurvePathClock {
    std::uint8_t running;
    float elapsed;  // seconds
    float duration; // seconds, -1 unset
    std::uint64_t spare;

    void Reset();
    // Only a stopped path takes the duration.
    void Start(float seconds);
    bool IsFinished() const;
    // Frames of 1/60 second, counted while running.
    void AddTime(float step);
    // 0 while the duration is unset or 0.
    float GetNormalizedTime() const;
};

struct CatmullRomPath {
    static constexpr std::int32_t kMaxPoints = 10;

    Vector4 points[kMaxPoints]; // w stays 0
    // Cumulative normalized end time of each segment; 0 keeps its length share.
    float keyTimes[kMaxPoints];
    CurvePathClock clock;
    std::int32_t count;
    std::int32_t easing;
    std::int32_t first; // -1: from point 0
    std::int32_t last;  // -1: to the last point

    void Reset();
    void AddPoint(const Vector4* xyz);
    void SetPoint(const Vector4* xyz, std::int32_t index);
    void SetKeyTime(float value, std::int32_t index);
    // Needs three points; a running path keeps its duration.
    void Start(float seconds, std::int32_t firstPoint, std::int32_t lastPoint);
    void Stop() { clock.running = 0; }
    bool IsRunning() const { return clock.running != 0; }
    bool IsFinished() const { return clock.IsFinished(); }
    void AddTime(float step) { clock.AddTime(step); }
    std::int32_t GetSegmentCount() const;
    std::int32_t GetCurrentSegment() const;
    bool IsOnLastSegment() const;
    float GetTotalLength() const;
    float GetNormalizedTime() const { return clock.GetNormalizedTime(); }
    // t is clamped into [0, 1]; out is left as it was when there is no segment.
    void Evaluate(Vector4* out, float t) const;

private:
    std::int32_t ChooseSegment(float t, float* local) const;
};

// Quadratic segments with one control point between each pair of points.
struct BezierPath {
    static constexpr std::int32_t kMaxPoints = 10;
    static constexpr std::int32_t kMaxControls = 9;

    Vector4 points[kMaxPoints];
    Vector4 controls[kMaxControls];
    CurvePathClock clock;
    std::int32_t pointCount;
    std::int32_t controlCount;
    std::int32_t easing;

    void Reset();
    void AddPoint(const Vector4* xyz);
    void AddControl(const Vector4* xyz);
    void SetPoint(const Vector4* xyz, std::int32_t index);
    void SetControl(const Vector4* xyz, std::int32_t index);
    // Needs one control fewer than points and a stopped path.
    void Start(float seconds);
    void Stop() { clock.running = 0; }
    bool IsRunning() const { return clock.running != 0; }
    bool IsFinished() const { return clock.IsFinished(); }
    void AddTime(float step) { clock.AddTime(step); }
    std::int32_t GetSegmentCount() const;
    float GetNormalizedTime() const { return clock.GetNormalizedTime(); }
    void Evaluate(Vector4* out, float t) const;
};
