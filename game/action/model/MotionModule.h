#pragma once
// The full motion module: a motion played between a start and an end frame (the node
// record's length wins), a looping sub-motion, and the face's bone animations.
#include "game/action/model/BoneAnimations.h"
#include "game/action/model/MotionModuleSimple.h"

class CVeskModuleMotion : public CVeskModuleMotionSimple {
public:
    void Init() override;
    void Term() override;
    void Reset() override;
    bool Advance(float step) override;
    void PlayMotion(MotionHolder holder, const std::uint8_t* node, float start, float end, bool callHook) override;
    float GetStartFrame() const override { return m_startFrame; }
    float GetEndFrame() const override { return m_endFrame; }
    bool HasReachedEnd(float step) const override { return m_frame + step >= m_endFrame; }
    void AddBoneOperations(CVeskBoneOperationRing* ring) override;
    void StartBoneDirTrace(std::int32_t jointId, std::int32_t speedKind) override {
        m_boneDirTrace.SetTarget(jointId, speedKind);
    }
    void ReleaseBoneDirTrace() override { m_boneDirTrace.Release(); }
    void StartDamageBlink() override { m_damageBlink.Trigger(); }

    const CVeskBlinkAnime& GetBlink() const { return m_blink; }
    const CVeskBlinkDamageAnime& GetDamageBlink() const { return m_damageBlink; }
    const CVeskEyeTrace& GetEyeTrace() const { return m_eyeTrace; }
    const CVeskBoneDirTrace& GetBoneDirTrace() const { return m_boneDirTrace; }

protected:
    // The end frame of a motion about to start: the caller's when within [0, L], else
    // L; the node record's length when it has one.
    static float EndFrameToStart(MotionHolder holder, const std::uint8_t* node, float end);
    // The bone animations advance, the sub-motion loops (resting a step on its end).
    void AdvanceLayers(float step);

    float m_startFrame = -1.0f;
    float m_endFrame = -1.0f;
    CVeskBlinkAnime m_blink;
    CVeskBlinkDamageAnime m_damageBlink;
    CVeskEyeTrace m_eyeTrace;
    CVeskBoneDirTrace m_boneDirTrace;
};
