/*
 * Computes the forces of a cloth's bend, shear and edge springs. The Init functions derive
 * stiffness and damping from rest positions once; the Apply functions then read current positions
 * and velocities and add to the force array, which they never clear. AccumulateSpringForces runs
 * the three lists in turn and scales each spring by a curve over the depth of one of its particles
 * in its column. Each spring adds opposite forces to two particles, so it leaves the total force
 * unchanged.
 */
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothObject.h"

#include <algorithm>
#include <cmath>

namespace fzgl {

namespace {

float SpringLength(const Vector4& v) { return std::sqrt(ClothLengthSq3(v)); }
// x / sqrt(|x|^2 + 1e-6), all four components.
Vector4 SpringDirection(const Vector4& v) { return ClothScale(v, 1.0f / std::sqrt(ClothLengthSq3(v) + 1e-6f)); }

// The callers pass u pointing from j to i, so a positive f drives the pair apart and a negative
// one pulls it together.
void ApplyAlong(Vector4* forces, std::uint32_t i, std::uint32_t j, const Vector4& u, float f) {
    const Vector4 push = ClothScale(u, f);
    forces[i] = ClothAdd(forces[i], push);
    forces[j] = ClothSub(forces[j], push);
}

} // namespace

void InitBendSpring(S_CLOTH_BEND_SPRING* spring, std::uint32_t first, std::uint32_t second, std::uint32_t middle,
                    const Vector4* rest, float stiffnessValue) {
    const float span = SpringLength(ClothSub(rest[second], rest[first]));
    const float path = SpringLength(ClothSub(rest[middle], rest[first])) + SpringLength(ClothSub(rest[second], rest[middle]));
    // Three particles in a line, 1 apart, have span 2 and path 2, so k is half of stiffnessValue.
    // A rest shape folded to span 1 gets a quarter. Coinciding particles get 0 instead of a
    // division by zero.
    const float k = path > 0.0f ? span * stiffnessValue / (path * path) : 0.0f;
    *spring = S_CLOTH_BEND_SPRING{static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(second),
                                  static_cast<std::uint16_t>(middle), k, std::sqrt(2.0f * k)};
}

void InitShearSpring(S_CLOTH_SHEAR_SPRING* spring, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     const Vector4* rest, float stiffnessValue) {
    const float ab = SpringLength(ClothSub(rest[b], rest[a])), ac = SpringLength(ClothSub(rest[c], rest[a]));
    const float bd = SpringLength(ClothSub(rest[d], rest[b])), cd = SpringLength(ClothSub(rest[d], rest[c]));
    const float AD = std::max(SpringLength(ClothSub(rest[d], rest[a])), 1e-6f);
    const float BC = std::max(SpringLength(ClothSub(rest[c], rest[b])), 1e-6f);
    spring->a = static_cast<std::uint16_t>(a), spring->b = static_cast<std::uint16_t>(b);
    spring->c = static_cast<std::uint16_t>(c), spring->d = static_cast<std::uint16_t>(d);
    // For a unit square the diagonals are 1.414 and all four coefficients come out as 0.707. The
    // longer diagonal decides the stiffness, here 0.354 times stiffnessValue.
    spring->coefficient[0] = (ac + ab) * 0.5f / BC;
    spring->coefficient[1] = (ab + bd) * 0.5f / AD;
    spring->coefficient[2] = (ac + cd) * 0.5f / AD;
    spring->coefficient[3] = (cd + bd) * 0.5f / BC;
    spring->stiffness = stiffnessValue * std::min(0.5f / AD, 0.5f / BC);
    spring->damping = std::sqrt(2.0f * spring->stiffness);
}

void ApplyBendSpring(const S_CLOTH_BEND_SPRING& s, Vector4* forces, const Vector4* positions, const Vector4* velocities,
                     float stiffnessFactor, float dampingFactor) {
    const Vector4 ij = ClothSub(positions[s.first], positions[s.second]);
    const Vector4 u = SpringDirection(ij);
    const float L = std::sqrt(ClothLengthSq3(ij) + 1e-6f);
    const float A = SpringLength(ClothSub(positions[s.middle], positions[s.first]));
    const float B = SpringLength(ClothSub(positions[s.middle], positions[s.second]));
    // The path over the middle particle less the straight distance: about 0 when flat, 2 - 1.414 =
    // 0.586 for a right-angle fold with sides of 1. The ends are pushed apart to flatten it, and
    // the damping term opposes their speed along u. The middle particle is read but gets no force.
    const float f = (A + B - L) * s.stiffness * stiffnessFactor -
                    ClothDot3(ClothSub(velocities[s.first], velocities[s.second]), u) * s.damping * dampingFactor;
    ApplyAlong(forces, s.first, s.second, u, f);
}

void ApplyShearSpring(const S_CLOTH_SHEAR_SPRING& s, Vector4* forces, const Vector4* positions,
                      const Vector4* velocities, float stiffnessFactor, float dampingFactor) {
    const Vector4 &Pa = positions[s.a], &Pb = positions[s.b], &Pc = positions[s.c], &Pd = positions[s.d];
    const float ab = SpringLength(ClothSub(Pb, Pa)), ac = SpringLength(ClothSub(Pc, Pa));
    const float bd = SpringLength(ClothSub(Pd, Pb)), cd = SpringLength(ClothSub(Pd, Pc));
    const float k = s.stiffness * stiffnessFactor, damping = s.damping * dampingFactor;
    const Vector4 ad = ClothSub(Pa, Pd);
    const Vector4 u = SpringDirection(ad);
    const float L = std::sqrt(ClothLengthSq3(ad) + 1e-6f);
    const float f = ((cd + bd) * s.coefficient[3] + (ab + ac) * s.coefficient[0] - L) * k -
                    ClothDot3(ClothSub(velocities[s.a], velocities[s.d]), u) * damping;
    ApplyAlong(forces, s.a, s.d, u, f);
    const Vector4 bc = ClothSub(Pb, Pc);
    const Vector4 w = SpringDirection(bc);
    const float M = std::sqrt(ClothLengthSq3(bc) + 1e-6f);
    const float g = ((bd + ab) * s.coefficient[1] + (cd + ac) * s.coefficient[2] - M) * k -
                    ClothDot3(ClothSub(velocities[s.b], velocities[s.c]), w) * damping;
    ApplyAlong(forces, s.b, s.c, w, g);
}

void ApplyEdgeSpring(const S_CLOTH_EDGE_SPRING& s, Vector4* forces, const Vector4* positions, const Vector4* velocities,
                     const Vector4* normals, float stiffnessFactor, float dampingFactor) {
    const Vector4& n = normals[s.fixed];
    const Vector4 d = ClothSub(positions[s.free], positions[s.fixed]);
    const Vector4 e = ClothSub(positions[s.crossEnd], positions[s.crossStart]);
    const Vector4 de = ClothCross3(d, e);
    const Vector4 a = ClothScale(de, 1.0f / std::sqrt(ClothLengthSq3(de) + 1e-6f));
    const Vector4 t = ClothCross3(a, n);
    // t has length sin(angle) between a and a unit n. Dividing by sqrt(1 + cos(angle)) makes it
    // sqrt(2) * sin(angle / 2), which keeps growing past a quarter turn where the sine would fall:
    // 0.707 at 60 degrees, 1 at 90. The small term keeps the divisor above zero when a and n are
    // opposed.
    const float h = s.stiffness * stiffnessFactor / std::sqrt(std::fabs(ClothDot3(a, n) + 1.0f) + 1e-6f);
    // Pushing the free end along t x d swings d about t, which carries a towards n.
    const Vector4 turn = ClothScale(ClothCross3(t, d), h);
    const Vector4 dv = ClothScale(ClothSub(velocities[s.free], velocities[s.fixed]), s.damping * dampingFactor);
    const Vector4 force{turn.x - dv.x, turn.y - dv.y, turn.z - dv.z, -dv.w};
    forces[s.free] = ClothAdd(forces[s.free], force);
    forces[s.fixed] = ClothSub(forces[s.fixed], force);
}

void CClothObject::AccumulateSpringForces(Vector4* forces, const Vector4* normals) const {
    const bool curved = m_curveScale > 0.0f;
    const auto factors = [this, curved](std::uint32_t particle, float* k, float* d) {
        if (!curved) {
            *k = *d = 1.0f;
            return;
        }
        // Stored damping is the root of twice the stiffness, so it scales with the root of g: g =
        // 4 gives four times the stiffness and twice the damping. A negative g removes the
        // damping.
        const float g = GetDepthScale(static_cast<std::int32_t>(particle));
        *k = g;
        *d = std::sqrt(std::max(g, 0.0f));
    };
    float k = 1.0f, d = 1.0f;
    for (std::uint32_t i = 0; i < m_bendCount; ++i) {
        factors(m_bend[i].middle, &k, &d);
        ApplyBendSpring(m_bend[i], forces, m_positions, m_velocities, k, d);
    }
    for (std::uint32_t i = 0; i < m_shearCount; ++i) {
        factors(m_shear[i].a, &k, &d);
        ApplyShearSpring(m_shear[i], forces, m_positions, m_velocities, k, d);
    }
    for (std::uint32_t i = 0; i < m_edgeCount; ++i) {
        factors(m_edge[i].fixed, &k, &d);
        ApplyEdgeSpring(m_edge[i], forces, m_positions, m_velocities, normals, k, d);
    }
}

float CClothObject::GetDepthScale(std::int32_t particle) const {
    std::uint32_t depth = 0;
    const std::uint32_t N = m_section->particleCount;
    // Depth counts the particle itself, so the top of a column has depth 1; a negative index keeps
    // depth 0, the start of the curve.
    if (particle >= 0) {
        std::uint32_t p = static_cast<std::uint32_t>(particle);
        // A walk longer than the particle count is not a column: it stops there.
        while (p < N && depth < N) {
            ++depth;
            p = m_section->neighbours[p].previousInColumn;
        }
    }
    const std::uint32_t rows = m_section->rowChainCount;
    if (rows < 2) return m_curveScale;
    const std::uint32_t n = m_curveCount;
    if (depth >= rows - 1) return m_curve[n - 1] * m_curveScale;
    // Spreads the curve's n values over the rows. With 5 rows and 3 values, depth 1 gives t = 2 *
    // 1 / 4 = 0.5, halfway between the first two values; depth 4 and beyond took the last value
    // above.
    const float t = static_cast<float>((n - 1) * depth) / static_cast<float>(rows - 1);
    const std::uint32_t i0 = static_cast<std::uint32_t>(t);
    const float f = t - static_cast<float>(i0);
    const float next = i0 + 1 < n ? m_curve[i0 + 1] : m_curve[i0];
    return ((1.0f - f) * m_curve[i0] + f * next) * m_curveScale;
}

void CClothObject::SetStiffnessCurve(const float* values, std::uint32_t count) {
    // An empty curve keeps the old one. GetDepthScale relies on a count of at least 1, since n - 1
    // would wrap at 0. Values beyond kMaxCurveValues are dropped.
    if (values == nullptr || count == 0) return;
    m_curveCount = std::min(count, kMaxCurveValues);
    for (std::uint32_t i = 0; i < m_curveCount; ++i) m_curve[i] = values[i];
}

} // namespace fzgl
