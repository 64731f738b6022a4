/*
 * Turns joint poses into joint matrices, and those into the palettes used for drawing. The pose
 * functions write parent-relative matrices into jointMatrices; CalcHierarchy or
 * CalcHierarchyScaled then turns the same array, in place, into accumulated matrices, and
 * CalcDrawMatrixPalette and CalcDrawBlendingPalette read the result. That order matters because
 * the array does not record which of the two states it is in. Matrices act on row vectors, so a
 * child is multiplied on the left of its parent and row 3 holds the translation. An object may
 * hang from an external one, whose matrices are read as they stand and so have to be computed
 * first.
 */
#include "engine/model/ModelObject.h"

#include "engine/core/Resource.h"
#include "engine/math/Math.h"
#include "engine/model/ModelData.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

const Matrix44 kIdentityMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
// Bounds how many objects GetAttachPointMatrix follows through external links, so a ring of
// objects cannot hold it forever.
constexpr std::uint32_t kMaxAttachDepth = 4;

// Builds the parent-relative matrix of a joint record from the model file. Without withScale the
// record's scale is ignored, even if it differs from one.
Matrix44 BindMatrix(const S_MODEL_JOINT& joint, bool withScale) {
    const Vector4 scale{joint.scale[0], joint.scale[1], joint.scale[2], 0.0f};
    const Quaternion rotation{joint.rotation[0], joint.rotation[1], joint.rotation[2], joint.rotation[3]};
    const Vector4 translation{joint.translation[0], joint.translation[1], joint.translation[2], 1.0f};
    Matrix44 m;
    if (withScale) {
        Matrix44FromScaleRotationTranslation(&m, &scale, &rotation, &translation);
    } else {
        Matrix44FromQuaternionTranslation(&m, &rotation, &translation);
    }
    return m;
}

// Counterpart of BindMatrix for a joint of a live pose.
Matrix44 PoseMatrix(const S_JOINT_TRANSFORM& joint, bool withScale) {
    Matrix44 m;
    if (withScale) {
        Matrix44FromScaleRotationTranslation(&m, &joint.scale, &joint.rotation, &joint.translation);
    } else {
        Matrix44FromQuaternionTranslation(&m, &joint.rotation, &joint.translation);
    }
    return m;
}

// Rows 0-2 become unit axes; w takes the axis length (a zero-length axis stays, w 0).
void SplitAxes(Matrix44* m) {
    // A row (0, 3, 4) becomes (0, 0.6, 0.8) with w 5. Lengths are not negative, so a mirrored axis
    // keeps its direction and the mirroring stays in the axes. Row 3 is left alone.
    for (int r = 0; r < 3; ++r) {
        float* row = m->m[r];
        const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        if (length > 0.0f) {
            row[0] /= length;
            row[1] /= length;
            row[2] /= length;
        }
        row[3] = length;
    }
}

// Three columns of k as rows: the 4 x 3 form the shaders read.
void WriteColumns(float* out, const Matrix44& k) {
    for (int c = 0; c < 3; ++c) {
        // The fourth float of an output row is the translation component, from row 3 of k.
        for (int r = 0; r < 4; ++r) out[4 * c + r] = k.m[r][c];
    }
}

// The three columns of b x j that the matrix palette keeps, written as rows: the
// fourth column is never read, so it is never computed.
void WriteProductColumns(float* out, const Matrix44& b, const Matrix44& j) {
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 4; ++r) {
            out[4 * c + r] = b.m[r][0] * j.m[0][c] + b.m[r][1] * j.m[1][c] + b.m[r][2] * j.m[2][c] +
                             b.m[r][3] * j.m[3][c];
        }
    }
}

// Writes eight floats: the rotation quaternion, then half the translation, as a quaternion with w
// 0, times that rotation. With no rotation, a translation of (2, 4, 6) gives the dual part (1, 2,
// 3, 0). The matrix must be free of scale for the quaternion to stand for its rotation.
void WriteDualQuaternion(float* out, const Matrix44& rigid, const Vector4& translation) {
    Quaternion q;
    QuaternionFromMatrix(&q, &rigid);
    const Quaternion t{0.5f * translation.x, 0.5f * translation.y, 0.5f * translation.z, 0.0f};
    Quaternion dual;
    QuaternionMultiply(&dual, &t, &q);
    const float values[8] = {q.x, q.y, q.z, q.w, dual.x, dual.y, dual.z, dual.w};
    std::memcpy(out, values, sizeof(values));
}

} // namespace

// Null without model data or with a skeleton index out of range; the methods below take null as
// nothing to do.
const S_MODEL_MESH_GROUP* S_MODEL_OBJECT::Group() const {
    return modelData ? modelData->SkeletonGroup(skeletonIndex) : nullptr;
}

std::uint32_t S_MODEL_OBJECT::PosedCount() const {
    const S_MODEL_MESH_GROUP* group = Group();
    return group != nullptr && group->skeleton != nullptr ? group->skeleton->posedCount : 0;
}

// Resolves a joint id to the live matrix in jointMatrices, in the external object if the id
// carries kExternalBit. The result is not null: whatever cannot be resolved yields a fallback
// matrix, so a write through the pointer may land in that shared fallback.
Matrix44* S_MODEL_OBJECT::JointMatrixById(std::uint32_t jointId) {
    S_MODEL_OBJECT* state = this;
    if (jointId & kExternalBit) {
        if (!external) return &fallback;
        state = external;
        jointId &= ~kExternalBit;
    }
    const S_MODEL_MESH_GROUP* group = state->Group();
    if (!group || !state->jointMatrices) return &state->fallback;
    const std::int32_t index = group->skeleton->JointOfId(jointId);
    // An id may name a joint beyond the posed ones, which has no matrix in the array.
    if (index < 0 || static_cast<std::uint32_t>(index) >= group->skeleton->posedCount) return &state->fallback;
    return &state->jointMatrices[index];
}

// Like JointMatrixById, but the reference is already an index into the matrices, so no id lookup
// takes place.
Matrix44* S_MODEL_OBJECT::JointMatrixByIndex(std::uint32_t jointRef) {
    S_MODEL_OBJECT* state = this;
    if (jointRef & kExternalBit) {
        if (!external) return &fallback;
        state = external;
        jointRef &= ~kExternalBit;
    }
    if (!state->jointMatrices || jointRef >= state->PosedCount()) return &state->fallback;
    return &state->jointMatrices[jointRef];
}

// Copies the matrix and also returns the live one, which changes with the next pose or hierarchy
// pass.
Matrix44* CModelObject::GetBoneMatrix(std::uint32_t jointId, Matrix44* out) {
    Matrix44* joint = JointMatrixById(jointId);
    *out = *joint;
    return joint;
}

void CModelObject::GetBoneMatrixInverse(std::uint32_t jointId, Matrix44* out) {
    Matrix44InverseCopy(out, JointMatrixById(jointId));
}

void CModelObject::TransformByBone(std::uint32_t jointId, Matrix44* out, const Matrix44* in) {
    // Applies in first and the joint second, which places an offset given in the joint's space.
    Matrix44Product(out, in, JointMatrixById(jointId));
}

Matrix44* CModelObject::GetBoneMatrixPointer(std::uint32_t jointId) { return JointMatrixById(jointId); }

// Computes the joint's matrix from the model's bind records, without reading jointMatrices, so the
// current pose has no effect. It multiplies from the joint up through its parents and goes on into
// the external object where a segment root names a joint there.
void CModelObject::GetAttachPointMatrix(std::uint32_t jointId, Matrix44* out) {
    *out = kIdentityMatrix;
    S_MODEL_OBJECT* state = this;
    std::uint32_t id = jointId;
    if (id & kExternalBit) {
        if (!external) return;
        state = external;
        id &= ~kExternalBit;
    }
    Matrix44 world = kIdentityMatrix;
    // One round per object: id and state name the joint to start from.
    for (std::uint32_t depth = 0; depth < kMaxAttachDepth; ++depth) {
        const S_MODEL_MESH_GROUP* group = state->Group();
        if (!group) break;
        const S_MODEL_SKELETON& skeleton = *group->skeleton;
        const std::int32_t start = skeleton.JointOfId(id);
        // An id that maps to no joint has no chain: it answers the identity.
        if (start < 0 || static_cast<std::uint32_t>(start) >= skeleton.posedCount) break;
        std::int32_t joint = start;
        std::int32_t parent = group->joints[joint].parent;
        Matrix44 local = BindMatrix(group->joints[joint], skeleton.HasScale());
        // Parents are multiplied on the right, as the walk goes from child to parent.
        Matrix44Product(&world, &world, &local);
        // Parents inside a segment come before their children; a segment root's parent
        // field may name another skeleton, so the walk only ever steps down.
        while (parent >= 0 && parent < joint) {
            joint = parent;
            local = BindMatrix(group->joints[joint], skeleton.HasScale());
            Matrix44Product(&world, &world, &local);
            parent = group->joints[joint].parent;
        }
        // A parent of -1 ends the chain, and so does a non-negative one the walk above could not
        // step down to. Lower values carry the id of a joint in the external object. If that id
        // maps to no joint there, the result keeps what was gathered so far.
        if (parent >= -1 || !state->external) break;
        id = static_cast<std::uint32_t>(parent) & ~kExternalBit;
        state = state->external;
    }
    *out = world;
}

// Clears the pointers as it releases, so it can be called again; afterwards Group() is null and
// the pose and palette methods do nothing.
void CModelObject::ReleaseResources() {
    if (modelData) ReleaseRefLocked(modelData);
    modelData = nullptr;
    for (CResource*& resource : m_resources) {
        if (resource) ReleaseRefLocked(resource);
        resource = nullptr;
    }
}

void CModelObject::SetResources(CModelData* data, CResource* resource2, CResource* resource3, CResource* resource4) {
    CResource* const taken[4] = {data, resource2, resource3, resource4};
    for (CResource* resource : taken) {
        // New references are taken before the old ones are dropped. Otherwise setting a resource
        // the object already holds could destroy it in between.
        if (resource) AddRefLocked(resource);
    }
    ReleaseResources();
    modelData = data;
    m_resources[0] = resource2;
    m_resources[1] = resource3;
    m_resources[2] = resource4;
}

void CModelObject::ApplyDefaultMotion(CJointPose* pose) const {
    const S_MODEL_MESH_GROUP* group = Group();
    if (!group) return;
    // Copies file records straight over pose joints, so S_MODEL_JOINT and S_JOINT_TRANSFORM must
    // keep the same layout, and the pose needs room for posedCount joints.
    std::memcpy(pose->joints, group->joints, sizeof(S_MODEL_JOINT) * group->skeleton->posedCount);
}

// Edits the pose before it becomes matrices, one operation after another, so the order of the list
// counts: x at 2, plus 3, times 2 gives 10, while the reverse order gives 7. Ids without a posed
// joint are skipped.
void CModelObject::ApplyBoneOperationList(CJointPose* pose, const S_BONE_OPERATION* list, std::uint32_t count) const {
    const S_MODEL_MESH_GROUP* group = Group();
    if (!group) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int32_t index = group->skeleton->JointOfId(list[i].jointId);
        if (index < 0 || static_cast<std::uint32_t>(index) >= group->skeleton->posedCount) continue;
        S_JOINT_TRANSFORM& joint = pose->joints[index];
        const Vector4 v = *list[i].value;
        const Quaternion q{v.x, v.y, v.z, v.w};
        // Kinds come in threes: 1 to 3 set, add to or multiply the translation, 4 to 6 do the same
        // for the scale, and 7 to 9 set the rotation or combine it in one of two orders.
        // ApplyJointOverrides uses the same numbers.
        switch (list[i].kind) {
        case 1: joint.translation.x = v.x, joint.translation.y = v.y, joint.translation.z = v.z; break;
        case 2: joint.translation.x += v.x, joint.translation.y += v.y, joint.translation.z += v.z; break;
        case 3: joint.translation.x *= v.x, joint.translation.y *= v.y, joint.translation.z *= v.z; break;
        case 4: joint.scale.x = v.x, joint.scale.y = v.y, joint.scale.z = v.z; break;
        case 5: joint.scale.x += v.x, joint.scale.y += v.y, joint.scale.z += v.z; break;
        case 6: joint.scale.x *= v.x, joint.scale.y *= v.y, joint.scale.z *= v.z; break;
        case 7: joint.rotation = q; break;
        case 8: QuaternionMultiply(&joint.rotation, &joint.rotation, &q); break;
        case 9: QuaternionMultiply(&joint.rotation, &q, &joint.rotation); break;
        default: break;
        }
    }
}

// Leaves parent-relative matrices behind; a hierarchy pass has to follow before they can be used
// for drawing. A pose scale is dropped when the skeleton has none.
void CModelObject::ApplySkeleton(const CJointPose* pose) {
    const S_MODEL_MESH_GROUP* group = Group();
    if (!group || !jointMatrices) return;
    const bool withScale = group->skeleton->HasScale();
    for (std::uint32_t i = 0; i < group->skeleton->posedCount; ++i) {
        jointMatrices[i] = PoseMatrix(pose->joints[i], withScale);
    }
}

// As ApplySkeleton, for poses whose rotation holds a rotation vector in x, y and z; w is not read.
void CModelObject::SetJointsFromRotationVectorPose(const CJointPose* pose) {
    const S_MODEL_MESH_GROUP* group = Group();
    if (!group || !jointMatrices) return;
    const bool withScale = group->skeleton->HasScale();
    for (std::uint32_t i = 0; i < group->skeleton->posedCount; ++i) {
        // Worked on as a copy, so the pose keeps its rotation vectors and can be applied again.
        S_JOINT_TRANSFORM joint = pose->joints[i];
        const Quaternion& v = joint.rotation;
        // v refers to the very member being assigned; the argument takes its three values before
        // the assignment overwrites them.
        joint.rotation = RotationVectorToQuaternion(Vector4{v.x, v.y, v.z, 0.0f});
        jointMatrices[i] = PoseMatrix(joint, withScale);
    }
}

// Applies the kinds of ApplyBoneOperationList to finished matrices instead of a pose. It acts on
// the array as it stands, so the values are parent-relative before a hierarchy pass and in
// accumulated space after one.
void CModelObject::ApplyJointOverrides(std::uint32_t count, const S_BONE_OPERATION* entries) {
    const S_MODEL_MESH_GROUP* group = Group();
    if (!group || !jointMatrices || !entries) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int32_t index = group->skeleton->JointOfId(entries[i].jointId);
        if (index < 0 || static_cast<std::uint32_t>(index) >= group->skeleton->posedCount) continue;
        Matrix44& m = jointMatrices[index];
        const Vector4 v = *entries[i].value;
        const std::uint8_t kind = entries[i].kind;
        // Translation kinds need no splitting of the axes and finish in the first switch.
        float* t = m.m[3];
        switch (kind) {
        case 1: t[0] = v.x, t[1] = v.y, t[2] = v.z; continue;
        case 2: t[0] += v.x, t[1] += v.y, t[2] += v.z; continue;
        case 3: t[0] *= v.x, t[1] *= v.y, t[2] *= v.z; continue;
        default: break;
        }
        if (kind < 4 || kind > 9) continue;
        // Scale and rotation apart, as a pose holds them; the axes' fourth column stays.
        Matrix44 unit = m;
        SplitAxes(&unit);
        float scale[3] = {unit.m[0][3], unit.m[1][3], unit.m[2][3]};
        const float value[3] = {v.x, v.y, v.z};
        // The lengths are saved in scale, so w is cleared to leave a plain rotation for the
        // products below.
        for (int r = 0; r < 3; ++r) unit.m[r][3] = 0.0f;
        // Kinds 4 to 6 change the scale alone and keep this rotation.
        Matrix44 rotation = unit;
        const Quaternion q{v.x, v.y, v.z, v.w};
        Matrix44 turn;
        switch (kind) {
        case 4: std::memcpy(scale, value, sizeof scale); break;
        case 5:
            for (int r = 0; r < 3; ++r) scale[r] += value[r];
            break;
        case 6:
            for (int r = 0; r < 3; ++r) scale[r] *= value[r];
            break;
        case 7: Matrix44FromQuaternion(&rotation, &q); break;
        case 8: // the value turns first, then the joint's rotation (rotation x value)
            Matrix44FromQuaternion(&turn, &q);
            Matrix44Multiply3x3(&rotation, &unit, &turn);
            break;
        default: // 9: the joint's rotation first, then the value
            Matrix44FromQuaternion(&turn, &q);
            Matrix44Multiply3x3(&rotation, &turn, &unit);
            break;
        }
        // Puts the lengths back on the axes and writes nothing but the 3 x 3 part, so translation
        // and fourth column survive. An axis of zero length has no direction left: setting its
        // scale leaves the row at zero.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m.m[r][c] = rotation.m[r][c] * scale[r];
    }
}

// Gives the parent-relative bind matrices, as ApplySkeleton does for a pose, so a hierarchy pass
// still has to follow.
void CModelObject::ResetToBindPose() {
    const S_MODEL_MESH_GROUP* group = Group();
    if (!group || !jointMatrices) return;
    for (std::uint32_t i = 0; i < group->skeleton->posedCount; ++i) {
        jointMatrices[i] = BindMatrix(group->joints[i], group->skeleton->HasScale());
    }
}

// Picks the matrix a segment root hangs from. With an external object rootMatrix is not used: an
// attach joint comes first, by id, then the root's own parent field, as an index when non-negative
// and otherwise as an id under kExternalBit. Callers have already checked Group().
Matrix44 CModelObject::SegmentParent(std::uint32_t root, const Matrix44& rootMatrix) {
    if (!external) return rootMatrix;
    if (m_attachJoint >= 0) return *external->JointMatrixById(static_cast<std::uint32_t>(m_attachJoint));
    const std::int32_t parent = Group()->joints[root].parent;
    if (parent >= 0) return *external->JointMatrixByIndex(static_cast<std::uint32_t>(parent));
    return *external->JointMatrixById(static_cast<std::uint32_t>(parent) & ~kExternalBit);
}

// Accumulates the matrices in place, segment by segment. A scale palette, one entry per posed
// joint, stretches the child's offset from its parent, and the axes at the very end.
void CModelObject::Hierarchy(const Matrix44* root, const Vector4* scalePalette) {
    const S_MODEL_MESH_GROUP* group = Group();
    if (!group || !jointMatrices) return;
    const S_MODEL_SKELETON& skeleton = *group->skeleton;
    // A root matrix set on the object wins over the argument.
    const Matrix44 rootMatrix = m_rootMatrix ? *m_rootMatrix : root ? *root : kIdentityMatrix;
    Matrix44* m = jointMatrices;
    std::uint32_t r = 0;
    for (std::uint32_t k = 0; k < skeleton.SegmentCount(); ++k) {
        const Matrix44 parent = SegmentParent(r, rootMatrix);
        Matrix44Product(&m[r], &m[r], &parent);
        // The table holds how many joints follow each segment root. With {2, 0}, the first segment
        // is joints 0 to 2 and the second is joint 3 alone.
        const std::uint32_t following = skeleton.SegmentTable()[k];
        for (std::uint32_t j = r + 1; j <= r + following; ++j) {
            // Indexes the array directly, so inside a segment a parent must be a valid index lower
            // than j; its matrix is then already accumulated.
            const std::int32_t p = group->joints[j].parent;
            if (scalePalette) {
                m[j].m[3][0] *= scalePalette[p].x;
                m[j].m[3][1] *= scalePalette[p].y;
                m[j].m[3][2] *= scalePalette[p].z;
            }
            Matrix44Product(&m[j], &m[j], &m[p]);
        }
        r += following + 1;
    }
    // The axes are scaled after the products, since scaling a parent earlier would pass its scale
    // on to the children's axes as well.
    if (!scalePalette) return;
    for (std::uint32_t j = 0; j < skeleton.posedCount; ++j) {
        const float s[3] = {scalePalette[j].x, scalePalette[j].y, scalePalette[j].z};
        for (int row = 0; row < 3; ++row) {
            for (int c = 0; c < 3; ++c) m[j].m[row][c] *= s[row];
        }
    }
}

// Like Hierarchy, but keeps rotation and scale apart on the way down. While it runs, rows 0 to 2
// are unit axes and their w holds the scale accumulated so far, which avoids the shear that
// non-uniform scale and rotation would build up in plain products.
void CModelObject::HierarchyScaled(const Matrix44* root, const Vector4* scalePalette) {
    const S_MODEL_MESH_GROUP* group = Group();
    if (!group || !jointMatrices) return;
    const S_MODEL_SKELETON& skeleton = *group->skeleton;
    const Matrix44 rootMatrix = m_rootMatrix ? *m_rootMatrix : root ? *root : kIdentityMatrix;
    Matrix44* m = jointMatrices;
    std::uint32_t r = 0;
    for (std::uint32_t k = 0; k < skeleton.SegmentCount(); ++k) {
        Matrix44 parent = SegmentParent(r, rootMatrix);
        // The parent of a segment root is an ordinary matrix and has to be split first; parents
        // inside the segment already are.
        SplitAxes(&parent);
        Matrix44 local = m[r];
        SplitAxes(&local);
        for (int row = 0; row < 3; ++row) local.m[row][3] *= parent.m[row][3];
        ComposeScaledJoint(&m[r], &parent, &local);
        const std::uint32_t following = skeleton.SegmentTable()[k];
        for (std::uint32_t j = r + 1; j <= r + following; ++j) {
            const std::int32_t p = group->joints[j].parent;
            local = m[j];
            SplitAxes(&local);
            // Scales multiply per axis: a parent at 2 and a joint at 3 give 6. This has to happen
            // before ComposeScaledJoint, which carries the local w over unchanged.
            for (int row = 0; row < 3; ++row) local.m[row][3] *= m[p].m[row][3];
            if (scalePalette) {
                local.m[3][0] *= scalePalette[p].x;
                local.m[3][1] *= scalePalette[p].y;
                local.m[3][2] *= scalePalette[p].z;
            }
            ComposeScaledJoint(&m[j], &m[p], &local);
        }
        r += following + 1;
    }
    for (std::uint32_t j = 0; j < skeleton.posedCount; ++j) {
        // r has ended one past the last joint of the last segment.
        if (j >= r) {
            // Posed joints outside every segment carry no accumulated scale.
            for (int row = 0; row < 3; ++row) m[j].m[row][3] = 0.0f;
            continue;
        }
        for (int row = 0; row < 3; ++row) {
            // Folds the accumulated scale back into the axes and clears w, so the array again
            // holds ordinary matrices with a zero fourth column.
            const float s = m[j].m[row][3] * (scalePalette ? (&scalePalette[j].x)[row] : 1.0f);
            for (int c = 0; c < 3; ++c) m[j].m[row][c] *= s;
            m[j].m[row][3] = 0.0f;
        }
    }
}

// CalcDrawMatrixPalette stores m_scaledJoints, so the flag of one palette call selects the variant
// the next hierarchy pass takes.
void CModelObject::CalcHierarchy(const Matrix44* root) {
    if (m_scaledJoints) {
        HierarchyScaled(root, nullptr);
    } else {
        Hierarchy(root, nullptr);
    }
}

void CModelObject::CalcHierarchyScaled(const Matrix44* root, const Vector4* scalePalette) {
    if (m_scaledJoints) {
        HierarchyScaled(root, scalePalette);
    } else {
        Hierarchy(root, scalePalette);
    }
}

// Combines the joint matrices with an array v of at least PosedCount() matrices. Modes 0 and 2
// differ in the side v is multiplied on, 1 touches the 3 x 3 part, 3 replaces the matrix, and 4
// multiplies the translation rows component by component.
void CModelObject::CombineJointMatrices(std::uint32_t mode, const Matrix44* v) {
    const std::uint32_t count = PosedCount();
    if (!jointMatrices) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        Matrix44& m = jointMatrices[i];
        switch (mode) {
        case 0: Matrix44Product(&m, &m, &v[i]); break;
        case 1: Matrix44Multiply3x3(&m, &v[i], &m); break;
        case 2: Matrix44Product(&m, &v[i], &m); break;
        case 3: m = v[i]; break;
        case 4:
            for (int c = 0; c < 4; ++c) m.m[3][c] *= v[i].m[3][c];
            break;
        // An unknown mode returns at the first joint, with nothing changed.
        default: return;
        }
    }
}

// Size of the buffer CalcDrawMatrixPalette fills, so both must derive entry size and history in
// the same way. History doubles the room: a palette total of 40 then takes 80 entries. Matrix
// palettes use history at the value 2, dual quaternions at any value but 0.
std::uint64_t CModelObject::PaletteBytes(std::uint8_t scaledJoints, std::uint8_t mode) const {
    const S_MODEL_MESH_GROUP* group = Group();
    if (!group) return 0;
    const bool dual = mode == kPaletteDualQuaternions;
    const std::uint64_t entry = dual && scaledJoints ? kScaledPaletteEntryBytes : kPaletteEntryBytes;
    const bool history = dual ? m_paletteHistory != 0 : m_paletteHistory == 2;
    return std::uint64_t{group->paletteTotal} * entry * (history ? 2 : 1);
}

void CModelObject::CalcDrawMatrixPalette(void* buffer, std::uint8_t scaledJoints, std::uint8_t mode) {
    // Stored ahead of the checks, so a call with a null buffer still changes the mode and the
    // scale flag for later hierarchy passes.
    m_paletteBuffer = buffer;
    m_scaledJoints = scaledJoints;
    m_paletteMode = mode;
    const S_MODEL_MESH_GROUP* group = Group();
    if (!group || !buffer || !jointMatrices) return;
    const CModelData& model = *modelData;
    const bool dual = mode == kPaletteDualQuaternions;
    const bool scaled = dual && scaledJoints;
    // Floats per entry: the plain forms below write 12 and the scaled form 24.
    const std::uint32_t entryFloats = (scaled ? kScaledPaletteEntryBytes : kPaletteEntryBytes) / 4;
    const bool history = dual ? m_paletteHistory != 0 : m_paletteHistory == 2;
    // The buffer holds exactly the palette total the model's palette bases give.
    const std::uint64_t limit = std::uint64_t{group->paletteTotal} * (history ? 2 : 1);
    const bool passOverTessellated = model.m_geometryVersion >= 0x30303432;
    float* out = static_cast<float*>(buffer);
    const std::uint32_t ownPosed = group->skeleton->posedCount;
    // Counts entries, not floats or bytes; entryFloats turns it into an address at the write.
    std::uint64_t cursor = 0;
    const S_MODEL_PALETTE* last = nullptr;
    for (std::uint32_t mi = 0; mi < group->MeshCount(); ++mi) {
        const S_MODEL_MESH* mesh = group->Meshes()[mi];
        // A mesh passed over takes no room, so the palettes behind it move up.
        if (passOverTessellated && mesh->kind == 3) continue;
        for (std::uint32_t s = 0; s < mesh->submeshCount; ++s) {
            const S_MODEL_SUBMESH& submesh = model.m_submeshes[mesh->Submeshes()[s]];
            if (submesh.palette >= model.m_paletteCount) continue;
            const S_MODEL_PALETTE* palette = &model.m_palettes[submesh.palette];
            // Compares with the previous palette alone: submeshes using palettes 5, 5, 7, 5
            // produce three blocks, the last a second copy of palette 5.
            if (palette == last) continue;
            last = palette;
            // A palette is written whole or not at all; the first that would pass the end of the
            // buffer stops the fill.
            if (cursor + palette->count * (history ? 2ull : 1ull) > limit) return;
            for (std::uint32_t e = 0; e < palette->count; ++e) {
                const S_MODEL_PALETTE_ENTRY& entry = palette->entries[e];
                // Own joints are indexed directly; any other target goes through
                // JointMatrixByIndex, which finds the external joint or a fallback.
                const Matrix44& joint =
                    entry.target < ownPosed ? jointMatrices[entry.target] : *JointMatrixByIndex(entry.target);
                const Matrix44* bind = &kIdentityMatrix;
                // Identity stays when source and target agree, as the joint matrix is then used as
                // it is, and also when the matrix index fits neither this model nor the external
                // one.
                if (entry.source != entry.target) {
                    if (entry.matrix < model.m_matrixCount) {
                        bind = &model.m_matrices[entry.matrix];
                    } else if ((entry.matrix & kExternalBit) && external && external->modelData) {
                        const CModelData& owner = *external->modelData;
                        const std::uint32_t index = entry.matrix & ~kExternalBit;
                        if (index < owner.m_matrixCount) bind = &owner.m_matrices[index];
                    }
                }
                float* at = out + (cursor + e) * entryFloats;
                if (!scaled && !dual) {
                    if (entry.source != entry.target) {
                        WriteProductColumns(at, *bind, joint);
                    } else {
                        WriteColumns(at, joint);
                    }
                    continue;
                }
                if (!scaled) {
                    Matrix44 k = joint;
                    if (entry.source != entry.target) Matrix44Product(&k, bind, &joint);
                    if (dual) {
                        WriteDualQuaternion(at, k, k.Row(3));
                        // The translation follows the eight quaternion floats and completes the
                        // entry of 12.
                        std::memcpy(at + 8, k.m[3], 16);
                    } else {
                        WriteColumns(at, k);
                    }
                    continue;
                }
                // Scaled entries hold a rigid motion and a separate scale, because a dual
                // quaternion can carry rotation and translation but no scale.
                Matrix44 unit = joint;
                SplitAxes(&unit);
                const float s0 = unit.m[0][3], s1 = unit.m[1][3], s2 = unit.m[2][3];
                for (int row = 0; row < 3; ++row) unit.m[row][3] = 0.0f;
                Matrix44 rigid = unit, scale = kIdentityMatrix;
                scale.m[0][0] = s0, scale.m[1][1] = s1, scale.m[2][2] = s2;
                Vector4 translation = joint.Row(3);
                if (entry.source != entry.target) {
                    Matrix44Product(&rigid, bind, &unit);
                    translation = rigid.Row(3);
                    Matrix44 bindInverse, scaled3;
                    Matrix44InverseOrthonormal(&bindInverse, bind);
                    Matrix44Product(&scaled3, bind, &scale);
                    // Brings the joint's scale into the space before the bind matrix: bind x scale
                    // x inverse bind. Applying this and then bind x unit cancels the inverse and
                    // gives bind x joint, as in the plain form. The inverse used needs a bind
                    // matrix made of rotation and translation.
                    Matrix44Product(&scale, &scaled3, &bindInverse);
                }
                // Layout of the entry: 8 floats of dual quaternion, 12 of scale, then 4 of
                // translation at offset 20.
                WriteDualQuaternion(at, rigid, translation);
                WriteColumns(at + 8, scale);
                std::memcpy(at + 20, &translation, 16);
            }
            // With history the palette takes twice its count, and the second half is not written
            // here.
            cursor += palette->count * (history ? 2ull : 1ull);
        }
    }
}

// Computes one weight per extra record from the distance between two points fixed to joints, so it
// needs the accumulated matrices. The buffer must hold set.count vectors; passing null reuses the
// one given last.
void CModelObject::CalcDrawBlendingPalette(Vector4* buffer) {
    if (buffer) m_blendBuffer = buffer;
    if (!m_blendBuffer || !modelData || !modelData->m_extra) return;
    const S_MODEL_EXTR_SET& set = *modelData->m_extra;
    // A set that refers to external joints leaves the buffer as it was while no external object is
    // attached.
    if (set.external && !external) return;
    for (std::uint32_t i = 0; i < set.count; ++i) {
        const S_MODEL_EXTR& item = set.items[i];
        auto place = [this](std::int32_t id, const float* p) {
            const Matrix44& m = *JointMatrixById(static_cast<std::uint32_t>(id));
            float r[4];
            for (int c = 0; c < 4; ++c) r[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
            return Vector4{r[0] / r[3], r[1] / r[3], r[2] / r[3], 1.0f};
        };
        const Vector4 a = place(item.jointA, item.pointA);
        const Vector4 b = place(item.jointB, item.pointB);
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float span = item.farDistance - item.nearDistance;
        float value;
        if (!(span > 0.0f)) {
            // No band between near and far: inside near blends fully, beyond it not at all.
            value = d <= item.nearDistance ? 1.0f : 0.0f;
        } else {
            float u = d - item.nearDistance;
            u = u < 0.0f ? 0.0f : (u > span ? span : u);
            // Falls linearly from 1 at the near distance to 0 at the far one. With near 2, far 6
            // and distance 3, span is 4 and u is 1, which gives 0.75; the clamp on u keeps the
            // result between 0 and 1.
            value = (span - u) / span;
        }
        m_blendBuffer[i] = Vector4{value, 0.0f, 0.0f, 0.0f};
    }
}

// Splits the matrices into unit axes and a scale in w that includes the scales of the parents.
// With a parent matrix at 2, joint 0 at 1.5 becomes 3, and its child at 2 becomes 6. A null parent
// counts as scale 1.
void SeparateJointScales(Matrix44* joints, std::uint32_t count, const S_MODEL_JOINT* skeletonJoints,
                         const Matrix44* parent) {
    float ps[3] = {1.0f, 1.0f, 1.0f};
    if (parent) {
        Matrix44 p = *parent;
        SplitAxes(&p);
        ps[0] = p.m[0][3], ps[1] = p.m[1][3], ps[2] = p.m[2][3];
    }
    for (std::uint32_t j = 0; j < count; ++j) {
        SplitAxes(&joints[j]);
        // Joint 0 is treated as the root whatever its parent field says. For the others a parent
        // counts when its index is lower, since its w is then already accumulated.
        const std::int32_t p = j == 0 ? -1 : skeletonJoints[j].parent;
        // A joint whose parent lies outside the array (an external one) takes the
        // parent matrix's scale, as joint 0 does.
        const bool inside = p >= 0 && static_cast<std::uint32_t>(p) < j;
        for (int row = 0; row < 3; ++row) joints[j].m[row][3] *= inside ? joints[p].m[row][3] : ps[row];
    }
}

// Undoes the split by multiplying w into the axes. Use it once per split: w is zero afterwards, so
// a second call would reduce the axes to nothing.
void ApplyJointScales(Matrix44* joints, std::uint32_t count) {
    for (std::uint32_t j = 0; j < count; ++j) {
        for (int row = 0; row < 3; ++row) {
            const float s = joints[j].m[row][3];
            for (int c = 0; c < 3; ++c) joints[j].m[row][c] *= s;
            joints[j].m[row][3] = 0.0f;
        }
    }
}

// Multiplies a split local matrix by its split parent. The parent's scale stretches the local
// offset but not the axes: with parent lengths (2, 1, 1), an offset of (3, 0, 0) becomes (6, 0, 0)
// before the parent's rotation applies.
void ComposeScaledJoint(Matrix44* out, const Matrix44* parent, const Matrix44* local) {
    // Works on copies because w has to be cleared for the product, while the parent's lengths are
    // still read from the original.
    Matrix44 p = *parent, l = *local;
    const float keep[3] = {local->m[0][3], local->m[1][3], local->m[2][3]};
    for (int row = 0; row < 3; ++row) {
        p.m[row][3] = 0.0f;
        l.m[row][3] = 0.0f;
        l.m[3][row] *= parent->m[row][3];
    }
    Matrix44Product(out, &l, &p);
    // Restores the local scale as the caller passed it; accumulating the parent's scale into it is
    // the caller's part.
    for (int row = 0; row < 3; ++row) out->m[row][3] = keep[row];
}

} // namespace fzgl
