/*
 * Replays the frame's submission entries on the immediate context and builds display-list ends,
 * timestamps and fences on top of that. Entries from m_submissionDone up to m_submissionUsed are
 * waiting; SubmitCommandLists replays them in order under the device lock and moves
 * m_submissionDone forward. Display lists and timestamps append a query end behind a kick, so the
 * query follows the commands recorded before it. Fences live in the command buffer itself and are
 * watched through the word that replay changes. SubmitFrame must come last in a frame, as it
 * drains everything before it starts the next one.
 */
#include "engine/core/CriticalSection.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/GraphicsLog.h"
#include "platform/AddressWait.h"
#include "engine/graphics/SynergisticContext.h"
#include "platform/Clock.h"
#include "platform/gpu/GpuContext.h"

#include <string>

namespace fzgl {

namespace {

// Keeps a handle different from 0, the answer for a refused list: slot 0, index 0 and entry 0
// would otherwise pack to 0.
constexpr std::uint32_t kHandleValid = 0x80000000u;

// Holds the device's critical section for one scope, and does nothing when the pointer is null.
// The copy operations are deleted because a second owner would leave the section twice.
struct SubmitDeviceLock {
    explicit SubmitDeviceLock(CDX11CriticalSection* lock) : m_lock(lock) {
        if (m_lock) m_lock->m_section.Enter();
    }
    ~SubmitDeviceLock() {
        if (m_lock) m_lock->m_section.Leave();
    }
    SubmitDeviceLock(const SubmitDeviceLock&) = delete;
    SubmitDeviceLock& operator=(const SubmitDeviceLock&) = delete;
    CDX11CriticalSection* m_lock;
};

} // namespace

// Expects the device lock to be held and count to be no more than m_submissionUsed;
// SubmitCommandLists sees to both. The time spent waiting for lists is added to *waitTicks, which
// must not be null here.
void CDX11SynergisticGraphicsContext::SubmitEntries(std::uint32_t count, std::int64_t* waitTicks) {
    auto* device = static_cast<CDX11GraphicsDevice*>(m_device);
    plat::GpuContext* immediate = m_deviceContext;
    // Starting at m_submissionDone lets a frame be submitted in parts without replaying an entry
    // twice.
    for (std::uint32_t i = m_submissionDone; i < count; ++i) {
        S_SUBMISSION_ENTRY& entry = m_submissions[0][i];
        switch (entry.kind) {
        case kSubmitCommandList: {
            const std::int64_t t0 = plat::QueryCounter();
            // A list is at most one kick interval of replay away (some tens of
            // microseconds): the wait parks on the slot until the dispatcher stores
            // the list and wakes it.
            std::uintptr_t value = 0;
            while ((value = entry.value.load(std::memory_order_acquire)) == 0) entry.value.wait(0, std::memory_order_acquire);
            *waitTicks += plat::QueryCounter() - t0;
            // A failed list is stored as a non-zero mark, so the wait above still ends and the
            // entries behind it are replayed.
            if (value != kFailedCommandList) {
                auto* list = reinterpret_cast<plat::GpuCommandList*>(value);
                immediate->ExecuteCommandList(list, false);
                list->Release();
            }
            // Zero is what the wait above takes for a list not stored yet, so the slot stops
            // naming the list just released.
            entry.value.store(0, std::memory_order_relaxed);
            break;
        }
        // These entries hold the query pointer from the moment they are appended, so there is
        // nothing to wait for.
        case kSubmitDisplayListEnd:
        case kSubmitTimestamp:
            immediate->End(reinterpret_cast<plat::GpuQuery*>(entry.value.load(std::memory_order_relaxed)));
            break;
        case kSubmitBeginMarker: {
            // The text starts one word into the marker's data and runs to its zero byte.
            const auto* words = reinterpret_cast<const std::uint32_t*>(entry.value.load(std::memory_order_relaxed));
            const char* text = reinterpret_cast<const char*>(words + 1);
            std::u16string name;
            // Each byte is widened as unsigned: 0xE9 becomes 0x00E9, where a signed char would
            // give 0xFFE9.
            for (; *text; ++text) name.push_back(static_cast<unsigned char>(*text));
            immediate->BeginEvent(name.c_str());
            break;
        }
        case kSubmitEndMarker:
            immediate->EndEvent();
            break;
        default:
            break;
        }
    }
    (void)device;
    m_submissionDone = count;
}

// Replays entries up to count, cut to what has been appended: with 2 done, 6 used and a count of
// 9, entries 2 to 5 are replayed. With force the frame timer is resolved even if no entry is left;
// without it, an idle call returns before taking the lock.
void CDX11SynergisticGraphicsContext::SubmitCommandLists(std::uint32_t count, bool force, std::int64_t* waitTicks) {
    auto* device = static_cast<CDX11GraphicsDevice*>(m_device);
    if (count > m_submissionUsed) count = m_submissionUsed;
    std::int64_t waited = 0;
    if (count > m_submissionDone) {
        SubmitDeviceLock lock(m_lock);
        // Nothing submitted yet means this is the frame's first batch, so the timer starts ahead
        // of its first list.
        if (m_submissionDone == 0) device->BeginGpuFrameTimer();
        SubmitEntries(count, &waited);
        if (force) device->ResolveGpuFrameTimer();
    } else if (!force) {
        if (waitTicks) *waitTicks = 0;
        return;
    } else {
        SubmitDeviceLock lock(m_lock);
        device->ResolveGpuFrameTimer();
    }
    m_stats.listWaitTicks += waited;
    if (waitTicks) *waitTicks = waited;
}

void CDX11SynergisticGraphicsContext::SubmitFrame(std::int64_t* waitTicks) {
    // The kick may append an entry, so it has to run before m_submissionUsed is read for the
    // submit.
    KickInternal(true, true);
    SubmitCommandLists(m_submissionUsed, true, waitTicks);
    // The pointers count 32-bit words: 1000 words between them are 4000 bytes.
    const std::uint64_t used = static_cast<std::uint64_t>(m_write - m_commandBuffer[0]) * 4;
    m_stats.bytesUsed = used;
    if (used > m_stats.bytesPeak) m_stats.bytesPeak = used;
    // A plain kick after the last list (or none at all) may still be replaying.
    WaitDispatcherIdle();
    StartFrame(0);
}

// Ends the commands recorded so far with a query and answers a handle, or 0 when refused. The
// handle holds the frame slot in bits 0-7, the list index in 8-15 and the submission entry in
// 16-30: slot 1, index 2, entry 5 gives 0x80050201.
std::uint64_t CDX11SynergisticGraphicsContext::CloseDisplayList() {
    if (!m_displayListUsed) return 0;
    const std::uint32_t perFrame = m_deviceParam.displayListsPerFrame;
    std::uint32_t& used = m_displayListUsed[m_frameSlot];
    const std::uint32_t index = used;
    // The count stops one past the limit: with 4 lists per frame the fifth call raises it to 5 and
    // is refused, and later calls leave it at 5.
    if (used <= perFrame) ++used;
    if (index >= perFrame) return 0;
    // Room for the list kick and the query end, the last entry left for the present.
    if (m_submissionUsed + 2 > m_deviceParam.submissionEntriesPerFrame - 1) {
        // With 64 entries a call is still accepted at 61 used, taking entries 61 and 62, and
        // refused from 62 on.
        ++m_stats.refusedEntries;
        return 0;
    }
    KickInternal(true, false);
    std::uint32_t entry = 0;
    plat::GpuQuery* query = m_displayListQueries[m_frameSlot * perFrame + index];
    if (!AppendSubmission(kSubmitDisplayListEnd, reinterpret_cast<std::uintptr_t>(query), false, &entry)) return 0;
    return kHandleValid | (entry << 16) | (index << 8) | m_frameSlot;
}

// Handles that are 0, from another frame slot or out of range count as done, so a caller holding
// an old one does not wait on it.
bool CDX11SynergisticGraphicsContext::IsDisplayListDone(std::uint64_t handle) {
    if (handle == 0 || !m_displayListQueries) return true;
    const std::uint32_t slot = handle & 0xFFu;
    if (slot != m_frameSlot) return true;
    const std::uint32_t index = (handle >> 8) & 0xFFu;
    const std::uint32_t entry = (handle >> 16) & 0x7FFFu;
    if (index >= m_deviceParam.displayListsPerFrame) return true;
    plat::GpuQuery* query = m_displayListQueries[slot * m_deviceParam.displayListsPerFrame + index];
    if (entry >= m_submissionDone && entry < m_submissionUsed && m_submissions[0][entry].kind == kSubmitDisplayListEnd &&
        m_submissions[0][entry].value.load(std::memory_order_relaxed) == reinterpret_cast<std::uintptr_t>(query)) {
        // The query's end has not been issued yet, so the device could only answer for an earlier
        // use of the same query.
        return false;
    }
    std::uint32_t data = 0;
    SubmitDeviceLock lock(m_lock);
    // Any result but "not ready" counts as done, errors included, so a failing device cannot hold
    // a waiting caller.
    return m_deviceContext->GetData(query, &data, sizeof(data), plat::kGetDataDoNotFlush) != plat::kGpuFalse;
}

bool CDX11SynergisticGraphicsContext::PollDisplayList(std::uint64_t handle, bool flush) {
    if (IsDisplayListDone(handle)) return true;
    const std::uint32_t entry = (handle >> 16) & 0x7FFFu;
    if ((handle & 0xFFu) == m_frameSlot && entry >= m_submissionDone && entry < m_submissionUsed) {
        // Entry numbers start at 0, so entry + 1 is the count that includes the query end. The
        // answer stays false for this call; a later one asks the device.
        SubmitCommandLists(entry + 1, false, nullptr);
        // The status reads ask the device not to flush, so without this the query end could stay
        // in the context's buffer while a caller waits.
        if (flush) {
            SubmitDeviceLock lock(m_lock);
            m_deviceContext->Flush();
        }
    }
    return false;
}

void CDX11SynergisticGraphicsContext::WaitDisplayList(std::uint64_t handle) {
    // A false answer also means that the slot is the current one and the index is in range, which
    // the query lookup below relies on.
    if (PollDisplayList(handle, true)) return;
    const std::uint32_t slot = handle & 0xFFu;
    const std::uint32_t index = (handle >> 8) & 0xFFu;
    const std::uint32_t entry = (handle >> 16) & 0x7FFFu;
    plat::GpuQuery* query = m_displayListQueries[slot * m_deviceParam.displayListsPerFrame + index];
    // PollDisplayList submitted every entry up to the list's end, so what is left is
    // the device's answer; the backend's wait blocks outside the device lock.
    if (slot != m_frameSlot || (entry >= m_submissionDone && entry < m_submissionUsed)) return;
    for (;;) {
        std::uint32_t data = 0;
        plat::GpuResult result;
        {
            SubmitDeviceLock lock(m_lock);
            result = m_deviceContext->GetData(query, &data, sizeof(data), plat::kGetDataDoNotFlush);
        }
        if (result != plat::kGpuFalse) break;
        m_deviceContext->WaitQuery(query);
    }
}

// Closes the recorded words as a display list and waits for its query. This uses up one of the
// frame's display lists.
void CDX11SynergisticGraphicsContext::WaitRecordedCommands() {
    if (const std::uint64_t list = CloseDisplayList()) {
        WaitDisplayList(list);
        return;
    }
    // The frame's display lists are used up (or the submission entries): nothing was
    // kicked, so the words recorded since the last kick are still unreplayed.
    Kick(true);
    WaitDispatcherIdle();
    // The dispatcher is idle by now, so the lists are already stored. With no query to wait on,
    // this path ends once they are executed and flushed.
    SubmitCommandLists(m_submissionUsed, false, nullptr);
    SubmitDeviceLock lock(m_lock);
    if (m_deviceContext) m_deviceContext->Flush();
}

// Records a fence command whose second word is the mark to watch. The handle packs the low 4 bits
// of the frame counter above the mark's word index: counter 35 and a command at word 100 give
// 0x30000065. The index is at least 1, so 0 is left to mean that no room was reserved.
std::uint64_t CDX11SynergisticGraphicsContext::InsertFence() {
    std::uint32_t* p = Reserve(2);
    if (!p) return 0;
    p[0] = kGfxFence;
    p[1] = kFenceRecorded;
    Commit(p + 2);
    const std::uint64_t index = static_cast<std::uint64_t>(p + 1 - m_commandBuffer[0]);
    return (static_cast<std::uint64_t>(m_frameCounter & 15u) << 28) | index;
}

bool CDX11SynergisticGraphicsContext::IsFenceDone(std::uint64_t handle) const {
    if (handle == 0 || !m_commandBuffer[0]) return true;
    // A different frame tag answers done without reading the word, which may belong to other
    // commands by now.
    if (((handle >> 28) & 15u) != (m_frameCounter & 15u)) return true;
    const std::uint64_t index = handle & 0x0FFFFFFFu;
    // The limit is turned from bytes into words, the unit of the index.
    if (index >= m_deviceParam.commandBufferBytes / 4) return true;
    return std::atomic_ref<std::uint32_t>(m_commandBuffer[0][index]).load(std::memory_order_acquire) !=
           kFenceRecorded;
}

bool CDX11SynergisticGraphicsContext::PollFence(std::uint64_t handle) {
    if (IsFenceDone(handle)) return true;
    // A mark at or past m_segmentStart is in the segment still being recorded, and replay cannot
    // reach it before a kick.
    if ((handle & 0x0FFFFFFFu) >= static_cast<std::uint64_t>(m_segmentStart - m_commandBuffer[0])) Kick(false);
    return false;
}

void CDX11SynergisticGraphicsContext::WaitFence(std::uint64_t handle) {
    if (IsFenceDone(handle)) return;
    // Without this kick the dispatcher could already be idle, and the wait below would end with
    // the fence unreplayed.
    if ((handle & 0x0FFFFFFFu) >= static_cast<std::uint64_t>(m_segmentStart - m_commandBuffer[0])) Kick(false);
    // An old handle can name a word that now holds data equal to the recorded mark:
    // once everything handed over has been replayed, nothing more can change it.
    // Each replayed segment moves the replay count, which is when the word can change.
    plat::WaitOnWordUntil(m_ringReplayed, m_producerSleepers,
                          [&] { return IsFenceDone(handle) || IsDispatcherIdle(); });
}

// Each index can be written once per frame slot; a repeat, a bad index or a lack of entries
// answers false.
bool CDX11SynergisticGraphicsContext::WriteTimestamp(std::uint32_t index) {
    if (!m_timestampQueries || index >= m_timestampsPerFrame) return false;
    std::uint8_t& written = m_timestampWritten[m_frameSlot * m_timestampsPerFrame + index];
    if (written) return false;
    // Two entries are needed, the list kick and the query end, with the last one again kept for
    // the present.
    if (m_submissionUsed + 2 > m_deviceParam.submissionEntriesPerFrame - 1) {
        ++m_stats.refusedEntries;
        return false;
    }
    KickInternal(true, false);
    std::uint32_t entry = 0;
    plat::GpuQuery* query = m_timestampQueries[m_frameSlot * m_timestampsPerFrame + index];
    if (!AppendSubmission(kSubmitTimestamp, reinterpret_cast<std::uintptr_t>(query), false, &entry)) return false;
    // Set only after the append succeeded, so a refused timestamp can be tried again.
    written = 1;
    return true;
}

} // namespace fzgl
