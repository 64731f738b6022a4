#pragma once
// The base classes of an actor's model and motion modules: their links and the steps
// the actor update calls. Every step does nothing here.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CVeskModuleStatusBase;
class CVeskModulePositionBase;
class CVeskModuleModelBase;
namespace fzgl {
class CMotionData2;
}

class CVeskModuleMotionBase {
public:
    virtual ~CVeskModuleMotionBase() = default;
    virtual void Init() {}
    virtual void Term() {}
    virtual void ClearFrameSlots() {}
    virtual void ApplyToPosition(CVeskModulePositionBase* /*position*/) {}
    // The play rate of a motion layer; 1.0 while no motion plays. The playing modules
    // answer the layer's current frame.
    virtual float GetRate(std::uint32_t /*layer*/) const { return 1.0f; }

    // --- the play slots the motion-node controller drives; nothing plays here ---
    // Units reset to mode 0x90002 with an empty layer list, other actors to mode 0.
    virtual void ResetPlaySettings(std::uint32_t /*mode*/) {}
    // Sets the motion at the clock; end -1 takes the motion's own length (or the
    // header's length override).
    virtual void SetMotionByNumber(const fzgl::CMotionData2* /*motion*/, const std::uint8_t* /*header*/,
                                   float /*clock*/, float /*end*/, bool /*loop*/) {}
    // Blends from the playing motion into the new one over the blend length.
    virtual void StartInterpolatedMotion(const fzgl::CMotionData2* /*motion*/, const std::uint8_t* /*header*/,
                                         float /*blend*/, float /*step*/, float /*clock*/, float /*end*/) {}
    virtual void StartInterpolatedMotionB(const fzgl::CMotionData2* /*motion*/, const std::uint8_t* /*header*/,
                                          float /*blendStart*/, float /*clock*/) {}
    virtual void SetBlendRate(float /*rate*/) {}
    // Binds a node's motion data for the model.
    virtual void BindNodeMotion(const fzgl::CMotionData2* /*motion*/, const std::uint8_t* /*header*/,
                                CVeskModuleStatusBase* /*status*/, CVeskModuleModelBase* /*model*/,
                                CVeskModulePositionBase* /*position*/, const std::uint8_t* /*previousHeader*/) {}
    // Plays the motion at the clock, wrapping by its length when looping, else clamping.
    virtual void UpdateEvents(const fzgl::CMotionData2* /*motion*/, float /*clock*/, bool /*loop*/) {}
    // Moves the playing motion on by the step.
    virtual void Advance(float /*step*/) {}
    // The motion ended within the step.
    virtual bool IsAtFrame(float /*step*/) const { return false; }
    virtual bool IsInterpolating() const { return false; }
    virtual bool IsLayerActive() const { return false; }
    // The loop bit of the motion's flag word.
    virtual void SetFlagA(bool /*on*/) {}
    // A play flag: the motion stays as it is while nothing names one to play.
    virtual void SetFlagB(bool /*on*/) {}
    // Bits 0, 3, 4, 5 and 6 of the motion's flag word.
    virtual void SetPlayFlag(std::uint32_t /*bit*/, bool /*on*/) {}
    virtual void SetLoopRange(float /*start*/, std::uint32_t /*kind*/) {}
    virtual void ClearLoopRange() {}
    virtual void ResetLayers() {}
    // The motion speed entry (0..21 of the model record's row) with its speed base; -1
    // while the default speed plays.
    virtual void SetSpeed(std::int32_t /*entry*/, float /*base*/) {}
    virtual void SetSpeedDefault() {}
    virtual std::int32_t GetSpeedEntry() const { return -1; }

    CVeskModuleStatusBase* m_status = nullptr;

    // Pair operations: the other module takes over this one's current motion and frame.
    virtual void SetMotion(CVeskModuleMotionBase* /*other*/) {}
    virtual void SetFlagC(std::int32_t /*value*/) {}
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
    void SetFlagBit(std::uint32_t bit, bool on) {
        const std::uint64_t mask = std::uint64_t{1} << bit;
        m_drawFlags = on ? (m_drawFlags | mask) : (m_drawFlags & ~mask);
    }
    // A model with its joints in place; none here.
    virtual bool IsModelValid() const { return false; }
    // The joint's world matrix (joint 1 is the root); null while the model is not valid.
    virtual const Matrix44* GetJointMatrix(std::int32_t /*joint*/) const { return nullptr; }
    // Whether a motion has been applied to the model; none here.
    virtual bool TestFlag1() const { return false; }
    // The model's uniform scale.
    virtual float GetScale() const { return 1.0f; }
    // The phase of the model's current motion (the parts model's for the parts kinds).
    virtual float GetMotionPhase() const { return 0.0f; }
    // The motion the model object that plays motions holds (figure 0.. of a crowd;
    // the first of a multi-part figure's objects): false when it has no motion player.
    virtual bool GetObjectMotion(std::uint32_t /*figure*/, const fzgl::CMotionData2** /*motion*/) const {
        return false;
    }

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

    // --- the draw slots the motion-node controller feeds; the values are kept for the
    // model update ---
    virtual void SetFunctionValueA(const fzgl::CMotionData2* motion, std::int32_t node) {
        m_functionMotionA = motion;
        m_functionNode = node;
    }
    virtual void SetFunctionValueB(float value) { m_functionValueB = value; }
    virtual void SetFunctionValueC(float value) { m_functionValueC = value; }
    virtual void SetFunctionValueD(bool value) { m_functionValueD = value; }
    virtual void SetFunctionValueE(const fzgl::CMotionData2* motion) { m_functionMotionE = motion; }
    virtual void SetFlag20(bool on) { SetFlagBit(20, on); }
    virtual void SetModelByteA(std::int8_t value) { m_modelByteA = value; }
    virtual void ClearLayerFlags() { m_layerFlags = 0; }
    virtual void FunctionHook91(bool on) { SetFlagBit(91 - 64, on); }
    virtual void SetFlag11(bool on) { SetFlagBit(11, on); }
    virtual void SetFlag14() { SetFlagBit(14, true); }
    virtual void SetFlag15() { SetFlagBit(15, true); }
    virtual void SetFlag16() { SetFlagBit(16, true); }
    virtual void SetFlag17() { SetFlagBit(17, true); }
    virtual void SetVisibleFlags(bool a, bool b) {
        SetFlagBit(6, true);
        SetFlagBit(7, a);
        SetFlagBit(8, b);
    }
    virtual void ClearFlag6() { SetFlagBit(6, false); }
    virtual void SetHiddenFlags(bool a, bool b) {
        SetFlagBit(9, a);
        SetFlagBit(10, b);
    }
    // Stores value x 100 as a whole percentage of at least 1.
    virtual void SetScalePercent(float value) {
        const float percent = value * 100.0f;
        m_scalePercent = percent >= 1.0f ? static_cast<std::int32_t>(percent) : 1;
    }
    virtual void SetModelVectorA(const Vector4& colour) {
        m_modelVectorA = colour;
        m_modelVectorASet = 1;
    }
    virtual void ResetModelVectorA() { m_modelVectorASet = 0; }
    bool TestFlagBit(std::uint32_t bit) const { return ((m_drawFlags >> bit) & 1u) != 0; }

    CVeskModuleStatusBase* m_status = nullptr;
    CVeskModuleMotionBase* m_motion = nullptr;
    const fzgl::CMotionData2* m_functionMotionA = nullptr;
    const fzgl::CMotionData2* m_functionMotionE = nullptr;
    std::int32_t m_functionNode = -1;
    float m_functionValueB = 0.0f;
    float m_functionValueC = 0.0f;
    bool m_functionValueD = false;
    std::int8_t m_modelByteA = 0;
    // The model's draw flags by bit (hook 91 at bit 27).
    std::uint64_t m_drawFlags = 0;
    std::int32_t m_scalePercent = 100;
    Vector4 m_modelVectorA = {1.0f, 1.0f, 1.0f, 1.0f};
    std::uint8_t m_modelVectorASet = 0;
    Vector4 m_lookPoints[kLookLayers] = {};
    Vector4 m_lookAngles[kLookLayers] = {};
    std::uint8_t m_lookSet[kLookLayers] = {};
    std::uint32_t m_layerFlags = 0;
    std::int32_t m_modelValueA = 0;
    Vector4 m_referenceA = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_referenceB = {0.0f, 0.0f, 0.0f, 1.0f};

    // Pair operations: a body takes over a falling unit's look; a rider leaves its mount.
    virtual void CopyPartModelState(const CVeskModuleModelBase* /*from*/) {}
    virtual void CopyWholeModelState(const CVeskModuleModelBase* /*from*/) {}
    // No parent model, parent joint -1.
    virtual void ClearParent() {}
};
