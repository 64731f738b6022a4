/*
 * Turns queued requests into pair objects living in a fixed pool, walks them at each frame step,
 * and gives their blocks back when they end. A pair is reached through up to three null-ended
 * arrays: one of all pairs, one per update level and one per kind; parking takes it out of the
 * first alone. The queue calls make and end no pairs themselves: RunPass drains both kinds of
 * request before it steps its level, and drains removals again afterwards. SetupPool has to come
 * first, since CreatePair answers null while the free list is empty. Hits queued for kind 14 are
 * counted in a side table under one mutex until the pair takes the count.
 */
#include "game/action/core/PairManager.h"

#include "game/action/core/ActionServices.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/PairClasses.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "platform/Assert.h"
#include "source/system/SystemHeap.h"

#include <cstring>
#include <mutex>
#include <new>

namespace {

// The highest valid id, so valid ids run from 0 to 1250 inclusive. Ids are compared with it before
// they reach a lookup, which also turns away the none value 0xFFFF.
constexpr std::int32_t kLastActorId = 1250;
// ResolveSecond asks ids 0 to 316 for a live handle as well; ids 317 to 1250 are looked up by id
// alone.
constexpr std::uint32_t kFirstNonUnitId = 317;

// A null actor gives -1, the same value an empty side of a pair stores. Comparisons therefore test
// the pointers too, or a missing actor would match a missing side.
std::int32_t PairActorId(const CVeskDataBase* actor) {
    return actor != nullptr ? actor->GetStatusModule()->GetId() : -1;
}

// The pending hit table is written by the damage step and by processing; a kind-14
// request may also come from a job, so its writes take this lock.
std::mutex g_pendingLock;

// Puts the pair in the first null slot. The last slot is kept null as the end mark, so an array of
// 31 holds 30 pairs; when those are taken the answer is false and the list is unchanged.
template <std::uint32_t N>
bool AppendDense(CVeskPairBase* (&list)[N], CVeskPairBase* pair) {
    for (std::uint32_t i = 0; i + 1 < N; ++i) {
        if (list[i] == nullptr) {
            list[i] = pair;
            return true;
        }
    }
    return false;
}

// Removes one entry and keeps the order of the rest. With A, B, C, D and B to go, i is 1 and end
// is 4, so two pointers move down and slot 3 becomes null, leaving A, C, D. False means the pair
// was not listed, which ReleasePair uses to recognise a pair its kind list had no room for.
template <std::uint32_t N>
bool RemoveDense(CVeskPairBase* (&list)[N], CVeskPairBase* pair) {
    std::uint32_t i = 0;
    while (i + 1 < N && list[i] != nullptr && list[i] != pair) ++i;
    if (i + 1 >= N || list[i] == nullptr) return false;
    std::uint32_t end = i + 1;
    while (end + 1 < N && list[end] != nullptr) ++end;
    // The entries behind it move down by one; the end mark follows them.
    std::memmove(&list[i], &list[i + 1], sizeof(CVeskPairBase*) * (end - i - 1));
    list[end - 1] = nullptr;
    return true;
}

// The id range is tested before the handle is resolved, so Resolve sees ids 0 to 1250 only.
// Without an action system no actor counts as alive.
bool IsActorAliveByHandle(ActorHandle handle) {
    if (HandleId(handle) > static_cast<std::uint32_t>(kLastActorId)) return false;
    CVeskActionSystem* system = GetActionSystem();
    return system != nullptr && system->m_actors.Resolve(handle) != nullptr;
}

// A held human on an object is the owner's too: its pair names the owner through
// Involves, which the id test of the other kinds does not ask.
bool NamesOwner(const CVeskPairBase* pair, const CVeskDataBase* actor) {
    return pair->m_kind == 18 && pair->Involves(actor);
}

} // namespace

// --- the base ---

bool CVeskPairBase::Involves(const CVeskDataBase* actor) const {
    // Compares the remembered id rather than the pointer. The test of m_first makes a parked pair
    // answer false although its m_firstId still holds the old id.
    return actor != nullptr && m_first != nullptr && m_firstId == PairActorId(actor);
}
std::int32_t CVeskPairBase::GetFirstActorId() const { return m_first != nullptr ? m_firstId : -1; }
std::int32_t CVeskPairBase::GetSecondActorId() const { return m_second != nullptr ? m_secondId : -1; }
bool CVeskPairBase::IsSecondActor(const CVeskDataBase* actor) const {
    return actor != nullptr && m_second != nullptr && m_secondId == PairActorId(actor);
}
void CVeskPairBase::SetFirstActor(CVeskDataBase* actor) {
    m_first = actor;
    m_firstId = PairActorId(actor);
}
void CVeskPairBase::SetSecondActor(CVeskDataBase* actor) {
    m_second = actor;
    m_secondId = PairActorId(actor);
}
bool CVeskPairBase::Names(const CVeskDataBase* actor) const { return Involves(actor) || IsSecondActor(actor); }

// Passes the new first actor on to the second actor's status module. The cast is unchecked, so the
// range test must stay ahead of it: kinds 47 and 73 are bound, 46 and 74 return.
void CVeskPairBase::OnFirstActorReplaced(CVeskDataBase* actor) {
    if (actor == nullptr || m_second == nullptr) return;
    const std::int32_t kind = m_second->GetStatusModule()->GetKind();
    if (kind < 47 || kind > 73) return;
    static_cast<CVeskModuleStatusObject*>(m_second->GetStatusModule())->BindOwnerActor(actor);
}

// --- the manager ---

CVeskPairManager::CVeskPairManager() : m_largestClass(pairs::LargestPairSize()) {}

// Frees the raw memory without running Term or a destructor on pairs still in it; ReleaseAllPairs
// is the call that ends them.
CVeskPairManager::~CVeskPairManager() {
    if (m_pool != nullptr) SystemHeapFree(m_pool);
}

// Allocates the pool once; further calls return early until Reset has freed it.
void CVeskPairManager::SetupPool() {
    TraceActionService("CVeskPairManager::SetupPool");
    if (m_pool != nullptr) return;
    // Rounds up to a multiple of 16 so that every block keeps the pool's alignment: a size of 200
    // gives 208, while 208 stays 208.
    m_blockSize = (m_largestClass + 15u) & ~15u;
    m_pool = SystemHeapAllocAligned(16, static_cast<std::uint64_t>(m_blockSize) * kCapacity);
    if (m_pool == nullptr) {
        // With no pool the free list stays null, so each later CreatePair returns null.
        m_blockSize = 0;
        return;
    }
    m_capacity = kCapacity;
    m_used = 0;
    auto* base = static_cast<std::uint8_t*>(m_pool);
    m_freeList = nullptr;
    // A free block stores the address of the next free one in its first bytes. Linking from the
    // last block to the first leaves block 0 at the head, so a fresh pool is handed out in rising
    // address order.
    for (std::uint32_t i = kCapacity; i-- > 0;) {
        void* block = base + static_cast<std::size_t>(i) * m_blockSize;
        *static_cast<void**>(block) = m_freeList;
        m_freeList = block;
    }
}

// Forgets every pair and frees the pool without calling Term, so ReleaseAllPairs has to run first
// if live pairs are to end in order. SetupPool can build a new pool afterwards.
void CVeskPairManager::Reset() {
    TraceActionService("CVeskPairManager::Reset");
    ClearRequests();
    for (auto& entry : m_all) entry = nullptr;
    for (auto& level : m_levels) {
        for (auto& entry : level) entry = nullptr;
    }
    for (auto& kind : m_kinds) {
        for (auto& entry : kind) entry = nullptr;
    }
    for (auto& entry : m_parked) entry = nullptr;
    for (auto& entry : m_pending) entry = {};
    for (auto& count : m_unlisted) count = 0;
    if (m_pool != nullptr) SystemHeapFree(m_pool);
    m_pool = m_freeList = nullptr;
    m_capacity = m_blockSize = m_used = 0;
    SetParallelFlag(0);
}

void CVeskPairManager::ReleaseAllPairs() {
    TraceActionService("CVeskPairManager::ReleaseAllPairs");
    while (CVeskPairBase* pair = m_all[0]) TermAndRelease(pair);
    // Parked pairs are out of the all-list: they end here too.
    while (CVeskPairBase* pair = m_parked[0]) {
        // ReleasePair does not touch the parked list, so the pair has to leave it first. Otherwise
        // slot 0 would keep pointing at a freed block and this loop would not end.
        RemoveDense(m_parked, pair);
        TermAndRelease(pair);
    }
    ClearRequests();
}

// Drops the queued creations one by one, because a request may hold a reserved actor id that has
// to go back. Removal requests hold nothing and are simply blanked.
void CVeskPairManager::ClearRequests() {
    for (std::uint32_t job = 0; job < kJobLists; ++job) {
        const std::uint32_t count = m_createCounts[job].load(std::memory_order_acquire);
        for (std::uint32_t i = 0; i < count && i < kRequestCapacity; ++i) DropRequest(m_createRequests[job][i]);
        for (PairCreateRequest& request : m_createRequests[job]) request.Reset();
        for (PairRemovalRequest& request : m_removalRequests[job]) request = {};
        m_createCounts[job].store(0, std::memory_order_release);
        m_removalCounts[job].store(0, std::memory_order_release);
    }
}

std::uint32_t CVeskPairManager::GetParkedCount() const {
    std::uint32_t n = 0;
    while (n < kParkedCapacity && m_parked[n] != nullptr) ++n;
    return n;
}

// The step must not release pairs: a removal moves the later entries down, and the advancing index
// would pass over one of them.
template <typename Step>
void CVeskPairManager::ForAll(Step step) {
    for (std::uint32_t i = 0; i < kCapacity && m_all[i] != nullptr; ++i) step(*m_all[i]);
}

void CVeskPairManager::BeginFrame() {
    TraceActionService("CVeskPairManager::BeginFrame");
    // A pair still parked here was not taken over by ReattachParkedPairs, so it ends. Parking
    // therefore lasts until the next BeginFrame at the latest.
    while (CVeskPairBase* pair = m_parked[0]) {
        RemoveDense(m_parked, pair);
        TermAndRelease(pair);
    }
    ForAll([](CVeskPairBase& pair) { pair.BeginFrame(); });
}

void CVeskPairManager::RunPass(std::uint32_t level) {
    static const char* const kPassNames[] = {"PairPass0", "PairPass1", "PairPass2",
                                             "PairPass3", "PairPass4", "PairPass5"};
    OVT_ASSERT(level < kLevelCount);
    TraceActionService(kPassNames[level]);
    // Removals run first so that their blocks are free for the creations that follow. The second
    // removal drain takes what those creations queued, for example the removal RunCreateRequest
    // asks for when the first actor of a kind 5 or 19 request is gone.
    ProcessRemovalRequests();
    ProcessCreateRequests();
    ProcessRemovalRequests();
    CVeskPairBase** list = m_levels[level];
    for (std::uint32_t i = 0; i < kCapacity && list[i] != nullptr;) {
        CVeskPairBase* pair = list[i];
        // A parked pair has no first actor to step with.
        if (pair->m_first == nullptr) {
            ++i;
            continue;
        }
        // A finished pair is released in the middle of the walk. The entries behind it move down,
        // so the index stays put and the next pair is found in the same slot.
        if (pair->Step()) {
            TermAndRelease(pair);
        } else {
            ++i;
        }
    }
    // Takes the removals queued by the steps above. Creations queued by them wait for the next
    // pass.
    ProcessRemovalRequests();
}

void CVeskPairManager::RunPoseLevel(std::uint32_t level) {
    TraceActionService("CVeskPairManager::RunPoseLevel");
    OVT_ASSERT(level < kLevelCount);
    CVeskPairBase* const* list = m_levels[level];
    // One sweep over the level, posing the pairs whose kind the filter accepts. Parked pairs
    // remain in the level list, hence the test for a first actor.
    auto pose = [&](bool (*take)(std::int32_t kind)) {
        for (std::uint32_t i = 0; i < kCapacity && list[i] != nullptr; ++i) {
            if (list[i]->m_first != nullptr && take(list[i]->m_kind)) list[i]->UpdatePose();
        }
    };
    // Levels 1 to 5 are posed in a single sweep in list order; level 0 takes three sweeps so that
    // kinds 0 and 18 come last.
    if (level != 0) {
        pose([](std::int32_t) { return true; });
        return;
    }
    // Weapons follow the pose their holder took, and held humans the weapons.
    pose([](std::int32_t kind) { return kind != 0 && kind != 18; });
    pose([](std::int32_t kind) { return kind == 0; });
    pose([](std::int32_t kind) { return kind == 18; });
}

void CVeskPairManager::RunCollisionLevel(std::uint32_t level) {
    TraceActionService("CVeskPairManager::RunCollisionLevel");
    OVT_ASSERT(level < kLevelCount);
    CVeskPairBase* const* list = m_levels[level];
    for (std::uint32_t i = 0; i < kCapacity && list[i] != nullptr; ++i) {
        if (list[i]->m_first != nullptr) list[i]->UpdateCollision();
    }
}

void CVeskPairManager::RunAfterMotion() {
    TraceActionService("CVeskPairManager::RunAfterMotion");
    ForAll([](CVeskPairBase& pair) { pair.UpdateAfterMotion(); });
}
void CVeskPairManager::RunAfterModelTransform() {
    TraceActionService("CVeskPairManager::RunAfterModelTransform");
    ForAll([](CVeskPairBase& pair) { pair.UpdateAfterModelTransform(); });
}
void CVeskPairManager::RunModelPhaseEnd() {
    TraceActionService("CVeskPairManager::RunModelPhaseEnd");
    ForAll([](CVeskPairBase& pair) { pair.UpdateModelPhaseEnd(); });
}
void CVeskPairManager::RunEndFrame() {
    TraceActionService("CVeskPairManager::RunEndFrame");
    ForAll([](CVeskPairBase& pair) { pair.EndFrame(); });
}
void CVeskPairManager::MarkAllFrameDone() {
    TraceActionService("CVeskPairManager::MarkAllFrameDone");
    ForAll([](CVeskPairBase& pair) { pair.MarkFrameDone(); });
}

// --- creation and removal ---

PendingConsecutiveHit* CVeskPairManager::FindPending(const CVeskDataBase* first, const CVeskDataBase* second) {
    if (first == nullptr || second == nullptr) return nullptr;
    for (PendingConsecutiveHit& entry : m_pending) {
        if (entry.firstActor == first && entry.secondActor == second) return &entry;
    }
    return nullptr;
}

bool CVeskPairManager::QueueCreateRequest(const PairCreateRequest& request, std::uint32_t job) {
    if (job >= kJobLists) return false;
    // A relaxed read is enough because the job that owns the list is the one that raises its
    // count.
    const std::uint32_t count = m_createCounts[job].load(std::memory_order_relaxed);
    if (count >= kRequestCapacity) return false;
    m_createRequests[job][count] = request;
    // The record is complete before the count shows it to the jobs that scan.
    m_createCounts[job].store(count + 1, std::memory_order_release);
    // Kind 14 hits are counted while the request waits. Three requests for the same two actors
    // leave one entry with count 3. The result tells whether the request was queued, so it is true
    // even when an actor cannot be found and nothing is counted.
    if (request.pairKind == 14) {
        CVeskActionSystem* system = GetActionSystem();
        if (system == nullptr) return true;
        CVeskDataBase* first = system->m_actors.GetActor(static_cast<std::int32_t>(HandleId(request.firstActor)));
        CVeskDataBase* second = ResolveSecond(request);
        if (first == nullptr || second == nullptr) return true;
        std::lock_guard<std::mutex> guard(g_pendingLock);
        if (PendingConsecutiveHit* entry = FindPending(first, second)) {
            ++entry->count;
            return true;
        }
        for (PendingConsecutiveHit& entry : m_pending) {
            // An entry lacking either actor is free. When all 30 are taken the request stays
            // queued without a count.
            if (entry.firstActor == nullptr || entry.secondActor == nullptr) {
                entry = {first, second, 1};
                break;
            }
        }
    }
    return true;
}

bool CVeskPairManager::QueueRemovalRequest(std::uint32_t actorId, std::int32_t kindFilter, std::uint32_t job) {
    if (job >= kJobLists) return false;
    const std::uint32_t count = m_removalCounts[job].load(std::memory_order_relaxed);
    if (count >= kReleaseCapacity) return false;
    // The id is cut to 16 bits, so 0xFFFFFFFF becomes -1, which processing treats as no actor. A
    // filter outside 0 to 20 becomes -1 and so stands for every kind.
    m_removalRequests[job][count] = {static_cast<std::int16_t>(actorId & 0xFFFFu),
                                     static_cast<std::int8_t>(kindFilter >= 0 && kindFilter <= 20 ? kindFilter : -1)};
    m_removalCounts[job].store(count + 1, std::memory_order_release);
    return true;
}

CVeskPairBase* CVeskPairManager::CreatePair(CVeskDataBase* first, CVeskDataBase* second, std::int32_t kind) {
    if (kind < 0 || kind >= static_cast<std::int32_t>(pairs::kKindCount) || m_freeList == nullptr) return nullptr;
    void* block = m_freeList;
    // The link is read before construction because the new object overwrites the block's first
    // bytes. If the constructor answers null, the link is written back and the block remains the
    // head of the free list.
    void* next = *static_cast<void**>(block);
    CVeskPairBase* pair = (m_constructor != nullptr ? m_constructor : &pairs::ConstructPair)(block, kind);
    if (pair == nullptr) {
        *static_cast<void**>(block) = next;
        return nullptr;
    }
    m_freeList = next;
    ++m_used;
    pair->m_kind = kind;
    pair->SetFirstActor(first);
    pair->SetSecondActor(second);
    // A group outside 0 to 5, or a missing first actor, puts the pair in level 0. The level is
    // chosen once, here; reattaching the pair to another actor does not move it.
    const std::int32_t group = first != nullptr ? first->GetStatusModule()->GetUpdateGroup() : 0;
    pair->m_level = group >= 0 && group < static_cast<std::int32_t>(kLevelCount) ? group : 0;
    AppendDense(m_levels[pair->m_level], pair);
    // The level and all-lists have a slot for each of the 300 blocks, so their appends cannot
    // fail. A kind list holds 100, and the 101st live pair of a kind is counted as unlisted
    // instead.
    if (!AppendDense(m_kinds[kind], pair)) ++m_unlisted[kind];
    AppendDense(m_all, pair);
    return pair;
}

// Takes the pair out of its lists, destroys it and makes its block the new head of the free list.
// It does not call Term, and a parked pair has to be out of m_parked before it comes here.
void CVeskPairManager::ReleasePair(CVeskPairBase* pair) {
    OVT_ASSERT(pair != nullptr && pair->m_kind >= 0);
    RemoveDense(m_all, pair);
    if (pair->m_level >= 0) RemoveDense(m_levels[pair->m_level], pair);
    // Not being in the kind list means the pair was one of the unlisted ones, so their count goes
    // down. These lines must come before Clear, which sets kind and level to -1.
    if (!RemoveDense(m_kinds[pair->m_kind], pair) && m_unlisted[pair->m_kind] > 0) --m_unlisted[pair->m_kind];
    pair->Clear();
    pair->~CVeskPairBase();
    *reinterpret_cast<void**>(pair) = m_freeList;
    // The pair's own address goes on the free list, so a constructor must return an object whose
    // base part starts exactly at the block.
    m_freeList = pair;
    --m_used;
}

void CVeskPairManager::TermAndRelease(CVeskPairBase* pair) {
    // Term runs while the pair still has its actors, kind and list places; ReleasePair wipes them.
    pair->Term();
    ReleasePair(pair);
}

void CVeskPairManager::RemoveFromParked(CVeskPairBase* pair) { RemoveDense(m_parked, pair); }

// Entries hold plain actor pointers and are matched by address, so one left behind could later
// match a different actor made at the same address.
void CVeskPairManager::ClearPendingOf(const CVeskDataBase* actor) {
    std::lock_guard<std::mutex> guard(g_pendingLock);
    for (PendingConsecutiveHit& entry : m_pending) {
        if (entry.firstActor == actor || entry.secondActor == actor) entry = {};
    }
}

// Ends the pairs that name the actor on either side, then the parked ones that have it as second
// actor, then its pending hits. Both walks hold the index after a release, since the list closes
// up.
void CVeskPairManager::DropPairsOfActor(const CVeskDataBase* actor) {
    if (actor == nullptr) return;
    const std::int32_t id = PairActorId(actor);
    for (std::uint32_t i = 0; i < kCapacity && m_all[i] != nullptr;) {
        if (m_all[i]->NamesId(id) || NamesOwner(m_all[i], actor)) {
            TermAndRelease(m_all[i]);
        } else {
            ++i;
        }
    }
    // A parked pair whose second actor goes ends with it.
    for (std::uint32_t i = 0; i < kParkedCapacity && m_parked[i] != nullptr;) {
        CVeskPairBase* pair = m_parked[i];
        if (pair->IsSecondActor(actor)) {
            RemoveFromParked(pair);
            TermAndRelease(pair);
        } else {
            ++i;
        }
    }
    ClearPendingOf(actor);
}

// Sets aside the pairs whose kind follows the first actor, so that they outlive a change of that
// actor. The others are left as they are.
void CVeskPairManager::ParkPairsOfActor(const CVeskDataBase* actor) {
    if (actor == nullptr || !actor->IsInitialized()) return;
    std::uint32_t parked = GetParkedCount();
    for (std::uint32_t i = 0; i < kCapacity && m_all[i] != nullptr; ++i) {
        CVeskPairBase* pair = m_all[i];
        if (parked >= kParkedCapacity) break;
        if (!pair->Involves(actor) || !pairs::IsKindFollowingFirstActor(pair->m_kind)) continue;
        // With no first actor, RunPass and the removal scans pass over the pair, although it keeps
        // its place in the level and kind lists.
        pair->m_first = nullptr;
        m_parked[parked++] = pair;
    }
    // Done after the scan, because removing inside it would shift m_all under the index. Pairs
    // parked by an earlier call are no longer in m_all, and for them this does nothing.
    for (std::uint32_t i = 0; i < parked; ++i) RemoveDense(m_all, m_parked[i]);
}

// Hands over every parked pair, whichever actor it came from, so the call belongs right after the
// parking of the actor being replaced.
void CVeskPairManager::ReattachParkedPairs(CVeskDataBase* actor) {
    if (actor == nullptr || !actor->IsInitialized()) return;
    while (CVeskPairBase* pair = m_parked[0]) {
        RemoveDense(m_parked, pair);
        // The actor is set before the notification, so an override of OnFirstActorReplaced already
        // sees the new first actor in the pair.
        pair->SetFirstActor(actor);
        pair->OnFirstActorReplaced(actor);
        AppendDense(m_all, pair);
    }
}

// Finds an existing second actor, or null. The default id 0xFFFF fails the range test; id 100 also
// needs its handle to resolve, while id 500 does not.
CVeskDataBase* CVeskPairManager::ResolveSecond(const PairCreateRequest& request) const {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return nullptr;
    const std::uint32_t id = request.secondActorId;
    if (id > static_cast<std::uint32_t>(kLastActorId)) return nullptr;
    if (id < kFirstNonUnitId && !IsActorAliveByHandle(request.secondActorHandle)) return nullptr;
    return system->m_actors.GetActor(static_cast<std::int32_t>(id));
}

// Everything a request holds goes back: its reserved id, its pending hits.
void CVeskPairManager::DropRequest(PairCreateRequest& request) {
    CVeskActionSystem* system = GetActionSystem();
    // The id goes back only while no actor stands under it. Once an actor has been made with it,
    // the id is that actor's and must not be released here.
    if (system != nullptr && request.createdActorId >= 0 && request.createdActorId <= kLastActorId &&
        system->m_actors.GetActor(request.createdActorId) == nullptr) {
        system->m_actors.ReleaseActorId(request.createdActorKind, request.createdActorId);
    }
    if (request.pairKind == 14 && system != nullptr) {
        CVeskDataBase* first = system->m_actors.GetActor(static_cast<std::int32_t>(HandleId(request.firstActor)));
        CVeskDataBase* second = ResolveSecond(request);
        std::lock_guard<std::mutex> guard(g_pendingLock);
        if (PendingConsecutiveHit* entry = FindPending(first, second)) *entry = {};
    }
    request.Reset();
}

// False when the pool is empty: the rest of the list is dropped.
bool CVeskPairManager::RunCreateRequest(PairCreateRequest& request) {
    // Dereferenced without a test: ProcessCreateRequests returns early when there is no action
    // system.
    CVeskActionSystem& system = *GetActionSystem();
    // The first actor may have gone since the request was queued, so the handle is resolved again
    // here rather than trusting the id.
    CVeskDataBase* first = HandleId(request.firstActor) <= static_cast<std::uint32_t>(kLastActorId)
                               ? system.m_actors.Resolve(request.firstActor)
                               : nullptr;
    const std::int32_t kind = request.pairKind;
    if (first == nullptr) {
        // For kinds 5 and 19 without a reserved id the second actor already exists and would be
        // left without a first one. If it is initialized and its kind is above 23, its other pairs
        // are queued for removal and it is marked for removal too.
        if ((kind == 5 || kind == 19) && !(request.createdActorId >= 0 && request.createdActorId <= kLastActorId)) {
            CVeskDataBase* second = ResolveSecond(request);
            if (second != nullptr && second->IsInitialized() && second->GetStatusModule()->GetKind() > 23) {
                QueueRemovalRequest(static_cast<std::uint32_t>(PairActorId(second)), -1,
                                    static_cast<std::uint32_t>(second->GetStatusModule()->GetJobIndex()));
                system.m_actors.MarkActorForRemoval(second);
            }
        }
        DropRequest(request);
        return true;
    }
    CVeskDataBase* second = nullptr;
    bool made = false;
    if (request.createdActorId >= 0 && request.createdActorId <= kLastActorId) {
        S_VESK_SPAWN_REQUEST spawn;
        spawn.kind = request.createdActorKind;
        spawn.id = request.createdActorId;
        spawn.setupOnly = 1;
        second = system.m_actors.CreateFromSpawnRequest(spawn);
        made = second != nullptr;
    } else {
        second = ResolveSecond(request);
    }
    if (second == nullptr) {
        DropRequest(request);
        return true;
    }
    CVeskPairBase* pair = CreatePair(first, second, kind);
    if (pair == nullptr) {
        // An actor made for a pair that is not made has no one to set it up.
        if (made) system.m_actors.DeleteActor(second);
        // With the id cleared, DropRequest skips its release step, so the id of the actor just
        // deleted is not given back a second time from here.
        request.createdActorId = -1;
        DropRequest(request);
        // A kind out of range fails for this request alone, so the list goes on. A null pair for a
        // valid kind is taken as an empty pool and stops it.
        return kind < 0 || kind >= static_cast<std::int32_t>(pairs::kKindCount);
    }
    // Values go in before Init, so that Init can use them. Each test skips a field still at its
    // none value, such as byteParam 255, which is above 3.
    if (request.attachObject != nullptr) pair->SetAttachment(request.attachObject, request.byteA, request.byteB);
    if (request.linkedObject != nullptr) pair->SetLinkedObject(request.linkedObject);
    if (request.recordTable != nullptr) {
        pair->SetRecordTable(request.recordTable, request.recordIndex, request.byteA);
        pair->SetRecordOption(request.recordOption);
    }
    if (request.shortParam >= 0) pair->SetShortParam(request.shortParam);
    if (request.indexParam >= 0 && request.indexParam <= 199) pair->SetIndexParam(request.indexParam);
    if (kind == 2 && request.floatParam > 0) pair->SetFloatParam(static_cast<float>(request.floatParam));
    if (kind == 7) pairs::SetTraceValues(pair, request.traceValueA, request.traceValueB);
    if (kind == 8) pairs::SetRecycleValue(pair, request.recycleValue);
    if (request.byteParam <= 3) pair->SetByteParam(static_cast<std::int8_t>(request.byteParam));
    if (request.key > 0.0f) pair->SetKey(request.key);
    if (kind == 14) {
        std::lock_guard<std::mutex> guard(g_pendingLock);
        // The first pair made for these two actors takes the whole waiting count, and the entry is
        // freed at once so that it is not used twice.
        if (PendingConsecutiveHit* entry = FindPending(first, second)) {
            pairs::SetHitCount(pair, entry->count);
            *entry = {};
        }
    }
    pair->Init();
    // Reset rather than DropRequest: a reserved id now belongs to the living second actor.
    request.Reset();
    return true;
}

void CVeskPairManager::ProcessCreateRequests() {
    if (GetActionSystem() == nullptr) return;
    for (std::uint32_t job = 0; job < kJobLists; ++job) {
        bool poolEmpty = false;
        // The count is read afresh: an Init may queue more.
        for (std::uint32_t i = 0; i < m_createCounts[job].load(std::memory_order_acquire); ++i) {
            PairCreateRequest& request = m_createRequests[job][i];
            if (poolEmpty) {
                // Even when no block is left, each remaining request is dropped properly, so
                // reserved ids and pending hits do not stay behind. The flag is per job, so the
                // next list tries the pool again.
                DropRequest(request);
                continue;
            }
            poolEmpty = !RunCreateRequest(request);
        }
        // Slots are reused only from here on. Requests queued during the loop go behind the
        // current one, which keeps the reference to it valid.
        m_createCounts[job].store(0, std::memory_order_release);
    }
}

void CVeskPairManager::ProcessRemovalRequests() {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    for (std::uint32_t job = 0; job < kJobLists; ++job) {
        // The count is read on each turn, so a removal queued by a Term in this loop is handled in
        // the same drain if its list has not been passed yet.
        for (std::uint32_t r = 0; r < m_removalCounts[job].load(std::memory_order_acquire); ++r) {
            PairRemovalRequest& request = m_removalRequests[job][r];
            const CVeskDataBase* actor = request.actorId >= 0 ? system->m_actors.GetActor(request.actorId) : nullptr;
            const std::int32_t filter = request.kindFilter, id = PairActorId(actor);
            // With a kind, its list holds every candidate (parked ones, not in the
            // all-list, are passed over); without, the all-list.
            const bool byKind = filter >= 0 && filter < static_cast<std::int32_t>(pairs::kKindCount);
            CVeskPairBase* const* list = byKind ? m_kinds[filter] : m_all;
            const std::uint32_t capacity = byKind ? kKindCapacity : kCapacity;
            // Read before the first scan. The kind list is not refilled when a place comes free,
            // so its length cannot show whether pairs are missing from it; the count can.
            const bool kindListFull = byKind && m_unlisted[filter] > 0;
            for (std::uint32_t i = 0; actor != nullptr && i < capacity && list[i] != nullptr;) {
                CVeskPairBase* pair = list[i];
                if (pair->m_first != nullptr && (pair->NamesId(id) || NamesOwner(pair, actor)) &&
                    (!byKind || pair->m_kind == filter)) {
                    TermAndRelease(pair);
                } else {
                    ++i;
                }
            }
            // Pairs a full kind list could not take are found in the all-list.
            for (std::uint32_t i = 0; kindListFull && actor != nullptr && i < kCapacity && m_all[i] != nullptr;) {
                CVeskPairBase* pair = m_all[i];
                if (pair->m_kind == filter && pair->NamesId(id)) {
                    TermAndRelease(pair);
                } else {
                    ++i;
                }
            }
            request = {};
        }
        m_removalCounts[job].store(0, std::memory_order_release);
    }
}
