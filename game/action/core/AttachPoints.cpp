/*
 * Turns a unit's attach data and its model's current joint matrices into world positions,
 * orientations and shape matrices. The lookups go from unit id to personal record to attach entry
 * or point. BuildAttachPointMatrix draws on the position and orientation functions for its world
 * matrix, then brings that into the owner's frame, as SampleAttachKeyframeMatrix also does with a
 * joint matrix. Joint matrices are read as they stand at the call, so results follow the pose the
 * model holds then. Matrices keep their translation in row 3.
 */
#include "game/action/core/AttachPoints.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/VectorOperators.h"
#include "game/action/AttackRecordView.h"
#include "game/action/KeyframeTracks.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/PersonalData.h"

#include <cmath>

namespace {

std::int32_t AttachUnitId(const CVeskDataBase* actor) { return actor->GetStatusModule()->GetId(); }

Vector4 AttachTranslation(const Matrix44& m) { return {m.m[3][0], m.m[3][1], m.m[3][2], m.m[3][3]}; }

void AttachEulerOf(Vector4* out, const Matrix44& m) {
    float angles[3];
    MatrixToEuler(angles, &m);
    *out = {angles[0], angles[1], angles[2], 0.0f};
}

// E x R with E the identity turned by the angles a.
void AttachTurnedEuler(Vector4* out, const Vector4& a, const Matrix44& r) {
    // With translations in row 3 the matrices act on row vectors, so the left factor applies
    // first: the angles a turn within the local axes, and r then carries the result. Swapping the
    // factors would turn about the outer axes instead.
    Matrix44 e;
    Matrix44 identity;
    Matrix44Identity(&identity);
    const float angles[3] = {a.x, a.y, a.z};
    Matrix44MultiplyEuler(&e, &identity, angles);
    Matrix44 product;
    Matrix44Multiply(&product, &e, &r);
    AttachEulerOf(out, product);
}

} // namespace

// A negative id is stopped before the cast; -1 would otherwise ask for index 4294967295.
const CPersonalData* GetUnitPersonalRecord(std::int32_t unitId) {
    return unitId >= 0 ? GetPersonalDataByActorIndex(static_cast<std::uint32_t>(unitId)) : nullptr;
}

const SAttachEntry* GetUnitAttachEntry(std::int32_t unitId, std::int32_t entry) {
    const CPersonalData* data = GetUnitPersonalRecord(unitId);
    return data != nullptr ? data->attachEntries.At(entry) : nullptr;
}

// Writes entry indices, not joints, in ascending order, and stops without notice once max are
// written. A return equal to max can therefore mean that more entries match.
std::uint32_t CollectAttachPoints(std::int32_t unitId, std::int32_t group, std::int32_t* indices, std::uint32_t max) {
    const CPersonalData* data = GetUnitPersonalRecord(unitId);
    if (data == nullptr) return 0;
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < data->attachEntries.count && count < max; ++i) {
        const SAttachEntry& e = data->attachEntries.entries[i];
        if (e.group != group || (GetAttachEntryFlags(e) & (1u << 5)) == 0) continue;
        indices[count++] = static_cast<std::int32_t>(i);
    }
    return count;
}

// Joint 1 is the fallback at each step: no actor, no personal record or no such point.
std::int32_t GetAttachPointJoint(const CVeskDataBase* actor, std::int32_t part) {
    const CPersonalData* data = actor != nullptr ? GetUnitPersonalRecord(AttachUnitId(actor)) : nullptr;
    const SAttachPoint* point = data != nullptr ? data->attachPoints.At(part) : nullptr;
    return point != nullptr ? point->joint : 1;
}

// The point's offset is added along the world axes, without the yaw or joint turn that
// GetAttachPointWorldPositions applies. An unknown part still gives the bare position of joint 1,
// while a missing record, pose or joint gives the actor's own position.
void GetAttachPointPosition(Vector4* out, const CVeskDataBase* actor, std::int32_t part) {
    CVeskDataBase* a = const_cast<CVeskDataBase*>(actor);
    const CVeskModuleModelBase* model = a->GetModelModule();
    const CPersonalData* data = GetUnitPersonalRecord(AttachUnitId(actor));
    if (model->IsMotionApplied() && model->IsModelValid() && data != nullptr) {
        const SAttachPoint* point = data->attachPoints.At(part);
        const Matrix44* joint = model->GetJointMatrix(point != nullptr ? point->joint : 1);
        if (joint != nullptr) {
            Vector4 t = AttachTranslation(*joint);
            if (point != nullptr) {
                const Vector4 o = GetAttachPointOffset(*point);
                t = {t.x + o.x, t.y + o.y, t.z + o.z, t.w};
            }
            *out = t;
            return;
        }
    }
    *out = a->GetPositionModule()->GetPosition();
}

// The count returned may be below the entry's slot count, and positions beyond it are left
// unwritten, so callers must go by the count.
std::uint32_t GetAttachPointWorldPositions(std::int32_t unitId, std::int32_t entry, Vector4* positions,
                                           std::uint32_t max) {
    const SAttachEntry* e = GetUnitAttachEntry(unitId, entry);
    CVeskDataBase* actor = GetActorById(unitId);
    if (e == nullptr || actor == nullptr) return 0;
    std::int32_t joints[3];
    Vector4 offsets[3];
    const std::uint32_t used = GetAttachEntryJointSlots(*e, joints, offsets);
    const CVeskModuleModelBase* model = actor->GetModelModule();
    const float yaw = actor->GetPositionModule()->m_rotation.y;
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < used && written < max; ++i) {
        const Matrix44* j = model->GetJointMatrix(joints[i]);
        // A slot naming a joint the model does not have ends the list.
        if (j == nullptr) break;
        // The offset is put in as a translation, so that turning the matrix about the origin
        // swings the offset round with it; row 3 then holds the turned offset.
        Matrix44 t;
        Matrix44Identity(&t);
        t.m[3][0] = offsets[i].x;
        t.m[3][1] = offsets[i].y;
        t.m[3][2] = offsets[i].z;
        // Placement kind 4 turns the offset with the joint's full rotation, so it follows the
        // limb; the other kinds turn it by the actor's yaw alone and ignore how the joint is
        // tilted.
        if (e->placementKind == 4) {
            float angles[3];
            MatrixToEuler(angles, j);
            Matrix44 turned;
            Matrix44MultiplyEuler(&turned, &t, angles);
            t = turned;
        } else {
            Matrix44PostRotateY(&t, &t, yaw);
        }
        positions[written++] = {j->m[3][0] + t.m[3][0], j->m[3][1] + t.m[3][1], j->m[3][2] + t.m[3][2], j->m[3][3]};
    }
    return written;
}

// Gives the Euler angles that turn the up axis onto the line from p0 to p1, with a applied first.
// For p0 (0,0,0) and p1 (0,4,0), half is 2, length 4 and direction (0,1,0), which is up itself, so
// only a's turn remains.
void SegmentOrientation(Vector4* out, const Vector4& p0, const Vector4& p1, const Vector4& a) {
    const Vector4 d = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, 0.0f};
    const float half = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f;
    const bool same = p0.x == p1.x && p0.y == p1.y && p0.z == p1.z && p0.w == p1.w;
    // Guards the division by length. The zero test also catches distinct points so close that
    // their squared distance underflows. The result then is no rotation at all: a is dropped too.
    if (same || half == 0.0f) {
        *out = {0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    const float length = half * 2.0f;
    const Vector4 direction = {d.x / length, d.y / length, d.z / length, 0.0f};
    const Vector4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    Quaternion q;
    QuaternionFromTwoVectors(&q, &up, &direction);
    QuaternionNormalize(&q, &q);
    Matrix44 r;
    Matrix44FromQuaternion(&r, &q);
    AttachTurnedEuler(out, a, r);
}

// The zero angles written first are what the caller gets when the entry, actor or joint is
// missing. Only slot 0's joint gives the orientation, whatever other slots the entry has.
void AttachJointOrientation(Vector4* out, std::int32_t unitId, std::int32_t entry) {
    *out = {0.0f, 0.0f, 0.0f, 0.0f};
    const SAttachEntry* e = GetUnitAttachEntry(unitId, entry);
    CVeskDataBase* actor = GetActorById(unitId);
    if (e == nullptr || actor == nullptr) return;
    const Matrix44* joint = actor->GetModelModule()->GetJointMatrix(e->slots[0].joint);
    if (joint == nullptr) return;
    Matrix44 j = *joint;
    j.m[3][0] = j.m[3][1] = j.m[3][2] = 0.0f;
    j.m[3][3] = 1.0f;
    AttachTurnedEuler(out, GetAttachEntryAngles(*e), j);
}

namespace {
// A world matrix seen from the actor: its position taken from the translation, then
// turned back by its yaw.
void ToOwnerFrame(Matrix44* m, const CVeskDataBase* owner) {
    // The subtraction must come before the turn, since the turn swings row 3 about the origin.
    // With the owner at (10,0,5), a translation of (10,2,5) becomes (0,2,0), which no yaw can
    // change.
    const CVeskModulePositionBase* place = owner->GetPositionModule();
    const Vector4& at = place->GetPosition();
    m->m[3][0] -= at.x;
    m->m[3][1] -= at.y;
    m->m[3][2] -= at.z;
    Matrix44PostRotateY(m, m, -place->m_rotation.y);
}
} // namespace

// A shape kind other than 5 leaves out untouched, so the caller must have filled it beforehand.
void BuildAttachPointMatrix(Matrix44* out, std::int32_t shapeKind, std::uint64_t flags, const std::int16_t offset[3],
                            const CVeskDataBase* actor, std::int32_t part) {
    if (shapeKind != 5) return;
    CVeskDataBase* owner = const_cast<CVeskDataBase*>(actor);
    const CVeskModuleStatusBase* status = owner->GetStatusModule();
    const std::int32_t unitId = status->GetId();
    constexpr std::uint64_t kBits4And5 = (1u << 4) | (1u << 5);
    const SAttachEntry* e = GetUnitAttachEntry(unitId, part);
    // Both state bits must be set: 0x30 passes the test, 0x10 alone does not. The identity is
    // returned without the frame change, so it places the shape at the owner's own origin and
    // facing.
    if ((status->GetKind() < 24 && (status->GetState() & kBits4And5) == kBits4And5) || e == nullptr) {
        Matrix44Identity(out);
        return;
    }
    Vector4 points[3] = {};
    // With no point found, p0 falls back to the world origin, not to the owner's position.
    const std::uint32_t n = GetAttachPointWorldPositions(unitId, part, points, 3);
    // Fewer than two points: the missing second point stands on the first.
    const Vector4 p0 = n > 0 ? points[0] : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    const Vector4 p1 = n > 1 ? points[1] : p0;
    const Vector4 a = GetAttachEntryAngles(*e);
    Matrix44 m;
    Vector4 angles;
    switch (e->placementKind) {
    // Centres the shape between the two points. With a single point both ends coincide, so it sits
    // on that point with zero angles.
    case 3: {
        SegmentOrientation(&angles, p0, p1, a);
        const Vector4 mid = {p0.x + (p1.x - p0.x) * 0.5f, p0.y + (p1.y - p0.y) * 0.5f, p0.z + (p1.z - p0.z) * 0.5f,
                             p0.w};
        const float e3[3] = {angles.x, angles.y, angles.z};
        Matrix44FromEulerTranslation(&m, e3, &mid);
        break;
    }
    // This identity is a world matrix and still goes through ToOwnerFrame, so it ends as the world
    // origin seen from the owner, unlike the early return above.
    case 2:
        Matrix44Identity(&m);
        break;
    case 4: {
        AttachJointOrientation(&angles, unitId, part);
        const float e3[3] = {angles.x, angles.y, angles.z};
        Matrix44FromEulerTranslation(&m, e3, &p0);
        break;
    }
    default: {
        const float e3[3] = {a.x, a.y, a.z};
        Matrix44FromEulerTranslation(&m, e3, &p0);
        break;
    }
    }
    ToOwnerFrame(&m, owner);
    if ((flags & kAttachShapeOffsetFlag) != 0 && offset != nullptr) {
        const float scale = owner->GetModelModule()->GetScale();
        for (int c = 0; c < 3; ++c) {
            // The offset runs along the matrix's own axes, rows 0 to 2, and is divided by the
            // model scale. With unturned axes, offset (10,0,0) and scale 2, x moves by 5. A zero
            // scale skips the shift. Only row 3 is written, so the rows read stay intact through
            // the loop.
            const float moved = offset[0] * m.m[0][c] + offset[1] * m.m[1][c] + offset[2] * m.m[2][c];
            if (scale != 0.0f) m.m[3][c] += moved / scale;
        }
    }
    *out = m;
}

// Without a set, out is not written. The track is sampled first even for joint records, so the
// sample remains as the result when the actor or the joint is missing.
void SampleAttachKeyframeMatrix(Matrix44* out, std::int32_t track, float time, const SAttackRecordView& record,
                                const CVeskDataBase* actor, std::uint32_t channel, const KeyframeTrackSet* set) {
    if (set == nullptr) return;
    SampleKeyframeTrack(*set, out, track, time, channel);
    // Records of flag 27 ride on their joint as the model poses it now.
    if ((record.flagsA & kAttachJointFlag) == 0 || actor == nullptr) return;
    const Matrix44* joint = const_cast<CVeskDataBase*>(actor)->GetModelModule()->GetJointMatrix(record.launchJoint);
    if (joint == nullptr) return;
    *out = *joint;
    ToOwnerFrame(out, actor);
}
