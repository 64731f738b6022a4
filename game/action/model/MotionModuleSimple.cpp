/*
 * Holds one main motion at a frame, with an optional sub-motion, and turns it into recorded pose
 * operations, a root displacement and root bone corrections. SetMotion fixes the frame through
 * PlaceMotionFrame, and RecordPose, ApplyToPosition and FlushBoneOperations read it back
 * afterwards. The helpers in the unnamed namespace serve both the simple and the crowd class, so
 * the two sample joints and the root alike. The interpolating class drops its blend whenever
 * SetMotion runs, so SetInterpolation has to come after it. Frames are turned into seconds at the
 * point where a motion is sampled or recorded.
 */
#include "game/action/model/MotionModuleSimple.h"

#include "engine/model/MotionData.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/BoneOperationRing.h"
#include "game/action/model/ModelModuleBases.h"

#include <cmath>

namespace {

constexpr std::uint32_t kRootJointId = 1;
// A crowd unit whose type answers this costume value draws without a motion.
constexpr std::int32_t kStillCrowdCostume = 40;

// Built at compile time: the loop gives all 128 entries mode 3, then index 1, the root joint id,
// is set to 2. The empty initialiser on modes is needed because a constexpr constructor before
// C++20 must initialise its members.
struct SInterpolationModes {
    std::uint8_t modes[128];
    constexpr SInterpolationModes() : modes() {
        for (std::uint8_t& m : modes) m = 3;
        modes[1] = 2;
    }
};
constexpr SInterpolationModes kInterpolationModes;

// Returns false for an unusable holder or when the motion yields no root translation; callers must
// then supply their own default rather than read out.
bool SampleRootTranslationOf(MotionHolder holder, float frame, Vector4* out) {
    const fzgl::CMotionData2* motion = UsableMotion(holder);
    return motion != nullptr && motion->SampleTranslation(out, kRootJointId, frame * kMotionSecondsPerFrame);
}

float SampleRootHeightOf(MotionHolder holder, float frame) {
    Vector4 t;
    return SampleRootTranslationOf(holder, frame, &t) ? t.y : 0.0f;
}

// Starts from the identity transform, so an unusable or empty motion gives no rotation and no
// offset. The joint id is looked up among the motion's entries, and an id that is not listed
// samples entry 0. Frames count at 60 a second: frame 30 is sampled at 0.5 seconds. The
// translation's w is set to 1 whatever the sample held.
void SampleJointOf(Quaternion* rotation, Vector4* translation, MotionHolder holder, float frame,
                   std::uint32_t jointId) {
    fzgl::S_JOINT_TRANSFORM joint{{1.0f, 1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    const fzgl::CMotionData2* motion = UsableMotion(holder);
    if (motion != nullptr && motion->m_entryCount > 0) {
        std::uint32_t entry = 0;
        for (std::uint32_t e = 0; e < motion->m_entryCount; ++e) {
            if (motion->EntryJointId(e) != jointId) continue;
            entry = e;
            break;
        }
        motion->SampleJointTransform(&joint, entry, motion->TimeToFrame16(frame / 60.0f));
    }
    *rotation = joint.rotation;
    *translation = Vector4{joint.translation.x, joint.translation.y, joint.translation.z, 1.0f};
}

// The root translation with its height taken out; (0, 0, 0, 1) less the height when
// it is not found.
Vector4 SampleFlatRoot(MotionHolder holder, float frame) {
    Vector4 t;
    if (!SampleRootTranslationOf(holder, frame, &t)) t = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    t.y = 0.0f;
    return t;
}

// The other module takes over the main motion where it is, held rather than looped.
void CopyMainMotion(const CVeskModuleMotionBase* from, MotionHolder holder, float frame,
                    CVeskModuleMotionBase* other) {
    // Goes through the receiver's own SetMotion, so a blend running there is dropped by its hook.
    // The sub-motion and the other flags are not handed over.
    other->SetMotion(holder, frame, false);
    other->SetRootHeightScaling(from->TestFlagBit(motionflag::kRootHeightScaling));
}

// Looks one step ahead: with a length of 59, frame 58.5 and step 1 reach 59.5 and count as the
// end. An unusable motion reports no end at all.
bool ReachesEnd(MotionHolder holder, float frame, float step) {
    return IsMotionUsable(holder) && frame + step >= GetHolderLength(holder);
}

// The root entry that keeps only what the flags' mask lets through.
void AddRootMaskOperation(const CVeskModuleMotionBase* module, CVeskBoneOperationRing* ring) {
    if (IsRootTranslationSuppressed(module)) AddBoneOperation(ring, kRootJointId, 3, module->GetRootMask());
}

// The root's height follows the body's height scale: the correction is what the
// scaled root height lacks.
void AddHeightCorrection(const CVeskModuleMotionBase* module, MotionHolder holder, float frame,
                         CVeskBoneOperationRing* ring) {
    // The correction is added on top of a root that already has its plain height. With a scaled
    // root height of 10 and a height scale of 1.2 it adds 0.2 * 10 = 2, giving the same 12 that
    // SampleRootHeight reports for that case.
    const CVeskModuleModelBase* model = module->GetModelModule();
    if (!module->TestFlagBit(motionflag::kRootHeightScaling) || model == nullptr || !model->TestFlag10()) return;
    const float y = SampleRootHeightOf(holder, frame) * model->GetCombinedScale();
    AddBoneOperation(ring, kRootJointId, 2, Vector4{0.0f, (model->GetHeightScale() - 1.0f) * y, 0.0f, 0.0f});
}

} // namespace

const std::uint8_t* GetInterpolationModeTable() { return kInterpolationModes.modes; }

// With a length of 60, looping turns frame 130 into 10 and frame -5 into 55. Without looping just
// the upper end is limited, so a negative frame passes through unchanged.
float PlaceMotionFrame(float frame, float length, bool loop) {
    if (!loop) return frame > length ? length : frame;
    if (!(length > 0.0f) || !std::isfinite(frame)) return frame;
    // Whole lengths are taken off in floating point: the count is never converted to
    // an unsigned word, so negative frames wrap too.
    float r = frame - std::floor(frame / length) * length;
    // Rounding can land exactly on the length: a frame of -1e-9 with length 60 becomes 60 in
    // float, which is outside the half-open range and is brought back to 0.
    if (r >= length) r -= length;
    if (r < 0.0f) r += length;
    return r >= 0.0f && r < length ? r : 0.0f;
}

// --- simple ---

void CVeskModuleMotionSimple::ClearMotions() {
    m_motion = nullptr;
    m_subMotion = nullptr;
    m_frame = -1.0f;
    m_subWeight = -1.0f;
    m_subFrame = -1.0f;
}

void CVeskModuleMotionSimple::Term() {
    CVeskModuleMotionBase::Term();
    ClearMotions();
}

void CVeskModuleMotionSimple::Reset() {
    CVeskModuleMotionBase::Reset();
    ClearMotions();
}

void CVeskModuleMotionSimple::CopyMotionTo(CVeskModuleMotionBase* other) {
    CopyMainMotion(this, m_motion, m_frame, other);
}

// The hook runs before the members change, so an override still finds the old motion and frame in
// place. The interpolating class clears its blend here even when the same holder is set again.
void CVeskModuleMotionSimple::SetMotion(MotionHolder holder, float frame, bool loop) {
    OnMotionChanged(holder, frame, loop);
    m_motion = holder;
    m_frame = PlaceMotionFrame(frame, GetHolderLength(holder), loop);
}

// The sub-motion restarts at frame 0 on each call, also for the holder already playing. The weight
// is stored for GetSubMotionWeight; RecordSubMotion of this class lays the sub-motion on without
// it.
void CVeskModuleMotionSimple::SetSubMotion(MotionHolder holder, float weight) {
    m_subMotion = holder;
    m_subWeight = weight;
    m_subFrame = 0.0f;
}

bool CVeskModuleMotionSimple::HasReachedEnd(float step) const { return ReachesEnd(m_motion, m_frame, step); }

void CVeskModuleMotionSimple::RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) {
    if (IsMotionUsable(m_motion)) recorder->RecordApplyMotion(layer, m_motion, m_frame * kMotionSecondsPerFrame);
}

void CVeskModuleMotionSimple::RecordSubMotion(IMocOpRecorder* recorder, std::uint32_t layer) {
    if (IsMotionUsable(m_subMotion))
        recorder->RecordApplyMotion(layer, m_subMotion, m_subFrame * kMotionSecondsPerFrame);
}

// Unlike SampleRootTranslation, this keeps the height in y.
Vector4 CVeskModuleMotionSimple::SampleRoot(MotionHolder holder, float frame) {
    Vector4 t;
    return SampleRootTranslationOf(holder, frame, &t) ? t : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
}

void CVeskModuleMotionSimple::SampleRootTranslation(Vector4* out, MotionHolder holder, float frame) const {
    *out = SampleFlatRoot(holder, frame);
}

void CVeskModuleMotionSimple::SampleJoint(Quaternion* rotation, Vector4* translation, MotionHolder holder,
                                          float frame, std::uint32_t jointId) const {
    SampleJointOf(rotation, translation, holder, frame, jointId);
}

// The model's combined scale applies unless the flag turns it off, and the height scale multiplies
// on top when both the motion flag and the model's flag ask for it. A raw height of 1.5 with
// scales 2 and 1.1 gives 3.3. Without a model the raw height is returned.
void CVeskModuleMotionSimple::SampleRootHeight(float* out, MotionHolder holder, float frame) const {
    const CVeskModuleModelBase* model = GetModelModule();
    const float s = model == nullptr || TestFlagBit(motionflag::kIgnoreModelScale) ? 1.0f : model->GetCombinedScale();
    *out = SampleRootHeightOf(holder, frame) * s;
    if (TestFlagBit(motionflag::kRootHeightScaling) && model != nullptr && model->TestFlag10())
        *out *= model->GetHeightScale();
}

// The base class flushes first and the height correction is added after its entries. GetFrame is
// virtual and is asked for the blend-adjusted frame, so a derived class can supply the frame of
// its own blend.
void CVeskModuleMotionSimple::FlushBoneOperations(CVeskBoneOperationRing* ring) {
    CVeskModuleMotionBase::FlushBoneOperations(ring);
    AddHeightCorrection(this, m_motion, GetFrame(true), ring);
}

void CVeskModuleMotionSimple::AddBoneOperations(CVeskBoneOperationRing* ring) { AddRootMaskOperation(this, ring); }

// The keep-position flag wins over the motion's root. Otherwise the position is placed even
// without a motion or model data, using a zero displacement. The displacement is flat: height is
// left to the bone operations and SampleRootHeight.
void CVeskModuleMotionSimple::ApplyToPosition(CVeskModulePositionBase* position) {
    if (position == nullptr) return;
    if (TestFlagBit(motionflag::kKeepPosition)) {
        KeepBasePosition(position);
        return;
    }
    Vector4 d = {0.0f, 0.0f, 0.0f, 1.0f};
    const CVeskModuleModelBase* model = GetModelModule();
    if (m_motion != nullptr && model != nullptr && model->GetModelData() != nullptr) d = SampleFlatRoot(m_motion, m_frame);
    PlaceByRootDisplacement(position, d);
}

// --- simple interpolating ---

void CVeskModuleMotionSimpleInter::ClearInterpolation() {
    m_interpolation = nullptr;
    m_interpolationFrame = -1.0f;
    m_interpolationWeight = 0.0f;
}

void CVeskModuleMotionSimpleInter::Term() {
    ClearInterpolation();
    CVeskModuleMotionSimple::Term();
}

void CVeskModuleMotionSimpleInter::Reset() {
    ClearInterpolation();
    CVeskModuleMotionSimple::Reset();
}

// The frame is held within the motion, so with a length of 40 a frame of -3 becomes 0 and 50
// becomes 40. The weight is stored as given. A null holder ends the interpolation, since
// IsInterpolating tests the holder alone.
void CVeskModuleMotionSimpleInter::SetInterpolation(MotionHolder holder, float frame, float weight) {
    m_interpolation = holder;
    m_interpolationWeight = weight;
    const float length = GetHolderLength(holder);
    const float low = frame > 0.0f ? frame : 0.0f;
    m_interpolationFrame = low <= length ? low : length;
}

void CVeskModuleMotionSimpleInter::RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) {
    if (!IsInterpolating()) {
        CVeskModuleMotionSimple::RecordPose(recorder, layer);
        return;
    }
    // The order matters: the main pose is recorded first, then the root rotation entry, and the
    // second motion is blended over that result by its weight. Recording the blend first would let
    // the full main pose follow it.
    if (IsMotionUsable(m_motion)) recorder->RecordApplyMotion(layer, m_motion, m_frame * kMotionSecondsPerFrame);
    recorder->RecordApplyBoneOperationList(&m_rootRotationEntry, 1);
    if (IsMotionUsable(m_interpolation))
        recorder->RecordApplyLinearInterpolateMotionOp(layer, GetInterpolationModeTable(), m_interpolation,
                                                       m_interpolationFrame * kMotionSecondsPerFrame,
                                                       m_interpolationWeight);
}

// --- crowd instances ---

void CVeskModuleMotionMobInstance::ClearMotions() {
    m_motion = nullptr;
    m_subMotion = nullptr;
    m_frame = -1.0f;
    m_subWeight = -1.0f;
}

void CVeskModuleMotionMobInstance::Term() {
    ClearMotions();
    CVeskModuleMotionBase::Term();
}

void CVeskModuleMotionMobInstance::Reset() {
    ClearMotions();
    CVeskModuleMotionBase::Reset();
}

void CVeskModuleMotionMobInstance::CopyMotionTo(CVeskModuleMotionBase* other) {
    CopyMainMotion(this, m_motion, m_frame, other);
}

// No change hook is called here, as this class derives from the base directly and has no blend to
// drop.
void CVeskModuleMotionMobInstance::SetMotion(MotionHolder holder, float frame, bool loop) {
    m_motion = holder;
    m_frame = PlaceMotionFrame(frame, GetHolderLength(holder), loop);
}

bool CVeskModuleMotionMobInstance::HasReachedEnd(float step) const { return ReachesEnd(m_motion, m_frame, step); }

// A crowd unit's root motion does not move it: without the keep-position flag the position is left
// untouched.
void CVeskModuleMotionMobInstance::ApplyToPosition(CVeskModulePositionBase* position) {
    if (position != nullptr && TestFlagBit(motionflag::kKeepPosition)) KeepBasePosition(position);
}

void CVeskModuleMotionMobInstance::RecordPose(IMocOpRecorder* recorder, std::uint32_t layer) {
    // The cast below rests on this kind check, so it has to stay in front. The key is validated
    // before the costume lookup uses it.
    if (m_status != nullptr && m_status->GetKind() <= kLastUnitActorKind) {
        const auto* unit = static_cast<const CVeskModuleStatusUnitCommon*>(m_status);
        if (IsValidUnitKeyForQuery(unit->m_unitKey) &&
            GetActionWorld().GetCostumeValue(unit->m_unitKey) == kStillCrowdCostume)
            return;
    }
    if (IsMotionUsable(m_motion)) recorder->RecordApplyMotion(layer, m_motion, m_frame * kMotionSecondsPerFrame);
}

void CVeskModuleMotionMobInstance::RecordSubMotion(IMocOpRecorder* recorder, std::uint32_t layer) {
    if (!IsMotionUsable(m_subMotion)) return;
    // The sub-motion is a still pose taken at time 0. A weight of 0.3 blends it in by that share,
    // while 0 or the cleared value of -1 applies it in full.
    if (m_subWeight > 0.0f)
        recorder->RecordApplyLinearInterpolateMotion(layer, m_subMotion, 0.0f, m_subWeight);
    else
        recorder->RecordApplyMotion(layer, m_subMotion, 0.0f);
}

void CVeskModuleMotionMobInstance::SampleRootTranslation(Vector4* out, MotionHolder holder, float frame) const {
    *out = SampleFlatRoot(holder, frame);
}

void CVeskModuleMotionMobInstance::SampleJoint(Quaternion* rotation, Vector4* translation, MotionHolder holder,
                                               float frame, std::uint32_t jointId) const {
    SampleJointOf(rotation, translation, holder, frame, jointId);
}

// Here the combined scale applies whenever there is a model, and the height scale depends on the
// model's flag alone; the motion flags are not consulted as they are in the simple class.
void CVeskModuleMotionMobInstance::SampleRootHeight(float* out, MotionHolder holder, float frame) const {
    const CVeskModuleModelBase* model = GetModelModule();
    *out = SampleRootHeightOf(holder, frame) * (model != nullptr ? model->GetCombinedScale() : 1.0f);
    if (model != nullptr && model->TestFlag10()) *out *= model->GetHeightScale();
}

void CVeskModuleMotionMobInstance::FlushBoneOperations(CVeskBoneOperationRing* ring) {
    CVeskModuleMotionBase::FlushBoneOperations(ring);
    AddHeightCorrection(this, m_motion, GetFrame(true), ring);
}

void CVeskModuleMotionMobInstance::AddBoneOperations(CVeskBoneOperationRing* ring) {
    AddRootMaskOperation(this, ring);
}
