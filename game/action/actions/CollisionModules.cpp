#include "game/action/actions/CollisionModules.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/VectorOperators.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/MotionNodeHeaderFields.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/AttachPoints.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/PersonalData.h"
#include "game/data/WeaponCollisionFixData.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kCollisionEps = 1.1920929e-5f;
const Vector4 kCollisionOrigin = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr std::uint64_t kStatusBit27 = std::uint64_t{1} << 27;
constexpr std::uint64_t kStatusBit39 = std::uint64_t{1} << 39;
constexpr std::uint64_t kPlayerBits = 3u;

float CollisionCommonRaw(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? static_cast<float>(blocks->Get(2, word)) : 0.0f;
}

// 1 / cos(0.6632251) + 1: the height a height-converted capsule needs per unit radius.
float CapsuleHeightFactor() { return 1.0f / std::cos(0.6632251f) + 1.0f; }

float ClampCollisionHeight(float y) { return y < 0.0f ? 0.0f : (y > 30000.0f ? 30000.0f : y); }

Vector4 SegmentAngles(const Vector4& from, const Vector4& to) {
    Vector4 out = kCollisionOrigin;
    SegmentOrientation(&out, from, to, {0.0f, 0.0f, 0.0f, 0.0f});
    return out;
}

// Entry fields by stored offset: the s16 words 0..14 and the bytes 30..37.
float EntryWord(const CJointData& e, std::uint32_t word) { return static_cast<float>(e.fields[word]); }
std::uint8_t EntryByte(const CJointData& e, std::uint32_t offset) {
    if (offset == 30) return e.flagBits;
    if (offset >= 31 && offset <= 35) return e.bytes31to35[offset - 31];
    return offset == 36 ? e.byte36 : e.byte37;
}

// Body types of the entry's body-type bits 1..7.
constexpr std::int32_t kEntryBodyTypes[8] = {-1, 0, 1, 5, 8, 9, 12, 11};

std::int32_t ShapeKindOfCode(std::uint8_t code) {
    if (code == 0) return S_COLLISION_BODY::kSphere;
    if (code == 2) return S_COLLISION_BODY::kTriangle;
    if (code >= 5) return S_COLLISION_BODY::kBox;
    return S_COLLISION_BODY::kHeightCapsule;
}

// A model joint's position; the actor's position without a valid model.
Vector4 JointPosition(CVeskDataBase* actor, std::int32_t joint) {
    const CVeskModuleModelBase* model = actor->GetModelModule();
    const Matrix44* m = model->IsModelValid() ? model->GetJointMatrix(joint) : nullptr;
    if (m == nullptr) return actor->GetPositionModule()->GetPosition();
    return {m->m[3][0], m->m[3][1], m->m[3][2], 1.0f};
}

// Back to the sweep start horizontally, the move target shifted alike.
void MoveBackToSweepStart(CVeskModulePositionBase* position, const Vector4& start) {
    const Vector4 d = {start.x - position->m_position.x, 0.0f, start.z - position->m_position.z, 0.0f};
    position->m_position.x = start.x;
    position->m_position.z = start.z;
    position->AddMoveTarget(d);
}

// The two joints of a collision entry are its bytes 36 and 37.
void GetEntryJointPoints(CVeskDataBase* actor, const CJointData& e, Vector4* first, Vector4* second) {
    *first = JointPosition(actor, e.byte36);
    *second = JointPosition(actor, e.byte37);
}

bool HasAttr(CVeskDataBase* actor, std::int32_t code) {
    return actor != nullptr && actor->GetActionModule()->QueryNodeAttribute(code);
}

} // namespace

// ---------------------------------------------------------------- Prim

CVeskDataBase* CVeskModuleCollisionPrim::Actor() const { return m_status != nullptr ? m_status->GetActor() : nullptr; }

bool CVeskModuleCollisionPrim::IsUnit() const {
    const std::int32_t kind = m_status != nullptr ? m_status->GetKind() : -1;
    return kind >= 0 && kind <= 23;
}

const CAllJointData* CVeskModuleCollisionPrim::Entries() const {
    if (!IsUnit()) return nullptr;
    const CPersonalData* data = GetUnitPersonalRecord(m_status->GetId());
    return data != nullptr ? &data->joint : nullptr;
}

const CJointData* CVeskModuleCollisionPrim::Entry(std::int32_t index) const {
    const CAllJointData* entries = index >= 0 ? Entries() : nullptr;
    return entries != nullptr ? entries->GetByIndex(index) : nullptr;
}

std::int32_t CVeskModuleCollisionPrim::GetEntryCount() const {
    if (m_status == nullptr) return 0;
    if (m_status->GetKind() > 23) return 1;
    const CPersonalData* data = IsUnit() ? GetUnitPersonalRecord(m_status->GetId()) : nullptr;
    return data != nullptr ? data->joint.GetCount() : 0;
}

float CVeskModuleCollisionPrim::EntrySizeA(const CJointData* e) const {
    if (e == nullptr) return static_cast<float>(m_status->GetScalePercent()) * 0.01f * 50.0f;
    return EntryWord(*e, 3);
}

float CVeskModuleCollisionPrim::EntrySizeB(std::int32_t, const CJointData* e) const {
    if (e == nullptr) return static_cast<float>(m_status->GetScalePercent()) * 0.01f * 200.0f;
    if ((EntryByte(*e, 31) & 1u) == 0) return EntryWord(*e, 4);
    if (EntryByte(*e, 34) != 3) return 0.0f;
    CVeskDataBase* actor = Actor();
    if (actor == nullptr) return 0.0f;
    Vector4 p0, p1;
    GetEntryJointPoints(actor, *e, &p0, &p1);
    const Vector4 d = p1 - p0;
    const float distance = std::sqrt(Dot3V(d, d));
    const float k = CapsuleHeightFactor();
    const float a = EntrySizeA(e);
    return distance < a * k ? a * k + 1.0f : distance;
}

void CVeskModuleCollisionPrim::InitFromEntries(const CAllJointData* entries, std::uint32_t actionStateFlags) {
    const std::int32_t count = entries != nullptr ? std::min(entries->GetCount(), kMaxEntries) : 0;
    const std::int32_t id = m_status->GetId();
    std::int32_t slot = 0;
    for (std::int32_t j = 0; j < count && slot < kMaxPrimitives; ++j) {
        const CJointData* e = entries->GetByIndex(j);
        if (e == nullptr) continue;
        const std::uint8_t bits = EntryByte(*e, 30);
        const std::uint8_t flags = EntryByte(*e, 31);
        for (std::uint32_t bit = 1; bit < 8 && slot < kMaxPrimitives; ++bit) {
            if ((bits & (1u << bit)) == 0) continue;
            const std::int32_t type = kEntryBodyTypes[bit];
            if (type == 5) {
                // The slot is taken and never filled.
                m_entryOf[slot++] = j;
                continue;
            }
            if (((flags & 0x10u) != 0 && (actionStateFlags & 2u) == 0) ||
                ((flags & 0x08u) != 0 && (actionStateFlags & 1u) == 0)) {
                continue;
            }
            S_COLLISION_BODY& body = m_primitives[slot];
            body.shapeKind = ShapeKindOfCode(EntryByte(*e, 34));
            body.SetBodySizes(EntrySizeA(e), EntrySizeB(j, e), EntryWord(*e, 5));
            body.tag = static_cast<std::uint16_t>(id);
            body.bodyType = type;
            body.partA = EntryByte(*e, 35);
            body.partB = EntryByte(*e, 33);
            body.flags = static_cast<std::uint8_t>(flags & 0x06u);
            m_entryOf[slot++] = j;
        }
        if ((flags & 1u) != 0) m_flags |= 1u << 16;
    }
    m_primitiveCount = slot;
}

void CVeskModuleCollisionPrim::Init() {
    CVeskModuleCollisionBase::Init();
    if (m_status == nullptr) return;
    const std::int32_t kind = m_status->GetKind();
    if (IsUnit()) {
        (void)BindUnitEntries();
    } else if ((kind >= 47 && kind <= 73) || kind == 74 || (kind >= 77 && kind <= 80)) {
        S_COLLISION_BODY& body = m_primitives[0];
        body.shapeKind = m_status->GetShapeType();
        body.SetBodySizes(m_status->GetShapeHeight(), m_status->GetShapeRadius(), m_status->GetShapeDepth());
        body.tag = static_cast<std::uint16_t>(m_status->GetId());
        body.bodyType = kind <= 73 ? 5 : 7;
    } else {
        return;
    }
    SetupAttackBodies();
}

bool CVeskModuleCollisionPrim::BindUnitEntries() {
    const CPersonalData* data = GetUnitPersonalRecord(m_status->GetId());
    std::uint32_t stateFlags = 0;
    if (TestStateFlags(1u)) stateFlags |= 1u;
    if (TestStateFlags(2u)) stateFlags |= 2u;
    InitFromEntries(data != nullptr ? &data->joint : nullptr, stateFlags);
    m_entriesBound = data != nullptr;
    return m_entriesBound;
}

void CVeskModuleCollisionPrim::SetupAttackBodies() {
    const std::uint16_t tag = static_cast<std::uint16_t>(m_status->GetId());
    const float sizes[3] = {CollisionCommonRaw(230), CollisionCommonRaw(232), CollisionCommonRaw(234)};
    const std::int32_t types[3] = {13, 14, 14};
    for (std::int32_t i = 0; i < 3; ++i) {
        S_COLLISION_BODY& body = m_attackBodies[i];
        body.shapeKind = S_COLLISION_BODY::kSphere;
        body.bodyType = types[i];
        body.SetBodySizes(sizes[i], 0.0f, 0.0f);
        body.tag = tag;
    }
    S_COLLISION_BODY& trail = m_attackBodies[3];
    trail.shapeKind = S_COLLISION_BODY::kHeightCapsule;
    trail.bodyType = 15;
    trail.SetBodySizes(10.0f, CapsuleHeightFactor() * 10.0f + 1.0f, 0.0f);
    trail.tag = tag;
}

void CVeskModuleCollisionPrim::Term() {
    for (std::int32_t i = 0; i < GetPrimitiveCount() && i < kMaxPrimitives; ++i) m_primitives[i].ReleaseBodyObject(true);
    for (S_COLLISION_BODY& body : m_attackBodies) body.ReleaseBodyObject(true);
    for (S_COLLISION_BODY& body : m_primitives) body.ConstructBody();
    for (std::int32_t& e : m_entryOf) e = -1;
    m_primitiveCount = 0;
    m_entriesBound = false;
    m_flags = 0;
    m_state = 0;
    m_groupMask = 0;
}

std::int32_t CVeskModuleCollisionPrim::GetPrimitiveCount() const {
    if (m_status != nullptr && m_status->GetKind() > 23) return 1;
    return m_primitiveCount;
}

void CVeskModuleCollisionPrim::UpdateActive() {
    // A unit made before its personal data was read (the party leader, placed by the
    // battle's set-up) takes its bodies from the record once it is there.
    if (!m_entriesBound && m_status != nullptr && IsUnit()) (void)BindUnitEntries();
    for (std::int32_t i = 0; i < GetPrimitiveCount(); ++i) {
        S_COLLISION_BODY& body = m_primitives[i];
        if (body.shapeKind == S_COLLISION_BODY::kTriangle || (body.flags & 4u) != 0) continue;
        body.CreateBodyObject();
    }
}

void CVeskModuleCollisionPrim::UpdateInactive() {
    for (std::int32_t i = 0; i < GetPrimitiveCount(); ++i) m_primitives[i].ReleaseBodyObject(false);
}

void CVeskModuleCollisionPrim::EnableAttackBody(std::int32_t i) {
    if (i >= 0 && i < kAttackBodies) m_attackBodies[i].CreateBodyObject();
}
void CVeskModuleCollisionPrim::DisableAttackBody(std::int32_t i) {
    if (i >= 0 && i < kAttackBodies) m_attackBodies[i].ReleaseBodyObject(false);
}
bool CVeskModuleCollisionPrim::IsAttackBodyEnabled(std::int32_t i) const {
    return i >= 0 && i < kAttackBodies && m_attackBodies[i].OwnsObject();
}

Vector4 CVeskModuleCollisionPrim::GetCollisionRoot(const Vector4& p) const {
    const float ox = m_status->GetValue22(), oy = m_status->GetValue23(), oz = m_status->GetValue24();
    CVeskDataBase* actor = Actor();
    const float yaw = actor != nullptr ? actor->GetPositionModule()->m_rotation.y : 0.0f;
    const float s = std::sin(yaw), c = std::cos(yaw);
    return {p.x + s * oz + c * ox, p.y + oy, p.z + c * oz - s * ox, p.w};
}

void CVeskModuleCollisionPrim::MovePrimitive(std::int32_t i, const CAllJointData* entries) {
    S_COLLISION_BODY& body = m_primitives[i];
    CVeskDataBase* actor = Actor();
    if (actor == nullptr) return;
    const CVeskModulePositionBase* position = actor->GetPositionModule();
    const bool resized = (body.bodyType & 5) != 0;
    if (IsUnit()) {
        const CJointData* e = entries != nullptr && m_entryOf[i] >= 0 ? entries->GetByIndex(m_entryOf[i]) : nullptr;
        if (e == nullptr) return;
        const Vector4 root = GetCollisionRoot(position->m_position);
        body.SetPendingPosition({root.x + EntryWord(*e, 0), root.y + EntryWord(*e, 1), root.z + EntryWord(*e, 2), root.w});
        const Vector4& r = position->m_rotation;
        body.SetBodyRotation({r.x + EntryWord(*e, 6), r.y + EntryWord(*e, 7), r.z + EntryWord(*e, 8), r.w});
        if (resized) body.SetBodySizes(EntrySizeA(e), EntrySizeB(m_entryOf[i], e), EntryWord(*e, 5));
        return;
    }
    const Vector4& p = position->m_position;
    const std::int32_t shape = m_status->GetShapeType();
    const bool special = m_status->GetKind() >= 47 && m_status->GetKind() <= 73;
    const Vector4& previous = position->m_previousPosition;
    const bool previousSet = !(previous.x == 0.0f && previous.y == 0.0f && previous.z == 0.0f && previous.w == 1.0f);
    if (special && shape == 6) {
        const Vector4& a = position->m_auxVectorA;
        body.SetPendingPosition({(p.x + a.x) * 0.5f, (p.y + a.y) * 0.5f, (p.z + a.z) * 0.5f, 1.0f});
        body.SetBodyRotation(SegmentAngles(a, p));
    } else if (shape == 7 && previousSet) {
        body.SetPendingPosition({(p.x + previous.x) * 0.5f, (p.y + previous.y) * 0.5f, (p.z + previous.z) * 0.5f, 1.0f});
        body.SetBodyRotation(SegmentAngles(previous, p));
    } else {
        body.SetPendingPosition(shape == 7 ? p : GetCollisionRoot(p));
        body.SetBodyRotation(position->m_rotation);
    }
    if (resized) body.SetBodySizes(m_status->GetShapeHeight(), m_status->GetShapeRadius(), m_status->GetShapeDepth());
}

void CVeskModuleCollisionPrim::UpdatePrimitives() {
    const CAllJointData* entries = Entries();
    for (std::int32_t i = 0; i < GetPrimitiveCount(); ++i) {
        if (m_primitives[i].OwnsObject()) MovePrimitive(i, entries);
    }
}

void CVeskModuleCollisionPrim::UpdateAttackBody(std::int32_t i) {
    S_COLLISION_BODY& body = m_attackBodies[i];
    CVeskDataBase* actor = Actor();
    if (!body.OwnsObject() || actor == nullptr) return;
    const std::int32_t id = m_status->GetId();
    const CVeskModulePositionBase* position = actor->GetPositionModule();
    if (i == 0) {
        body.SetPendingPosition(IsUnit() ? *GetActorDrawPosition(id) : kCollisionOrigin);
        return;
    }
    if (i == 1 || i == 2) {
        const std::int32_t joint = static_cast<std::int32_t>(CollisionCommonRaw(i == 1 ? 233 : 235));
        body.SetPendingPosition(JointPosition(actor, joint));
        return;
    }
    m_ring[m_ringIndex] = position->m_previousPosition;
    m_ringIndex = (m_ringIndex + 1) % kRingSize;
    const Vector4 f = m_ring[m_ringIndex];
    const Vector4& p = position->m_position;
    const float drawY = IsUnit() ? GetActorDrawPosition(id)->y : 0.0f;
    body.SetPendingPosition({(p.x - f.x) * 0.5f + f.x, (p.y - f.y) * 0.5f + f.y + drawY, (p.z - f.z) * 0.5f + f.z, f.w});
    body.SetBodyRotation(SegmentAngles(f, p));
    const Vector4 d = p - f;
    const float distance = std::sqrt(Dot3V(d, d));
    const float k = CapsuleHeightFactor();
    body.SetBodySizes(std::min(distance / k - 1.0f / k, m_status->GetShapeHeight()), distance, 0.0f);
}

void CVeskModuleCollisionPrim::SyncBodies() {
    for (std::int32_t i = 0; i < GetPrimitiveCount(); ++i) m_primitives[i].SyncBody();
    for (S_COLLISION_BODY& body : m_attackBodies) body.SyncBody();
}

void CVeskModuleCollisionPrim::UpdateMasks() {
    if ((m_flags & 0x80u) == 0) return;
    for (std::int32_t i = 0; i < GetPrimitiveCount(); ++i) {
        m_primitives[i].SetBodyMask(static_cast<std::uint32_t>(m_groupMask));
    }
    m_flags &= ~0x80u;
}

void CVeskModuleCollisionPrim::UpdateAfterPrimitives() {
    for (std::int32_t i = 0; i < kAttackBodies; ++i) UpdateAttackBody(i);
    SyncBodies();
    UpdateMasks();
}

bool CVeskModuleCollisionPrim::AnyPrimitiveOwned() const {
    for (std::int32_t i = 0; i < GetPrimitiveCount(); ++i) {
        if (m_primitives[i].OwnsObject()) return true;
    }
    return false;
}

std::int32_t CVeskModuleCollisionPrim::GetPrimitiveId(std::int32_t index) const {
    return index >= 0 && index < m_primitiveCount ? m_primitives[index].objectId : -1;
}

std::int32_t CVeskModuleCollisionPrim::PrimitiveOfObject(std::int32_t objectId) const {
    if (objectId < 0 || objectId >= static_cast<std::int32_t>(kCollisionObjectCount)) return -1;
    for (std::int32_t i = 0; i < m_primitiveCount; ++i) {
        if (m_primitives[i].objectId == objectId) return i;
    }
    return -1;
}

std::int32_t CVeskModuleCollisionPrim::GetPrimitiveKind(std::int32_t objectId) const {
    const std::int32_t i = PrimitiveOfObject(objectId);
    return i >= 0 ? m_primitives[i].partB : 255;
}

std::int32_t CVeskModuleCollisionPrim::GetPrimitiveJoint(std::int32_t objectId) const {
    const std::int32_t i = PrimitiveOfObject(objectId);
    return i >= 0 ? m_primitives[i].partA : -1;
}

bool CVeskModuleCollisionPrim::IsPrimitiveEnabled(std::int32_t objectId) const {
    const std::int32_t i = PrimitiveOfObject(objectId);
    return i >= 0 && (m_primitives[i].flags & 2u) != 0;
}

bool CVeskModuleCollisionPrim::HasMultiplePrimitives() const {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < m_primitiveCount; ++i) n += m_primitives[i].bodyType == 1 ? 1 : 0;
    return n > 1;
}

Vector4* CVeskModuleCollisionPrim::GetCenter(Vector4* out) const {
    *out = m_ring[m_ringIndex];
    return out;
}

CVeskModuleCollisionPrim::CVeskModuleCollisionPrim() {
    for (Vector4& entry : m_ring) entry = kCollisionOrigin;
    for (std::int32_t& e : m_entryOf) e = -1;
}

// ---------------------------------------------------------------- PBPrim

bool CVeskModuleCollisionPBPrim::IsPlayerControlled() const {
    return m_status != nullptr && m_status->TestState(kPlayerBits);
}

// The contact flags go with the sums: they tell what was touched this frame (a lift,
// a solid part, the zones), never what was touched once.
void CVeskModuleCollisionPBPrim::ClearContactRecord() {
    const std::uint8_t response = m_contact.responseFlags;
    m_contact = SContactRecord{};
    m_contact.responseFlags = response;
}

void CVeskModuleCollisionPBPrim::Init() {
    CVeskModuleCollisionPrim::Init();
    if (m_status == nullptr) return;
    const std::int32_t kind = m_status->GetKind();
    const bool unit = IsUnit();
    if (unit) m_flags |= 1u << 8;
    const bool solidKinds = kind == 0 || kind == 1 || kind == 3 || kind == 4 || (kind >= 12 && kind <= 19) ||
                            kind == 77 || kind == 79;
    if (unit || (kind >= 77 && kind <= 80)) {
        std::uint8_t response = solidKinds ? 0x7D : 0;
        if ((kind >= 77 && kind <= 80) ||
            (unit && GetActionWorld().IsHostileToFirstPlayer(static_cast<std::uint32_t>(m_status->GetId())))) {
            response |= 0x80u;
        }
        m_contact.responseFlags = response;
    } else if (solidKinds) {
        m_contact.responseFlags = 0x7D;
    }
}

void CVeskModuleCollisionPBPrim::Term() {
    m_contact = SContactRecord{};
    m_facingPart = kNoFacingPart;
    m_contactOwner = -1;
    CVeskModuleCollisionPrim::Term();
}

void CVeskModuleCollisionPBPrim::UpdateActive() {
    ClearContactRecord();
    CVeskModuleCollisionPrim::UpdateActive();
}

void CVeskModuleCollisionPBPrim::UpdateInactive() {
    ClearContactRecord();
    CVeskModuleCollisionPrim::UpdateInactive();
}

void CVeskModuleCollisionPBPrim::AddPush(const Vector4& v) {
    m_contact.push = {m_contact.push.x + v.x, 0.0f, m_contact.push.z + v.z, 0.0f};
    ++m_contact.pushCount;
}

void CVeskModuleCollisionPBPrim::AddActorPush(const Vector4& v) {
    m_contact.actorPush = {m_contact.actorPush.x + v.x, 0.0f, m_contact.actorPush.z + v.z, 0.0f};
    ++m_contact.actorPushCount;
}

void CVeskModuleCollisionPBPrim::AddStageContact(std::int32_t part, const Vector4& v) {
    const IActionStage& stage = GetActionStage();
    std::uint8_t kind = 0;
    std::int32_t gimmick = -1;
    const bool known = part >= 0 && stage.GetStagePart(static_cast<std::uint32_t>(part), &kind, &gimmick);
    if (known && gimmick == 45 && TestActorActionAttr(0, 18)) return;
    bool accepted = false;
    if (!known || kind == 0) {
        accepted = true;
    } else if (kind == 1) {
        accepted = (m_contact.responseFlags & 1u) != 0;
        if (accepted) m_contact.contactFlags |= 1u;
    } else if (kind >= 5 && kind <= 9) {
        static constexpr std::uint8_t kZoneBits[5] = {2, 3, 4, 6, 5};
        m_contact.contactFlags |= static_cast<std::uint8_t>(1u << kZoneBits[kind - 5]);
    } else if (kind == 10) {
        accepted = (m_contact.responseFlags & 0x80u) != 0;
        if (accepted) m_contact.contactFlags |= 0x80u;
    }
    if (!accepted) return;
    m_contact.stagePush = {m_contact.stagePush.x + v.x, 0.0f, m_contact.stagePush.z + v.z, 0.0f};
    ++m_contact.stagePushCount;
}

void CVeskModuleCollisionPBPrim::RefreshScaleFlags() {
    m_flags &= ~(1u << 9);
    CVeskDataBase* actor = Actor();
    const std::uint32_t id = static_cast<std::uint32_t>(m_status->GetId());
    const bool big = GetActionWorld().IsHostileToFirstPlayer(id) && HasAttr(actor, 1) && HasAttr(actor, 8);
    if ((m_flags & (1u << 10)) != 0) {
        if (!big) m_flags = (m_flags & ~(1u << 10)) | (1u << 9);
    } else if (big) {
        m_flags |= (1u << 9) | (1u << 10);
    }
    m_flags &= ~(1u << 11);
}

void CVeskModuleCollisionPBPrim::FollowJoints() {
    CVeskDataBase* actor = Actor();
    const CVeskModulePositionBase* position = actor->GetPositionModule();
    const CAllJointData* entries = Entries();
    for (std::int32_t i = 0; i < GetPrimitiveCount(); ++i) {
        S_COLLISION_BODY& body = m_primitives[i];
        const CJointData* e = entries != nullptr && m_entryOf[i] >= 0 ? entries->GetByIndex(m_entryOf[i]) : nullptr;
        if (e == nullptr) continue;
        const std::uint8_t code = EntryByte(*e, 34);
        if (code == 2) {
            // Triangles are made afresh each frame from the entry's points.
            Vector4 p0, p1;
            GetEntryJointPoints(actor, *e, &p0, &p1);
            const Vector4 p2 = JointPosition(actor, EntryByte(*e, 32));
            body.ReleaseBodyObject(false);
            body.CreateTriangleObject(p0, p1, p2);
            continue;
        }
        if (!body.OwnsObject()) continue;
        Vector4 p0, p1;
        GetEntryJointPoints(actor, *e, &p0, &p1);
        if (code == 3) {
            body.SetPendingPosition({(p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f, (p0.z + p1.z) * 0.5f, 1.0f});
            body.SetBodyRotation(SegmentAngles(p0, p1));
        } else if (code == 4) {
            Vector4 angles = kCollisionOrigin;
            AttachJointOrientation(&angles, m_status->GetId(), m_entryOf[i]);
            body.SetBodyRotation(angles);
        } else {
            body.SetPendingPosition(p0);
            const Vector4& r = position->m_rotation;
            body.SetBodyRotation({r.x + EntryWord(*e, 6), r.y + EntryWord(*e, 7), r.z + EntryWord(*e, 8), r.w});
        }
    }
}

void CVeskModuleCollisionPBPrim::FollowRoot() {
    const CVeskModulePositionBase* position = Actor()->GetPositionModule();
    const std::int32_t kind = m_status->GetKind();
    for (std::int32_t i = 0; i < GetPrimitiveCount(); ++i) {
        S_COLLISION_BODY& body = m_primitives[i];
        if (!body.OwnsObject()) continue;
        Vector4 p = GetCollisionRoot(position->m_position);
        if (kind >= 0 && kind <= 8) p.y += 10.0f;
        if (kind != 74) p.y += body.GetBodyHeight() * 0.5f;
        body.SetPendingPosition(p);
        body.SetBodyRotation(position->m_rotation);
    }
}

void CVeskModuleCollisionPBPrim::ResizeByFlags() {
    if (!IsUnit() || (m_flags & ((1u << 9) | (1u << 16))) == 0) return;
    const CAllJointData* entries = Entries();
    for (std::int32_t i = 0; i < GetPrimitiveCount(); ++i) {
        S_COLLISION_BODY& body = m_primitives[i];
        if (body.bodyType != 0 && body.bodyType != 1 && body.bodyType != 10) continue;
        float m = 1.0f;
        if ((m_flags & (1u << 10)) != 0 && body.bodyType == 1) m = 2.0f;
        const CJointData* e = entries != nullptr && m_entryOf[i] >= 0 ? entries->GetByIndex(m_entryOf[i]) : nullptr;
        body.SetBodySizes(EntrySizeA(e) * m, EntrySizeB(m_entryOf[i], e) * m, (e != nullptr ? EntryWord(*e, 5) : 0.0f) * m);
    }
}

void CVeskModuleCollisionPBPrim::UpdatePrimitives() {
    CVeskDataBase* actor = Actor();
    if (actor == nullptr) return;
    if (IsUnit()) RefreshScaleFlags();
    if (IsUnit() && actor->GetModelModule()->IsModelValid()) {
        FollowJoints();
    } else {
        FollowRoot();
    }
    ResizeByFlags();
}

void CVeskModuleCollisionPBPrim::UpdateAttackBodiesPushBack() {
    CVeskDataBase* actor = Actor();
    if (IsUnit()) {
        const std::int32_t id = m_status->GetId();
        if (HasUnitCondition(id, 22)) {
            EnableAttackBody(0);
        } else {
            DisableAttackBody(0);
        }
        if (HasAttr(actor, 68)) {
            EnableAttackBody(1);
        } else {
            DisableAttackBody(1);
        }
        if (HasAttr(actor, 69)) {
            EnableAttackBody(2);
        } else {
            DisableAttackBody(2);
        }
        const CVeskModulePositionBase* position = actor->GetPositionModule();
        const Vector4 d = position->m_position - position->m_previousPosition;
        const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
        const bool dash = TestStateFlags(1u) && !m_status->TestState(kStatusBit39) && (m_flags & (1u << 8)) == 0 &&
                          horizontal > CollisionCommonRaw(111) && std::sqrt(Dot3V(d, d)) > 1.0f;
        if (dash && !IsAttackBodyEnabled(3)) {
            for (Vector4& entry : m_ring) entry = position->m_previousPosition;
            EnableAttackBody(3);
            m_attackBodies[3].SetBodyMask(0xD01u);
        } else if (!dash) {
            DisableAttackBody(3);
        }
    }
    for (std::int32_t i = 0; i < kAttackBodies; ++i) {
        if (IsAttackBodyEnabled(i)) UpdateAttackBody(i);
    }
}

void CVeskModuleCollisionPBPrim::UpdateGatedBodies() {
    if (!IsUnit()) return;
    const bool gate = HasAttr(Actor(), 87);
    for (std::int32_t i = 0; i < GetPrimitiveCount(); ++i) {
        S_COLLISION_BODY& body = m_primitives[i];
        if ((body.flags & 4u) == 0) continue;
        if (gate) {
            body.CreateBodyObject();
        } else {
            body.ReleaseBodyObject(false);
        }
    }
}

void CVeskModuleCollisionPBPrim::UpdateAfterPrimitives() {
    if (Actor() == nullptr) return;
    UpdateAttackBodiesPushBack();
    UpdateGatedBodies();
    SyncBodies();
    UpdateMasks();
}

void CVeskModuleCollisionPBPrim::UpdateContactBits(const CVeskModulePositionBase* position) {
    // The zone states: bit 15 the two no-entry zones, 12 and 13 the standing zones,
    // 14 the last zone kind.
    const std::uint8_t c = m_contact.contactFlags;
    const auto set = [this](std::uint32_t bit, bool on) { m_flags = on ? (m_flags | (1u << bit)) : (m_flags & ~(1u << bit)); };
    CVeskDataBase* actor = Actor();
    const std::int32_t id = m_status->GetId();
    const bool zone = IsUnitTimerRunningLong(id);
    const bool onStage = HasAttr(actor, 62) && !GetActionStage().IsAreaKind14(position->m_position);
    if (zone && !onStage && !HasAttr(actor, 18) && !HasUnitCondition(id, 46)) set(15, (c & 0x44u) != 0);
    const bool bonus59 = GetUnitBonusInt(id, 59) != 0;
    const bool standing = IsActorFreeToLaunch(id);
    // A re-engaging unit keeps what it stood in until it is done.
    const bool reengage = IsUnitArmyFlag54(id);
    const auto standingZone = [&](std::uint32_t bit, std::uint8_t flag) {
        if (bonus59) {
            set(bit, false);
        } else if ((c & flag) != 0 && standing) {
            set(bit, true);
        } else if (!reengage) {
            set(bit, false);
        }
    };
    standingZone(12, 0x08u);
    standingZone(13, 0x10u);
    if (zone) set(14, !bonus59 && (c & 0x20u) != 0 && standing);
}

// The upper sweep: only for an actor pressed by two stage pushes or more that sweeps
// every frame (status bit 27).
void CVeskModuleCollisionPBPrim::RaisedSweep(CVeskModulePositionBase* position, float radius) {
    if (m_contact.stagePushCount < 2 || !m_status->TestState(kStatusBit27)) return;
    const float raise = radius + 10.0f;
    const Vector4 from = position->GetSweepStart();
    const Vector4 a = {from.x, from.y + raise, from.z, 1.0f};
    const Vector4 b = {position->m_position.x, position->m_position.y + raise, position->m_position.z, 1.0f};
    Vector4 hit, normal;
    std::uint32_t object = 0;
    if (!GetActionWorld().SweepWorld(a, b, radius, 0x18u, &hit, &normal, &object)) return;
    const Vector4 path = b - a;
    if (Dot3V(normal, path) > 0.0f) return;
    const Vector4 before = position->m_position;
    position->m_position = {hit.x, ClampCollisionHeight(hit.y - raise), hit.z, 1.0f};
    position->AddMoveTarget(position->m_position - before);
}

void CVeskModuleCollisionPBPrim::WallSweep(CVeskModulePositionBase* position, float radius) {
    m_flags &= ~(1u << 17);
    if ((m_flags & (1u << 5)) != 0 || (m_flags & (1u << 8)) != 0 || m_status->TestState(kStatusBit39)) return;
    const Vector4 start = position->GetSweepStart();
    const Vector4 moved = position->m_position - start;
    const bool forced = m_status->TestState(kStatusBit27);
    if (!forced && std::sqrt(Dot3V(moved, moved)) <= radius && m_contact.stagePushCount < 2) return;
    const float raise = radius + 10.0f;
    const Vector4 a = {start.x, start.y + raise, start.z, 1.0f};
    const Vector4 b = {position->m_position.x, position->m_position.y + raise, position->m_position.z, 1.0f};
    const Vector4 path = b - a;
    const float length = std::sqrt(Dot3V(path, path));
    const bool still = length <= kCollisionEps;
    const auto leaving = [&](const Vector4& normal) { return !still && Dot3V(normal, path) / length > 0.0f; };
    const auto moveTo = [&](const Vector4& hit) {
        const Vector4 before = position->m_position;
        position->m_position = {hit.x, ClampCollisionHeight(hit.y - raise), hit.z, 1.0f};
        const Vector4 change = position->m_position - before;
        position->SetMoveTarget(position->GetMoveTarget() + Vector4{change.x, change.y, change.z, 0.0f});
    };
    IActionWorld& world = GetActionWorld();
    const IActionStage& stage = GetActionStage();
    Vector4 hit, normal;
    std::uint32_t object = 0;
    if (world.SweepWorld(a, b, radius, 0x18u, &hit, &normal, &object)) {
        std::uint8_t kind = 0;
        std::int32_t gimmick = -1;
        const std::uint16_t part = world.GetCollisionObjectTagValue(object);
        if (!stage.GetStagePart(part, &kind, &gimmick)) kind = 0;
        const bool free = (m_flags & (1u << 8)) == 0;
        const bool blocking = kind == 0 || (kind == 1 && free && (m_contact.responseFlags & 1u) != 0) ||
                              (kind == 10 && free && (m_contact.responseFlags & 0x80u) != 0);
        m_flags |= 1u << 17;
        if (blocking) {
            if (leaving(normal)) return;
            moveTo(hit);
            RaisedSweep(position, radius);
            return;
        }
    }
    if (!stage.StageCollisionSweep(a, b, radius, &hit, &normal)) return;
    moveTo(hit);
    const Vector4 now = {position->m_position.x, position->m_position.y + raise, position->m_position.z, 1.0f};
    if (world.SweepWorld(a, now, radius, 0x18u, &hit, &normal, &object) && !leaving(normal)) {
        moveTo(hit);
        RaisedSweep(position, radius);
    }
}

void CVeskModuleCollisionPBPrim::ResolveCollision(CVeskModulePositionBase* position, bool skipGroundSweeps) {
    if (position == nullptr || !AnyPrimitiveOwned()) return;
    if (IsUnit()) UpdateContactBits(position);
    const auto shift = [position](const Vector4& r) {
        position->AddMoveTarget(r);
        position->AddPosition(r);
    };
    if (m_contact.pushCount != 0) {
        Vector4 r = m_contact.push;
        const Vector4& s = m_contact.stagePush;
        const float ss = Dot3V(s, s);
        if (m_contact.stagePushCount != 0 && ss > kCollisionEps) {
            // A push into a wall keeps only its part along the wall.
            const float dot = Dot3V(r, s);
            if (!(dot > 0.0f)) r = r + s * (-dot / ss);
        }
        shift({r.x, 0.0f, r.z, 0.0f});
    }
    if (m_contact.stagePushCount != 0 && !((m_contact.contactFlags & 1u) != 0 && (m_flags & (1u << 8)) != 0) &&
        !m_status->TestState(kStatusBit39)) {
        shift(m_contact.stagePush);
    }
    if (m_contact.actorPushCount != 0) shift(m_contact.actorPush);
    const float radius = m_status->GetShapeHeight();
    WallSweep(position, radius);
    if (skipGroundSweeps) return;
    const IActionStage& stage = GetActionStage();
    const bool skipGround = m_status->TestState(kPlayerBits | (std::uint64_t{1} << 38)) &&
                            m_status->TestState(std::uint64_t{1} << 32);
    Vector4 hit;
    bool fromBelow = false;
    if (!skipGround && stage.StageGroundSweep(position->GetSweepStart(), position->m_position, radius, &hit, &fromBelow) &&
        fromBelow == ((m_flags & 4u) == 0)) {
        const Vector4 before = position->m_position;
        position->m_position = {hit.x, ClampCollisionHeight(hit.y), hit.z, 1.0f};
        const Vector4 change = position->m_position - before;
        position->SetMoveTarget(position->GetMoveTarget() + Vector4{change.x, change.y, change.z, 0.0f});
    }
    if (m_status->TestState(kStatusBit39) || (m_flags & (1u << 8)) != 0) return;
    Vector4 normal;
    if (stage.StageCollisionSweep(position->GetSweepStart(), position->m_position, radius, &hit, &normal)) {
        const Vector4 before = position->m_position;
        position->m_position = {hit.x, ClampCollisionHeight(hit.y), hit.z, 1.0f};
        const Vector4 change = position->m_position - before;
        // The move target goes with the position, as in every other push-out.
        position->AddMoveTarget({change.x, change.y, change.z, 0.0f});
        m_contact.contactFlags |= 2u;
    }
}

void CVeskModuleCollisionPBPrim::KeepInsideAreas(CVeskModulePositionBase* position) {
    const std::int32_t kind = m_status->GetKind();
    if (!(IsUnit() || (kind >= 77 && kind <= 80)) || TestStateFlags(4u) || m_status->TestState(kStatusBit39)) return;
    IActionWorld& world = GetActionWorld();
    const Vector4 start = position->GetSweepStart();
    const std::uint32_t a = world.GetAreaIndexAt({position->m_position.x, position->m_position.y, position->m_position.z, 1.0f});
    const std::uint32_t b = world.GetAreaIndexAt({start.x, start.y, start.z, 1.0f});
    // The crossing rules are an army's: an actor without one, or one that stood and
    // stands in no area, has no area to be kept inside.
    const std::int32_t id = m_status->GetId();
    if ((a >= 160 && b >= 160) || GetArmySlotOfUnit(id) >= 536) return;
    // Passing from the sweep start's area into the position's, then through the gate
    // between them, unless the unit stands free of area pushes.
    if (!AreAreasConnectedForUnit(id, a, b)) MoveBackToSweepStart(position, start);
    if ((m_flags & (1u << 8)) == 0 && !CanUnitPassBetweenAreas(id, a, b)) MoveBackToSweepStart(position, start);
}

void CVeskModuleCollisionPBPrim::UpdateFreeOfAreaPushes(CVeskModulePositionBase* position) {
    if (!IsUnit()) return;
    IActionWorld& world = GetActionWorld();
    const auto ownerNotOne = [&world](const Vector4& p) {
        const std::uint32_t area = world.GetAreaIndexAt({p.x, p.y, p.z, 1.0f});
        return area < 160 && world.GetAreaOwnerByte(area) != 1;
    };
    const bool contact = (m_contact.contactFlags & 3u) != 0;
    bool allPrimitivesOut = true;
    bool anyPrimitiveOut = false;
    for (std::int32_t i = 0; i < GetPrimitiveCount(); ++i) {
        if (!m_primitives[i].OwnsObject()) continue;
        Vector4 centre = position->m_position;
        world.GetCollisionObjectCentre(static_cast<std::uint32_t>(m_primitives[i].objectId), &centre);
        const bool out = ownerNotOne(centre);
        anyPrimitiveOut = anyPrimitiveOut || out;
        allPrimitivesOut = allPrimitivesOut && out;
    }
    if ((m_flags & (1u << 8)) != 0) {
        if (!anyPrimitiveOut && !contact) m_flags &= ~(1u << 8);
    } else if (ownerNotOne(position->m_position) && !contact && allPrimitivesOut) {
        m_flags |= 1u << 8;
    }
}

void CVeskModuleCollisionPBPrim::NotifyBlocked() {
    CVeskDataBase* actor = Actor();
    if (actor == nullptr) return;
    const bool player = IsPlayerControlled() && HasAttr(actor, 5);
    if (player && (m_contact.contactFlags & 1u) != 0) {
        // From the actor jobs: the message panel takes one caller at a time.
        const CActionUiLock lock;
        GetActionWorld().ShowTextId(2902);
    }
}

void CVeskModuleCollisionPBPrim::UpdateFacingPart(CVeskModulePositionBase* position) {
    if (!IsPlayerControlled()) return;
    CVeskDataBase* actor = Actor();
    if (HasAttr(actor, 47)) return;
    m_facingPart = kNoFacingPart;
    if (!HasAttr(actor, 4)) return;
    IActionWorld& world = GetActionWorld();
    const float yaw = position->m_rotation.y;
    const float reach = m_status->GetShapeHeight() * 2.0f;
    const Vector4 from = {position->m_position.x, position->m_position.y + 10.0f, position->m_position.z, 1.0f};
    const Vector4 to = {from.x + std::sin(yaw) * reach, from.y, from.z + std::cos(yaw) * reach, 1.0f};
    Vector4 hit, normal;
    std::uint32_t object = 0;
    if (!world.SweepWorld(from, to, 1.0f, 0x18u, &hit, &normal, &object)) return;
    const std::uint16_t part = world.GetCollisionObjectTagValue(object);
    std::uint8_t kind = 0;
    std::int32_t gimmick = -1;
    if (!GetActionStage().GetStagePart(part, &kind, &gimmick) || world.IsHudBusy()) return;
    if (gimmick != 29 && gimmick != 45 && gimmick != 62) return;
    world.RequestActorPrompt(IActionWorld::EActorPrompt::kStagePart, part, 0, gimmick);
    m_facingPart = part;
}

void CVeskModuleCollisionPBPrim::UpdatePartnerPrompt() {
    if (!IsUnit() || !IsPlayerControlled()) return;
    IActionWorld& world = GetActionWorld();
    const std::uint32_t slot = world.GetArmySlotOfUnit(static_cast<std::uint32_t>(m_status->GetId()));
    if (slot >= 536) return;
    const std::uint32_t member = world.FindNearbyPartyMember(slot);
    if (member < 536) world.RequestActorPrompt(IActionWorld::EActorPrompt::kPartySwitch, slot, member, 0);
}

void CVeskModuleCollisionPBPrim::UpdateContactStates(CVeskModulePositionBase* position) {
    if (position == nullptr || !AnyPrimitiveOwned()) return;
    KeepInsideAreas(position);
    UpdateFreeOfAreaPushes(position);
    NotifyBlocked();
    UpdateFacingPart(position);
    UpdatePartnerPrompt();
}

// ---------------------------------------------------------------- Poly

CVeskModuleCollisionPoly::CVeskModuleCollisionPoly() {
    for (std::int32_t k = 0; k < kEdges; ++k) m_previousStart[k] = m_previousEnd[k] = kCollisionOrigin;
}

void CVeskModuleCollisionPoly::Init() {
    CVeskModuleCollisionBase::Init();
    m_bodyType = 5;
    m_shapeKind = S_COLLISION_BODY::kTriangle;
}

void CVeskModuleCollisionPoly::Term() {
    UpdateInactive();
    m_bodyType = -1;
    m_shapeKind = 8;
    m_lastActionTime = -1.0f;
    m_lengthScale = 1.0f;
    m_pointMode = 0;
    for (std::int32_t k = 0; k < kEdges; ++k) m_previousStart[k] = m_previousEnd[k] = kCollisionOrigin;
    m_flags = 0;
    m_state = 0;
    m_groupMask = 0;
}

void CVeskModuleCollisionPoly::UpdateInactive() {
    for (std::int32_t& id : m_triangleIds) {
        if (id >= 0 && id < static_cast<std::int32_t>(kCollisionObjectCount)) {
            GetActionWorld().QueueCollisionObject(static_cast<std::uint32_t>(id));
        }
        id = -1;
    }
}

bool CVeskModuleCollisionPoly::WeaponMatrix(float time, Matrix44* out) const {
    *out = Matrix44{{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
    if (m_weaponMatrix == nullptr) return true;
    return m_weaponMatrix(m_status != nullptr ? m_status->GetActor() : nullptr, time, out);
}

namespace {

const CWeaponResourceData* TrailResourceOf(std::uint32_t weaponId) {
    std::int32_t kind = 1;
    const CAllWeaponFixData* weapons = CAllWeaponFixData::GetInstance();
    if (const CWeaponFixData* weapon = weapons != nullptr ? weapons->GetById(static_cast<std::int32_t>(weaponId)) : nullptr) {
        kind = weapon->weaponType;
    }
    const CAllWeaponResourceData* resources = CAllWeaponResourceData::GetInstance();
    return resources != nullptr ? resources->GetById(kind) : nullptr;
}

// The resource record's bytes 1..4 as stored: slot 0, companion 0, slot 1, companion 1.
std::uint8_t TrailResourceByte(const CWeaponResourceData& r, std::uint32_t n) {
    switch (n) {
    case 1: return r.slots[0];
    case 2: return r.companions[0];
    case 3: return r.slots[1];
    default: return r.companions[1];
    }
}

const CWeaponCollisionData* TrailEdgeRecord(std::int32_t index) {
    const CAllWeaponCollisionData* table = CAllWeaponCollisionData::GetInstance();
    const CWeaponCollisionData* record = table != nullptr ? table->GetByIndex(index) : nullptr;
    return record != nullptr && record->id != 255 ? record : nullptr;
}

Vector4 TrailTransform(const Vector4& p, const Matrix44& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2], 1.0f};
}

// m turned about x by ax, then about y by ay (row vectors: m * Rx * Ry).
Matrix44 TrailTurned(const Matrix44& m, float ax, float ay) {
    const float sx = std::sin(ax), cx = std::cos(ax), sy = std::sin(ay), cy = std::cos(ay);
    Matrix44 out = m;
    for (int r = 0; r < 4; ++r) {
        const float y = m.m[r][1], z = m.m[r][2];
        out.m[r][1] = y * cx + z * sx;
        out.m[r][2] = -y * sx + z * cx;
        const float x = out.m[r][0], z2 = out.m[r][2];
        out.m[r][0] = x * cy - z2 * sy;
        out.m[r][2] = x * sy + z2 * cy;
    }
    return out;
}

bool IsTrailTriangle(const Vector4& a, const Vector4& b, const Vector4& c) {
    const Vector4 u = b - a, v = c - a;
    const Vector4 n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x, 0.0f};
    return Dot3V(n, n) > kCollisionEps * kCollisionEps;
}

} // namespace

std::int32_t CVeskModuleCollisionPoly::EdgeRecordCount() const {
    const CWeaponResourceData* r = TrailResourceOf(m_weaponId);
    if (r == nullptr || r->weaponType > 19) return -1;
    std::int32_t n = 1;
    n += TrailResourceByte(*r, 4) != 255 ? 1 : 0;
    n += TrailResourceByte(*r, 3) != 255 ? 1 : 0;
    n += TrailResourceByte(*r, 2) != 255 ? 1 : 0;
    n -= TrailResourceByte(*r, 1) == 255 ? 1 : 0;
    return n;
}

bool CVeskModuleCollisionPoly::GetEdgePoints(std::int32_t record, std::int32_t k, Vector4* start, Vector4* end) const {
    if (k < 0 || k >= kEdges) return false;
    const CWeaponCollisionData* r = TrailEdgeRecord(record);
    if (r == nullptr || r->segments[k].presence == 255) return false;
    r->GetBoxSegment(static_cast<std::uint32_t>(k), m_lengthScale, m_pointMode, start, end);
    return true;
}

std::int32_t CVeskModuleCollisionPoly::CreateTrailTriangle(const Vector4& a, const Vector4& b, const Vector4& c) const {
    if (!IsTrailTriangle(a, b, c)) return -1;
    IActionWorld& world = GetActionWorld();
    const std::uint32_t id = world.RegisterCollisionTriangle({a.x, a.y, a.z, 0.0f}, {b.x, b.y, b.z, 0.0f},
                                                             {c.x, c.y, c.z, 0.0f}, static_cast<std::uint32_t>(m_bodyType));
    if (id >= kCollisionObjectCount) return -1;
    world.SetCollisionObjectTag(id, static_cast<std::uint16_t>(m_status != nullptr ? m_status->GetId() : 0xFFFF));
    world.SetCollisionObjectMask(id, 76);
    return static_cast<std::int32_t>(id);
}

void CVeskModuleCollisionPoly::BuildTrail() {
    UpdateInactive();
    CVeskDataBase* actor = m_status != nullptr ? m_status->GetActor() : nullptr;
    if (actor == nullptr) return;
    const float t = actor->GetActionModule()->GetActionTime();
    if (t == m_lastActionTime) return;
    const std::int32_t records = EdgeRecordCount();
    if (records < 0) return;
    const CVeskModulePositionBase* position = actor->GetPositionModule();
    const Vector4& at = position->m_position;
    const std::uint64_t state = m_status->GetState();
    const bool hidden = (state & 0x30u) == 0x30u || (state & 0x80u) != 0;
    const bool sweep = (m_flags & 1u) != 0 && !hidden && std::fabs(t) > kCollisionEps;
    std::int32_t used = 0;
    Matrix44 weapon;
    WeaponMatrix(t, &weapon);
    const Matrix44 turned = TrailTurned(weapon, m_turnAngle, position->m_rotation.y);
    for (std::int32_t i = 0; i < records; ++i) {
        const CWeaponCollisionData* record = TrailEdgeRecord(i);
        if (record == nullptr) continue;
        Vector4 previousEdgeTranslation = kCollisionOrigin;
        for (std::int32_t k = kEdges - 1; k >= 0; --k) {
            if (record->segments[k].presence == 255) continue;
            Matrix44 m = turned;
            if (k == 0) {
                m.m[3][0] = at.x;
                m.m[3][1] = at.y;
                m.m[3][2] = at.z;
            } else {
                m.m[3][0] += at.x;
                m.m[3][1] += at.y;
                m.m[3][2] += at.z;
            }
            const Vector4 translation = {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
            Vector4 start, end;
            if (record->segments[k].kind == 1) {
                start = translation;
                end = previousEdgeTranslation;
            } else {
                GetEdgePoints(i, k, &start, &end);
                start = TrailTransform(start, m);
                end = TrailTransform(end, m);
            }
            previousEdgeTranslation = translation;
            if (sweep && used + 2 <= kTriangles) {
                m_triangleIds[used] = CreateTrailTriangle(start, end, m_previousStart[k]);
                m_triangleIds[used + 1] = CreateTrailTriangle(m_previousStart[k], m_previousEnd[k], end);
                used += 2;
            }
            m_previousStart[k] = start;
            m_previousEnd[k] = end;
        }
    }
    m_flags |= 1u;
    m_lastActionTime = t;
}

void CVeskModuleCollisionPoly::GetTrailHitInfo(Vector4* direction, Vector4* centre, Vector4* midpoint) const {
    CVeskDataBase* actor = m_status != nullptr ? m_status->GetActor() : nullptr;
    const Vector4 at = actor != nullptr ? actor->GetPositionModule()->m_position : kCollisionOrigin;
    const float yaw = actor != nullptr ? actor->GetPositionModule()->m_rotation.y : 0.0f;
    Matrix44 weapon;
    WeaponMatrix(std::max(0.0f, m_lastActionTime - 1.0f), &weapon);
    Matrix44 m = TrailTurned(weapon, 0.0f, yaw);
    m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    Vector4 start = kCollisionOrigin, end = kCollisionOrigin;
    GetEdgePoints(0, 0, &start, &end);
    const Vector4 turnedEnd = TrailTransform(end, m);
    const Vector4 s = {turnedEnd.x + at.x, turnedEnd.y + at.y, turnedEnd.z + at.z, 1.0f};
    const Vector4& a = m_previousStart[0];
    const Vector4& b = m_previousEnd[0];
    *midpoint = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f};
    *centre = {(a.x + b.x + s.x) / 3.0f, (a.y + b.y + s.y) / 3.0f, (a.z + b.z + s.z) / 3.0f, 1.0f};
    const Vector4 d = {midpoint->x - s.x, midpoint->y - s.y, midpoint->z - s.z, 0.0f};
    const float length = std::sqrt(Dot3V(d, d));
    *direction = length <= kCollisionEps ? Vector4{0.0f, 0.0f, 1.0f, 0.0f} : Vector4{d.x / length, d.y / length, d.z / length, 0.0f};
}
