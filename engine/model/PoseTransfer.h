#pragma once
// Moving poses between the IK's CPose and a model object's joint-transform buffer
// (CJointPose): the IK callers read the sampled motion into a pose, let the IK change it
// and write the locals back, sometimes with a joint hung under another parent for the
// length of the call. Parents come from the bind records of the object's skeleton; a
// parent that is not a joint before its child (another skeleton's, a damaged record)
// reads as a root, so the pose's parent walks always end.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class CPose;
class IMemoryAllocator;
struct CJointPose;

// A caller-owned bump allocator. The operations here never give memory back; the caller
// rewinds it (used = 0).
struct LinearArena {
    std::uint8_t* base;
    std::uint64_t used;
    std::uint64_t capacity;
};

// k bytes 16-byte aligned, or null with only the alignment step taken (when it fits).
void* LinearArenaTake(LinearArena* arena, std::uint64_t bytes);
// size bytes at base + used, or null with nothing taken.
void* ArenaAlloc(LinearArena* arena, std::uint64_t size);
// size bytes at the next multiple of the alignment (a power of two); null when the gap
// or the block does not fit, or the arena has no storage. A gap that fitted stays taken
// when the block then does not.
void* ArenaAllocAligned(LinearArena* arena, std::uint64_t size, std::uint64_t alignment);

// The pose's locals from the source buffer (whose rotations are normalised in place),
// parents from the skeleton. With extractRootMotion joint 1's horizontal position moves
// into rootOffset and the root's other direct children give it up too; otherwise
// rootOffset is 0. False, with the pose unchanged and rootOffset 0, when the pose has
// more joints than the buffer or the arena has no room for the transforms.
bool ReadPoseFromModel(CJointPose* source, LinearArena* arena, bool extractRootMotion, Vector4* rootOffset,
                       CPose* pose);
// The read, then joint j under newParent (kept in world space); answers j's old parent.
std::int32_t ReadPoseFromModelReparented(CJointPose* source, std::int32_t j, std::int32_t newParent,
                                         LinearArena* arena, bool extractRootMotion, Vector4* rootOffset,
                                         CPose* pose);
// The read, then joints[i] under newParents[i], its old parent in oldParentsOut[i]; a
// move that would make a cycle is skipped.
void ReadPoseFromModelReparentedMany(CJointPose* source, const std::int32_t* joints, const std::int32_t* newParents,
                                     std::int32_t* oldParentsOut, std::int32_t count, LinearArena* arena,
                                     bool extractRootMotion, Vector4* rootOffset, CPose* pose);
// The previous read, then offsetJoints[i]'s world rotation turned by offsets[i].
void ReadPoseFromModelWithRotationOffsets(CJointPose* source, const std::int32_t* joints,
                                          const std::int32_t* newParents, std::int32_t* oldParentsOut,
                                          std::int32_t count, const std::int32_t* offsetJoints,
                                          const Quaternion* offsets, std::int32_t offsetCount, LinearArena* arena,
                                          bool extractRootMotion, Vector4* rootOffset, CPose* pose);
// The read, then the hips (joint 2) under the motion root (joint 1).
void ReadPoseFromModelHipsOnMove(CJointPose* source, LinearArena* arena, bool extractRootMotion,
                                 Vector4* rootOffset, CPose* pose);
// Samples between s1 and s2 at t in [0, 1] (s0 and s3 their neighbours): positions and
// scales on a Catmull-Rom curve, rotations by squad; the buffers stay as they are.
// Parents from s0's skeleton. With extractRootMotion joints 1 and 2 keep only their
// height. False as for ReadPoseFromModel, with any of the four buffers too short.
bool ReadPoseFromModelSpline(const CJointPose* s0, const CJointPose* s1, const CJointPose* s2, const CJointPose* s3,
                             float t, LinearArena* arena, bool extractRootMotion, Vector4* rootOffset, CPose* pose);
void ReadPoseFromModelSplineHipsOnMove(const CJointPose* s0, const CJointPose* s1, const CJointPose* s2,
                                       const CJointPose* s3, float t, LinearArena* arena, bool extractRootMotion,
                                       Vector4* rootOffset, CPose* pose);

// Every joint's current local rotation, position and scale into the target's records
// (the fourth scale word, the bind record's parent, stays). False, nothing written,
// when the pose has more joints than the target's buffer.
bool WritePoseToModel(CPose* pose, CJointPose* target);
// The write with j under tempParent; the pose's parents are as before afterwards.
bool WritePoseToModelReparented(CPose* pose, std::int32_t j, std::int32_t tempParent, CJointPose* target);
bool WritePoseToModelReparentedMany(CPose* pose, const std::int32_t* joints, const std::int32_t* tempParents,
                                    std::int32_t count, CJointPose* target);
// The write with the hips (joint 2) under the root (joint 0).
bool WritePoseToModelHipsOnRoot(CPose* pose, CJointPose* target);
// Works on a copy from the allocator (the caller's pose is not changed): rotation
// offsets in world space, then the moves, then the write. False when the copy cannot
// be had.
bool WritePoseToModelWithRotationOffsets(CPose* pose, IMemoryAllocator* allocator, const std::int32_t* joints,
                                         const std::int32_t* tempParents, std::int32_t count,
                                         const std::int32_t* offsetJoints, const Quaternion* offsets,
                                         std::int32_t offsetCount, CJointPose* target);

} // namespace fzgl
