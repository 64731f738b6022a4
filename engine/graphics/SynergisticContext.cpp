/*
 * Records graphics commands as 32-bit words on one thread and replays them on a dispatcher thread
 * through a second context. A kick cuts the words written since the previous kick into a segment
 * and queues it in a ring; the dispatcher runs its commands through a handler table and, if asked,
 * finishes a command list into a submission entry. Three counters tie the threads together: the
 * recording thread advances the head, the dispatcher advances the tail on taking a segment and the
 * replayed count on finishing it. StartFrame rewinds the buffer, so it needs an idle dispatcher.
 */
#include "engine/graphics/SynergisticContext.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsLog.h"
#include "engine/graphics/GraphicsTags.h"
#include "platform/AddressWait.h"
#include "engine/graphics/ReplayHandlers.h"
#include "engine/graphics/ReplayState.h"
#include "engine/graphics/RetiredObjects.h"
#include "platform/Assert.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"

#include <cstdio>
#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kRetiredViewCapacity = 1024;
constexpr std::int32_t kSemaphoreMaximum = 1024;

// The device's own context holds the objects other threads retire: its frame start is
// where the dispatcher has replayed everything recorded before.
bool IsTheDevice(const CDX11SynergisticGraphicsContext* context) {
    return static_cast<const CDX11SynergisticGraphicsContext*>(CDX11GraphicsDevice::GetInstance()) == context;
}

// Steps over a command without carrying it out. The length is asked for without a bound because
// ReplaySegment has already checked the command against its segment; a null answer ends the
// segment there.
const std::uint32_t* SynergisticStepHandler(CDX11GraphicsContext*, const std::uint32_t* command, std::uint32_t,
                                            std::uint32_t) {
    const std::uint32_t length = GfxCommandLength(command, ~0ull);
    return length ? command + length : nullptr;
}

const std::uint32_t* SynergisticFenceHandler(CDX11GraphicsContext*, const std::uint32_t* command, std::uint32_t,
                                             std::uint32_t) {
    // The recording thread polls this word.
    std::atomic_ref<std::uint32_t>(*const_cast<std::uint32_t*>(command + 1))
        .store(kFenceReplayed, std::memory_order_release);
    return command + 2;
}

// Every operation is stepped over except the fence, which must still be signalled or a thread
// polling it would wait without end.
struct SynergisticDefaultTable {
    GfxCommandHandler handlers[kGfxOpCount];
    SynergisticDefaultTable() {
        for (GfxCommandHandler& handler : handlers) handler = SynergisticStepHandler;
        handlers[kGfxFence] = SynergisticFenceHandler;
    }
};

} // namespace

const GfxCommandHandler* DefaultGfxHandlerTable() {
    static const SynergisticDefaultTable table;
    return table.handlers;
}

CDX11SynergisticGraphicsContext::CDX11SynergisticGraphicsContext() = default;

CDX11SynergisticGraphicsContext::~CDX11SynergisticGraphicsContext() {
    CDX11SynergisticGraphicsContext::ReleaseDeviceObjects();
}

bool CDX11SynergisticGraphicsContext::Initialize(const S_CONTEXT_INIT_PARAM& param, IMemoryAllocator* allocator,
                                                 CDX11CriticalSection* lock, S_RENDER_TARGET_ENTRY* stackMemory) {
    // The recording context makes no state objects: no cache limits for the base.
    const S_CONTEXT_INIT_PARAM noCaches = {param.renderTargetStackCapacity, 0, 0, 0, 0};
    if (!CDX11GraphicsContext::Initialize(noCaches, allocator, lock, stackMemory)) return false;
    // Kept with its full limits, as the replay context made later does need the state caches.
    m_initParam = param;
    return true;
}

// The scratch belongs to the replay context. The lock is the one ReplaySegment holds for a whole
// segment, so this call may wait until the running segment ends. Before a replay context exists
// there is nothing to grow and the answer is true.
bool CDX11SynergisticGraphicsContext::ReserveStageScratch(std::uint32_t stage, std::uint32_t slot,
                                                          std::uint32_t keepBytes, std::uint32_t newSize) {
    if (!m_replay[0]) return true;
    std::lock_guard<std::mutex> guard(m_replayScratchLock);
    return m_replay[0]->ReserveStageScratch(stage, slot, keepBytes, newSize);
}

// Builds the buffers, queries, semaphore, thread and replay context in that order, each step
// running only if those before it succeeded. A failure on the way releases whatever was made;
// refused parameters return earlier, before anything is allocated. The thread may start before its
// replay context exists because it sleeps on the semaphore until the first kick.
bool CDX11SynergisticGraphicsContext::CreateDeviceObjects(const S_CONTEXT_DEVICE_PARAM& param,
                                                          CDX11GraphicsDevice* device, std::uint32_t frameSlots) {
    const std::uint64_t words = param.commandBufferBytes / 4;
    // Words at the buffer's end that ordinary commands may not use. With a target stack of 8 this
    // is 16 * 3 + 8 = 56 words, and the check below then asks for a buffer of at least 224 words.
    m_reserveWords = (m_rtCapacity + 8) * 3 + 8;
    if (frameSlots == 0 || frameSlots > kMaxFrameSlots || param.displayListsPerFrame > kMaxDisplayListsPerFrame ||
        param.submissionEntriesPerFrame < 2 || param.submissionEntriesPerFrame > kMaxSubmissionEntries ||
        param.ringCapacity == 0 || param.ringCapacity > kMaxRingCapacity || words > kMaxCommandBufferWords ||
        words < 4ull * m_reserveWords || param.kickInterval == 0 || param.dispatcherPriorityIndex > 6) {
        OVT_GFX_LOG("graphics context: device-object parameters beyond what the handles hold\n");
        return false;
    }
    // The recording side gets no 2D batch of its own; the replay context below is created with the
    // capacity the caller asked for.
    S_CONTEXT_DEVICE_PARAM base = param;
    base.batch2DCapacity = 0;
    bool ok = CDX11GraphicsContext::CreateDeviceObjects(base, device, frameSlots);
    // Stored before the allocations, because ReleaseDeviceObjects reads the display-list count
    // from it when cleaning up after a failure.
    m_deviceParam = param;
    const S_ALLOC_INFO info = {kGraphicsObjectTag, 0, 0};
    if (ok) {
        m_commandBuffer[0] = static_cast<std::uint32_t*>(m_allocator->AllocAligned(words * 4, 16, info));
        m_ring = static_cast<S_RING_ENTRY*>(m_allocator->AllocZeroed(sizeof(S_RING_ENTRY) * param.ringCapacity, info));
        void* entries = m_allocator->AllocZeroed(sizeof(S_SUBMISSION_ENTRY) * param.submissionEntriesPerFrame, info);
        if (entries) {
            m_submissions[0] = static_cast<S_SUBMISSION_ENTRY*>(entries);
            // The memory is raw, so each entry and its atomic must be constructed before use.
            for (std::uint32_t i = 0; i < param.submissionEntriesPerFrame; ++i) {
                new (&m_submissions[0][i]) S_SUBMISSION_ENTRY{0, {0}};
            }
        }
        m_retiredViews = static_cast<plat::GpuShaderView**>(
            m_allocator->AllocZeroed(sizeof(plat::GpuShaderView*) * kRetiredViewCapacity, info));
        m_retiredCapacity = m_retiredViews ? kRetiredViewCapacity : 0;
        ok = m_commandBuffer[0] && m_ring && m_submissions[0] && m_retiredViews;
    }
    if (ok && param.displayListsPerFrame != 0) {
        // One block holds the query pointers of all slots followed by one counter per slot: 3
        // slots with 4 lists give 12 pointers, then 3 counters. It is zeroed so that a table
        // filled halfway can be released by skipping nulls, and freeing the queries frees the
        // counters too.
        const std::uint32_t count = frameSlots * param.displayListsPerFrame;
        m_displayListQueries = static_cast<plat::GpuQuery**>(
            m_allocator->AllocZeroed(sizeof(plat::GpuQuery*) * count + sizeof(std::uint32_t) * frameSlots, info));
        ok = m_displayListQueries != nullptr;
        if (ok) m_displayListUsed = reinterpret_cast<std::uint32_t*>(m_displayListQueries + count);
        for (std::uint32_t slot = 0; ok && slot < frameSlots; ++slot) {
            for (std::uint32_t i = 0; ok && i < param.displayListsPerFrame; ++i) {
                plat::GpuQuery*& query = m_displayListQueries[slot * param.displayListsPerFrame + i];
                ok = !plat::GpuFailed(device->m_gpu->CreateQuery(plat::GpuQueryType::Event, &query));
                if (ok) {
                    char name[48];
                    std::snprintf(name, sizeof(name), "DLFence[%u][%u]", slot, i);
                    query->SetDebugName(name);
                }
            }
        }
    }
    if (ok) {
        m_workSemaphore = plat::CreateSemaphore(0, kSemaphoreMaximum);
        ok = m_workSemaphore != nullptr;
    }
    if (ok) {
        m_stopDispatcher.store(false, std::memory_order_relaxed);
        // Created suspended so that its priority is set before it runs.
        m_dispatcher = plat::CreateThreadSuspended(DispatcherThreadMain, this, param.dispatcherStackBytes);
        ok = m_dispatcher != nullptr;
        if (ok) {
            plat::SetThreadPriorityIndex(m_dispatcher, static_cast<int>(param.dispatcherPriorityIndex));
            plat::ResumeThread(m_dispatcher);
        }
    }
    if (ok) {
        S_CONTEXT_DEVICE_PARAM replayParam = param;
        replayParam.timestampQueriesPerFrame = 0;
        m_replay[0] = device->CreateContext(m_initParam, replayParam, true);
        ok = m_replay[0] != nullptr;
    }
    if (!ok) {
        ReleaseDeviceObjects();
        return false;
    }
    m_stats = {};
    // Must come before StartFrame, which already releases retired resources when this context is
    // the device.
    if (IsTheDevice(this)) OpenRetiredResources();
    StartFrame(0);
    return true;
}

// Stops the dispatcher before freeing anything, since it uses the ring, the command buffer, the
// submission entries and the replay context. Commands recorded after the last kick are not
// replayed. Owned pointers are tested first, so a partly built context can be released as well.
void CDX11SynergisticGraphicsContext::ReleaseDeviceObjects() {
    if (m_dispatcher) {
        // Replay every queued segment first: a release that found segments waiting
        // would otherwise be taken for one more segment and never stop the thread.
        WaitDispatcherIdle();
        m_stopDispatcher.store(true, std::memory_order_release);
        // The flag alone would not wake a sleeping thread; this extra count makes it look at an
        // empty ring and then at the flag.
        plat::ReleaseSemaphore(m_workSemaphore, 1, nullptr);
        plat::JoinThread(m_dispatcher);
        plat::CloseThread(m_dispatcher);
        m_dispatcher = nullptr;
    }
    if (m_workSemaphore) {
        plat::CloseSemaphore(m_workSemaphore);
        m_workSemaphore = nullptr;
    }
    m_stopDispatcher.store(false, std::memory_order_relaxed);
    if (m_replay[0]) {
        ReleaseRefLocked(m_replay[0]);
        m_replay[0] = nullptr;
    }
    if (m_submissions[0]) {
        for (std::uint32_t i = 0; i < m_submissionUsed; ++i) {
            S_SUBMISSION_ENTRY& entry = m_submissions[0][i];
            const std::uintptr_t value = entry.value.load(std::memory_order_acquire);
            // The value is a list pointer only if it is neither 0, not filled in, nor the failure
            // mark. The dispatcher has been joined, so no entry can change any more.
            if (entry.kind == kSubmitCommandList && value != 0 && value != kFailedCommandList) {
                reinterpret_cast<plat::GpuCommandList*>(value)->Release();
            }
        }
        m_allocator->Free(m_submissions[0]);
        m_submissions[0] = nullptr;
    }
    m_submissionUsed = m_submissionDone = 0;
    if (m_commandBuffer[0]) {
        m_allocator->Free(m_commandBuffer[0]);
        m_commandBuffer[0] = nullptr;
    }
    if (m_ring) {
        m_allocator->Free(m_ring);
        m_ring = nullptr;
    }
    // With a null write pointer, Reserve hands out nothing and Kick returns at once until
    // StartFrame sets it again.
    m_segmentStart = m_bufferEnd = m_write = m_lastRestore = nullptr;
    m_restoreWritten = false;
    m_kickCountdown = -1;
    m_ringHead.store(0, std::memory_order_relaxed);
    m_ringTail.store(0, std::memory_order_relaxed);
    m_ringReplayed.store(0, std::memory_order_relaxed);
    if (m_displayListQueries) {
        const std::uint32_t count = m_frameSlots * m_deviceParam.displayListsPerFrame;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (m_displayListQueries[i]) m_displayListQueries[i]->Release();
        }
        m_allocator->Free(m_displayListQueries);
        m_displayListQueries = nullptr;
        m_displayListUsed = nullptr;
    }
    for (auto& stage : m_boundTextures) {
        for (const plat::GpuResource*& texture : stage) texture = nullptr;
    }
    if (m_retiredViews) {
        ReleaseRetiredViews();
        m_allocator->Free(m_retiredViews);
        m_retiredViews = nullptr;
        m_retiredCapacity = 0;
    }
    // Nothing is replayed any more: what other threads retired goes.
    if (IsTheDevice(this)) {
        if (const std::uint32_t unretired = CloseRetiredResources())
            OVT_GFX_LOG("graphics context: %u objects let go of before their commands were replayed (retire list full)\n",
                        unretired);
    }
    CDX11GraphicsContext::ReleaseDeviceObjects();
}

// Call it only once no queued command can still name these views: StartFrame expects an idle
// dispatcher, and the teardown has already joined it.
void CDX11SynergisticGraphicsContext::ReleaseRetiredViews() {
    for (std::uint32_t i = 0; i < m_retiredCount; ++i) m_retiredViews[i]->Release();
    m_retiredCount = 0;
}

// Compares with the replayed count, not the tail, since the tail moves before a segment runs: with
// head 7, tail 7 and replayed 6 the last segment is still running. The head is read relaxed
// because the recording thread, which writes it, is the one meant to ask.
bool CDX11SynergisticGraphicsContext::IsDispatcherIdle() const {
    return m_ringReplayed.load(std::memory_order_acquire) == m_ringHead.load(std::memory_order_relaxed);
}

// Covers queued segments only; words recorded since the last kick are not waited for.
void CDX11SynergisticGraphicsContext::WaitDispatcherIdle() {
    plat::WaitOnWordUntil(m_ringReplayed, m_producerSleepers, [this] { return IsDispatcherIdle(); });
}

// The pointer is kept, so the table must outlive its use. The dispatcher reads it at the start of
// each segment, so a change does not affect a running one; null selects ReplayHandlerTable.
void CDX11SynergisticGraphicsContext::SetReplayHandlers(const GfxCommandHandler* table) {
    m_handlers.store(table, std::memory_order_release);
}

// Copies the recorded state into the replay context's mirror, so that both sides start the frame
// alike. It writes to an object the dispatcher uses, without a lock, and so depends on the
// dispatcher being idle.
void CDX11SynergisticGraphicsContext::TransferStatesToReplay() {
    CDX11GraphicsContext* replay = m_replay[0];
    if (!replay) return;
    const S_RENDER_STATE_MIRROR& s = m_states;
    S_RENDER_STATE_MIRROR& r = replay->m_states;
    r.SetFillMode(s.fillMode);
    r.SetCullMode(s.cullMode);
    r.SetScissorEnable(s.scissorEnable);
    r.SetMultisample(s.multisample);
    r.SetDepthBiasEnable(s.depthBiasEnable);
    r.SetDepthBias(s.slopeBias, s.depthBias);
    for (std::uint32_t t = 0; t < 8; ++t) {
        r.SetColorWriteMask(t, s.colorWrite[t], s.alphaWrite[t] != 0);
        r.SetBlendEnable(t, s.blendEnable[t] != 0);
        r.SetBlendFunc(t, t == 0 ? (s.blendWord[0] & 0x7FFFFFFFu) : s.blendWord[t]);
    }
    r.SetDepthTest(s.depthTest);
    r.SetDepthWrite(s.depthWrite);
    r.SetDepthFunc(s.depthFunc);
    r.SetStencilTest(s.stencilTest);
    r.SetStencilFunc(s.stencilFunc, s.stencilRef, s.stencilReadMask);
    r.SetStencilOps(s.stencilFail, s.stencilDepthFail, s.stencilPass);
    r.SetStencilWriteMask(s.stencilWriteMask);
    r.SetAlphaTest(s.alphaTest);
    r.SetAlphaFunc(s.alphaFunc, s.alphaRef);
    r.pixelShader2DIndex = s.pixelShader2DIndex;
    if (replay->m_replayState) {
        replay->m_replayState->MirrorCustom2DPixelShader(m_customPixelShader2D);
    } else {
        replay->m_customPixelShader2D = m_customPixelShader2D;
    }
    r.SetClipPlaneMask(s.clipPlaneMask);
    for (std::uint32_t i = 0; i < 8; ++i) r.SetClipPlane(i, s.clipPlanes[i]);
}

// Begins a frame by rewinding the single command buffer and the submission list. Earlier segments
// must have been replayed, or their words would be overwritten while being read.
void CDX11SynergisticGraphicsContext::StartFrame(std::uint32_t bufferIndex) {
    OVT_ASSERT(bufferIndex == 0);
    OVT_ASSERT(IsDispatcherIdle());
    (void)bufferIndex;
    m_bufferIndex = 0;
    // No command and no replay mirror names last frame's replaced views any more, nor
    // the objects other threads let go of since.
    ReleaseRetiredViews();
    if (IsTheDevice(this)) ReleaseRetiredResources();
    std::uint32_t* start = m_commandBuffer[0];
    m_segmentStart = m_write = m_lastRestore = start;
    m_restoreWritten = false;
    m_bufferEnd = start + m_deviceParam.commandBufferBytes / 4;
    m_kickCountdown = static_cast<std::int32_t>(m_deviceParam.kickInterval);
    if (m_overflowed || m_stats.droppedCommands) {
        OVT_GFX_LOG("graphics context: %u commands dropped last frame (buffer %u bytes)\n", m_stats.droppedCommands,
                    m_deviceParam.commandBufferBytes);
    }
    m_overflowed = false;
    // Last frame's totals are kept for readers before the running counters start again at zero.
    m_stats.lastDroppedCommands = m_stats.droppedCommands;
    m_stats.droppedCommands = 0;
    m_stats.lastRefusedEntries = m_stats.refusedEntries;
    m_stats.refusedEntries = 0;
    TransferStatesToReplay();
    m_submissionUsed = m_submissionDone = 0;
    if (CDX11GraphicsContext* replay = m_replay[0]) {
        // The dispatcher is idle: its counters can be read here.
        m_lastDrawCount = replay->m_lastDrawCount;
        m_lastBatchDrawCount = replay->m_lastBatchDrawCount;
        m_lastDispatchCount = replay->m_lastDispatchCount;
        const CDX11GraphicsDevice* device = static_cast<const CDX11GraphicsDevice*>(m_device);
        // Both contexts take the slot after the device's current timer set, wrapping round: with 3
        // slots, set 2 leads to slot 0.
        const std::uint32_t slot = m_frameSlots ? (device->GpuTimerSet() + 1) % m_frameSlots : 0;
        replay->m_frameSlot = slot;
        m_frameSlot = slot;
    }
    ++m_frameCounter;
}

// Answers where to write but does not advance; the caller fills the words and then commits the new
// end. After an overflow ordinary commands are refused for the rest of the frame, even short ones
// that would fit. Balancing commands may still use the reserved tail: with 60 words left and 56
// reserved, an ordinary command can take 4 words and a balancing one 60.
std::uint32_t* CDX11SynergisticGraphicsContext::Reserve(std::uint32_t words, bool balancing) {
    if (!m_write) return nullptr;
    if (m_overflowed && !balancing) {
        CountDropped();
        return nullptr;
    }
    const std::uint32_t* limit = balancing ? m_bufferEnd : m_bufferEnd - m_reserveWords;
    // Balancing commands may have moved the write pointer past the ordinary limit. That is tested
    // first, as the negative difference would otherwise become a huge unsigned number and pass.
    if (limit < m_write || static_cast<std::uint64_t>(limit - m_write) < words) {
        if (!m_overflowed) {
            OVT_GFX_LOG("graphics context: command buffer full; dropping commands until the next frame\n");
        }
        m_overflowed = true;
        CountDropped();
        return nullptr;
    }
    return m_write;
}

void CDX11SynergisticGraphicsContext::CountDropped() { ++m_stats.droppedCommands; }

// Tells whether a command list closed now would hold nothing but its restore word, or nothing at
// all if that word found no room.
bool CDX11SynergisticGraphicsContext::OnlyRestoreSinceMarker() const {
    return m_write == m_lastRestore + (m_restoreWritten ? 1 : 0);
}

void CDX11SynergisticGraphicsContext::WriteRestoreState() {
    m_restoreWritten = false;
    // Written as a balancing command, so that a new list can still get its restore word after an
    // overflow.
    if (std::uint32_t* p = Reserve(1, true)) {
        *p = kGfxRestoreState;
        Commit(p + 1);
        m_restoreWritten = true;
    }
}

bool CDX11SynergisticGraphicsContext::AppendSubmission(std::uint32_t kind, std::uintptr_t value, bool closing,
                                                       std::uint32_t* index) {
    // The last entry is kept for the present's closing kick.
    if (!m_submissions[0]) return false;
    // With 64 entries, ordinary kicks can fill 63 and the closing one may take the last.
    const std::uint32_t limit = m_deviceParam.submissionEntriesPerFrame - (closing ? 0 : 1);
    if (m_submissionUsed >= limit) {
        if (m_stats.refusedEntries++ == 0) OVT_GFX_LOG("graphics context: submission list full this frame\n");
        return false;
    }
    S_SUBMISSION_ENTRY& entry = m_submissions[0][m_submissionUsed];
    entry.kind = kind;
    // Relaxed is enough: the dispatcher learns of the slot through the ring, whose head is
    // published with release.
    entry.value.store(value, std::memory_order_relaxed);
    *index = m_submissionUsed++;
    return true;
}

void CDX11SynergisticGraphicsContext::Kick(bool withCommandList) { KickInternal(withCommandList, false); }

// Queues the words since the last kick as one segment, waiting if the ring is full. With a command
// list it also reserves a submission entry for the dispatcher to fill and opens the next list with
// a restore word.
void CDX11SynergisticGraphicsContext::KickInternal(bool withCommandList, bool closing) {
    if (!m_write) return;
    const bool empty = m_write == m_segmentStart;
    // An empty segment is still worth queuing if earlier plain kicks already sent part of the
    // list: it replays no words, but makes the dispatcher finish that list.
    if (empty && (!withCommandList || m_segmentStart == m_lastRestore)) return;
    if (withCommandList && OnlyRestoreSinceMarker()) return;
    std::atomic<std::uintptr_t>* slot = nullptr;
    if (withCommandList) {
        std::uint32_t index = 0;
        if (AppendSubmission(kSubmitCommandList, 0, closing, &index)) {
            slot = &m_submissions[0][index].value;
        } else {
            withCommandList = false; // a plain kick: the list goes on into the next segment
            if (empty) return;
        }
    }
    const std::uint32_t capacity = m_deviceParam.ringCapacity;
    const std::uint32_t head = m_ringHead.load(std::memory_order_relaxed);
    // The counters run on without being reduced to the capacity, so their unsigned difference is
    // the number of slots in use: head 70 and tail 6 fill a ring of 64.
    if (head - m_ringTail.load(std::memory_order_acquire) >= capacity) {
        ++m_stats.fullRingWaits;
        // The dispatcher wakes this thread as it frees a slot.
        plat::WaitOnWordUntil(m_ringTail, m_producerSleepers, [&] {
            return head - m_ringTail.load(std::memory_order_acquire) < capacity;
        });
    }
    // A segment that starts at the marker is the first of its list; later plain segments of the
    // same list are not counted again.
    if (m_segmentStart == m_lastRestore) ++m_stats.listsBegun;
    S_RING_ENTRY& entry = m_ring[head % capacity];
    entry.first = m_segmentStart;
    entry.end = m_write;
    entry.replay = m_replay[0];
    entry.listSlot = slot;
    // Publishes the entry and the command words it points to, so everything above must be written
    // first. The semaphore follows, because a thread woken earlier could find the ring empty, go
    // back to sleep and leave the segment waiting.
    m_ringHead.store(head + 1, std::memory_order_release);
    plat::ReleaseSemaphore(m_workSemaphore, 1, nullptr);
    m_segmentStart = m_write;
    if (withCommandList) {
        // The marker is set before the restore word is written, so that word counts as part of the
        // new list and lies in the next segment.
        m_lastRestore = m_write;
        WriteRestoreState();
    }
    ++m_stats.kicks;
    m_kickCountdown = static_cast<std::int32_t>(m_deviceParam.kickInterval);
}

// Takes one segment per semaphore count. The stop flag is looked at only when the ring is empty,
// so queued segments are not abandoned.
std::uint32_t CDX11SynergisticGraphicsContext::DispatcherThreadMain(void* argument) {
    auto* self = static_cast<CDX11SynergisticGraphicsContext*>(argument);
    plat::NameCurrentThread("SynergisticDispatcherTask");
    for (;;) {
        plat::WaitSemaphore(self->m_workSemaphore, plat::kInfinite);
        const std::uint32_t tail = self->m_ringTail.load(std::memory_order_relaxed);
        if (tail == self->m_ringHead.load(std::memory_order_acquire)) {
            if (self->m_stopDispatcher.load(std::memory_order_acquire)) break;
            continue;
        }
        const S_RING_ENTRY& slot = self->m_ring[tail % self->m_deviceParam.ringCapacity];
        // Copied because the tail moves on before the replay, which lets the recording thread
        // refill the slot while this segment runs.
        const S_RING_ENTRY entry = {slot.first, slot.end, slot.replay, slot.listSlot};
        // The producer may reuse the slot from here on.
        self->m_ringTail.store(tail + 1, std::memory_order_seq_cst);
        plat::WakeOnWordIfSleeping(self->m_ringTail, self->m_producerSleepers);
        self->ReplaySegment(entry);
        // Counted after the replay, including its command list, so that an idle dispatcher means
        // all queued work is finished.
        self->m_ringReplayed.fetch_add(1, std::memory_order_seq_cst);
        plat::WakeOnWordIfSleeping(self->m_ringReplayed, self->m_producerSleepers);
    }
    return 0;
}

// Runs one segment's commands in order, holding the scratch lock throughout so that
// ReserveStageScratch cannot change the scratch under a handler. A bad command ends the segment
// but not the thread, and a requested command list is still finished.
void CDX11SynergisticGraphicsContext::ReplaySegment(const S_RING_ENTRY& entry) {
    std::lock_guard<std::mutex> guard(m_replayScratchLock);
    const GfxCommandHandler* table = m_handlers.load(std::memory_order_acquire);
    if (!table) table = ReplayHandlerTable();
    const std::uint32_t* at = entry.first;
    while (at < entry.end) {
        const std::uint32_t word = *at;
        const std::uint32_t op = GfxOpOf(word);
        // The length is checked against the words left, so a command cut off by the segment's end
        // is caught before its handler reads it.
        if (GfxCommandLength(at, static_cast<std::uint64_t>(entry.end - at)) == 0) {
            OVT_GFX_LOG("dispatcher: bad command word 0x%08X; rest of the segment skipped\n", word);
            if (entry.replay && entry.replay->m_replayState) entry.replay->m_replayState->CountStoppedSegment();
            break;
        }
        const std::uint32_t* next = table[op](entry.replay, at, word, op);
        // A handler must move forward and stay inside the segment: standing still would loop for
        // ever, and passing the end would read words of another segment.
        if (!next || next <= at || next > entry.end) {
            OVT_GFX_LOG("dispatcher: command 0x%02X runs past its segment; rest skipped\n", op);
            break;
        }
        at = next;
    }
    if (entry.listSlot) {
        ReplayFinishSegment(entry.replay);
        plat::GpuCommandList* list = nullptr;
        // Assumed failed until a list is really there, so the slot gets a non-zero value either
        // way and the submitting thread is not left waiting.
        std::uintptr_t value = kFailedCommandList;
        if (entry.replay && entry.replay->m_deviceContext &&
            !plat::GpuFailed(entry.replay->m_deviceContext->FinishCommandList(false, &list)) && list) {
            value = reinterpret_cast<std::uintptr_t>(list);
        }
        // Release order makes the finished list visible to a thread that loads the pointer with
        // acquire.
        entry.listSlot->store(value, std::memory_order_release);
        // The submitting thread may be parked on the slot (SubmitEntries).
        entry.listSlot->notify_one();
    }
}

} // namespace fzgl
