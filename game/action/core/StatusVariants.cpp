/*
 * Supplies the status values of actors other than plain units: animals, vehicles, arms, clones,
 * items, objects, weapons, after-images, crowds and cursors. Clones copy little and ask their
 * source again at each question, while after-images and crowds copy values in and answer from the
 * copy. Links to other actors are mostly kept as handles and resolved before use, so a lost actor
 * leads to a fixed answer such as -1, 0 or 160. A cast down to the unit status is made only after
 * the kind has been tested, since the kind alone tells which class stands behind the base pointer.
 * Owner, source and ids have to be set before Init, which reads them; Term puts fields back to
 * their empty values.
 */
#include "game/action/core/StatusVariants.h"

#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/FieldActionSteps.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/RewardManager.h"
#include "game/data/MonsterFixData.h"

#include <cmath>

void CVeskModuleStatusAnimal::Term() {
    m_shapeType = 8;
    m_shapeRadius = m_shapeHeight = m_shapeDepth = m_value24 = 0.0f;
    CVeskStatusUnitAnimalBase::Term();
}

void CVeskModuleStatusVehicle::Init() {
    CVeskModuleStatusAnimal::Init();
    // This comes after the inherited Init so that the vehicle leaves Init with model id -1
    // whatever that step has set.
    SetModelResourceId(-1);
}

void CVeskModuleStatusVehicle::Term() {
    m_word = ~std::uint64_t{0};
    m_vehicleId = -1;
    // With the link gone, GetSide answers 0 again.
    m_linkedActor = nullptr;
    CVeskModuleStatusAnimal::Term();
}

// Besides the inherited gauges this runs a countdown that guards m_timerValue. The value lives
// only while time is left and growA is true: a timer of 2.0 with a step of 3.0 is held at 0.0 and
// clears the value, and a call with growA false clears both at once, however much time was left.
void CVeskModuleStatusVehicle::AdvanceGauges(float step, bool growA, bool growB) {
    CVeskModuleStatusAnimal::AdvanceGauges(step, growA, growB);
    m_timer = std::fmax(0.0f, m_timer - step);
    if (m_timer <= 0.0f || !growA) {
        m_timer = 0.0f;
        m_timerValue = 0;
    }
}

// A vehicle has no side of its own and answers with the side of the linked actor, or 0 when there
// is none or its status is not of a unit kind. A linked clone, whose kind lies above 23, therefore
// also gives 0.
std::int32_t CVeskModuleStatusVehicle::GetSide() const {
    if (m_linkedActor == nullptr) return 0;
    const CVeskModuleStatusBase* status = m_linkedActor->GetStatusModule();
    // Only the unit kinds 0-23 carry the unit status module that knows a side.
    if (status == nullptr || status->GetKind() < 0 || status->GetKind() > 23) return 0;
    // The cast checks nothing at run time; the kind test above is what makes it valid.
    return static_cast<const CVeskModuleStatusUnitCommon*>(status)->GetSide();
}

void CVeskModuleStatusArms::Init() {
    CVeskStatusUnitAnimalBase::Init();
    // Bit 0 marks kind 10. It is added to the flags already there, and Term clears the whole word.
    if (m_kind == 10) m_kindFlags |= 1u;
}

void CVeskModuleStatusArms::Term() {
    m_variantFlags = 0;
    m_variant = -1;
    m_kindFlags = 0;
    m_word = 0;
    CVeskStatusUnitAnimalBase::Term();
}

// --- clones ---

void CVeskModuleStatusCloneUnit::SetCloneValues(std::uint64_t source, std::int32_t a, std::int32_t b, float c,
                                                std::int32_t side) {
    // The request names its source by handle, so a source freed meanwhile never
    // resolves to the next actor of that id.
    m_source = static_cast<ActorHandle>(source);
    m_cloneValueA = a;
    m_cloneValueB = b;
    m_cloneValueC = c;
    // Only 0 and 1 act as an override in GetSide; with another value the clone follows its source.
    m_sideOverride = side;
}

// The handle is resolved anew on each call and the pointer is not kept, so the getters below
// switch to their fallback values as soon as the source is gone.
CVeskModuleStatusBase* CVeskModuleStatusCloneUnit::ResolveSource() const {
    CVeskDataBase* source = ResolveActorHandle(m_source);
    return source != nullptr ? source->GetStatusModule() : nullptr;
}

// Takes over the source's variant and raises the state bits from what the world says of the
// source's unit. SetCloneValues has to come first: without a source that resolves, the variant
// becomes -1 and none of these bits is raised.
void CVeskModuleStatusCloneUnit::Init() {
    ResetModelResources();
    CVeskModuleStatusBase* source = ResolveSource();
    const IActionWorld& world = GetActionWorld();
    const std::int32_t sourceId = source != nullptr ? source->GetId() : -1;
    // The range test stands before the cast because an id of -1 would turn into a huge unsigned
    // index. The later world questions about the source all depend on this flag.
    const bool hasArmy = sourceId >= 0 && sourceId < 316 &&
                         world.GetArmySlotOfUnit(static_cast<std::uint32_t>(sourceId)) < kNoArmySlot;
    if (hasArmy && world.IsUnitPlayerControlled(static_cast<std::uint32_t>(sourceId))) {
        SetState(actorstate::kPlayerControlled);
    }
    // The variant must be set before the availability test below, which asks for the model of
    // exactly this variant.
    m_modelVariant = source != nullptr ? source->GetModelVariant() : -1;
    ResetGaugeA();
    CUnitKey sourceKey;
    if (hasArmy && world.GetUnitKeyOfUnit(static_cast<std::uint32_t>(sourceId), &sourceKey) &&
        !world.IsModelResourceAvailable(sourceKey, m_modelVariant)) {
        SetState(actorstate::kModelMissingMask);
    }
    if (hasArmy) {
        if (world.IsUnitCharacter(static_cast<std::uint32_t>(sourceId))) SetState(actorstate::kMonster);
        if (world.IsUnitPartyMember(static_cast<std::uint32_t>(sourceId))) SetState(actorstate::kPartyMember);
    }
}

// Dropping the handle turns the getters that go through the source back to their answers for no
// source.
void CVeskModuleStatusCloneUnit::Term() {
    RunUnitTerm();
    m_source = kNoActorHandle;
    m_cloneValueA = -1;
}

// The ids are passed through and not stored, so a model change on the source shows in the clone at
// the next call. When the source is itself a clone, the question travels on to that clone's
// source.
std::int32_t CVeskModuleStatusCloneUnit::GetModelResourceId() const {
    const CVeskModuleStatusBase* source = ResolveSource();
    return source != nullptr ? source->GetModelResourceId() : -1;
}
std::int32_t CVeskModuleStatusCloneUnit::GetPartResourceId(std::int32_t index) const {
    const CVeskModuleStatusBase* source = ResolveSource();
    return source != nullptr ? source->GetPartResourceId(index) : -1;
}
std::int32_t CVeskModuleStatusCloneUnit::GetSubModelId() const {
    const CVeskModuleStatusBase* source = ResolveSource();
    return source != nullptr ? source->GetSubModelId() : -1;
}
// Without a source the shape is type 0 with radius, height and depth 0.
std::int32_t CVeskModuleStatusCloneUnit::GetShapeType() const {
    const CVeskModuleStatusBase* source = ResolveSource();
    return source != nullptr ? source->GetShapeType() : 0;
}
float CVeskModuleStatusCloneUnit::GetShapeRadius() const {
    const CVeskModuleStatusBase* source = ResolveSource();
    return source != nullptr ? source->GetShapeRadius() : 0.0f;
}
float CVeskModuleStatusCloneUnit::GetShapeHeight() const {
    const CVeskModuleStatusBase* source = ResolveSource();
    return source != nullptr ? source->GetShapeHeight() : 0.0f;
}
float CVeskModuleStatusCloneUnit::GetShapeDepth() const {
    const CVeskModuleStatusBase* source = ResolveSource();
    return source != nullptr ? source->GetShapeDepth() : 0.0f;
}
const CVeskModuleStatusUnitCommon* CVeskModuleStatusCloneUnit::ResolveUnitSource() const {
    const CVeskModuleStatusBase* source = ResolveSource();
    // Units and clones (kinds 0..33 but 24) all carry the unit status.
    const std::int32_t kind = source != nullptr ? source->GetKind() : -1;
    // A missing source has kind -1 here, so this one test also covers null.
    if (kind < 0 || kind > 33 || kind == 24) return nullptr;
    return static_cast<const CVeskModuleStatusUnitCommon*>(source);
}
// The override wins, then the source's side, then 2 for neither. For example, an override of -1
// with a source on side 1 gives 1, and gives 2 once that source is freed.
std::int32_t CVeskModuleStatusCloneUnit::GetSide() const {
    if (m_sideOverride >= 0 && m_sideOverride < 2) return m_sideOverride;
    const CVeskModuleStatusUnitCommon* source = ResolveUnitSource();
    return source != nullptr ? source->GetSide() : 2;
}
bool CVeskModuleStatusCloneUnit::IsWeaponHidden() const {
    const CVeskModuleStatusUnitCommon* source = ResolveUnitSource();
    return source != nullptr && source->IsWeaponHidden();
}
bool CVeskModuleStatusCloneUnit::IsTalking() const {
    const CVeskModuleStatusUnitCommon* source = ResolveUnitSource();
    return source != nullptr && source->IsTalking();
}
// This reads the height stored on the source; the clone's own stored field is not consulted.
float CVeskModuleStatusCloneUnit::GetStoredHeightfieldHeight() const {
    const CVeskModuleStatusUnitCommon* source = ResolveUnitSource();
    return source != nullptr ? source->GetStoredHeightfieldHeight() : 0.0f;
}
// 160 is also the value a unit holds while no area is found, so callers need no extra case for a
// lost source.
std::uint32_t CVeskModuleStatusCloneUnit::GetAreaIndex() const {
    const CVeskModuleStatusUnitCommon* source = ResolveUnitSource();
    return source != nullptr ? source->GetAreaIndex() : 160u;
}

// The order matters: the base Init judges the missing model by the source's variant, and
// ApplyModelResources still runs with that variant. Only then do the variant and scale go to 0 and
// 100; resetting earlier would change what both steps see.
void CVeskModuleStatusCloneUnitMotionPair::Init() {
    CVeskModuleStatusCloneUnit::Init();
    ApplyModelResources();
    ResetModelVariant();
    ResetScalePercent();
}
void CVeskModuleStatusCloneUnitMotionPair::Term() {
    CVeskModuleStatusCloneUnit::Term();
    m_resourceId = -1;
}

// Keeps the same order as the motion pair above, for the same reason.
void CVeskModuleStatusCloneUnitMotionPairParts::Init() {
    CVeskModuleStatusCloneUnit::Init();
    ApplyModelResources();
    ResetModelVariant();
    ResetScalePercent();
}
void CVeskModuleStatusCloneUnitMotionPairParts::Term() {
    CVeskModuleStatusCloneUnit::Term();
    m_parts.Reset();
}

// --- items, objects, weapons, after-images ---

float CVeskModuleStatusItem::GetShapeHeight() const {
    CRewardManager* rewards = CRewardManager::GetInstance();
    // An index of 255 or more stands for no item, and the manager is not asked for it.
    const CRewardItem* item = m_itemIndex < 255 && rewards != nullptr ? rewards->GetItem(m_itemIndex) : nullptr;
    // An item that is not found takes word 248, like an item of a kind other than 17.
    return FieldCommonWord(item != nullptr && item->kind == 17 ? 249u : 248u);
}

std::int32_t CVeskModuleStatusItem::GetItemModelId() const {
    CRewardManager* rewards = CRewardManager::GetInstance();
    const CRewardItem* item = m_itemIndex < 255 && rewards != nullptr ? rewards->GetItem(m_itemIndex) : nullptr;
    return item != nullptr ? item->dropLook : -1;
}

void CVeskModuleStatusItem::Term() {
    // Releasing the linked reward item comes with the reward manager.
    m_itemValue = -1;
    ResetBase();
}

// BindOwnerActor has to run first, because the owner is looked up here. Without a live owner of
// kind 0 to 23 the unit key stays as it was.
void CVeskModuleStatusObject::Init() {
    const CVeskDataBase* owner = ResolveOwnerActor();
    if (owner == nullptr) return;
    const CVeskModuleStatusBase* status = owner->GetStatusModule();
    if (status->GetKind() >= 0 && status->GetKind() <= 23) {
        // The key is copied, so it remains readable after the owner has been freed.
        m_ownerUnitKey = static_cast<const CVeskModuleStatusUnitCommon*>(status)->m_unitKey;
    }
}

void CVeskModuleStatusObject::Term() {
    m_weaponModelId = -1;
    m_statusValueB = -1;
    m_owner = kNoActorHandle;
    m_ownerActor = nullptr;
    m_statusValueC = m_statusValueD = -1;
    m_linkedTarget = kNoActorHandle;
    m_linkedTargetActor = nullptr;
    // The origin is what HasValidTargetPoint takes as no point.
    m_targetPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    m_modelVariant = 0;
    m_statusPointer = 0;
    m_ownerUnitKey = {0xFFFF, 0xFF, 0xFF};
    m_statusSwitch = -1;
    m_statusWord = 0xFFFF;
    m_armySlot = 536;
    m_collisionObjectId = 0xFFFF;
    m_weaponPartIndex = -1;
    m_objectValueA = -1;
    m_objectValueB = -1;
    ResetBase();
}

// The shape and scale come from the actor's action module, which must exist once m_actor is set.
// Without an actor the answers are type 0, 10.0 for the three sizes and 100 percent.
std::int32_t CVeskModuleStatusObject::GetShapeType() const {
    return m_actor != nullptr ? m_actor->GetActionModule()->GetShapeType() : 0;
}
float CVeskModuleStatusObject::GetShapeRadius() const {
    return m_actor != nullptr ? m_actor->GetActionModule()->GetShapeRadius() : 10.0f;
}
float CVeskModuleStatusObject::GetShapeHeight() const {
    return m_actor != nullptr ? m_actor->GetActionModule()->GetShapeHeight() : 10.0f;
}
float CVeskModuleStatusObject::GetShapeDepth() const {
    return m_actor != nullptr ? m_actor->GetActionModule()->GetShapeDepth() : 10.0f;
}
std::int32_t CVeskModuleStatusObject::GetScalePercent() const {
    return m_actor != nullptr ? m_actor->GetActionModule()->GetScalePercent() : 100;
}

// Pointer and handle must be set together: the handle proves that the pointer may still be read.
void CVeskModuleStatusObject::BindOwnerActor(CVeskDataBase* actor) {
    m_ownerActor = actor;
    m_owner = MakeActorHandle(actor);
}
bool CVeskModuleStatusObject::IsOwnerActorAlive() const {
    // The generation is asked first: the pointer is read only while its actor has not
    // been freed since.
    return m_ownerActor != nullptr && IsActorGenerationCurrent(m_owner) &&
           !m_ownerActor->GetStatusModule()->TestState(actorstate::kRemoved);
}
CVeskDataBase* CVeskModuleStatusObject::ResolveOwnerActor() const { return IsOwnerActorAlive() ? m_ownerActor : nullptr; }
void CVeskModuleStatusObject::SetLinkedTarget(CVeskDataBase* actor) {
    m_linkedTargetActor = actor;
    m_linkedTarget = MakeActorHandle(actor);
}
// Clears the handle and the pointer together when the target no longer resolves. Unlike the owner,
// which is tested on each lookup, m_linkedTargetActor can be out of date until this has run.
void CVeskModuleStatusObject::ValidateLinkedTarget() {
    if (ResolveActorHandle(m_linkedTarget) == nullptr) {
        m_linkedTarget = kNoActorHandle;
        m_linkedTargetActor = nullptr;
    }
}
// A point exactly at the origin counts as not set. Otherwise x and z must lie from 0 up to but not
// including 64000, and y has only the lower bound: (0, 0, 5) is valid, (64000, 0, 5) is not.
bool CVeskModuleStatusObject::HasValidTargetPoint() const {
    const Vector4& p = m_targetPoint;
    if (p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) return false;
    return p.x >= 0.0f && p.x < 64000.0f && p.z >= 0.0f && p.z < 64000.0f && p.y >= 0.0f;
}

MotionHolder CVeskModuleStatusObject::GetModelObjectMotion() const {
    if (m_statusPointer == 0) return nullptr;
    return reinterpret_cast<MotionHolder>(static_cast<std::uintptr_t>(m_statusPointer));
}

void CVeskModuleStatusWeaponCommon::SetOwner(const CVeskDataBase* owner) { m_owner = MakeActorHandle(owner); }

// Finds the weapon's model through a chain of tables: set, part of the set, then either the
// wearer's weapon or the weapon record. A link that is missing ends the search and leaves the
// model id as it was.
void CVeskModuleStatusWeaponCommon::Init() {
    // The parts kinds and kind 46 get their model elsewhere.
    constexpr std::uint64_t kWeaponInitSkipKinds = 0x5C2A48ACC152ull;
    // Each bit of the mask stands for one kind; shifting by 46 brings a 1 to the bottom, so kind
    // 46 returns here. The range test comes first because a shift by a negative count or by 64 and
    // more is undefined.
    if (m_kind >= 0 && m_kind < 64 && ((kWeaponInitSkipKinds >> m_kind) & 1u) != 0) return;
    const CAllBukataData* sets = CAllBukataData::GetInstance();
    const CBukataData* set = sets != nullptr ? sets->GetById(static_cast<std::int32_t>(m_bukataId)) : nullptr;
    // A set id above 254 is an empty record, and a set has entries 0 to 3.
    if (set == nullptr || set->id > 254 || m_bukataEntry < 0 || m_bukataEntry > 3) return;
    const std::uint8_t partsId = set->GetPartId(static_cast<std::uint32_t>(m_bukataEntry));
    const CAllBukataPartsData* partsTable = CAllBukataPartsData::GetInstance();
    const CBukataPartsData* parts =
        partsId != 255 && partsTable != nullptr ? partsTable->GetById(static_cast<std::int32_t>(partsId)) : nullptr;
    if (parts == nullptr || parts->id == 255) return;
    if ((parts->flags & CBukataPartsData::kWearerModel) != 0) {
        // SetOwner must have been called before Init for this branch to find the wearer.
        const CVeskDataBase* owner = ResolveActorHandle(m_owner);
        const CVeskModuleStatusBase* status = owner != nullptr ? owner->GetStatusModule() : nullptr;
        if (status == nullptr || status->GetKind() < 0 || status->GetKind() >= 24) return;
        std::int32_t model = -1;
        if (GetActionWorld().GetUnitWeaponModel(static_cast<const CVeskModuleStatusUnitCommon*>(status)->m_unitKey,
                                                &model)) {
            SetWeaponModelId(model);
        }
        // There is no fallback to the weapon table when the wearer's model is not found.
        return;
    }
    const CAllWeaponFixData* weapons = CAllWeaponFixData::GetInstance();
    const CWeaponFixData* weapon = weapons != nullptr ? weapons->GetById(m_weaponFixId) : nullptr;
    // The id is read as signed, so 0xFFFF becomes -1 and is refused along with ids above 199.
    if (weapon == nullptr || static_cast<std::int16_t>(weapon->id) < 0 || static_cast<std::int16_t>(weapon->id) > 199) {
        return;
    }
    // Only the four model words exist: a model index of 4 or more names none.
    if (parts->modelIndex < 4) SetWeaponModelId(static_cast<std::int16_t>(weapon->modelIds[parts->modelIndex]));
}

void CVeskModuleStatusWeaponCommon::Term() {
    ResetWeaponModel();
    m_weaponFixId = -1;
    m_attachId = -1;
    m_owner = kNoActorHandle;
    ResetBase();
}

void CVeskModuleStatusFadeCommon::Term() {
    m_modelVariant = -1;
    ResetBase();
}

// The after-image's own kind, not the source's, decides between six part ids and one model id.
// Only ids and the variant are copied, so the source may go away afterwards.
void CVeskModuleStatusFadeCommon::CopyModelFrom(const CVeskModuleStatusBase& source) {
    if (IsPartsKind(m_kind)) {
        for (std::int32_t i = 0; i < 6; ++i) SetPartResourceId(i, source.GetPartResourceId(i));
    } else {
        SetModelResourceId(source.GetModelResourceId());
    }
    m_modelVariant = source.GetModelVariant();
}

// --- crowds and markers ---

namespace {
// The crowd's unit-type key; false while the crowd has no type.
bool MobUnitKey(std::int32_t crowdTypeId, CUnitKey* key) {
    // On false the key is left untouched, so callers must test the result before using it.
    if (crowdTypeId < 0) return false;
    *key = CUnitKey::Make(static_cast<std::uint16_t>(crowdTypeId & 0xFFFF), CUnitKey::kEnemyMonster, 255);
    return true;
}
} // namespace

std::int32_t CVeskModuleStatusMob::GetCrowdModelId() const {
    CUnitKey key;
    return MobUnitKey(m_crowdTypeId, &key) ? GetActionWorld().GetCostumeValue(key) : -1;
}

std::int32_t CVeskModuleStatusMob::GetPartResourceId(std::int32_t index) const {
    CUnitKey key;
    if (index < 0 || index > 5 || !MobUnitKey(m_crowdTypeId, &key)) return -1;
    // Index 0 is the crowd's model and indices 1 to 5 ask for key parts 0 to 4, so index 3 reads
    // part 2.
    return index == 0 ? GetCrowdModelId() : GetActionWorld().GetKeyPartId(key, static_cast<std::uint32_t>(index - 1));
}

std::int32_t CVeskModuleStatusMob::GetMotionSetId() const {
    CUnitKey key;
    return MobUnitKey(m_crowdTypeId, &key) ? GetActionWorld().GetMotionCategory(key) : -1;
}

Vector4 CVeskModuleStatusMob::GetJointPosition(std::int32_t index) const {
    // Both limits are tested: m_jointCount for the joints in use and kJoints for the size of the
    // array.
    if (index < 0 || index >= m_jointCount || index >= kJoints) return {0.0f, 0.0f, 0.0f, 1.0f};
    return m_joints[index];
}

// Copies the crowd's state from the world, with the actor id less kFirstId as the crowd index 0 to
// 255. If the world has no such crowd, the earlier values stay. With copyCounts false the type and
// joint count are kept and only the positions, center and direction follow, so one call with true
// has to come first for joints to be read.
void CVeskModuleStatusMob::Refresh(bool copyCounts) {
    const std::int32_t index = m_id - kFirstId;
    if (index < 0 || index > 255) return;
    const IActionWorld& world = GetActionWorld();
    IActionWorld::SMobState mob;
    if (!world.GetMob(static_cast<std::uint32_t>(index), &mob)) return;
    if (copyCounts) {
        // The clamp keeps the loop below inside m_joints: a count of -1 becomes 0, and one above
        // kJoints becomes kJoints.
        m_jointCount = mob.jointCount < 0 ? 0 : (mob.jointCount > kJoints ? kJoints : mob.jointCount);
        m_crowdTypeId = mob.crowdTypeId;
    }
    for (std::int32_t i = 0; i < m_jointCount; ++i) {
        m_joints[i] = world.GetMobJoint(static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(i));
    }
    m_center = mob.center;
    m_crowdValue = mob.direction;
}

void CVeskModuleStatusCursor::Term() {
    m_cursorModelId = -1;
    m_targetPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    m_facingPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    ResetBase();
}
