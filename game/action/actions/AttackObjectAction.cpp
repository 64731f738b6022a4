/*
 * Runs an attack object from spawn to removal, driven by one attack record that GetParam looks up.
 * Init leaves the actor frozen and marked as not started; the first UpdateFromMotion calls
 * StartUp, which plays the sound, charges the gauge, shakes the camera and unfreezes it.
 * RegisterHit stores victims in m_hits, which CanHit and UpdateCollision read to keep them from
 * being hit again. Each UpdateFromMotion compares m_hits with m_previousHits to find new victims,
 * may spawn a successor or remove the object, and then renews that snapshot. Term stops the loop
 * sound and resets the state.
 */
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/actions/MotionNodeHeaderFields.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/AttackSpawning.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/GameParameterBlocks.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundIds.h"
#include "game/sound/SoundPlay.h"

#include <cmath>
#include <cstring>

namespace {

// Upper limit on the ids StartVolleySharing takes from one pair list query; its buffer on the
// stack has this size.
constexpr std::uint32_t kVolleyScanCapacity = 300;

bool IsUnitKind(std::int32_t kind) { return kind >= 0 && kind <= 23; }

std::uint32_t AttackSoundId(const SAttackSoundRef& ref) {
    SoundCategoryRef category;
    category.category = ref.category;
    // Just the low byte of the index goes into the id, so 0x0105 and 0x05 name the same sound.
    category.index = static_cast<std::uint8_t>(ref.index);
    return SoundIdFromCategory(category);
}

bool AttackSoundValid(const SAttackSoundRef& ref) {
    // This test must come before the conversion, which would cut an index of 0xFFFF down to 0xFF
    // and hide the marker.
    if (ref.category == 0xFFFF || ref.index == 0xFFFF) return false;
    const std::uint32_t id = AttackSoundId(ref);
    return id < 78592u;
}

} // namespace

// --- the record and its simple answers ---

const SAttackRecordView* CVeskModuleActionAAD::GetParam() const {
    // The record is looked up on each call, so a new list or index from SetParamList takes effect
    // at once. The result can be null, and callers test for it.
    return AttackRecordAt(m_state.attackList, m_state.recordIndex);
}

void CVeskModuleActionAAD::SetParamList(const void* list, std::int32_t index) {
    // The pointer is kept without copying the records, so the list has to outlive its use here.
    m_state.attackList = static_cast<AttackRecordList>(list);
    m_state.recordIndex = index;
}

bool CVeskModuleActionAAD::FlagA(std::uint32_t bit) const {
    const SAttackRecordView* r = GetParam();
    // The shift needs a bit below the width of the flag word. The calls in this code pass
    // constants, while HasParamFlag checks its caller's bit against 64 first.
    return r != nullptr && ((r->flagsA >> bit) & 1u) != 0;
}

bool CVeskModuleActionAAD::FlagB(std::uint32_t bit) const {
    const SAttackRecordView* r = GetParam();
    return r != nullptr && ((r->flagsB >> bit) & 1u) != 0;
}

bool CVeskModuleActionAAD::HasParamFlag(std::uint32_t bit) const { return bit < 64 && FlagA(bit); }

bool CVeskModuleActionAAD::GetAttackParamWord(std::uint32_t word, std::int32_t* out) const {
    const SAttackRecordView* r = GetParam();
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // Kinds with the top bit set, 255 among them, have no parameter block. On a false return the
    // caller's value is left as it was.
    if (r == nullptr || r->objectKind == 255 || (r->objectKind & 0x80) != 0 || blocks == nullptr) return false;
    // The blocks for object kinds start at 4, so kind 3 reads block 7.
    const std::uint32_t block = r->objectKind + 4u;
    if (word >= GameParameterBlocks::GetBlockSize(block)) return false;
    *out = blocks->Get(block, word);
    return true;
}

float CVeskModuleActionAAD::KindWord(std::uint32_t word) const {
    std::int32_t value = 0;
    // A word that can't be read counts as 0, so callers can't tell it from a stored 0.
    return GetAttackParamWord(word, &value) ? static_cast<float>(value) : 0.0f;
}

std::int32_t CVeskModuleActionAAD::CommonParamWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr && word < GameParameterBlocks::GetBlockSize(2) ? blocks->Get(2, word) : 0;
}

std::uint32_t CVeskModuleActionAAD::HitSoundIdOf(const SAttackRecordView& record) { return AttackSoundId(record.hitSound); }
bool CVeskModuleActionAAD::IsHitSoundValidOf(const SAttackRecordView& record) { return AttackSoundValid(record.hitSound); }

CVeskDataBase* CVeskModuleActionAAD::LiveLinkedTarget() const {
    // The target is reached through its handle, so one that no longer resolves, or is not
    // initialized, counts as no target.
    CVeskDataBase* target = ResolveActorHandle(static_cast<const CVeskModuleStatusObject*>(m_status)->m_linkedTarget);
    return target != nullptr && target->IsInitialized() ? target : nullptr;
}

float CVeskModuleActionAAD::GetParamValueA() const { return GetParam() != nullptr ? GetParam()->valueA : 0.0f; }
float CVeskModuleActionAAD::GetParamValueB() const { return GetParam() != nullptr ? GetParam()->valueB : 0.0f; }
std::int32_t CVeskModuleActionAAD::GetParamValueC() const { return GetParam() != nullptr ? GetParam()->valueC : 0; }
float CVeskModuleActionAAD::GetParamValueD() const { return GetParam() != nullptr ? GetParam()->valueD : 0.0f; }
float CVeskModuleActionAAD::GetParamValueE() const { return GetParam() != nullptr ? GetParam()->valueE : 0.0f; }
std::int32_t CVeskModuleActionAAD::GetParamValueF() const { return GetParam() != nullptr ? GetParam()->valueF : 0; }

std::int32_t CVeskModuleActionAAD::GetMaxHits() const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return 0;
    // All negative limits are folded into -2, so a stored -1 is reported as -2 and can't be
    // confused with other values.
    return r->maxHits < 0 ? -2 : r->maxHits;
}

std::int32_t CVeskModuleActionAAD::GetRehitInterval() const {
    return GetParam() != nullptr ? GetParam()->rehitInterval : 0;
}

std::uint32_t CVeskModuleActionAAD::GetHitSoundId() const {
    return GetParam() != nullptr ? AttackSoundId(GetParam()->hitSound) : 0xFFFFFFFFu;
}

bool CVeskModuleActionAAD::HasHitSound() const { return GetParam() != nullptr && AttackSoundValid(GetParam()->hitSound); }

std::int32_t CVeskModuleActionAAD::GetScalePercent() const {
    return GetParam() != nullptr ? GetParam()->scalePercent : 100;
}

std::int32_t CVeskModuleActionAAD::GetAttackConditionId() const {
    return GetParam() != nullptr ? GetParam()->conditionId : 0xFFFF;
}

// The skill record is the node header the attack came from: its skill id at byte 44.
std::int32_t CVeskModuleActionAAD::GetSkillId() const {
    const auto* record = static_cast<const std::uint8_t*>(m_state.skillRecord);
    if (record == nullptr) return -1;
    // The two bytes are joined low byte first and read as signed: 0x34, 0x12 gives 0x1234, while
    // 0xFF, 0xFF gives -1, the same as having no record.
    return static_cast<std::int16_t>(record[44] | (record[45] << 8));
}

// The spell record's signed value has no reader yet: every object counts once.
std::int32_t CVeskModuleActionAAD::GetSkillValue() const { return 1; }

void CVeskModuleActionAAD::GetForward(Vector4* out) const {
    // The facing is the direction of travel. A nearly still object has no usable direction, and
    // dividing by its length would blow up, so it faces along +Z instead.
    const Vector4 v = GetActivePositionModule()->GetLinearVelocity();
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 1.1920929e-05f) {
        *out = {v.x / length, v.y / length, v.z / length, v.w};
    } else {
        *out = {0.0f, 0.0f, 1.0f, 0.0f};
    }
}

void CVeskModuleActionAAD::GetPosition(Vector4* out) const { *out = GetActivePositionModule()->GetPosition(); }

void CVeskModuleActionAAD::Pause() { m_status->SetState(actorstate::kFrozen); }

bool CVeskModuleActionAAD::IsKind68() const { return m_status != nullptr && m_status->GetKind() == 68; }

bool CVeskModuleActionAAD::IsMotionless() const {
    const SAttackRecordView* r = GetParam();
    return r != nullptr && (r->shapeKind == 3 || r->shapeKind == 7 || FlagA(33));
}

bool CVeskModuleActionAAD::HasReactionSuccessor() const {
    const SAttackRecordView* r = GetParam();
    return (m_requestFlags & kReaction) != 0 && r != nullptr && (r->reactionSuccessorA >= 0 || r->reactionSuccessorB >= 0);
}

// --- the owner ---

CVeskDataBase* CVeskModuleActionAAD::ResolveOwner() const {
    if (m_status == nullptr) return nullptr;
    const std::int32_t kind = m_status->GetKind();
    // The cast below is valid just for object kinds 47 to 76; other kinds have a different status
    // module and so no owner here.
    if (kind < 47 || kind > 76) return nullptr;
    return static_cast<const CVeskModuleStatusObject*>(m_status)->ResolveOwnerActor();
}

std::int32_t CVeskModuleActionAAD::OwnerUnitSlot() const {
    const CVeskDataBase* owner = ResolveOwner();
    // 316 stands for no unit slot. Callers test the result against it before using it as a unit
    // index, so vehicles and other non-unit owners end up there as well.
    if (owner == nullptr || !IsUnitKind(owner->GetStatusModule()->GetKind())) return 316;
    return owner->GetStatusModule()->GetId();
}

CVeskModuleActionBase* CVeskModuleActionAAD::GetOwnerAction() const {
    CVeskDataBase* owner = ResolveOwner();
    return owner != nullptr ? owner->GetActionModule() : nullptr;
}

bool CVeskModuleActionAAD::IsOwnerPlayerSide() const {
    const CVeskDataBase* owner = ResolveOwner();
    return owner != nullptr &&
           owner->GetStatusModule()->TestState(actorstate::kPlayerControlled | actorstate::kSecondPriority);
}

bool CVeskModuleActionAAD::HasSameOwner(const CVeskModuleActionAAD* other) const {
    // Two objects that both resolve to no owner also compare as equal.
    return other != nullptr && other->ResolveOwner() == ResolveOwner();
}

// --- start ---

void CVeskModuleActionAAD::Init() {
    m_status->SetState(actorstate::kFrozen);
    // StartUp waits for this flag; until then UpdateEarlyC and OnReactionCode leave the object
    // alone.
    m_requestFlags |= kNotStarted;
    m_actionClock = 0.0f;
    m_secondClock = 0.0f;
    // The spawn values are read once here, so whoever creates the object must fill them in before
    // Init.
    m_state.successorBudget = static_cast<std::uint8_t>(m_spawnByteA);
    m_state.spawnWord = m_spawnHalfA;
    m_state.newHitCount = 0;
    CVeskDataBase* owner = ResolveOwner();
    const bool ownerReady = owner != nullptr && owner->IsInitialized();
    // StartVolleySharing uses the owner without a null check, so it has to stay inside this test.
    if (ownerReady) {
        const std::int32_t kind = owner->GetStatusModule()->GetKind();
        if ((m_requestFlags & kOwnerQualified) == 0 && kind == 10 && HasPlayerRider(owner)) SetOwnerQualified();
        if ((m_requestFlags & kOwnerKind31) == 0 && kind == 31) SetOwnerKind31();
        if (FlagA(42) || GetVolleyIndex() >= 0) StartVolleySharing();
    }
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return;
    if (r->ownerNotice >= 0 && owner != nullptr && (!SkillBonusHasKind(5) || HasSkillBonus(5))) {
        owner->GetActionModule()->NoteAttackRegistered(m_state.recordIndex);
    }
    if (r->companion >= 0) {
        // The companion is another record of the same list, named by its index, and it gets the
        // same owner as this object.
        SpawnAttackObject(m_state.attackList, r->companion, m_status->GetActor(), owner, nullptr, false, true, false);
    }
}

void CVeskModuleActionAAD::StartVolleySharing() {
    CVeskActionSystem* system = GetActionSystem();
    CVeskDataBase* owner = ResolveOwner();
    const CVeskModuleActionBase* ownerAction = owner->GetActionModule();
    // This is the time at which the owner's action began. An object made at time 500, 20 into the
    // action, gets 480, and one made at 505, 25 into it, gets 480 too, so objects of one action
    // share a stamp as long as both clocks advance alike.
    m_ownerTimeStamp = GetAccumulatedTime() - ownerAction->GetActionTime();
    if (system == nullptr) return;
    std::int32_t ids[kVolleyScanCapacity];
    const std::uint32_t count = system->m_pairs.ListSyncHitActors(owner, m_ownerTimeStamp, ids, kVolleyScanCapacity);
    for (std::uint32_t i = 0; i < count; ++i) {
        const CVeskDataBase* other = GetActorById(ids[i]);
        // The list can name this object itself, whose empty hit record would be of no use as a
        // source.
        if (other == nullptr || other == m_status->GetActor()) continue;
        const std::int32_t kind = other->GetStatusModule()->GetKind();
        // The cast to this class depends on the kind test. Objects that are about to end are
        // skipped, and the first one left supplies the record.
        if (kind < 47 || kind > 76) continue;
        const auto* action = static_cast<const CVeskModuleActionAAD*>(other->GetActionModule());
        if (action->ShouldEnd()) continue;
        // Bits and counters together: copied bits with fresh counters would free the
        // leader's victims at this object's first closing step.
        TakeSharedHitRecord(&action->m_hits, action->m_state.hitCount);
        break;
    }
}

void CVeskModuleActionAAD::TakeSharedHitRecord(const void* record, std::uint32_t value) {
    if (record == nullptr) return;
    CopyHitInfo(&m_hits, static_cast<const UnitCountdownSet*>(record));
    // The snapshot takes the copied bits too, or CollectNewlyHitActors would report the other
    // object's victims as new hits of this one.
    std::memcpy(m_previousHits, m_hits.mask, sizeof m_previousHits);
    SetHitCount(value);
}

// Replaces the bits and the snapshot together, so none of them counts as newly hit. The rehit
// counters and the hit count stay as they were.
void CVeskModuleActionAAD::CopyHitSet(const std::uint32_t* bits) {
    std::memcpy(m_hits.mask, bits, sizeof m_hits.mask);
    std::memcpy(m_previousHits, bits, sizeof m_previousHits);
}

void CVeskModuleActionAAD::StartUp() {
    m_requestFlags &= ~kNotStarted;
    PlayStartSound();
    ChargeSkillGauge();
    ShakeCamera();
    m_status->ClearState(actorstate::kFrozen);
}

void CVeskModuleActionAAD::PlayStartSound() {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr || !AttackSoundValid(r->startSound)) return;
    // The old loop has to be stopped while its handle is still known; overwriting the handle would
    // leave it playing.
    if (m_loopSound != 0) StopSE(m_loopSound);
    m_loopSound = 0;
    const std::uint32_t id = AttackSoundId(r->startSound);
    const std::int32_t unit = OwnerUnitSlot();
    // The upper limit equals the one in AttackSoundValid, since 78592 is 0x13300. Ids from 0x700
    // up are played for the owner's unit slot and keep no handle, so they stay silent without a
    // unit owner. Lower ids play at the object's position, and their handle is kept for Term to
    // stop.
    if (id >= 0x700 && id <= 0x132FF) {
        if (unit < 316) {
            BattleSoundPlaySEEx(id, static_cast<std::uint32_t>(unit), 0, nullptr, nullptr, 1.0f, 1.0f, nullptr);
        }
    } else if (id < 0x700) {
        std::uint32_t handle = 0;
        const Vector4 at = GetActivePositionModule()->GetPosition();
        BattleSoundPlaySEAt(id, at, static_cast<std::uint32_t>(m_status->GetId()), nullptr, &handle, 1.0f, 1.0f);
        m_loopSound = handle;
    }
}

std::int32_t CVeskModuleActionAAD::GetSkillGaugeCharged() const {
    // One volley pays once: of indices 0, 1 and 2 just the first is charged. An object outside a
    // volley has a negative index and pays for itself.
    if (GetVolleyIndex() > 0) return 0;
    const std::int32_t unit = OwnerUnitSlot();
    const std::int32_t skill = GetSkillId();
    if (unit >= 316 || !FlagA(52) || m_state.skillRecord == nullptr || skill < 0 || skill >= 250) return 0;
    return ::GetSkillGaugeCost(unit, skill);
}

void CVeskModuleActionAAD::ChargeSkillGauge() {
    const std::int32_t unit = OwnerUnitSlot();
    if (unit >= 316) return;
    const std::int32_t cost = GetSkillGaugeCharged();
    IActionWorld& world = GetActionWorld();
    // The play record and the trophy count uses with a real cost by the player's side. The spend
    // that follows applies to each unit owner, and its result is ignored, so the object starts
    // even if the gauge can't pay.
    if (IsOwnerPlayerSide() && cost > 0) {
        world.AddPlayRecordSkillUse();
        world.RequestTrophyUnlock(33);
    }
    (void)TrySpendUnitGauge(unit, cost);
}

void CVeskModuleActionAAD::ShakeCamera() {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr || (r->shakeMode < 1 || r->shakeMode > 3)) return;
    CVeskDataBase* owner = ResolveOwner();
    CVeskDataBase* viewer = owner;
    if (owner != nullptr && owner->GetStatusModule()->GetKind() == 10) {
        // A vehicle stands in for its rider: when there is one, the rider's view and input are
        // used.
        if (CVeskDataBase* rider = GetRiderOfVehicle(owner)) viewer = rider;
    }
    IActionWorld& world = GetActionWorld();
    const Vector4 at = GetActivePositionModule()->GetPosition();
    // The cameras are shaken from the actor jobs under the user interface's lock.
    CActionUiLock lock;
    bool shaken = false;
    // Mode 1 shakes the viewer's own view and needs a player-controlled viewer. Modes 2 and 3
    // shake view 0 whoever the owner is, and differ in the last argument.
    if (r->shakeMode == 1) {
        if (viewer != nullptr &&
            viewer->GetStatusModule()->TestState(actorstate::kPlayerControlled | actorstate::kSecondPriority)) {
            const std::int32_t view = viewer->GetInputModule()->GetViewIndex();
            world.Shake(view >= 0 ? static_cast<std::uint32_t>(view) : 0u, r->shakeType, at, 0.0f, true);
            shaken = true;
        }
    } else {
        world.Shake(0, r->shakeType, at, 0.0f, r->shakeMode == 2);
        shaken = true;
    }
    if (shaken && viewer != nullptr) viewer->GetInputModule()->RequestVibration(0);
}

bool CVeskModuleActionAAD::GetAimedPosition(Vector4* out) const {
    const auto* status = static_cast<const CVeskModuleStatusObject*>(m_status);
    if (status == nullptr) return false;
    const CVeskDataBase* target = status->m_linkedTargetActor;
    // The stored pointer may outlive its actor, so it is compared with what the handle resolves to
    // before anything is read through it.
    if (target != nullptr && ResolveActorHandle(status->m_linkedTarget) == target &&
        target->GetPositionModule() != nullptr) {
        *out = target->GetPositionModule()->GetPosition();
        out->w = 1.0f;
        return true;
    }
    // Without a live target the stored point is used; if that is not valid either, the output is
    // left untouched.
    if (!status->HasValidTargetPoint()) return false;
    *out = status->m_targetPoint;
    out->w = 1.0f;
    return true;
}

// --- the frame ---

void CVeskModuleActionAAD::Update(std::int32_t /*frame*/) {
    auto* status = static_cast<CVeskModuleStatusObject*>(m_status);
    // The link is checked first because the homing test below reads the linked target.
    status->ValidateLinkedTarget();
    const CVeskDataBase* owner = ResolveOwner();
    // The bit follows the owner's attribute from frame to frame. Once the owner is gone it keeps
    // its last value.
    if (owner != nullptr && owner->IsInitialized()) {
        if (owner->GetActionModule()->QueryNodeAttribute(15))
            m_requestFlags |= kOwnerAttribute15;
        else
            m_requestFlags &= ~kOwnerAttribute15;
    }
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return;
    const CVeskModulePositionBase* position = GetActivePositionModule();
    if (FlagA(12) && FlagA(15) && (m_requestFlags & kHomingPassed) == 0 && status->m_linkedTargetActor != nullptr &&
        ResolveActorHandle(status->m_linkedTarget) != nullptr) {
        const Vector4 s = position->GetReferencePosition();
        const Vector4 t = status->m_linkedTargetActor->GetPositionModule()->GetPosition();
        const Vector4 p = position->GetPosition();
        // Squared distances from the reference position are enough for the comparison. With the
        // target 30 away and the object 31 away, 900 < 961 marks the target as passed. The flag
        // then keeps this test from running again.
        const float toTarget = (t.x - s.x) * (t.x - s.x) + (t.y - s.y) * (t.y - s.y) + (t.z - s.z) * (t.z - s.z);
        const float toSelf = (p.x - s.x) * (p.x - s.x) + (p.y - s.y) * (p.y - s.y) + (p.z - s.z) * (p.z - s.z);
        if (toTarget < toSelf) m_requestFlags |= kHomingPassed;
    }
    if (r->directorWindow[0] != 0xFFFF && r->directorWindow[0] < r->directorWindow[1] && IsOwnerPlayerSide() &&
        OwnerUnitSlot() < 316) {
        GetActionWorld().PostDirectorEvent(m_status->GetId(), 7);
    }
    if (FlagB(0) && !FlagB(8)) {
        IActionWorld& world = GetActionWorld();
        const std::uint32_t area = world.GetAreaIndexAt(position->GetPosition());
        IActionWorld::SAreaRecord record;
        const bool hasArea = world.GetArea(area, &record);
        // Areas 1 to 159 are accepted if their record has kind 1 to 3. An index in that range
        // without a record is accepted as well.
        if (area < 1 || area > 159 || (hasArea && (record.kind < 1 || record.kind > 3))) m_requestFlags |= kInvalidArea;
    }
}

void CVeskModuleActionAAD::UpdateEarlyC() {
    if ((m_requestFlags & kNotStarted) != 0 || m_status->GetKind() == 60) return;
    const Vector4& p = GetActivePositionModule()->GetPosition();
    // The upper limits are exclusive: x = 0 is inside and x = 64000 is outside. An object that has
    // not started, or one of kind 60, is not removed by this test.
    const bool inside = p.x >= 0.0f && p.x < 64000.0f && p.z >= 0.0f && p.z < 64000.0f && p.y >= 0.0f && p.y < 30000.0f;
    if (!inside) RemoveAttackObject();
}

void CVeskModuleActionAAD::RemoveAttackObject() { RemoveOwnActor(); }

void CVeskModuleActionAAD::UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) {
    // StartUp runs on the first pass, and the clock advances in that same pass.
    if ((m_requestFlags & kNotStarted) != 0) StartUp();
    m_actionClock += m_actionStep;
    // The frame's new victims, in slot order, for the successors they shape.
    std::int32_t hit[UnitCountdownSet::kSlots];
    std::uint32_t count = 0;
    CollectNewlyHitActors(&count, hit);
    // The buffer above has room for a whole hit set, but the state keeps fewer; victims past its
    // capacity are left out of newHits in slot order and stay in m_hits.
    m_state.newHitCount = count < SAttackObjectState::kHitCapacity ? count : SAttackObjectState::kHitCapacity;
    for (std::uint32_t i = 0; i < m_state.newHitCount; ++i) m_state.newHits[i] = hit[i];
    // The successor comes before the end check, so an object that ends in this pass can still
    // leave one behind.
    if (ShouldSpawnSuccessor()) SpawnSuccessor();
    if (ShouldEnd()) RemoveAttackObject();
    UpdateHitTimers();
    m_requestedSuccessor = -1;
    // Requests last for one pass. They are cleared after both checks above have had a chance to
    // read them.
    m_requestFlags &= ~(kSuccessorRequested | kEndRequest);
}

void CVeskModuleActionAAD::UpdateHitTimers() {
    // Most objects hold no victim: their counters have nothing to age.
    std::uint32_t any = 0;
    for (const std::uint32_t word : m_hits.mask) any |= word;
    if (any != 0) m_hits.Advance(m_actionStep, false);
    // Several hits in one frame set the same flag, so contact time grows by one step however many
    // units were struck.
    if ((m_requestFlags & kHitThisFrame) != 0) {
        m_contactTime += m_actionStep;
        m_requestFlags &= ~kHitThisFrame;
    }
    // The snapshot must follow Advance. Taken earlier, it would keep the bit of a victim released
    // there, and a later hit on that unit would not show up as new.
    std::memcpy(m_previousHits, m_hits.mask, sizeof m_previousHits);
}

// --- hit memory ---

std::uint8_t CVeskModuleActionAAD::RehitCounter(std::int32_t interval) {
    // An interval of 0 or less means that the victim is never released. Longer intervals are
    // capped one below kForever, so a finite wait can't turn into an endless one or wrap in the
    // 8-bit counter.
    if (interval < 1) return UnitCountdownSet::kForever;
    return static_cast<std::uint8_t>(interval < UnitCountdownSet::kForever ? interval : UnitCountdownSet::kForever - 1);
}

void CVeskModuleActionAAD::RegisterHit(std::int32_t unitSlot) {
    m_hits.Set(unitSlot, RehitCounter(GetRehitInterval()));
    // This counts hits, not victims, so striking the same unit twice adds two.
    ++m_state.hitCount;
    m_requestFlags |= kHitThisFrame;
    CVeskActionSystem* system = GetActionSystem();
    const CVeskDataBase* owner = ResolveOwner();
    // The same condition as in Init decides whether the record is shared; m_ownerTimeStamp is set
    // there and picks out the objects of the same owner action.
    if (system != nullptr && owner != nullptr && (FlagA(42) || GetVolleyIndex() >= 0)) {
        system->m_pairs.ApplySyncHitInfo(owner, m_ownerTimeStamp, &m_hits, m_state.hitCount, m_status->GetActor());
    }
    if (FlagB(18) && HasPersonalRank(unitSlot)) m_requestFlags |= kHitLargeUnit;
}

bool CVeskModuleActionAAD::CanHit(std::int32_t unitSlot) const {
    if (FlagA(2) && HasPersonalRank(unitSlot)) return false;
    const SAttackRecordView* r = GetParam();
    if (FlagA(41) && r != nullptr) {
        const CVeskDataBase* unit = GetActorById(unitSlot);
        const Vector4 u = unit != nullptr ? unit->GetPositionModule()->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
        const Vector4& p = GetActivePositionModule()->GetPosition();
        // The distance is taken on the ground plane and ignores height. The record counts in steps
        // of 50, so a minHitDistance of 4 refuses units closer than 200.
        const float d = std::sqrt((u.x - p.x) * (u.x - p.x) + (u.z - p.z) * (u.z - p.z));
        if (d < static_cast<float>(r->minHitDistance) * 50.0f) return false;
    }
    // Flag 46 lets an object strike a unit it still remembers. UpdateCollision tests the same flag
    // before excluding earlier victims, and the two must agree.
    return !(m_hits.Has(unitSlot) && !FlagA(46));
}

void CVeskModuleActionAAD::CollectNewlyHitActors(std::uint32_t* count, std::int32_t* actors) const {
    *count = 0;
    for (std::int32_t word = 0; word < 10; ++word) {
        // Bits set now but not in the snapshot are the new victims: 0b0110 against 0b0010 leaves
        // 0b0100.
        std::uint32_t fresh = m_hits.mask[word] & ~m_previousHits[word];
        while (fresh != 0) {
            const std::int32_t slot = word * 32 + __builtin_ctz(fresh);
            // Clears the lowest set bit, so the loop runs once per victim and in rising slot
            // order. Bit 5 of word 2 is slot 69.
            fresh &= fresh - 1;
            // Ten words hold 320 bits; the check keeps bits past the last slot from overrunning
            // the caller's array.
            if (slot < UnitCountdownSet::kSlots) actors[(*count)++] = slot;
        }
    }
}

void CVeskModuleActionAAD::OnReactionCode(std::int32_t code, std::int32_t actorId) {
    if ((m_requestFlags & kNotStarted) != 0) return;
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return;
    // A record without codes accepts any reaction, and then neither the code nor the actor is
    // stored.
    if (r->reactionCodeA < 0 && r->reactionCodeB < 0) {
        m_requestFlags |= kReaction;
        return;
    }
    if (code != r->reactionCodeA && code != r->reactionCodeB) return;
    CVeskActionSystem* system = GetActionSystem();
    const CVeskDataBase* other = GetActorById(actorId);
    if (system != nullptr && other != nullptr) {
        const CVeskDataBase* self = m_status->GetActor();
        for (CVeskPairBase* const* pair = system->m_pairs.GetAllList(); *pair != nullptr; ++pair) {
            // A reaction from an actor that already shares a pair with this object is dropped. The
            // list ends with a null entry.
            if ((*pair)->Names(self) && (*pair)->Names(other)) return;
        }
    }
    m_requestFlags |= kReaction;
    m_reactionCode = code;
    m_state.reactionActor = actorId;
}

bool CVeskModuleActionAAD::PassesTargetAttributeFilter(const CVeskModuleActionBase* targetAction) const {
    // A target without an action module passes, because there is no attribute to test.
    if (targetAction == nullptr) return true;
    if (FlagA(6) && !targetAction->QueryNodeAttribute(1)) return false;
    if (FlagA(7) && targetAction->QueryNodeAttribute(1)) return false;
    return true;
}

// --- collision and placement ---

void CVeskModuleActionAAD::UpdateCollision(CVeskModuleCollisionBase* collision) {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr || collision == nullptr) return;
    if (FlagB(0)) collision->m_flags |= 2u;
    CVeskActionSystem* system = GetActionSystem();
    const std::uint32_t object = static_cast<std::uint32_t>(m_status->GetId());
    if (system != nullptr) {
        const std::int32_t unit = OwnerUnitSlot();
        if (FlagB(4)) system->m_damage.MarkClash(object, static_cast<std::uint16_t>(unit));
        const CVeskDataBase* owner = ResolveOwner();
        const std::int32_t ownerKind = owner != nullptr ? owner->GetStatusModule()->GetKind() : -1;
        // An owner that is out gets no touch exclusion, so its own object is not kept from
        // touching it here.
        const bool ownerOut = ownerKind == 31 || (FlagB(28) && (r->ownerLinkMode == 2 || r->ownerLinkMode == 3));
        if (owner != nullptr && !ownerOut) {
            std::int32_t entered = owner->GetStatusModule()->GetId();
            // For clone kinds the exclusion is entered under the source unit's id, or 316 when the
            // source is gone. Kind 31 lies in this range but was already ruled out above.
            if (ownerKind >= 25 && ownerKind <= 33) {
                const auto* clone = static_cast<const CVeskModuleStatusCloneUnit*>(owner->GetStatusModule());
                const CVeskModuleStatusBase* source = clone->ResolveSource();
                entered = source != nullptr ? source->GetId() : 316;
            }
            system->m_damage.ExcludeTouch(object, static_cast<std::uint32_t>(entered));
        }
        if (!FlagA(46)) system->m_damage.ExcludeTouches(object, m_hits.mask);
    }
    // Both groups are on by default, giving 0x28. Flag 27 alone leaves 0x20, flag 29 alone leaves
    // 8, and both together leave 0.
    const std::uint64_t group = (FlagB(27) ? 0u : 8u) + (FlagB(29) ? 0u : 0x20u);
    // The change bit has to be decided before the new mask is stored, or the two would always be
    // equal.
    if (group != collision->m_groupMask) collision->m_flags |= 0x80u;
    collision->m_groupMask = group;
}

void CVeskModuleActionAAD::PrepareDraw(CVeskModulePositionBase* position) {
    // An attack object has no unit slot of its own, so it passes the same 316 that OwnerUnitSlot
    // gives for no unit.
    position->SetActorId(316);
    position->UpdateHeight(100.0f, false);
}

void CVeskModuleActionAAD::SetupPosition(CVeskModulePositionBase* position) {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return;
    // The record stores launch angles in steps of five degrees, and this factor turns them into
    // radians: 18 steps are 90 degrees, about 1.571.
    constexpr float kFiveDegrees = 5.0f * 0.017453292f;
    position->UpdateMovement(static_cast<float>(r->launchSpeed), r->launchAngles[0] * kFiveDegrees,
                             r->launchAngles[1] * kFiveDegrees, r->launchAngles[2] * kFiveDegrees);
}

// --- the end ---

std::int32_t CVeskModuleActionAAD::Term() {
    std::memset(m_previousHits, 0, sizeof m_previousHits);
    m_hits.Clear();
    if (m_loopSound != 0) StopSE(m_loopSound);
    m_loopSound = 0;
    // The record list and index live in m_state too, so work that needs the record has to come
    // before this line.
    m_state = SAttackObjectState{};
    m_ownerTimeStamp = 0.0f;
    m_contactTime = 0.0f;
    m_auxCount = 0;
    m_reactionCode = -1;
    m_requestedSuccessor = -1;
    m_spawnByteA = 0;
    m_actionGroup = -1;
    return CVeskModuleActionBase::Term();
}

void CVeskModuleActionAAD::ChargeOwnerOrEnd(float* timer, float x) {
    // Nothing happens until the timer has passed a positive x: with x = 10 a timer of 8 returns
    // here and one of 12 goes on.
    if (!(x > 0.0f && x < *timer)) return;
    const std::int32_t unit = OwnerUnitSlot();
    if (unit < 316) {
        // This return leaves the timer as it is, so the charge is tried again on the next call.
        if (IsUnitGaugeFullAndFlag30(unit)) return;
        // A unit that can't pay one point loses the object. After a payment, or with no unit owner
        // to charge, the timer starts over from 0.
        if (!TrySpendUnitGauge(unit, 1)) {
            RemoveAttackObject();
            return;
        }
    }
    *timer = 0.0f;
}
