#include "engine/core/ZlibDecompressInputStream.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/SimpleThread.h"
#include "engine/core/System.h"
#include "engine/core/ZlibDecompressor.h"
#include "platform/AddressWait.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <cstring>
#include <new>

namespace fzgl {

// One per worker, 64 bytes, after all the slot buffers. The buffers belong to the
// worker while the state is 1 and to the reader while it is 0.
struct CZlibDecompressInputStream::Slot {
    unsigned char* output;
    unsigned char* input;
    CDX11SimpleThread* worker;
    IInputStream* source;
    std::uint64_t readPos;
    std::uint64_t outputSize; // kInflateFailed when the block did not inflate
    std::uint32_t inputCapacity;
    std::uint32_t blockLength;
    std::uint32_t blockSize;
    std::atomic<std::uint32_t> state; // kZlibSlotIdle, kZlibSlotBlock, kZlibSlotQuit
};
static_assert(sizeof(CZlibDecompressInputStream::Slot) <= 64, "slot records are 64 bytes");

namespace {

constexpr std::uint64_t kInflateFailed = ~0ull;
constexpr std::uint32_t kZlibSlotIdle = 0;
constexpr std::uint32_t kZlibSlotBlock = 1;
constexpr std::uint32_t kZlibSlotQuit = 2;

// The worker hands the slot back: the reader may sleep on the state.
void ZlibSlotDone(CZlibDecompressInputStream::Slot* slot);

std::uint64_t Round16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

std::uint32_t LittleEndian32(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::uint32_t ReadLength(IInputStream* source, bool* ok) {
    std::uint8_t b[4];
    *ok = source->Read(b, 0, 4) == 4;
    return *ok ? LittleEndian32(b) : 0;
}

std::uint32_t WorkerProc(CDX11SimpleThread* thread, void* argument) {
    auto* slot = static_cast<CZlibDecompressInputStream::Slot*>(argument);
    for (;;) {
        // The state is looked at before sleeping: the thread's first start and a block's
        // start may fold into one signal of the auto-reset event (the thread's own entry
        // takes the first), so a block already waiting must not wait for another signal.
        const std::uint32_t state = slot->state.load(std::memory_order_acquire);
        if (state == kZlibSlotIdle) {
            plat::WaitEvent(thread->m_startEvent, plat::kInfinite);
            continue;
        }
        if (state == kZlibSlotQuit) {
            ZlibSlotDone(slot);
            return 0;
        }
        alignas(16) unsigned char arena[kZlibInflateArenaBytes];
        std::uint64_t produced = 0;
        const bool ok = InflateZlibBlock(slot->input, slot->blockLength, slot->output, slot->blockSize, arena,
                                         sizeof arena, &produced);
        slot->outputSize = ok ? produced : kInflateFailed;
        ZlibSlotDone(slot);
    }
}

void ZlibSlotDone(CZlibDecompressInputStream::Slot* slot) {
    slot->state.store(kZlibSlotIdle, std::memory_order_release);
    plat::WakeAllOnWord(slot->state);
}

} // namespace

CZlibDecompressInputStream::~CZlibDecompressInputStream() {
    Close();
    ReleaseWorkers();
}

std::uint64_t CZlibDecompressInputStream::GetMemorySize(std::uint32_t maxBlockSize, std::int32_t threads) {
    const std::uint64_t o = Round16(maxBlockSize);
    const std::uint64_t i = Round16(o * 12 / 10);
    const std::uint64_t n = threads > 0 ? static_cast<std::uint64_t>(threads) : 0;
    return (n + 2) * 64 + (o + i) * n;
}

CZlibDecompressInputStream::Slot& CZlibDecompressInputStream::SlotAt(std::uint32_t index) { return m_slots[index]; }

bool CZlibDecompressInputStream::Open(std::uint32_t maxBlockSize, std::int32_t threads, IMemoryAllocator* allocator,
                                      const ThreadParams* params) {
    Close();
    ReleaseWorkers();
    CDX11System* system = GetSystem();
    if (!allocator) allocator = system ? system->m_allocator : nullptr;
    if (!allocator || !system || threads < 1 || maxBlockSize == 0) return false;
    const ThreadParams defaults;
    if (!params) params = &defaults;
    const std::uint64_t o = Round16(maxBlockSize);
    const std::uint64_t in = Round16(o * 12 / 10);
    if (o + in > 0xFFFFFFFFull) return false;
    m_buffer = static_cast<unsigned char*>(allocator->AllocZeroed(GetMemorySize(maxBlockSize, threads), S_ALLOC_INFO{3, 0, 0}));
    if (!m_buffer) return false;
    m_allocator = allocator;
    m_stride = static_cast<std::uint32_t>(o + in);
    m_maxBlockSize = maxBlockSize;
    m_threads = threads;
    const std::uintptr_t records = (reinterpret_cast<std::uintptr_t>(m_buffer) + m_stride * static_cast<std::uint64_t>(threads) + 63) &
                                   ~std::uintptr_t{63};
    m_slots = reinterpret_cast<Slot*>(records);
    for (std::int32_t i = 0; i < threads; ++i) {
        Slot* s = new (&m_slots[i]) Slot{};
        s->output = m_buffer + static_cast<std::uint64_t>(i) * m_stride;
        s->input = s->output + o;
        s->inputCapacity = static_cast<std::uint32_t>(in);
        s->state.store(kZlibSlotIdle);
        const std::uint32_t hint = params->processorHints ? params->processorHints[i] : params->processorHint;
        s->worker = system->CreateThread(WorkerProc, s, params->stackSize, params->priorityIndex, hint, nullptr);
        if (!s->worker) {
            ReleaseWorkers();
            return false;
        }
        s->worker->Start();
    }
    return true;
}

void CZlibDecompressInputStream::WaitSlot(Slot& s) {
    // The start event is auto-reset and remembered, so the worker saw the block's
    // start whether it was asleep or still busy; it wakes this reader when done.
    if (!s.worker) return;
    plat::WaitUntilEquals(s.state, kZlibSlotIdle);
}

std::uint32_t CZlibDecompressInputStream::Submit(Slot& s, std::uint32_t length) {
    if (length == 0 || s.readPos != s.outputSize) return 0;
    s.blockLength = length;
    s.readPos = 0;
    s.outputSize = 0;
    const std::uint64_t want = static_cast<std::uint64_t>(length) + 4;
    if (want > s.inputCapacity || s.source->Read(s.input, 0, want) != want) return 0;
    const std::uint32_t next = LittleEndian32(s.input + length);
    s.state.store(kZlibSlotBlock, std::memory_order_release);
    s.worker->Start();
    return next;
}

bool CZlibDecompressInputStream::Attach(IInputStream* source, std::uint32_t blockSize) {
    if (!m_slots || !source || blockSize > m_maxBlockSize) return false;
    // The stream being replaced is closed, but not when it is the new source itself.
    if (m_source == source) m_source = nullptr;
    Close();
    bool ok;
    std::uint32_t length = ReadLength(source, &ok);
    if (!ok) return false;
    m_source = source;
    m_blockSize = blockSize;
    m_failed = false;
    for (std::int32_t i = 0; i < m_threads; ++i) {
        m_slots[i].source = source;
        m_slots[i].blockSize = blockSize;
        length = Submit(m_slots[i], length);
    }
    m_nextLength = length;
    m_current = 0;
    return true;
}

std::uint64_t CZlibDecompressInputStream::Consume(std::uint8_t* destination, std::uint64_t size) {
    std::uint64_t done = 0;
    while (done < size && !m_failed) {
        Slot& s = SlotAt(m_current);
        WaitSlot(s);
        if (s.outputSize == kInflateFailed) {
            // A damaged block ends the stream; nothing after it is delivered.
            m_failed = true;
            break;
        }
        const std::uint64_t avail = s.outputSize - s.readPos;
        const std::uint64_t n = size - done < avail ? size - done : avail;
        if (destination && n) std::memcpy(destination + done, s.output + s.readPos, n);
        s.readPos += n;
        done += n;
        if (s.readPos == s.outputSize) {
            const bool submitted = m_nextLength != 0;
            m_nextLength = Submit(s, m_nextLength);
            m_current = (m_current + 1) % static_cast<std::uint32_t>(m_threads);
            // Blocks sit in the ring in stream order: a dry slot is the end.
            if (n == 0 && !submitted) break;
        }
    }
    return done;
}

std::uint64_t CZlibDecompressInputStream::Read(void* destination, std::uint64_t offset, std::uint64_t size) {
    if (!m_source) return 0;
    return Consume(static_cast<std::uint8_t*>(destination) + offset, size);
}

std::uint32_t CZlibDecompressInputStream::ReadByte(std::uint8_t* destination) {
    return Read(destination, 0, 1) == 1 ? 1u : 0u;
}

std::uint64_t CZlibDecompressInputStream::Skip(std::uint64_t count) {
    if (!m_source) return 0;
    const std::uint32_t n = static_cast<std::uint32_t>(m_threads);
    std::uint64_t skipped = 0;
    // The current and in-flight blocks, in stream order, without refilling yet.
    std::uint32_t drained = 0;
    while (drained < n && skipped < count && !m_failed) {
        Slot& s = SlotAt((m_current + drained) % n);
        WaitSlot(s);
        if (s.outputSize == kInflateFailed) {
            m_failed = true;
            break;
        }
        const std::uint64_t avail = s.outputSize - s.readPos;
        const std::uint64_t take = count - skipped < avail ? count - skipped : avail;
        s.readPos += take;
        skipped += take;
        if (s.readPos != s.outputSize) break;
        ++drained;
    }
    // Every slot is used up: whole blocks are passed over in the source uninflated.
    if (drained == n && !m_failed) {
        while (count - skipped >= m_blockSize && m_blockSize != 0 && m_nextLength != 0) {
            if (m_source->Skip(m_nextLength) != m_nextLength) {
                Close();
                return skipped;
            }
            bool ok;
            const std::uint32_t next = ReadLength(m_source, &ok);
            if (!ok) {
                Close();
                return skipped;
            }
            m_nextLength = next;
            skipped += m_blockSize;
        }
    }
    // Refill the used slots in ring order so that they hold the blocks that follow.
    for (std::uint32_t k = 0; k < drained; ++k) m_nextLength = Submit(SlotAt((m_current + k) % n), m_nextLength);
    m_current = (m_current + drained) % n;
    if (skipped < count && !m_failed) skipped += Consume(nullptr, count - skipped);
    return skipped;
}

void CZlibDecompressInputStream::Close() {
    for (std::int32_t i = 0; i < m_threads && m_slots; ++i) {
        Slot& s = m_slots[i];
        WaitSlot(s);
        s.readPos = 0;
        s.outputSize = 0;
        s.blockLength = 0;
    }
    if (m_source) m_source->Close();
    m_source = nullptr;
    m_blockSize = 0;
    m_current = 0;
    m_nextLength = 0;
}

void CZlibDecompressInputStream::ReleaseWorkers() {
    for (std::int32_t i = 0; i < m_threads && m_slots; ++i) {
        Slot& s = m_slots[i];
        if (!s.worker) continue;
        WaitSlot(s);
        s.state.store(kZlibSlotQuit, std::memory_order_release);
        s.worker->Start();
        plat::WaitUntilEquals(s.state, kZlibSlotIdle);
        s.worker->Join();
        ReleaseRefLocked(s.worker);
        s.worker = nullptr;
    }
    if (m_buffer && m_allocator) m_allocator->Free(m_buffer);
    m_buffer = nullptr;
    m_slots = nullptr;
    m_allocator = nullptr;
    m_threads = 0;
    m_stride = 0;
    m_maxBlockSize = 0;
    m_blockSize = 0;
}

} // namespace fzgl
