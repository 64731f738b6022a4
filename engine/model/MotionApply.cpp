// Motions and tracks applied to a model object's working pose or joint matrices.
#include "engine/model/MotionSample.h"
#include "engine/model/TrackResource.h"

#include <cstring>

namespace fzgl {

using namespace motionsample;

namespace {

// Each sampled joint replaces the pose's old value, with no weight. Joints that the walk does not
// reach keep what they held, so a motion for part of the body can be laid over an existing pose.
// time16 is a frame number with 16 fraction bits.
void SetPoseFromMotion(const S_MODEL_OBJECT& object, S_JOINT_TRANSFORM* joints, const CMotionData2* motion,
                       std::uint32_t time16, bool rotationVector) {
    ForEachMotionJoint(object, motion, [&](std::uint32_t entry, std::uint32_t index, const S_MODEL_JOINT& bind) {
        SetJointFromSample(joints[index], SampleMotionEntry(*motion, entry, time16), bind, rotationVector);
    });
}

// Modes null: every reached joint blends; else 2 sets, 3 blends, others stay.
void BlendPoseWithMotion(const S_MODEL_OBJECT& object, S_JOINT_TRANSFORM* joints, const std::uint8_t* modes,
                         const CMotionData2* motion, std::uint32_t time16, float weight, bool rotationVector) {
    ForEachMotionJoint(object, motion, [&](std::uint32_t entry, std::uint32_t index, const S_MODEL_JOINT& bind) {
        // Null modes stands for 3 on every joint. A given array is indexed by joint, not by motion
        // entry, so it must cover each joint index the motion can reach.
        const std::uint8_t mode = modes != nullptr ? modes[index] : 3;
        // Sampling sits inside the branches, so a joint whose mode is neither 2 nor 3 costs no
        // track evaluation and keeps its value.
        if (mode == 2) {
            SetJointFromSample(joints[index], SampleMotionEntry(*motion, entry, time16), bind, rotationVector);
        } else if (mode == 3) {
            BlendJointWithSample(joints[index], SampleMotionEntry(*motion, entry, time16), bind, weight,
                                 rotationVector);
        }
    });
}

// Every part present: a transform taken whole as the far end of a blend.
SMotionSample WholeSample(const S_JOINT_TRANSFORM& joint) {
    SMotionSample sample;
    // The flags say which parts a sample carries. With all three set, no part of the transform
    // passes for one the motion left out.
    sample.hasRotation = sample.hasTranslation = sample.hasScale = true;
    sample.rotation = joint.rotation;
    sample.translation = joint.translation;
    sample.scale = joint.scale;
    return sample;
}

// Gives BlendSources a complete starting transform for each source, so parts and joints a motion
// does not drive still have defined values.
S_JOINT_TRANSFORM BindTransform(const S_MODEL_JOINT& bind) {
    S_JOINT_TRANSFORM joint;
    joint.scale = Vector4{bind.scale[0], bind.scale[1], bind.scale[2], 0.0f};
    joint.rotation = BindRotation(bind);
    joint.translation = BindTranslation(bind);
    return joint;
}

} // namespace

// The pose is dereferenced unchecked once a motion is given, so it must not be null. The final
// false selects quaternion rotations in the pose, unlike the RotationVector methods of CJointPose.
void CModelObject::ApplyMotion(CJointPose* pose, const CMotionData2* motion, float seconds) const {
    if (!motion) return;
    SetPoseFromMotion(*this, pose->joints, motion, motion->TimeToFrame16(seconds), false);
}

// Passes null modes, so one weight applies to all joints the motion reaches.
void CModelObject::ApplyLinearInterpolateMotion(CJointPose* pose, const CMotionData2* motion, float seconds,
                                                float weight) const {
    if (!motion) return;
    BlendPoseWithMotion(*this, pose->joints, nullptr, motion, motion->TimeToFrame16(seconds), weight, false);
}

void CModelObject::ApplyLinearInterpolateMotionOp(CJointPose* pose, const std::uint8_t* modes,
                                                  const CMotionData2* motion, float seconds, float weight) const {
    // Null modes must stop here: BlendPoseWithMotion would read it as a request to blend every
    // reached joint.
    if (!motion || !modes) return;
    BlendPoseWithMotion(*this, pose->joints, modes, motion, motion->TimeToFrame16(seconds), weight, false);
}

namespace {
void SampleIntoMatrices(const S_MODEL_OBJECT& object, Matrix44* matrices, const CMotionData2* motion,
                        std::uint32_t time16) {
    ForEachMotionJoint(object, motion, [&](std::uint32_t entry, std::uint32_t index, const S_MODEL_JOINT& bind) {
        // Starts zeroed for each joint, so nothing carries over from the joint before it. The
        // matrix is built from this joint alone, with no parent multiplied in.
        S_JOINT_TRANSFORM joint{};
        SetJointFromSample(joint, SampleMotionEntry(*motion, entry, time16), bind);
        Matrix44FromScaleRotationTranslation(&matrices[index], &joint.scale, &joint.rotation, &joint.translation);
    });
}
} // namespace

// Overwrites the matrices of reached joints directly, without passing through a CJointPose. An
// object without joint matrices is left alone.
void CModelObject::SampleMotion(const CMotionData2* motion, float seconds) {
    if (!motion || !jointMatrices) return;
    SampleIntoMatrices(*this, jointMatrices, motion, motion->TimeToFrame16(seconds));
}

void CModelObject::SampleTrack(std::uint16_t track, const CTrackResource* resource, float seconds) {
    // A null resource yields a null motion, so the test below also guards the later use of
    // resource.
    const CMotionData2* motion = resource ? resource->Track(track) : nullptr;
    if (!motion || !jointMatrices) return;
    // A track's time comes from its resource rather than from TimeToFrame16 of the motion, so the
    // track number is needed again here.
    SampleIntoMatrices(*this, jointMatrices, motion, resource->TrackTime16(track, seconds));
}

// Bit 0 of a selector takes motion A and bit 1 takes motion B, so 1 is A, 2 is B and 3 blends
// both; null selectors means 3 throughout. Either motion may be null, but not both. Both times are
// already frames with 16 fraction bits.
void CModelObject::BlendSources(const CMotionData2* motionA, std::uint32_t timeA, const CMotionData2* motionB,
                                std::uint32_t timeB, const std::uint8_t* selectors, float weight) {
    const S_MODEL_MESH_GROUP* group = Group();
    if (!group || !jointMatrices || (!motionA && !motionB)) return;
    const std::uint32_t posed = group->skeleton->posedCount;
    // Each window of joints learns which entry of either motion reaches it in one walk of
    // each joint table; a joint is then sampled once from each source it takes.
    std::int32_t entriesA[kJointWindow], entriesB[kJointWindow];
    for (std::uint32_t first = 0; first < posed; first += kJointWindow) {
        // The last window may be shorter. The entry arrays have a fixed size on the stack, so the
        // skeleton's joint count never decides how much stack is used.
        const std::uint32_t count = std::min(kJointWindow, posed - first);
        MotionEntriesOfJoints(*this, motionA, first, count, entriesA);
        MotionEntriesOfJoints(*this, motionB, first, count, entriesB);
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t index = first + k;
            const std::uint8_t selector = selectors != nullptr ? selectors[index] : 3;
            // The range test must come before the bit tests: a selector of 5 has bit 0 set and
            // would otherwise be sampled as motion A.
            if (selector < 1 || selector > 3) continue;
            // A negative entry means the motion does not reach this joint. This test is also what
            // keeps a null motion from being dereferenced below, so its entries have to be
            // negative.
            const bool fromA = (selector & 1) != 0 && entriesA[k] >= 0;
            const bool fromB = (selector & 2) != 0 && entriesB[k] >= 0;
            // The joint's matrix stays as it was when no chosen motion reaches it. With selector 2
            // and an entry in A alone, both flags are false and the joint is skipped.
            if (!fromA && !fromB) continue;
            const S_MODEL_JOINT& bind = group->joints[index];
            // Both ends start at the bind transform. With selector 3 and an entry in A alone, a is
            // sampled while b stays at bind, so the blend runs between the motion and the bind
            // pose rather than using A unweighted.
            S_JOINT_TRANSFORM a = BindTransform(bind), b = a;
            if (fromA) SetJointFromSample(a, SampleMotionEntry(*motionA, static_cast<std::uint32_t>(entriesA[k]), timeA), bind);
            if (fromB) SetJointFromSample(b, SampleMotionEntry(*motionB, static_cast<std::uint32_t>(entriesB[k]), timeB), bind);
            S_JOINT_TRANSFORM joint = selector == 2 ? b : a;
            // The weight matters for selector 3 alone; 1 and 2 take their source unchanged.
            if (selector == 3) BlendJointWithSample(joint, WholeSample(b), bind, weight);
            Matrix44FromScaleRotationTranslation(&jointMatrices[index], &joint.scale, &joint.rotation,
                                                 &joint.translation);
        }
    }
}

void CModelObject::BlendTracksSelected(const CTrackResource* resourceA, std::uint16_t trackA,
                                       const CTrackResource* resourceB, std::uint16_t trackB,
                                       const std::uint8_t* selectors, float secondsA, float secondsB, float weight) {
    // BlendSources would treat null selectors as blending every joint, so a missing array ends the
    // call here.
    if (!selectors) return;
    const CMotionData2* a = resourceA ? resourceA->Track(trackA) : nullptr;
    const CMotionData2* b = resourceB ? resourceB->Track(trackB) : nullptr;
    // A non-null motion implies a non-null resource, which makes the TrackTime16 calls valid. The
    // 0 given for a missing motion is a filler that is not sampled.
    BlendSources(a, a ? resourceA->TrackTime16(trackA, secondsA) : 0, b, b ? resourceB->TrackTime16(trackB, secondsB) : 0,
                 selectors, weight);
}

void CModelObject::BlendTracks(const CTrackResource* resourceA, std::uint16_t trackA, const CTrackResource* resourceB,
                               std::uint16_t trackB, float secondsA, float secondsB, float weight) {
    const CMotionData2* a = resourceA ? resourceA->Track(trackA) : nullptr;
    const CMotionData2* b = resourceB ? resourceB->Track(trackB) : nullptr;
    BlendSources(a, a ? resourceA->TrackTime16(trackA, secondsA) : 0, b, b ? resourceB->TrackTime16(trackB, secondsB) : 0,
                 nullptr, weight);
}

// Each time is converted with its own motion's frame rate, so motions of different rates can be
// blended.
void CModelObject::BlendMotions(const CMotionData2* motionA, const CMotionData2* motionB, float secondsA,
                                float secondsB, float weight) {
    BlendSources(motionA, motionA ? motionA->TimeToFrame16(secondsA) : 0, motionB,
                 motionB ? motionB->TimeToFrame16(secondsB) : 0, nullptr, weight);
}

// The selectors here are the modes of BlendPoseWithMotion, not the source bits of BlendSources: 2
// sets the joint from the track, 3 blends it, and 1 leaves it alone.
void CJointPose::BlendTrackSelected(std::uint16_t track, const std::uint8_t* selectors, const CTrackResource* resource,
                                    float seconds, float weight) {
    const CMotionData2* motion = resource ? resource->Track(track) : nullptr;
    if (!motion || !selectors || !skeleton) return;
    BlendPoseWithMotion(*skeleton, joints, selectors, motion, resource->TrackTime16(track, seconds), weight, false);
}

void CJointPose::BlendTrack(std::uint16_t track, const CTrackResource* resource, float seconds, float weight) {
    const CMotionData2* motion = resource ? resource->Track(track) : nullptr;
    if (!motion || !skeleton) return;
    BlendPoseWithMotion(*skeleton, joints, nullptr, motion, resource->TrackTime16(track, seconds), weight, false);
}

void CJointPose::SampleTrack(std::uint16_t track, const CTrackResource* resource, float seconds) {
    const CMotionData2* motion = resource ? resource->Track(track) : nullptr;
    if (!motion || !skeleton) return;
    SetPoseFromMotion(*skeleton, joints, motion, resource->TrackTime16(track, seconds), false);
}

// The true flag marks the pose's rotations as rotation vectors. ResetToBindPoseRotationVector puts
// a pose in that form; mixing these calls with the quaternion ones on one pose would misread the
// rotation slot.
void CJointPose::BlendMotionRotationVector(const CMotionData2* motion, float seconds, float weight) {
    if (!motion || !skeleton) return;
    BlendPoseWithMotion(*skeleton, joints, nullptr, motion, motion->TimeToFrame16(seconds), weight, true);
}

void CJointPose::SampleMotionRotationVector(const CMotionData2* motion, float seconds) {
    if (!motion || !skeleton) return;
    SetPoseFromMotion(*skeleton, joints, motion, motion->TimeToFrame16(seconds), true);
}

void CJointPose::ResetToBindPoseRotationVector() {
    const S_MODEL_MESH_GROUP* group = skeleton ? skeleton->Group() : nullptr;
    if (!group) return;
    for (std::uint32_t i = 0; i < group->skeleton->posedCount; ++i) {
        const S_MODEL_JOINT& bind = group->joints[i];
        // Copies the whole 48-byte bind record, which relies on S_JOINT_TRANSFORM keeping scale,
        // rotation and translation at offsets 0, 16 and 32. The fourth scale lane thus receives
        // the bits of the parent index, not a scale.
        std::memcpy(&joints[i], &bind, sizeof bind);
        const Vector4 v = RotationVectorOfQuaternion(BindRotation(bind));
        // Replaces the bind quaternion just copied. The vector travels in the Quaternion type with
        // w at 0, so it must not be used as a real quaternion before conversion.
        joints[i].rotation = Quaternion{v.x, v.y, v.z, 0.0f};
    }
}

} // namespace fzgl
