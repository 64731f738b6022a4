/*
 * Copies joint transforms between a model's joint buffer and a CPose, in both directions, with
 * optional parent changes on the way. Reads go through ReadPoseCommon, which checks the buffers,
 * takes scratch memory from the caller's arena, fills one Transform per joint and loads the pose
 * in one step. Writes end in WritePoseToModel, which copies the pose's current locals into the
 * records. Parent changes made by a read stay in the pose, while the writes either undo theirs or
 * work on a copy. Scratch stays taken until the caller rewinds the arena, so repeated reads add
 * up.
 */
#include "engine/model/PoseTransfer.h"

#include "engine/core/Resource.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ik/Pose.h"
#include "engine/model/ik/PoseOps.h"
#include "engine/model/ik/RotationHelpers.h"
#include "platform/Assert.h"

#include <cmath>

namespace fzgl {

namespace {

// The skeleton group behind a buffer that holds at least n records, or null.
const S_MODEL_MESH_GROUP* TransferGroup(const CJointPose* buffer, std::uint32_t n) {
    if (buffer == nullptr || buffer->skeleton == nullptr || buffer->joints == nullptr) return nullptr;
    const S_MODEL_MESH_GROUP* group = buffer->skeleton->Group();
    // A pose with fewer joints than the buffer is accepted and uses the first n records; n equal
    // to posedCount is the largest that fits.
    if (group == nullptr || n > group->skeleton->posedCount) return nullptr;
    return group;
}

// A bind record's parent outside [-1, j) names another skeleton or is damaged: taken as
// is, a walk up the parents could leave the pose or never end.
std::int32_t TransferParent(const S_MODEL_MESH_GROUP* group, std::uint32_t j) {
    const std::int32_t parent = group->joints[j].parent;
    // For j = 5 the parents -1 to 4 are kept, while 5, 9 or -3 become -1 and the joint is loaded
    // as a root.
    return parent >= -1 && parent < static_cast<std::int32_t>(j) ? parent : -1;
}

// Both indices are checked while still signed, since a negative joint would turn into a huge index
// in the cast. A parent of -1 is allowed and means no parent. A false result tells
// WriteReparentedMany that this joint has nothing to undo.
bool TransferReparent(CPose* pose, std::int32_t j, std::int32_t parent) {
    const std::int32_t n = static_cast<std::int32_t>(pose->GetJointCount());
    if (j < 0 || j >= n || parent < -1 || parent >= n) return false;
    return pose->Reparent(static_cast<std::uint32_t>(j), parent);
}

// Both arrays point into the caller's arena with one entry per joint, so the arena must not be
// rewound while a read is running.
struct TransferScratch {
    Transform* transforms;
    std::int32_t* parents; // null when the arena ran out after the transforms
};

// Only the transforms are required. When they fit but the parents do not, the answer is still
// true, and LoadTransforms is later given a null parent list.
bool TakeTransferScratch(LinearArena* arena, std::uint32_t n, TransferScratch* scratch) {
    OVT_ASSERT(arena != nullptr);
    scratch->transforms = static_cast<Transform*>(LinearArenaTake(arena, 48ull * n));
    if (scratch->transforms == nullptr) return false;
    // Four bytes per parent, rounded up to a multiple of 16: 5 joints need 20 bytes and take 32.
    // With their 240 bytes of transforms such a read uses 272 bytes, plus the alignment step.
    scratch->parents = static_cast<std::int32_t*>(LinearArenaTake(arena, (4ull * n + 15) & ~std::uint64_t(15)));
    return true;
}

Vector4 HorizontalOf(const Vector4& p) { return Vector4{p.x, 0.0f, p.z, 0.0f}; }

bool ReadPoseCommon(const CJointPose* const* sources, bool spline, float t, LinearArena* arena,
                    bool extractRootMotion, Vector4* rootOffset, CPose* pose) {
    *rootOffset = Vector4{0, 0, 0, 0};
    // The pose's joint count decides how much is read. All checks and the arena request come
    // before the first change, so a false return leaves the source records as they were.
    const std::uint32_t n = pose->GetJointCount();
    const S_MODEL_MESH_GROUP* group = TransferGroup(sources[0], n);
    if (group == nullptr) return false;
    if (spline) {
        for (int s = 1; s < 4; ++s)
            if (TransferGroup(sources[s], n) == nullptr) return false;
    }
    TransferScratch scratch;
    if (!TakeTransferScratch(arena, n, &scratch)) return false;
    for (std::uint32_t j = 0; j < n; ++j) {
        Transform& out = scratch.transforms[j];
        if (spline) {
            const S_JOINT_TRANSFORM* r[4];
            for (int s = 0; s < 4; ++s) r[s] = &sources[s]->joints[j];
            CatmullRom(&r[0]->translation, &r[1]->translation, &r[2]->translation, &r[3]->translation, t,
                       &out.position);
            CatmullRom(&r[0]->scale, &r[1]->scale, &r[2]->scale, &r[3]->scale, t, &out.scale);
            // The program's slerp blends close rotations linearly without normalising;
            // a pose's rotations are unit quaternions.
            Quaternion q;
            QuaternionSquad(&r[0]->rotation, &r[1]->rotation, &r[2]->rotation, &r[3]->rotation, t, &q);
            // The second sample's rotation is stored first, so the joint already has a rotation if
            // the blended one cannot be normalised.
            out.rotation = r[1]->rotation;
            SetRotationNormalized(&out, &q);
        } else {
            // Normalised in place: the rotations the model later draws from this buffer
            // are the ones the pose was read with.
            S_JOINT_TRANSFORM& record = sources[0]->joints[j];
            Transform normalised{};
            // When normalising fails the record keeps its rotation, and the pose receives that
            // same value.
            if (SetRotationNormalized(&normalised, &record.rotation)) record.rotation = normalised.rotation;
            out.position = record.translation;
            out.rotation = record.rotation;
            out.scale = record.scale;
        }
        // The record's fourth scale word carries a parent index, which must not reach the pose as
        // a scale and which the curve above would have blended like a number. Fixed w values
        // replace whatever was copied or interpolated.
        out.position.w = 0.0f;
        out.scale.w = 1.0f;
        if (scratch.parents != nullptr) scratch.parents[j] = TransferParent(group, j);
    }
    if (extractRootMotion && n > 1) {
        Vector4& motionRoot = scratch.transforms[1].position;
        *rootOffset = HorizontalOf(motionRoot);
        // motionRoot refers to the scratch entry itself, so its horizontal part has to be saved in
        // rootOffset before this line clears it.
        motionRoot = Vector4{0.0f, motionRoot.y, 0.0f, 0.0f};
        if (spline) {
            // Joint 2 loses its own horizontal position here instead of having rootOffset
            // subtracted, and that part is not reported to the caller.
            if (n > 2) scratch.transforms[2].position = Vector4{0.0f, scratch.transforms[2].position.y, 0.0f, 0.0f};
        } else {
            for (std::uint32_t j = 2; j < n; ++j) {
                // Children of joint 0 do not inherit from joint 1, so they need the offset taken
                // off directly: with joint 1 at (3, 0, 4), a sibling at (5, 1, 4) becomes (2, 1,
                // 0). Joints further down follow their parents and are skipped.
                if (TransferParent(group, j) != 0) continue;
                Vector4& p = scratch.transforms[j].position;
                p = Vector4{p.x - rootOffset->x, p.y, p.z - rootOffset->z, 0.0f};
            }
        }
    }
    pose->LoadTransforms(scratch.transforms, scratch.parents, false);
    return true;
}

void ReparentMany(CPose* pose, const std::int32_t* joints, const std::int32_t* newParents,
                  std::int32_t* oldParentsOut, std::int32_t count) {
    const std::int32_t n = static_cast<std::int32_t>(pose->GetJointCount());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t j = joints[i];
        // The old parent is read just before each move, so an entry sees the moves made by earlier
        // entries. An index outside the pose reports -1 and moves nothing.
        oldParentsOut[i] = j >= 0 && j < n ? pose->GetParent(static_cast<std::uint32_t>(j)) : -1;
        TransferReparent(pose, j, newParents[i]);
    }
}

// The moves, the write, then the old parents back in list order.
bool WriteReparentedMany(CPose* pose, const std::int32_t* joints, const std::int32_t* tempParents,
                         std::int32_t count, CJointPose* target) {
    // The bound matches the two fixed arrays below, and a count beyond it is refused before any
    // joint has moved.
    if (count < 0 || static_cast<std::uint32_t>(count) > kPoseOpsMaxJoints) return false;
    std::int32_t old[kPoseOpsMaxJoints];
    bool moved[kPoseOpsMaxJoints];
    const std::int32_t n = static_cast<std::int32_t>(pose->GetJointCount());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t j = joints[i];
        old[i] = j >= 0 && j < n ? pose->GetParent(static_cast<std::uint32_t>(j)) : -1;
        moved[i] = TransferReparent(pose, j, tempParents[i]);
    }
    // The locals are read while the temporary parents are in place, so the records come out
    // relative to those. The result is held back because the parents must be restored even when
    // the write fails.
    const bool written = WritePoseToModel(pose, target);
    for (std::int32_t i = 0; i < count; ++i)
        if (moved[i]) TransferReparent(pose, joints[i], old[i]);
    return written;
}

} // namespace

void* ArenaAlloc(LinearArena* arena, std::uint64_t size) {
    // Testing used against capacity first keeps the unsigned subtraction from wrapping, and
    // comparing size with the remainder avoids overflow in used + size. With capacity 100 and used
    // 90, a size of 20 exceeds the remaining 10 and gives null.
    if (arena->base == nullptr || arena->used > arena->capacity || size > arena->capacity - arena->used) return nullptr;
    void* block = arena->base + arena->used;
    arena->used += size;
    return block;
}

void* ArenaAllocAligned(LinearArena* arena, std::uint64_t size, std::uint64_t alignment) {
    OVT_ASSERT(alignment != 0 && (alignment & (alignment - 1)) == 0);
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(arena->base) + arena->used;
    // The alignment applies to the real address, not to the offset in the arena. For alignment 16,
    // an address ending in hex 9 gives a gap of 7; an aligned one gives 16, which the outer mask
    // turns into 0.
    const std::uint64_t gap = (alignment - (address & (alignment - 1))) & (alignment - 1);
    if (gap != 0) {
        if (arena->used > arena->capacity || gap > arena->capacity - arena->used) return nullptr;
        arena->used += gap;
        if (address == 0) return nullptr;
    }
    return ArenaAlloc(arena, size);
}

void* LinearArenaTake(LinearArena* arena, std::uint64_t bytes) {
    if (arena->base == nullptr || arena->used > arena->capacity) return nullptr;
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(arena->base) + arena->used;
    const std::uint64_t pad = (16 - (address & 15)) & 15;
    // The pad is checked and taken separately from the block, so neither comparison has to add two
    // sizes that might overflow.
    if (pad > arena->capacity - arena->used) return nullptr;
    arena->used += pad;
    if (bytes > arena->capacity - arena->used) return nullptr;
    void* taken = arena->base + arena->used;
    arena->used += bytes;
    return taken;
}

bool ReadPoseFromModel(CJointPose* source, LinearArena* arena, bool extractRootMotion, Vector4* rootOffset,
                       CPose* pose) {
    const CJointPose* sources[4] = {source, nullptr, nullptr, nullptr};
    return ReadPoseCommon(sources, false, 0.0f, arena, extractRootMotion, rootOffset, pose);
}

std::int32_t ReadPoseFromModelReparented(CJointPose* source, std::int32_t j, std::int32_t newParent,
                                         LinearArena* arena, bool extractRootMotion, Vector4* rootOffset,
                                         CPose* pose) {
    // A j outside the pose also answers -1, the same value as for a joint that had no parent.
    std::int32_t old = -1;
    ReadPoseFromModelReparentedMany(source, &j, &newParent, &old, 1, arena, extractRootMotion, rootOffset, pose);
    return old;
}

void ReadPoseFromModelReparentedMany(CJointPose* source, const std::int32_t* joints, const std::int32_t* newParents,
                                     std::int32_t* oldParentsOut, std::int32_t count, LinearArena* arena,
                                     bool extractRootMotion, Vector4* rootOffset, CPose* pose) {
    ReadPoseFromModel(source, arena, extractRootMotion, rootOffset, pose);
    ReparentMany(pose, joints, newParents, oldParentsOut, count);
}

void ReadPoseFromModelWithRotationOffsets(CJointPose* source, const std::int32_t* joints,
                                          const std::int32_t* newParents, std::int32_t* oldParentsOut,
                                          std::int32_t count, const std::int32_t* offsetJoints,
                                          const Quaternion* offsets, std::int32_t offsetCount, LinearArena* arena,
                                          bool extractRootMotion, Vector4* rootOffset, CPose* pose) {
    ReadPoseFromModelReparentedMany(source, joints, newParents, oldParentsOut, count, arena, extractRootMotion,
                                    rootOffset, pose);
    // The offsets act on the pose after the moves; the writing counterpart turns the joints first
    // and moves them second.
    ApplyWorldRotationOffsets(pose, offsetJoints, offsets, offsetCount);
}

void ReadPoseFromModelHipsOnMove(CJointPose* source, LinearArena* arena, bool extractRootMotion,
                                 Vector4* rootOffset, CPose* pose) {
    ReadPoseFromModel(source, arena, extractRootMotion, rootOffset, pose);
    // In a pose with fewer than three joints the range check in TransferReparent turns this into
    // no move.
    TransferReparent(pose, 2, 1);
}

bool ReadPoseFromModelSpline(const CJointPose* s0, const CJointPose* s1, const CJointPose* s2, const CJointPose* s3,
                             float t, LinearArena* arena, bool extractRootMotion, Vector4* rootOffset, CPose* pose) {
    const CJointPose* sources[4] = {s0, s1, s2, s3};
    return ReadPoseCommon(sources, true, t, arena, extractRootMotion, rootOffset, pose);
}

void ReadPoseFromModelSplineHipsOnMove(const CJointPose* s0, const CJointPose* s1, const CJointPose* s2,
                                       const CJointPose* s3, float t, LinearArena* arena, bool extractRootMotion,
                                       Vector4* rootOffset, CPose* pose) {
    ReadPoseFromModelSpline(s0, s1, s2, s3, t, arena, extractRootMotion, rootOffset, pose);
    TransferReparent(pose, 2, 1);
}

bool WritePoseToModel(CPose* pose, CJointPose* target) {
    const std::uint32_t n = pose->GetJointCount();
    if (TransferGroup(target, n) == nullptr) return false;
    for (std::uint32_t j = 0; j < n; ++j) {
        const Transform& local = *pose->GetLocalTransform(j);
        S_JOINT_TRANSFORM& record = target->joints[j];
        record.rotation = local.rotation;
        record.translation = local.position;
        record.scale.x = local.scale.x;
        record.scale.y = local.scale.y;
        record.scale.z = local.scale.z;
    }
    return true;
}

bool WritePoseToModelReparented(CPose* pose, std::int32_t j, std::int32_t tempParent, CJointPose* target) {
    return WriteReparentedMany(pose, &j, &tempParent, 1, target);
}

bool WritePoseToModelReparentedMany(CPose* pose, const std::int32_t* joints, const std::int32_t* tempParents,
                                    std::int32_t count, CJointPose* target) {
    return WriteReparentedMany(pose, joints, tempParents, count, target);
}

bool WritePoseToModelHipsOnRoot(CPose* pose, CJointPose* target) {
    return WritePoseToModelReparented(pose, 2, 0, target);
}

bool WritePoseToModelWithRotationOffsets(CPose* pose, IMemoryAllocator* allocator, const std::int32_t* joints,
                                         const std::int32_t* tempParents, std::int32_t count,
                                         const std::int32_t* offsetJoints, const Quaternion* offsets,
                                         std::int32_t offsetCount, CJointPose* target) {
    CPose* copy = CPose::Create(pose->GetJointCount(), allocator);
    if (copy == nullptr) return false;
    copy->CopyFrom(*pose);
    ApplyWorldRotationOffsets(copy, offsetJoints, offsets, offsetCount);
    // These moves are not recorded or undone, because the copy is dropped after the write. That is
    // also why count is not held to kPoseOpsMaxJoints here.
    for (std::int32_t i = 0; i < count; ++i) TransferReparent(copy, joints[i], tempParents[i]);
    const bool written = WritePoseToModel(copy, target);
    ReleaseRefLocked(copy);
    return written;
}

} // namespace fzgl
