#pragma once
// What the motion operations share inside the model library: one motion entry sampled
// at a frame time, a joint set or blended from it, and the walk over the joints a motion
// reaches. Internal to engine/model; the public operations are on CModelObject and
// CJointPose.
#include "engine/math/Math.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"

#include <algorithm>
#include <cmath>

namespace fzgl::motionsample {

struct SMotionSample {
    bool hasRotation = false, hasTranslation = false, hasScale = false;
    Quaternion rotation{0, 0, 0, 1};
    Vector4 rotationVector{0, 0, 0, 0}; // the track's own value, for poses kept as rotation vectors
    Vector4 translation{0, 0, 0, 1};
    Vector4 scale{1, 1, 1, 0};
};

inline SMotionSample SampleMotionEntry(const CMotionData2& motion, std::uint32_t entry, std::uint32_t time16) {
    SMotionSample sample;
    const std::uint8_t* track = motion.EntryTracks(entry);
    for (std::uint32_t t = 0; t < motion.EntryTrackCount(entry); ++t, track = CMotionData2::NextTrack(track)) {
        Vector4 v;
        motion.EvaluateTrack(&v, track, time16);
        switch (CMotionData2::TrackKind(track)) {
        case kTrackRotation:
            sample.hasRotation = true;
            sample.rotationVector = Vector4{v.x, v.y, v.z, 0.0f};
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

inline Quaternion BindRotation(const S_MODEL_JOINT& bind) {
    return Quaternion{bind.rotation[0], bind.rotation[1], bind.rotation[2], bind.rotation[3]};
}

inline Vector4 BindTranslation(const S_MODEL_JOINT& bind) {
    return Vector4{bind.translation[0], bind.translation[1], bind.translation[2], 1.0f};
}

// The rotation vector of a unit quaternion: axis times angle, w 0.
inline Vector4 RotationVectorOfQuaternion(const Quaternion& q) {
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (n <= 1.1920929e-5f) return Vector4{2.0f * q.x, 2.0f * q.y, 2.0f * q.z, 0.0f};
    const float f = 2.0f * std::atan2(n, q.w) / n;
    return Vector4{q.x * f, q.y * f, q.z * f, 0.0f};
}

// Missing tracks take the bind values; the rotation is kept as a quaternion or, for a
// rotation-vector pose, as the vector itself.
inline void SetJointFromSample(S_JOINT_TRANSFORM& joint, const SMotionSample& sample, const S_MODEL_JOINT& bind,
                               bool rotationVector = false) {
    if (rotationVector) {
        const Vector4 v = sample.hasRotation ? sample.rotationVector : RotationVectorOfQuaternion(BindRotation(bind));
        joint.rotation = Quaternion{v.x, v.y, v.z, 0.0f};
    } else {
        joint.rotation = sample.hasRotation ? sample.rotation : BindRotation(bind);
    }
    joint.translation = sample.hasTranslation ? sample.translation : BindTranslation(bind);
    if (sample.hasScale) {
        joint.scale.x = sample.scale.x, joint.scale.y = sample.scale.y, joint.scale.z = sample.scale.z;
    } else {
        joint.scale.x = bind.scale[0], joint.scale.y = bind.scale[1], joint.scale.z = bind.scale[2];
    }
}

// A track the motion lacks does not blend: that part takes the bind value. A
// rotation-vector pose blends its vectors component by component.
inline void BlendJointWithSample(S_JOINT_TRANSFORM& joint, const SMotionSample& sample, const S_MODEL_JOINT& bind,
                                 float w, bool rotationVector = false) {
    const float keep = 1.0f - w;
    if (rotationVector) {
        if (sample.hasRotation) {
            const Vector4& v = sample.rotationVector;
            joint.rotation = Quaternion{keep * joint.rotation.x + w * v.x, keep * joint.rotation.y + w * v.y,
                                        keep * joint.rotation.z + w * v.z, 0.0f};
        } else {
            const Vector4 v = RotationVectorOfQuaternion(BindRotation(bind));
            joint.rotation = Quaternion{v.x, v.y, v.z, 0.0f};
        }
    } else if (sample.hasRotation) {
        QuaternionSlerp(&joint.rotation, &joint.rotation, &sample.rotation, w);
    } else {
        joint.rotation = BindRotation(bind);
    }
    if (sample.hasTranslation) {
        joint.translation = Vector4{keep * joint.translation.x + w * sample.translation.x,
                                    keep * joint.translation.y + w * sample.translation.y,
                                    keep * joint.translation.z + w * sample.translation.z, 1.0f};
    } else {
        joint.translation = BindTranslation(bind);
    }
    if (sample.hasScale) {
        joint.scale = Vector4{keep * joint.scale.x + w * sample.scale.x, keep * joint.scale.y + w * sample.scale.y,
                              keep * joint.scale.z + w * sample.scale.z, keep * joint.scale.w};
    } else {
        joint.scale.x = bind.scale[0], joint.scale.y = bind.scale[1], joint.scale.z = bind.scale[2];
    }
}

// Visits (entry, joint index, bind record) for every joint of the object's skeleton the
// motion reaches: ids through the id map when the motion asks for it (absent ones passed
// over), else ids as indices up to the first one not below the posed count.
template <class Visit> void ForEachMotionJoint(const S_MODEL_OBJECT& object, const CMotionData2* motion, Visit visit) {
    const S_MODEL_MESH_GROUP* group = object.Group();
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

// Joints [first, first + count) of the object: the motion entry reaching each, -1 where
// none does (count at most kJointWindow).
constexpr std::uint32_t kJointWindow = 128;
inline void MotionEntriesOfJoints(const S_MODEL_OBJECT& object, const CMotionData2* motion, std::uint32_t first,
                                  std::uint32_t count, std::int32_t* entries) {
    std::fill(entries, entries + count, -1);
    ForEachMotionJoint(object, motion, [&](std::uint32_t entry, std::uint32_t index, const S_MODEL_JOINT&) {
        if (index >= first && index - first < count) entries[index - first] = static_cast<std::int32_t>(entry);
    });
}

} // namespace fzgl::motionsample
