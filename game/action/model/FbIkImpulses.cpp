/*
 * Turns a hit into short impulses on joints or the centre of mass and lets a solver bend the pose
 * with them. Start stores the event and picks impulses by kind and event code. Repeated calls of
 * Solve then use the solver while active, blend back to the input pose when it is lost, and copy
 * that pose when idle. The event code and the pose pointer must be set before Start, since it only
 * reads them.
 */
#include "game/action/model/FbIkImpulses.h"

#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/FbIkDynamicLinkTree.h"
#include "engine/model/ik/Pose.h"
#include "engine/model/ik/PoseOps.h"
#include "engine/math/MathVector.h"
#include "game/action/model/FbIkSolver.h"

#include <cmath>

namespace {

// Starting speed of the rotation impulses: 16 pi radians are eight full turns.
constexpr float kSixteenPi = 50.265484f;

bool IsFinite4(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// The travel of an impulse that leaves at speed v and stops under deceleration d: it
// lasts v / d, which every impulse's setting makes its duration.
float TravelOf(float v, float d) { return v * v / (2.0f * d); }

} // namespace

void FbIkImpulseSet::InitTimes(float refreshRate) {
    // Headless there is no display rate: the frame rate of the game stands in.
    const float rate = std::isfinite(refreshRate) && refreshRate > 0.0f ? refreshRate : 60.0f;
    for (STargetTransition& impulse : impulses) InitTargetTransition(&impulse, 1.0f / rate);
    // The pose must be set again after this call; while it is null, Start launches no impulse and
    // Solve returns false.
    pose = nullptr;
}

void FbIkImpulseSet::IdleImpulses() {
    for (STargetTransition& impulse : impulses) ResetTargetTransition(&impulse);
}

void FbIkImpulseSet::Cancel() {
    // Goes straight to idle without a fade, so the next Solve with both poses present copies the
    // input pose.
    state = kIdle;
    IdleImpulses();
}

void FbIkImpulseSet::Start(CVeskFbIkSolver* solver, std::int32_t kind, FbIkLinkRecord* record,
                           const Vector4& direction, fzgl::CPose* poseA, fzgl::CFbIkDynamicLinkTree* tree,
                           std::int32_t unit) {
    // A refused event returns before anything changes, so an earlier one carries on.
    if (kind >= 2000 || record == nullptr || solver == nullptr) return;
    eventUnit = unit;
    if (poseA != nullptr && pose != nullptr) (void)poseA->CopyFrom(*pose);
    solver->SetCurrentOwner(record);
    eventDirection = direction;
    state = kActive;
    // Clearing comes before the new impulses start, so leftovers of an earlier hit do not mix with
    // them.
    IdleImpulses();
    if (pose != nullptr) StartImpulses(kind, tree);
}

void FbIkImpulseSet::StartImpulses(std::int32_t kind, fzgl::CFbIkDynamicLinkTree* tree) {
    const std::int32_t c = eventCode;
    const Vector4 d = eventDirection;
    const Vector4 n = Vector3NormalizeSafe(&d);
    const float h = std::sqrt(n.x * n.x + n.z * n.z);
    auto normalised = [](float x, float y, float z) {
        const Vector4 v{x, y, z, 0.0f};
        return Vector3NormalizeSafe(&v);
    };
    // The body turns about a lateral axis for a hit from above or below, else about the
    // vertical; the test's factor and whether the vertical sign counts differ by kind.
    auto axisRule = [&](float verticalFactor, bool signless) {
        // Factor 1 calls a hit vertical when it is steeper than 45 degrees, factor 2 already above
        // about 27 degrees.
        if (verticalFactor * std::fabs(n.y) > h) {
            if (signless) return normalised(-1.0f, 0.0f, 0.5f);
            return normalised(d.y > 0.0f ? -1.0f : 1.0f, 0.0f, 0.5f);
        }
        return normalised(-0.5f, d.x > 0.0f ? -1.0f : 1.0f, 0.0f);
    };
    // Joints come from event codes and tables: one outside the pose starts nothing.
    auto joint = [&](std::int32_t j, Transform* out) {
        if (j < 0 || static_cast<std::uint32_t>(j) >= pose->GetJointCount()) return false;
        *out = *pose->GetWorldTransform(static_cast<std::uint32_t>(j));
        return true;
    };
    auto rotation = [&](std::uint32_t impulse, std::int32_t j, const Vector4& axis, float dec, float back) {
        Transform t;
        if (!joint(j, &t)) return;
        StartRotationTransition(&impulses[impulse], t.rotation, kSixteenPi, axis, TravelOf(kSixteenPi, dec), back);
    };
    auto push = [&](std::uint32_t impulse, std::int32_t j, const Vector4& towards, float v, float dec, float back) {
        Transform t;
        if (!joint(j, &t)) return;
        StartPositionTransition(&impulses[impulse], t.position, v, towards, TravelOf(v, dec), back);
    };
    auto centre = [&](float x) {
        // The centre of mass comes from the link tree, so without a tree this impulse is left out.
        if (tree == nullptr) return;
        Vector4 p{0, 0, 0, 1.0f};
        tree->GetCenterOfMassOfPose(pose, &p);
        // Travels 600 * 600 / (2 * 18000) = 10 units in 1/30 of a second.
        StartPositionTransition(&impulses[kCentreOfMass], p, 600.0f, Vector4{x, 0, 0, 0}, TravelOf(600.0f, 18000.0f),
                                0.4f);
    };
    auto listed = [c](std::initializer_list<std::int32_t> codes) {
        for (std::int32_t code : codes)
            if (code == c) return true;
        return false;
    };
    switch (kind) {
    case 4:
        // This deceleration gives a travel of about 1.571 radians, a quarter turn.
        if (c == 14) rotation(kRotation, 14, axisRule(1.0f, false), 804.24774f, 0.5f);
        else if (listed({3, 4, 7, 8, 9, 10, 11, 12})) centre(d.x > 0.0f ? -1.0f : 1.0f);
        break;
    case 2:
        if (c == 20) {
            // Travels 600 * 600 / (2 * 7500) = 24 units straight down in 0.08 seconds.
            push(2, 14, Vector4{0, -1, 0, 0}, 600.0f, 7500.0f, 0.3f);
        } else if (c == 21) {
            push(3, 15, Vector4{0, -1, 0, 0}, 600.0f, 7500.0f, 0.3f);
        } else {
            // A hit straight from above or below has no horizontal direction to push in.
            const Vector4 flat = normalised(d.x, 0.0f, d.z);
            // Here the event code itself is the joint number, and the push covers 10 units.
            if (flat.x != 0.0f || flat.z != 0.0f) push(1, c, flat, 800.0f, 32000.0f, 0.2f);
        }
        break;
    case 22:
        if (c == 15) rotation(kRotation, 15, axisRule(2.0f, false), 1148.9254f, 0.4f);
        else if (listed({7, 9, 18, 22})) centre(-1.0f);
        else if (listed({8, 10, 19, 23})) centre(1.0f);
        break;
    case 24:
        if (c == 13) {
            rotation(kRotation, 13, axisRule(1.0f, true), 4511.8193f, 0.5f);
        } else if (listed({1, 2, 9, 10, 11, 16, 17, 18, 19, 20, 21})) {
            // One event starts two impulses: joint 9 is pushed 300 units in 0.12 seconds while
            // joint 13 turns by about 0.2 radians.
            push(1, 9, normalised(0.0f, -0.5f, 1.0f), 5000.0f, 41666.668f, 0.45f);
            rotation(kRotation, 13, Vector4{1, 0, 0, 0}, 6186.5215f, 0.45f);
        }
        break;
    default: break;
    }
}

bool FbIkImpulseSet::Solve(CVeskFbIkSolver* solver, std::int32_t kind, fzgl::CPose* poseA,
                           fzgl::CFbIkDynamicLinkTree* tree, bool eventUnitArmyFlag) {
    // True is returned only when the solver handled the call; each other path gives false, whether
    // poseA was copied, blended or left alone.
    if (pose == nullptr || poseA == nullptr) return false;
    if (tree != nullptr) {
        tree->m_timeStep = 1.0f / 60.0f;
        // The tree starts from the input pose on each call, before the solver uses it.
        tree->ResetJointsFromPose(pose);
    }
    // Skips the fade: the same call falls through to the copy at the end.
    if (eventUnit >= 0 && eventUnitArmyFlag && state != kIdle) state = kIdle;
    if (state == kActive) {
        std::uint32_t count = 0;
        const FbIkEffector* effectors = FbIkEffectorTable(kind, &count);
        // A NaN or infinite direction would spread through the solve, so the call ends before the
        // solver.
        if (!IsFinite4(eventDirection)) return false;
        if (solver != nullptr &&
            solver->SolveOwner(tree, pose, effectors, count, impulses, &impulses[kCentreOfMass]))
            return true;
        // Another actor was hit later and took the solver.
        state = kFading;
        // Fading begins with the next call, at weight 0.125.
        returnWeight = 0.0f;
        return false;
    }
    if (state == kFading) {
        if (tree == nullptr) {
            state = kIdle;
            return false;
        }
        // Seven calls blend with weights 0.125 to 0.875 and the eighth copies the pose. Each blend
        // reads and writes poseA, so the steps build on one another.
        returnWeight += 0.125f;
        if (returnWeight >= 1.0f) {
            (void)poseA->CopyFrom(*pose);
            state = kIdle;
        } else {
            fzgl::BlendPoses(poseA, pose, returnWeight, poseA);
        }
        return false;
    }
    (void)poseA->CopyFrom(*pose);
    // Impulses are kept reset while idle, so none is left running when the next event arrives.
    IdleImpulses();
    return false;
}
