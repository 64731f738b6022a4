/*
 * Resolves motion holders into usable motions, turns a sampled root displacement into the actor's
 * position and passes bone operations on to the recorder. A displacement is masked by the flags,
 * scaled by the model and then placed in the frame of the position module's rotation and base
 * position. For bone operations, RecordMotionBoneOperations lets the module add its own, flushes
 * the pending ones and records the ring. The model and the actor kind are reached through
 * m_status, so after Term both lookups give their fallback values.
 */
#include "game/action/model/MotionModuleBase.h"

#include "engine/math/Math.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/BoneOperationRing.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/MotionResources.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kHighestPosition = 30000.0f;

// A bit of the node record's leading 64-bit flag word.
bool NodeFlag(const std::uint8_t* node, std::uint32_t bit) {
    // Bit 17, for instance, is bit 1 of byte 2.
    return node != nullptr && ((node[bit / 8] >> (bit % 8)) & 1u) != 0;
}

// The quarter and half turns of a node record's flag bits 17-19.
float TurnOfNode(const std::uint8_t* node) {
    // The first set bit wins: a node with bits 17 and 18 both set turns by 180.
    if (NodeFlag(node, 17)) return 180.0f;
    if (NodeFlag(node, 18)) return 90.0f;
    if (NodeFlag(node, 19)) return -90.0f;
    return 0.0f;
}

} // namespace

const fzgl::CMotionData2* UsableMotion(MotionHolder holder) {
    if (holder == nullptr) return nullptr;
    const fzgl::CMotionData2* motion = *holder;
    // A motion without references counts as missing even while the holder still points at it, so
    // callers need just one null test.
    return motion != nullptr && motion->m_refCount > 0 ? motion : nullptr;
}

float GetHolderLength(MotionHolder holder) {
    // A motion of no frames measures -1.000715: it counts as no length at all.
    const float length = GetMotionLengthFrames(UsableMotion(holder));
    return length > 0.0f ? length : 0.0f;
}

void CVeskModuleMotionBase::Term() {
    m_status = nullptr;
    m_rootRotationEntry = fzgl::S_BONE_OPERATION{0, 0, nullptr};
    m_rootRotationValue = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    m_flags = 0;
    ClearPendingBoneOperations(this);
}

void CVeskModuleMotionBase::Reset() {
    m_flags = 0;
    // Needs m_status, which Reset keeps, to tell whether the actor is a unit. Pending operations
    // are kept too.
    ResetRootRotationEntry(this);
}

void CVeskModuleMotionBase::FlushBoneOperations(CVeskBoneOperationRing* ring) {
    for (SPendingBoneOperation& pending : m_pending) {
        // All ten slots are visited, so a gap does not hide later entries. The value is read only
        // now, so what it points to must live until the flush; the slot is then emptied so that it
        // applies once.
        if (pending.value == nullptr) continue;
        AddBoneOperation(ring, pending.joint, pending.kind, *pending.value);
        pending = SPendingBoneOperation{};
    }
}

Vector4 CVeskModuleMotionBase::GetRootMask() const {
    // This bit is tested first, so with both bits set the height still passes.
    if (TestFlagBit(motionflag::kRootInPlace)) return Vector4{0.0f, 1.0f, 0.0f, 1.0f};
    if (TestFlagBit(motionflag::kRootTranslationOff)) return Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    return Vector4{1.0f, 1.0f, 1.0f, 1.0f};
}

CVeskModuleModelBase* CVeskModuleMotionBase::GetModelModule() const {
    if (m_status == nullptr || m_status->GetActor() == nullptr) return nullptr;
    return m_status->GetActor()->GetModelModule();
}

std::int32_t CVeskModuleMotionBase::GetActorKind() const { return m_status != nullptr ? m_status->GetKind() : -1; }

void CVeskModuleMotionBase::ScaleRootDisplacement(Vector4* d) const {
    const Vector4 mask = GetRootMask();
    d->x *= mask.x;
    d->y *= mask.y;
    d->z *= mask.z;
    d->w *= mask.w;
    // The mask applies even when the scale is ignored. A displacement of (2, 1, 4) with the root
    // in place becomes (0, 1, 0), and a model scale of 1.5 makes it (0, 1.5, 0). The w part is
    // never scaled.
    if (TestFlagBit(motionflag::kIgnoreModelScale)) return;
    const CVeskModuleModelBase* model = GetModelModule();
    const float s = model != nullptr ? model->GetCombinedScale() : 1.0f;
    d->x *= s;
    d->y *= s;
    d->z *= s;
}

void CVeskModuleMotionBase::PlaceByRootDisplacement(CVeskModulePositionBase* position, Vector4 d) const {
    ScaleRootDisplacement(&d);
    const Vector4 base = position->GetMoveTarget();
    const Vector4 angles = position->m_rotation;
    const float turn[3] = {angles.x, angles.y, angles.z};
    Matrix44 frame;
    Matrix44FromEulerTranslation(&frame, turn, &base);
    Vector4 r;
    Vector4Transform(&r, &frame, &d);
    // Only the stored position is clamped. A height of -5 is stored as 0, while SetMotionPosition
    // below still gets -5.
    position->m_position = Vector4{r.x, std::clamp(r.y, 0.0f, kHighestPosition), r.z, 1.0f};
    position->SetMotionPosition(r);
}

void CVeskModuleMotionBase::KeepBasePosition(CVeskModulePositionBase* position) {
    const Vector4 base = position->GetMoveTarget();
    position->m_position = Vector4{base.x, std::clamp(base.y, 0.0f, kHighestPosition), base.z, 1.0f};
    position->SetMotionPosition(position->GetMoveTarget());
}

void ResetRootRotationEntry(CVeskModuleMotionBase* module) {
    module->m_rootRotationValue = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    const std::int32_t kind = module->GetActorKind();
    // The status needs its own test, because without one the kind is -1 and would pass as a unit.
    // The entry points at the module's own value, so later writes to that value take effect
    // without rebuilding the entry.
    if (module->m_status != nullptr && kind <= kLastUnitActorKind)
        module->m_rootRotationEntry = fzgl::S_BONE_OPERATION{2, 9, &module->m_rootRotationValue};
    else
        module->m_rootRotationEntry = fzgl::S_BONE_OPERATION{0, 0, nullptr};
}

void ClearPendingBoneOperations(CVeskModuleMotionBase* module) {
    for (SPendingBoneOperation& pending : module->m_pending) pending = SPendingBoneOperation{};
}

bool IsRootTranslationSuppressed(const CVeskModuleMotionBase* module) {
    return module->TestFlagBit(motionflag::kRootInPlace) || module->TestFlagBit(motionflag::kRootTranslationOff);
}

void RecordMotionBoneOperations(CVeskModuleMotionBase* module, IMocOpRecorder* recorder,
                                CVeskBoneOperationRing* ring) {
    // Leaving here keeps the pending operations queued for a later call.
    if (ring == nullptr || !ring->HasRoom()) return;
    module->AddBoneOperations(ring);
    module->FlushBoneOperations(ring);
    RecordBoneOperations(ring, recorder);
}

void UpdateTurnRootRotation(CVeskModuleMotionBase* module, const std::uint8_t* node, CVeskModuleStatusBase* status,
                            CVeskModuleModelBase* model, CVeskModulePositionBase* position,
                            const std::uint8_t* secondNode, MotionHolder holder) {
    // Cleared first, so each early return leaves all zeros, which the blending module's RecordPose
    // takes as no root rotation.
    module->m_rootRotationValue = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    if (model == nullptr || model->GetMainModelObject() == nullptr || status == nullptr || status->GetKind() > 8)
        return;
    float a = TurnOfNode(node);
    if (secondNode != nullptr) a += TurnOfNode(secondNode);
    const float turns[] = {90.0f, -90.0f, 180.0f, -180.0f, 270.0f, -270.0f};
    // Exact comparison works since these sums are exact: 180 + 90 gives 270 and goes on, while 90
    // - 90 = 0 and 180 + 180 = 360 stop here.
    if (std::find(std::begin(turns), std::end(turns), a) == std::end(turns)) return;
    const Matrix44* root = model->GetJointMatrix(1);
    if (root == nullptr || position == nullptr) return;
    // Reads the yaw in radians from the same row that holds sn and cs in the turn matrix below.
    const float yaw = std::atan2(root->m[2][0], root->m[2][2]);
    const float delta = position->m_rotation.y - yaw;

    Vector4 change = {0.0f, 0.0f, 0.0f, 0.0f};
    if (const fzgl::CMotionData2* motion = UsableMotion(holder)) {
        const auto start = static_cast<std::int16_t>(node != nullptr ? node[14] | node[15] << 8 : 0);
        // Converts the motion's own frames to sixtieths: 45 frames at a rate of 30 give 90. A rate
        // of 0 gives 0 instead of a division by zero.
        const float full =
            motion->m_frameRate > 0.0f ? static_cast<float>(motion->m_frameCount) / motion->m_frameRate * 60.0f : 0.0f;
        Quaternion s, e;
        Vector4 unused;
        module->SampleJoint(&s, &unused, holder, static_cast<float>(start), 1);
        module->SampleJoint(&e, &unused, holder, full, 1);
        change = Vector4{e.x - s.x, e.y - s.y, e.z - s.z, e.w - s.w};
    }
    float sn, cs;
    SinCos(-delta, &sn, &cs);
    Matrix44 turn;
    turn.Row(0) = Vector4{cs, 0.0f, -sn, 0.0f};
    turn.Row(1) = Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    turn.Row(2) = Vector4{sn, 0.0f, cs, 0.0f};
    turn.Row(3) = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    Quaternion q;
    QuaternionFromMatrix(&q, &turn);
    // A quaternion and its negative are the same rotation, so the sign is chosen to keep the sum
    // from growing: with q.y = 0.95 and change.y = 0.3 the result is 0.65, not 1.25.
    if (change.y > 0.0f && q.y >= 0.9f) change = Vector4{-change.x, -change.y, -change.z, -change.w};
    module->m_rootRotationValue = Vector4{q.x + change.x, q.y + change.y, q.z + change.z, q.w + change.w};
}
