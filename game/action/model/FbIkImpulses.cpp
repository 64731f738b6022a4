#include "game/action/model/FbIkImpulses.h"

#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/FbIkDynamicLinkTree.h"
#include "engine/model/ik/Pose.h"
#include "engine/model/ik/PoseOps.h"
#include "game/action/model/FbIkSolver.h"

#include <cmath>

namespace {

constexpr float kSixteenPi = 50.265484f;

// The mass of a normal curve of mean 0 between x0 and x1.
float NormalMass(float x0, float x1, float c) { return (std::erf(x1 / c) - std::erf(x0 / c)) / 2.0f; }

Vector4 Blend4(const Vector4& a, const Vector4& b, float w) {
    return Vector4{w * a.x + (1.0f - w) * b.x, w * a.y + (1.0f - w) * b.y, w * a.z + (1.0f - w) * b.z,
                   w * a.w + (1.0f - w) * b.w};
}

bool IsFinite4(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

} // namespace

float FbIkImpulse::ReturnWeight() const {
    float u = returnTime > 0.0f ? returnClock / returnTime : 1.0f;
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    const float lo = -0.05f * easeCentre, hi = 0.4f * easeCentre;
    const float c = std::sqrt(1.4142135f) * easeWidth;
    const float whole = NormalMass(lo, hi, c);
    if (!(whole > 0.0f)) return 1.0f;
    const float w = NormalMass(lo, lo + u * (hi - lo), c) / whole;
    return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
}

bool FbIkImpulse::Evaluate(const Vector4& p, Vector4* target) {
    produced = 0;
    if (state == kMovingOut) {
        clock += step;
        const float s = (speed - deceleration * clock / 2.0f) * clock;
        *target = Vector4{origin.x + s * direction.x, origin.y + s * direction.y, origin.z + s * direction.z,
                          origin.w + s * direction.w};
        if (clock > duration) {
            state = kEasingBack;
            returnClock = 0.0f;
            lastOutput = *target;
        }
    } else if (state == kEasingBack) {
        returnClock += step;
        *target = Blend4(p, lastOutput, ReturnWeight());
        if (returnClock > returnTime) state = kIdle;
    } else {
        *target = p;
        return false;
    }
    produced = 1;
    return true;
}

bool FbIkImpulse::EvaluateRotation(const Quaternion& q, Quaternion* target) {
    produced = 0;
    if (state == kMovingOut) {
        clock += step;
        const float angle = (speed - deceleration * clock / 2.0f) * clock;
        Quaternion turn;
        QuaternionFromAxisAngle(&turn, &direction, angle);
        const Quaternion start{origin.x, origin.y, origin.z, origin.w};
        QuaternionMultiply(target, &turn, &start);
        if (clock > duration) {
            state = kEasingBack;
            returnClock = 0.0f;
            lastOutput = Vector4{target->x, target->y, target->z, target->w};
        }
    } else if (state == kEasingBack) {
        returnClock += step;
        const Quaternion last{lastOutput.x, lastOutput.y, lastOutput.z, lastOutput.w};
        QuaternionSlerp(target, &last, &q, ReturnWeight());
        if (returnClock > returnTime) state = kIdle;
    } else {
        *target = q;
        return false;
    }
    produced = 1;
    return true;
}

void FbIkImpulse::Launch(const Vector4& from, const Vector4& towards, float v, float d, float outTime,
                         float backTime) {
    state = kMovingOut;
    clock = 0.0f;
    origin = from;
    direction = towards;
    speed = v;
    deceleration = d;
    duration = outTime;
    returnTime = backTime;
}

void FbIkImpulseSet::InitTimes(float refreshRate) {
    // Headless there is no display rate: the frame rate of the game stands in.
    const float rate = std::isfinite(refreshRate) && refreshRate > 0.0f ? refreshRate : 60.0f;
    for (FbIkImpulse& impulse : impulses) {
        impulse.state = FbIkImpulse::kIdle;
        impulse.step = 1.0f / rate;
        impulse.easeCentre = 0.4f;
        impulse.easeWidth = 0.08f;
    }
    pose = nullptr;
}

void FbIkImpulseSet::IdleImpulses() {
    for (FbIkImpulse& impulse : impulses) {
        impulse.state = FbIkImpulse::kIdle;
        impulse.clock = 0.0f;
    }
}

void FbIkImpulseSet::Cancel() {
    state = kIdle;
    IdleImpulses();
}

void FbIkImpulseSet::Start(CVeskFbIkSolver* solver, std::int32_t kind, FbIkLinkRecord* record,
                           const Vector4& direction, fzgl::CPose* poseA, fzgl::CFbIkDynamicLinkTree* tree,
                           std::int32_t unit) {
    if (kind >= 2000 || record == nullptr || solver == nullptr) return;
    eventUnit = unit;
    if (poseA != nullptr && pose != nullptr) (void)poseA->CopyFrom(*pose);
    solver->SetCurrentOwner(record);
    eventDirection = direction;
    state = kActive;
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
    auto rotation = [&](std::uint32_t impulse, std::int32_t j, const Vector4& axis, float dec, float out, float back) {
        Transform t;
        if (!joint(j, &t)) return;
        const Vector4 q{t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w};
        impulses[impulse].Launch(q, axis, kSixteenPi, dec, out, back);
    };
    auto push = [&](std::uint32_t impulse, std::int32_t j, const Vector4& towards, float v, float dec, float out,
                    float back) {
        Transform t;
        if (!joint(j, &t)) return;
        impulses[impulse].Launch(t.position, towards, v, dec, out, back);
    };
    auto centre = [&](float x) {
        if (tree == nullptr) return;
        Vector4 p{0, 0, 0, 1.0f};
        tree->GetCenterOfMassOfPose(pose, &p);
        impulses[kCentreOfMass].Launch(p, Vector4{x, 0, 0, 0}, 600.0f, 18000.0f, 1.0f / 30.0f, 0.4f);
    };
    auto listed = [c](std::initializer_list<std::int32_t> codes) {
        for (std::int32_t code : codes)
            if (code == c) return true;
        return false;
    };
    switch (kind) {
    case 4:
        if (c == 14) rotation(kRotation, 14, axisRule(1.0f, false), 804.24774f, 0.0625f, 0.5f);
        else if (listed({3, 4, 7, 8, 9, 10, 11, 12})) centre(d.x > 0.0f ? -1.0f : 1.0f);
        break;
    case 2:
        if (c == 20) {
            push(2, 14, Vector4{0, -1, 0, 0}, 600.0f, 7500.0f, 0.08f, 0.3f);
        } else if (c == 21) {
            push(3, 15, Vector4{0, -1, 0, 0}, 600.0f, 7500.0f, 0.08f, 0.3f);
        } else {
            // A hit straight from above or below has no horizontal direction to push in.
            const Vector4 flat = normalised(d.x, 0.0f, d.z);
            if (flat.x != 0.0f || flat.z != 0.0f) push(1, c, flat, 800.0f, 32000.0f, 0.025f, 0.2f);
        }
        break;
    case 22:
        if (c == 15) rotation(kRotation, 15, axisRule(2.0f, false), 1148.9254f, 0.04375f, 0.4f);
        else if (listed({7, 9, 18, 22})) centre(-1.0f);
        else if (listed({8, 10, 19, 23})) centre(1.0f);
        break;
    case 24:
        if (c == 13) {
            rotation(kRotation, 13, axisRule(1.0f, true), 4511.8193f, 0.011140846f, 0.5f);
        } else if (listed({1, 2, 9, 10, 11, 16, 17, 18, 19, 20, 21})) {
            push(1, 9, normalised(0.0f, -0.5f, 1.0f), 5000.0f, 41666.668f, 0.12f, 0.45f);
            rotation(kRotation, 13, Vector4{1, 0, 0, 0}, 6186.5215f, 0.008125f, 0.45f);
        }
        break;
    default: break;
    }
}

bool FbIkImpulseSet::Solve(CVeskFbIkSolver* solver, std::int32_t kind, fzgl::CPose* poseA,
                           fzgl::CFbIkDynamicLinkTree* tree, bool eventUnitArmyFlag) {
    if (pose == nullptr || poseA == nullptr) return false;
    if (tree != nullptr) {
        tree->m_timeStep = 1.0f / 60.0f;
        tree->ResetJointsFromPose(pose);
    }
    if (eventUnit >= 0 && eventUnitArmyFlag && state != kIdle) state = kIdle;
    if (state == kActive) {
        std::uint32_t count = 0;
        const FbIkEffector* effectors = FbIkEffectorTable(kind, &count);
        if (!IsFinite4(eventDirection)) return false;
        if (solver != nullptr &&
            solver->SolveOwner(tree, pose, effectors, count, impulses, &impulses[kCentreOfMass]))
            return true;
        // Another actor was hit later and took the solver.
        state = kFading;
        returnWeight = 0.0f;
        return false;
    }
    if (state == kFading) {
        if (tree == nullptr) {
            state = kIdle;
            return false;
        }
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
    IdleImpulses();
    return false;
}
