/*
 * Keeps the battle's collision shapes in a fixed table of slots and turns the engine world's pair
 * callbacks into hit reports. The Register functions build a shape and hand it to AddObject, whose
 * slot index is the id that the other free functions take. Update empties the removal queue before
 * stepping the engine world. For a pair, the filter picks contact, overlap or drop from the group
 * bits, and the hit report then sends results to the stage hooks or the action code. The free
 * functions share one global world and its lock, so CreateBattleCollisionWorld has to run before
 * anything is registered.
 */
#include "game/battle/BattleCollisionWorld.h"

#include <cmath>
#include <new>

#include "engine/collision/ShapeOps.h"
#include "engine/core/CriticalSection.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionPairRecords.h"
#include "engine/physics/CollisionQueryRecords.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/PhysicsBody.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionEntryPoints.h"
#include "game/battle/BattlePhysics.h"
#include "source/system/EngineLock.h"
#include "source/system/LogFile.h"

namespace {

constexpr float kCastNearZero = 1.1920929e-5f;
// Absolute difference allowed per component when CastRay matches a cached ray; lengths 100 and
// 100.001 match, 100 and 100.002 do not.
constexpr float kCastCacheTolerance = 0.0011920929f;
// Covers groups 0 to 15.
constexpr std::uint64_t kAllGroups = 0xFFFF;
// Init registers and Term unregisters under this same value; the two must stay in step.
constexpr std::uint16_t kWorldCallbackId = 0;
constexpr std::uint64_t kGroupsC = 0xC01;  // groups 0, 10 and 11

CBattleCollisionWorld* g_battleCollision = nullptr;
// Any hook may be null, so each use tests its pointer first.
SBattleCollisionStageHooks g_stageHooks;

// Group 10 stands for groups 0 and 1 together.
std::uint64_t RuleGroups(std::uint64_t field) {
    // Clears bit 10 and sets bits 0 and 1, so 0x400 becomes 0x3 and 0x408 becomes 0xB. Rule tests
    // written for group 0 or group 1 then match a group 10 object without naming it.
    return (field & 0x400) != 0 ? ((field & ~std::uint64_t{0x400}) | 3) : field;
}
bool In(std::uint64_t field, std::uint64_t set) { return (field & set) != 0; }

// Index of the lowest set bit: 0x18 gives 3. Zero has to return early with -1, because the shift
// loop would never find a set bit.
std::int32_t LowestGroup(std::uint64_t field) {
    if (field == 0) return -1;
    std::int32_t index = 0;
    while ((field & 1) == 0) {
        field >>= 1;
        ++index;
    }
    return index;
}

// The tag holds the slot id and a caller's value together, so both are written in one step under
// the object's word lock.
void WriteTag(fzgl::CCollisionShape* object, std::uint16_t id, std::uint16_t value) {
    object->LockWords();
    object->SetTag(id, value);
    object->UnlockWords();
}

void WriteGroupField(fzgl::CCollisionShape* object, std::uint64_t field) {
    object->SetCategoryBits(field);
}

// Solid is the default: without an active stage or without the hook, the slot blocks. The hook
// alone can make a character passable.
bool StageSlotBlocks(std::uint16_t slot) {
    if (!IsStageWorldActive() || g_stageHooks.isCharacterSolid == nullptr) return true;
    return g_stageHooks.isCharacterSolid(slot);
}

// Rejects NaN in x, y or z; w is not looked at, and an infinite component passes.
bool FiniteVector3(const Vector4& v) { return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z); }
bool Near(float a, float b) { return std::fabs(a - b) <= kCastCacheTolerance; }

}  // namespace

// Returns -1 to drop the pair, 0 for an overlap test and 1 for a contact test. The first matching
// rule wins, so the order matters for objects that carry several group bits. The filter calls this
// for a candidate pair, and the rules have to cover both orders of A and B.
std::int32_t BattleCollisionPairResponse(const fzgl::CCollisionShape& objectA, const fzgl::CCollisionShape& objectB) {
    const std::uint64_t a = RuleGroups(objectA.m_categoryBits);
    const std::uint64_t b = RuleGroups(objectB.m_categoryBits);
    constexpr std::int32_t kDrop = -1, kOverlap = 0, kContact = 1;
    if (In(a, kGroupsC) && In(b, kGroupsC)) return kContact;
    // Covers groups 1 and 5 against group 5, but not 1 against 1, which falls through to a drop. A
    // group 10 object reaches this rule too: 0x400 becomes 0x3, and bit 1 matches 0x22.
    if ((In(a, 0x22) && In(b, 0x20)) || (In(a, 0x20) && In(b, 0x02))) {
        return CanActorsCollide(objectA.GetTagValue(), objectB.GetTagValue()) ? kOverlap : kDrop;
    }
    if ((In(a, 0x08) && In(b, 0x20)) || (In(a, 0x20) && In(b, 0x08))) return kContact;
    if ((In(a, kGroupsC) && In(b, 0x80)) || (In(a, 0x80) && In(b, kGroupsC))) return kOverlap;
    // Groups 0 and 12 against groups 3 and 4. The tag value of the group 3 or 4 side is the stage
    // slot that is asked whether it blocks.
    if (In(a, 0x1001) && In(b, 0x18)) return StageSlotBlocks(objectB.GetTagValue()) ? kContact : kOverlap;
    if (In(a, 0x18) && In(b, 0x1001)) {
        if (StageSlotBlocks(objectA.GetTagValue())) return kContact;
        // A passable group 4 object stays as an overlap because ReportOverlap has a notification
        // for it; ReportOverlap has none for group 3 against these groups.
        return In(a, 0x10) ? kOverlap : kDrop;
    }
    if ((In(a, 0x20) && In(b, 0x10)) || (In(a, 0x10) && In(b, 0x20))) return kOverlap;
    if (In(a, 0x100) && In(b, 0x100)) return kContact;
    if (In(a, 0x80) && In(b, 0x80)) return kContact;
    if (In(a, 0x80) && In(b, 0x18)) return StageSlotBlocks(objectB.GetTagValue()) ? kContact : kOverlap;
    if (In(a, 0x18) && In(b, 0x80)) {
        if (StageSlotBlocks(objectA.GetTagValue())) return kContact;
        return In(a, 0x10) ? kOverlap : kDrop;
    }
    // These pairs are detected but never pushed apart as contacts; whatever matches no rule at all
    // is dropped.
    const bool overlap = (In(a, kGroupsC) && In(b, 0x200)) || (In(a, 0x200) && In(b, kGroupsC)) ||
                         (In(a, kGroupsC) && In(b, 0x2000)) || (In(a, 0x2000) && In(b, kGroupsC)) ||
                         (In(a, 0x4000) && In(b, 0x4000)) || (In(a, 0x08) && In(b, 0x8000)) ||
                         (In(a, 0x8000) && In(b, 0x08)) || (In(a, kGroupsC) && In(b, 0x8000)) ||
                         (In(a, 0x8000) && In(b, kGroupsC));
    return overlap ? kOverlap : kDrop;
}

namespace {

// What a report says about one object of the pair; Report flattens two of these into six integers.
struct HitSide {
    std::int32_t tag;
    std::int32_t id;
    std::int32_t group;
};

// Takes the group from the raw bits, not from RuleGroups, so that index 10 survives for Passed to
// map.
HitSide SideOf(const fzgl::CCollisionShape& object) {
    return {object.GetTagValue(), object.GetTagObjectId(), LowestGroup(object.m_categoryBits)};
}

// A group index 10 is passed as `as` (0 normalised, 1 in the 1-and-5 rule, or kept).
std::int32_t Passed(std::int32_t group, std::int32_t as) { return group == 10 ? as : group; }
// Mapping 10 to 10 leaves the group index unchanged.
constexpr std::int32_t kKeepGroup = 10;

// Sends tag, id and group of both sides, x first, to the stage hook, or to ReportCollisionContact
// when no hook is set. With tenAs 0, a group 10 object with tag 2 and id 7 is sent as 2, 7, 0. The
// array lives on this stack frame, so a receiver must copy what it wants to keep. Overlaps pass a
// null vector.
void Report(const HitSide& x, const HitSide& y, std::int32_t tenAs, const Vector4* vector) {
    const std::int32_t values[6] = {x.tag, x.id, Passed(x.group, tenAs), y.tag, y.id, Passed(y.group, tenAs)};
    if (g_stageHooks.reportHit != nullptr) {
        g_stageHooks.reportHit(values, vector);
    } else {
        ReportCollisionContact(values, vector);
    }
}

// Unlike Report, this has no fallback: without the hook the notification is dropped. The tag value
// is narrowed to 16 bits to serve as the slot.
void NotifyAt(std::int32_t slot, std::int32_t otherId, std::int32_t otherGroup, const Vector4& vector) {
    if (g_stageHooks.notifyHitAt != nullptr) {
        g_stageHooks.notifyHitAt(std::uint16_t(slot), std::uint32_t(otherId), otherGroup, vector);
    }
}

// The else-if chain picks at most one report for the pair, from bits already widened by
// RuleGroups. Overlaps carry no contact points, so notifications get a zero vector.
void ReportOverlap(std::uint64_t a, std::uint64_t b, const HitSide& sa, const HitSide& sb) {
    const Vector4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    if ((In(a, 0x02) && In(b, 0x20)) || (In(a, 0x20) && In(b, 0x02))) {
        // Here group 10 matched through its group 1 half, so it is reported as 1; in the rules on
        // groups 0, 10 and 11 it is reported as 0.
        Report(sa, sb, 1, nullptr);
    } else if ((In(a, kGroupsC) && In(b, 0x80)) || (In(a, 0x80) && In(b, kGroupsC))) {
        Report(sa, sb, 0, nullptr);
    } else if (In(a, 0x20) && In(b, 0x20)) {
        Report(sa, sb, kKeepGroup, nullptr);
    } else if (In(a, 0x10) && In(b, 0x20)) {
        // The group 4 side is told who touched it, and the group 5 side is marked as hit; the next
        // branch is the same with the sides swapped.
        if (g_stageHooks.notifyHit != nullptr) g_stageHooks.notifyHit(std::uint16_t(sa.tag), sb.id, sb.group);
        if (g_stageHooks.markActorHit != nullptr) g_stageHooks.markActorHit(std::uint16_t(sb.tag));
    } else if (In(a, 0x20) && In(b, 0x10)) {
        if (g_stageHooks.notifyHit != nullptr) g_stageHooks.notifyHit(std::uint16_t(sb.tag), sa.id, sa.group);
        if (g_stageHooks.markActorHit != nullptr) g_stageHooks.markActorHit(std::uint16_t(sa.tag));
    } else if ((In(a, 0x08) && In(b, 0x20)) || (In(a, 0x20) && In(b, 0x08))) {
        Report(sa, sb, kKeepGroup, nullptr);
    } else if (In(a, kGroupsC) && In(b, 0x10)) {
        NotifyAt(sb.tag, sa.id, Passed(sa.group, 0), zero);
    } else if (In(a, 0x10) && In(b, kGroupsC)) {
        NotifyAt(sa.tag, sb.id, Passed(sb.group, 0), zero);
    } else if (In(a, 0x80) && In(b, 0x10)) {
        NotifyAt(sb.tag, sa.id, sa.group, zero);
    } else if (In(a, 0x10) && In(b, 0x80)) {
        NotifyAt(sa.tag, sb.id, sb.group, zero);
    }
    const auto either = [&](std::uint64_t x, std::uint64_t y) {
        return (In(a, x) && In(b, y)) || (In(a, y) && In(b, x));
    };
    // These tests stand outside the chain and are independent, so a pair whose objects carry
    // several group bits can be reported more than once.
    if (either(kGroupsC, 0x200)) Report(sa, sb, 0, nullptr);
    if (either(kGroupsC, 0x2000)) Report(sa, sb, 0, nullptr);
    if (In(a, 0x4000) && In(b, 0x4000)) Report(sa, sb, 0, nullptr);
    if (either(0x08, 0x8000)) Report(sa, sb, 0, nullptr);
    if (either(kGroupsC, 0x8000)) Report(sa, sb, 0, nullptr);
}

void ReportContact(std::uint64_t a, std::uint64_t b, const HitSide& sa, const HitSide& sb,
                   const fzgl::S_CE_BNP_OUTPUT& out) {
    // Runs from A's contact point to B's: points (0,0,0) and (0,2,0) give (0,2,0) here and
    // (0,-2,0) in the reverse vector. The w is carried over from the end point, not subtracted.
    const Vector4 ab{out.pointB.x - out.pointA.x, out.pointB.y - out.pointA.y, out.pointB.z - out.pointA.z,
                     out.pointB.w};
    const Vector4 ba{out.pointA.x - out.pointB.x, out.pointA.y - out.pointB.y, out.pointA.z - out.pointB.z,
                     out.pointA.w};
    // Rules 2 and 3, and their unnormalised forms against group 7.
    const auto stageFirstB = [&](std::int32_t tenAs) {
        // The group 3 or 4 object is B here and A in the other lambda. With ab used here and ba
        // there, the vector runs from the other object's point to that object's point in both
        // cases. The report still lists A first.
        Report(sa, sb, tenAs, &ab);
        if (In(b, 0x10)) NotifyAt(sb.tag, sa.id, sa.group, ab);
    };
    const auto stageFirstA = [&](std::int32_t tenAs) {
        Report(sa, sb, tenAs, &ba);
        if (In(a, 0x10)) NotifyAt(sa.tag, sb.id, sb.group, ba);
    };
    // The branches follow the contact rules of BattleCollisionPairResponse; a new contact rule
    // there needs a branch here, or its hits go unreported.
    if (In(a, kGroupsC) && In(b, kGroupsC)) {
        Report(sa, sb, 0, &ab);
    } else if (In(a, 0x1001) && In(b, 0x18)) {
        stageFirstB(0);
    } else if (In(a, 0x18) && In(b, 0x1001)) {
        stageFirstA(0);
    } else if ((In(a, 0x08) && In(b, 0x20)) || (In(a, 0x20) && In(b, 0x08)) || (In(a, 0x100) && In(b, 0x100)) ||
               (In(a, 0x80) && In(b, 0x80))) {
        Report(sa, sb, kKeepGroup, &ab);
    } else if (In(a, 0x80) && In(b, 0x18)) {
        stageFirstB(kKeepGroup);
    } else if (In(a, 0x18) && In(b, 0x80)) {
        stageFirstA(kKeepGroup);
    }
}

// Yields the context only while the battle world exists, which makes registration fail early
// before creation and after destruction.
fzgl::CCollisionContext* BattleSystem() {
    return g_battleCollision != nullptr ? fzgl::CCollisionContext::Get() : nullptr;
}

// The collision system's shape pool has no lock of its own: shapes of this world are
// made and released under the world's lock.
template <typename Create>
std::uint32_t CreateAndAdd(Create create, std::uint32_t group, std::uint32_t mode) {
    CBattleCollisionWorld* world = g_battleCollision;
    fzgl::CCollisionContext* system = BattleSystem();
    if (world == nullptr || system == nullptr) return kBattleCollisionNone;
    // Held from creation to the end of AddObject, which takes the lock again, so the lock has to
    // be re-entrant.
    world->Lock();
    fzgl::CCollisionShape* object = create(system);
    // AddObject takes over the new reference and releases it when it cannot add the object, so
    // nothing is left to free here.
    const std::uint32_t id = object != nullptr ? world->AddObject(object, group, mode) : kBattleCollisionNone;
    world->Unlock();
    return id;
}

// The pointer is borrowed: no reference is added, and it is valid until the slot is released.
fzgl::CCollisionShape* ObjectOf(std::uint32_t id) {
    return g_battleCollision != nullptr ? g_battleCollision->GetObject(id) : nullptr;
}

}  // namespace

// The own lock is ready from construction on, so Lock works before Init has created the engine
// lock.
CBattleCollisionWorld::CBattleCollisionWorld()
    : m_pairFilter(&BattleCollisionPairFilter), m_hitReport(&BattleCollisionHitReport) {
    for (std::uint32_t& entry : m_removalQueue) entry = kBattleCollisionNone;
    ResetRayCache();
    m_ownLock.Initialize();
}

CBattleCollisionWorld::~CBattleCollisionWorld() {
    // Term still locks while it removes objects, so the own lock must outlive it.
    Term();
    m_ownLock.Delete();
}

// Uses the engine lock when there is one and the own lock otherwise. Init and Term change
// m_lockObject, so neither may run while the lock is held: Unlock would then leave a different
// lock from the one entered.
void CBattleCollisionWorld::Lock() {
    if (m_lockObject != nullptr) {
        EnterEngineLock(m_lockObject);
    } else {
        m_ownLock.Enter();
    }
}

void CBattleCollisionWorld::Unlock() {
    if (m_lockObject != nullptr) {
        LeaveEngineLock(m_lockObject);
    } else {
        m_ownLock.Leave();
    }
}

bool CBattleCollisionWorld::Init(fzgl::CCollisionWorld* engineWorld) {
    // Drops the objects, callbacks and references of an earlier Init, so Init can be called again.
    Term();
    m_lockObject = CreateEngineLock();
    m_system = fzgl::CCollisionContext::Get();
    if (m_system == nullptr || engineWorld == nullptr) return false;
    // This reference keeps the engine world alive until Term releases it.
    fzgl::AddRefLocked(engineWorld);
    m_engineWorld = engineWorld;
    // Id 0 replaces the world's accept-all filter; both callbacks see only pairs whose
    // objects carry bit 0, which registration sets.
    return m_engineWorld->RegisterCallback(kWorldCallbackId, 0, fzgl::kCallbackBoth, &m_pairFilter) &&
           m_engineWorld->RegisterCallback(kWorldCallbackId, 1, fzgl::kCallbackBoth, &m_hitReport);
}

// Objects go first, while the lock and the engine world are still there to remove them with. Each
// pointer is tested and cleared, so a second call finds nothing left to release.
void CBattleCollisionWorld::Term() {
    RemoveAllObjects();
    if (m_engineWorld != nullptr) {
        // The engine world outlives this one: it must not call into a freed world.
        m_engineWorld->UnregisterCallback(kWorldCallbackId, 0);
        m_engineWorld->UnregisterCallback(kWorldCallbackId, 1);
        fzgl::ReleaseRefLocked(m_engineWorld);
        m_engineWorld = nullptr;
    }
    m_system = nullptr;
    if (m_lockObject != nullptr) ReleaseEngineLock(m_lockObject);
    m_lockObject = nullptr;
    ResetRayCache();
    m_updating = false;
}

// An emptied entry has groups 0, so a cast with a non-zero group mask cannot match it.
void CBattleCollisionWorld::ResetRayCache() {
    for (SRayCacheEntry& entry : m_rayCache) {
        entry.hitPoint = Vector4{0, 0, 0, 1};
        entry.hitNormal = Vector4{0, 0, 0, 0};
        entry.origin = Vector4{0, 0, 0, 1};
        entry.direction = Vector4{0, 0, 0, 0};
        entry.length = 0.0f;
        entry.groups = 0;
        entry.objectId = -1;
    }
    m_rayCursor = 0;
}

// Takes over the caller's reference: it ends up in the slot, or is released if the object cannot
// be added. The two early returns do not touch the reference. The id is the lowest free slot, so
// ids are reused after removal.
std::uint32_t CBattleCollisionWorld::AddObject(fzgl::CCollisionShape* object, std::uint32_t group, std::uint32_t mode) {
    if (object == nullptr) return kBattleCollisionNone;
    // An object that is already in this engine world is refused, so it cannot occupy two slots.
    if (m_engineWorld != nullptr && object->GetWorld() == m_engineWorld) return kBattleCollisionNone;
    Lock();
    std::uint32_t id = 0;
    while (id < kBattleCollisionObjects && m_slots[id] != nullptr) ++id;
    bool added = id < kBattleCollisionObjects;
    if (added) {
        // The tag and group are written before the object enters the world, since the pair rules,
        // reports and casts read them. The value stays 0xFFFF until SetObjectTag.
        WriteTag(object, std::uint16_t(id), 0xFFFF);
        // Only the low five bits of the group count: group 3 gives 0x8, and so does group 35.
        WriteGroupField(object, std::uint64_t{1} << (group & 31));
        if (mode == kBattleCollisionOnly) {
            // Without an engine world the object is kept in its slot alone, and that counts as
            // success. The same holds for a mode that matches none of the tested ones.
            added = m_engineWorld == nullptr || m_engineWorld->AddObject(object);
        } else if (mode == kBattleCollisionFixed || mode == kBattleCollisionDynamic) {
            added = AddBattlePhysicsBody(object, 0.001f, mode == kBattleCollisionDynamic);
        }
    }
    if (added) {
        object->LockWords();
        // Bit 0 is what the two world callbacks look for. Update needs the lock held here, so the
        // object is never stepped before the bit is set.
        object->m_listenerMask = std::uint16_t(object->m_listenerMask | 1u);
        object->UnlockWords();
        m_slots[id] = object;
    } else {
        fzgl::ReleaseRefLocked(object);
    }
    Unlock();
    return added ? id : kBattleCollisionNone;
}

// Defers removal to the next Update. The slot stays occupied until then, so the id cannot pass to
// a new object in between. Queuing an id twice is harmless: the second entry finds an empty slot.
void CBattleCollisionWorld::QueueObject(std::uint32_t id) {
    if (id >= kBattleCollisionObjects) return;
    Lock();
    if (m_slots[id] != nullptr && m_removalCount < kBattleCollisionObjects) m_removalQueue[m_removalCount++] = id;
    Unlock();
}

// The caller holds the lock and passes an id inside the table. The object leaves the engine world
// before its slot reference is dropped, so the world is not left holding a freed shape.
void CBattleCollisionWorld::ReleaseSlot(std::uint32_t id) {
    fzgl::CCollisionShape* object = m_slots[id];
    if (object == nullptr) return;
    if (m_engineWorld != nullptr && object->GetWorld() == m_engineWorld) m_engineWorld->RemoveObject(object);
    m_slots[id] = nullptr;
    fzgl::ReleaseRefLocked(object);
}

// Immediate, unlike QueueObject. Pending removals are forgotten as well, since their ids may soon
// belong to new objects.
void CBattleCollisionWorld::RemoveAllObjects() {
    Lock();
    for (std::uint32_t id = 0; id < kBattleCollisionObjects; ++id) ReleaseSlot(id);
    m_removalCount = 0;
    for (std::uint32_t& entry : m_removalQueue) entry = kBattleCollisionNone;
    // Also clears out objects that did not come from this table.
    if (m_engineWorld != nullptr) m_engineWorld->RemoveAllObjects();
    RemoveAllBattlePhysicsBodies();
    Unlock();
}

// Holds the lock throughout, so other threads cannot add, remove or cast during the step.
void CBattleCollisionWorld::Update() {
    Lock();
    m_updating = true;
    // Cached hits are good until the next Update, since objects may have moved or gone by then.
    ResetRayCache();
    for (std::uint32_t i = 0; i < m_removalCount; ++i) {
        const std::uint32_t id = m_removalQueue[i];
        m_removalQueue[i] = kBattleCollisionNone;
        if (id >= kBattleCollisionObjects || m_slots[id] == nullptr) continue;
        // The physics body is found by id, so it is removed before the slot is emptied.
        RemoveBattlePhysicsBody(id);
        ReleaseSlot(id);
    }
    // Reset before the engine step, so an id queued from a callback during that step starts a new
    // list for the next Update.
    m_removalCount = 0;
    if (m_engineWorld != nullptr) {
        m_engineWorld->Update(false, false, false, true, nullptr);
        m_engineWorld->ProcessPairs();
    }
    m_updating = false;
    Unlock();
}

// Because this waits for the lock that Update holds, another thread sees false once the step is
// over; true can be read only on the updating thread itself, for instance from a callback.
bool CBattleCollisionWorld::IsUpdating() {
    Lock();
    const bool updating = m_updating;
    Unlock();
    return updating;
}

// Returns the id of the object hit, or -1 for a miss or unusable input. The hit point and normal
// are written only on a hit and may each be null. Hits are kept in a small ring until the next
// Update; misses are not, so a repeated miss runs the engine cast again.
std::int32_t CBattleCollisionWorld::CastRay(Vector4* hit, Vector4* normal, const Vector4& origin,
                                            const Vector4& direction, float length, std::uint64_t groups,
                                            fzgl::ICollisionObjectVisitor* visitor) {
    // Written as a negated comparison so that a NaN length is rejected too. The absolute value is
    // tested, so a negative length passes.
    if (!(std::fabs(length) > kCastNearZero) || !FiniteVector3(origin) || !FiniteVector3(direction)) return -1;
    Lock();
    for (const SRayCacheEntry& entry : m_rayCache) {
        // The group mask must match exactly; length, origin and direction may differ by the
        // tolerance in each component.
        if (entry.groups != groups || !Near(entry.length, length) || !Near(entry.origin.x, origin.x) ||
            !Near(entry.origin.y, origin.y) || !Near(entry.origin.z, origin.z) ||
            !Near(entry.direction.x, direction.x) || !Near(entry.direction.y, direction.y) ||
            !Near(entry.direction.z, direction.z)) {
            continue;
        }
        if (hit != nullptr) *hit = WithW(entry.hitPoint, 1.0f);
        if (normal != nullptr) *normal = entry.hitNormal;
        // Copied before unlocking, because another thread may then overwrite the entry.
        const std::int32_t id = entry.objectId;
        Unlock();
        return id;
    }
    if (m_engineWorld == nullptr) {
        Unlock();
        return -1;
    }
    fzgl::S_COLLISION_RAY_QUERY query{};
    query.start = WithW(origin, 0.0f);
    query.direction = WithW(direction, 0.0f);
    query.rayOptions = 1;
    query.hitObject = nullptr;
    query.filter = visitor;
    query.mask = groups;
    query.length = length;
    query.maskMode = 1;
    // The engine writes the hit point and normal into the query itself, and they are read from
    // there below.
    fzgl::CCollisionShape* object = m_engineWorld->RayCast(&query);
    if (object == nullptr) {
        Unlock();
        return -1;
    }
    SRayCacheEntry& entry = m_rayCache[m_rayCursor];
    entry.hitPoint = query.hitPoint;
    entry.hitNormal = query.hitNormal;
    entry.origin = query.start;
    entry.direction = query.direction;
    entry.length = length;
    entry.groups = groups;
    // Narrowed to a signed 16-bit value, so a tag id of 0xFFFF would come back as -1.
    entry.objectId = std::int16_t(object->GetTagObjectId());
    // Moves on round the ring, so the oldest entry is the next to be replaced.
    m_rayCursor = (m_rayCursor + 1) % kRayCacheEntries;
    if (hit != nullptr) *hit = WithW(entry.hitPoint, 1.0f);
    if (normal != nullptr) *normal = entry.hitNormal;
    const std::int32_t id = entry.objectId;
    Unlock();
    return id;
}

// Takes no lock and adds no reference; an id beyond the table gives null, just as an empty slot
// does.
fzgl::CCollisionShape* CBattleCollisionWorld::GetObject(std::uint32_t id) const {
    return id < kBattleCollisionObjects ? m_slots[id] : nullptr;
}

// Objects waiting in the removal queue are still counted.
std::uint32_t CBattleCollisionWorld::GetObjectCount() const {
    std::uint32_t count = 0;
    for (const fzgl::CCollisionShape* object : m_slots) count += object != nullptr ? 1u : 0u;
    return count;
}

void CBattleCollisionWorld::SetObjectMask(std::uint32_t id, std::uint16_t mask) {
    if (fzgl::CCollisionShape* object = GetObject(id)) object->SetIgnoreBits(mask, false);
}

void CBattleCollisionWorld::SetObjectTag(std::uint32_t id, std::uint16_t value) {
    // The id is written again because SetTag sets both parts of the tag.
    if (fzgl::CCollisionShape* object = GetObject(id)) WriteTag(object, std::uint16_t(id), value);
}

// 0xFFFF can mean an empty slot or an object whose value has not been set since AddObject.
std::uint16_t CBattleCollisionWorld::GetObjectTagValue(std::uint32_t id) const {
    const fzgl::CCollisionShape* object = GetObject(id);
    return object != nullptr ? object->GetTagValue() : 0xFFFF;
}

// Leaves the output untouched when the slot is empty, so callers should fill it beforehand;
// GetObjectExtents behaves the same way.
void CBattleCollisionWorld::GetObjectCenter(std::uint32_t id, Vector4* out) const {
    if (const fzgl::CCollisionShape* object = GetObject(id)) *out = WithW(object->GetCentre(), 1.0f);
}

void CBattleCollisionWorld::GetObjectExtents(std::uint32_t id, Vector4* out) const {
    const fzgl::CCollisionShape* object = GetObject(id);
    if (object == nullptr) return;
    object->GetHalfExtents(out);
    out->w = 0.0f;
}

// --- lifecycle ---

namespace {
fzgl::CCollisionContext* g_battleCollisionContext = nullptr;
constexpr std::uint64_t kBattleCollisionShapesPerBlock = 512;
}  // namespace

// Does nothing when the context is already held. A failure is logged and can be retried, since the
// pointer stays null.
bool CreateBattleCollisionContext() {
    if (g_battleCollisionContext != nullptr) return true;
    fzgl::CCollisionContext* existing = fzgl::CCollisionContext::Get();
    // An existing context is passed along in the descriptor; without one, Create gets no
    // descriptor at all.
    const fzgl::S_COLLISION_CONTEXT_DESC adopt{nullptr, nullptr, existing};
    g_battleCollisionContext = fzgl::CCollisionContext::Create(nullptr, 1, existing != nullptr ? &adopt : nullptr,
                                                               kBattleCollisionShapesPerBlock, true);
    if (g_battleCollisionContext == nullptr) LogPrintf(GetLog(), "Collision Context Failed\n");
    return g_battleCollisionContext != nullptr;
}

void ReleaseBattleCollisionContext() {
    if (g_battleCollisionContext != nullptr) fzgl::ReleaseRefLocked(g_battleCollisionContext);
    g_battleCollisionContext = nullptr;
}

void CreateBattleCollisionWorld() {
    // The updating flag is only ever set inside the locked update, so an existing world
    // is left as it is.
    if (g_battleCollision != nullptr) return;
    // Running out of memory leaves the global null, which the free functions treat as no world.
    g_battleCollision = new (std::nothrow) CBattleCollisionWorld();
    // A failed Init leaves a world that registers nothing.
    if (g_battleCollision != nullptr) (void)g_battleCollision->Init(GetBattlePhysicsWorld());
}

// The global is cleared after the destructor, so it still points at the world while Term runs. No
// lock guards the pointer, so no other thread may be using the world by now.
void DestroyBattleCollisionWorld() {
    delete g_battleCollision;
    g_battleCollision = nullptr;
}

CBattleCollisionWorld* GetBattleCollisionWorld() { return g_battleCollision; }

void UpdateBattleCollisionWorld() {
    if (g_battleCollision != nullptr) g_battleCollision->Update();
}

// A non-null engine world implies that the battle world exists, so the global needs no test of its
// own.
void RebuildBattleCollisionBroadPhase() {
    if (fzgl::CCollisionWorld* world = GetBattleCollisionEngineWorld()) {
        g_battleCollision->Lock();
        world->UpdateBroadPhase(false, nullptr);
        g_battleCollision->Unlock();
    }
}

bool IsBattleCollisionUpdating() { return g_battleCollision != nullptr && g_battleCollision->IsUpdating(); }

// --- registration ---

std::uint32_t RegisterOrientedBox(const fzgl::S_ORIENTED_BOX& box, std::uint32_t group, std::uint32_t mode) {
    // The lambda captures the box by reference, which holds because CreateAndAdd runs it before
    // returning; the other Register functions rely on the same. The result is the new id or
    // kBattleCollisionNone.
    const auto create = [&](fzgl::CCollisionContext* c) { return fzgl::CCollisionShape::CreateBox(c, box); };
    return CreateAndAdd(create, group, mode);
}

std::uint32_t RegisterOrientedBoxFromRotation(const Vector4& position, const Quaternion& rotation,
                                              const Vector4& halfExtents, std::uint32_t group, std::uint32_t mode) {
    fzgl::S_ORIENTED_BOX box{};
    fzgl::SetOrientedBoxFromRotation(&box, position, rotation, halfExtents);
    return RegisterOrientedBox(box, group, mode);
}

std::uint32_t RegisterSphere(const fzgl::S_SPHERE& sphere, std::uint32_t group, std::uint32_t mode) {
    const auto create = [&](fzgl::CCollisionContext* c) { return fzgl::CCollisionShape::CreateSphere(c, sphere); };
    return CreateAndAdd(create, group, mode);
}

std::uint32_t RegisterSphereAt(const Vector4& centre, float radius, std::uint32_t group, std::uint32_t mode) {
    fzgl::S_SPHERE sphere{};
    sphere.centre = WithW(centre, 0.0f);
    sphere.radius = radius;
    return RegisterSphere(sphere, group, mode);
}

std::uint32_t RegisterCylinder(const fzgl::S_CYLINDER& cylinder, std::uint32_t group, std::uint32_t mode) {
    const auto create = [&](fzgl::CCollisionContext* c) { return fzgl::CCollisionShape::CreateCylinder(c, cylinder); };
    return CreateAndAdd(create, group, mode);
}

std::uint32_t RegisterCapsule(const fzgl::S_CAPSULE& capsule, std::uint32_t group, std::uint32_t mode) {
    const auto create = [&](fzgl::CCollisionContext* c) { return fzgl::CCollisionShape::CreateCapsule(c, capsule); };
    return CreateAndAdd(create, group, mode);
}

std::uint32_t RegisterCapsuleFrom(const Vector4& centre, const Vector4& axis, float halfLength, float radius,
                                  std::uint32_t group, std::uint32_t mode) {
    fzgl::S_CAPSULE capsule{};
    capsule.centre = centre;
    capsule.axis = WithW(axis, 0.0f);
    capsule.halfLength = halfLength;
    capsule.radius = radius;
    return RegisterCapsule(capsule, group, mode);
}

std::uint32_t RegisterTriangle(const fzgl::S_TRIANGLE& triangle, std::uint32_t group, std::uint32_t mode) {
    const auto create = [&](fzgl::CCollisionContext* c) { return fzgl::CCollisionShape::CreateTriangle(c, triangle); };
    return CreateAndAdd(create, group, mode);
}

std::uint32_t RegisterTriangleFromPoints(const Vector4& a, const Vector4& b, const Vector4& c, std::uint32_t group,
                                         std::uint32_t mode, const Vector4* normal) {
    fzgl::S_TRIANGLE triangle{};
    if (normal != nullptr) {
        fzgl::SetTriangle(&triangle, a, b, c, *normal);
        const Vector4 n = WithW(*normal, 0.0f);
        // The plane is stored as normal and offset, with the offset chosen so that vertex a lies
        // on it: normal (0,1,0) and a (0,2,0) give (0,1,0,-2). The normal is used at the length it
        // was given.
        triangle.plane.nd = Vector4{n.x, n.y, n.z, -Dot3V(n, a)};
    } else {
        triangle.vertex[0] = WithW(a, 0.0f);
        triangle.vertex[1] = WithW(b, 0.0f);
        triangle.vertex[2] = WithW(c, 0.0f);
        // Without a normal the plane comes from the vertices, so these must be set first.
        fzgl::UpdateTrianglePlane(&triangle);
    }
    return RegisterTriangle(triangle, group, mode);
}

std::uint32_t RegisterMeshInstance(const fzgl::S_SHAPE_INSTANCE& instance, std::uint32_t group, std::uint32_t mode) {
    const auto create = [&](fzgl::CCollisionContext* c) {
        return fzgl::CCollisionShape::CreateMeshInstanceAddRef(c, instance);
    };
    return CreateAndAdd(create, group, mode);
}

std::uint32_t RegisterConvexInstance(const fzgl::S_SHAPE_INSTANCE& instance, std::uint32_t group, std::uint32_t mode) {
    const auto create = [&](fzgl::CCollisionContext* c) {
        return fzgl::CCollisionShape::CreateHullInstanceAddRef(c, instance);
    };
    return CreateAndAdd(create, group, mode);
}

std::uint32_t RegisterHeightfieldInstance(const fzgl::S_HEIGHTFIELD_PLACEMENT& instance, std::uint32_t group,
                                          std::uint32_t mode) {
    const auto create = [&](fzgl::CCollisionContext* c) {
        return fzgl::CCollisionShape::CreateHeightfieldAddRef(c, instance);
    };
    return CreateAndAdd(create, group, mode);
}

std::uint32_t RegisterMesh(fzgl::CMeshBvhResource* mesh, std::uint32_t group, std::uint32_t mode) {
    // A null resource is refused before the lock is taken or a shape is made; the convex,
    // heightfield and copy versions do the same.
    if (mesh == nullptr) return kBattleCollisionNone;
    const auto create = [&](fzgl::CCollisionContext* c) { return fzgl::CCollisionShape::CreateMeshShape(c, mesh); };
    return CreateAndAdd(create, group, mode);
}

std::uint32_t RegisterConvex(fzgl::CConvexHullResource* hull, std::uint32_t group, std::uint32_t mode) {
    if (hull == nullptr) return kBattleCollisionNone;
    const auto create = [&](fzgl::CCollisionContext* c) { return fzgl::CCollisionShape::CreateHullShape(c, hull); };
    return CreateAndAdd(create, group, mode);
}

std::uint32_t RegisterHeightfield(fzgl::CHeightField* heightField, std::uint32_t group, std::uint32_t mode) {
    if (heightField == nullptr) return kBattleCollisionNone;
    const auto create = [&](fzgl::CCollisionContext* c) {
        return fzgl::CCollisionShape::CreateHeightfield(c, heightField);
    };
    return CreateAndAdd(create, group, mode);
}

// The copy gets its own id, group and tag value from AddObject, so these are not inherited from
// the source.
std::uint32_t RegisterCopyOf(const fzgl::CCollisionShape* source, std::uint32_t group, std::uint32_t mode) {
    if (source == nullptr) return kBattleCollisionNone;
    const auto create = [&](fzgl::CCollisionContext* c) { return fzgl::CCollisionShape::Clone(c, source); };
    return CreateAndAdd(create, group, mode);
}

// --- operations on ids ---

void RemoveAllBattleCollisionObjects() {
    if (g_battleCollision != nullptr) g_battleCollision->RemoveAllObjects();
}

// Replaces the whole group field, so an object that carried several bits is left with one.
void SetObjectGroup(std::uint32_t id, std::uint32_t group) {
    if (fzgl::CCollisionShape* object = ObjectOf(id)) WriteGroupField(object, std::uint64_t{1} << (group & 31));
}

// Gives the lowest group, with 10 left as 10, or -1 when there is no object or no group bit.
std::int32_t GetObjectGroup(std::uint32_t id) {
    const fzgl::CCollisionShape* object = ObjectOf(id);
    return object != nullptr ? LowestGroup(object->m_categoryBits) : -1;
}

void AddObjectMaskBit(std::uint32_t id, std::uint32_t bit) {
    if (fzgl::CCollisionShape* object = ObjectOf(id)) object->SetIgnoreBits(std::uint64_t{1} << (bit & 31), true);
}

std::uint16_t GetObjectMask(std::uint32_t id) {
    const fzgl::CCollisionShape* object = ObjectOf(id);
    // Only the low 16 bits are returned, although AddObjectMaskBit can pass bits up to 31.
    return object != nullptr ? std::uint16_t(object->m_ignoreBits) : 0;
}

std::uint16_t GetTagValueOfObject(const fzgl::CCollisionShape* object) {
    return object != nullptr ? object->GetTagValue() : 0xFFFF;
}

std::uint32_t GetObjectId(const fzgl::CCollisionShape* object) {
    return object != nullptr ? object->GetTagObjectId() : kBattleCollisionNone;
}

// Moves the shape and, if the id has one, its physics body, so the two do not drift apart.
// SetObjectRotation does the same for rotation.
void SetObjectPosition(std::uint32_t id, const Vector4& position) {
    fzgl::CCollisionShape* object = ObjectOf(id);
    if (object == nullptr) return;
    object->SetCentre(WithW(position, 0.0f));
    if (fzgl::CPhysEntity* body = GetPhysicsBody(id)) body->SetPosition(WithW(position, 1.0f));
}

void SetObjectExtents(std::uint32_t id, const Vector4& extents) {
    if (fzgl::CCollisionShape* object = ObjectOf(id)) object->SetSize(WithW(extents, 0.0f));
}

void SetObjectRotation(std::uint32_t id, const Quaternion& rotation) {
    fzgl::CCollisionShape* object = ObjectOf(id);
    if (object == nullptr) return;
    object->SetOrientation(rotation);
    if (fzgl::CPhysEntity* body = GetPhysicsBody(id)) body->SetRotation(rotation);
}

// Goes through SetObjectRotation so that a physics body turns along with the shape.
void SetObjectRotationEuler(std::uint32_t id, const Vector4& angles) {
    const float a[3] = {angles.x, angles.y, angles.z};
    Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    QuaternionFromEuler(&rotation, a);
    SetObjectRotation(id, rotation);
}

// Works from quaternion to matrix to angles. Several angle triples describe the same rotation, so
// the result may differ from what SetObjectRotationEuler was given.
void GetObjectRotationEuler(std::uint32_t id, Vector4* out) {
    const fzgl::CCollisionShape* object = ObjectOf(id);
    if (object == nullptr) return;
    Matrix44 m;
    Matrix44FromQuaternion(&m, object->GetOrientation());
    float angles[3] = {0.0f, 0.0f, 0.0f};
    MatrixToEuler(angles, &m);
    *out = Vector4{angles[0], angles[1], angles[2], 0.0f};
}

void GetObjectRotation(std::uint32_t id, Quaternion* out) {
    if (const fzgl::CCollisionShape* object = ObjectOf(id)) *out = *object->GetOrientation();
}

void GetObjectMatrix(std::uint32_t id, Matrix44* out) {
    if (const fzgl::CCollisionShape* object = ObjectOf(id)) object->GetWorldMatrix(out);
}

fzgl::CCollisionShape* GetBattleCollisionObject(std::uint32_t id) { return ObjectOf(id); }
fzgl::CCollisionWorld* GetBattleCollisionEngineWorld() {
    return g_battleCollision != nullptr ? g_battleCollision->GetEngineWorld() : nullptr;
}
fzgl::CCollisionContext* GetBattleCollisionSystem() { return BattleSystem(); }

// As 16-bit masks, 0xFFBF leaves out bit 6, 0xEF7E leaves out bits 0, 7 and 12, and 0xFFE3 leaves
// out bits 2, 3 and 4. Other kinds get an empty mask.
std::uint16_t GetStageObjectMask(std::int32_t kind) {
    switch (kind) {
        case 2: return 0xFFBF;
        case 3:
        case 4: return 0xEF7E;
        case 6: return 0xFFE3;
        default: return 0;
    }
}

// --- ray casts ---

std::int32_t CastCollisionRayDir(Vector4* hit, Vector4* normal, const Vector4& origin, const Vector4& direction,
                                 float length, std::uint64_t groups, fzgl::ICollisionObjectVisitor* visitor) {
    if (g_battleCollision == nullptr) return -1;
    return g_battleCollision->CastRay(hit, normal, origin, direction, length, groups, visitor);
}
std::int32_t CastCollisionRayDirAll(Vector4* hit, Vector4* normal, const Vector4& origin, const Vector4& direction,
                                    float length, fzgl::ICollisionObjectVisitor* visitor) {
    return CastCollisionRayDir(hit, normal, origin, direction, length, kAllGroups, visitor);
}
// Inverts the excluded groups within the 16 known ones: excluding 0x18 casts against 0xFFE7.
std::int32_t CastCollisionRayDirExcept(Vector4* hit, Vector4* normal, const Vector4& origin, const Vector4& direction,
                                       float length, std::uint64_t excluded, fzgl::ICollisionObjectVisitor* visitor) {
    return CastCollisionRayDir(hit, normal, origin, direction, length, ~excluded & kAllGroups, visitor);
}
// Turns two points into a unit direction and a length: from (0,0,0) to (0,3,4) gives length 5 and
// direction (0,0.6,0.8).
std::int32_t CastCollisionRay(Vector4* hit, Vector4* normal, const Vector4& from, const Vector4& to,
                              std::uint64_t groups, fzgl::ICollisionObjectVisitor* visitor) {
    const Vector4 d = WithW(to - from, 0.0f);
    const float length = std::sqrt(Dot3V(d, d));
    // Equal points give length 0 and a NaN direction; CastRay turns both away and returns -1.
    return CastCollisionRayDir(hit, normal, from, d * (1.0f / length), length, groups, visitor);
}
std::int32_t CastCollisionRayAll(Vector4* hit, Vector4* normal, const Vector4& from, const Vector4& to,
                                 fzgl::ICollisionObjectVisitor* visitor) {
    return CastCollisionRay(hit, normal, from, to, kAllGroups, visitor);
}
std::int32_t CastCollisionRayExcept(Vector4* hit, Vector4* normal, const Vector4& from, const Vector4& to,
                                    std::uint64_t excluded, fzgl::ICollisionObjectVisitor* visitor) {
    return CastCollisionRay(hit, normal, from, to, ~excluded & kAllGroups, visitor);
}

// --- callbacks ---

std::uint64_t BattleCollisionPairFilter(fzgl::CCollisionBpPair* pair) {
    if (pair == nullptr || pair->objectA == nullptr || pair->objectB == nullptr || pair->objectA == pair->objectB) {
        return 0;
    }
    fzgl::CCollisionWorld* world = GetBattleCollisionEngineWorld();
    const std::int32_t response = BattleCollisionPairResponse(*pair->objectA, *pair->objectB);
    // A negative response ends the pair here, so no test is requested and no hit can be reported
    // for it.
    if (world == nullptr || response < 0) return 0;
    // The response goes into the request and selects the type of test.
    const fzgl::S_CE_BNP_INPUT request{pair->objectA, pair->objectB, 0, response};
    world->RequestPairTest(&request);
    return 0;
}

std::uint64_t BattleCollisionHitReport(fzgl::S_CE_BNP_INPUT* input, fzgl::S_CE_BNP_OUTPUT* output) {
    if (input == nullptr || output == nullptr || input->objectA == nullptr || input->objectB == nullptr ||
        output->hit == 0) {
        return 0;
    }
    const fzgl::CCollisionShape& objectA = *input->objectA;
    const fzgl::CCollisionShape& objectB = *input->objectB;
    // The rules use the widened bits, while SideOf reads the raw ones, so group 10 can match as 0
    // or 1 and still be recognised when reported.
    const std::uint64_t a = RuleGroups(objectA.m_categoryBits);
    const std::uint64_t b = RuleGroups(objectB.m_categoryBits);
    if (input->kind == fzgl::kPairOverlap) {
        ReportOverlap(a, b, SideOf(objectA), SideOf(objectB));
    } else if (input->kind == fzgl::kPairContact) {
        ReportContact(a, b, SideOf(objectA), SideOf(objectB), *output);
    }
    return 0;
}

// Copies the whole set, so hooks left null in the argument replace ones set earlier.
void SetBattleCollisionStageHooks(const SBattleCollisionStageHooks& hooks) { g_stageHooks = hooks; }

namespace {

constexpr std::uint64_t kStageModelGroups = 0x18;  // groups 3 and 4

// The model is filled in only when this returns true, so the visitors test the result before
// reading it.
bool StageModelOf(const fzgl::CCollisionShape& object, SStageModelCollision* out) {
    return g_stageHooks.getStageModel != nullptr && g_stageHooks.getStageModel(object.GetTagValue(), out);
}

}  // namespace

// Accepts any object while no stage is active; otherwise it wants a group 3 or 4 object whose
// stage model has height kind 1.
bool CHeightVisitor::Visit(fzgl::CCollisionShape* object) {
    if (!IsStageWorldActive()) return true;
    SStageModelCollision model;
    return In(object->m_categoryBits, kStageModelGroups) && StageModelOf(*object, &model) && model.heightKind == 1;
}

// Has no exception for an inactive stage, and accepts height kinds other than 2, where
// CHeightVisitor insists on 1.
bool CDeployVisitor::Visit(fzgl::CCollisionShape* object) {
    SStageModelCollision model;
    return In(object->m_categoryBits, kStageModelGroups) && StageModelOf(*object, &model) && model.heightKind != 2;
}

// Groups 2, 3 and 4 qualify. An object without a stage model is accepted; one with a model needs a
// positive camera setting.
bool CCameraVisitor::Visit(fzgl::CCollisionShape* object) {
    if (!In(object->m_categoryBits, 0x1C)) return false;
    SStageModelCollision model;
    return !StageModelOf(*object, &model) || model.cameraCollision > 0;
}
