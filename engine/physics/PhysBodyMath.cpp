/*
 * Splits an inertia matrix into principal axes and moments, evens out moments that belong to a
 * very thin body, and tests quaternions for unit length. The functions keep no state and work on
 * the caller's values.
 */
#include "engine/physics/PhysBodyMath.h"

#include <cmath>

#include "engine/math/MathBasis.h"
#include "engine/math/MathQuaternion.h"

namespace fzgl {

// Jacobi method: each sweep makes one rotation that zeroes the largest off-diagonal entry, until
// those entries are small against the diagonal or sweepLimit is reached. The matrix must be
// symmetric. a tends to the moments while r collects the rotations.
void PhysDiagonalizeInertia(Quaternion* rotation, Vector4* moments, const Matrix44& inertia, int32_t sweepLimit,
                            float tolerance) {
    float a[3][3], r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = inertia.m[i][j];
    // Later entries win ties.
    static const int kOrder[6][2] = {{1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 2}, {1, 2}};
    for (int32_t sweep = 0; sweep < sweepLimit; ++sweep) {
        float d = std::fabs(a[0][0]);
        if (std::fabs(a[1][1]) < d) d = std::fabs(a[1][1]);
        if (std::fabs(a[2][2]) < d) d = std::fabs(a[2][2]);
        int row = 1, col = 0;
        float best = -1.0f;
        for (const auto& rc : kOrder) {
            const float v = std::fabs(a[rc[0]][rc[1]]);
            if (v >= best) {
                best = v;
                row = rc[0];
                col = rc[1];
            }
        }
        // Multiplied out: a zero diagonal must not turn into a division by zero.
        if (best < tolerance * d) break;
        // Catches a diagonal matrix with a zero moment, where the test above compares 0 with 0 and
        // doesn't stop.
        if (best == 0.0f) break;
        // atan2 copes with equal diagonal entries. With 2 and 2 on the diagonal and 1 beside them
        // the angle is -90 degrees; the half-angle rotation leaves 1 and 3.
        const float angle = std::atan2(-2.0f * a[row][col], a[col][col] - a[row][row]);
        const float s = std::sin(angle * 0.5f), k = std::cos(angle * 0.5f);
        float g[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        g[row][row] = g[col][col] = k;
        // This sign pair is the one that zeroes a[row][col].
        g[row][col] = -s;
        g[col][row] = s;
        float ag[3][3], n[3][3], rg[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                ag[i][j] = a[i][0] * g[0][j] + a[i][1] * g[1][j] + a[i][2] * g[2][j];
                rg[i][j] = r[i][0] * g[0][j] + r[i][1] * g[1][j] + r[i][2] * g[2][j];
            }
        // Completes the product g transposed * a * g, using temporaries because a is still being
        // read.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) n[i][j] = g[0][i] * ag[0][j] + g[1][i] * ag[1][j] + g[2][i] * ag[2][j];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                a[i][j] = n[i][j];
                r[i][j] = rg[i][j];
            }
    }
    // The columns of r are the principal axes; as matrix rows they make the rotation.
    const Vector4 second{r[0][1], r[1][1], r[2][1], 0.0f};
    const Vector4 third{r[0][2], r[1][2], r[2][2], 0.0f};
    Matrix44 basis;
    MakeBasisFromDirections(&basis, third, second);
    QuaternionFromMatrix(rotation, &basis);
    QuaternionNormalize(rotation, rotation);
    *moments = Vector4{a[0][0], a[1][1], a[2][2], 1.0f};
}

// Replaces the body by the box with the same mass and moments, raises sides shorter than a quarter
// of the longest, and scales back to the old volume. For mass 12 and moments 2, 65, 65 the sides
// are 8, 1, 1; they become 8, 2, 2 and, after scaling, about 5.04, 1.26, 1.26. mass must not be
// zero.
void PhysConditionInertia(Vector4* moments, float mass) {
    const float q = 12.0f / mass;
    const float ix = moments->x, iy = moments->y, iz = moments->z;
    const auto side = [](float v) { return v > 0.0f ? std::sqrt(v * 0.5f) : 0.0f;  // rounding may go below 0
    };
    const float w0 = side(q * iy - q * ix + q * iz);
    const float h0 = side(q * ix - q * iy + q * iz);
    const float d0 = side(q * iy + q * ix - q * iz);
    float largest;
    if (w0 > h0) {
        largest = w0 > d0 ? w0 : d0;
    } else {
        largest = (h0 >= w0 && d0 < h0) ? h0 : d0;
    }
    const auto clamp = [largest](float s) {
        // Returning early for a box without extent avoids a division by zero.
        if (s == largest || largest <= 0.0f) return s;
        const float f = s / largest;
        return (f > 0.25f ? f : 0.25f) * largest;
    };
    float w = clamp(w0), h = clamp(h0), d = clamp(d0);
    const float before = w0 * h0 * d0;
    const float after = w * h * d;
    // A flat source box has no volume to keep.
    if (before > 0.0f && after > 0.0f) {
        const float scale = std::pow(before / after, 0.33333334f);
        w *= scale;
        h *= scale;
        d *= scale;
    }
    const float f = mass * 0.083333336f;
    *moments = Vector4{f * (h * h + d * d), f * (w * w + d * d), f * (w * w + h * h), 1.0f};
}

// The tolerance applies to the squared length, so a length of 1.001 is off by about 0.002. A NaN
// component answers false.
bool PhysIsUnitQuaternion(const Quaternion& q, float tolerance) {
    const float d = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1.0f;
    return d > -tolerance && d < tolerance;
}

}  // namespace fzgl
