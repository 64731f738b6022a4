/*
 * Supplies the geometry for clipping contact features and the two steps that thin out a pair's
 * contacts. The line and plane functions write their results only when they return true, and
 * neither limits its parameter to the segment. RemoveDuplicates compacts its records in place,
 * whereas SelectManifoldContacts only marks entries and leaves the contacts untouched. The
 * selection uses TangentBasis to span the plane across the mean normal. Nothing is remembered
 * between calls.
 */
#include "engine/physics/Manifold.h"
#include "engine/physics/ManifoldMath.h"

#include <cmath>

#include "engine/physics/PhysConstraint.h"

namespace fzgl {

namespace {

constexpr float kManifoldTurn = 0.015707964f;
// Compared with a determinant that grows with the squared lengths of both directions, so how
// parallel two lines must be depends on their scale.
constexpr float kManifoldParallel = 1e-14f;

Vector4 ManifoldUnit(const Vector4& v) {
    const float l = std::sqrt(ManifoldDot3(v, v));
    return l > 0.0f ? Vector4{v.x / l, v.y / l, v.z / l, 0.0f} : Vector4{};
}

}  // namespace

void TangentBasis(const Vector4& n, Vector4* t1, Vector4* t2) {
    const float ax = std::fabs(n.x);
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    if (ax <= ay && ax <= az) {
        *t1 = ManifoldUnit(Vector4{0.0f, n.z, -n.y, 0.0f});
    } else if (ay <= az) {
        *t1 = ManifoldUnit(Vector4{-n.z, 0.0f, n.x, 0.0f});
    } else {
        *t1 = ManifoldUnit(Vector4{n.y, -n.x, 0.0f, 0.0f});
    }
    *t2 = ManifoldUnit(ManifoldCross3(n, *t1));
}

// Solves for the s and t at which the connecting line is perpendicular to both directions. For P
// at the origin along x and Q = (3, 2, 1) along y, s is 3 and t is -2, giving (3, 0, 0) and (3, 0,
// 1).
bool LineClosestPoints(const Vector4& p, const Vector4& dp, const Vector4& q, const Vector4& dq, Vector4* onP,
                       Vector4* onQ, float* s, float* t) {
    const Vector4 r{p.x - q.x, p.y - q.y, p.z - q.z, 0.0f};
    const float a = ManifoldDot3(dp, dp);
    const float b = ManifoldDot3(dp, dq);
    const float c = ManifoldDot3(dq, dq);
    const float d = ManifoldDot3(dp, r);
    const float e = ManifoldDot3(dq, r);
    const float det = b * b - a * c;
    if (std::fabs(det) < kManifoldParallel) return false;
    *s = (c * d - b * e) / det;
    *t = (b * d - a * e) / det;
    *onP = Vector4{p.x + dp.x * *s, p.y + dp.y * *s, p.z + dp.z * *s, p.w + dp.w * *s};
    *onQ = Vector4{q.x + dq.x * *t, q.y + dq.y * *t, q.z + dq.z * *t, q.w + dq.w * *t};
    return true;
}

bool SegmentPlaneIntersection(const Vector4& p0, const Vector4& p1, const Vector4& n, const Vector4& q, float epsilon,
                              Vector4* out) {
    const Vector4 d{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, p1.w - p0.w};
    const float o = ManifoldDot3(n, d);
    if (std::fabs(o) < epsilon) return false;
    // Fraction of the way from p0 to p1: from height 1 to -3 above the plane it is -1 / -4 = 0.25.
    // Values outside 0 to 1 mean the crossing lies beyond the ends.
    const float t = ManifoldDot3(n, Vector4{q.x - p0.x, q.y - p0.y, q.z - p0.z, 0.0f}) / o;
    *out = Vector4{p0.x + d.x * t, p0.y + d.y * t, p0.z + d.z * t, p0.w + d.w * t};
    return true;
}

uint32_t RemoveDuplicates(S_PHYS_CONTACT_DESC* records, uint32_t count) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        bool repeated = false;
        // Only the kept prefix is searched, so the first record of a feature pair wins and the
        // order survives. kept never passes i, so the copy cannot overwrite a record still to be
        // read.
        for (uint32_t k = 0; k < kept && !repeated; ++k)
            repeated = records[k].featureKey1 == records[i].featureKey1 && records[k].featureKey2 == records[i].featureKey2;
        if (!repeated) records[kept++] = records[i];
    }
    return kept;
}

// keep needs room for count entries and is cleared first.
uint32_t SelectManifoldContacts(CPhysContactConstraint* const* contacts, uint32_t count, uint8_t* keep) {
    for (uint32_t i = 0; i < count; ++i) keep[i] = 0;
    if (count == 0) return 0;
    Vector4 sum{};
    for (uint32_t i = 0; i < count; ++i) {
        const Vector4& n = contacts[i]->m_normal;
        // Normals facing against the running sum are flipped, so (0, 0, 1) and (0, 0, -1) add up
        // to (0, 0, 2) instead of cancelling.
        const float sign = ManifoldDot3(n, sum) < 0.0f ? -1.0f : 1.0f;
        sum = Vector4{sum.x + sign * n.x, sum.y + sign * n.y, sum.z + sign * n.z, 0.0f};
    }
    Vector4 t1;
    Vector4 t2;
    TangentBasis(ManifoldUnit(sum), &t1, &t2);
    const float c = std::cos(kManifoldTurn);
    const float s = std::sin(kManifoldTurn);
    // Without the turn, the corners (1, 1) and (1, -1) both measure 1 along t1. Turned, they
    // measure 1.016 and 0.984, so one clear extreme remains.
    const Vector4 u1{t1.x * c + t2.x * s, t1.y * c + t2.y * s, t1.z * c + t2.z * s, 0.0f};
    const Vector4 u2{t2.x * c - t1.x * s, t2.y * c - t1.y * s, t2.z * c - t1.z * s, 0.0f};
    float low1 = 1e20f, high1 = -1e20f, low2 = 1e20f, high2 = -1e20f, deepest = -1e20f;
    // Signed 64-bit entries hold any uint32_t index and still leave -1 free for an empty slot.
    int64_t marks[kManifoldMaxContacts] = {-1, -1, -1, -1, -1};
    for (uint32_t i = 0; i < count; ++i) {
        const CPhysContactConstraint& k = *contacts[i];
        if (!k.m_isValid) continue;
        const float p1 = ManifoldDot3(k.m_localAnchorA, u1);
        const float p2 = ManifoldDot3(k.m_localAnchorA, u2);
        const Vector4 gap{k.m_localAnchorA.x - k.m_localAnchorB.x, k.m_localAnchorA.y - k.m_localAnchorB.y,
                          k.m_localAnchorA.z - k.m_localAnchorB.z, 0.0f};
        // Only the order matters, so the squared distance between the two anchors is used without
        // a root.
        const float depth = ManifoldDot3(gap, gap);
        const auto mark = [&](bool better, float value, float* best, int slot) {
            if (!better) return;
            *best = value;
            marks[slot] = i;
        };
        // The comparisons are strict, so the earlier contact wins a tie, and the first valid one
        // takes all five slots.
        mark(p1 < low1, p1, &low1, 0);
        mark(p1 > high1, p1, &high1, 1);
        mark(p2 < low2, p2, &low2, 2);
        mark(p2 > high2, p2, &high2, 3);
        mark(depth > deepest, depth, &deepest, 4);
    }
    uint32_t kept = 0;
    for (int64_t mark : marks) {
        // A contact can win several slots but is counted once: a single valid contact gives 1, and
        // none at all gives 0.
        if (mark < 0 || keep[mark]) continue;
        keep[mark] = 1;
        ++kept;
    }
    return kept;
}

}  // namespace fzgl
