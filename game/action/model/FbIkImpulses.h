#pragma once
// A hit on a full-body IK actor becomes short kinematic pushes (impulses, each a target
// transition) on one or two parts of its link tree: a target leaves where the part was
// at a speed that decays to a stop, then eases back onto the part's motion pose. The
// impulse set is one actor's seven impulses and the state of its reaction; the effector
// tables say which link follows which impulse in the solve.
#include "engine/math/MathTypes.h"
#include "game/action/TargetTransition.h"

#include <cstdint>

namespace fzgl {
class CPose;
class CFbIkDynamicLinkTree;
} // namespace fzgl
class CVeskFbIkSolver;
struct FbIkLinkRecord;

// One row of a kind's effector table: the link (its place in the kind's link table),
// what the solve makes of it, and the impulses it follows.
struct FbIkEffector {
    std::int32_t link;
    std::uint32_t kind;
    std::int32_t rotationImpulse;
    std::int32_t impulse;
};

// The effectors of a model kind; null (count 0) for a kind without tables.
const FbIkEffector* FbIkEffectorTable(std::int32_t kind, std::uint32_t* count);

struct FbIkImpulseSet {
    enum : std::uint32_t { kIdle = 0, kActive = 1, kFading = 2 };
    static constexpr std::uint32_t kImpulses = 7;
    static constexpr std::uint32_t kRotation = 0;
    static constexpr std::uint32_t kCentreOfMass = 6;

    STargetTransition impulses[kImpulses];
    // The owner's motion pose of the frame.
    fzgl::CPose* pose = nullptr;
    Vector4 eventDirection = {0, 0, 0, 1};
    float returnWeight = 0.0f;
    std::uint32_t state = kIdle;
    std::int32_t eventCode = -1;
    std::int32_t eventUnit = -1;

    // step = 1 / refresh rate; a rate that is not a positive number counts as 60.
    void InitTimes(float refreshRate);
    // The reaction to the hit with the stored event code: the record takes the solver.
    void Start(CVeskFbIkSolver* solver, std::int32_t kind, FbIkLinkRecord* record, const Vector4& direction,
               fzgl::CPose* poseA, fzgl::CFbIkDynamicLinkTree* tree, std::int32_t eventUnit);
    // True when pose A is this frame's output; the army flag is that of the event unit.
    bool Solve(CVeskFbIkSolver* solver, std::int32_t kind, fzgl::CPose* poseA, fzgl::CFbIkDynamicLinkTree* tree,
               bool eventUnitArmyFlag);
    void Cancel();
    void IdleImpulses();

private:
    void StartImpulses(std::int32_t kind, fzgl::CFbIkDynamicLinkTree* tree);
};
