// The pair manager's questions over its kind lists. Parked pairs (no first actor) stay
// in their kind lists while they wait; no question sees them.
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/PairClasses.h"
#include "game/action/core/PairWeaponClasses.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModuleBases.h"

namespace {

// Walks one kind list in order and hands each pair that has a first actor to visit, which returns
// true to go on and false to stop. The list ends at its first null entry or at kKindCapacity, so
// the entries have to stay packed: a pair behind a gap would not be reached. A parked pair is
// stepped over, not taken for the end.
template <typename Visit>
void ForKind(CVeskPairBase* const* list, Visit visit) {
    for (std::uint32_t i = 0; i < CVeskPairManager::kKindCapacity && list[i] != nullptr; ++i) {
        if (list[i]->m_first != nullptr && !visit(list[i])) return;
    }
}

// A null actor gives -1, the value the searches here also use for "nobody".
std::int32_t IdOfPairActor(const CVeskDataBase* actor) { return actor != nullptr ? actor->GetStatusModule()->GetId() : -1; }

} // namespace

// The range test comes first because kind indexes m_kinds directly; -1 or kKindCount answers
// false. The visitor stores its test in found and returns the negation, so the first hit ends the
// walk and found stays true. The next two questions are built alike.
bool CVeskPairManager::AnyPairOfKindInvolves(std::int32_t kind, const CVeskDataBase* actor) const {
    if (kind < 0 || kind >= static_cast<std::int32_t>(pairs::kKindCount)) return false;
    bool found = false;
    ForKind(m_kinds[kind], [&](CVeskPairBase* pair) { return !(found = pair->Involves(actor)); });
    return found;
}

// Both tests have to hold for the same pair; two pairs that each meet one of them do not count.
bool CVeskPairManager::AnyPairOfKindMatches(std::int32_t kind, const CVeskDataBase* actor, std::uint32_t value) const {
    if (kind < 0 || kind >= static_cast<std::int32_t>(pairs::kKindCount)) return false;
    bool found = false;
    ForKind(m_kinds[kind],
            [&](CVeskPairBase* pair) { return !(found = pair->Involves(actor) && pair->MatchesRecordValue(value)); });
    return found;
}

// The sides matter: actor is tested with Involves and partner with IsSecondActor, so swapping the
// two arguments can change the answer.
bool CVeskPairManager::PairExists(const CVeskDataBase* actor, const CVeskDataBase* partner, std::int32_t kind) const {
    if (kind < 0 || kind >= static_cast<std::int32_t>(pairs::kKindCount)) return false;
    bool found = false;
    ForKind(m_kinds[kind],
            [&](CVeskPairBase* pair) { return !(found = pair->Involves(actor) && pair->IsSecondActor(partner)); });
    return found;
}

// Answers for listed pairs and for requests still waiting in the queues. An out-of-range kind,
// such as -1, skips only the list search. The queue search does not look at the request's kind:
// with kind 15 asked, a queued kind 4 request that names the actor answers true as well.
bool CVeskPairManager::IsActorPaired(const CVeskDataBase* actor, std::int32_t kind) const {
    if (actor == nullptr) return false;
    if (kind >= 0 && kind < static_cast<std::int32_t>(pairs::kKindCount)) {
        bool found = false;
        ForKind(m_kinds[kind], [&](CVeskPairBase* pair) { return !(found = pair->Names(actor)); });
        if (found) return true;
    }
    const CVeskActionSystem* system = GetActionSystem();
    const std::int32_t id = IdOfPairActor(actor);
    for (std::uint32_t job = 0; job < kJobLists; ++job) {
        // The count is loaded once per job, with acquire and before the entries are read: entries
        // written ahead of a release store of that count are then visible, and requests added
        // later are left for the next call.
        const std::uint32_t count = m_createCounts[job].load(std::memory_order_acquire);
        for (std::uint32_t i = 0; i < count; ++i) {
            const PairCreateRequest& request = m_createRequests[job][i];
            if (static_cast<std::int32_t>(HandleId(request.firstActor)) == id) return true;
            // Ids from 317 up match on the id alone, since BasePair fills in a handle only for ids
            // 0 to 316. For id 40 the handle has to resolve too, and without an action system such
            // a request does not count.
            if (request.secondActorId != id) continue;
            // A unit named second must still be the one the request meant.
            if (request.secondActorId >= 317 || (system != nullptr && system->m_actors.Resolve(request.secondActorHandle) != nullptr)) {
                return true;
            }
        }
    }
    return false;
}

namespace {
// The other actor of the first listed pair that has the actor on the given side: the
// first actor when the actor is its second, else the second when it involves the actor.
std::int32_t FindPartnerOfKind(CVeskPairBase* const* list, const CVeskDataBase* actor, bool actorIsSecond) {
    // -1 means no partner and also keeps the walk going: a matching pair whose other side reads -1
    // is passed over, and a later match can still supply an id.
    std::int32_t id = -1;
    ForKind(list, [&](CVeskPairBase* pair) {
        if (actorIsSecond ? pair->IsSecondActor(actor) : pair->Involves(actor)) {
            id = actorIsSecond ? pair->GetFirstActorId() : pair->GetSecondActorId();
        }
        return id < 0;
    });
    return id;
}
} // namespace

std::int32_t CVeskPairManager::FindHumanFirstActor(const CVeskDataBase* actor) const {
    return FindPartnerOfKind(m_kinds[1], actor, true);
}
// Kind 4 is what RequestLinkPair queues, with its actor as first and the other as second. This
// asks from the first side, FindRideFirstActor from the second.
std::int32_t CVeskPairManager::FindRideSecondActor(const CVeskDataBase* actor) const {
    return FindPartnerOfKind(m_kinds[4], actor, false);
}
std::int32_t CVeskPairManager::FindRideFirstActor(const CVeskDataBase* actor) const {
    return FindPartnerOfKind(m_kinds[4], actor, true);
}

namespace {
// Fills ids with the second actors of the actor's pairs, list after list, and returns how many
// were written. There is one entry per pair, so an actor paired twice appears twice.
std::uint32_t ListSeconds(CVeskPairBase* const* const* lists, std::uint32_t listCount, const CVeskDataBase* actor,
                          std::int32_t* ids, std::uint32_t capacity) {
    std::uint32_t count = 0;
    for (std::uint32_t l = 0; l < listCount; ++l) {
        ForKind(lists[l], [&](CVeskPairBase* pair) {
            // The capacity test is needed before the write although a full array stops the walk,
            // because ForKind starts again for the next list. With capacity 2 filled by the first
            // list, the second list's first pair would otherwise write ids[2]. It also covers
            // capacity 0.
            if (pair->Involves(actor) && count < capacity) ids[count++] = pair->GetSecondActorId();
            return count < capacity;
        });
    }
    return count;
}
} // namespace

std::uint32_t CVeskPairManager::ListHumanPartners(const CVeskDataBase* actor, std::int32_t* ids,
                                                  std::uint32_t capacity) const {
    // The order decides who is kept when room is short: kind 18 gets only the places kind 1
    // leaves.
    CVeskPairBase* const* lists[] = {m_kinds[1], m_kinds[18]};
    return ListSeconds(lists, 2, actor, ids, capacity);
}

std::uint32_t CVeskPairManager::ListAttackActors(const CVeskDataBase* actor, std::int32_t* ids,
                                                 std::uint32_t capacity) const {
    CVeskPairBase* const* lists[] = {m_kinds[2], m_kinds[3], m_kinds[5]};
    return ListSeconds(lists, 3, actor, ids, capacity);
}

std::uint32_t CVeskPairManager::ListCloneActors(const CVeskDataBase* actor, std::int32_t* ids,
                                                std::uint32_t capacity) const {
    CVeskPairBase* const* lists[] = {m_kinds[6], m_kinds[7]};
    return ListSeconds(lists, 2, actor, ids, capacity);
}

// Adds up one point per clone of kinds 6 and 7 and returns the number of points; nothing is
// divided here. Without clones the sum is zero and the result 0, so a caller that wants the mean
// has to test it first. Two clones without a usable joint at heights 0 and 10 give y = 80 + 90 =
// 170 and count 2, a mean of 85.
std::uint32_t CVeskPairManager::SumClonePositions(const CVeskDataBase* actor, Vector4* sum) const {
    *sum = {0.0f, 0.0f, 0.0f, 0.0f};
    std::uint32_t count = 0;
    for (std::uint32_t kind : {6u, 7u}) {
        ForKind(m_kinds[kind], [&](CVeskPairBase* pair) {
            if (!pair->Involves(actor) || pair->m_second == nullptr) return true;
            ++count;
            const CVeskModuleModelBase* model = pair->m_second->GetModelModule();
            const Matrix44* joint = model != nullptr && model->IsModelValid() ? model->GetJointMatrix(1) : nullptr;
            // The position is the fallback for a clone whose model is absent, not valid or without
            // joint 1. The joint's row replaces it whole, so the 80 upwards goes only onto the
            // fallback.
            Vector4 p = pair->m_second->GetPositionModule()->GetPosition();
            if (joint != nullptr) {
                p = joint->Row(3);
            } else {
                p.y += 80.0f;
            }
            sum->x += p.x;
            sum->y += p.y;
            sum->z += p.z;
            sum->w += p.w;
            return true;
        });
    }
    return count;
}

// --- hit links ---

void CVeskPairManager::ApplySyncHitInfo(const CVeskDataBase* attacker, float key, const void* hitRecord,
                                        std::uint32_t value, const CVeskDataBase* source) {
    // With a null source this is -1, so only pairs whose second id reads -1 are left out.
    const std::int32_t sourceId = IdOfPairActor(source);
    ForKind(m_kinds[11], [&](CVeskPairBase* pair) {
        if (pair->Involves(attacker) && pair->GetSecondActorId() != sourceId && pair->HasKey(key)) {
            pair->ApplyHitInfo(hitRecord, value);
        }
        // Going on after a match lets the hit record reach every linked pair with the key, not
        // just the first.
        return true;
    });
}

// Unlike ApplySyncHitInfo this takes no source to leave out, so an object asking about its own key
// can find itself in the list.
std::uint32_t CVeskPairManager::ListSyncHitActors(const CVeskDataBase* attacker, float key, std::int32_t* ids,
                                                  std::uint32_t capacity) const {
    std::uint32_t count = 0;
    ForKind(m_kinds[11], [&](CVeskPairBase* pair) {
        if (pair->Involves(attacker) && pair->HasKey(key) && count < capacity) ids[count++] = pair->GetSecondActorId();
        return count < capacity;
    });
    return count;
}

bool CVeskPairManager::HasTrapOfCategory(const CVeskDataBase* actor, std::uint32_t category) const {
    bool found = false;
    ForKind(m_kinds[12],
            [&](CVeskPairBase* pair) { return !(found = pair->Involves(actor) && pair->MatchesParamCategory(category)); });
    return found;
}

// Takes the position of the second actor in the actor's trap pair with the highest key. best
// starts at 0 and the test is strict, so a key of 0 or less is not picked, and of equal keys the
// earlier pair stays: keys 3, 7, 7 give the second pair. Without a pick the point is the origin
// with w = 1.
Vector4 CVeskPairManager::GetTrapPullPoint(const CVeskDataBase* actor) const {
    float best = 0.0f;
    Vector4 point = {0.0f, 0.0f, 0.0f, 1.0f};
    ForKind(m_kinds[12], [&](CVeskPairBase* pair) {
        // The cast relies on list 12 holding only CVeskPairLv1PairTrap objects.
        const float key = static_cast<const CVeskPairLv1PairTrap*>(pair)->m_key;
        if (pair->Involves(actor) && key > best && pair->m_second != nullptr) {
            best = key;
            point = pair->m_second->GetPositionModule()->GetPosition();
        }
        return true;
    });
    return point;
}

bool CVeskPairManager::IsTrapRecordFlagSet(const CVeskDataBase* actor, std::int32_t recordId) const {
    bool found = false;
    ForKind(m_kinds[12], [&](CVeskPairBase* pair) {
        // A pair may have no second actor while its first is still set; it then has no module to
        // ask and does not match.
        const CVeskModuleActionBase* trap = pair->m_second != nullptr ? pair->m_second->GetActionModule() : nullptr;
        found = pair->Involves(actor) && trap != nullptr && trap->GetSourceRecordId() == recordId &&
                trap->HasParamFlag(20);
        return !found;
    });
    return found;
}

namespace {
// Every boomerang pair of the thrower with the key, the source's own left out.
template <typename Visit>
void ForBoomerangs(CVeskPairBase* const* list, const CVeskDataBase* thrower, float key, const CVeskDataBase* source,
                   Visit visit) {
    const std::int32_t sourceId = IdOfPairActor(source);
    ForKind(list, [&](CVeskPairBase* pair) {
        if (!pair->Involves(thrower) || pair->GetSecondActorId() == sourceId || !pair->HasKey(key)) return true;
        // The visitor's result goes straight back to ForKind, so the visitor decides whether
        // further boomerangs are reached.
        return visit(*pair->m_second->GetActionModule());
    });
}
} // namespace

// Raises the lower of the caller's value and each boomerang's value to the higher one, in list
// order. With 3 from the caller and boomerangs at 1, 5 and 2, the first becomes 3, the caller then
// rises to 5, and the third becomes 5. A boomerang whose getter returns false is left out.
void CVeskPairManager::SyncBoomerangValue(const CVeskDataBase* thrower, float key, std::int32_t* callerShared,
                                          const CVeskDataBase* source) {
    ForBoomerangs(m_kinds[13], thrower, key, source, [&](CVeskModuleActionBase& boomerang) {
        std::int32_t shared = 0;
        if (!boomerang.GetBoomerangShared(&shared)) return true;
        if (shared < *callerShared) boomerang.SetBoomerangShared(*callerShared);
        if (*callerShared < shared) *callerShared = shared;
        return true;
    });
}

void CVeskPairManager::SetBoomerangFlag(const CVeskDataBase* thrower, float key, const CVeskDataBase* source) {
    ForBoomerangs(m_kinds[13], thrower, key, source, [](CVeskModuleActionBase& boomerang) {
        boomerang.SetBoomerangFlag(1);
        return true;
    });
}

// Without a matching pair the answer is false, the same as for a boomerang in another state.
bool CVeskPairManager::IsBoomerangInState2(const CVeskDataBase* thrower, float key, const CVeskDataBase* source) const {
    bool inState2 = false;
    // The first matching pair answers.
    ForBoomerangs(m_kinds[13], thrower, key, source, [&](CVeskModuleActionBase& boomerang) {
        inState2 = boomerang.GetBoomerangState() == 2;
        return false;
    });
    return inState2;
}

// Adds the hits of the listed kind 14 pair to those held in m_pending: 4 in the pair and 1 pending
// give 5. Pairs are matched by the target's id, pending entries by both actor pointers.
std::uint32_t CVeskPairManager::GetConsecutiveHitCount(const CVeskDataBase* attacker,
                                                       const CVeskDataBase* target) const {
    const std::int32_t targetId = IdOfPairActor(target);
    std::uint32_t count = 0;
    ForKind(m_kinds[14], [&](CVeskPairBase* pair) {
        if (!pair->Involves(attacker) || pair->GetSecondActorId() != targetId) return true;
        count = static_cast<const CVeskPairLv1ConsecutiveHit*>(pair)->m_hitCount;
        return false;
    });
    for (const PendingConsecutiveHit& entry : m_pending) {
        // Without the null tests, a question with two null actors would match an entry whose
        // pointers are null.
        if (entry.firstActor == attacker && entry.secondActor == target && attacker != nullptr && target != nullptr) {
            count += entry.count;
        }
    }
    return count;
}

void CVeskPairManager::AddConsecutiveHit(const CVeskDataBase* attacker, const CVeskDataBase* target) {
    const std::int32_t targetId = IdOfPairActor(target);
    bool counted = false;
    ForKind(m_kinds[14], [&](CVeskPairBase* pair) {
        if (!pair->Involves(attacker) || pair->GetSecondActorId() != targetId) return true;
        auto* hits = static_cast<CVeskPairLv1ConsecutiveHit*>(pair);
        ++hits->m_hitCount;
        hits->RestartWindow();
        counted = true;
        return false;
    });
    // A hit goes to one place only. Adding it to a pending entry as well would make
    // GetConsecutiveHitCount count it twice. Without a pair it needs an entry from FindPending; if
    // that gives null, the hit is not counted.
    if (counted) return;
    if (PendingConsecutiveHit* entry = FindPending(attacker, target)) ++entry->count;
}

// Counts the listed kind 10 pairs and the queued kind 10 requests with the actor as first, so
// requests made shortly before are already included: two listed and one queued give 3.
std::uint32_t CVeskPairManager::CountRevolutionPairs(const CVeskDataBase* actor) const {
    std::uint32_t count = 0;
    ForKind(m_kinds[10], [&](CVeskPairBase* pair) {
        if (pair->Involves(actor)) ++count;
        return true;
    });
    const std::int32_t id = IdOfPairActor(actor);
    for (std::uint32_t job = 0; job < kJobLists; ++job) {
        const std::uint32_t queued = m_createCounts[job].load(std::memory_order_acquire);
        for (std::uint32_t i = 0; i < queued; ++i) {
            const PairCreateRequest& request = m_createRequests[job][i];
            if (request.pairKind == 10 && static_cast<std::int32_t>(HandleId(request.firstActor)) == id) ++count;
        }
    }
    return count;
}

// --- by actor id ---

bool CVeskPairManager::GetFirstPartnerId(std::int32_t actorId, std::int32_t* other) const {
    // Searches the list of all pairs, whatever their kind, and matches the first side only. other
    // is written only on a hit.
    for (std::uint32_t i = 0; i < kCapacity && m_all[i] != nullptr; ++i) {
        const CVeskPairBase* pair = m_all[i];
        if (pair->GetFirstActorId() == actorId) {
            *other = pair->GetSecondActorId();
            return true;
        }
    }
    return false;
}

// Asks with the actor as second of a kind 4 pair and returns the first; GetPairedActorIdB asks the
// other way round. The result is unsigned, so the -1 for nobody becomes kNoUnitId.
std::uint32_t CVeskPairManager::GetPairedActorIdA(std::int32_t actorId) const {
    const CVeskActionSystem* system = GetActionSystem();
    const std::int32_t rider = system != nullptr ? FindRideFirstActor(system->m_actors.GetActor(actorId)) : -1;
    return rider >= 0 ? static_cast<std::uint32_t>(rider) : kNoUnitId;
}

std::uint32_t CVeskPairManager::GetPairedActorIdB(std::int32_t actorId) const {
    const CVeskActionSystem* system = GetActionSystem();
    const std::int32_t mount = system != nullptr ? FindRideSecondActor(system->m_actors.GetActor(actorId)) : -1;
    return mount >= 0 ? static_cast<std::uint32_t>(mount) : kNoUnitId;
}

bool CVeskPairManager::IsInPairWithMotionTag(std::int32_t actorId, std::int32_t value) const {
    for (std::uint32_t i = 0; i < kCapacity && m_all[i] != nullptr; ++i) {
        const CVeskPairBase* pair = m_all[i];
        if (pair->GetFirstActorId() == actorId && pair->MatchesRecordValue(static_cast<std::uint32_t>(value))) return true;
    }
    return false;
}

// Picks the weapon by the first actor's id and the variant, while SetWeaponAttachObject picks it
// by actor and weapon index. Both change only the first match.
void CVeskPairManager::RebindAttachment(std::int32_t actorId, std::uint8_t attachIndex, const void* data) {
    for (std::uint32_t i = 0; i < kKindCapacity && m_kinds[0][i] != nullptr; ++i) {
        CVeskPairBase* pair = m_kinds[0][i];
        auto* weapon = static_cast<CVeskPairLv1AttachWeapon*>(pair);
        if (weapon->GetFirstActorId() != actorId || weapon->m_variant != attachIndex) continue;
        // Only the record changes: the pair keeps its weapon index and variant.
        weapon->SetAttachObject(data);
        return;
    }
}

// Each actor may stand on either side, but both have to be in the same pair. When a and b are the
// same actor, one kind 20 pair of that actor is enough.
bool CVeskPairManager::IsHitObjLinked(const CVeskDataBase* a, const CVeskDataBase* b) const {
    if (a == nullptr || b == nullptr) return false;
    const auto links = [](const CVeskPairBase* pair, const CVeskDataBase* actor) {
        return pair->Involves(actor) || pair->IsSecondActor(actor);
    };
    bool found = false;
    ForKind(m_kinds[20], [&](CVeskPairBase* pair) { return !(found = links(pair, a) && links(pair, b)); });
    return found;
}

// Goes from an attack object to its owner and from there to the owner's attack object with the
// given record index; the result can be the asking object itself.
std::int32_t CVeskPairManager::FindOwnerAttackActor(const CVeskDataBase* actor, std::uint32_t recordIndex) const {
    const std::int32_t kind = actor != nullptr ? actor->GetStatusModule()->GetKind() : -1;
    // The range has to be tested before the cast to CVeskModuleStatusObject. A null actor arrives
    // here as -1 and leaves too.
    if (kind < 47 || kind > 73) return -1;
    const CVeskDataBase* owner = static_cast<const CVeskModuleStatusObject*>(actor->GetStatusModule())->ResolveOwnerActor();
    if (owner == nullptr) return -1;
    std::int32_t id = -1;
    for (const std::uint32_t k : {2u, 3u, 5u}) {
        ForKind(m_kinds[k], [&](CVeskPairBase* pair) {
            if (pair->Involves(owner) && pair->IsRecordIndex(recordIndex)) id = pair->GetSecondActorId();
            return id < 0;
        });
        // Stopping the walk ends only the current list. Without this break the next list's first
        // matching pair would replace the id, and kind 2 would lose its precedence over 3 and 5.
        if (id >= 0) break;
    }
    return id;
}

namespace {
const CVeskPairLv1AttachWeapon* FindWeaponPair(CVeskPairBase* const* list, const CVeskDataBase* actor,
                                               std::int32_t value, std::int32_t part, bool byPart) {
    const CVeskPairLv1AttachWeapon* found = nullptr;
    ForKind(list, [&](CVeskPairBase* pair) {
        const auto* weapon = static_cast<const CVeskPairLv1AttachWeapon*>(pair);
        // part is looked at only with byPart, so the 0 that FindWeaponActorByColumn passes has no
        // effect.
        if (weapon->Involves(actor) && weapon->MatchesBukataColumn(value) && (!byPart || weapon->HasPartValue(part))) {
            found = weapon;
        }
        return found == nullptr;
    });
    return found;
}
} // namespace

std::int32_t CVeskPairManager::FindWeaponActorByColumn(const CVeskDataBase* actor, std::int32_t value) const {
    const CVeskPairLv1AttachWeapon* pair = FindWeaponPair(m_kinds[0], actor, value, 0, false);
    return pair != nullptr ? pair->GetSecondActorId() : -1;
}

std::int32_t CVeskPairManager::FindWeaponActorByPart(const CVeskDataBase* actor, std::int32_t value,
                                                     std::int32_t part) const {
    const CVeskPairLv1AttachWeapon* pair = FindWeaponPair(m_kinds[0], actor, value, part, true);
    return pair != nullptr ? pair->GetSecondActorId() : -1;
}

void CVeskPairManager::SetWeaponAttachObject(const CVeskDataBase* actor, const void* object, std::int32_t weaponIndex) {
    ForKind(m_kinds[0], [&](CVeskPairBase* pair) {
        auto* weapon = static_cast<CVeskPairLv1AttachWeapon*>(pair);
        if (!weapon->Involves(actor) || weapon->m_weaponIndex != weaponIndex) return true;
        weapon->SetAttachObject(object);
        return false;
    });
}

namespace {
// The side of a unit's status; 2 (none) for every other actor.
std::int32_t SideOfPairActor(const CVeskDataBase* actor) {
    const CVeskModuleStatusBase* status = actor != nullptr ? actor->GetStatusModule() : nullptr;
    const std::int32_t kind = status != nullptr ? status->GetKind() : -1;
    return kind >= 0 && kind <= 33 ? static_cast<const CVeskModuleStatusUnitCommon*>(status)->GetSide() : 2;
}
} // namespace

// Lists the actor's attack objects whose owner is on the actor's side. The owner is resolved from
// the object and not taken from the pair, so a listed pair is left out when that owner's side
// differs. Two actors without a side both read 2 and therefore match.
std::uint32_t CVeskPairManager::ListAttackActorsOfSide(const CVeskDataBase* actor, std::int32_t* ids,
                                                       std::uint32_t capacity) const {
    const std::int32_t side = SideOfPairActor(actor);
    std::uint32_t count = 0;
    for (const std::uint32_t kind : {2u, 3u, 5u}) {
        ForKind(m_kinds[kind], [&](CVeskPairBase* pair) {
            const CVeskDataBase* object = pair->m_second;
            const std::int32_t objectKind = object != nullptr ? object->GetStatusModule()->GetKind() : -1;
            // Other kinds are passed over before the cast below, which needs an object status.
            if (!pair->Involves(actor) || objectKind < 47 || objectKind > 76) return count < capacity;
            const CVeskDataBase* owner =
                static_cast<const CVeskModuleStatusObject*>(object->GetStatusModule())->ResolveOwnerActor();
            if (owner != nullptr && SideOfPairActor(owner) == side && count < capacity) {
                ids[count++] = pair->GetSecondActorId();
            }
            return count < capacity;
        });
    }
    return count;
}
