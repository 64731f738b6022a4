#pragma once
// The blending motion module of units, people and animals: an interpolation blends
// between two held poses (the old motion where it was left, the new one at its start)
// and then plays the new one; a cross motion plays both while the new one's weight
// grows to its end frame; the sub-motion fades in and out.
#include "game/action/model/MotionModule.h"

// One side of a blend: a primary motion and a secondary one that follows it.
struct SVeskMotionBlendSlot {
    MotionHolder primary = nullptr;
    MotionHolder secondary = nullptr;
    float primaryFrame = -1.0f;
    float primaryEnd = -1.0f;
    float secondaryFrame = -1.0f;
    float secondaryEnd = -1.0f;
    float unused[2] = {0.0f, 0.0f};
    float weight = 0.0f;

    void Clear() { *this = SVeskMotionBlendSlot{}; }
    void SetPrimary(MotionHolder holder, float frame, float end) {
        primary = holder;
        primaryFrame = frame;
        primaryEnd = end;
    }
    void SetSecondary(MotionHolder holder, float frame, float end) {
        secondary = holder;
        secondaryFrame = frame;
        secondaryEnd = end;
    }
    // The primary and the secondary move on together; true while the primary runs.
    bool Advance(float step);
};

class CVeskModuleMotionInter : public CVeskModuleMotion {
public:
    static constexpr std::int32_t kNoBlend = -1;
    static constexpr std::int32_t kInterpolating = 0;
    static constexpr std::int32_t kCrossMotion = 1;
    static constexpr std::int32_t kNoFade = -1;
    static constexpr std::int32_t kFadingIn = 0;
    static constexpr std::int32_t kFadingOut = 1;

    void Term() override;
    void CopyMotionTo(CVeskModuleMotionBase* other) override;
    void Reset() override;
    void SetCrossReferenceFrame(float frame) override { m_crossReferenceFrame = frame; }
    void ApplyToPosition(CVeskModulePositionBase* position) override;
    void RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) override;
    void RecordSubMotion(IMocOpRecorder* recorder, std::uint32_t layer) override;
    bool Advance(float step) override;
    void FadeSubMotion(MotionHolder holder, float frames) override;
    void StartInterpolatedMotion(MotionHolder holder, const std::uint8_t* node, float frames, float elapsed,
                                 float start, float end) override;
    void StartCrossMotion(MotionHolder holder, const std::uint8_t* node, float start, float end) override;
    bool IsInterpolating() const override { return m_blendState == kInterpolating; }
    bool IsCrossMotion() const override { return m_blendState == kCrossMotion; }
    float GetFrame(bool blendAdjusted) const override;
    float GetStartFrame() const override;
    float GetEndFrame() const override;
    float GetInterpolationWeight() const override;
    bool HasReachedEnd(float step) const override {
        return m_blendState != kInterpolating && CVeskModuleMotion::HasReachedEnd(step);
    }
    void StopSubMotionFade() override { ClearFade(); }
    void FlushBoneOperations(CVeskBoneOperationRing* ring) override;
    void OnMotionChanged(MotionHolder /*holder*/, float /*frame*/, bool /*loop*/) override {
        if (m_blendState != kNoBlend) ClearInterpolationRecords();
    }

    // Clears both blend slots, the blend length and elapsed frames and the state.
    void ClearInterpolationRecords();

    std::int32_t GetBlendState() const { return m_blendState; }
    std::int32_t GetFadeState() const { return m_fadeState; }
    const SVeskMotionBlendSlot& GetFromSlot() const { return m_from; }
    const SVeskMotionBlendSlot& GetToSlot() const { return m_to; }
    MotionHolder GetPreviousSubMotion() const { return m_previousSubMotion; }

private:
    void ClearFade();
    void AdvanceFade(float step);
    // Blend elapsed / blend length; 1 for a blend of no length.
    float BlendProgress() const;

    SVeskMotionBlendSlot m_from;
    SVeskMotionBlendSlot m_to;
    float m_blendLength = -1.0f;
    float m_blendElapsed = -1.0f;
    std::int32_t m_blendState = kNoBlend;
    float m_crossReferenceFrame = 0.0f;
    MotionHolder m_previousSubMotion = nullptr;
    std::int32_t m_fadeState = kNoFade;
    float m_fadeElapsed = -1.0f;
    float m_fadeDuration = -1.0f;
    float m_previousSubFrame = -1.0f;
};
