/*
 * Runs Catmull-Rom and quadratic Bezier paths against a clock. Evaluate clamps the time into [0,
 * 1], applies the easing, picks a segment by its share of the time and passes the position within
 * that segment to the curve function. The shares come from segment lengths, and key times can
 * replace them on a Catmull-Rom path. Reset has to come before the first AddPoint, because adding
 * relies on the counts it clears, and the points must be in place before Start, which does nothing
 * with too few.
 */
#include "game/action/ActorCurvePaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "source/system/Easing.h"
#include "source/system/MathUtil.h"

namespace {

// An unknown easing returns t itself, so it runs at the same even pace as easing 0.
float CurvePathEase(std::int32_t easing, float t) {
    switch (easing) {
    case 0: return LerpF(0.0f, 1.0f, t);
    case 1: return EaseInSine(0.0f, 1.0f, t);
    case 2: return EaseOutSine(0.0f, 1.0f, t);
    default: return t;
    }
}

float CurvePathSegmentLength(const Vector4& a, const Vector4& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// t is clamped first: the overshooting frame passes a little more than 1. Key times
// need not add up to 1 and rounding leaves a remainder too, so a time past the last
// segment stays on the last segment rather than jumping back to the first.
std::int32_t CurvePathChoose(const float* fractions, std::int32_t segments, float t, float* local) {
    t = std::clamp(t, 0.0f, 1.0f);
    std::int32_t chosen = segments - 1;
    // Exactly 1 skips the search, so rounding in the subtractions cannot end the path on an
    // earlier segment. With shares 0.5, 0.3, 0.2 and t 0.6, the remainder goes 0.1, then -0.2:
    // segment 1 is chosen, 0.5 lies before it, and local is 0.1 / 0.3, about 0.33.
    if (t != 1.0f) {
        float remainder = t;
        for (std::int32_t i = 0; i < segments; ++i) {
            remainder -= fractions[i];
            // A time right on a boundary belongs to the segment ending there, at its local 1.
            if (remainder <= 0.0f) {
                chosen = i;
                break;
            }
        }
    }
    float before = 0.0f;
    for (std::int32_t i = 0; i < chosen; ++i) before += fractions[i];
    // A segment without any share, such as one between two equal points, would divide by zero
    // below; it gives local 0 instead.
    const float f = fractions[chosen];
    // Past the end of the last segment the curve would swing back; the path ends there.
    *local = f > 0.0f ? std::clamp((t - before) / f, 0.0f, 1.0f) : 0.0f;
    return chosen;
}

}  // namespace

// A duration of -1 means unset. Start leaves elapsed alone, so a path stopped and started again
// carries on from the time already counted unless it is Reset.
void CurvePathClock::Reset() {
    running = 0;
    elapsed = 0.0f;
    duration = -1.0f;
    spare = 0;
}

void CurvePathClock::Start(float seconds) {
    if (running != 0) return;
    duration = seconds;
    running = 1;
}

// The clock keeps running past its end, and a stopped path does not count as finished, however
// much time it has behind it.
bool CurvePathClock::IsFinished() const { return running != 0 && duration != -1.0f && elapsed >= duration; }

void CurvePathClock::AddTime(float step) {
    if (running != 0) elapsed += step / 60.0f;
}

// Can exceed 1, as elapsed is not capped: 31 frames of a 0.5 second path give about 1.03. Evaluate
// does the clamping.
float CurvePathClock::GetNormalizedTime() const {
    if (duration == -1.0f || duration == 0.0f) return 0.0f;
    return elapsed / duration;
}

void CatmullRomPath::Reset() {
    std::memset(points, 0, sizeof points);
    std::memset(keyTimes, 0, sizeof keyTimes);
    clock.Reset();
    count = 0;
    easing = 0;
    first = -1;
    last = -1;
}

// Points past the tenth are dropped silently.
void CatmullRomPath::AddPoint(const Vector4* xyz) {
    if (count >= kMaxPoints) return;
    points[count] = Vector4{xyz->x, xyz->y, xyz->z, 0.0f};
    ++count;
}

void CatmullRomPath::SetPoint(const Vector4* xyz, std::int32_t index) {
    if (index < 0 || index >= count) return;
    points[index] = Vector4{xyz->x, xyz->y, xyz->z, points[index].w};
}

// The index must belong to a point already added, so key times are set after the points.
void CatmullRomPath::SetKeyTime(float value, std::int32_t index) {
    if (index < 0 || index >= count) return;
    keyTimes[index] = value;
}

// With fewer than three points neither the clock nor the range changes. On a running path the
// range is still replaced, although the clock refuses the new duration.
void CatmullRomPath::Start(float seconds, std::int32_t firstPoint, std::int32_t lastPoint) {
    if (count < 3) return;
    clock.Start(seconds);
    first = firstPoint == -1 ? 0 : firstPoint;
    last = lastPoint == -1 ? count - 1 : lastPoint;
}

std::int32_t CatmullRomPath::GetSegmentCount() const {
    const std::int32_t from = first == -1 ? 0 : first;
    const std::int32_t to = last == -1 ? count - 1 : last;
    // Five points with an open range run from 0 to 4 and give 4 segments. A range of fewer than
    // three points gives 0, which ChooseSegment reports as -1.
    if (to - from + 1 < 3) return 0;
    // Segments are counted from point 0, so a range reaching past the held points
    // would read points that were never added.
    return std::min(to - from, count - 1);
}

std::int32_t CatmullRomPath::ChooseSegment(float t, float* local) const {
    const std::int32_t segments = GetSegmentCount();
    if (segments <= 0) return -1;
    float fractions[kMaxPoints];
    SegmentLengthWeights(fractions, points, segments);
    // Key times are end times, so each is turned into a width by taking off the one before: 0.2,
    // 0.5, 1 become 0.2, 0.3, 0.5.
    for (std::int32_t i = 0; i < segments; ++i)
        if (keyTimes[i] != 0.0f) fractions[i] = i == 0 ? keyTimes[0] : keyTimes[i] - keyTimes[i - 1];
    return CurvePathChoose(fractions, segments, CurvePathEase(easing, std::clamp(t, 0.0f, 1.0f)), local);
}

std::int32_t CatmullRomPath::GetCurrentSegment() const {
    float local;
    const std::int32_t segment = ChooseSegment(GetNormalizedTime(), &local);
    return segment < 0 ? 0 : segment;
}

// False without segments, since the fallback segment 0 is then compared with -1.
bool CatmullRomPath::IsOnLastSegment() const { return GetCurrentSegment() == GetSegmentCount() - 1; }

float CatmullRomPath::GetTotalLength() const {
    float total = 0.0f;
    const std::int32_t segments = GetSegmentCount();
    for (std::int32_t i = 0; i < segments; ++i) total += CurvePathSegmentLength(points[i], points[i + 1]);
    return total;
}

void CatmullRomPath::Evaluate(Vector4* out, float t) const {
    float u;
    const std::int32_t i = ChooseSegment(t, &u);
    if (i < 0 || std::isnan(u)) return;
    // The curve needs a neighbour on both sides. At either end of the held points the end point
    // itself stands in for the missing one, which also keeps the index inside the array.
    const Vector4* before = &points[i == 0 ? 0 : i - 1];
    const Vector4* after = &points[i + 2 >= count ? i + 1 : i + 2];
    CatmullRomPoint(out, before, &points[i], &points[i + 1], after, u);
}

void BezierPath::Reset() {
    std::memset(points, 0, sizeof points);
    std::memset(controls, 0, sizeof controls);
    clock.Reset();
    pointCount = 0;
    controlCount = 0;
    easing = 0;
}

void BezierPath::AddPoint(const Vector4* xyz) {
    if (pointCount >= kMaxPoints) return;
    points[pointCount++] = Vector4{xyz->x, xyz->y, xyz->z, 0.0f};
}

void BezierPath::AddControl(const Vector4* xyz) {
    if (controlCount >= kMaxControls) return;
    controls[controlCount++] = Vector4{xyz->x, xyz->y, xyz->z, 0.0f};
}

void BezierPath::SetPoint(const Vector4* xyz, std::int32_t index) {
    if (index < 0 || index >= pointCount) return;
    points[index] = Vector4{xyz->x, xyz->y, xyz->z, points[index].w};
}

void BezierPath::SetControl(const Vector4* xyz, std::int32_t index) {
    if (index < 0 || index >= controlCount) return;
    controls[index] = Vector4{xyz->x, xyz->y, xyz->z, controls[index].w};
}

// Stricter than GetSegmentCount: any mismatch between points and controls leaves the clock
// untouched.
void BezierPath::Start(float seconds) {
    if (pointCount < 2 || controlCount < 1 || pointCount - 1 != controlCount) return;
    clock.Start(seconds);
}

std::int32_t BezierPath::GetSegmentCount() const {
    if (pointCount < 2 || controlCount < 1) return 0;
    // A control beyond the last pair has no end point to bend towards.
    return std::min(controlCount, pointCount - 1);
}

void BezierPath::Evaluate(Vector4* out, float t) const {
    const std::int32_t segments = GetSegmentCount();
    if (segments <= 0) return;
    float fractions[kMaxControls];
    // Only the end points are weighed, so moving a control bends a segment without changing its
    // share of the time.
    SegmentLengthWeights(fractions, points, segments);
    float u;
    const std::int32_t i =
        CurvePathChoose(fractions, segments, CurvePathEase(easing, std::clamp(t, 0.0f, 1.0f)), &u);
    if (std::isnan(u)) return;
    QuadraticBezierPoint(out, &points[i], &controls[i], &points[i + 1], u);
}
