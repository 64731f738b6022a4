/*
 * Update turns the broad phase's candidate pairs into queued tests and runs them; ProcessPairs
 * later reads the results and hands out the hits. Between the two, the results live in the records
 * of the pair-test queue and the contact queue, which is filled separately through
 * QueueContactPair. Both steps hold the callback lock from start to end, so filters and handlers
 * are invoked under it. The remaining methods run single stages of this path, or a throwaway broad
 * phase for diagnostics.
 */
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/core/LazyFunctionoid.h"
#include "engine/physics/CollisionBroadPhase.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionListenerTable.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/PairDispatch.h"

namespace fzgl {

namespace {

// With entry.bit 4 and listener masks 4 and 0, kCallbackEither and kCallbackExactlyOne match and
// kCallbackBoth does not; with 4 and 4 only kCallbackExactlyOne fails. An unknown mode matches no
// pair.
bool UpdateModeMatches(const S_COLLISION_CALLBACK& entry, const CCollisionShape* a, const CCollisionShape* b) {
    const bool inA = (entry.bit & a->m_listenerMask) != 0;
    const bool inB = (entry.bit & b->m_listenerMask) != 0;
    switch (entry.mode) {
        case kCallbackBoth: return inA && inB;
        case kCallbackEither: return inA || inB;
        case kCallbackExactlyOne: return inA != inB;
        default: return false;
    }
}

// Records whose objects were removed after queuing are blanked and skipped.
void RunPairOverlap(void* record) {
    auto* r = static_cast<S_PAIR_TEST_RECORD*>(record);
    if (r->input.objectA == nullptr) return;
    r->output.hit = OverlapObjects(r->input.objectA, r->input.objectB) ? 1 : 0;
}

void RunPairContact(void* record) {
    auto* r = static_cast<S_PAIR_TEST_RECORD*>(record);
    if (r->input.objectA == nullptr) return;
    Vector4 normal{0, 0, 0, 0};
    r->output.hit =
        ContactObjects(&r->output.pointA, &r->output.pointB, r->input.objectA, r->input.objectB, &normal) ? 1 : 0;
    r->output.normal[0] = normal.x;
    r->output.normal[1] = normal.y;
    r->output.normal[2] = normal.z;
}

void RunContactManifold(void* record) {
    auto* r = static_cast<S_CONTACT_JOB_RECORD*>(record);
    if (r->input.objectA == nullptr) return;
    ContactManifoldObjects(&r->output, r->input.objectA, r->input.objectB);
    // The hit flag is derived from the contact count, so that readers of the queues can test the
    // same field in both record types.
    r->output.hit = r->output.count > 0 ? 1 : 0;
}

}  // namespace

bool CCollisionWorld::QueuePairTest(const S_CE_BNP_INPUT* request) {
    // Any other kind is refused before a record is built; Update reports that as false but goes on
    // with the remaining pairs. Both objects must be non-null, since their kinds are read below.
    if (request->kind != kPairOverlap && request->kind != kPairContact) return false;
    S_PAIR_TEST_RECORD record;
    std::memset(&record, 0, sizeof(record));  // the output starts cleared
    record.input = *request;
    record.output.pointA.w = record.output.pointB.w = 1.0f;
    const S_COLLISION_JOB_DESC job{&record, request->kind == kPairOverlap ? &RunPairOverlap : &RunPairContact,
                                   request->objectA->GetKind(), request->objectB->GetKind(),
                                   m_desc.jobCapacity, m_desc.jobGrowStep};
    return m_pairTestQueue.Push(job);
}

bool CCollisionWorld::QueueContactPair(const uint64_t* pair) {
    S_CONTACT_JOB_RECORD record;
    std::memset(&record, 0, sizeof(record));
    // Copies as many bytes as the input record holds, so the caller's array must be at least that
    // large. The first two words become the object pointers and are dereferenced below.
    std::memcpy(&record.input, pair, sizeof(record.input));
    // The pair's fourth word means nothing to the world; it tells a receiver which
    // output it is handed.
    record.input.kind = kPairManifold;
    for (auto& c : record.output.contacts) c.pointA.w = c.pointB.w = 1.0f;
    const S_COLLISION_JOB_DESC job{&record, &RunContactManifold, record.input.objectA->GetKind(),
                                   record.input.objectB->GetKind(), m_desc.jobCapacity, m_desc.jobGrowStep};
    return m_contactQueue.Push(job);
}

bool CCollisionWorld::Update(bool runPairTestsInParallel, bool runContactsInParallel, bool parallelBroadPhase,
                             bool clearQueues, IStandardTaskQueue* tasks) {
    const bool parallel = m_context->IsParallel();
    LockCallbacks();
    m_broadPhase->SetParallel(m_context->IsParallel() && parallelBroadPhase);
    const bool broadPhaseOk = m_broadPhase->Update(tasks);
    m_changed = 0;
    // Clearing comes before the pair loop, so it cannot drop the tests this update queues. It does
    // come after any earlier QueueContactPair calls, whose records are then discarded without
    // being run here.
    if (clearQueues) {
        m_pairTestQueue.Reset();
        m_contactQueue.Reset();
    }
    // A failed broad phase skips this step but does not end the update: the cell lists are still
    // walked and both queues still run, with false as the answer.
    if (broadPhaseOk) m_broadPhase->ResetDirty(true);
    bool result = broadPhaseOk;
    const S_COLLISION_CALLBACK_LIST& filters = m_callbacks[0];
    for (uint32_t cell = 0; cell < kBroadPhaseCellCount; ++cell) {
        const S_BP_PAIR_LIST& pairs = m_broadPhase->GetCellPairs(cell);
        for (uint32_t p = 0; p < pairs.count; ++p) {
            // A pair packs two object indices into 32 bits, the first in the low half: 0x00030007
            // means objects 7 and 3. Sixteen bits an index is why a world holds at most 65,536
            // objects.
            CCollisionShape* a = m_objects[pairs.items[p] & 0xFFFFu];
            CCollisionShape* b = m_objects[pairs.items[p] >> 16];
            m_pairRequest.objectA = a;
            m_pairRequest.objectB = b;
            // Set back for each pair, so that a test requested for the previous pair does not
            // carry over to this one.
            m_pairRequest.kind = kPairNoRequest;
            // One direction is enough to drop the pair: either object's categories may meet the
            // other's ignore bits. No filter is asked about such a pair.
            if ((b->m_categoryBits & a->m_ignoreBits) != 0 || (b->m_ignoreBits & a->m_categoryBits) != 0) continue;
            bool refused = false;
            if (filters.count == 0) {
                m_pairRequest.kind = kPairContact;
            } else {
                for (uint64_t f = 0; f < filters.count; ++f) {
                    const S_COLLISION_CALLBACK& entry = filters.items[f];
                    if (entry.function == nullptr || !UpdateModeMatches(entry, a, b)) continue;
                    // The filter receives a pointer to this local pair, which is valid only during
                    // the Invoke call and must not be kept.
                    CCollisionBpPair pair{a, b, 0};
                    CCollisionBpPair* argument = &pair;
                    const gp::S_FUNCTIONOID_ARGUMENT slot = entry.function->GetArgumentBlock(0);
                    if (slot.storage == nullptr) continue;
                    std::memcpy(slot.storage, &argument, sizeof(argument));
                    // A refusal does not end the loop, because a later filter may still request a
                    // test, and a request outweighs it.
                    if (entry.function->Invoke() == 0) refused = true;
                }
                // Refusals count only when no kind was requested. If one filter answers 0 and
                // another has set the kind to kPairOverlap, the overlap test is queued; with no
                // request and no refusal the pair gets a contact test.
                if (m_pairRequest.kind == kPairNoRequest) {
                    if (refused) continue;
                    m_pairRequest.kind = kPairContact;
                }
            }
            // The call stands left of the && so that pairs are still queued after an earlier
            // failure has made result false.
            result = QueuePairTest(&m_pairRequest) && result;
        }
    }
    RunQueue(m_contactQueue, parallel && runContactsInParallel, tasks);
    RunQueue(m_pairTestQueue, parallel && runPairTestsInParallel, tasks);
    UnlockCallbacks();
    return result;
}

// Handlers get pointers to the record's own input and output, not copies, so a change made by one
// is seen by the next. The input's kind tells which output type the second pointer leads to. A
// handler lacking storage for either argument is skipped, and return values are ignored.
void CCollisionWorld::Deliver(void* input, void* output) {
    auto* in = static_cast<S_CE_BNP_INPUT*>(input);
    const S_COLLISION_CALLBACK_LIST& handlers = m_callbacks[1];
    for (uint64_t h = 0; h < handlers.count; ++h) {
        const S_COLLISION_CALLBACK& entry = handlers.items[h];
        if (entry.function == nullptr || !UpdateModeMatches(entry, in->objectA, in->objectB)) continue;
        const gp::S_FUNCTIONOID_ARGUMENT first = entry.function->GetArgumentBlock(0);
        const gp::S_FUNCTIONOID_ARGUMENT second = entry.function->GetArgumentBlock(1);
        if (first.storage == nullptr || second.storage == nullptr) continue;
        std::memcpy(first.storage, &input, sizeof(input));
        std::memcpy(second.storage, &output, sizeof(output));
        entry.function->Invoke();
    }
}

bool CCollisionWorld::ProcessPairs() {
    LockCallbacks();
    // Records queued after the last run would never be done: run them here.
    m_pairTestQueue.RunSerial();
    m_contactQueue.RunSerial();
    // One frame spans both queues: it opens before the first dispatch and closes after the last.
    m_listenerTable->OpenFrame();
    // Hits the listener table keeps are not handed on.
    auto deliverAll = [this](CCollisionJobQueue& queue, auto* recordType) {
        using Record = std::remove_pointer_t<decltype(recordType)>;
        queue.Rewind();
        while (void* record = queue.Pop()) {
            auto* r = static_cast<Record*>(record);
            // The output is cleared when a record is queued, so a hit of 0 covers both a miss and
            // a test that never ran.
            if (r->input.objectA == nullptr || r->output.hit == 0) continue;
            if (m_listenerTable->GetSlotCount() > 0 &&
                m_listenerTable->DispatchPair(r->input.objectA, r->input.objectB, &r->output) == 1) {
                continue;
            }
            Deliver(&r->input, &r->output);
        }
    };
    // The null pointer only carries the record type into the generic lambda and is never
    // dereferenced.
    deliverAll(m_pairTestQueue, static_cast<S_PAIR_TEST_RECORD*>(nullptr));
    deliverAll(m_contactQueue, static_cast<S_CONTACT_JOB_RECORD*>(nullptr));
    m_listenerTable->CloseFrame();
    UnlockCallbacks();
    return true;
}

// Refreshes the broad phase alone, under the object-side critical section instead of the callback
// lock; no filter is asked and no test is queued.
bool CCollisionWorld::UpdateBroadPhase(bool parallelBroadPhase, IStandardTaskQueue* tasks) {
    m_lock.Enter();
    m_broadPhase->SetParallel(m_context->IsParallel() && parallelBroadPhase);
    const bool ok = m_broadPhase->Update(tasks);
    m_changed = 0;
    m_lock.Leave();
    return ok;
}

// Runs no jobs itself, so the contact queue must have been run beforehand: a record not yet run
// still has hit 0 and is passed over. The table's answer is ignored, and result handlers are not
// called.
void CCollisionWorld::FeedContactsToListeners() {
    m_contactQueue.Rewind();
    m_listenerTable->OpenFrame();
    while (void* record = m_contactQueue.Pop()) {
        auto* r = static_cast<S_CONTACT_JOB_RECORD*>(record);
        if (r->input.objectA == nullptr || r->output.hit == 0 || m_listenerTable->GetSlotCount() == 0) continue;
        m_listenerTable->DispatchPair(r->input.objectA, r->input.objectB, &r->output);
    }
    m_listenerTable->CloseFrame();
}

void CCollisionWorld::RunQueue(CCollisionJobQueue& queue, bool inParallel, IStandardTaskQueue* tasks) {
    if (!inParallel) {
        queue.RunSerial();
    } else if (tasks != nullptr) {
        queue.RunOnTaskManager(tasks);
    } else {
        queue.RunParallel(m_threadCount);
    }
    // Rewinding lets a later reader pop the finished records from the first one on.
    queue.Rewind();
}

bool CCollisionWorld::RunPairTests(IStandardTaskQueue* tasks) {
    RunQueue(m_pairTestQueue, m_context->IsParallel(), tasks);
    return true;
}

bool CCollisionWorld::RunContactJobs(IStandardTaskQueue* tasks) {
    RunQueue(m_contactQueue, m_context->IsParallel(), tasks);
    return true;
}

uint64_t CCollisionWorld::RunDiagnosticBroadPhase(bool parallel, uint8_t options) {
    (void)options;
    void* block = nullptr;
    if (!m_context->ReallocateBlock(&block, sizeof(CCollisionBroadPhase))) return 0;
    // The probe is built in a raw block from the context, hence the explicit destructor call
    // before FreeBlock. It is given the addresses of the world's array and count, so it reads the
    // live objects and the world must not change meanwhile.
    auto* probe = new (block) CCollisionBroadPhase(
        m_context, &m_objects, &m_count, S_BP_DESC{m_desc.slabCountA, m_desc.slabCountB, m_desc.objectGrowStep});
    probe->SetParallel(parallel && m_context->IsParallel());
    probe->SetThreadCount(m_threadCount);
    // Every box is measured afresh; the shapes' own dirty words are never touched.
    probe->RefreshEverything();
    uint64_t pairs = 0;
    // An empty world still reserves room for one object. If the reservation or the update fails,
    // the answer is 0, the same as for no pairs.
    if (probe->Reserve(m_count == 0 ? 1 : m_count) && probe->Update(nullptr)) pairs = probe->GetPairCount();
    probe->ResetDirty(false);
    probe->~CCollisionBroadPhase();
    m_context->FreeBlock(block);
    return pairs;
}

bool CCollisionWorld::RunQueueSerially(int queue) {
    Queue(queue).RunSerial();
    Queue(queue).Rewind();
    return true;
}

}  // namespace fzgl
