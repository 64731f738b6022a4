/*
 * Blends an actor's motion into the next one and fades its sub-motion in and out. An interpolation
 * holds both sides on fixed frames while its weight rises; a cross motion lets both sides run on.
 * Until either ends, m_from and m_to carry the blend and m_motion stays the outgoing motion;
 * Advance then makes the target the played motion and clears the records. Nearly all queries and
 * recording steps branch on m_blendState, so the state and the records must change together. The
 * sub-motion fade has its own state and runs beside all this.
 */
#include "game/action/model/MotionModuleInter.h"

#include "game/action/model/BoneOperationRing.h"
#include "game/action/model/ModelModuleBases.h"

#include <algorithm>

namespace {

// A weight of a blend over no frames is complete at once, never 0 / 0.
float Ratio(float part, float whole) { return whole > 0.0f ? part / whole : 1.0f; }

} // namespace

bool SVeskMotionBlendSlot::Advance(float step) {
    primaryFrame += step;
    // The test keeps out a division by zero; a slot with no positive secondary end moves its
    // primary frame alone.
    if (secondaryEnd > 0.0f) secondaryFrame += step * primaryEnd / secondaryEnd;
    return primaryEnd > primaryFrame;
}

void CVeskModuleMotionInter::ClearInterpolationRecords() {
    m_from.Clear();
    m_to.Clear();
    m_blendLength = -1.0f;
    m_blendElapsed = -1.0f;
    m_blendState = kNoBlend;
}

// Leaves m_subMotion and m_subWeight alone. The duration of -1 is what makes AdvanceFade settle
// the weight at 1 right afterwards.
void CVeskModuleMotionInter::ClearFade() {
    m_fadeDuration = -1.0f;
    m_fadeElapsed = -1.0f;
    m_previousSubFrame = -1.0f;
    m_fadeState = kNoFade;
}

float CVeskModuleMotionInter::BlendProgress() const { return Ratio(m_blendElapsed, m_blendLength); }

void CVeskModuleMotionInter::Term() {
    ClearInterpolationRecords();
    CVeskModuleMotion::Term();
}

void CVeskModuleMotionInter::Reset() {
    ClearInterpolationRecords();
    CVeskModuleMotion::Reset();
}

void CVeskModuleMotionInter::CopyMotionTo(CVeskModuleMotionBase* other) {
    // In a cross motion the target is handed on; during an interpolation it is still the outgoing
    // motion, since m_motion changes only when the blend ends.
    if (m_blendState == kCrossMotion)
        other->SetMotion(m_to.primary, m_to.primaryFrame, false);
    else
        other->SetMotion(m_motion, m_frame, false);
    other->SetRootHeightScaling(TestFlagBit(motionflag::kRootHeightScaling));
}

void CVeskModuleMotionInter::StartInterpolatedMotion(MotionHolder holder, const std::uint8_t* node, float frames,
                                                     float elapsed, float start, float end) {
    const float e = EndFrameToStart(holder, node, end);
    if (m_blendState == kInterpolating) {
        // Restarting in mid-blend must not jump, so the old target becomes the second part of the
        // source at the weight reached so far: 4 frames into a blend of 10 freezes it at 0.4. The
        // weight has to be taken before the elapsed time and length are overwritten below.
        m_from.SetSecondary(m_to.primary, m_to.primaryFrame, m_to.primaryEnd);
        m_from.weight = BlendProgress();
    } else if (m_blendState == kNoBlend) {
        m_from.SetPrimary(m_motion, m_frame, m_endFrame);
    }
    m_to.SetPrimary(holder, start, e);
    m_blendElapsed = elapsed;
    // The length is never below the elapsed time, so progress starts at 1 at most. With 0 frames
    // and 0 elapsed, the next Advance completes the blend.
    m_blendLength = std::max(elapsed, frames);
    m_blendState = kInterpolating;
}

void CVeskModuleMotionInter::StartCrossMotion(MotionHolder holder, const std::uint8_t* node, float start,
                                              float end) {
    const float e = EndFrameToStart(holder, node, end);
    // A call while a cross motion already runs matches neither branch and changes nothing.
    if (m_blendState == kInterpolating) {
        m_to.SetSecondary(holder, start, e);
        m_blendState = kCrossMotion;
    } else if (m_blendState == kNoBlend) {
        m_from.SetPrimary(m_motion, m_frame, m_endFrame);
        m_to.SetPrimary(holder, start, e);
        m_blendElapsed = start;
        m_blendLength = e - start;
        m_blendState = kCrossMotion;
    }
}

void CVeskModuleMotionInter::AdvanceFade(float step) {
    if (m_fadeState == kFadingIn) {
        m_fadeElapsed += step;
        // ClearFade sets the duration to -1, so the next line gives the full weight of 1. In a
        // fade over 8 frames the weight is 0.25 after 2 and 1 after 8.
        if (m_fadeElapsed >= m_fadeDuration) ClearFade();
        m_subWeight = m_fadeDuration > 0.0f ? m_fadeElapsed / m_fadeDuration : 1.0f;
    } else if (m_fadeState == kFadingOut) {
        m_fadeElapsed += step;
        if (m_fadeElapsed >= m_fadeDuration) {
            ClearFade();
            SetSubMotion(nullptr, 0.0f);
        }
        m_subWeight = m_fadeDuration > 0.0f ? 1.0f - m_fadeElapsed / m_fadeDuration : 1.0f;
    }
}

bool CVeskModuleMotionInter::Advance(float step) {
    // Runs in each blend state. The sub-motion's frame and the bone animations, by contrast, move
    // only through the base Advance at the bottom, so they stand still during a blend.
    AdvanceFade(step);
    if (m_blendState == kInterpolating) {
        m_blendElapsed += step;
        if (m_blendElapsed < m_blendLength) return false;
        // The target is copied out because clearing the records wipes m_to.
        const float over = m_blendElapsed - m_blendLength;
        const MotionHolder holder = m_to.primary;
        const float frame = m_to.primaryFrame;
        const float end = m_to.primaryEnd;
        // A cross motion queued during the interpolation is dropped with it: nothing
        // kept the frames it would start from.
        ClearInterpolationRecords();
        OnMotionChanged(holder, frame, false);
        m_motion = holder;
        // The end was chosen when the motion was started (the node's length wins over
        // the motion's); clamping it to the motion's length again would end a node
        // longer than its motion, or one whose motion is not loaded, at once.
        m_endFrame = end;
        // The overshoot is carried into the new motion: reaching 10.5 in a blend of 10 starts it
        // 0.5 frames past its held frame.
        m_frame = m_startFrame = frame + over;
        return false;
    }
    if (m_blendState == kCrossMotion) {
        // Both results are taken before the test, since a direct && would leave the source unmoved
        // on the step where the target ends. Whichever side ends first finishes the cross motion.
        const bool toRuns = m_to.Advance(step);
        const bool fromRuns = m_from.Advance(step);
        if (toRuns && fromRuns) return false;
        const MotionHolder holder = m_to.primary;
        const float frame = m_to.primaryFrame;
        // Here the hook runs while the cross state is still set; after an interpolation it finds
        // the records already cleared.
        OnMotionChanged(holder, frame, false);
        m_motion = holder;
        m_endFrame = GetHolderLength(holder);
        m_frame = m_startFrame = frame;
        ClearInterpolationRecords();
        return false;
    }
    return CVeskModuleMotion::Advance(step);
}

void CVeskModuleMotionInter::FadeSubMotion(MotionHolder holder, float frames) {
    const bool holdsMotion = holder != nullptr && *holder != nullptr;
    // A repeated request to fade out must not restart the fade that is under way.
    if (!holdsMotion && m_fadeState == kFadingOut) return;
    // Fading in the sub-motion that already plays would restart it at weight 0 over
    // itself; it keeps playing as it is.
    if (holdsMotion && holder == m_subMotion) return;
    // Saved before SetSubMotion replaces them: RecordSubMotion blends the new sub-motion over this
    // held frame.
    m_previousSubMotion = m_subMotion;
    m_previousSubFrame = m_subFrame;
    m_fadeDuration = frames;
    m_fadeElapsed = 0.0f;
    if (holdsMotion) {
        m_fadeState = kFadingIn;
        SetSubMotion(holder, 0.0f);
    } else if (m_previousSubMotion != nullptr) {
        // The sub-motion stays set and loses weight until AdvanceFade removes it. With no previous
        // motion it fades towards the pose beneath.
        m_fadeState = kFadingOut;
        m_previousSubMotion = nullptr;
    } else {
        SetSubMotion(nullptr, 0.0f);
    }
    // Reached with both null when a fade out is asked for and no sub-motion plays; the timing set
    // above is undone.
    if (m_previousSubMotion == m_subMotion && m_fadeState != kFadingOut) {
        m_fadeDuration = 0.0f;
        m_previousSubFrame = 0.0f;
        m_fadeState = kNoFade;
    }
}

float CVeskModuleMotionInter::GetFrame(bool blendAdjusted) const {
    if (m_blendState == kInterpolating)
        return blendAdjusted ? m_to.primaryFrame - (m_blendLength - m_blendElapsed) : m_to.primaryFrame;
    if (m_blendState == kCrossMotion) return m_to.primaryFrame;
    return m_frame;
}

float CVeskModuleMotionInter::GetStartFrame() const {
    return m_blendState == kInterpolating ? m_to.primaryFrame : m_startFrame;
}

float CVeskModuleMotionInter::GetEndFrame() const {
    if (m_blendState != kInterpolating) return m_endFrame;
    return IsMotionUsable(m_to.secondary) ? m_to.secondaryEnd : m_to.primaryEnd;
}

float CVeskModuleMotionInter::GetInterpolationWeight() const {
    if (m_blendState == kNoBlend) return 0.0f;
    return std::clamp(BlendProgress(), 0.0f, 1.0f);
}

void CVeskModuleMotionInter::RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) {
    const std::uint8_t* modes = GetInterpolationModeTable();
    if (m_blendState == kInterpolating) {
        const float w = std::min(BlendProgress(), 1.0f);
        const float g = m_from.weight != 0.0f ? m_from.weight : w;
        if (IsMotionUsable(m_from.primary))
            recorder->RecordApplyMotion(layer, m_from.primary, m_from.primaryFrame * kMotionSecondsPerFrame);
        if (IsMotionUsable(m_from.secondary))
            recorder->RecordApplyLinearInterpolateMotionOp(layer, modes, m_from.secondary,
                                                           m_from.secondaryFrame * kMotionSecondsPerFrame, g);
        const Vector4& r = m_rootRotationValue;
        if (r.x != 0.0f || r.y != 0.0f || r.z != 0.0f || r.w != 0.0f)
            recorder->RecordApplyBoneOperationList(&m_rootRotationEntry, 1);
        if (IsMotionUsable(m_to.primary))
            recorder->RecordApplyLinearInterpolateMotionOp(layer, modes, m_to.primary,
                                                           m_to.primaryFrame * kMotionSecondsPerFrame, w);
        return;
    }
    if (m_blendState == kCrossMotion) {
        if (IsMotionUsable(m_from.primary))
            recorder->RecordApplyMotion(layer, m_from.primary, m_from.primaryFrame * kMotionSecondsPerFrame);
        if (IsMotionUsable(m_to.primary))
            recorder->RecordApplyLinearInterpolateMotionOp(layer, modes, m_to.primary,
                                                           m_to.primaryFrame * kMotionSecondsPerFrame,
                                                           Ratio(m_to.primaryFrame, m_to.primaryEnd));
        return;
    }
    CVeskModuleMotion::RecordPose(recorder, layer);
}

void CVeskModuleMotionInter::RecordSubMotion(IMocOpRecorder* recorder, std::uint32_t layer) {
    if (!IsMotionUsable(m_subMotion)) return;
    if (m_subWeight >= 0.0f && m_subWeight < 1.0f) {
        if (IsMotionUsable(m_previousSubMotion))
            recorder->RecordApplyMotion(layer, m_previousSubMotion, m_previousSubFrame * kMotionSecondsPerFrame);
        recorder->RecordApplyLinearInterpolateMotion(layer, m_subMotion, m_subFrame * kMotionSecondsPerFrame,
                                                     m_subWeight);
        return;
    }
    recorder->RecordApplyMotion(layer, m_subMotion, m_subFrame * kMotionSecondsPerFrame);
}

void CVeskModuleMotionInter::ApplyToPosition(CVeskModulePositionBase* position) {
    if (m_blendState == kNoBlend) {
        CVeskModuleMotion::ApplyToPosition(position);
        return;
    }
    if (position == nullptr || TestFlagBit(motionflag::kKeepPosition)) return;
    Vector4 d;
    if (m_blendState == kInterpolating) {
        d = SampleRoot(m_to.primary, m_to.primaryFrame);
        d.y = 0.0f;
    } else {
        const Vector4 a = SampleRoot(m_from.primary, m_crossReferenceFrame);
        const Vector4 b = SampleRoot(m_from.primary, m_from.primaryFrame);
        const Vector4 from = {b.x - a.x, 0.0f, b.z - a.z, b.w};
        const Vector4 c = SampleRoot(m_to.primary, std::min(m_to.primaryFrame, GetHolderLength(m_to.primary)));
        const float w = std::min(Ratio(m_to.primaryFrame, m_to.primaryEnd), 1.0f);
        d = Vector4{(1.0f - w) * from.x + w * c.x, 0.0f, (1.0f - w) * from.z + w * c.z,
                    (1.0f - w) * from.w + w * c.w};
    }
    PlaceByRootDisplacement(position, d);
}

void CVeskModuleMotionInter::FlushBoneOperations(CVeskBoneOperationRing* ring) {
    if (m_blendState != kInterpolating) {
        CVeskModuleMotion::FlushBoneOperations(ring);
        return;
    }
    if (!TestFlagBit(motionflag::kRootHeightScaling)) return;
    const CVeskModuleModelBase* model = GetModelModule();
    const float s = model != nullptr ? model->GetCombinedScale() : 1.0f;
    const float f = model != nullptr ? model->GetHeightScale() : 1.0f;
    const float hx = s * SampleRoot(m_from.primary, m_from.primaryFrame).y;
    const float hy = s * SampleRoot(m_to.primary, m_to.primaryFrame).y;
    AddBoneOperation(ring, 1, 2, Vector4{0.0f, (hx - hy) * (1.0f - BlendProgress()) + (f - 1.0f) * hy, 0.0f, 0.0f});
}
