/*
 * Changes an actor model's joint matrices on top of the frame's motion, in three ways that share
 * no state. Two chest joints trail their animated places on a spring, a grip step leaves the model
 * as it is, and an attached part model is shifted and turned joint by joint. Init binds each
 * object to a status module, and Apply then works on the matrices in place. The spring carries
 * positions and velocities from call to call, so one Apply is one step of time, while the part
 * placement starts afresh from the current matrices.
 */
#include "engine/model/ModelObject.h"
#include "engine/model/ModelRecords.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/FuncModelObjects.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleCommon.h"
#include "game/data/GameParameterBlocks.h"

#include <algorithm>
#include <cmath>

namespace {

// Block values are whole hundredths, so a stored 250 gives 2.5. A missing block set or a word past
// the block's end gives 0; with all three spring parameters at 0, StepJoint puts the joint exactly
// on its target and clears its velocity, so the motion shows unchanged.
float ChestParameter(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const std::int32_t value = blocks != nullptr && word < GameParameterBlocks::GetBlockSize(2) ? blocks->Get(2, word) : 0;
    return static_cast<float>(value) / 100.0f;
}

bool IsWeaponOrPartKind(const CVeskModuleStatusBase* status) {
    return status != nullptr && status->GetKind() >= 39 && status->GetKind() <= 46;
}

} // namespace

void CVeskFuncModelAdjustBouncingBreasts::Init(CVeskModuleStatusBase* status) {
    m_status = status;
    Reset();
}

void CVeskFuncModelAdjustBouncingBreasts::Reset() {
    m_left = m_right = m_leftVelocity = m_rightVelocity = Vector4{0, 0, 0, 0};
    m_restart = 0;
}

// The costume is found through the unit's id and then its key; a failure at either step gives
// null, and Apply then leaves the model alone.
const CVeskFuncModelAdjustBouncingBreasts::SChestRow* CVeskFuncModelAdjustBouncingBreasts::EnabledRow() const {
    if (m_status == nullptr || m_status->GetId() < 0) return nullptr;
    if (GetUnitTypeOfUnit(m_status->GetId()) == nullptr) return nullptr;
    IActionWorld& world = GetActionWorld();
    CUnitKey key;
    if (!world.GetUnitKeyOfUnit(static_cast<std::uint32_t>(m_status->GetId()), &key)) return nullptr;
    const std::int32_t costume = world.GetCostumeValue(key);
    if (costume > 299) return nullptr;
    for (const SChestRow& row : kChestTable)
        if (row.costume == costume) return &row;
    return nullptr;
}

void CVeskFuncModelAdjustBouncingBreasts::StepJoint(Vector4* p, Vector4* v, const Vector4& t, float stiffness,
                                                    float damping, float maxLag) {
    Vector4 delta{t.x - p->x, t.y - p->y, t.z - p->z, 0.0f};
    const float lag = Vector3Length(&delta);
    if (lag > maxLag) {
        // With the target at x 10, the joint at x 4 and maxLag 3, the lag of 6 gives a scale of
        // 0.5: delta shrinks to 3 and the joint jumps to 7 before the spring acts.
        const float scale = maxLag / lag;
        delta = Vector4{delta.x * scale, delta.y * scale, delta.z * scale, 0.0f};
        *p = Vector4{t.x - delta.x, t.y - delta.y, t.z - delta.z, t.w};
    }
    v->x += 25.0f * delta.x * stiffness;
    // The added 1 is a constant upward push. The spring rests where 25 * delta.y is -1, so the
    // joint settles 0.04 above its target.
    v->y += (25.0f * delta.y + 1.0f) * stiffness;
    v->z += 25.0f * delta.z * stiffness;
    // Damping acts after the pull is added and before the position moves: 0 stops the joint where
    // it is, 1 loses no speed.
    v->x *= damping;
    v->y *= damping;
    v->z *= damping;
    v->w *= damping;
    p->x += v->x;
    p->y += v->y;
    p->z += v->z;
}

void CVeskFuncModelAdjustBouncingBreasts::Apply(CVeskMainModelObject* object, std::int32_t /*skeleton*/) {
    const SChestRow* row = EnabledRow();
    if (row == nullptr || object == nullptr || object->jointMatrices == nullptr) return;
    const fzgl::S_MODEL_MESH_GROUP* group = object->Group();
    if (group == nullptr || group->skeleton == nullptr) return;
    const std::int32_t left = group->skeleton->JointOfId(row->leftBone);
    const std::int32_t right = group->skeleton->JointOfId(row->rightBone);
    const std::int32_t posed = static_cast<std::int32_t>(object->PosedCount());
    // Both joints must exist and be posed, or neither is moved.
    if (left < 0 || right < 0 || left >= posed || right >= posed) return;
    // These are references into the matrices: up to the assignments below they hold the animated
    // places, which are the spring's targets.
    Vector4& tl = object->jointMatrices[left].Row(3);
    Vector4& tr = object->jointMatrices[right].Row(3);
    // Four zeros mark a state cleared by Reset. On such a frame, or after RequestReset, the
    // animated places are taken over and left as they are, so the joints do not swing in from the
    // origin or from an outdated place.
    if ((m_left.x == 0.0f && m_left.y == 0.0f && m_left.z == 0.0f && m_left.w == 0.0f) || m_restart != 0) {
        m_left = tl;
        m_right = tr;
        m_restart = 0;
        return;
    }
    const float stiffness = ChestParameter(221), damping = ChestParameter(222), maxLag = ChestParameter(223);
    StepJoint(&m_left, &m_leftVelocity, tl, stiffness, damping, maxLag);
    StepJoint(&m_right, &m_rightVelocity, tr, stiffness, damping, maxLag);
    tl = Vector4{m_left.x, m_left.y, m_left.z, tl.w};
    tr = Vector4{m_right.x, m_right.y, m_right.z, tr.w};
    // The palette is derived from the joint matrices, so an existing one has to follow the two
    // translations just changed.
    if (object->m_paletteBuffer != nullptr && object->m_paletteMode <= fzgl::kPaletteDualQuaternions)
        object->CalcDrawMatrixPalette(object->m_paletteBuffer, object->m_scaledJoints, object->m_paletteMode);
}

void CVeskFuncModelGrip::Init(CVeskModuleStatusBase* status) { m_status = IsWeaponOrPartKind(status) ? status : nullptr; }

bool CVeskFuncModelGrip::Apply(CVeskMainModelObject* /*object*/, std::int32_t /*skeleton*/) {
    // The holder's bit 11 is the only way on, and no caller sets it.
    return false;
}

void CVeskFuncModelMdlParts::Init(CVeskModuleStatusBase* status) {
    m_status = IsWeaponOrPartKind(status) ? status : nullptr;
}

// No data table of part placements is read yet: every part is placed without a record.
bool CVeskFuncModelMdlParts::ReadPlacement(SPartPlacement* /*out*/) const { return false; }

// Works out one shift o and one turn r, then applies both to the joints. Without a record r is the
// identity and o carries the attach joint onto the root: root at x 2 and attach joint at x 5 give
// o.x = -3, so a joint at x 6 ends at 3.
bool CVeskFuncModelMdlParts::Apply(CVeskMainModelObject* object, std::int32_t skeleton) {
    if (m_status == nullptr || object == nullptr || object->jointMatrices == nullptr) return false;
    const fzgl::S_MODEL_MESH_GROUP* group = object->Group();
    if (group == nullptr || group->skeleton == nullptr) return false;
    SPartPlacement record;
    const bool placed = ReadPlacement(&record) && record.placementClass != 255;
    const std::uint32_t slot = placed && (record.placementClass == 24 || record.placementClass == 29) ? 0u : 1u;
    const std::int32_t posed = static_cast<std::int32_t>(object->PosedCount());
    const std::int32_t root = group->skeleton->JointOfId(0);
    if (root < 0 || root >= posed) return false;
    // A copy, because the loop below rewrites the root's own matrix while later joints still need
    // its old place.
    const Matrix44 j0 = object->jointMatrices[root];
    const Vector4 t0 = j0.Row(3);
    const std::int32_t attach = group->skeleton->JointOfId(slot);
    const Vector4 at = attach >= 0 && attach < posed ? object->jointMatrices[attach].Row(3) : t0;
    Vector4 o{t0.x - at.x, t0.y - at.y, t0.z - at.z, 0.0f};
    // Row vector times the root's upper 3x3: turns an offset into the root's facing without adding
    // its translation.
    auto turnedByRoot = [&j0](float x, float y, float z) {
        return Vector4{x * j0.m[0][0] + y * j0.m[1][0] + z * j0.m[2][0], x * j0.m[0][1] + y * j0.m[1][1] + z * j0.m[2][1],
                       x * j0.m[0][2] + y * j0.m[1][2] + z * j0.m[2][2], 0.0f};
    };
    Matrix44 r = CVeskModuleModelCommon::kIdentityMatrix44;
    if (placed) {
        const Vector4 offset = turnedByRoot(record.offset[0], record.offset[1], record.offset[2]);
        o = Vector4{o.x + offset.x, o.y + offset.y, o.z + offset.z, 0.0f};
        if (m_parentTrack != nullptr && slot != 0) {
            Vector4 v{0, 0, 0, 1.0f};
            // A failed sample is put back to zero, so the run adds nothing.
            if (!m_parentTrack->SampleTranslation(&v, 1, m_parentTrackRate / 60.0f)) v = Vector4{0, 0, 0, 1.0f};
            const Vector4 run = turnedByRoot(v.x, 0.0f, v.z);
            o = Vector4{o.x + run.x, o.y + run.y, o.z + run.z, 0.0f};
        }
        const float degrees = 0.0174532924f;
        const float angles[3] = {record.angles[0] * degrees, record.angles[1] * degrees, record.angles[2] * degrees};
        Matrix44FromEuler(&r, angles);
        if ((record.flags & 0x08) != 0) {
            const std::int32_t one = group->skeleton->JointOfId(1);
            const Vector4 base = one >= 0 && one < posed ? object->jointMatrices[one].Row(3) : t0;
            const Vector4 p{base.x + o.x, base.y + o.y, base.z + o.z, 1.0f};
            const float ground = GetActionStage().GetGroundHeight(Vector4{p.x, p.y + 1000.0f, p.z, 1.0f}, nullptr, nullptr);
            // The final height adds t0.y again, so this puts the root joint itself on the ground:
            // t0.y 2 and ground 5 give o.y = 3. It replaces the height gathered in o so far.
            o.y = ground - t0.y;
        }
    }
    // A negative skeleton value means all posed joints; otherwise it caps the joint ids visited,
    // and 0 visits none.
    const std::int32_t count = skeleton >= 0 ? std::min(skeleton, posed) : posed;
    for (std::int32_t id = 0; id < count; ++id) {
        const std::int32_t j = group->skeleton->JointOfId(static_cast<std::uint32_t>(id));
        if (j < 0 || j >= posed) continue;
        Matrix44& m = object->jointMatrices[j];
        const Vector4 d{m.m[3][0] - t0.x, m.m[3][1] - t0.y, m.m[3][2] - t0.z, 0.0f};
        Matrix44 inverse;
        // The offset from the root is expressed in the joint's own frame before that frame is
        // turned, so r swings the joint's place along with its orientation.
        Matrix44InverseCopy(&inverse, &m);
        Vector4 local;
        Vector4Transform(&local, &inverse, &d);
        // The translation is cleared so that the turn acts about the joint's own origin; the new
        // place is written last.
        m.Row(3) = Vector4{0, 0, 0, 1.0f};
        Matrix44 turned;
        Matrix44Multiply(&turned, &r, &m);
        m = turned;
        Vector4 placedAt;
        const Vector4 dir{local.x, local.y, local.z, 0.0f};
        Vector4Transform(&placedAt, &m, &dir);
        m.Row(3) = Vector4{placedAt.x + t0.x + o.x, placedAt.y + t0.y + o.y, placedAt.z + t0.z + o.z, 1.0f};
    }
    return true;
}
