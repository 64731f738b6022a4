#include "engine/model/ModelObject.h"
#include "engine/model/ModelRecords.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/FuncModelObjects.h"
#include "game/action/model/MainModelObject.h"
#include "game/data/GameParameterBlocks.h"

#include <cmath>

namespace {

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
        const float scale = maxLag / lag;
        delta = Vector4{delta.x * scale, delta.y * scale, delta.z * scale, 0.0f};
        *p = Vector4{t.x - delta.x, t.y - delta.y, t.z - delta.z, t.w};
    }
    v->x += 25.0f * delta.x * stiffness;
    v->y += (25.0f * delta.y + 1.0f) * stiffness;
    v->z += 25.0f * delta.z * stiffness;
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
    if (left < 0 || right < 0 || left >= posed || right >= posed) return;
    Vector4& tl = object->jointMatrices[left].Row(3);
    Vector4& tr = object->jointMatrices[right].Row(3);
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
    if (object->m_paletteBuffer != nullptr && object->m_paletteMode <= fzgl::kPaletteDualQuaternions)
        object->CalcDrawMatrixPalette(object->m_paletteBuffer, object->m_scaledJoints, object->m_paletteMode);
}

void CVeskFuncModelGrip::Init(CVeskModuleStatusBase* status) { m_status = IsWeaponOrPartKind(status) ? status : nullptr; }

bool CVeskFuncModelGrip::Apply(CVeskMainModelObject* /*object*/, std::int32_t /*skeleton*/) {
    // The holder's bit 11 is the only way on, and no caller sets it.
    return false;
}
