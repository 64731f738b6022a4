/*
 * Carries effect items from culling to drawing through a ring of frame records. BeginFrame claims
 * the next record, culling files items into depth buckets under the list's lock, and the last
 * EndFrame chains the buckets, has them recorded as vertices and marks the record registered. Draw
 * claims that record, uploads the vertices, submits the entries, runs the GPU passes and frees it.
 * A record's state word is the handover between threads, whereas the node pool, buckets and filing
 * counters exist once per list, so one frame at a time can be filled.
 */
#include "engine/effect/draw/EffectDisplayList.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/draw/DrawStateCodes.h"
#include "engine/effect/draw/EffectDrawContext.h"
#include "engine/effect/emit/NoiseBuffers.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/VertexStream.h"
#include "engine/math/MathMatrix.h"
#include "platform/AddressWait.h"
#include "platform/Thread.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kDefaultGpuListCapacity = 128;
constexpr std::uint32_t kComputeStage = 5;

// The list whose lock this thread holds for a batch of registrations.
thread_local const CDX11EffectDisplayList* t_registering = nullptr;
// The lane stamped on what this thread files. It is per thread, so workers filing into one list at
// once need no lock to choose their lanes.
thread_local std::uint32_t t_filingLane = 0;

// A bucket's chain regrouped by lane, lane 0 first, each lane's entries kept in order.
S_EFFECT_NODE* InLaneOrder(S_EFFECT_NODE* chain) {
    // One pass appends each node to its lane's own chain, then the chains are joined. Nodes of
    // lanes 2, 0, 2, 1 come out as 0, 1, 2, 2, with the two lane 2 nodes still in their original
    // order. Lanes index these arrays directly, so they must stay below kFilingLanes; CFilingLane
    // clamps them.
    S_EFFECT_NODE* heads[CDX11EffectDisplayList::kFilingLanes] = {};
    S_EFFECT_NODE* tails[CDX11EffectDisplayList::kFilingLanes] = {};
    for (S_EFFECT_NODE *n = chain, *next = nullptr; n != nullptr; n = next) {
        next = n->next;
        // Cut loose before appending: a lane's last node must end its chain, or the joined list
        // could run back into nodes of another lane.
        n->next = nullptr;
        const std::uint32_t lane = n->lane;
        if (tails[lane] != nullptr) tails[lane]->next = n;
        else heads[lane] = n;
        tails[lane] = n;
    }
    S_EFFECT_NODE* head = nullptr;
    S_EFFECT_NODE* tail = nullptr;
    for (std::uint32_t lane = 0; lane < CDX11EffectDisplayList::kFilingLanes; ++lane) {
        if (heads[lane] == nullptr) continue;
        if (tail != nullptr) tail->next = heads[lane];
        else head = heads[lane];
        tail = tails[lane];
    }
    return head;
}

// The same for the GPU list (stable, in place: the list is short).
void GpuListInLaneOrder(S_EFFECT_FRAME& f) {
    // An insertion sort on the lanes. The strict comparison stops at an equal lane, which keeps it
    // stable: lanes 1, 0, 1 become 0, 1, 1 with the first and third objects in their old order.
    // Objects and lanes are parallel arrays and have to move together.
    for (std::uint32_t i = 1; i < f.gpuCount; ++i) {
        CEffectObject* object = f.gpuList[i];
        const std::uint8_t lane = f.gpuLanes[i];
        std::uint32_t j = i;
        for (; j > 0 && f.gpuLanes[j - 1] > lane; --j) {
            f.gpuList[j] = f.gpuList[j - 1];
            f.gpuLanes[j] = f.gpuLanes[j - 1];
        }
        f.gpuList[j] = object;
        f.gpuLanes[j] = lane;
    }
}

// Rounds up to a multiple of 16: 40 becomes 48, and 48 stays 48.
std::uint64_t Align16(std::uint64_t n) { return (n + 15u) & ~std::uint64_t{15}; }

// Both threads wait on a record's state word, asleep, until the other settles it;
// `sleepers` counts them so that a settle with nobody waiting makes no kernel call.
void Settle(std::atomic<std::uint32_t>& state, std::atomic<std::uint32_t>& sleepers, std::uint32_t to) {
    // The new state goes in before anyone is woken, because a woken thread reads the word again to
    // decide whether to go on.
    state.store(to, std::memory_order_seq_cst);
    plat::WakeOnWordIfSleeping(state, sleepers);
}

// Sleeps while the state is `a` or `b`; a caller with a single state to wait out passes it twice.
// Returning claims nothing, as another thread may change the state right after, so callers that
// need the record to themselves follow up with an exchange.
void WaitWhile(const std::atomic<std::uint32_t>& state, std::atomic<std::uint32_t>& sleepers, std::uint32_t a,
               std::uint32_t b) {
    plat::WaitOnWordUntil(state, sleepers, [&state, a, b] {
        const std::uint32_t s = state.load(std::memory_order_acquire);
        return s != a && s != b;
    });
}

// Takes a record for registration once it is neither registered into nor drawn. The
// change is one exchange: a draw that claims the record between the test and the
// store would otherwise copy vertices the next registration is writing.
void ClaimForRegistration(std::atomic<std::uint32_t>& state, std::atomic<std::uint32_t>& sleepers) {
    // A registered record that was not drawn can be taken too, and its frame is then overwritten.
    // A weak exchange may fail without cause; the wait then returns at once and the loop tries
    // again.
    for (;;) {
        std::uint32_t s = state.load(std::memory_order_acquire);
        if (s != kEffectFrameRegistering && s != kEffectFrameDrawing &&
            state.compare_exchange_weak(s, kEffectFrameRegistering, std::memory_order_acq_rel))
            return;
        WaitWhile(state, sleepers, kEffectFrameRegistering, kEffectFrameDrawing);
    }
}

// A registered record becomes drawn by one exchange, for the same reason; false when
// it holds no registered frame (free, or drawn already).
bool ClaimForDrawing(std::atomic<std::uint32_t>& state, std::atomic<std::uint32_t>& sleepers) {
    for (;;) {
        std::uint32_t s = state.load(std::memory_order_acquire);
        if (s == kEffectFrameRegistering) {
            // The frame is still being filled, so the draw sleeps until the last EndFrame settles
            // it and then looks at the state afresh.
            WaitWhile(state, sleepers, kEffectFrameRegistering, kEffectFrameRegistering);
            continue;
        }
        if (s != kEffectFrameRegistered) return false;
        if (state.compare_exchange_weak(s, kEffectFrameDrawing, std::memory_order_acq_rel)) return true;
    }
}

// The light-output passes hold the record as registration does, from any state but
// being registered or drawn.
void ClaimForLightOutput(std::atomic<std::uint32_t>& state, std::atomic<std::uint32_t>& sleepers) {
    ClaimForRegistration(state, sleepers);
}

void RecordPassFlag(CDX11SynergisticGraphicsContext* context, bool on) {
    std::uint32_t* p = context->Reserve(1);
    // With no room in the command buffer nothing is recorded, and m_passFlag keeps its old value
    // so that it still matches the recorded commands.
    if (!p) return;
    p[0] = on ? kGfxSetPassFlag : kGfxClearPassFlag;
    context->Commit(p + 1);
    context->m_passFlag = on ? 1 : 0;
}

// The three noise lattices at compute slots 125 to 127, or nothing there.
void BindNoiseResources(CDX11SynergisticGraphicsContext* context, bool on) {
    CDX11Buffer* const buffers[3] = {NoisePermutationBuffer(), NoiseValueBuffer(), NoiseVectorBuffer()};
    for (std::uint32_t k = 0; k < 3; ++k) {
        std::uint32_t* p = context->Reserve(3);
        if (!p) return;
        // The slot sits above the low byte and the stage in it: k = 1 gives slot 126, 0x7E, and an
        // operand of 0x7E05. The pointer fills the other two of the three reserved words.
        p[0] = GfxWord(kGfxSetBufferResource, ((0x7Du + k) << 8) | kComputeStage);
        GfxPutPointer(p + 1, on ? buffers[k] : nullptr);
        context->Commit(p + 3);
    }
}

// The four outputs' unordered views at compute slots 0 to 3 (0 for a missing one).
void BindLightOutputs(CDX11SynergisticGraphicsContext* context, CDX11Buffer* const outputs[4]) {
    for (std::uint32_t k = 0; k < 4; ++k) {
        std::uint32_t* p = context->Reserve(3);
        if (!p) return;
        p[0] = GfxWord(kGfxSetComputeUav, k);
        GfxPutPointer(p + 1, outputs[k] ? outputs[k]->m_uavView : nullptr);
        context->Commit(p + 3);
    }
}

// The GPU passes read the container as its committed steps left it (the stepping
// thread may be a step further on).
bool IsContainerShownAndStarted(const CEffectContainer& container) { return container.IsShownAndStartedForGpu(); }

} // namespace

float CheapLog2(float x) {
    // Written as a negated test so that NaN is caught along with zero and negative values.
    if (!(x > 0.0f)) return -128.0f;
    // x = f 2^(E - 127) with f in [1, 2): m = f / 2, e = E - 126.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    // Keeping the mantissa and forcing the exponent field to 127 gives f in [1, 2).
    const float f = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u);
    // x is positive here, so the sign bit is clear and the shift leaves just the exponent.
    const std::int32_t e = static_cast<std::int32_t>(bits >> 23);
    // Exact at powers of two and a straight line between them. For 8, f = 1 and e = 130 give 3;
    // for 6, f = 1.5 and e = 129 give 2.5 against a true 2.585. The result never falls as x grows,
    // so depth order survives the approximation.
    return f + static_cast<float>(e - 128);
}

void CDX11EffectDisplayList::CEffectRegister::Register(void* item, float depth) {
    // Cull knows only the item and its depth; the resource is the one RegisterEffectObject set for
    // the object being culled, under the same hold of the lock.
    m_list->AddEntry(item, depth, m_list->m_currentResource);
}

CDX11EffectDisplayList* CDX11EffectDisplayList::Create(CDX11GraphicsDevice* device, std::uint32_t bucketCount,
                                                       std::uint32_t entryCapacity, std::uint32_t vertexCapacity,
                                                       std::uint32_t frameCount, IMemoryAllocator* allocator,
                                                       const std::uint32_t* gpuListCapacity) {
    if (!device || !bucketCount || !entryCapacity || !frameCount || !allocator) return nullptr;
    const std::uint32_t gpuCapacity = gpuListCapacity ? *gpuListCapacity : kDefaultGpuListCapacity;
    // One block: the object, its frames, the pool, the frames' entry arrays, the
    // buckets, the frames' vertex areas and the GPU lists, each 16-byte aligned.
    std::uint64_t at = Align16(sizeof(CDX11EffectDisplayList));
    const std::uint64_t framesAt = at;
    at = Align16(at + std::uint64_t{frameCount} * sizeof(S_EFFECT_FRAME));
    const std::uint64_t poolAt = at;
    at = Align16(at + std::uint64_t{entryCapacity} * sizeof(S_EFFECT_NODE));
    const std::uint64_t entriesAt = at;
    // Rounded per frame and not once for the total, so that every frame's array starts on a
    // 16-byte boundary.
    const std::uint64_t entryBytes = Align16(std::uint64_t{entryCapacity} * sizeof(S_EFFECT_DRAW_ENTRY));
    at += entryBytes * frameCount;
    const std::uint64_t bucketsAt = at;
    at = Align16(at + std::uint64_t{bucketCount} * sizeof(S_EFFECT_NODE*));
    const std::uint64_t verticesAt = at;
    const std::uint64_t vertexBytes = Align16(std::uint64_t{vertexCapacity} * sizeof(S_EFFECT_VERTEX));
    at += vertexBytes * frameCount;
    const std::uint64_t gpuAt = at;
    if (gpuCapacity) at += Align16(std::uint64_t{gpuCapacity} * sizeof(CEffectObject*)) * frameCount;
    const std::uint64_t gpuLanesAt = at;
    if (gpuCapacity) at += Align16(gpuCapacity) * frameCount;
    void* block = allocator->AllocAlignedZeroed(at, 16, S_ALLOC_INFO{kEffectAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(block);
    auto* list = new (block) CDX11EffectDisplayList();
    list->m_refCount = 1;
    list->m_allocator = allocator;
    list->m_effectRegister.m_list = list;
    list->m_entryPool = reinterpret_cast<S_EFFECT_NODE*>(bytes + poolAt);
    list->m_entryCapacity = entryCapacity;
    list->m_frameCount = frameCount;
    list->m_frames = reinterpret_cast<S_EFFECT_FRAME*>(bytes + framesAt);
    list->m_buckets = reinterpret_cast<S_EFFECT_NODE**>(bytes + bucketsAt);
    list->m_gpuListCapacity = gpuCapacity;
    list->m_lock.Initialize();
    // The frames are constructed before the vertex stream is requested: if that fails, Destroy
    // walks them and must find null streams, empty GPU lists and free states.
    for (std::uint32_t i = 0; i < frameCount; ++i) new (&list->m_frames[i]) S_EFFECT_FRAME();
    CDX11VertexStream* stream =
        vertexCapacity ? device->CreateVertexStream(nullptr, std::uint64_t{vertexCapacity} * sizeof(S_EFFECT_VERTEX), 1)
                       : nullptr;
    if (vertexCapacity && !stream) {
        list->Destroy();
        return nullptr;
    }
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        S_EFFECT_FRAME& f = list->m_frames[i];
        InstallPrimitiveFillTables(&f.list.view);
        if (stream) {
            f.stream = stream;
            // Every record holds its own reference to the one shared stream. With three frames the
            // count goes from 1 to 4, and dropping the creation reference after the loop leaves 3,
            // which Destroy releases one by one.
            AddRefLocked(stream);
        }
        f.list.vertices = vertexCapacity ? reinterpret_cast<S_EFFECT_VERTEX*>(bytes + verticesAt + vertexBytes * i) : nullptr;
        f.list.vertexCapacity = vertexCapacity;
        f.list.entries = reinterpret_cast<S_EFFECT_DRAW_ENTRY*>(bytes + entriesAt + entryBytes * i);
        f.list.entryCapacity = entryCapacity;
        if (gpuCapacity) {
            // The 8u is the size of a pointer and has to agree with the sizeof used when the block
            // was measured, or neighbouring frames' lists would overlap.
            f.gpuList = reinterpret_cast<CEffectObject**>(bytes + gpuAt + Align16(std::uint64_t{gpuCapacity} * 8u) * i);
            f.gpuLanes = bytes + gpuLanesAt + Align16(gpuCapacity) * i;
        }
    }
    if (stream) ReleaseRefLocked(stream);
    list->m_bucketCount = bucketCount;
    InitDrawStateWords(list->m_drawState);
    return list;
}

// Opens a frame that takes `endCount` EndFrame calls to close, one for each party that registers
// into it. The count must be at least 1: with 0 no EndFrame would settle the record, and the next
// BeginFrame would wait for it forever.
bool CDX11EffectDisplayList::BeginFrame(std::uint32_t endCount, const S_CAMERA* view, const std::uint8_t* extra96,
                                        const Vector4* lightVector) {
    if (m_openCount.load(std::memory_order_acquire) != 0 || view == nullptr) return false;
    const std::uint32_t current = m_currentFrame.load(std::memory_order_relaxed);
    // The open count reaches zero before the last EndFrame has finished its work. Until the record
    // is settled, that call still reads the buckets and counters which are reset below.
    WaitWhile(m_frames[current].state, m_stateSleepers, kEffectFrameRegistering, kEffectFrameRegistering);
    const std::uint32_t next = (current + 1) % m_frameCount;
    S_EFFECT_FRAME& f = m_frames[next];
    // Claimed before the index is published: a drawing thread that reads the new index finds the
    // record registering and waits, where it could otherwise take the old frame left in it.
    ClaimForRegistration(f.state, m_stateSleepers);
    m_currentFrame.store(next, std::memory_order_release);
    f.entryCapacity = m_entryCapacity;
    f.counters[0] = f.counters[1] = 0;
    f.frameOption = m_frameOption;
    f.list.view.light = lightVector ? *lightVector : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    f.camera = *view;
    // The record keeps the extra bytes of an earlier frame when none are given, so this flag tells
    // whether they belong to the present one.
    f.extraGiven = extra96 ? 1u : 0u;
    if (extra96) std::memcpy(f.extra, extra96, sizeof(f.extra));
    Matrix44InverseOrthonormal(&f.inverseView, &view->rolledView);
    SetViewLightingBlock(&f.list.view, view->rolledView);
    f.list.totalCount = f.list.backCount = f.list.specialCount = f.list.frontCount = 0;
    f.list.verticesUsed = f.list.verticesRefused = f.list.entriesRefused = 0;
    m_camera.SetFromCamera(view);
    m_currentResource = nullptr;
    const float ratio = view->farDistance / view->nearDistance;
    const float log = CheapLog2(ratio);
    // Together with the + 1 in AddEntry this maps depths from near / far up to 1 onto [0, 1), in
    // equal steps of the logarithm. For near 1 and far 1024 the scale is 0.1: depth 1/1024 gives t
    // = 0 and depth 0.5 gives 0.9.
    m_depthScale = 1.0f / log;
    // far == near gives 1 / 0; a ratio that is not a finite positive number gives a
    // scale that files nothing sensibly: the frame is drawn empty.
    m_refuseFrame = !(std::isfinite(ratio) && ratio > 0.0f && std::isfinite(m_depthScale) && m_depthScale > 0.0f);
    m_usedEntries = m_droppedEntries = m_maxBucket = 0;
    // Clearing the heads and the used count is enough to empty the pool, since FileEntry rewrites
    // every field of a node it hands out.
    std::memset(static_cast<void*>(m_buckets), 0, sizeof(S_EFFECT_NODE*) * m_bucketCount);
    // The objects listed at this record's last use are held until now, when the record is claimed
    // and no draw reads the list.
    EmptyGpuList(f);
    // Stored last, once the record, buckets and counters are ready, since a nonzero count is what
    // marks the frame as open.
    m_openCount.store(endCount, std::memory_order_release);
    return true;
}

void CDX11EffectDisplayList::AddEntry(void* item, float depth, void* resource) {
    if (m_refuseFrame) return;
    const float t = CheapLog2(depth) * m_depthScale + 1.0f;
    // NaN fails both halves.
    if (!(t >= 0.0f && t < 1.0f)) return;
    // Inside a registration scope this thread already holds the lock, so the item is filed
    // directly.
    if (t_registering == this) {
        FileEntry(item, t, resource);
        return;
    }
    plat::Lock hold(m_lock);
    FileEntry(item, t, resource);
}

// Gives the same result as calling AddEntry for each item, but other threads' items cannot come
// between those of the batch. Items outside the depth range are skipped one by one.
void CDX11EffectDisplayList::AddEntries(const SPendingEntry* entries, std::uint32_t count) {
    if (m_refuseFrame || count == 0) return;
    const bool held = t_registering == this;
    if (!held) m_lock.Enter();
    for (std::uint32_t i = 0; i < count; ++i) {
        const float t = CheapLog2(entries[i].depth) * m_depthScale + 1.0f;
        if (t >= 0.0f && t < 1.0f) FileEntry(entries[i].item, t, entries[i].resource);
    }
    if (!held) m_lock.Leave();
}

// Puts an item into the bucket for t; the caller holds the lock. When the pool is full, nearer
// items win: the newcomer takes over a node from the farthest occupied bucket, or is itself
// dropped when it is no nearer than that.
void CDX11EffectDisplayList::FileEntry(void* item, float t, void* resource) {
    // With 64 buckets, t = 0.9 gives 57.6 and so bucket 57.
    std::uint32_t b = static_cast<std::uint32_t>(static_cast<float>(m_bucketCount) * t);
    if (b >= m_bucketCount) b = m_bucketCount - 1;
    S_EFFECT_NODE* e;
    if (m_usedEntries < m_entryCapacity) {
        e = &m_entryPool[m_usedEntries++];
        if (b > m_maxBucket) m_maxBucket = b;
    } else {
        // Counts one lost item in either case, the newcomer or the one it displaces, so used plus
        // dropped is the number of items offered within the depth range.
        ++m_droppedEntries;
        if (b >= m_maxBucket) return;
        // The head of the chain is taken, which is the item filed last into that bucket.
        e = m_buckets[m_maxBucket];
        m_buckets[m_maxBucket] = e->next;
        if (m_buckets[m_maxBucket] == nullptr) {
            // m_maxBucket must name an occupied bucket while the pool is in use, as the next
            // displacement takes its head. The walk may stop at `b` even when that is empty,
            // because the node is put there just below. With 5 emptied, 4 and 3 empty and b = 2,
            // it becomes 2.
            std::uint32_t k = m_maxBucket;
            while (k > b && m_buckets[k] == nullptr) --k;
            m_maxBucket = k;
        }
    }
    e->item = static_cast<std::uint8_t*>(item);
    e->resource = resource;
    e->depth = t;
    e->lane = t_filingLane;
    // Pushed at the head, so a chain runs from newest to oldest, and InLaneOrder keeps that
    // direction within each lane.
    e->next = m_buckets[b];
    m_buckets[b] = e;
}

CDX11EffectDisplayList::CFilingLane::CFilingLane(std::uint32_t lane) : m_previous(t_filingLane) {
    // Lanes past the end share the last one: 12 becomes 7. The earlier lane is kept, so these
    // scopes can be nested.
    t_filingLane = lane < kFilingLanes ? lane : kFilingLanes - 1;
}

CDX11EffectDisplayList::CFilingLane::~CFilingLane() { t_filingLane = m_previous; }

CDX11EffectDisplayList::CRegistrationScope::CRegistrationScope(CDX11EffectDisplayList& list)
    : m_list(t_registering == &list ? nullptr : &list), m_outer(t_registering) {
    if (!m_list) return;
    // The lock is entered before the thread marks the list as held, and the destructor undoes both
    // in reverse: the mark must never claim a lock this thread does not have.
    m_list->m_lock.Enter();
    t_registering = m_list;
}

CDX11EffectDisplayList::CRegistrationScope::~CRegistrationScope() {
    if (!m_list) return;
    // Puts back the list of an enclosing scope, or null, so that its later registrations still
    // skip the lock.
    t_registering = m_outer;
    m_list->m_lock.Leave();
}

void CDX11EffectDisplayList::RegisterEffectObject(CEffectObject* o) {
    {
        // Set under the lock: channels registering into one list at once each file
        // their items with their own object's resource.
        const CRegistrationScope scope(*this);
        m_currentResource = o->m_resource;
        for (std::uint32_t c = 0; c < o->GetContainerCount(); ++c) o->Container(c).Cull(&m_effectRegister, &m_camera);
    }
    // Done after the scope has closed, because ListGpuObject takes the lock itself.
    if (o->m_flags & CEffectObject::kFlagGpuElements) ListGpuObject(o);
}

void CDX11EffectDisplayList::RegisterGpuObject(CEffectObject* o) { ListGpuObject(o); }

// Lists an object for the frame's GPU passes if at least one of its containers is still running. A
// full list turns further objects away without a report.
void CDX11EffectDisplayList::ListGpuObject(CEffectObject* o) {
    if (m_gpuListCapacity == 0) return;
    bool running = false;
    for (std::uint32_t c = 0; c < o->GetContainerCount() && !running; ++c) running = !IsEffectInstanceFinished(o->Container(c));
    if (!running) return;
    plat::Lock hold(m_lock);
    S_EFFECT_FRAME& f = m_frames[m_currentFrame.load(std::memory_order_relaxed)];
    if (f.gpuCount >= m_gpuListCapacity) return;
    // The record may be drawn long after the caller is finished with the object, so it holds a
    // reference until EmptyGpuList.
    AddEffectRef(o);
    o->CommitSteps();
    f.gpuLanes[f.gpuCount] = static_cast<std::uint8_t>(t_filingLane);
    f.gpuList[f.gpuCount++] = o;
}

void CDX11EffectDisplayList::EmptyGpuList(S_EFFECT_FRAME& f) {
    for (std::uint32_t i = 0; i < f.gpuCount; ++i) ReleaseEffectRef(f.gpuList[i]);
    f.gpuCount = 0;
}

// Each record keeps its state, so a frame already registered can still be drawn, only without GPU
// objects. The calling thread must not have a frame open itself, or it would wait for its own
// EndFrame.
void CDX11EffectDisplayList::ReleaseGpuObjects() {
    for (std::uint32_t i = 0; i < m_frameCount; ++i) {
        S_EFFECT_FRAME& f = m_frames[i];
        // A record being registered or drawn still reads its list.
        WaitWhile(f.state, m_stateSleepers, kEffectFrameRegistering, kEffectFrameDrawing);
        plat::Lock hold(m_lock);
        EmptyGpuList(f);
    }
}

void CDX11EffectDisplayList::EndFrame(EffectPrimitiveRecorder* recorder) {
    {
        plat::Lock hold(m_lock);
        const std::uint32_t open = m_openCount.load(std::memory_order_acquire);
        if (open == 0) return; // no frame is open
        // Calls before the last one just count down. The caller that takes the count from 1 to 0
        // does the rest outside the lock, which works because every other party has finished
        // registering.
        m_openCount.store(open - 1, std::memory_order_release);
        if (open != 1) return;
    }
    // Far to near: the highest bucket first, each bucket in its own order.
    S_EFFECT_NODE* head = nullptr;
    S_EFFECT_NODE* tail = nullptr;
    // Starts at the highest bucket in use and counts down through 0; the decrement within the test
    // keeps the unsigned index from wrapping.
    for (std::uint32_t b = m_maxBucket + 1; b-- > 0;) {
        S_EFFECT_NODE* first = m_buckets[b] = InLaneOrder(m_buckets[b]);
        if (!first) continue;
        if (tail) tail->next = first;
        else head = first;
        tail = first;
        while (tail->next) tail = tail->next;
    }
    const std::uint32_t seen = m_usedEntries + m_droppedEntries;
    // Dropped items are included, so the peak shows the capacity a frame would have needed: 4096
    // used and 100 dropped give 4196.
    if (seen > m_peakEntries) m_peakEntries = seen;
    S_EFFECT_FRAME& f = m_frames[m_currentFrame.load(std::memory_order_relaxed)];
    GpuListInLaneOrder(f);
    // Without a recorder the draw list stays as empty as BeginFrame left it, yet the record still
    // becomes registered and can be claimed by a draw.
    if (recorder) {
        recorder->frameBlending = m_options[0] != 0;
        recorder->spare = m_options[1] != 0;
        RecordEffectPrimitives(recorder, head, &f.list, m_entryCapacity);
    }
    if (f.list.verticesUsed > m_peakVertices) m_peakVertices = f.list.verticesUsed;
    Settle(f.state, m_stateSleepers, kEffectFrameRegistered);
}

// Returns whatever state follows registration. That can be free, when no frame was ever begun or
// the frame was drawn meanwhile, so the caller has to check it.
std::uint32_t CDX11EffectDisplayList::WaitFrameRegistered() {
    const S_EFFECT_FRAME& f = m_frames[m_currentFrame.load(std::memory_order_acquire)];
    WaitWhile(f.state, m_stateSleepers, kEffectFrameRegistering, kEffectFrameRegistering);
    return f.state.load(std::memory_order_acquire);
}

bool CDX11EffectDisplayList::CopyDrawableCamera(S_CAMERA* out) {
    S_EFFECT_FRAME& f = m_frames[m_currentFrame.load(std::memory_order_acquire)];
    if (out == nullptr || !ClaimForDrawing(f.state, m_stateSleepers)) return false;
    *out = f.camera;
    // Returned to registered, not free, so the frame remains available to Draw.
    Settle(f.state, m_stateSleepers, kEffectFrameRegistered);
    return true;
}

bool CDX11EffectDisplayList::DiscardDrawableFrame() {
    S_EFFECT_FRAME& f = m_frames[m_currentFrame.load(std::memory_order_acquire)];
    if (!ClaimForDrawing(f.state, m_stateSleepers)) return false;
    Settle(f.state, m_stateSleepers, kEffectFrameFree);
    return true;
}

bool CDX11EffectDisplayList::Draw(const S_CAMERA* viewOverride, bool drawBackGroup, bool drawFrontGroup,
                                  std::uint32_t backOption) {
    return Draw(nullptr, nullptr, nullptr, nullptr, viewOverride, drawBackGroup, drawFrontGroup, backOption);
}

bool CDX11EffectDisplayList::Draw(CEffectDrawContext* draw, IEffectShader* shader, const void* lights,
                                  const void* object, const S_CAMERA* viewOverride, bool drawBackGroup,
                                  bool drawFrontGroup, std::uint32_t backOption) {
    S_EFFECT_FRAME& f = m_frames[m_currentFrame.load(std::memory_order_acquire)];
    if (!ClaimForDrawing(f.state, m_stateSleepers)) return false;
    m_drawnEntries.fetch_add(std::uint64_t{f.list.backCount} + f.list.frontCount, std::memory_order_relaxed);
    if (f.stream && f.list.vertices) {
        // verticesUsed also counts the refused vertices, which were not written: 1000 used with 40
        // refused means 960 to copy. The size is then limited to what the stream holds.
        const std::uint64_t used = std::uint64_t{f.list.verticesUsed - f.list.verticesRefused} * sizeof(S_EFFECT_VERTEX);
        const std::uint64_t bytes = used < f.stream->m_size ? used : f.stream->m_size;
        void* into = nullptr;
        // Discarding: the GPU may still read the last frame's vertices.
        if (bytes) f.stream->LockAll(&into, 3);
        if (into) {
            std::memcpy(into, f.list.vertices, bytes);
            f.stream->Unlock();
        }
    }
    if (draw != nullptr)
        (void)draw->DrawFrame(f, shader, lights, object, m_drawState, viewOverride, drawBackGroup, drawFrontGroup,
                              backOption);
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    // The GPU objects go with the front group alone. Their steps are run even when `draw` is null,
    // so the simulation advances without anything being submitted.
    if (drawFrontGroup && f.gpuCount != 0 && device != nullptr) {
        CEffectCamera camera;
        camera.SetFromCamera(viewOverride ? viewOverride : &f.camera);
        RecordPassFlag(device, true);
        // Stepping precedes preparation and drawing, which work on the simulated result.
        RecordGpuSteps(device, f.gpuList, f.gpuCount);
        RecordPassFlag(device, false);
        RecordPassFlag(device, true);
        RunGpuPreparePasses(f.gpuList, f.gpuCount, &camera);
        RecordPassFlag(device, false);
        // Each listed object's started, shown containers draw their GPU elements.
        for (std::uint32_t i = 0; draw != nullptr && i < f.gpuCount; ++i) {
            CEffectObject* o = f.gpuList[i];
            for (std::uint32_t c = 0; c < o->GetContainerCount(); ++c) {
                CEffectContainer& container = o->Container(c);
                if (IsContainerShownAndStarted(container))
                    (void)draw->DrawContainerGpu(container, o->m_resource, f, shader, lights, object, m_drawState,
                                                 viewOverride);
            }
        }
    }
    // Freed whichever groups were asked for, so a second Draw of the same frame for the other
    // group returns false.
    Settle(f.state, m_stateSleepers, kEffectFrameFree);
    return true;
}

// Runs the queued simulation steps of all objects in lockstep and leaves the step counts cleared,
// so that they are not simulated twice.
void CDX11EffectDisplayList::RecordGpuSteps(CDX11SynergisticGraphicsContext* context, CEffectObject** objects,
                                            std::uint32_t count) {
    BindNoiseResources(context, true);
    for (std::uint32_t i = 0; i < count; ++i) objects[i]->ConsumeSteps();
    // Every object's queued steps, pass by pass within a step; the rounds run to the
    // largest step count, at least one.
    std::uint32_t rounds = 1;
    // `rounds` grows inside the loop as larger counts are met. With objects of 1 and 3 steps,
    // round 0 runs both and rounds 1 and 2 run just the second; an object without steps is passed
    // over.
    for (std::uint32_t s = 0; s < rounds; ++s) {
        // A pass covers every object before the next pass begins, so no object gets ahead within a
        // step.
        for (std::uint32_t pass = 0; pass <= 8; ++pass) {
            for (std::uint32_t i = 0; i < count; ++i) {
                CEffectObject* o = objects[i];
                if (o->GetStepCount() > rounds) rounds = o->GetStepCount();
                if (o->GetStepCount() <= s) continue;
                const float dt = o->GetStep(s);
                for (std::uint32_t c = 0; c < o->GetContainerCount(); ++c) o->Container(c).RunGpuStage(dt, s, pass);
            }
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) objects[i]->ClearStepCount();
    BindNoiseResources(context, false);
}

void CDX11EffectDisplayList::RunGpuPreparePasses(CEffectObject** objects, std::uint32_t count, CEffectCamera* camera) {
    // Pass 0 is completed for all objects before pass 1 starts on the first.
    for (std::uint32_t pass = 0; pass < 2; ++pass) {
        for (std::uint32_t i = 0; i < count; ++i) {
            CEffectObject* o = objects[i];
            if (!o->HasCommittedSteps()) continue;
            for (std::uint32_t c = 0; c < o->GetContainerCount(); ++c) {
                CEffectContainer& container = o->Container(c);
                if (IsContainerShownAndStarted(container)) container.GpuPrepare(camera, pass);
            }
        }
    }
    // Cleared only after both passes, since clearing earlier would make the second pass skip the
    // object.
    for (std::uint32_t i = 0; i < count; ++i) objects[i]->ClearCommitted();
}

std::uint32_t CDX11EffectDisplayList::RecordGpuLightOutputA(CDX11Buffer* r0, CDX11Buffer* r1, CDX11Buffer* r2,
                                                            const void* request, std::uint32_t base, CDX11Buffer* r3,
                                                            std::uint32_t end) {
    CDX11Buffer* const outputs[4] = {r0, r1, r2, r3};
    return RecordGpuLightOutput(false, outputs, request, base, end);
}

std::uint32_t CDX11EffectDisplayList::RecordGpuLightOutputB(CDX11Buffer* r0, CDX11Buffer* r1, CDX11Buffer* r2,
                                                            const void* request, std::uint32_t base, CDX11Buffer* r3,
                                                            std::uint32_t end) {
    CDX11Buffer* const outputs[4] = {r0, r1, r2, r3};
    return RecordGpuLightOutput(true, outputs, request, base, end);
}

std::uint32_t CDX11EffectDisplayList::RecordGpuLightOutput(bool second, CDX11Buffer* const outputs[4],
                                                           const void* request, std::uint32_t base,
                                                           std::uint32_t end) {
    S_EFFECT_FRAME& f = m_frames[m_currentFrame.load(std::memory_order_acquire)];
    ClaimForLightOutput(f.state, m_stateSleepers);
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (m_gpuListCapacity == 0 || f.gpuCount == 0 || device == nullptr) {
        // On this path and the normal one the record ends up registered, so that Draw can claim it
        // afterwards.
        Settle(f.state, m_stateSleepers, kEffectFrameRegistered);
        return 0;
    }
    RecordPassFlag(device, true);
    // The queued steps are simulated before the outputs are written; a later draw of
    // the same frame finds none left.
    RecordGpuSteps(device, f.gpuList, f.gpuCount);
    BindLightOutputs(device, outputs);
    std::uint32_t total = 0;
    const std::uint32_t flag = second ? CEffectObject::kFlagLightOutputB : CEffectObject::kFlagLightOutputA;
    void* argument = const_cast<void*>(request);
    for (std::uint32_t i = 0; i < f.gpuCount; ++i) {
        CEffectObject* o = f.gpuList[i];
        if ((o->m_flags & flag) == 0) continue;
        for (std::uint32_t c = 0; c < o->GetContainerCount(); ++c) {
            CEffectContainer& container = o->Container(c);
            if (!IsContainerShownAndStarted(container)) continue;
            // Each container writes where the previous one stopped. With base 100 and 8 lights
            // from the first, the second starts at 108.
            total += second ? container.RecordGpuLightOutputB(argument, base + total, end)
                            : container.RecordGpuLightOutputA(argument, base + total, end);
        }
    }
    CDX11Buffer* const none[4] = {};
    // Unbound at once, because Direct3D 11 does not let a buffer be read as a shader resource
    // while it is bound for unordered writes.
    BindLightOutputs(device, none);
    RecordPassFlag(device, false);
    Settle(f.state, m_stateSleepers, kEffectFrameRegistered);
    return total;
}

void CDX11EffectDisplayList::Destroy() {
    // A device still bound to the stream would draw from it after it is gone.
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    // All records share one stream, so the first record's pointer stands for every one.
    CDX11VertexStream* stream = m_frameCount ? m_frames[0].stream : nullptr;
    for (std::uint32_t slot = 0; device && stream && slot < 2; ++slot)
        if (device->m_vertexStreams[slot] == stream) device->SetVertexStream(slot, nullptr, 0, 0);
    for (std::uint32_t i = 0; i < m_frameCount; ++i) {
        S_EFFECT_FRAME& f = m_frames[i];
        // This waits out a registration only. Draws must have ended before teardown, as the
        // records they read go away with the block.
        WaitWhile(f.state, m_stateSleepers, kEffectFrameRegistering, kEffectFrameRegistering);
        if (f.stream) ReleaseRefLocked(f.stream);
        f.stream = nullptr;
        EmptyGpuList(f);
    }
    m_lock.Delete();
    // Copied out first, because the member cannot be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    // The frames were built by placement new inside the block, so their destructors have to be
    // called by hand.
    for (std::uint32_t i = 0; i < m_frameCount; ++i) m_frames[i].~S_EFFECT_FRAME();
    this->~CDX11EffectDisplayList();
    // The object lies at the start of the single block, so this one call also returns the frames,
    // pool, buckets, vertex areas and GPU lists.
    allocator->Free(this);
}

} // namespace fzgl
