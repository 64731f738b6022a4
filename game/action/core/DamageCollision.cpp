// Damage collision: the contacts of the collision world's step sorted into body
// handlers, touch events and damage contacts, and the damage pass that turns the
// surviving damage contacts into hits.
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionServices.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/BodyContacts.h"
#include "game/action/core/DamageHits.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/TouchEvents.h"
#include "game/action/core/UnitQueries.h"

#include <cmath>
#include <cstring>

namespace {

// The attack record's flag of a special's hit.
constexpr std::uint32_t kSpecialHitFlag = 54;

// Categories 10 and 11 pass as bodies against other bodies and in the touch rules, but not against
// the stage. RouteContact admits just 0 and 12 there, so a contact of 10 with 3 ends in Drop.
bool IsContactBody(std::uint32_t c) { return c == 0 || c == 10 || c == 11; }
bool IsContactStage(std::uint32_t c) { return c == 3 || c == 4; }

// Height weighs as much as the ground axes: a point 3 ahead and 4 up is 5 away.
float ContactDistance(const Vector4& a, const Vector4& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// This range is the gate for the cast in ResolveAttackOwner, so widening it also widens which
// status modules are cast there.
bool IsContactAttackKind(std::int32_t kind) { return kind >= 47 && kind <= 76; }

// The attack object's owner while its handle still resolves (null for anything else).
CVeskDataBase* ResolveAttackOwner(const CVeskDataBase* attacker) {
    // The kind test has to come before the cast, because static_cast checks nothing at run time.
    if (attacker == nullptr || !IsContactAttackKind(attacker->GetStatusModule()->GetKind())) return nullptr;
    return static_cast<const CVeskModuleStatusObject*>(attacker->GetStatusModule())->ResolveOwnerActor();
}

const SAttackRecordView* ContactAttackRecord(CVeskDataBase* attacker) {
    const CVeskModuleActionBase* action = attacker != nullptr ? attacker->GetActionModule() : nullptr;
    return action != nullptr ? action->GetAttackRecord() : nullptr;
}

// An attacker without an action module or a record counts as having a master. RunPass then demands
// a resolved owner and a damage master before it runs a hit for it.
bool IsContactMasterless(CVeskDataBase* attacker) {
    const SAttackRecordView* record = ContactAttackRecord(attacker);
    return record != nullptr && IsCrowdParameterNegative(*record);
}

// Whether the pass may hit the target at all, asked of the class the contact would use.
bool ContactCanHit(CVeskDataBase* attacker, CVeskDataBase* target, std::int32_t object) {
    // The hit object is built just to be asked and is not run. The choice of class has to match
    // the one RunPass makes, or KeepNearestTargets would filter by other rules than the pass
    // judges by.
    if (IsContactMasterless(attacker)) {
        CVeskCollideDamageNoMasterObj2Unit hit(attacker, target, object);
        return hit.CanHit();
    }
    CVeskCollideDamageObj2Unit hit(attacker, target, object);
    return hit.CanHit();
}

// The lower the number, the earlier BuildOrder places the contact. An owner with both states gets
// 0 because the player test comes first, and an attack whose owner no longer resolves falls in
// with the rest at 2.
std::uint32_t ContactBucket(CVeskDataBase* attacker) {
    const CVeskDataBase* owner = ResolveAttackOwner(attacker);
    if (owner == nullptr) return 2;
    const CVeskModuleStatusBase* status = owner->GetStatusModule();
    if (status->TestState(actorstate::kPlayerControlled)) return 0;
    if (status->TestState(actorstate::kSecondPriority)) return 1;
    return 2;
}

}  // namespace

// The first matching rule wins, and a pair no rule names is dropped. The suffix of the answer
// tells ReportContact which side to pass first: for 1 against 5 it is DamageBA, since B carries
// the attack, and for 5 against 1 it is DamageAB.
ContactRoute RouteContact(std::uint32_t a, std::uint32_t b) {
    if (IsContactBody(a) && IsContactBody(b)) return ContactRoute::Body;
    if ((a == 0 || a == 12) && IsContactStage(b)) return ContactRoute::StageAB;
    if (IsContactStage(a) && (b == 0 || b == 12)) return ContactRoute::StageBA;
    if (a == 1 && b == 5) return ContactRoute::DamageBA;
    if (a == 5 && b == 1) return ContactRoute::DamageAB;
    if (IsContactBody(a) && b == 7) return ContactRoute::TouchAB;
    if (a == 7) {
        if (IsContactBody(b)) return ContactRoute::TouchBA;
        if (b == 7) return ContactRoute::Category7;
        if (IsContactStage(b)) return ContactRoute::StageAB;
    }
    // Category 8 meets nothing but its own kind; 8 against 0, for example, falls through to Drop.
    if (a == 8 && b == 8) return ContactRoute::Body;
    if (IsContactStage(a) && b == 7) return ContactRoute::StageBA;
    // Two attack primitives make a touch event, not a damage contact. RunTouchEvents may then hand
    // the pair to ClashAttackObjects.
    if (a == 5 && b == 5) return ContactRoute::TouchBA;
    if (IsContactStage(a) && b == 5) return ContactRoute::StageTouchBA;
    if (a == 5 && IsContactStage(b)) return ContactRoute::StageTouchAB;
    if (a == 9 && IsContactBody(b)) return ContactRoute::TouchBA;
    if (IsContactBody(a) && b == 9) return ContactRoute::TouchAB;
    if (IsContactBody(a) && b == 13) return ContactRoute::Category13AB;
    if (a == 13 && IsContactBody(b)) return ContactRoute::Category13BA;
    if (a == 14 && b == 14) return ContactRoute::Category14BA;
    if (a == 3 && b == 15) return ContactRoute::Category15BA;
    if (a == 15 && b == 3) return ContactRoute::Category15AB;
    if ((a == 15 && IsContactBody(b)) || (IsContactBody(a) && b == 15)) return ContactRoute::Category15AB;
    return ContactRoute::Drop;
}

// --- the manager ---

void CVeskCollideDamageManager::Reset() {
    // Besides the tables, this zeroes the hit and push counters, which Step leaves to grow from
    // one step to the next.
    for (TouchEvent& event : m_touchEvents) event = TouchEvent{};
    m_touchCount = 0;
    m_damageContacts.Reset();
    ClearStepTables();
    m_judgedHits = 0;
    m_bodyPushes = 0;
    TraceActionService("CVeskCollideDamageManager::Reset");
}

void CVeskCollideDamageManager::ClearStepTables() {
    for (ActorBitRow& row : m_touchExclusion) row = ActorBitRow{};
    std::memset(m_clashSet, 0, sizeof m_clashSet);
    // 0xFFFF marks an attack object without a clash owner; 0 could not serve, as it fits as an
    // index.
    for (std::uint16_t& owner : m_clashOwners) owner = 0xFFFF;
}

void CVeskCollideDamageManager::AddTouch(std::uint32_t first, std::uint32_t second, std::int32_t object,
                                         std::uint8_t flags, const Vector4* position) {
    // A full table drops the new event and keeps the earlier ones, so the order of reports decides
    // which survive.
    if (m_touchCount >= kTouchCapacity) return;
    TouchEvent& event = m_touchEvents[m_touchCount++];
    event = TouchEvent{};
    // Without a position the event keeps the default 0, 0, 0, 1. RunTouchEvents reads the position
    // just for stage touches, which are added with one.
    if (position != nullptr) {
        event.position[0] = position->x;
        event.position[1] = position->y;
        event.position[2] = position->z;
        event.position[3] = position->w;
    }
    event.firstActor = static_cast<std::uint16_t>(first);
    event.secondActor = static_cast<std::uint16_t>(second);
    event.collisionObject = static_cast<std::int16_t>(object);
    event.flags = flags;
}

void CVeskCollideDamageManager::ReportContact(std::uint32_t a, std::int32_t objectA, std::uint32_t categoryA,
                                              std::uint32_t b, std::int32_t objectB, std::uint32_t categoryB,
                                              const Vector4& contact) {
    const auto isActor = [](std::uint32_t id) { return id < kNoUnitId; };
    // The surface id goes through unchecked, while the actor side has to be below kNoUnitId. The
    // lambda takes the surface's object before the body's, so the two stage routes swap both the
    // ids and the objects.
    const auto stage = [&contact](std::uint32_t actor, std::uint32_t surface, std::int32_t surfaceObject,
                                  std::int32_t bodyObject) {
        if (actor < kNoUnitId) {
            ResolveBodyAgainstSurface(static_cast<std::int32_t>(actor), static_cast<std::int32_t>(surface),
                                      static_cast<std::uint32_t>(surfaceObject), static_cast<std::uint32_t>(bodyObject),
                                      contact);
        }
    };
    switch (RouteContact(categoryA, categoryB)) {
    case ContactRoute::Body:
        if (isActor(a) && isActor(b)) {
            ++m_bodyPushes;
            PushBodiesApart(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), objectA, objectB, contact);
        }
        break;
    case ContactRoute::StageAB: stage(a, b, objectB, objectA); break;
    case ContactRoute::StageBA: stage(b, a, objectA, objectB); break;
    // Record wants the attacker first, then the target, then the target's collision object. That
    // is why the object always comes from the category-1 side.
    case ContactRoute::DamageBA: m_damageContacts.Record(b, a, objectA); break;
    case ContactRoute::DamageAB: m_damageContacts.Record(a, b, objectB); break;
    case ContactRoute::TouchAB: AddTouch(a, b, -1, 1, nullptr); break;
    case ContactRoute::TouchBA: AddTouch(b, a, -1, 1, nullptr); break;
    case ContactRoute::StageTouchAB: AddTouch(a, b, objectB, 2, &contact); break;
    case ContactRoute::StageTouchBA: AddTouch(b, a, objectA, 2, &contact); break;
    case ContactRoute::Category13AB: HandleCategory13Contact(a, b); break;
    case ContactRoute::Category13BA: HandleCategory13Contact(b, a); break;
    case ContactRoute::Category14BA: HandleCategory14Contact(b, a); break;
    // The handlers of clashes between category-7 bodies and of category-15 gimmicks
    // have no behaviour in this game yet.
    case ContactRoute::Category15AB:
    case ContactRoute::Category15BA:
    case ContactRoute::Category7:
    case ContactRoute::Drop: break;
    }
}

// Two actors that are not attack objects may touch freely. With one attack object in the pair, its
// exclusion row decides. Two attack objects are blocked unless at least one of them is in the
// clash set, so marking 764 alone is enough to let 763 and 764 touch.
bool CVeskCollideDamageManager::IsTouchBlocked(std::uint32_t a, std::uint32_t b) const {
    if (a == b) return true;
    const bool objectA = IsAttackObjectId(a);
    const bool objectB = IsAttackObjectId(b);
    if (!objectA && !objectB) return false;
    if (objectA != objectB) {
        const std::uint32_t object = objectA ? a : b;
        const std::uint32_t other = objectA ? b : a;
        return m_touchExclusion[object - kFirstAttackObjectId].Test(other);
    }
    const auto clashes = [this](std::uint32_t id) {
        const std::uint32_t bit = id - kFirstAttackObjectId;
        return ((m_clashSet[bit >> 6] >> (bit & 63)) & 1u) != 0;
    };
    return !clashes(a) && !clashes(b);
}

// Ids outside the attack-object range are ignored, which keeps both indices inside their tables.
// Id 830 gives bit 67, so it sets bit 3 of word 1 and owner entry 67.
void CVeskCollideDamageManager::MarkClash(std::uint32_t attackObject, std::uint16_t ownerIndex) {
    if (!IsAttackObjectId(attackObject)) return;
    const std::uint32_t bit = attackObject - kFirstAttackObjectId;
    m_clashSet[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    m_clashOwners[bit] = ownerIndex;
}

void CVeskCollideDamageManager::ExcludeTouch(std::uint32_t attackObject, std::uint32_t actorId) {
    if (IsAttackObjectId(attackObject)) m_touchExclusion[attackObject - kFirstAttackObjectId].Set(actorId);
}

// The mask must hold ten 32-bit words, one bit for each actor id below 320. It is merged into the
// row, so exclusions set earlier in the step stay.
void CVeskCollideDamageManager::ExcludeTouches(std::uint32_t attackObject, const std::uint32_t* mask) {
    if (!IsAttackObjectId(attackObject) || mask == nullptr) return;
    ActorBitRow& row = m_touchExclusion[attackObject - kFirstAttackObjectId];
    for (std::uint32_t i = 0; i < kActorBitsPerRow / 32; ++i) row.words[i] |= mask[i];
}

// The events are served in the order they were reported. Dispatch looks at the kind of the first
// actor, so a unit touching an item has to be stored unit first; the reverse pair matches no
// branch and is dropped.
void CVeskCollideDamageManager::RunTouchEvents() {
    for (std::uint32_t i = 0; i < m_touchCount; ++i) {
        TouchEvent& event = m_touchEvents[i];
        // The bound keeps the empty marker 0xFFFF and other large ids away from the actor lookup.
        CVeskDataBase* first = event.firstActor <= 1250 ? GetActorById(event.firstActor) : nullptr;
        const std::int32_t k1 = first != nullptr ? first->GetStatusModule()->GetKind() : -1;
        if ((event.flags & 2u) != 0) {
            // For a stage touch, secondActor holds the surface's id and not an actor's, so it is
            // passed on without a lookup.
            if (k1 >= 47 && k1 <= 73) {
                const Vector4 contact{event.position[0], event.position[1], event.position[2], event.position[3]};
                TouchStage(first, event.secondActor, event.collisionObject, contact);
            }
        } else if (first != nullptr && event.secondActor <= 1250) {
            CVeskDataBase* second = GetActorById(event.secondActor);
            const std::int32_t k2 = second != nullptr ? second->GetStatusModule()->GetKind() : -1;
            const bool unit = k1 >= 0 && k1 <= 23;
            if (unit && k2 >= 77 && k2 <= 80) {
                PickUpItem(first, second);
            } else if (unit && k2 == 74) {
                TouchSpecialActor(first, second);
            } else if (unit && (k2 == 10 || k2 == 24)) {
                TouchMount(first, second);
            } else if (k1 >= 47 && k1 <= 76 && k2 >= 47 && k2 <= 76) {
                ClashAttackObjects(first, second);
            }
        }
        // The slot is emptied after its handler has run, so nothing of this step remains when the
        // count goes back to 0.
        event = TouchEvent{};
    }
    m_touchCount = 0;
}

// Touches run before the damage pass. The exclusion rows and clash marks are cleared last, so
// those set before or during the step hold until both are done.
std::uint32_t CVeskCollideDamageManager::Step() {
    RunTouchEvents();
    const std::uint32_t hits = m_damageContacts.RunPass();
    m_judgedHits += hits;
    ClearStepTables();
    TraceActionService("CVeskCollideDamageManager::Step");
    return hits;
}

// --- the damage contacts ---

void DamageContactList::Reset() {
    m_contactCount = 0;
    m_landedHits = 0;
    m_damageDealt = 0;
    m_playerLandedHits = 0;
    m_playerDamageTaken = 0;
    m_playerHitsTaken = 0;
    m_playerSpecialHits = 0;
    m_playerSpecialDamage = 0;
    m_knockBacks = 0;
    m_knockBackSpeed = 0.0;
    for (std::uint32_t i = 0; i < kCapacity; ++i) {
        m_contacts[i] = DamageContact{};
        m_order[i] = nullptr;
    }
    for (HitReactionResult& result : m_reactionResults) result = HitReactionResult{};
    for (ActorBitRow& row : m_contactMemory) row = ActorBitRow{};
}

// An index outside the unit table gets the neutral result: no distance, height or angle, and a
// rate of 1.
HitReactionResult DamageContactList::GetReactionResult(std::uint32_t actorIndex) const {
    return actorIndex < kUnitCount ? m_reactionResults[actorIndex] : HitReactionResult{};
}

// The first contact of an attack object with a target adds an entry and sets the pair's memory
// bit. Later contacts of the same pair add none; they can merely move the entry to a nearer
// collision object. So one attack object hits a target at most once in a pass, however many
// primitives overlap.
void DamageContactList::Record(std::uint32_t attacker, std::uint32_t target, std::int32_t object) {
    // Only attack objects own a memory row and only actor ids below 320 have a bit in it.
    if (!IsAttackObjectId(attacker) || target >= kActorBitsPerRow) return;
    IActionWorld& world = GetActionWorld();
    if (target < kUnitCount) {
        const std::uint32_t slot = world.GetArmySlotOfUnit(target);
        std::uint64_t flags = 0;
        // Bit 17 of the army flags keeps a unit out of the damage contacts altogether. The test
        // precedes the memory bit, so a unit turned away here leaves no trace.
        if (slot < 536 && world.GetArmyFlags(slot, &flags) && ((flags >> 17) & 1u) != 0) return;
    }
    ActorBitRow& memory = m_contactMemory[attacker - kFirstAttackObjectId];
    if (!memory.Test(target)) {
        // The bit is set even when the list is full. Later contacts of that pair then take the
        // slower path below and find no entry to change.
        memory.Set(target);
        if (m_contactCount < kCapacity) {
            m_contacts[m_contactCount++] = {static_cast<std::uint16_t>(attacker), static_cast<std::uint16_t>(target),
                                            static_cast<std::int16_t>(object)};
        }
        return;
    }
    CVeskDataBase* targetActor = GetActorById(static_cast<std::int32_t>(target));
    CVeskDataBase* attackerActor = GetActorById(static_cast<std::int32_t>(attacker));
    if (targetActor == nullptr || attackerActor == nullptr) return;
    const CVeskModuleCollisionBase* collision = targetActor->GetCollisionModule();
    // With a single primitive there is nothing nearer to choose, so the distances are worked out
    // just for targets with several.
    if (collision == nullptr || !collision->HasMultiplePrimitives()) return;
    for (std::uint32_t i = 0; i < m_contactCount; ++i) {
        DamageContact& kept = m_contacts[i];
        if (kept.attacker != attacker || kept.target != target) continue;
        const Vector4 from = attackerActor->GetPositionModule()->GetPosition();
        const float keptDistance =
            ContactDistance(world.GetCollisionObjectPosition(static_cast<std::uint32_t>(kept.collisionObject)), from);
        const float newDistance = ContactDistance(world.GetCollisionObjectPosition(static_cast<std::uint32_t>(object)), from);
        // The comparison is strict, so at equal distance the object reported first stays.
        if (keptDistance > newDistance) kept.collisionObject = static_cast<std::int16_t>(object);
        return;
    }
}

// For attacks with record flag 45, this leaves the one hittable target nearest to the owner. With
// targets at 400, 250 and 300, the 250 empties the 400, and when the outer loop reaches the 250 it
// empties the 300. Entries are emptied in place, not moved, so indices stay valid and BuildOrder
// skips the gaps.
void DamageContactList::KeepNearestTargets() {
    for (std::uint32_t i = 0; i < m_contactCount; ++i) {
        if (m_contacts[i].IsEmpty()) continue;
        CVeskDataBase* attacker = GetActorById(m_contacts[i].attacker);
        const SAttackRecordView* record = ContactAttackRecord(attacker);
        if (record == nullptr || ((record->flagsA >> 45) & 1u) == 0) continue;
        const CVeskDataBase* owner = ResolveAttackOwner(attacker);
        CVeskDataBase* target = GetActorById(m_contacts[i].target);
        // A contact that cannot hit takes no part. Otherwise an unhittable target close by would
        // displace one farther off that could be hit.
        if (owner == nullptr || target == nullptr ||
            !ContactCanHit(attacker, target, m_contacts[i].collisionObject)) {
            continue;
        }
        const Vector4 from = owner->GetPositionModule()->GetPosition();
        float nearest = ContactDistance(from, target->GetPositionModule()->GetPosition());
        DamageContact* kept = &m_contacts[i];
        for (std::uint32_t j = i + 1; j < m_contactCount; ++j) {
            DamageContact& other = m_contacts[j];
            if (other.IsEmpty() || other.attacker != m_contacts[i].attacker) continue;
            CVeskDataBase* otherTarget = GetActorById(other.target);
            if (otherTarget == nullptr || !ContactCanHit(attacker, otherTarget, other.collisionObject)) continue;
            const float d = ContactDistance(from, otherTarget->GetPositionModule()->GetPosition());
            // Emptying entry i also turns its attacker into 0xFFFF, so the rest of this inner loop
            // matches nothing. The outer loop carries on the search when it comes to the nearer
            // entry. A tie goes to the earlier entry.
            if (nearest > d) {
                *kept = DamageContact{};
                kept = &other;
                nearest = d;
            } else {
                other = DamageContact{};
            }
        }
    }
}

// A stable sort into three groups. If entries 0 to 3 belong to another owner, a player, a
// second-priority owner and a player, the order is 1, 3, 2, 0. Empty entries get bucket 3, which
// the loop below does not visit.
std::uint32_t DamageContactList::BuildOrder() {
    std::uint8_t buckets[kCapacity];
    for (std::uint32_t i = 0; i < m_contactCount; ++i) {
        // The buckets are settled before any hit runs, so a hit that changes an owner's state
        // cannot reorder the pass.
        buckets[i] = m_contacts[i].IsEmpty()
                         ? 3
                         : static_cast<std::uint8_t>(ContactBucket(GetActorById(m_contacts[i].attacker)));
    }
    std::uint32_t count = 0;
    for (std::uint8_t bucket = 0; bucket < 3; ++bucket) {
        for (std::uint32_t i = 0; i < m_contactCount; ++i) {
            if (buckets[i] == bucket) m_order[count++] = &m_contacts[i];
        }
    }
    return count;
}

std::uint32_t DamageContactList::RunPass() {
    // Results stay readable between passes. Those with a positive distance, height or angle are
    // put back to the defaults here.
    for (HitReactionResult& result : m_reactionResults) {
        if (result.distance > 0.0f || result.height > 0.0f || result.angle > 0.0f) result = HitReactionResult{};
    }
    IActionWorld& world = GetActionWorld();
    std::uint64_t battleFlags = 0;
    // Either of bits 8 and 10 of the battle flags cancels the step's damage. The pass still runs
    // on with an empty list, so the contact memory is cleared as usual.
    if (world.HasBattleEnv() && world.GetBattleEnvFlags(&battleFlags) && (battleFlags & 0x500u) != 0) {
        for (std::uint32_t i = 0; i < m_contactCount; ++i) m_contacts[i] = DamageContact{};
        m_contactCount = 0;
    }
    KeepNearestTargets();
    const std::uint32_t ordered = BuildOrder();
    std::uint32_t hits = 0;
    for (std::uint32_t k = 0; k < ordered; ++k) {
        DamageContact& contact = *m_order[k];
        m_order[k] = nullptr;
        CVeskDataBase* attacker = contact.IsEmpty() ? nullptr : GetActorById(contact.attacker);
        CVeskDataBase* target = contact.IsEmpty() ? nullptr : GetActorById(contact.target);
        const std::int32_t object = contact.collisionObject;
        // The fields are copied out first and the entry is emptied before the hit runs; contact
        // must not be read below this line.
        contact = DamageContact{};
        if (attacker == nullptr || target == nullptr) continue;
        // A ridden mount is hit through its rider; an owned attack leaves a mount that
        // nobody rides alone.
        bool unriddenMount = false;
        if (target->GetStatusModule()->GetKind() == 10) {
            // The swap comes before targetIndex is taken, so the statistics and the knock-back
            // result go to the rider and not to the mount.
            CVeskDataBase* rider = GetRiderOfVehicle(target);
            unriddenMount = rider == nullptr;
            if (rider != nullptr) target = rider;
        }
        const bool owned = ResolveAttackOwner(attacker) != nullptr;
        const bool masterless = IsContactMasterless(attacker);
        const std::uint32_t targetIndex = static_cast<std::uint32_t>(target->GetStatusModule()->GetId());
        const std::uint32_t playerIndex = GetPlayerUnitId(0);
        // Both hit classes go through this one lambda, as the class with a master converts to the
        // one without. The hit must be run first, because everything after it reads what Run left
        // in its fields.
        const auto run = [&](CVeskCollideDamageNoMasterObj2Unit& hit) {
            hit.Run();
            ++hits;
            // Hits counts what was run, while the landed figures take results 0 and 2 alone. The
            // value returned can therefore exceed the growth of m_landedHits.
            if (hit.m_result == 0 || hit.m_result == 2) {
                ++m_landedHits;
                if (hit.m_damage > 0) m_damageDealt += hit.m_damage;
                // A masterless attack credits nobody, even if it has an owner, so it adds nothing
                // to the player's landed hits.
                const CVeskDataBase* master = masterless ? nullptr : ResolveDamageMaster(attacker);
                if (master != nullptr && static_cast<std::uint32_t>(master->GetStatusModule()->GetId()) == playerIndex) {
                    ++m_playerLandedHits;
                    if (hit.m_attackRecord != nullptr && ((hit.m_attackRecord->flagsA >> kSpecialHitFlag) & 1u) != 0) {
                        ++m_playerSpecialHits;
                        if (hit.m_damage > 0) m_playerSpecialDamage += hit.m_damage;
                    }
                }
                if (targetIndex == playerIndex && hit.m_damage > 0) {
                    m_playerDamageTaken += hit.m_damage;
                    ++m_playerHitsTaken;
                }
            }
            // The bounds keep the write inside the table. When several hits move the same unit in
            // one pass, the last one overwrites the others.
            if (hit.m_reactionApplied && hit.m_reaction <= 34 && targetIndex < kUnitCount) {
                m_reactionResults[targetIndex] = {hit.m_knockbackDistance, hit.m_knockbackHeight, hit.m_knockbackAngle,
                                                  hit.m_knockbackRate};
            }
        };
        // Masterless is tested first and also reaches a mount nobody rides. A contact that is
        // neither masterless nor owned runs no hit.
        if (masterless) {
            CVeskCollideDamageNoMasterObj2Unit hit(attacker, target, object);
            run(hit);
        } else if (owned && !unriddenMount && ResolveDamageMaster(attacker) != nullptr) {
            // (A clone owner whose source unit is gone credits nobody: no hit.)
            CVeskCollideDamageObj2Unit hit(attacker, target, object);
            run(hit);
        }
    }
    // Clearing the memory lets the same pair be recorded again in the next step.
    m_contactCount = 0;
    for (ActorBitRow& row : m_contactMemory) row = ActorBitRow{};
    return hits;
}
