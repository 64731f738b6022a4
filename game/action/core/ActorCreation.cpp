// Creation and removal of actors: the queues, the factory, the creation steps, the
// removal table and the unit-actor list.
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionModules.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLists.h"
#include "game/action/core/ActorManager.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/PairRequests.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/EngineLock.h"

namespace {

// CreateFromSpawnRequest ORs these bits into the action module's m_requestFlags: bit 11 when the
// request's actionFlagA is nonzero, bit 12 when actionFlagB is. Bits already set there are kept.
constexpr std::uint64_t kCreationFlagBit11 = std::uint64_t{1} << 11;
constexpr std::uint64_t kCreationFlagBit12 = std::uint64_t{1} << 12;

// Both ends are inclusive. Kinds 74 to 76 share an id range with these kinds in IsIdInKindRange,
// but CreateFromSpawnRequest tests for them earlier and gives them their own branches.
bool IsProjectileKind(std::int32_t kind) { return kind >= 47 && kind <= 73; }
bool IsItemKind(std::int32_t kind) { return kind == 77 || kind == 79 || kind == 80; }

// Reads one word of parameter block 2 as tenths, so a stored 125 gives 12.5. An index past the
// block's end also answers the fallback.
float CommonWordTenths(std::uint32_t word, float fallback) {
    // Without the parameter blocks the value is left as it came.
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    if (blocks == nullptr || word >= GameParameterBlocks::GetBlockSize(2) || blocks->GetBlock(2) == nullptr) {
        return fallback;
    }
    return static_cast<float>(blocks->Get(2, word)) / 10.0f;
}

} // namespace

// The first row that holds the kind decides, with all bounds inclusive: kind 50 accepts id 763,
// while kind 25 refuses id 316 because its ids begin at 317. Kind 24 lies in no row and is refused
// with every id, as is a negative kind.
bool CVeskActorManager::IsIdInKindRange(std::int32_t kind, std::int32_t id) const {
    struct SRange {
        std::int32_t firstKind, lastKind, firstId, lastId;
    };
    static constexpr SRange kRanges[] = {
        {0, 23, 0, 315},      {25, 33, 317, 346},   {34, 35, 347, 446},   {36, 38, 447, 702},
        {39, 46, 703, 762},   {47, 76, 763, 1062},  {77, 77, 1063, 1091}, {78, 78, 1092, 1092},
        {79, 79, 1093, 1102}, {80, 80, 1103, 1202},
    };
    for (const SRange& range : kRanges) {
        if (kind >= range.firstKind && kind <= range.lastKind) return id >= range.firstId && id <= range.lastId;
    }
    return false;
}

// Builds the bare object and registers it, but runs neither Setup nor Init. Null means that the
// factory has no size for the kind, the id was refused or the pool had no block. The id itself is
// not given back here; that is left to the caller.
CVeskDataBase* CVeskActorManager::CreateActor(std::int32_t kind, std::int32_t id, std::int32_t group) {
    const std::int32_t pool = GetPoolOfKind(kind);
    if (m_factory->sizeOfKind(kind) == 0) return nullptr;
    // The id indexes the table: refuse one outside the kind's range or in use, so a
    // leaked -1 or a double request never writes outside it or over a live actor.
    if (!IsIdInKindRange(kind, id) || m_table[id] != nullptr) return nullptr;
    // Taken after every check, so a refused request has no block to hand back to the pool.
    void* block = m_pools[pool].Take();
    if (block == nullptr) return nullptr;
    CVeskDataBase* actor = m_factory->construct(kind, block);
    // The group entered here has to be the one Setup receives, because the free paths ask the
    // status module which group the actor must leave. CreateAndSetup passes the same value to
    // both.
    AddToUpdateGroup(group, actor);
    m_table[id] = actor;
    return actor;
}

// Shared first half of the three creation paths. It stops before Init so that the caller can store
// the request's values in the modules first. A spawn request is accepted too and is read here
// through its create fields alone.
CVeskDataBase* CVeskActorManager::CreateAndSetup(const S_VESK_CREATE_REQUEST& request) {
    const std::int32_t group = GetUpdateGroupOfKind(request.kind);
    CVeskDataBase* actor = CreateActor(request.kind, request.id, group);
    if (actor == nullptr) return nullptr;
    actor->Setup(request.kind, request.id, group, request.position, request.rotation);
    return actor;
}

// Fills the unit fields between Setup and Init, so Init already finds them in place. Null means
// that CreateActor refused the request, and ProcessRequests then returns the id.
CVeskDataBase* CVeskActorManager::CreateFromRequest(const S_VESK_CREATE_REQUEST& request) {
    CVeskDataBase* actor = CreateAndSetup(request);
    if (actor == nullptr) return nullptr;
    CVeskModuleStatusBase* status = actor->GetStatusModule();
    // The unchecked casts here and below rest on the factory giving these kinds the matching
    // status class. A change to the kind ranges has to be made on both sides.
    if (request.kind >= 25 && request.kind <= 33) {
        static_cast<CVeskModuleStatusCloneUnit*>(status)->SetCloneValues(
            request.cloneSource, request.cloneValueA, request.cloneValueB, request.cloneValueC, request.cloneValueD);
    }
    // Clone kinds 25 to 33 fall in this range as well, so they receive their clone values and then
    // the unit key.
    if (request.kind >= 0 && request.kind <= 33) {
        static_cast<CVeskModuleStatusUnitCommon*>(status)->m_unitKey = request.unitKey;
    }
    actor->GetPositionModule()->SetActorId(request.id);
    actor->Init();
    return actor;
}

// Accepts whatever kind CreateActor accepts, but stores the unit key for kinds 36 to 38 alone.
// Other kinds go straight from Setup to Init.
CVeskDataBase* CVeskActorManager::CreateFromCrowdRequest(const S_VESK_CREATE_REQUEST& request) {
    CVeskDataBase* actor = CreateAndSetup(request);
    if (actor == nullptr) return nullptr;
    if (request.kind >= 36 && request.kind <= 38) {
        static_cast<CVeskModuleStatusMob*>(actor->GetStatusModule())->m_unitKey = request.unitKey;
    }
    actor->Init();
    return actor;
}

// Null has two meanings here: the actor could not be created, or it was created and deleted again
// because its owner or attack record ruled it out. ProcessRequests tells the two apart by the id's
// generation, which FreeActor advances.
CVeskDataBase* CVeskActorManager::CreateFromSpawnRequest(const S_VESK_SPAWN_REQUEST& request) {
    CVeskDataBase* actor = CreateAndSetup(request);
    // With setupOnly set the caller receives an actor that is registered and set up but not
    // initialized, and none of the request's further values are copied.
    if (actor == nullptr || request.setupOnly != 0) return actor;
    const std::int32_t kind = request.kind;
    CVeskModuleStatusBase* status = actor->GetStatusModule();
    CVeskModuleActionBase* action = actor->GetActionModule();
    // One branch per family of kinds, each casting the status module to the class of that family.
    // A kind that matches no branch goes directly to Init.
    if (kind == 74) {
        auto* stone = static_cast<CVeskModuleStatusRulerStone*>(status);
        stone->m_stoneValue = request.kind74Value;
        stone->m_stoneModelId = 31;
    } else if (kind == 78) {
        static_cast<CVeskModuleStatusCursor*>(status)->m_cursorModelId = 30;
    } else if (kind == 75 || kind == 76) {
        // A slot of kNoArmySlot or above means that the request names no slot, and the module
        // keeps the value it already has.
        if (request.armySlot < kNoArmySlot) static_cast<CVeskModuleStatusObject*>(status)->m_armySlot = request.armySlot;
    } else if (IsProjectileKind(kind)) {
        auto* object = static_cast<CVeskModuleStatusObject*>(status);
        action->SetParamList(request.paramList, request.paramIndex);
        action->SetAuxPointer(request.actionValue);
        action->SetLinkedRecord(request.linkedRecord);
        action->StoreSpawnValues(request.actionWord, request.actionHalfA, request.actionByteA, request.actionGroup);
        // The owner is the actor the request named when it was queued, or none when
        // that actor was freed since: it is never read after its memory went back.
        CVeskDataBase* owner = request.ownerActor != nullptr ? GetActor(HandleId(request.ownerHandle)) : nullptr;
        // A table slot may hold a new actor under the same id. If the owner was queued as id 800
        // with generation 4 and was freed since, the slot now counts 5 or later, and the mismatch
        // discards the newcomer.
        if (owner != nullptr && HandleGeneration(request.ownerHandle) != GetGeneration(HandleId(request.ownerHandle))) {
            owner = nullptr;
        }
        // Keeps apart a request that named no owner from one whose owner is gone. The first goes
        // on without an owner, the second is deleted further down.
        const bool ownerSet = request.ownerActor != nullptr;
        object->BindOwnerActor(owner);
        object->m_statusValueC = request.statusValueC;
        object->m_statusValueD = request.statusValueD;
        object->m_modelVariant = request.modelVariant;
        object->m_statusWord = request.statusWord;
        if (CVeskDataBase* target = Resolve(request.targetHandle)) object->SetLinkedTarget(target);
        // From here on a value beyond its limit means that the request leaves the field alone: a
        // weaponModelId of 399 is stored, 400 is not, and the field keeps what it held before.
        if (request.collisionObjectId <= 1023) object->m_collisionObjectId = request.collisionObjectId;
        if (request.armySlot < kNoArmySlot) object->m_armySlot = request.armySlot;
        object->m_targetPoint = request.statusVector;
        if (request.weaponModelId <= 399) object->m_weaponModelId = request.weaponModelId;
        if (request.statusValueB <= 199) object->m_statusValueB = request.statusValueB;
        if (request.statusPointer != 0) object->m_statusPointer = request.statusPointer;
        if (request.actionFlagA != 0) action->m_requestFlags |= kCreationFlagBit11;
        if (request.weaponPartIndex >= 0) object->m_weaponPartIndex = request.weaponPartIndex;
        if (request.statusSwitch == 0 || request.statusSwitch == 1) object->m_statusSwitch = request.statusSwitch;
        if (request.actionFlagB != 0) action->m_requestFlags |= kCreationFlagBit12;
        // Kind 63 carries one value and passes zeros for the other two; kind 68 uses all three.
        if (kind == 63) action->StoreKindValues(request.kindValue, 0, 0);
        if (kind == 68) action->StoreKindValues(request.kindValue, request.kind68ValueA, request.kind68ValueB);
        // The actor is already in the table, its update group and its pool, so it has to leave
        // through DeleteActor and not by a plain return. Term therefore runs here on an actor
        // whose Init has not.
        if (ownerSet && (owner == nullptr || !owner->IsInitialized())) {
            DeleteActor(actor);
            return nullptr;
        }
        // Without an attack record creation goes on to the last step.
        if (const SAttackRecordView* p = action->GetAttackRecord()) {
            // An attack linked to its owner by mode 1 or 2 is dropped when the owner is a monster
            // under unit condition 5. Other owners and link modes pass.
            if ((p->ownerLinkMode == 1 || p->ownerLinkMode == 2) && owner != nullptr &&
                owner->GetStatusModule()->TestState(actorstate::kMonster) &&
                HasUnitCondition(owner->GetStatusModule()->GetId(), 5)) {
                DeleteActor(actor);
                return nullptr;
            }
            // Asks the module for the owner bound above. Without one no pair is requested,
            // whatever the record says. Either bit 42 of flagsA or an actionGroup of zero or more
            // is enough for the sync hit pair.
            CVeskDataBase* linked = object->ResolveOwnerActor();
            if (linked != nullptr && (((p->flagsA >> 42) & 1u) != 0 || request.actionGroup >= 0)) {
                RequestSyncHitPair(linked, actor);
            }
            // The signed cast turns a stored 255 into -1, which fails the range test and requests
            // no pair. Values 0 to 5 request one.
            const auto objectKind = static_cast<std::int8_t>(p->objectKind);
            if (linked != nullptr && objectKind >= 0 && objectKind <= 5) RequestBoomerangPair(linked, actor);
        }
    } else if (IsItemKind(kind)) {
        auto* item = static_cast<CVeskModuleStatusItem*>(status);
        item->m_itemIndex = static_cast<std::uint16_t>(request.objectValueB);
        item->m_itemValue = request.objectValueA;
        CVeskModulePositionBase* position = actor->GetPositionModule();
        position->m_angle = request.angle;
        // The band is about 0.000012 wide on either side of two pi. An angle inside it is stored,
        // but both angle values then stay as they were.
        if (request.angle < 6.2831736f || request.angle > 6.2831974f) {
            position->m_angleValueA = request.angleValueA;
            float value = request.angleValueB;
            // The limits come from words 13 and 12 in tenths: with 50 and 300 stored, a value of
            // 2.0 becomes 5.0 and 40.0 becomes 30.0. If a word can't be read, its limit equals the
            // value itself and that side does not clamp.
            const float low = CommonWordTenths(13, value);
            const float high = CommonWordTenths(12, value);
            if (value < low) value = low;
            if (value > high) value = high;
            position->m_angleValueB = value;
        }
    } else if (kind == 46) {
        static_cast<CVeskModuleStatusWeaponCommon*>(status)->SetWeaponModelId(request.weaponModelId);
    }
    // Init comes last, after the branch for the kind has filled the modules.
    actor->Init();
    return actor;
}

// A full queue drops the request without telling the caller, but hands its id back so that the id
// can be taken again.
void CVeskActorManager::QueueCreateRequest(const S_VESK_CREATE_REQUEST& request) {
    // Clone events queue from both threads of the update.
    std::lock_guard<std::mutex> guard(m_createLock);
    if (m_createCount >= kCreateQueueCapacity) {
        ReturnRequestId(request.kind, request.id);
        return;
    }
    m_createQueue[m_createCount++] = request;
}

// Takes over the request's id in either case: on false it has already been returned, and the
// caller must not return it again. No lock is taken, so two threads must not add to the same list
// at once.
bool CVeskActorManager::QueueSpawnRequest(const S_VESK_SPAWN_REQUEST& request, std::uint32_t list) {
    if (list >= kJobListCount || m_spawnCounts[list] >= kSpawnListCapacity) {
        ReturnRequestId(request.kind, request.id);
        return false;
    }
    S_VESK_SPAWN_REQUEST& slot = m_spawnLists[list][m_spawnCounts[list]];
    slot = request;
    // The handle is made while the owner is alive and records its generation. When the request is
    // processed later, the raw pointer is compared with null and nothing more.
    slot.ownerHandle = request.ownerActor != nullptr ? MakeHandle(request.ownerActor) : kNoActorHandle;
    ++m_spawnCounts[list];
    return true;
}

void CVeskActorManager::ReturnRequestId(std::int32_t kind, std::int32_t id) {
    // Only an id of a ring kind that no actor holds goes back: the requester took it
    // from the ring and nothing else will return it.
    if (id < 0 || id >= static_cast<std::int32_t>(kActorIdCount) || m_table[id] != nullptr) return;
    // An id that does not fit its kind is dropped here and not passed on for release under the
    // wrong kind.
    if (!IsIdInKindRange(kind, id)) return;
    ReleaseActorId(kind, id);
}

// Serves the create queue first and then the spawn lists in ascending order, so a spawn request
// can find an actor made from the create queue in the same call.
void CVeskActorManager::ProcessRequests() {
    for (std::uint32_t i = 0;; ++i) {
        S_VESK_CREATE_REQUEST request;
        {
            // The lock covers the copy but not the creation. QueueCreateRequest takes the same
            // mutex, so creation code that queued a request would block on itself if the lock were
            // still held.
            std::lock_guard<std::mutex> guard(m_createLock);
            // The end test and the reset to zero share one lock. A request queued from another
            // thread lands either before the test and is served, or after the reset and waits for
            // the next call.
            if (i >= m_createCount) {
                m_createCount = 0;
                break;
            }
            request = m_createQueue[i];
            m_createQueue[i].ResetCreateFields();
        }
        if (CreateFromRequest(request) == nullptr) ReturnRequestId(request.kind, request.id);
    }
    for (std::uint32_t list = 0; list < kJobListCount; ++list) {
        // An actor's Init may queue a companion on this list: the count is read again.
        for (std::uint32_t i = 0; i < m_spawnCounts[list]; ++i) {
            // A copy is needed because the slot is cleared before the creation runs. The count
            // stays up until the list is done, so companions are appended behind the served
            // entries and share the list's capacity with them.
            S_VESK_SPAWN_REQUEST request = m_spawnLists[list][i];
            m_spawnLists[list][i].ResetSpawnFields();
            // The casts to unsigned catch negative numbers as well: -1 becomes 4294967295 and is
            // skipped. The test stands here because the id indexes two tables below, before
            // CreateActor could refuse it.
            if (static_cast<std::uint32_t>(request.kind) > 80 || static_cast<std::uint32_t>(request.id) > 1250) {
                continue;
            }
            const bool freeBefore = m_table[request.id] == nullptr;
            const std::uint8_t generation = m_generations[request.id];
            CVeskDataBase* actor = CreateFromSpawnRequest(request);
            // A creation refused outright gives its ring id back; one made and deleted
            // at once gave it back when it was freed.
            const bool made = generation != m_generations[request.id] || actor != nullptr;
            // With generation 7 before the call, a refusal leaves 7 and a null actor, so the id
            // goes back. An actor made and deleted leaves 8, and its id was released by FreeActor.
            // If the id was taken beforehand, it belongs to the live actor.
            if (!made && freeBefore) ReturnRequestId(request.kind, request.id);
            // The pointer is kept in the queue and written here, so its target must live until the
            // request has been processed. A failed creation writes kNoActorHandle.
            if (request.spareHandleOut != nullptr) {
                *request.spareHandleOut = actor != nullptr ? MakeHandle(actor) : kNoActorHandle;
            }
        }
        m_spawnCounts[list] = 0;
    }
}

void CVeskActorManager::ClearRequests() {
    {
        std::lock_guard<std::mutex> guard(m_createLock);
        // The ids are returned before the fields that hold them are reset. After the reset the
        // queue could no longer tell which ids it owned.
        for (std::uint32_t i = 0; i < m_createCount; ++i) ReturnRequestId(m_createQueue[i].kind, m_createQueue[i].id);
        for (S_VESK_CREATE_REQUEST& request : m_createQueue) request.ResetCreateFields();
        m_createCount = 0;
    }
    for (std::uint32_t list = 0; list < kJobListCount; ++list) {
        for (std::uint32_t i = 0; i < m_spawnCounts[list]; ++i) {
            ReturnRequestId(m_spawnLists[list][i].kind, m_spawnLists[list][i].id);
        }
        for (S_VESK_SPAWN_REQUEST& request : m_spawnLists[list]) request.ResetSpawnFields();
        m_spawnCounts[list] = 0;
    }
}

// The caller gets no sign when an actor is left out because of its id. An actor's flag and its
// place in the table change under the same lock, so the two agree for other threads.
void CVeskActorManager::EnterRemovalTable(CVeskDataBase* actor) {
    // One entry per actor, however often and in whichever form it is marked.
    const std::int32_t id = actor->GetStatusModule()->GetId();
    if (id < 0 || id >= static_cast<std::int32_t>(kActorIdCount)) return;
    EngineLockGuard guard(m_lockA);
    if (m_inRemovalTable[id] == 0 && m_removalCount < kActorIdCount) {
        m_inRemovalTable[id] = 1;
        m_removals[m_removalCount++] = actor;
    }
}

// Does nothing for an actor that already carries the removed state. Memory is untouched here; the
// actor stays alive until FlushRemovals or DeleteActor.
void CVeskActorManager::MarkActorForRemoval(CVeskDataBase* actor) {
    CVeskModuleStatusBase* status = actor->GetStatusModule();
    if (status->TestState(actorstate::kRemoved)) return;
    EnterRemovalTable(actor);
    status->SetState(actorstate::kRemovalMask);
}

// Sets its mask even on an actor marked before, so the states of both forms can add up while the
// table still holds a single entry.
void CVeskActorManager::MarkActorForRemovalQuiet(CVeskDataBase* actor) {
    EnterRemovalTable(actor);
    actor->GetStatusModule()->SetState(actorstate::kQuietRemovalMask);
}

void CVeskActorManager::RemoveFromRemovalTable(CVeskDataBase* actor) {
    const std::int32_t id = actor->GetStatusModule()->GetId();
    if (id < 0 || id >= static_cast<std::int32_t>(kActorIdCount)) return;
    EngineLockGuard guard(m_lockA);
    if (m_inRemovalTable[id] == 0) return;
    m_inRemovalTable[id] = 0;
    for (std::uint32_t i = 0; i < m_removalCount; ++i) {
        if (m_removals[i] != actor) continue;
        // Closing the gap by shifting keeps the order in which the actors were marked, and that is
        // the order FlushRemovals serves.
        for (std::uint32_t j = i; j + 1 < m_removalCount; ++j) m_removals[j] = m_removals[j + 1];
        m_removals[--m_removalCount] = nullptr;
        return;
    }
}

void CVeskActorManager::FlushRemovals() {
    // Taken from the front one at a time: a Term that marks or deletes another actor
    // changes the table, and entries added meanwhile are flushed too.
    for (;;) {
        CVeskDataBase* actor = nullptr;
        {
            // Held for taking one entry and released before Term, because marking or deleting an
            // actor from inside Term needs this lock as well.
            EngineLockGuard guard(m_lockA);
            if (m_removalCount == 0) break;
            actor = m_removals[0];
            for (std::uint32_t j = 0; j + 1 < m_removalCount; ++j) m_removals[j] = m_removals[j + 1];
            m_removals[--m_removalCount] = nullptr;
            m_inRemovalTable[actor->GetStatusModule()->GetId()] = 0;
        }
        const CVeskModuleStatusBase* status = actor->GetStatusModule();
        // Read before Term, which clears the id in the status module. FreeActor needs all three to
        // find the group, the table slot and the pool.
        const std::int32_t kind = status->GetKind(), id = status->GetId(), group = status->GetUpdateGroup();
        LetGoBeforeFree(actor, id);
        actor->Term();
        FreeActor(kind, id, group, actor);
    }
}

// Frees the actor at once. It leaves the removal table first, since an entry left behind would
// make FlushRemovals work on memory already given back.
void CVeskActorManager::DeleteActor(CVeskDataBase* actor) {
    RemoveFromRemovalTable(actor);
    const CVeskModuleStatusBase* status = actor->GetStatusModule();
    const std::int32_t kind = status->GetKind(), id = status->GetId(), group = status->GetUpdateGroup();
    LetGoBeforeFree(actor, id);
    actor->Term();
    FreeActor(kind, id, group, actor);
}

// No pair may step an actor whose memory went back, nor a composition that is reused
// for the next actor: every free path ends the actor's pairs first. Any actor may be the
// finish, scene or light actor the director holds (an attack object's node posts its
// camera scene too): it lets go too, while the status still answers the actor's id,
// which Term clears.
void CVeskActorManager::LetGoBeforeFree(const CVeskDataBase* actor, std::int32_t id) {
    // Pairs belong to the action system, so they are dropped when this manager is that system's
    // own. The director is told in either case, provided that the id is valid.
    CVeskActionSystem* system = GetActionSystem();
    if (system != nullptr && &system->m_actors == this) system->m_pairs.DropPairsOfActor(actor);
    if (id >= 0) GetActionWorld().ForgetDirectorActor(id);
}

void CVeskActorManager::FreeActor(std::int32_t kind, std::int32_t id, std::int32_t group, CVeskDataBase* actor) {
    RemoveFromUpdateGroup(group, actor);
    // The slot is cleared only while it still points at this actor, so a wrong id can't release
    // the slot of another one.
    if (id >= 0 && id < static_cast<std::int32_t>(kActorIdCount) && m_table[id] == actor) {
        m_marks[id].store(0, std::memory_order_release);
        // Kind 78 has the single id 1092, which is not handed back for release.
        if (kind != 78) ReleaseActorId(kind, id);
        // Runs from 0 to 254 and then starts again: 254 plus 1 modulo 255 is 0, so 255 does not
        // come up as a generation. Handles made before this step no longer match.
        m_generations[id] = static_cast<std::uint8_t>((m_generations[id] + 1) % 255);
        m_table[id] = nullptr;
    }
    if (m_factory->sizeOfKind(kind) != 0) {
        // The object was constructed inside a pool block, so its destructor is called by hand and
        // the block then goes back to the pool that CreateActor took it from.
        actor->~CVeskDataBase();
        m_pools[GetPoolOfKind(kind)].Give(actor);
    }
}

// An actor that no longer fits is left out silently and will not be reported by the next flush.
void CVeskActorManager::AddToUnitActorList(CVeskDataBase* actor) {
    std::lock_guard<std::mutex> guard(m_unitActorLock);
    if (m_unitActorCount < kUnitActorListCapacity) m_unitActors[m_unitActorCount++] = actor;
}

void CVeskActorManager::RemoveFromUnitActorList(CVeskDataBase* actor) {
    // During a flush the list is being walked and is emptied at the end anyway, so removing an
    // entry would only shift the others under the loop.
    if (m_unitActorListBusy != 0) return;
    const std::int32_t id = actor->GetStatusModule()->GetId();
    // Ids 0 to 315 are those of kinds 0 to 23; other actors are not looked for in the list.
    if (id < 0 || id >= 316) return;
    std::lock_guard<std::mutex> guard(m_unitActorLock);
    if (RemovePointer(m_unitActors, kUnitActorListCapacity, actor)) --m_unitActorCount;
}

void CVeskActorManager::FlushUnitActorList() {
    m_unitActorListBusy = 1;
    IActionWorld& world = GetActionWorld();
    // The count is read again on each step, so an actor added by a callback is reported in the
    // same flush. The list lock is not held here, because AddToUnitActorList takes it.
    for (std::uint32_t i = 0; i < m_unitActorCount; ++i) {
        CVeskDataBase* actor = m_unitActors[i];
        const std::int32_t id = actor->GetStatusModule()->GetId();
        if (actor->IsInitialized() && id >= 0 && id < 316) world.OnUnitActorEntry(static_cast<std::uint32_t>(id));
    }
    std::lock_guard<std::mutex> guard(m_unitActorLock);
    for (std::uint32_t i = 0; i < m_unitActorCount; ++i) m_unitActors[i] = nullptr;
    m_unitActorCount = 0;
    m_unitActorListBusy = 0;
}
