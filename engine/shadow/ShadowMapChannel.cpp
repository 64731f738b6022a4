/*
 * Moves shadow fitting and caster culling to a worker thread owned by the channel. The owner binds
 * a result block, adds receiver boxes, then caster boxes, and submits a request; the worker takes
 * it from a ring queue, fits the projection, culls the casters into one list per sub-map, sorts
 * them on request and sets the result's event. WaitAndApply waits for that event and copies the
 * kind's record into the mapper on the calling thread. The queue lock guards only the ring, so a
 * result must be left alone between Submit and its event.
 */
#include "engine/shadow/ShadowMapChannel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/DebugLog.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/SimpleThread.h"
#include "engine/core/System.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CascadeLspShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "engine/shadow/LspShadowMapper.h"
#include "engine/shadow/ShadowMapper.h"
#include "platform/AddressWait.h"
#include "platform/Assert.h"
#include "platform/Thread.h"

namespace fzgl {

namespace {

constexpr S_ALLOC_INFO kChannelAllocInfo{12, 0, 0};

// Rounds up to a multiple of 16: 20 becomes 32, and 32 stays 32.
constexpr std::uint64_t AlignChannelBlock(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

// The most sub-maps a kind can need. The result's lists and the channel's sort keys are both sized
// with it, and BindResult checks results against it.
std::uint32_t SubMapRoomOf(EShadowChannelKind kind) {
    switch (kind) {
    case EShadowChannelKind::kUniform: return 1;
    case EShadowChannelKind::kCascade: return kMaxCascades;
    case EShadowChannelKind::kCube: return 6;
    case EShadowChannelKind::kLsp: return 1;
    case EShadowChannelKind::kCascadeLsp: return kMaxCascades;
    case EShadowChannelKind::kDualParaboloid: return 2;
    }
    return 1;
}

IMemoryAllocator* ChannelAllocatorOr(IMemoryAllocator* allocator) {
    if (allocator) return allocator;
    CDX11System* system = GetSystem();
    return system ? system->m_allocator : nullptr;
}

// Hoare partition around the middle key: sorted and all-equal lists split in halves.
std::uint32_t SortKeyRange(void** tags, float* keys, std::uint32_t count, std::uint32_t depth) {
    std::uint32_t deepest = depth;
    while (count > 1) {
        // Taking the lower middle key keeps j + 1 below count, so both parts are non-empty and the
        // loop ends. Keys 3, 1, 2 take pivot 1, are swapped to 1, 3, 2 and split into parts of one
        // and two.
        const float pivot = keys[(count - 1) / 2];
        std::int64_t i = -1, j = count;
        for (;;) {
            do ++i; while (keys[i] < pivot);
            do --j; while (keys[j] > pivot);
            if (i >= j) break;
            std::swap(keys[i], keys[j]);
            std::swap(tags[i], tags[j]);
        }
        const auto left = static_cast<std::uint32_t>(j + 1), right = count - left;
        // Recursing into the smaller part and looping on the larger at least halves the range at
        // each level, so even bad splits keep the depth within log2(count) on the worker's stack.
        if (left < right) {
            deepest = std::max(deepest, SortKeyRange(tags, keys, left, depth + 1));
            tags += left;
            keys += left;
            count = right;
        } else {
            deepest = std::max(deepest, SortKeyRange(tags + left, keys + left, right, depth + 1));
            count = left;
        }
    }
    return deepest;
}

}  // namespace

// Ascending but not stable: casters with equal keys may change places. Returns the deepest
// recursion level, 0 for a list of one or none.
std::uint32_t SortByKey(void** tags, float* keys, std::uint32_t count) { return SortKeyRange(tags, keys, count, 0); }

// Results ----------------------------------------------------------------------------

void CShadowMapChannelResult::Destroy() {
    // The allocator is read out first because the member lies in the block being freed. A missing
    // event is accepted, so CreateResult can drop a result whose event could not be made.
    IMemoryAllocator* allocator = m_allocator;
    if (m_doneEvent) plat::CloseEvent(m_doneEvent);
    m_doneEvent = nullptr;
    this->~CShadowMapChannelResult();
    if (allocator) allocator->Free(this);
}

void CShadowMapChannelResult::Release() {
    if (m_refCount && --m_refCount == 0) Destroy();
}

// Lays out one zeroed block: object, boxes, counts, first indices, tags, lists and the kind's
// record. Casters are capped at the channel's limit because its sort keys have no room for more.
// Returns null when the memory or the event cannot be had; otherwise the caller owns the one
// reference.
CShadowMapChannelResult* CShadowMapChannel::CreateResult(std::uint32_t receivers, std::uint32_t casters) {
    casters = std::min(casters, m_maxCasters);
    const std::uint32_t subMaps = SubMapRoomOf(m_kind);
    const std::uint64_t boxesAt = AlignChannelBlock(sizeof(CShadowMapChannelResult));
    const std::uint64_t countsAt = boxesAt + std::uint64_t{sizeof(OrientedBox)} * (std::uint64_t{receivers} + casters);
    const std::uint64_t firstAt = countsAt + 4ull * subMaps;
    const std::uint64_t tagsAt = AlignChannelBlock(firstAt + 4ull * subMaps);
    // With several sub-maps the tags are read again for each one, so they need space of their own.
    // With one sub-map no space is set aside here.
    const std::uint64_t listsAt = tagsAt + (subMaps > 1 ? sizeof(void*) * std::uint64_t{casters} : 0);
    // Each sub-map may accept every caster, so six sub-maps and 100 casters need 600 entries.
    const std::uint64_t recordAt = AlignChannelBlock(listsAt + sizeof(void*) * std::uint64_t{subMaps} * casters);
    const std::uint64_t bytes = recordAt + m_recordSize;
    auto* block = static_cast<std::uint8_t*>(m_allocator->AllocAlignedZeroed(bytes, 16, kChannelAllocInfo));
    if (!block) return nullptr;
    auto* r = new (block) CShadowMapChannelResult;
    r->m_refCount = 1;
    r->m_allocator = m_allocator;
    r->m_boxes = reinterpret_cast<OrientedBox*>(block + boxesAt);
    r->m_counts = reinterpret_cast<std::uint32_t*>(block + countsAt);
    r->m_first = reinterpret_cast<std::uint32_t*>(block + firstAt);
    r->m_lists = reinterpret_cast<void**>(block + listsAt);
    // The single list shares its memory with the tags. CullCasters writes entry count only after
    // reading entry k, and count never exceeds k, so filtering in place does not overwrite an
    // unread tag.
    r->m_tags = subMaps > 1 ? reinterpret_cast<void**>(block + tagsAt) : r->m_lists;
    r->m_kindRecord = m_recordSize ? block + recordAt : nullptr;
    r->m_maxCasters = casters;
    r->m_receiverCapacity = receivers;
    r->m_subMapCount = subMaps;
    r->m_recordSize = m_recordSize;
    r->m_doneEvent = plat::CreateEvent(false, false);
    if (!r->m_doneEvent) {
        r->Destroy();
        return nullptr;
    }
    return r;
}

// Channels ---------------------------------------------------------------------------

CShadowMapChannel::CShadowMapChannel(EShadowChannelKind kind, CShadowMapWorkerBase* worker, std::uint32_t recordSize)
    : m_kind(kind), m_worker(worker), m_recordSize(recordSize) {}

CShadowMapChannel::~CShadowMapChannel() = default;

// Puts the channel, its sort keys and the warped kinds' points in one allocation and the request
// ring in a second, then creates the worker thread. A queue capacity of zero is refused because
// ring positions are taken modulo the capacity.
CShadowMapChannel* CreateShadowMapChannel(EShadowChannelKind kind, const ShadowChannelConfig& config,
                                          IMemoryAllocator* allocator) {
    allocator = ChannelAllocatorOr(allocator);
    CDX11System* system = GetSystem();
    if (!allocator || !system || config.queueCapacity == 0) return nullptr;
    std::uint64_t objectSize = 0;
    switch (kind) {
    case EShadowChannelKind::kUniform: objectSize = sizeof(CUniformShadowMapChannel); break;
    case EShadowChannelKind::kCascade: objectSize = sizeof(CCascadeShadowMapChannel); break;
    case EShadowChannelKind::kCube: objectSize = sizeof(CCubeShadowMapChannel); break;
    case EShadowChannelKind::kLsp: objectSize = sizeof(CLSPShadowMapChannel); break;
    case EShadowChannelKind::kCascadeLsp: objectSize = sizeof(CCascadeLSPShadowMapChannel); break;
    case EShadowChannelKind::kDualParaboloid: objectSize = sizeof(CDualParaboloidShadowMapChannel); break;
    }
    if (objectSize == 0) return nullptr;
    const std::uint64_t keysAt = AlignChannelBlock(objectSize);
    // ProcessRequest packs the keys of the sub-maps one behind the other, so the array must hold
    // the worst case, where each sub-map accepts every caster.
    const std::uint64_t pointsAt = keysAt + AlignChannelBlock(4ull * SubMapRoomOf(kind) * config.maxCasters);
    // The warped kind keeps each accepted caster's clipped points for its refit.
    const std::uint64_t points = kind == EShadowChannelKind::kLsp          ? 48ull * config.maxCasters
                                 : kind == EShadowChannelKind::kCascadeLsp ? 48ull * kMaxCascades * config.maxCasters
                                                                           : 0;
    // Point capacities are stored in 32 bits. The limit also keeps the 32-bit product quarter * i
    // further down from wrapping.
    if (points > 0xFFFFFFFFull) return nullptr;
    const std::uint64_t bytes = pointsAt + sizeof(Vector4) * points;
    auto* block = static_cast<std::uint8_t*>(allocator->AllocAlignedZeroed(bytes, 16, kChannelAllocInfo));
    if (!block) return nullptr;
    CShadowMapChannel* c = nullptr;
    switch (kind) {
    case EShadowChannelKind::kUniform: c = new (block) CUniformShadowMapChannel; break;
    case EShadowChannelKind::kCascade: c = new (block) CCascadeShadowMapChannel; break;
    case EShadowChannelKind::kCube: c = new (block) CCubeShadowMapChannel; break;
    case EShadowChannelKind::kLsp: {
        auto* lsp = new (block) CLSPShadowMapChannel;
        lsp->m_lspWorker.m_fit.casterPoints = reinterpret_cast<Vector4*>(block + pointsAt);
        lsp->m_lspWorker.m_fit.casterPointCapacity = static_cast<std::uint32_t>(points);
        c = lsp;
        break;
    }
    case EShadowChannelKind::kCascadeLsp: {
        auto* lsp = new (block) CCascadeLSPShadowMapChannel;
        auto* pointBlock = reinterpret_cast<Vector4*>(block + pointsAt);
        // The division is exact because points already contains the factor kMaxCascades: 100
        // casters give each cascade 4800 points, so cascade 1 starts at point 4800.
        const auto quarter = static_cast<std::uint32_t>(points / kMaxCascades);
        for (std::uint32_t i = 0; i < kMaxCascades; ++i) {
            lsp->m_cascadeLspWorker.m_cascadeFit.cascadeRecords[i].casterPoints = pointBlock + quarter * i;
            lsp->m_cascadeLspWorker.m_cascadeFit.cascadeRecords[i].casterPointCapacity = quarter;
        }
        c = lsp;
        break;
    }
    case EShadowChannelKind::kDualParaboloid: c = new (block) CDualParaboloidShadowMapChannel; break;
    }
    // The count, the allocator and the lock are set before the next step that can fail, because
    // from there on Release has to be able to undo a partial build.
    c->m_refCount = 1;
    c->m_allocator = allocator;
    c->m_sortKeys = reinterpret_cast<float*>(block + keysAt);
    c->m_maxCasters = config.maxCasters;
    c->m_queueLock.Initialize();
    c->m_capacity = config.queueCapacity;
    c->m_requests = static_cast<ShadowRequest*>(
        allocator->AllocAlignedZeroed(sizeof(ShadowRequest) * std::uint64_t{config.queueCapacity}, 16,
                                      kChannelAllocInfo));
    c->m_stackSize = std::max<std::uint64_t>(config.stackSize, kShadowWorkerMinStack);
    if (c->m_requests) {
        // An index outside the range is clamped, not refused: -1 becomes 0 and 9 becomes 6.
        const auto priority = static_cast<std::uint32_t>(std::clamp(config.priorityIndex, 0, 6));
        c->m_thread = system->CreateThread(&CShadowMapChannel::WorkerMain, c, c->m_stackSize, priority,
                                           config.processorHint, nullptr);
    }
    // Also covers a failed request array, since no thread is tried in that case. Destroy accepts
    // both a null m_thread and a null m_requests.
    if (!c->m_thread) {
        c->Release();
        return nullptr;
    }
    // Until this is set, Submit and StopWorker treat the channel as stopped.
    c->m_started = 1;
    return c;
}

void CShadowMapChannel::Release() {
    if (m_refCount && --m_refCount == 0) Destroy();
}

void CShadowMapChannel::StopWorker() {
    if (!m_thread || !m_started) return;
    // The flag is stored before the wake-up, so a worker roused by Start sees it at the top of its
    // loop. Clearing m_started after the join makes a second call do nothing.
    m_quit.store(1, std::memory_order_release);
    m_thread->Start();
    m_thread->Join();
    m_started = 0;
}

// WorkerMain stores its stack figure as it ends, so the workers must be stopped before this is
// called. Null entries are skipped; when no channel remains, least is set back from its all-ones
// start to 0 for the log.
void LogShadowChannelsStopped(CShadowMapChannel* const* channels, std::uint32_t count) {
    std::uint64_t least = ~0ull, most = 0, reserved = 0;
    std::uint32_t workers = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!channels[i]) continue;
        ++workers;
        least = std::min(least, channels[i]->StackHighWater());
        most = std::max(most, channels[i]->StackHighWater());
        reserved = std::max(reserved, channels[i]->StackSize());
    }
    if (!workers) least = 0;
    DebugPrintf("Shadow channels : %u workers stopped, stack high-water %llu .. %llu of %llu bytes\n", workers,
                static_cast<unsigned long long>(least), static_cast<unsigned long long>(most),
                static_cast<unsigned long long>(reserved));
}

void CShadowMapChannel::Destroy() {
    // The worker uses the ring, the lock and the sort keys, so it has to be joined before any of
    // them goes away.
    if (m_thread) {
        StopWorker();
        ReleaseRefLocked(m_thread);
        m_thread = nullptr;
    }
    IMemoryAllocator* allocator = m_allocator;
    if (m_requests) allocator->Free(m_requests);
    m_requests = nullptr;
    m_queueLock.Delete();
    if (m_boundResult) m_boundResult->Release();
    m_boundResult = nullptr;
    this->~CShadowMapChannel();
    // Frees the sort keys and the clipped points too, as they lie in the channel's own block.
    allocator->Free(this);
}

std::uint32_t CShadowMapChannel::WorkerThreadId() const { return m_thread ? m_thread->m_threadId : 0; }

bool CShadowMapChannel::BindResult(CShadowMapper* mapper, CShadowMapChannelResult* result) {
    // Cleared before the checks, so a refused result leaves the earlier one bound with both counts
    // at zero.
    m_receiverCount = m_casterCount = 0;
    m_refusedThisFrame = 0;
    if (!result) return false;
    // Sizes are compared, not kinds. A record that is too small would let the worker write past
    // the block, and too few lists would lose sub-maps.
    if (result->m_subMapCount < SubMapRoomOf(m_kind) || result->m_recordSize < m_recordSize) return false;
    if (result != m_boundResult) {
        result->AddRef();
        if (m_boundResult) m_boundResult->Release();
        m_boundResult = result;
    }
    // The inputs are copied on the owner's thread, so the worker can take them from the record
    // instead of reading the mapper. A result still queued or in work must not be bound again,
    // since its inputs and boxes would be overwritten.
    if (mapper && result->m_kindRecord) WriteInputs(mapper, result->m_kindRecord);
    return true;
}

// Counts every refusal but logs only the first after each BindResult, which clears the flag.
void CShadowMapChannel::Refuse(const char* what) {
    ++m_refusedTotal;
    if (m_refusedThisFrame) return;
    m_refusedThisFrame = 1;
    DebugPrintf("Shadow channel : %s box refused, the result holds %u receivers and %u casters\n", what,
                m_boundResult ? m_boundResult->m_receiverCapacity : 0u,
                m_boundResult ? std::min(m_boundResult->m_maxCasters, m_maxCasters) : 0u);
}

bool CShadowMapChannel::AddReceiver(const OrientedBox& box) {
    CShadowMapChannelResult* r = m_boundResult;
    // Casters follow the receivers in the box array: no receiver after the first caster.
    if (!r || m_casterCount || m_receiverCount >= r->m_receiverCapacity) {
        Refuse("receiver");
        return false;
    }
    r->m_boxes[m_receiverCount++] = box;
    return true;
}

bool CShadowMapChannel::AddCaster(const OrientedBox& box, void* tag) {
    CShadowMapChannelResult* r = m_boundResult;
    // The smaller limit holds: the result bounds the boxes and tags, the channel bounds the sort
    // keys.
    if (!r || m_casterCount >= std::min(r->m_maxCasters, m_maxCasters)) {
        Refuse("caster");
        return false;
    }
    // Casters start right behind the receivers actually added, not behind the receiver capacity:
    // after 3 receivers, caster 0 goes to slot 3. ProcessRequest finds them by the same offset.
    r->m_boxes[m_receiverCount + m_casterCount] = box;
    r->m_tags[m_casterCount++] = tag;
    return true;
}

// Camera and light are copied into the request, but the result is only pointed to, with no
// reference added for the queue, so someone must hold one until its event is set. The call blocks
// while the ring is full. The box counts stay as they are until the next BindResult.
void CShadowMapChannel::Submit(std::uint32_t lightKind, const ShadowSetup& camera, const ShadowLightRecord& light,
                               bool sort) {
    OVT_ASSERT(m_boundResult && "a shadow request needs a bound result");
    // A stopped worker takes nothing more: the request's result is signalled at once.
    if (!m_boundResult) return;
    if (!m_started) {
        plat::SetEvent(m_boundResult->m_doneEvent);
        return;
    }
    ShadowRequest request{};
    // Copies only the fields in front of lightKind; a camera field placed behind it would not
    // reach the worker. The light, the counts and the sort flag are filled in below.
    std::memcpy(&request.setup, &camera, offsetof(ShadowSetup, lightKind));
    request.setup.cameraPosition.w = 1.0f;
    request.setup.cameraTarget.w = 1.0f;
    request.setup.lightKind = lightKind;
    request.setup.receiverCount = m_receiverCount;
    request.setup.casterCount = m_casterCount;
    request.setup.sortCasters = sort ? 1 : 0;
    ShadowLightRecord l = light;
    // With w = 0 a matrix's translation leaves a direction alone, and with w = 1 it moves a
    // position. A directional light gets its direction fixed up, a point light its position and a
    // spot light both.
    if (lightKind == kShadowLightDirectional) {
        l.lightDirection.w = 0.0f;
    } else {
        l.lightPosition.w = 1.0f;
        if (lightKind == kShadowLightSpot) l.lightDirection.w = 0.0f;
    }
    SetShadowLightRecord(&request.setup, l);
    request.result = m_boundResult;
    Append(request);
    // The request must be in the ring before the wake-up; a worker woken earlier could find the
    // ring empty and go back to sleep.
    if (m_started) m_thread->Start();
}

// This and the next two share one signature and differ only in the light kind they pass on.
void CShadowMapChannel::SubmitDirectional(CShadowMapChannel* channel, const ShadowSetup& camera,
                                          const ShadowLightRecord& light, bool sort) {
    channel->Submit(kShadowLightDirectional, camera, light, sort);
}
void CShadowMapChannel::SubmitPoint(CShadowMapChannel* channel, const ShadowSetup& camera,
                                    const ShadowLightRecord& light, bool sort) {
    channel->Submit(kShadowLightPoint, camera, light, sort);
}
void CShadowMapChannel::SubmitSpot(CShadowMapChannel* channel, const ShadowSetup& camera,
                                   const ShadowLightRecord& light, bool sort) {
    channel->Submit(kShadowLightSpot, camera, light, sort);
}

// Returns true in every case, because a full ring delays the caller instead of refusing the
// request.
bool CShadowMapChannel::Append(const ShadowRequest& request) {
    m_queueLock.Enter();
    while (m_count == m_capacity) {
        // Full: sleep until the worker takes a request, instead of yielding in a loop.
        const std::uint32_t seen = m_taken.load(std::memory_order_seq_cst);
        // m_taken was read under the lock while the ring was full, so a request taken after this
        // line changes it from seen and the wait cannot miss it. The loop tests the count again
        // because another producer may fill the free slot first.
        m_queueLock.Leave();
        plat::WaitOnWordUntil(m_taken, m_takenSleepers,
                              [&] { return m_taken.load(std::memory_order_seq_cst) != seen; });
        m_queueLock.Enter();
    }
    // The next free slot, wrapped: with capacity 4, head 3 and count 2, slots 3 and 0 are in use
    // and the request goes to slot 1.
    m_requests[(m_head + m_count) % m_capacity] = request;
    ++m_count;
    m_queueLock.Leave();
    return true;
}

bool CShadowMapChannel::TryRemove(ShadowRequest* out) {
    m_queueLock.Enter();
    const bool any = m_count != 0;
    if (any) {
        *out = m_requests[m_head];
        // The request was copied out under the lock, so a producer may reuse the slot once the
        // count has dropped.
        m_head = (m_head + 1) % m_capacity;
        --m_count;
    }
    m_queueLock.Leave();
    if (any) {
        // The word changes before the wake-up, so a woken producer finds it different from the
        // value it saw. The lock is already free by then, and the producer can enter at once.
        m_taken.fetch_add(1, std::memory_order_seq_cst);
        plat::WakeOnWordIfSleeping(m_taken, m_takenSleepers);
    }
    return any;
}

std::uint32_t CShadowMapChannel::CullCasters(CShadowMapWorkerBase* worker, std::uint32_t lightKind, float* keys,
                                             void** list, const OrientedBox* casterBoxes, void* const* tags,
                                             std::uint32_t casterCount, std::uint32_t subMap) {
    std::uint32_t count = 0;
    const ShadowCullTest test = worker->GetCullTest(lightKind, subMap);
    worker->m_cullTest = test;
    // No test for this light kind and sub-map means no casters, not all of them.
    if (!test) return 0;
    for (std::uint32_t k = 0; k < casterCount; ++k) {
        float key = 0.0f;
        // The test runs before the tag is looked at, so a caster with a null tag stays out of the
        // list but still counts in whatever the test records on the worker.
        if (!test(worker, casterBoxes[k], &key, subMap) || !tags[k]) continue;
        list[count] = tags[k];
        // A caster with a non-finite depth draws last rather than disordering the sort.
        keys[count] = std::isnan(key) ? kShadowFloatMax : key;
        ++count;
    }
    return count;
}

// Runs on the worker thread. When Setup returns false, this function writes no lists or counts,
// yet it still sets the event, or the owner would wait forever.
void CShadowMapChannel::ProcessRequest(const ShadowRequest& request) {
    CShadowMapChannelResult* s = request.result;
    CShadowMapWorkerBase* w = m_worker;
    if (w->Setup(request.setup, s->m_kindRecord)) {
        // Comes before the culling because the receivers are fitted first and the caster tests
        // then work against that fit.
        w->ComputeProjection(s->m_boxes);
        const std::uint32_t casters = request.setup.casterCount;
        // The worker may use fewer sub-maps than the result has room for; the smaller number keeps
        // the loop inside both.
        const std::uint32_t subMaps = std::min(w->m_subMapCount, s->m_subMapCount);
        const OrientedBox* casterBoxes = s->m_boxes + request.setup.receiverCount;
        std::uint32_t first = 0;
        for (std::uint32_t i = 0; i < subMaps; ++i) {
            // The lists are packed without gaps: if the first two sub-maps accept 5 and 2 casters,
            // their first indices are 0 and 5, and the third list starts at 7.
            s->m_first[i] = first;
            s->m_counts[i] = CullCasters(w, request.setup.lightKind, m_sortKeys + first, s->m_lists + first,
                                         casterBoxes, s->m_tags, casters, i);
            w->EndSubMap(i);
            // Sorts this sub-map's range alone, so the lists stay separate. Infinite keys sort
            // like any other, as only NaN was replaced.
            if (request.setup.sortCasters) SortByKey(s->m_lists + first, m_sortKeys + first, s->m_counts[i]);
            first += s->m_counts[i];
        }
        // Unused sub-maps get an empty range at the end, so no count from an earlier request
        // survives in a reused result.
        for (std::uint32_t i = subMaps; i < s->m_subMapCount; ++i) {
            s->m_first[i] = first;
            s->m_counts[i] = 0;
        }
        // Follows the last sub-map, when all caster tests have run, and precedes the store, which
        // writes the record the owner will read.
        w->EndRequest();
        w->StoreResult(s->m_kindRecord);
    }
    s->m_processedBy = plat::GetCurrentThreadId();
    m_processed.fetch_add(1, std::memory_order_acq_rel);
    // Must stay the last step: once the event is set, the owner may read, rebind or release the
    // result, so nothing here may touch it afterwards.
    plat::SetEvent(s->m_doneEvent);
}

std::uint32_t CShadowMapChannel::WorkerMain(CDX11SimpleThread*, void* self) {
    auto* c = static_cast<CShadowMapChannel*>(self);
    // The stack is painted when the worker starts and read back when it ends: the deepest
    // byte changed is how much of the reservation the fits needed.
    const plat::StackPaint paint = plat::PaintCurrentThreadStack();
    for (;;) {
        // The acquire load pairs with the release store in StopWorker.
        if (c->m_quit.load(std::memory_order_acquire)) break;
        // Every queued request before the next wait: two submits whose signals met in the
        // auto-reset event would otherwise leave the second request waiting for a third.
        ShadowRequest request;
        while (c->TryRemove(&request)) c->ProcessRequest(request);
        // The ring is emptied before the first wait as well, so a request queued before this
        // thread first ran is handled without a new signal.
        plat::WaitEvent(c->m_thread->m_startEvent, plat::kInfinite);
    }
    // Without the paint there is nothing to measure, and the figure keeps its earlier value.
    if (paint.painted) c->m_stackHighWater.store(plat::StackDepthSincePaint(paint), std::memory_order_release);
    return 0;
}

bool CShadowMapChannel::WaitAndApply(CShadowMapChannel* channel, CShadowMapper* mapper,
                                     CShadowMapChannelResult* result) {
    if (!channel || !result) return false;
    // The wait has no time limit and relies on the event being set for every submit, even on a
    // stopped channel. The mapper is changed only after it, on the caller's thread.
    if (plat::WaitEvent(result->m_doneEvent, plat::kInfinite) == plat::WaitResult::Failed) return false;
    return channel->ApplyResult(mapper, result);
}

// Kinds ------------------------------------------------------------------------------

void CUniformShadowMapChannel::WriteInputs(CShadowMapper* mapper, void* kindRecord) {
    auto* in = static_cast<UniformShadowResult*>(kindRecord);
    // Without fits the record keeps the inputs it already holds, zero in a fresh block.
    if (!mapper->m_fits) return;
    in->spotMinNear = mapper->m_fits->spotFit.minNear;
    in->stabilise = mapper->m_fits->directionalFit.stabilise;
    in->resolution[0] = mapper->m_fits->directionalFit.resolutionX;
    in->resolution[1] = mapper->m_fits->directionalFit.resolutionY;
}

bool CUniformShadowMapChannel::ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) {
    if (!mapper || !result || !result->m_kindRecord) return false;
    const auto* out = static_cast<const UniformShadowResult*>(result->m_kindRecord);
    mapper->m_viewProjection = out->viewProjection;
    mapper->m_depthParams[0] = out->depthParams.row0;
    mapper->m_depthParams[1] = out->depthParams.row1;
    mapper->m_renderMask = out->casterFlag ? 1u : 0u;
    // The depth constants were copied just above, so they need no rebuild. The cascade and warped
    // kinds set this flag to 1 instead.
    mapper->m_depthParamsDirty = 0;
    if (mapper->m_fits) {
        mapper->m_fits->lightView = out->lightView;
        mapper->m_fits->setup.lightKind = out->lightKind;
        SetShadowLightRecord(&mapper->m_fits->setup, out->light);
    }
    // Called with the unchanged size, after the new matrix and light are in place.
    SetShadowMapperLightSize(mapper, mapper->m_lightSize);
    return true;
}

void CCascadeShadowMapChannel::WriteInputs(CShadowMapper* mapper, void* kindRecord) {
    auto* in = static_cast<CascadeShadowResult*>(kindRecord);
    // The cast is unchecked, so a cascade channel must be bound with a cascade mapper. The same
    // holds for the cube and warped kinds below.
    auto* m = static_cast<CCascadeShadowMapper*>(mapper);
    in->cascadeCount = m->m_passCount;
    in->stabilise = m->m_fits && m->m_fits->directionalFit.stabilise ? 1u : 0u;
    for (std::uint32_t i = 0; i < kMaxCascades; ++i) {
        in->splits[i] = m->m_cascadeFit.splitFar[i];
        in->resolution[i][0] = m->m_cascadeFit.cascadeRecords[i].resolutionX;
        in->resolution[i][1] = m->m_cascadeFit.cascadeRecords[i].resolutionY;
    }
}

bool CCascadeShadowMapChannel::ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) {
    if (!mapper || !result || !result->m_kindRecord) return false;
    const auto* out = static_cast<const CascadeShadowResult*>(result->m_kindRecord);
    auto* m = static_cast<CCascadeShadowMapper*>(mapper);
    // Bounds the copy by the array size. Cascades past the fitted count keep their old matrices.
    const std::uint32_t count = std::min<std::uint32_t>(out->fittedCount, kMaxCascades);
    for (std::uint32_t i = 0; i < count; ++i) {
        m->m_cascadeMatrices[i] = out->viewProjection[i];
        m->m_cascadeDepthParams[i] = out->depthParams[i];
    }
    m->m_selectConstants = out->selectConstants;
    m->m_renderMask = out->cascadeMask;
    // Runs once the mask is replaced; keep that order.
    m->CompactCascadeRects();
    if (m->m_fits) {
        m->m_fits->setup.lightKind = out->lightKind;
        SetShadowLightRecord(&m->m_fits->setup, out->light);
    }
    SetShadowMapperLightSize(m, m->m_lightSize);
    m->m_depthParamsDirty = 1;
    return true;
}

void CCubeShadowMapChannel::WriteInputs(CShadowMapper* mapper, void* kindRecord) {
    static_cast<CubeShadowResult*>(kindRecord)->minNear = static_cast<CCubeShadowMapper*>(mapper)->m_cubeFit.minNear;
}

bool CCubeShadowMapChannel::ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) {
    if (!mapper || !result || !result->m_kindRecord) return false;
    const auto* out = static_cast<const CubeShadowResult*>(result->m_kindRecord);
    auto* m = static_cast<CCubeShadowMapper*>(mapper);
    m->m_renderMask = out->hitMask;
    // Faces without a hit keep their previous matrix: a mask of 37 (bits 0, 2 and 5) replaces
    // faces 0, 2 and 5 only.
    for (std::uint32_t f = 0; f < CCubeShadowMapper::kFaces; ++f)
        if ((out->hitMask >> f) & 1u) m->m_faceMatrices[f] = out->faceViewProjection[f];
    m->m_viewProjection = out->distanceMatrix;
    m->m_distanceParams[0] = out->distanceParams[0];
    // Only x comes from the worker; y, z and w keep the mapper's values.
    m->m_distanceParams[1].x = out->distanceParams[1].x;
    return true;
}

void CCascadeLSPShadowMapChannel::WriteInputs(CShadowMapper* mapper, void* kindRecord) {
    auto* in = static_cast<CascadeLspShadowResult*>(kindRecord);
    const auto* m = static_cast<const CCascadeLSPShadowMapper*>(mapper);
    in->params = m->m_lspCascadeFit.params;
    in->cascadeCount = m->m_passCount;
    for (std::uint32_t i = 0; i < kMaxCascades; ++i) in->splits[i] = m->m_lspCascadeFit.splitFar[i];
}

bool CCascadeLSPShadowMapChannel::ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) {
    if (!mapper || !result || !result->m_kindRecord) return false;
    const auto* out = static_cast<const CascadeLspShadowResult*>(result->m_kindRecord);
    auto* m = static_cast<CCascadeLSPShadowMapper*>(mapper);
    // Same bound as for the plain cascades, but no depth constants are copied, so the dirty flag
    // below is what has them rebuilt.
    const std::uint32_t count = std::min<std::uint32_t>(out->fittedCount, kMaxCascades);
    for (std::uint32_t i = 0; i < count; ++i) m->m_cascadeMatrices[i] = out->viewProjection[i];
    m->m_selectConstants = out->selectConstants;
    m->m_hitMask = out->cascadeMask;
    m->m_renderMask = out->cascadeMask;
    m->CompactLspCascadeRects();
    m->m_depthParamsDirty = 1;
    if (m->m_fits) {
        m->m_fits->setup.lightKind = out->lightKind;
        SetShadowLightRecord(&m->m_fits->setup, out->light);
    }
    SetShadowMapperLightSize(m, m->m_lightSize);
    return true;
}

void CDualParaboloidShadowMapChannel::WriteInputs(CShadowMapper* mapper, void* kindRecord) {
    // The near limit is this kind's only input and comes from the point light's fit.
    if (mapper->m_fits) static_cast<DualParaboloidShadowResult*>(kindRecord)->minNear = mapper->m_fits->pointFit.minNear;
}

bool CDualParaboloidShadowMapChannel::ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) {
    if (!mapper || !result || !result->m_kindRecord) return false;
    const auto* out = static_cast<const DualParaboloidShadowResult*>(result->m_kindRecord);
    mapper->m_renderMask = out->hitMask;
    // The hit mask can cover both sub-maps, but only the first matrix is handed over.
    mapper->m_viewProjection = out->viewProjection[0];
    return true;
}

void CLSPShadowMapChannel::WriteInputs(CShadowMapper* mapper, void* kindRecord) {
    static_cast<LspShadowResult*>(kindRecord)->params = static_cast<CLSPShadowMapper*>(mapper)->m_lspParams;
}

bool CLSPShadowMapChannel::ApplyResult(CShadowMapper* mapper, CShadowMapChannelResult* result) {
    if (!mapper || !result || !result->m_kindRecord) return false;
    const auto* out = static_cast<const LspShadowResult*>(result->m_kindRecord);
    mapper->m_viewProjection = out->viewProjection;
    mapper->m_renderMask = out->casterFlag ? 1u : 0u;
    // The warped matrix carries its own depth mapping: the receivers rebuild theirs.
    mapper->m_depthParamsDirty = 1;
    // Unlike the uniform kind, this one hands back no light view, only the light itself.
    if (mapper->m_fits) {
        mapper->m_fits->setup.lightKind = out->lightKind;
        SetShadowLightRecord(&mapper->m_fits->setup, out->light);
    }
    SetShadowMapperLightSize(mapper, mapper->m_lightSize);
    return true;
}

}  // namespace fzgl
