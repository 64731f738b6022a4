/*
 * Stores a camera flight as two separate point lists, one for the eye and one for the look-at, and
 * evaluates positions along them. Points are appended first; each read then hands out a point's
 * hold and travel frames and moves that list's cursor one past it. The evaluators work on the leg
 * between the point just read and the one at the cursor, so they write nothing before the first
 * read. The look-at moves in straight lines, the eye on a cubic curve shaped by the neighbouring
 * points.
 */
#include "game/render/CameraPath.h"

namespace {

// Fills the first free slot; when the list is full the point is dropped without notice.
void Append(SCameraPathPoint (&points)[CameraPath::kPoints], const Vector4& p, std::uint16_t hold, std::uint16_t travel) {
    for (SCameraPathPoint& slot : points) {
        if (slot.IsValid()) continue;
        slot = SCameraPathPoint{p.x, p.y, p.z, hold, travel};
        return;
    }
}

float LeadingFrames(const SCameraPathPoint (&points)[CameraPath::kPoints]) {
    float total = 0.0f;
    for (const SCameraPathPoint& p : points) {
        // Counting stops at the first gap. Points of 30 + 60 and 10 + 0 frames give 100.
        if (!p.IsValid()) break;
        total += static_cast<float>(p.hold) + static_cast<float>(p.travel);
    }
    return total;
}

bool ReadNext(const SCameraPathPoint (&points)[CameraPath::kPoints], std::uint32_t* cursor, Vector4* position,
              float* hold, float* travel) {
    // The last slot is never handed out, since a leg needs a slot after its start. On failure the
    // outputs stay untouched, though an empty slot still moves the cursor.
    if (*cursor >= CameraPath::kPoints - 1) return false;
    const SCameraPathPoint& p = points[(*cursor)++];
    if (!p.IsValid()) return false;
    *position = Vector4{p.x, p.y, p.z, 1.0f};
    *hold = static_cast<float>(p.hold);
    *travel = static_cast<float>(p.travel);
    return true;
}

Vector4 At(const SCameraPathPoint& p) { return Vector4{p.x, p.y, p.z, 1.0f}; }

// The end of a segment whose far point is missing: a point held in place stays there.
bool HeldPoint(const SCameraPathPoint& p, Vector4* out) {
    *out = p.IsValid() && p.hold > 0 && p.travel == 0 ? At(p) : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    return true;
}

bool HasPointAfter(const SCameraPathPoint (&points)[CameraPath::kPoints], std::uint32_t cursor) {
    for (std::uint32_t i = cursor; i < CameraPath::kPoints; ++i)
        if (points[i].IsValid()) return true;
    return false;
}

} // namespace

void CameraPath::Reset() { *this = CameraPath{}; }

void CameraPath::AppendEyePoint(const Vector4& position, std::uint16_t hold, std::uint16_t travel) {
    Append(eyePoints, position, hold, travel);
}

void CameraPath::AppendLookAtPoint(const Vector4& position, std::uint16_t hold, std::uint16_t travel) {
    Append(lookAtPoints, position, hold, travel);
}

// The lists run side by side, so the longer one sets the length: 100 and 80 frames give 100.
float CameraPath::GetTotalFrames() const {
    const float eye = LeadingFrames(eyePoints);
    const float lookAt = LeadingFrames(lookAtPoints);
    return eye > lookAt ? eye : lookAt;
}

bool CameraPath::ReadNextEyePoint(Vector4* position, float* hold, float* travel) {
    return ReadNext(eyePoints, &eyeCursor, position, hold, travel);
}

bool CameraPath::ReadNextLookAtPoint(Vector4* position, float* hold, float* travel) {
    return ReadNext(lookAtPoints, &lookAtCursor, position, hold, travel);
}

void CameraPath::EvaluateLookAt(Vector4* out, float elapsed) const {
    const std::uint32_t c = lookAtCursor;
    if (c == 0 || c > kPoints - 1) return;
    const SCameraPathPoint& p = lookAtPoints[c - 1];
    const SCameraPathPoint& q = lookAtPoints[c];
    if (!p.IsValid() || !q.IsValid()) {
        (void)HeldPoint(p, out);
        return;
    }
    // The fraction is not clamped, so elapsed has to stay within the leg's travel frames.
    const float f = elapsed / static_cast<float>(p.travel);
    *out = Vector4{p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f, p.z + (q.z - p.z) * f, 1.0f};
}

void CameraPath::EvaluateEye(Vector4* out, float elapsed) const {
    const std::uint32_t c = eyeCursor;
    if (c == 0 || c > kPoints - 1) return;
    const std::uint32_t i = c - 1;
    const SCameraPathPoint& p0 = eyePoints[i];
    const SCameraPathPoint& p1 = eyePoints[c];
    if (!p0.IsValid() || !p1.IsValid()) {
        (void)HeldPoint(p0, out);
        return;
    }
    const float h0 = static_cast<float>(p0.travel);
    // A final point may have no travel of its own; borrowing this leg's length keeps the division
    // in m1 defined.
    const float h1 = p1.travel != 0 ? static_cast<float>(p1.travel) : h0;
    const bool hasBefore = i >= 1 && eyePoints[i - 1].IsValid();
    const bool hasAfter = c + 1 < kPoints && eyePoints[c + 1].IsValid();
    const float hm = hasBefore ? static_cast<float>(eyePoints[i - 1].travel) : h0;
    const float a0[4] = {p0.x, p0.y, p0.z, 1.0f};
    const float a1[4] = {p1.x, p1.y, p1.z, 1.0f};
    float am[4], a2[4], s[4];
    for (int k = 0; k < 4; ++k) {
        const SCameraPathPoint* before = hasBefore ? &eyePoints[i - 1] : nullptr;
        const SCameraPathPoint* after = hasAfter ? &eyePoints[c + 1] : nullptr;
        const float b[4] = {before ? before->x : 0.0f, before ? before->y : 0.0f, before ? before->z : 0.0f, 1.0f};
        const float n[4] = {after ? after->x : 0.0f, after ? after->y : 0.0f, after ? after->z : 0.0f, 1.0f};
        // A missing neighbour is mirrored through the end point. With a0 = 0, a1 = 100 and h0 =
        // 50, am is -100, both slopes are 2 and m0 is 0, so the curve starts without bend.
        am[k] = before ? b[k] : 2.0f * a0[k] - a1[k];
        a2[k] = after ? n[k] : 2.0f * a1[k] - a0[k];
        // m0 and m1 are the curve's second derivatives at the two ends. The next leg computes the
        // same value at the shared point, so the bend carries over. The cubic gives a0 at t = 0
        // and a1 at t = h0.
        const float m0 = ((a1[k] - a0[k]) / h0 - (a0[k] - am[k]) / hm) / (hm + h0);
        const float m1 = ((a2[k] - a1[k]) / h1 - (a1[k] - a0[k]) / h0) / (h0 + h1);
        const float t = elapsed;
        s[k] = a0[k] + t * ((a1[k] - a0[k]) / h0 - (2.0f * m0 + m1) * h0 / 6.0f) + m0 / 2.0f * t * t +
               (m1 - m0) / (6.0f * h0) * t * t * t;
    }
    *out = Vector4{s[0], s[1], s[2], 1.0f};
}

bool CameraPath::IsAtLastPoint() const {
    // Matches the limit at which reading stops. Otherwise both lists must have nothing left from
    // the cursor on, even behind a gap.
    if (eyeCursor >= kPoints - 1 || lookAtCursor >= kPoints - 1) return true;
    return !HasPointAfter(eyePoints, eyeCursor) && !HasPointAfter(lookAtPoints, lookAtCursor);
}
