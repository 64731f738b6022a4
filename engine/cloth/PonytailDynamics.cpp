/*
 * Computes the physics of one chain sub-step on segments held in the root's space. Forces are
 * gathered per segment and turned into velocities, the velocities are corrected so that segments
 * keep their rest length, and then the ends are moved and the axes aimed again. A segment's
 * velocity is that of its end, and the start of the first segment counts as fixed.
 * AddPonytailExternalForces assigns the force entries, so it has to run before the functions that
 * add to them. The length correction and the final projection share one tridiagonal system, built
 * and applied by the same two helpers.
 */
#include "engine/cloth/ClothChainSteps.h"
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothNoise.h"
#include "engine/cloth/ClothRootMotion.h"
#include "engine/cloth/ClothTridiagonal.h"
#include "engine/cloth/PonytailObject.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"

#include <cmath>

namespace fzgl {

namespace {

Vector4 Axis(const S_PONYTAIL_JOINT& J, int r) { return ClothRow(J.matrix, r); }
Vector4 Start(const S_PONYTAIL_JOINT& J) { return ClothRow(J.matrix, 3); }
Vector4 AddScaled(const Vector4& a, const Vector4& b, float s) {
    return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, a.w + b.w * s};
}
// xyz of v against column c of the segment's inverse (its axis c).
float Local(const S_PONYTAIL_JOINT& J, const Vector4& v, int c) {
    return v.x * J.inverse.m[0][c] + v.y * J.inverse.m[1][c] + v.z * J.inverse.m[2][c];
}
// Needed after each change of a matrix whose inverse is read later: Local takes the segment's axes
// from the inverse, not from the matrix.
void Reinvert(S_PONYTAIL_JOINT* J) { Matrix44InverseOrthonormal(&J->inverse, &J->matrix); }
void TurnAboutAxis(S_PONYTAIL_JOINT* J, float angle) {
    Matrix44 turned;
    Matrix44PreRotateX(&turned, &J->matrix, angle);
    J->matrix = turned;
}

} // namespace

Vector4 PonytailJointEnd(const S_PONYTAIL_JOINT& J) { return AddScaled(Start(J), Axis(J, 0), J.currentLength); }

void AddPonytailExternalForces(std::uint32_t n, S_PONYTAIL_FORCE* forces, const S_CLOTH_ROOT_MOTION& motion,
                               const S_PONYTAIL_JOINT* segments, float drag, float turbulence, float turbulenceScale,
                               const Matrix44& rootMatrix, float time) {
    const Vector4 worldWind = ClothTransform4(motion.wind, rootMatrix);
    // The noise is sampled in world space at a point shifted back along the wind, so gusts travel
    // with it. With a wind of 100 along x and time 2, a point at x = 250 samples at 50 times the
    // frequency.
    const Vector4 offset{-time * worldWind.x, -time * worldWind.y, -time * worldWind.z, 0.0f};
    const float frequency = turbulenceScale * 0.01f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const S_PONYTAIL_JOINT& J = segments[i];
        Vector4 w = motion.wind;
        if (ClothLengthSq3(w) > 1e-6f && turbulence > 0.0f) {
            const Vector4 p = ClothTransform4(Start(J), rootMatrix);
            const float N = ClothNoise3((p.x + offset.x) * frequency, (p.y + offset.y) * frequency,
                                        (p.z + offset.z) * frequency);
            // Negative noise is scaled by at most 1, so that strong turbulence does not turn the
            // wind round. With turbulence 3, noise 0.5 gives 2.5 times the wind, and noise -0.5
            // gives 0.5 times instead of -0.5.
            const float f = N >= 0.0f ? N * turbulence : N * std::fmin(turbulence, 1.0f);
            w = ClothScale(w, 1.0f + f);
        }
        const Vector4 r = PonytailJointEnd(J);
        Vector4 u;
        const Vector4 a = ComputeRootFrameAcceleration(motion, r, J.velocity, &u);
        // Acceleration becomes force here because IntegratePonytailVelocities multiplies by
        // invMass again. invMass must not be zero.
        Vector4 force = ClothScale(a, 1.0f / J.invMass);
        // The end's speed relative to the wind is split on axes 1 and 2 only, so sliding along the
        // segment's own axis meets no drag. Each of the two directions is weighted by its own
        // semi-axis.
        const Vector4 rel = ClothSub(ClothAdd(u, motion.linearVelocity), w);
        const float ly = Local(J, rel, 1), lz = Local(J, rel, 2);
        const Vector4 Y = Axis(J, 1), Z = Axis(J, 2);
        force.x -= drag * (J.semiAxisB * ly * Y.x + J.semiAxisA * lz * Z.x);
        force.y -= drag * (J.semiAxisB * ly * Y.y + J.semiAxisA * lz * Z.y);
        force.z -= drag * (J.semiAxisB * ly * Y.z + J.semiAxisA * lz * Z.z);
        force.w -= drag * rel.w;
        forces[i].force = force;
        forces[i].twist = 0.0f;
    }
}

void AddRootSphereForces(S_PONYTAIL_FORCE* forces, std::uint32_t sphereCount, const S_PONYTAIL_SPHERE* spheres,
                         const S_PONYTAIL_JOINT* segments) {
    for (std::uint32_t s = 0; s < sphereCount; ++s) {
        const S_PONYTAIL_SPHERE& S = spheres[s];
        const S_PONYTAIL_JOINT& J = segments[S.segment];
        const Vector4 e = AddScaled(Start(J), Axis(J, 0), J.restLength);
        const Vector4 d = ClothSub(e, S.centre);
        const float d2 = ClothLengthSq3(d);
        // An end exactly on the centre has no direction to be pushed in.
        if (!(S.radius * S.radius > d2) || !(d2 > 0.0f)) continue;
        const float l = std::sqrt(d2);
        const Vector4 nrm = ClothScale(d, 1.0f / l);
        // A spring on the depth inside the sphere, less damping on the speed along the normal.
        // With radius 10, distance 8 and stiffness 5 the outward push is 10 before damping; an end
        // moving outwards gets less.
        const float f = (S.radius - l) * S.stiffness - ClothDot3(nrm, J.velocity) * S.damping;
        forces[S.segment].force = AddScaled(forces[S.segment].force, nrm, f);
    }
}

// Splits the joint's resistance in two: the twist about axis 0 is returned as a number, and the
// bending about axes 1 and 2 is written to torque as a vector. D is the rotation away from rest, q
// the relative end velocity and rho the relative twist rate. Callers choose the sign and apply the
// reactions.
float ComputeJointSpringTorque(const S_PONYTAIL_JOINT& J, Vector4* torque, const Matrix44& D, const Vector4& q,
                               float rho, float h) {
    Vector4 theta;
    RotationVectorFromMatrix(&theta, D);
    // The cross product is perpendicular to axis 0, so it adds practically nothing to wx, and
    // twist damping comes from rho.
    const Vector4 omega = ClothCross3(Axis(J, 0), q);
    const float wx = Local(J, omega, 0), wy = Local(J, omega, 1), wz = Local(J, omega, 2);
    // Dividing by 1 + h * dampingRate weakens the damping as the step grows, which keeps a stiff
    // damper from overshooting. With h = 0.01 and a rate of 100 the term is halved.
    const float cx = (wx + rho) / (h * J.dampingRate[0] + 1.0f) * J.damping[0];
    const float cy = wy / (h * J.dampingRate[1] + 1.0f) * J.damping[1];
    const float cz = wz / (h * J.dampingRate[2] + 1.0f) * J.damping[2];
    const float t = theta.x * J.stiffness[0] + cx;
    const float ty = theta.y * J.stiffness[1] + cy;
    const float tz = theta.z * J.stiffness[2] + cz;
    const Vector4 Y = Axis(J, 1), Z = Axis(J, 2);
    *torque = Vector4{ty * Y.x + tz * Z.x, ty * Y.y + tz * Z.y, ty * Y.z + tz * Z.z, 0.0f};
    return t;
}

void AddJointSpringForces(std::uint32_t n, S_PONYTAIL_FORCE* forces, const S_PONYTAIL_JOINT* segments, float h,
                          const Matrix44& restInverse0, const Matrix44* restBends) {
    Vector4 tau;
    {
        // The first segment has no predecessor, so it is compared with its own rest orientation,
        // and its full velocity and twist rate count as relative motion.
        const S_PONYTAIL_JOINT& J = segments[0];
        const float t = ComputeJointSpringTorque(J, &tau, ClothProduct(J.matrix, restInverse0), J.velocity,
                                                 J.twistRate, h);
        forces[0].twist -= 2.0f * t;
        forces[0].force = AddScaled(forces[0].force, ClothCross3(tau, Axis(J, 0)), -2.0f);
    }
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        const S_PONYTAIL_JOINT& A = segments[i];
        const S_PONYTAIL_JOINT& B = segments[i + 1];
        // restBends[i] holds the rest inverse of B times the rest matrix of A. In the rest pose
        // the product is therefore A's matrix, D becomes the identity and the spring is silent.
        // Without rest bends the spring pulls the chain straight.
        const Matrix44 target = restBends != nullptr ? ClothProduct(B.matrix, restBends[i]) : B.matrix;
        const Matrix44 D = ClothProduct(target, A.inverse);
        const float t = ComputeJointSpringTorque(B, &tau, D, ClothSub(B.velocity, A.velocity),
                                                 B.twistRate - A.twistRate, h);
        forces[i + 1].twist -= t;
        forces[i].twist += t;
        // A bending torque acts as a pair of opposite forces on the two ends of a segment. B's
        // pair falls on the ends of i + 1 and i, A's pair on the ends of i and i - 1, so the
        // forces sum to zero. For i = 0 the last share would fall on the fixed root and is left
        // out.
        const Vector4 tb = ClothCross3(tau, Axis(B, 0)), ta = ClothCross3(tau, Axis(A, 0));
        forces[i + 1].force = ClothSub(forces[i + 1].force, tb);
        forces[i].force = ClothSub(ClothAdd(forces[i].force, tb), ta);
        if (i > 0) forces[i - 1].force = ClothAdd(forces[i - 1].force, ta);
    }
}

void AddTipSpringForces(std::uint32_t n, S_PONYTAIL_FORCE* forces, const S_PONYTAIL_JOINT* segments, float h,
                        const Matrix44& G) {
    const std::uint32_t l = n - 1;
    const S_PONYTAIL_JOINT& J = segments[l];
    Vector4 tau;
    // The target G counts as not moving, so the relative velocity is the segment's own with its
    // sign turned. The signs below are likewise those of the earlier segment in a joint.
    const Vector4 q{-J.velocity.x, -J.velocity.y, -J.velocity.z, 0.0f};
    const float t = ComputeJointSpringTorque(J, &tau, ClothProduct(G, J.inverse), q, -J.twistRate, h);
    forces[l].twist += 2.0f * t;
    // A one-segment chain has no segment before the last to take the reaction: the
    // root is fixed, so the force is dropped.
    if (l > 0) forces[l - 1].force = AddScaled(forces[l - 1].force, ClothCross3(tau, Axis(J, 0)), 2.0f);
}

void IntegratePonytailVelocities(std::uint32_t n, const S_PONYTAIL_FORCE* forces, S_PONYTAIL_JOINT* segments, float h,
                                 bool pinned) {
    for (std::uint32_t i = 0; i < n; ++i) {
        S_PONYTAIL_JOINT& J = segments[i];
        // Twist drag is applied by division, so the rate shrinks towards zero but cannot change
        // sign through drag: h * twistDrag = 1 halves it.
        J.twistRate = (J.twistRate + h * forces[i].twist * J.invInertia) / (1.0f + h * J.twistDrag);
        // A pinned last end keeps the velocity it was given from its tip. Only its twist is
        // integrated.
        if (i + 1 < n || !pinned) J.velocity = AddScaled(J.velocity, forces[i].force, h * J.invMass);
    }
}

namespace {

// Impulses p along directions u: each segment's end takes +p(i+1) u(i+1) - p(i) u(i).
// The directions come through `u(i)` and the right-hand sides already stand in the rows,
// so the solves keep nothing per segment on the worker's stack.
template <class Direction>
void ApplyChainImpulses(std::uint32_t n, S_PONYTAIL_JOINT* segments, const S_CLOTH_TRIDIAGONAL_ROW* rows,
                        const Direction& u, bool pinned) {
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        S_PONYTAIL_JOINT& J = segments[i];
        const Vector4 d = ClothSub(ClothScale(u(i + 1), rows[i + 1].rhs), ClothScale(u(i), rows[i].rhs));
        J.velocity = AddScaled(J.velocity, d, J.invMass);
    }
    // Nothing follows the last segment, so a free end takes just its own impulse. A pinned end
    // takes none.
    if (!pinned) {
        S_PONYTAIL_JOINT& L = segments[n - 1];
        L.velocity = AddScaled(L.velocity, u(n - 1), -L.invMass * rows[n - 1].rhs);
    }
}

// Fills lower, diagonal and upper of every row; each row's rhs is left as it stands.
template <class Direction>
void BuildChainRows(std::uint32_t n, const S_PONYTAIL_JOINT* segments, S_CLOTH_TRIDIAGONAL_ROW* rows,
                    const Direction& u, bool pinned) {
    const auto fill = [&rows](std::uint32_t i, float lower, float diagonal, float upper) {
        rows[i].lower = lower;
        rows[i].diagonal = diagonal;
        rows[i].upper = upper;
    };
    // Needs at least two segments, since u(1) and rows[n - 2] are read. The fixed root adds no
    // inverse mass, so row 0 has only the first segment's.
    fill(0, 0.0f, segments[0].invMass, -ClothDot3(u(0), u(1)) * segments[0].invMass);
    // Neighbouring rows are coupled through the same segment's mass, so a row's lower is the upper
    // of the row before. This works only while filling forwards and before SolveTridiagonal, which
    // overwrites upper; the rows are therefore built anew for each solve.
    for (std::uint32_t i = 1; i + 1 < n; ++i)
        fill(i, rows[i - 1].upper, segments[i - 1].invMass + segments[i].invMass,
             -ClothDot3(u(i), u(i + 1)) * segments[i].invMass);
    // A pinned end behaves as if infinitely heavy, so its inverse mass counts as zero.
    fill(n - 1, rows[n - 2].upper, segments[n - 2].invMass + (pinned ? 0.0f : segments[n - 1].invMass), 0.0f);
}

} // namespace

void SolvePonytailLengths(std::uint32_t n, S_PONYTAIL_JOINT* segments, float h, S_CLOTH_TRIDIAGONAL_ROW* rows,
                          bool pinned, Vector4* directions) {
    const float c = h > 0.0f ? 1.0f / h : 0.0f;
    if (n == 1) {
        if (pinned) return;
        S_PONYTAIL_JOINT& J = segments[0];
        const Vector4 X = Axis(J, 0);
        const Vector4 e = AddScaled(ClothScale(X, J.currentLength), J.velocity, h);
        const float e2 = ClothLengthSq3(e);
        if (e2 < 1e-6f) {
            J.velocity = AddScaled(J.velocity, X, J.currentLength * c);
        } else {
            const float l = std::sqrt(e2);
            // Changes the speed along the predicted segment so that after h it has its rest
            // length. With rest length 10, predicted length 12 and h = 0.01 the change is 200
            // inwards, which takes off the 2.
            J.velocity = AddScaled(J.velocity, e, (J.restLength - l) * c / l);
        }
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const S_PONYTAIL_JOINT& J = segments[i];
        const Vector4 X = Axis(J, 0);
        const Vector4 dv = i > 0 ? ClothSub(J.velocity, segments[i - 1].velocity) : J.velocity;
        const Vector4 e = AddScaled(ClothScale(X, J.currentLength), dv, h);
        const float e2 = ClothLengthSq3(e);
        float lambda;
        // A predicted segment shorter than about 0.001 gives no usable direction, so the present
        // axis and length stand in for it.
        if (e2 < 1e-6f) {
            directions[i] = X;
            lambda = J.currentLength;
        } else {
            lambda = std::sqrt(e2);
            directions[i] = ClothScale(e, 1.0f / lambda);
        }
        // The right-hand side is the speed at which the segment would miss its rest length,
        // positive when too long. The solve finds impulses that cancel it for the whole chain at
        // once, since correcting one segment disturbs its neighbours.
        rows[i].rhs = (lambda - J.restLength) * c;
    }
    const auto u = [directions](std::uint32_t i) { return directions[i]; };
    BuildChainRows(n, segments, rows, u, pinned);
    SolveTridiagonal(rows, n);
    ApplyChainImpulses(n, segments, rows, u, pinned);
}

void ProjectPonytailVelocities(std::uint32_t n, S_PONYTAIL_JOINT* segments, S_CLOTH_TRIDIAGONAL_ROW* rows,
                               bool pinned) {
    if (n == 1) {
        if (pinned) return;
        S_PONYTAIL_JOINT& J = segments[0];
        const Vector4 X = Axis(J, 0);
        const float along = ClothDot3(X, J.velocity);
        // A single free segment loses only speed directed towards its start; outward speed is
        // kept. Longer chains lose both.
        if (along < 0.0f) J.velocity = AddScaled(J.velocity, X, -along);
        return;
    }
    const auto axis = [segments](std::uint32_t i) { return Axis(segments[i], 0); };
    for (std::uint32_t i = 0; i < n; ++i) {
        const Vector4 dv = i > 0 ? ClothSub(segments[i].velocity, segments[i - 1].velocity) : segments[i].velocity;
        rows[i].rhs = ClothDot3(axis(i), dv);
    }
    // The pinned end counts as not moving.
    if (pinned) rows[n - 1].rhs = -ClothDot3(axis(n - 1), segments[n - 2].velocity);
    BuildChainRows(n, segments, rows, axis, pinned);
    SolveTridiagonal(rows, n);
    ApplyChainImpulses(n, segments, rows, axis, pinned);
}

// Replaces the velocities of an overstretched chain instead of correcting them. Walking from the
// root, it lays out points at rest length, and each end gets the velocity that reaches its point
// in one step of h. Earlier momentum is dropped.
void RecoverPonytailStretch(std::uint32_t n, S_PONYTAIL_JOINT* segments, float h, const Vector4& end) {
    const float c = h > 0.0f ? 1.0f / h : 0.0f;
    S_PONYTAIL_JOINT& first = segments[0];
    first.velocity = ClothScale(Axis(first, 0), (first.restLength - first.currentLength) * c);
    if (n < 2) return;
    Vector4 P = AddScaled(Start(first), Axis(first, 0), first.restLength);
    for (std::uint32_t i = 1; i < n; ++i) {
        S_PONYTAIL_JOINT& J = segments[i];
        const Vector4 Q = i + 1 < n ? Start(segments[i + 1]) : end;
        const Vector4 d = ClothSub(Q, P);
        const float d2 = ClothLengthSq3(d);
        // Aims from the corrected previous point at the present end, so the chain keeps its rough
        // shape. With P at 0, Q at 15 and rest length 10, the new point is 10 and the velocity -5
        // / h.
        const Vector4 next = d2 > 1e-6f ? AddScaled(P, d, J.restLength / std::sqrt(d2)) : AddScaled(P, Axis(J, 0), J.restLength);
        J.velocity = ClothScale(ClothSub(next, Q), c);
        P = next;
    }
}

void AimPonytailJoint(S_PONYTAIL_JOINT* J, const Vector4& target) {
    // Only the matrix and the length are updated, so a caller that needs the inverse has to
    // rebuild it afterwards.
    J->currentLength = AimClothChainFrame(&J->matrix, target);
}

void AimPonytailJointWithVelocity(S_PONYTAIL_JOINT* J, const Vector4& target, float t) {
    // The old end has to be read before aiming moves it, as the velocity is the distance travelled
    // over t. t must not be zero.
    const Vector4 e0 = PonytailJointEnd(*J);
    AimPonytailJoint(J, target);
    Reinvert(J);
    J->velocity = ClothScale(ClothSub(target, e0), 1.0f / t);
}

// Expects the segment's start to have its new position already, so callers go from root to tip.
// point comes in as the old end and goes out as the moved one, which becomes the next segment's
// start.
void MovePonytailJoint(S_PONYTAIL_JOINT* J, Vector4* point, float h, float limit) {
    Vector4 Q = AddScaled(*point, J->velocity, h);
    const Vector4 S = Start(*J);
    const Vector4 d = ClothSub(Q, S);
    const float l = std::sqrt(ClothLengthSq3(d));
    const float most = limit * J->restLength;
    // Pulls an end that went too far back along the same line: with limit 1.5 and rest length 10,
    // an end 20 away is put at 15.
    if (l > most) Q = AddScaled(S, d, most / l);
    AimPonytailJoint(J, Q);
    // The twist comes after aiming, because it turns the segment about the axis that aiming has
    // just set.
    TurnAboutAxis(J, h * J->twistRate);
    Reinvert(J);
    *point = Q;
}

// Removes the rounding error that repeated turning builds up in the axes. Axis 0 keeps its
// direction, and the other two are rebuilt from cross products at right angles to it. A vector of
// length zero is left at zero rather than divided.
void OrthonormalisePonytailJoints(std::uint32_t n, S_PONYTAIL_JOINT* segments) {
    for (std::uint32_t i = 0; i < n; ++i) {
        Matrix44& M = segments[i].matrix;
        Vector4 x = ClothRow(M, 0);
        const Vector4 z0 = ClothRow(M, 2);
        const auto unit = [](Vector4 v) {
            const float l2 = ClothLengthSq3(v);
            v = l2 > 0.0f ? ClothScale(v, 1.0f / std::sqrt(l2)) : v;
            v.w = 0.0f;
            return v;
        };
        x = unit(x);
        const Vector4 y = unit(ClothCross3(z0, x));
        const Vector4 z = unit(ClothCross3(x, y));
        ClothSetRow(&M, 0, x);
        ClothSetRow(&M, 1, y);
        ClothSetRow(&M, 2, z);
        M.m[3][3] = 1.0f;
    }
}

} // namespace fzgl
