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

    // The look layers (1 the head, 2 the body): a point or angles to turn towards, and
    // the flag that lets the layer act. The model applies them when it poses.
    static constexpr std::uint32_t kLookLayers = 3;
    virtual void SetLookAngles(std::uint32_t layer, const Vector4& point, const Vector4& angles) {
        if (layer >= kLookLayers) return;
        m_lookPoints[layer] = point;
        m_lookAngles[layer] = angles;
        m_lookSet[layer] = 1;
    }
    virtual void ClearLookAngles(std::uint32_t layer) {
        if (layer < kLookLayers) m_lookSet[layer] = 0;
    }
    virtual void SetLayerFlag(std::uint32_t layer) {
        if (layer < kLookLayers) m_layerFlags |= 1u << layer;
    }
    virtual void SetModelValueA(std::int32_t value) { m_modelValueA = value; }
    // The two reference points the model keeps (a joint's and a second one).
    virtual Vector4 GetReferencePositionA() const { return m_referenceA; }
    virtual Vector4 GetReferencePositionB() const { return m_referenceB; }
    virtual float GetAlpha() const { return 1.0f; }
    virtual float GetModelValueB() const { return 0.0f; }
    // Whether a search may take the model as a target; none may here.
    virtual bool IsTargetable(std::int32_t /*value*/, bool /*flag*/) const { return false; }
    // The model's matrix block; false without one.
    virtual bool GetMatrixBlock(const Matrix44** /*block*/, std::uint32_t* /*count*/) const { return false; }

    CVeskModuleStatusBase* m_status = nullptr;
    CVeskModuleMotionBase* m_motion = nullptr;
    Vector4 m_lookPoints[kLookLayers] = {};
    Vector4 m_lookAngles[kLookLayers] = {};
    std::uint8_t m_lookSet[kLookLayers] = {};
    std::uint32_t m_layerFlags = 0;
    std::int32_t m_modelValueA = 0;
    Vector4 m_referenceA = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_referenceB = {0.0f, 0.0f, 0.0f, 1.0f};
};
