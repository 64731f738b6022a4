/*
 * Turns calls that name actors into pair requests and puts them into the pair manager's queue for
 * one actor's job; no pair is made here directly. Each creation request starts in BasePair with
 * the kind, the first actor's handle and the second actor's id, and the caller then adds the
 * fields its kind needs. The clone spawners first queue the clone itself, because the pair request
 * has to name its id. Releases go through the removal queue by actor id and kind. Without an
 * action system or a first actor nothing is queued.
 */
#include "game/action/core/PairRequests.h"

#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"

namespace {

// The highest id that gets a handle. IsActorPaired trusts the id alone from 317 up, so the two
// bounds have to change together.
constexpr std::int32_t kPairSecondHandleLimit = 316;

std::uint32_t JobOf(const CVeskDataBase* actor) {
    return static_cast<std::uint32_t>(actor->GetStatusModule()->GetJobIndex());
}

std::int32_t IdOf(const CVeskDataBase* actor) { return actor->GetStatusModule()->GetId(); }

// The request every operation starts from.
PairCreateRequest BasePair(CVeskActionSystem& system, CVeskDataBase* first, std::int32_t secondId, std::uint8_t kind) {
    // first has to be non-null here; the callers test it before they build a request.
    PairCreateRequest request(kind, system.m_actors.MakeHandle(first));
    // Only a unit (or no actor at 316) gets its handle; later ids are resolved by id.
    if (secondId >= 0 && secondId <= kPairSecondHandleLimit) {
        request.secondActorHandle = system.m_actors.MakeHandle(system.m_actors.GetActor(secondId));
    }
    // A missing second actor comes in as -1 and is stored as 65535 by this cast. It gets no
    // handle, since the range test above lets only 0 to 316 through.
    request.secondActorId = static_cast<std::uint16_t>(secondId);
    return request;
}

// The moment the first actor's current action began: accumulated time 120.0 with 2.5 of action
// time gives 117.5. As long as both clocks advance together, requests made at different moments of
// one action get about the same key, which groups the objects of that action.
float PairTimeStamp(const CVeskDataBase* first) {
    return GetAccumulatedTime() - const_cast<CVeskDataBase*>(first)->GetActionModule()->GetActionTime();
}

// The job is the caller's choice because it is not always that of the first actor: sync hit and
// trap pairs use the second actor's. A null second is accepted and queued as -1.
void QueuePair(CVeskDataBase* first, CVeskDataBase* second, std::uint8_t kind, bool timeStamp,
               std::uint32_t job) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || first == nullptr) return;
    PairCreateRequest request = BasePair(*system, first, second != nullptr ? IdOf(second) : -1, kind);
    if (timeStamp) request.key = PairTimeStamp(first);
    system->m_pairs.QueueCreateRequest(request, job);
}

// The null test cannot be left to QueuePair, since JobOf(first) is evaluated before that call.
void QueuePairPlain(CVeskDataBase* first, CVeskDataBase* second, std::uint8_t kind) {
    if (first != nullptr) QueuePair(first, second, kind, false, JobOf(first));
}

// Only status kinds 0 to 33 are cast to the unit class and have their key read; every other actor
// gives a default key.
CUnitKey SourceKey(const CVeskDataBase* actor) {
    const CVeskModuleStatusBase* status = const_cast<CVeskDataBase*>(actor)->GetStatusModule();
    const std::int32_t kind = status->GetKind();
    if (kind >= 0 && kind <= 33) return static_cast<const CVeskModuleStatusUnitCommon*>(status)->m_unitKey;
    return CUnitKey{};
}

bool HasPartsModel(const CUnitKey& key) { return HasPartsBodyModel(key); }

// Queues the clone's creation request; its id (-1 from an exhausted ring). A full
// queue gives the id back, and the pair then names an id without an actor.
std::int32_t QueueClone(CVeskActionSystem& system, CVeskDataBase* source, std::int32_t kind, const CUnitKey& key,
                        std::int32_t cloneValueB) {
    const CVeskModulePositionBase* mover = source->GetPositionModule();
    S_VESK_CREATE_REQUEST request;
    request.position = mover->GetPosition();
    request.rotation = mover->m_rotation;
    request.kind = kind;
    // The id is taken now, while the clone is only queued, so that the pair request that follows
    // can already name it.
    request.id = system.m_actors.AllocateCloneId();
    request.cloneSource = system.m_actors.MakeHandle(source);
    request.cloneValueA = 0;
    request.unitKey = key;
    request.cloneValueB = cloneValueB;
    request.cloneValueC = 0.0f;
    request.cloneValueD = -1;
    system.m_actors.QueueCreateRequest(request);
    return request.id;
}

void QueueRelease(CVeskDataBase* actor, std::uint8_t kind) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || actor == nullptr) return;
    system->m_pairs.QueueRemovalRequest(static_cast<std::uint32_t>(IdOf(actor)), kind, JobOf(actor));
}

} // namespace

void RequestHumanPair(CVeskDataBase* actor, CVeskDataBase* other, const void* data, std::uint16_t value) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || actor == nullptr) return;
    PairCreateRequest request = BasePair(*system, actor, other != nullptr ? IdOf(other) : -1, 1);
    // Only the pointer goes into the request, so the table has to outlive the wait in the queue.
    request.recordTable = data;
    request.recordIndex = value;
    system->m_pairs.QueueCreateRequest(request, JobOf(actor));
}

// A partner that is not initialized yet is refused without notice, so a caller that still wants
// the pair has to ask again.
void RequestLinkPair(CVeskDataBase* actor, CVeskDataBase* other) {
    if (other == nullptr || !other->IsInitialized()) return;
    QueuePairPlain(actor, other, 4);
}

void RequestDeadUnitPair(CVeskDataBase* actor) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || actor == nullptr) return;
    const std::int32_t fadeKind = IsPartsKind(actor->GetStatusModule()->GetKind()) ? 35 : 34;
    // The second actor stays -1; the actor to be made for this pair travels in createdActorId and
    // createdActorKind instead.
    PairCreateRequest request = BasePair(*system, actor, -1, 9);
    request.createdActorId = static_cast<std::int16_t>(system->m_actors.AllocateActorId(fadeKind));
    request.createdActorKind = static_cast<std::int8_t>(fadeKind);
    // A full list gives the fade actor's id back: nothing else would.
    if (!system->m_pairs.QueueCreateRequest(request, JobOf(actor)) && request.createdActorId >= 0) {
        system->m_actors.ReleaseActorId(fadeKind, request.createdActorId);
    }
}

void RequestRevolutionPair(CVeskDataBase* actor, CVeskDataBase* other) { QueuePairPlain(actor, other, 10); }
void RequestSyncHitPair(CVeskDataBase* owner, CVeskDataBase* object) {
    // The object's job picks the queue, so a null object has to be turned away first. The key
    // still comes from the owner's action time.
    if (object != nullptr) QueuePair(owner, object, 11, true, JobOf(object));
}
void RequestTrapPair(CVeskDataBase* owner, CVeskDataBase* trap) {
    if (trap != nullptr) QueuePair(owner, trap, 12, true, JobOf(trap));
}
void RequestBoomerangPair(CVeskDataBase* owner, CVeskDataBase* object) {
    // Here the owner's job is used, so the owner is tested and a null object passes through as -1.
    if (owner != nullptr) QueuePair(owner, object, 13, true, JobOf(owner));
}
void RequestConsecutiveHitPair(CVeskDataBase* actor, CVeskDataBase* other) { QueuePairPlain(actor, other, 14); }
void RequestFusionPair(CVeskDataBase* leader, CVeskDataBase* member, std::int16_t number) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || leader == nullptr) return;
    PairCreateRequest request = BasePair(*system, leader, member != nullptr ? IdOf(member) : -1, 15);
    // RequestFusion passes the member's index in its list, counted from 0.
    request.shortParam = number;
    system->m_pairs.QueueCreateRequest(request, JobOf(leader));
}
void RequestNormalBindPair(CVeskDataBase* actor, CVeskDataBase* other) { QueuePairPlain(actor, other, 16); }
void RequestVelmorBindPair(CVeskDataBase* actor, CVeskDataBase* other) { QueuePairPlain(actor, other, 17); }

void SpawnCloneActor(CVeskDataBase* actor, std::int32_t cloneValueB, std::int16_t value) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || actor == nullptr) return;
    const CUnitKey key = SourceKey(actor);
    const std::int32_t cloneId = QueueClone(*system, actor, HasPartsModel(key) ? 27 : 26, key, cloneValueB);
    PairCreateRequest request = BasePair(*system, actor, cloneId, 6);
    request.indexParam = value;
    system->m_pairs.QueueCreateRequest(request, JobOf(actor));
}

// Unlike SpawnCloneActor, the clone takes the key passed in and not the actor's own. Both queue
// kind 6 pairs, so ReleaseClonePairs asks for the release of both.
void SpawnPairClone(CVeskDataBase* actor, const CUnitKey& key, std::int32_t cloneValueB, std::uint64_t event) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || actor == nullptr) return;
    const std::int32_t cloneId = QueueClone(*system, actor, HasPartsModel(key) ? 33 : 32, key, cloneValueB);
    PairCreateRequest request = BasePair(*system, actor, cloneId, 6);
    // The event number is carried in a pointer field and must not be dereferenced.
    request.linkedObject = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(event));
    system->m_pairs.QueueCreateRequest(request, JobOf(actor));
}

void SpawnTraceClones(CVeskDataBase* actor, std::int32_t count, std::uint8_t value) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || actor == nullptr) return;
    const CUnitKey key = SourceKey(actor);
    const std::int32_t kind = HasPartsModel(key) ? 30 : 29;
    // Read once, so all clones of one call carry the same node id.
    const std::int32_t node = actor->GetActionModule()->GetCurrentNodeId();
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t cloneId = QueueClone(*system, actor, kind, key, node);
        PairCreateRequest request = BasePair(*system, actor, cloneId, 8);
        // Numbers the clones of one call: a count of 3 gives 0, 1 and 2. A count of 0 or less
        // queues nothing.
        request.shortParam = static_cast<std::int16_t>(k);
        request.recycleValue = static_cast<std::int8_t>(value);
        system->m_pairs.QueueCreateRequest(request, JobOf(actor));
    }
}

void SpawnAfterImage(CVeskDataBase* actor) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || actor == nullptr) return;
    const std::int32_t cloneId = QueueClone(*system, actor, 28, SourceKey(actor), -1);
    PairCreateRequest request = BasePair(*system, actor, cloneId, 7);
    request.traceValueA = 4;
    request.traceValueB = 20;
    system->m_pairs.QueueCreateRequest(request, JobOf(actor));
}

void ReleaseClonePairs(CVeskDataBase* actor) { QueueRelease(actor, 6); }
void ReleaseTraceClonePairs(CVeskDataBase* actor) { QueueRelease(actor, 8); }

// Checks the leader and all members before anything is queued, so false means that no request was
// made. A count of 0 with a fit leader returns true and queues nothing.
bool RequestFusion(std::int32_t leaderId, const std::int32_t* memberIds, std::uint32_t count) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || (count > 0 && memberIds == nullptr)) return false;
    CVeskDataBase* leader = system->m_actors.GetActor(leaderId);
    if (leader == nullptr) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (system->m_actors.GetActor(memberIds[i]) == nullptr) return false;
    }
    for (std::uint32_t place = 0; place <= count; ++place) {
        // Place 0 is the leader and place n is member n - 1, so one loop puts the same conditions
        // to everyone.
        CVeskDataBase* actor = place == 0 ? leader : system->m_actors.GetActor(memberIds[place - 1]);
        const std::int32_t id = IdOf(actor);
        if (IsUnitAttrBit3(id)) return false;
        const CVeskModuleActionBase* action = actor->GetActionModule();
        if (action->QueryNodeAttribute(8) || action->QueryNodeAttribute(19)) return false;
        // This also sees queued requests, so a second call is refused while the first one's pairs
        // still wait. Because the queue search ignores the kind, another queued request naming the
        // actor refuses the fusion too.
        if (system->m_pairs.IsActorPaired(actor, 15)) return false;
        if (place > 0 && actor == leader) return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RequestFusionPair(leader, system->m_actors.GetActor(memberIds[i]), static_cast<std::int16_t>(i));
    }
    return true;
}
