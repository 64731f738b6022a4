#pragma once
// The base classes of an actor's model and motion modules: their links and the steps
// the actor update calls. Every step does nothing here.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CVeskModuleStatusBase;
class CVeskModulePositionBase;

class CVeskModuleMotionBase {
public:
    virtual ~CVeskModuleMotionBase() = default;
    virtual void Init() {}
    virtual void Term() {}
    virtual void ClearFrameSlots() {}
    virtual void ApplyToPosition(CVeskModulePositionBase* /*position*/) {}
    // The play rate of a motion layer; 1.0 while no motion plays.
    virtual float GetRate(std::uint32_t /*layer*/) const { return 1.0f; }

    CVeskModuleStatusBase* m_status = nullptr;
};

class CVeskModuleModelBase {
public:
    virtual ~CVeskModuleModelBase() = default;
    virtual void Init() {}
    virtual void Term() {}
    virtual void RegisterForFrame() {}
    virtual void UpdateTransform(CVeskModulePositionBase* /*position*/) {}
    virtual void UpdatePose(CVeskModulePositionBase* /*position*/) {}
    virtual void ApplyPose(CVeskModuleStatusBase* /*status*/, CVeskModulePositionBase* /*position*/) {}
    // A model with its joints in place; none here.
    virtual bool IsModelValid() const { return false; }
    // The joint's world matrix (joint 1 is the root); null while the model is not valid.
    virtual const Matrix44* GetJointMatrix(std::int32_t /*joint*/) const { return nullptr; }
    // Whether a motion has been applied to the model; none here.
    virtual bool TestFlag1() const { return false; }
    // The phase of the model's current motion (the parts model's for the parts kinds).
    virtual float GetMotionPhase() const { return 0.0f; }

    CVeskModuleStatusBase* m_status = nullptr;
    CVeskModuleMotionBase* m_motion = nullptr;
};
