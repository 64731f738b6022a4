#pragma once
// Where things ride on a unit's body: the attach points and attachment entries of its
// personal record, turned into joint indices, world positions, orientations and the
// matrix of an attack shape carried on a body part.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CVeskDataBase;
class KeyframeTrackSet;
struct CPersonalData;
struct SAttackRecordView;
struct SAttachEntry;

// The personal record of the unit with this actor id; null without one.
const CPersonalData* GetUnitPersonalRecord(std::int32_t unitId);
const SAttachEntry* GetUnitAttachEntry(std::int32_t unitId, std::int32_t entry);

// The indices, in list order, of the unit's attachment entries of the group that are
// flagged for volleys; at most max; 0 without a record.
std::uint32_t CollectAttachPoints(std::int32_t unitId, std::int32_t group, std::int32_t* indices, std::uint32_t max);
// The joint of attach point part; the root joint (1) without that point or a record.
std::int32_t GetAttachPointJoint(const CVeskDataBase* actor, std::int32_t part);
// The attach point's offset plus its joint's world translation (the root joint's
// translation without that point) while the model is attached and valid and the unit
// has a record; the position module's position otherwise.
void GetAttachPointPosition(Vector4* out, const CVeskDataBase* actor, std::int32_t part);

// The world positions of the used joint slots of attachment entry `entry`; the count
// written (0 without that entry).
std::uint32_t GetAttachPointWorldPositions(std::int32_t unitId, std::int32_t entry, Vector4* positions,
                                           std::uint32_t max);
// The Euler angles of the segment p0..p1 (turned by the entry angles a); (0, 0, 0, 1)
// for a degenerate segment.
void SegmentOrientation(Vector4* out, const Vector4& p0, const Vector4& p1, const Vector4& a);
// The Euler angles of the entry's first joint turned by the entry angles; zero
// without that entry.
void AttachJointOrientation(Vector4* out, std::int32_t unitId, std::int32_t entry);

// The 64-bit flag word bit that carries the record's own offset on the part.
inline constexpr std::uint64_t kAttachShapeOffsetFlag = std::uint64_t{1} << 33;
// The placement of an attack shape riding on body part `part` of the actor, in the
// actor's own frame; out is untouched unless shapeKind is 5.
void BuildAttachPointMatrix(Matrix44* out, std::int32_t shapeKind, std::uint64_t flags, const std::int16_t offset[3],
                            const CVeskDataBase* actor, std::int32_t part);

// The 64-bit flag word bit of records that ride on their joint instead of a track.
inline constexpr std::uint64_t kAttachJointFlag = std::uint64_t{1} << 27;
// The track's pose at time; nothing without a track set. Records of flag 27 take the
// model's matrix of their joint (launchJoint) instead, in the actor's own frame.
void SampleAttachKeyframeMatrix(Matrix44* out, std::int32_t track, float time, const SAttackRecordView& record,
                                const CVeskDataBase* actor, std::uint32_t channel, const KeyframeTrackSet* set);
