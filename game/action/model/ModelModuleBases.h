#pragma once
// The base classes of an actor's model and motion modules: their links and the steps
// the actor update calls. Every step does nothing here.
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

    CVeskModuleStatusBase* m_status = nullptr;
    CVeskModuleMotionBase* m_motion = nullptr;
};
