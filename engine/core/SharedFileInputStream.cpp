/*
 * Lets threads share one open file by giving each a record of its own positions, found by thread
 * id. Open prepares the file, lock and table, then each thread attaches, reads or skips, and
 * closes; Terminate waits for the last one to leave. Read and Skip work on a copy of the caller's
 * record and store it back at the end, while BeginPass puts the shared file at the right place
 * before each piece or block. A non-null m_lock marks the stream as open, and the other operations
 * return at once without it.
 */
#include "engine/core/SharedFileInputStream.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/Decompressor.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "platform/Thread.h"

#include <cstring>

namespace fzgl {

namespace {

std::uint32_t Me() { return plat::GetCurrentThreadId(); }

std::uint64_t Min(std::uint64_t a, std::uint64_t b) { return a < b ? a : b; }

} // namespace

bool CSharedFileInputStream::Open(const char* path, std::uint64_t rawChunk, std::uint32_t maxThreads,
                                  IMemoryAllocator* allocator) {
    // An earlier stream is shut first, which waits for its threads. A thread still attached must
    // therefore call Close before Open, or it waits for itself.
    Terminate();
    CDX11System* system = GetSystem();
    if (!allocator) allocator = system ? system->m_allocator : nullptr;
    if (!allocator || !system || !path) return false;
    const std::uint64_t length = std::strlen(path);
    // The copy outlives the call because BeginPass reopens the file by this path; the extra byte
    // holds the terminating zero.
    m_path = static_cast<char*>(allocator->Alloc(length + 1, S_ALLOC_INFO{3, 0, 0}));
    if (!m_path) return false;
    m_allocator = allocator;
    std::memcpy(m_path, path, length + 1);
    if (!m_file.Open(m_path, 0, 2, 0)) {
        allocator->Free(m_path);
        m_path = nullptr;
        return false;
    }
    m_lock = system->CreateCriticalSection();
    if (!m_lock) {
        allocator->Free(m_path);
        m_path = nullptr;
        m_file.Close();
        return false;
    }
    m_detached.Initialize();
    // With 0 turned into the largest value, the minimum taken in Read never cuts a request.
    m_rawChunk = rawChunk ? rawChunk : ~0ull;
    if (!m_table.Init(allocator, maxThreads)) {
        m_detached.Delete();
        ReleaseRefLocked(m_lock);
        m_lock = nullptr;
        allocator->Free(m_path);
        m_path = nullptr;
        m_file.Close();
        return false;
    }
    m_fileSize = m_file.GetSize();
    return true;
}

bool CSharedFileInputStream::AttachThread(std::uint64_t filePosition, IDecompressor* decompressor, void* buffer,
                                          std::uint64_t bufferSize) {
    if (!m_lock) return false;
    // The inflated block lies at the start of the buffer and the work area follows at buffer +
    // block size, so both sizes must fit.
    if (decompressor && bufferSize < decompressor->GetWorkBufferSize() + decompressor->GetBlockSize()) return false;
    plat::Lock lock(m_lock->m_section);
    const SharedStreamRecord record{Me(), filePosition, 0, 0, static_cast<unsigned char*>(buffer), decompressor};
    if (!m_table.Insert(record)) return false;
    ++m_attached;
    return true;
}

// Erase answers 0 for a thread that isn't attached, so a repeated Close leaves the count alone.
void CSharedFileInputStream::Close() {
    if (!m_lock) return;
    plat::Lock lock(m_lock->m_section);
    m_attached -= m_table.Erase(Me());
    if (m_attached == 0) m_detached.WakeAll();
}

void CSharedFileInputStream::RequestStop() {
    if (!m_lock) return;
    plat::Lock lock(m_lock->m_section);
    m_stop = true;
}

// The wait gives up the section while it sleeps, which lets the remaining threads enter Close and
// lower m_attached.
void CSharedFileInputStream::Terminate() {
    if (!m_lock) return;
    m_lock->m_section.Enter();
    m_stop = false;
    while (m_attached > 0) m_detached.Sleep(m_lock->m_section, plat::kInfinite);
    if (m_path) m_allocator->Free(m_path);
    m_path = nullptr;
    m_table.Free();
    m_file.Close();
    // Left before the release below, which may destroy the lock object and the section inside it.
    m_lock->m_section.Leave();
    m_detached.Delete();
    ReleaseRefLocked(m_lock);
    m_lock = nullptr;
    m_stop = false;
}

// Lock held. False when the pass must not go on (stopped, retries used up, or the
// path is gone); *retry is cleared once the file stands at filePos.
bool CSharedFileInputStream::BeginPass(std::uint64_t filePos, bool* retry, int* retries) {
    // The retry count belongs to the whole Read or Skip call and is not reset by a good pass.
    // Eight retries are made, about 80 ms of sleep, and the ninth failure ends the call.
    for (;;) {
        if (m_stop || !m_path) return false;
        if (*retry) {
            // Bounded: a block that keeps failing ends the call with what it delivered.
            if (++*retries > kMaxRetries) return false;
            m_file.Close();
            m_lock->m_section.Leave();
            plat::SleepMs(10);
            m_lock->m_section.Enter();
            // Checked again because the lock was free during the sleep and another thread may have
            // changed both.
            if (m_stop || !m_path) return false;
            // A failed open leaves *retry set, so the next turn counts and sleeps again.
            if (!m_file.Open(m_path, 0, 2, 0)) continue;
        }
        // Other threads move the one file position whenever the lock is free, so each pass seeks,
        // even when this thread's own reads are consecutive.
        if (m_file.SeekTo(filePos) != filePos) {
            *retry = true;
            continue;
        }
        *retry = false;
        return true;
    }
}

std::uint64_t CSharedFileInputStream::Read(void* destination, std::uint64_t offset, std::uint64_t size) {
    if (!m_lock) return 0;
    plat::Lock lock(m_lock->m_section);
    const SharedStreamRecord* found = m_table.Find(Me());
    if (!found) return 0;
    SharedStreamRecord r = *found; // records move inside the table while the lock is left
    auto* out = static_cast<std::uint8_t*>(destination) + offset;
    IDecompressor* d = r.decompressor;
    // The file size bounds raw reads only: an inflating thread counts stream bytes,
    // which may well pass the compressed file's size.
    if (!d) size = r.logicalPos < m_fileSize ? Min(size, m_fileSize - r.logicalPos) : 0;
    const std::uint64_t bs = d ? d->GetBlockSize() : 0;
    const std::uint64_t workSize = d ? d->GetWorkBufferSize() : 0;
    std::uint64_t delivered = 0;
    if (d && r.buffered && size) {
        // Position inside the held block: with 65,536-byte blocks and logicalPos 70,000, at is
        // 4,464, and a request for 1,000 bytes copies from there.
        const std::uint64_t at = r.logicalPos % bs;
        const std::uint64_t n = at < r.buffered ? Min(r.buffered - at, size) : 0;
        std::memcpy(out, r.buffer + at, n);
        delivered = n;
        r.logicalPos += n;
        // A used-up block is dropped, so the next request inflates a new one.
        if (at + n >= r.buffered) r.buffered = 0;
    }
    std::uint64_t filePos = r.filePos;
    bool retry = false;
    int retries = 0;
    while (delivered < size) {
        if (!BeginPass(filePos, &retry, &retries)) {
            if (m_stop) return delivered; // a stop keeps the record as it was
            break;
        }
        const std::uint64_t want = size - delivered;
        if (!d) {
            // With m_rawChunk 4,096, a request for 10,000 bytes is read as 4,096, 4,096 and 1,808,
            // and other threads get a turn in between.
            const std::uint64_t piece = Min(want, m_rawChunk);
            const std::uint64_t got = m_file.Read(out, delivered, piece);
            filePos += got;
            delivered += got;
            r.logicalPos += got;
            // The bytes that did arrive are kept and counted; the retry continues behind them.
            if (got < piece) {
                retry = true;
                continue;
            }
        } else {
            std::uint64_t produced = bs, consumed = 0;
            // A whole block goes straight to the caller. A smaller remainder goes through the
            // thread's buffer so that its tail can serve the next call: with 65,536-byte blocks, a
            // request for 100,000 from a block start inflates one block directly and takes 34,464
            // bytes from the second.
            std::uint8_t* target = want >= bs ? out + delivered : r.buffer;
            // Neither position has moved at this point, so a retry reads the same block from its
            // start.
            if (!d->Decompress(target, &produced, &m_file, &consumed, r.buffer + bs, workSize)) {
                retry = true;
                continue;
            }
            filePos += consumed;
            const std::uint64_t n = Min(want, produced);
            if (target == r.buffer) {
                std::memcpy(out + delivered, r.buffer, n);
                r.buffered = n == produced ? 0 : produced;
            }
            delivered += n;
            r.logicalPos += n;
            if (produced == 0) break; // the end of the block stream
        }
        // The lock is offered only when work remains.
        if (delivered < size) {
            m_lock->m_section.Leave();
            plat::YieldThread();
            m_lock->m_section.Enter();
        }
    }
    // With a decompressor this is the start of the next compressed block, which may lie ahead of
    // logicalPos while a block is buffered.
    r.filePos = filePos;
    // Looked up again because other threads may have attached or closed meanwhile, moving the
    // record to another place.
    if (SharedStreamRecord* back = m_table.Find(Me())) *back = r;
    return delivered;
}

std::uint32_t CSharedFileInputStream::ReadByte(std::uint8_t* destination) {
    return Read(destination, 0, 1) == 1 ? 1u : 0u;
}

std::uint64_t CSharedFileInputStream::Skip(std::uint64_t count) {
    if (!m_lock) return 0;
    plat::Lock lock(m_lock->m_section);
    const SharedStreamRecord* found = m_table.Find(Me());
    if (!found) return 0;
    SharedStreamRecord r = *found;
    IDecompressor* d = r.decompressor;
    if (!d) count = r.logicalPos < m_fileSize ? Min(count, m_fileSize - r.logicalPos) : 0;
    std::uint64_t skipped = 0;
    // Raw skipping only moves the two positions; the file itself is sought by the next Read.
    if (!d) {
        r.filePos += count;
        r.logicalPos += count;
        skipped = count;
    } else {
        const std::uint64_t bs = d->GetBlockSize();
        if (r.buffered && count) {
            const std::uint64_t at = r.logicalPos % bs;
            const std::uint64_t n = at < r.buffered ? Min(r.buffered - at, count) : 0;
            skipped = n;
            r.logicalPos += n;
            if (at + n >= r.buffered) r.buffered = 0;
        }
        bool retry = false;
        int retries = 0;
        while (skipped < count) {
            if (!BeginPass(r.filePos, &retry, &retries)) {
                // The progress so far exists only in the copy, so a stopped skip returns 0 and the
                // stored record keeps its old position.
                if (m_stop) return 0;
                break;
            }
            std::uint64_t consumed = 0;
            const std::uint64_t want = count - skipped;
            // Whole blocks are passed without inflating them. Skipping 150,000 bytes from a block
            // start with 65,536-byte blocks passes two, then inflates the third for the last
            // 18,928.
            if (want >= bs) {
                if (d->SkipBlocks(1, &m_file, &consumed) != 1) {
                    retry = true;
                    continue;
                }
                r.filePos += consumed;
                skipped += bs;
                r.logicalPos += bs;
            } else {
                std::uint64_t produced = bs;
                if (!d->Decompress(r.buffer, &produced, &m_file, &consumed, r.buffer + bs, d->GetWorkBufferSize())) {
                    retry = true;
                    continue;
                }
                r.filePos += consumed;
                const std::uint64_t n = Min(want, produced);
                // The inflated block stays in the buffer unless it was used to its end, so the
                // next Read continues inside it.
                r.buffered = n == produced ? 0 : produced;
                skipped += n;
                r.logicalPos += n;
                if (produced == 0) break;
            }
        }
    }
    if (SharedStreamRecord* back = m_table.Find(Me())) *back = r;
    return skipped;
}

} // namespace fzgl
