#pragma once
// The simple motion modules: one main motion at a frame, looping or held at its end,
// with a sub-motion laid over it; the interpolating form adds one weighted blend
// towards a second motion its caller steers; the crowd form samples a static sub-pose.
#include "game/action/model/MotionModuleBase.h"

class CVeskModuleMotionSimple : public CVeskModuleMotionBase {
public:
    void Term() override;
    void CopyMotionTo(CVeskModuleMotionBase* other) override;
    void Reset() override;
    void ApplyToPosition(CVeskModulePositionBase* position) override;
    void RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) override;
    void RecordSubMotion(IMocOpRecorder* recorder, std::uint32_t layer) override;
    void SetMotion(MotionHolder holder, float frame, bool loop) override;
    void SetSubMotion(MotionHolder holder, float weight) override;
    void FadeSubMotion(MotionHolder holder, float /*frames*/) override { SetSubMotion(holder, 0.0f); }
    void SetFrame(float frame) override { m_frame = frame; }
    float GetFrame(bool /*blendAdjusted*/) const override { return m_frame; }
    float GetEndFrame() const override { return GetHolderLength(m_motion); }
    MotionHolder GetMotion() const override { return m_motion; }
    MotionHolder GetSubMotion() const override { return m_subMotion; }
    void SetRootHeightScaling(bool on) override { SetFlagBit(motionflag::kRootHeightScaling, on); }
    void SetKeepPosition(bool on) override { SetFlagBit(motionflag::kKeepPosition, on); }
    void SetRootTranslationOff(bool on) override { SetFlagBit(motionflag::kRootTranslationOff, on); }
    bool HasReachedEnd(float step) const override;
    void SampleRootTranslation(Vector4* out, MotionHolder holder, float frame) const override;
    void SampleJoint(Quaternion* rotation, Vector4* translation, MotionHolder holder, float frame,
                     std::uint32_t jointId) const override;
    void SampleRootHeight(float* out, MotionHolder holder, float frame) const override;
    void FlushBoneOperations(CVeskBoneOperationRing* ring) override;
    void AddBoneOperations(CVeskBoneOperationRing* ring) override;
    // Called first by SetMotion and PlayMotion; the blending classes drop their blend.
    virtual void OnMotionChanged(MotionHolder /*holder*/, float /*frame*/, bool /*loop*/) {}

    float GetSubMotionWeight() const { return m_subWeight; }
    float GetSubMotionFrame() const { return m_subFrame; }

protected:
    void ClearMotions();
    // The root translation (joint id 1) at a frame; (0, 0, 0, 1) when it is not found.
    static Vector4 SampleRoot(MotionHolder holder, float frame);

    MotionHolder m_motion = nullptr;
    float m_frame = -1.0f;
    MotionHolder m_subMotion = nullptr;
    float m_subWeight = -1.0f;
    float m_subFrame = -1.0f;
};

// The per-joint blend modes of an interpolation: the root (index 1) takes the motion's
// value, every other joint blends by the weight.
const std::uint8_t* GetInterpolationModeTable();

class CVeskModuleMotionSimpleInter : public CVeskModuleMotionSimple {
public:
    void Term() override;
    void Reset() override;
    void RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) override;
    void SetInterpolation(MotionHolder holder, float frame, float weight) override;
    bool IsInterpolating() const override { return m_interpolation != nullptr; }
    float GetInterpolationWeight() const override { return m_interpolationWeight; }
    bool HasReachedEnd(float step) const override {
        return !IsInterpolating() && CVeskModuleMotionSimple::HasReachedEnd(step);
    }
    void OnMotionChanged(MotionHolder /*holder*/, float /*frame*/, bool /*loop*/) override { ClearInterpolation(); }

    float GetInterpolationFrame() const { return m_interpolationFrame; }

private:
    void ClearInterpolation();

    MotionHolder m_interpolation = nullptr;
    float m_interpolationFrame = -1.0f;
    float m_interpolationWeight = 0.0f;
};

class CVeskModuleMotionMobInstance : public CVeskModuleMotionBase {
public:
    void Term() override;
    void CopyMotionTo(CVeskModuleMotionBase* other) override;
    void Reset() override;
    void ApplyToPosition(CVeskModulePositionBase* position) override;
    void RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) override;
    void RecordSubMotion(IMocOpRecorder* recorder, std::uint32_t layer) override;
    void SetMotion(MotionHolder holder, float frame, bool loop) override;
    void SetSubMotion(MotionHolder holder, float weight) override {
        m_subMotion = holder;
        m_subWeight = weight;
    }
    void SetFrame(float frame) override { m_frame = frame; }
    float GetFrame(bool /*blendAdjusted*/) const override { return m_frame; }
    float GetEndFrame() const override { return GetHolderLength(m_motion); }
    MotionHolder GetMotion() const override { return m_motion; }
    void SetRootHeightScaling(bool on) override { SetFlagBit(motionflag::kRootHeightScaling, on); }
    void SetKeepPosition(bool on) override { SetFlagBit(motionflag::kKeepPosition, on); }
    bool HasReachedEnd(float step) const override;
    void SampleRootTranslation(Vector4* out, MotionHolder holder, float frame) const override;
    void SampleJoint(Quaternion* rotation, Vector4* translation, MotionHolder holder, float frame,
                     std::uint32_t jointId) const override;
    void SampleRootHeight(float* out, MotionHolder holder, float frame) const override;
    void FlushBoneOperations(CVeskBoneOperationRing* ring) override;
    void AddBoneOperations(CVeskBoneOperationRing* ring) override;

    MotionHolder GetHeldSubMotion() const { return m_subMotion; }
    float GetSubMotionWeight() const { return m_subWeight; }

private:
    void ClearMotions();

    MotionHolder m_motion = nullptr;
    float m_frame = -1.0f;
    MotionHolder m_subMotion = nullptr;
    float m_subWeight = -1.0f;
};

// The frame a motion of length L is set to: looping wraps any finite frame into
// [0, L) (a length of 0 or less keeps the frame); otherwise a frame past L stops at L.
float PlaceMotionFrame(float frame, float length, bool loop);
