// Motions applied to a model object's working pose or joint matrices.
#include "engine/math/Math.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"

namespace fzgl {

namespace {

struct SMotionSample {
    bool hasRotation = false, hasTranslation = false, hasScale = false;
    Quaternion rotation{0, 0, 0, 1};
    Vector4 translation{0, 0, 0, 1};
    Vector4 scale{1, 1, 1, 0};
};

SMotionSample SampleMotionEntry(const CMotionData2& motion, std::uint32_t entry, std::uint32_t time16) {
    SMotionSample sample;
    const std::uint8_t* track = motion.EntryTracks(entry);
    for (std::uint32_t t = 0; t < motion.EntryTrackCount(entry); ++t, track = CMotionData2::NextTrack(track)) {
        Vector4 v;
        motion.EvaluateTrack(&v, track, time16);
        switch (CMotionData2::TrackKind(track)) {
        case kTrackRotation:
            sample.hasRotation = true;
            sample.rotation = RotationVectorToQuaternion(v);
            break;
        case kTrackTranslation:
            sample.hasTranslation = true;
            sample.translation = Vector4{v.x, v.y, v.z, 1.0f};
            break;
        default:
            sample.hasScale = true;
            sample.scale = Vector4{v.x, v.y, v.z, 0.0f};
            break;
        }
    }
    return sample;
}

void SetJointFromSample(S_JOINT_TRANSFORM& joint, const SMotionSample& sample, const S_MODEL_JOINT& bind) {
    joint.rotation = sample.hasRotation
                         ? sample.rotation
                         : Quaternion{bind.rotation[0], bind.rotation[1], bind.rotation[2], bind.rotation[3]};
    joint.translation = sample.hasTranslation
                            ? sample.translation
                            : Vector4{bind.translation[0], bind.translation[1], bind.translation[2], 1.0f};
    if (sample.hasScale) {
        joint.scale.x = sample.scale.x, joint.scale.y = sample.scale.y, joint.scale.z = sample.scale.z;
    } else {
        joint.scale.x = bind.scale[0], joint.scale.y = bind.scale[1], joint.scale.z = bind.scale[2];
    }
}

// A track the motion lacks does not blend: that part takes the bind value.
void BlendJointWithSample(S_JOINT_TRANSFORM& joint, const SMotionSample& sample, const S_MODEL_JOINT& bind,
                          float w) {
    const float keep = 1.0f - w;
    if (sample.hasRotation) {
        QuaternionSlerp(&joint.rotation, &joint.rotation, &sample.rotation, w);
    } else {
        joint.rotation = Quaternion{bind.rotation[0], bind.rotation[1], bind.rotation[2], bind.rotation[3]};
    }
    if (sample.hasTranslation) {
        joint.translation = Vector4{keep * joint.translation.x + w * sample.translation.x,
                                    keep * joint.translation.y + w * sample.translation.y,
                                    keep * joint.translation.z + w * sample.translation.z, 1.0f};
    } else {
        joint.translation = Vector4{bind.translation[0], bind.translation[1], bind.translation[2], 1.0f};
    }
    if (sample.hasScale) {
        joint.scale = Vector4{keep * joint.scale.x + w * sample.scale.x, keep * joint.scale.y + w * sample.scale.y,
                              keep * joint.scale.z + w * sample.scale.z, keep * joint.scale.w};
    } else {
        joint.scale.x = bind.scale[0], joint.scale.y = bind.scale[1], joint.scale.z = bind.scale[2];
    }
}

} // namespace

template <class Visit> void CModelObject::ForEachMotionJoint(const CMotionData2* motion, Visit visit) const {
    const S_MODEL_MESH_GROUP* group = Group();
    if (!group || !motion) return;
    const S_MODEL_SKELETON& skeleton = *group->skeleton;
    const std::uint32_t posed = skeleton.posedCount;
    for (std::uint32_t e = 0; e < motion->m_entryCount; ++e) {
        const std::uint32_t id = motion->EntryJointId(e);
        std::uint32_t index = id;
        if (motion->m_mappingMarker) {
            const std::int32_t mapped = skeleton.JointOfId(id);
            if (mapped < 0 || static_cast<std::uint32_t>(mapped) >= posed) continue;
            index = static_cast<std::uint32_t>(mapped);
        } else if (id >= posed) {
            break;
        }
        visit(e, index, group->joints[index]);
    }
}

void CModelObject::ApplyMotion(CJointPose* pose, const CMotionData2* motion, float seconds) const {
    if (!motion) return;
    const std::uint32_t time16 = motion->TimeToFrame16(seconds);
    ForEachMotionJoint(motion, [&](std::uint32_t entry, std::uint32_t index, const S_MODEL_JOINT& bind) {
        SetJointFromSample(pose->joints[index], SampleMotionEntry(*motion, entry, time16), bind);
    });
}

void CModelObject::ApplyLinearInterpolateMotion(CJointPose* pose, const CMotionData2* motion, float seconds,
                                                float weight) const {
    if (!motion) return;
    const std::uint32_t time16 = motion->TimeToFrame16(seconds);
    ForEachMotionJoint(motion, [&](std::uint32_t entry, std::uint32_t index, const S_MODEL_JOINT& bind) {
        BlendJointWithSample(pose->joints[index], SampleMotionEntry(*motion, entry, time16), bind, weight);
    });
}

void CModelObject::ApplyLinearInterpolateMotionOp(CJointPose* pose, const std::uint8_t* modes,
                                                  const CMotionData2* motion, float seconds, float weight) const {
    if (!motion) return;
    const std::uint32_t time16 = motion->TimeToFrame16(seconds);
    ForEachMotionJoint(motion, [&](std::uint32_t entry, std::uint32_t index, const S_MODEL_JOINT& bind) {
        if (modes[index] == 2) {
            SetJointFromSample(pose->joints[index], SampleMotionEntry(*motion, entry, time16), bind);
        } else if (modes[index] == 3) {
            BlendJointWithSample(pose->joints[index], SampleMotionEntry(*motion, entry, time16), bind, weight);
        }
    });
}

void CModelObject::SampleMotion(const CMotionData2* motion, float seconds) {
    if (!motion || !jointMatrices) return;
    const std::uint32_t time16 = motion->TimeToFrame16(seconds);
    ForEachMotionJoint(motion, [&](std::uint32_t entry, std::uint32_t index, const S_MODEL_JOINT& bind) {
        S_JOINT_TRANSFORM joint{};
        SetJointFromSample(joint, SampleMotionEntry(*motion, entry, time16), bind);
        Matrix44FromScaleRotationTranslation(&jointMatrices[index], &joint.scale, &joint.rotation, &joint.translation);
    });
}

} // namespace fzgl
