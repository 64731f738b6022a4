/*
 * Feeds a streaming voice from a file, either through a ring that a worker thread fills or by
 * direct reads. StartRing publishes the ring and starts the worker, Refill produces one chunk at a
 * time, and SubmitPcm takes frames out, tracks loops and submits the buffer. m_ringLock guards the
 * ring mode, positions and event; Refill drops it while producing, so a slow read does not block
 * the consumer. StopWorker has to come before the ring or the lock goes away.
 */
#include "sound/fzsl/reader/FzslStrReaderBase.h"

#include "platform/Com.h"
#include "sound/fzsl/device/FzslStrFile.h"
#include "sound/fzsl/voice/FzslStreamVoiceCore.h"

#include <cstring>

namespace fzsl {

namespace {

constexpr std::size_t kReaderWorkerStack = 65536;

} // namespace

CFzslStrReaderBase::CFzslStrReaderBase(std::uint8_t* decodeMemory, std::uint32_t decodeMemorySize)
    : m_decodeMemory(decodeMemory), m_decodeMemorySize(decodeMemory ? decodeMemorySize : 0) {
    m_ringLock.Initialize();
}

CFzslStrReaderBase::~CFzslStrReaderBase() {
    // The derived destructors have closed already; this only catches a worker left by
    // a reader that never opened.
    StopWorker();
    // Only after StopWorker, which takes this lock itself.
    m_ringLock.Delete();
}

std::int32_t CFzslStrReaderBase::StopDecoding() {
    StopWorker();
    return 0;
}

bool CFzslStrReaderBase::TakeFile(CFzslStrFile* file) {
    if (!file || !file->IsOpen()) return false;
    // Counts this reader as a user of the file until ReleaseFile gives the use back.
    file->AddUser();
    m_file = file;
    return true;
}

void CFzslStrReaderBase::ReleaseFile() {
    if (m_file) m_file->RemoveUser();
    m_file = nullptr;
}

// Copies from memory or reads from disk, and reports success as a bool where the file's Read uses
// 0. A count of 0 succeeds without touching dest.
bool CFzslStrReaderBase::ReadFileBytes(std::uint8_t* dest, std::uint32_t count, std::uint64_t offset) {
    if (!m_file || !m_file->IsOpen()) return false;
    if (count == 0) return true;
    if (m_file->IsMemory()) {
        const std::uint64_t size = m_file->GetSize();
        const std::uint8_t* from = m_file->GetMemoryPointer(offset);
        // offset is compared first so that size - offset cannot wrap. With size 100 and offset 90,
        // a count of 20 exceeds the 10 left and fails.
        if (!from || offset > size || count > size - offset) return false;
        std::memcpy(dest, from, count);
        return true;
    }
    return m_file->Read(dest, count, offset, nullptr) == 0;
}

// *bytes holds the wanted count on entry and the count read on return. With 1000 data bytes and a
// position of 900, a request for 256 reads 100. The end of the range is a success with 0 bytes,
// and a failed read leaves the position alone. The position must not lie past dataBytes, as the
// subtraction is unsigned.
std::int32_t CFzslStrReaderBase::ReadDataRange(const SDataRange& range, std::uint8_t* dest, std::uint32_t* bytes) {
    if (!m_file || !m_file->IsOpen()) return plat::snd::kFail;
    std::uint32_t n = range.dataBytes - *range.dataPos;
    if (*bytes < n) n = *bytes;
    if (n > 0) {
        if (!ReadFileBytes(dest, n, range.dataOffset + *range.dataPos)) return plat::snd::kFail;
        *range.dataPos += n;
    }
    *bytes = n;
    return 0;
}

CFzslStrReaderBase::Produce CFzslStrReaderBase::ProduceFromRange(const SDataRange& range, std::uint8_t* dest,
                                                                 std::uint32_t n, std::uint32_t* produced) {
    *produced = n;
    if (ReadDataRange(range, dest, produced) != 0) {
        // The position moves past the unreadable bytes, so the stream keeps its timing and the
        // next call does not hit the same spot again.
        const std::uint32_t left = range.dataBytes - *range.dataPos;
        *produced = n < left ? n : left;
        *range.dataPos += *produced;
        return *produced > 0 ? Produce::kFailed : Produce::kEnd;
    }
    return *produced > 0 ? Produce::kBytes : Produce::kEnd;
}

// The ring memory belongs to the caller and must stay valid until the worker has stopped. The
// fields are set before the worker starts, since it reads them from its first pass on.
std::int32_t CFzslStrReaderBase::StartRing(std::uint8_t* ring, std::uint32_t ringSize, std::uint32_t mode) {
    {
        plat::Lock guard(m_ringLock);
        m_ring = ring;
        m_ringSize = ringSize;
        m_ringMode = mode;
    }
    if (StartWorker()) return 0;
    plat::Lock guard(m_ringLock);
    m_ringMode = kNoRing;
    return plat::snd::kFail;
}

bool CFzslStrReaderBase::IsFileInMemory() const { return m_file && m_file->IsOpen() && m_file->IsMemory(); }

std::uint32_t CFzslStrReaderBase::GetChannelCount() const {
    const plat::snd::WaveFormat* format = GetWaveFormat();
    return format ? format->channels : 0;
}

void CFzslStrReaderBase::GetInfo(SStreamInfo* out) const {
    if (!out || !m_file) return;
    const plat::snd::WaveFormat* format = GetWaveFormat();
    out->codecKind = 0;
    out->channels = static_cast<std::uint8_t>(format->channels);
    out->reserved = 0xFF;
    out->sampleRate = format->samplesPerSec;
    out->totalFrames = GetTotalSamples();
    out->loopStart = GetLoopStart();
    out->lastFrame = GetTotalSamples() - 1;
    out->unused = 0;
}

std::uint32_t CFzslStrReaderBase::GetRingMode() {
    plat::Lock guard(m_ringLock);
    return m_ringMode;
}

// Bytes not yet read; the caller holds m_ringLock. In kContinuous a read lowers m_filled itself.
// In the other modes m_filled keeps counting what was read, so the distance from m_consumerPos is
// taken off: 600 filled, consumer at 0 and reader at 200 leave 400. Adding m_ringSize first keeps
// the unsigned difference from wrapping.
std::uint32_t CFzslStrReaderBase::AvailableLocked() {
    const std::uint32_t filled = m_filled.load(std::memory_order_acquire);
    if (m_ringMode == kContinuous || m_ringSize == 0) return filled;
    return filled - (m_readPos + m_ringSize - m_consumerPos) % m_ringSize;
}

std::uint32_t CFzslStrReaderBase::GetRingFilled() {
    plat::Lock guard(m_ringLock);
    return AvailableLocked();
}

float CFzslStrReaderBase::GetBufferFillRatio() {
    if (!m_file) return 0.0f;
    if (IsFileInMemory()) return 1.0f;
    plat::Lock guard(m_ringLock);
    // A finished ring gets no more data, so it counts as full however little is left.
    if (m_ringMode == kFinished) return 1.0f;
    if ((m_ringMode == kContinuous || m_ringMode == kWholeRest) && m_ringSize != 0)
        return static_cast<float>(AvailableLocked()) / static_cast<float>(m_ringSize);
    return 0.0f;
}

// True at 90 percent of the ring or at five seconds of sound, whichever comes first. At 192000
// bytes per second five seconds are 960000 bytes, which lets a very large ring start early.
bool CFzslStrReaderBase::IsBufferedEnough() {
    if (!m_file || IsFileInMemory()) return true;
    plat::Lock guard(m_ringLock);
    // In the other modes no further data is on its way, so waiting would not help.
    if (m_ringMode != kContinuous && m_ringMode != kWholeRest) return true;
    if (m_ringSize == 0) return true;
    const std::uint32_t available = AvailableLocked();
    if (static_cast<float>(available) / static_cast<float>(m_ringSize) >= 0.9f) return true;
    const plat::snd::WaveFormat* format = GetWaveFormat();
    return format && format->avgBytesPerSec != 0 &&
           static_cast<float>(available) / static_cast<float>(format->avgBytesPerSec) >= 5.0f;
}

void CFzslStrReaderBase::Wake() {
    plat::Lock guard(m_ringLock);
    // The event is tested under the lock because StopWorker clears it under the same lock before
    // closing it.
    if (m_ringMode != kFinished && m_workerEvent) plat::SetEvent(m_workerEvent);
}

// All or nothing: copies n bytes and returns 0, or copies none and returns 1.
std::int32_t CFzslStrReaderBase::ReadFromRing(std::uint8_t* dest, std::uint32_t n) {
    plat::Lock guard(m_ringLock);
    std::int32_t result = 1;
    if (AvailableLocked() >= n) {
        std::uint32_t rest = n;
        // A read across the end is done in two parts. With a ring of 1000, a position of 900 and n
        // = 300, 100 bytes come from the end and 200 from the start, and the position ends at 200.
        if (m_readPos + n > m_ringSize) {
            const std::uint32_t head = m_ringSize - m_readPos;
            std::memcpy(dest, m_ring + m_readPos, head);
            dest += head;
            rest -= head;
            m_readPos = 0;
            if (m_ringMode == kContinuous) {
                m_consumerPos = 0;
                m_filled.fetch_sub(head, std::memory_order_acq_rel);
            }
        }
        std::memcpy(dest, m_ring + m_readPos, rest);
        m_readPos = (m_readPos + rest) % m_ringSize;
        // Only a continuous ring gives the space back to the worker; otherwise the bytes stay
        // counted in m_filled.
        if (m_ringMode == kContinuous) {
            m_consumerPos = m_readPos;
            m_filled.fetch_sub(rest, std::memory_order_acq_rel);
        }
        result = 0;
    }
    // Also reached when there was too little data, so a starved reader still wakes the worker.
    if (m_filled.load(std::memory_order_acquire) < m_ringSize / 2 && m_ringMode != kFinished && m_workerEvent)
        plat::SetEvent(m_workerEvent);
    return result;
}

// Adds at most one chunk and returns whether there is room for more. It must be entered with
// m_ringLock held and returns with it held, although it is released in between.
bool CFzslStrReaderBase::Refill() {
    if (!m_ring || m_ringSize == 0 || m_ringMode == kFinished || m_ringMode == kNoRing) return false;
    const std::uint32_t filled = m_filled.load(std::memory_order_acquire);
    const std::uint32_t space = m_ringSize - filled;
    if (space == 0) return false;
    // A continuous read moves m_consumerPos forward and m_filled down by the same amount, so this
    // position stays right while the lock is released.
    const std::uint32_t writePos = (m_consumerPos + filled) % m_ringSize;
    std::uint32_t n = space;
    // Stops at the end of the ring; the next call goes on from the start. With a ring of 1000,
    // consumer at 800 and 100 filled, 900 bytes are free but only 100 are written now.
    if (writePos + n > m_ringSize) n = m_ringSize - writePos;
    // Whole units only: a chunk that is not would shift every later frame.
    const std::uint32_t unit = RingUnit();
    const std::uint32_t cap = kChunkCap - kChunkCap % unit;
    if (n > cap) n = cap;
    // Copied while the lock is held, for use in the switch below.
    const std::uint32_t mode = m_ringMode;

    m_ringLock.Leave();
    std::uint32_t produced = 0;
    bool finished = false;
    switch (ProduceChunk(m_ring + writePos, n, &produced)) {
    case Produce::kBytes:
        m_emptyLoopSteps = 0;
        break;
    case Produce::kFailed:
        // Playback goes on past a bad chunk, as silence rather than stale ring bytes.
        if (produced == 0 || produced > n) produced = n;
        std::memset(m_ring + writePos, 0, produced);
        m_emptyLoopSteps = 0;
        break;
    case Produce::kRetry:
        // Nothing is added, but the ring still has room, so the result is true and the worker
        // tries again.
        produced = 0;
        break;
    case Produce::kEnd:
        produced = 0;
        // The first empty chunk rewinds to the loop start and leaves the ring running. Real data
        // resets the counter; a second empty chunk in a row ends it.
        if (mode == kContinuous && m_emptyLoopSteps < 2 && GetLoopLength() != 0) {
            // Twice nothing in a row: the rewind does not bring data back, so the data ends.
            if (++m_emptyLoopSteps >= 2 || !RewindToLoop()) finished = true;
        } else {
            finished = true;
        }
        break;
    }
    m_ringLock.Enter();

    if (finished) m_ringMode = kFinished;
    if (m_ringMode == kFinished) return false;
    // Uses the current fill and not the earlier copy, since the consumer may have read in the
    // meantime.
    const std::uint32_t now = m_filled.fetch_add(produced, std::memory_order_acq_rel) + produced;
    if (now < m_ringSize) return true;
    // This mode fills the ring just once; when it is full there is nothing left for the worker to
    // do.
    if (m_ringMode == kWholeRest) m_ringMode = kFinished;
    return false;
}

std::uint32_t CFzslStrReaderBase::WorkerMain(void* self) {
    auto* reader = static_cast<CFzslStrReaderBase*>(self);
    const bool com = plat::InitializeCom();
    do {
        const plat::WaitResult wait = plat::WaitEvent(reader->m_workerEvent, plat::kInfinite);
        plat::Lock guard(reader->m_ringLock);
        if (reader->m_quit.load(std::memory_order_acquire) == 0 && wait == plat::WaitResult::Signalled) {
            // One chunk per wake-up: signalling itself again releases the lock between chunks and
            // lets m_quit be seen.
            if (reader->Refill() && reader->m_ringMode != kFinished) plat::SetEvent(reader->m_workerEvent);
        }
    } while (reader->m_quit.load(std::memory_order_acquire) == 0);
    if (com) plat::UninitializeCom();
    return 0;
}

// Needs a ring. If the thread cannot be created the event is closed again, so a failed start
// leaves neither behind.
bool CFzslStrReaderBase::StartWorker() {
    if (!m_ring || m_ringSize == 0) return false;
    m_workerEvent = plat::CreateEvent(false, true);
    if (!m_workerEvent) return false;
    m_quit.store(0, std::memory_order_release);
    // Created suspended so that the handle and id are stored before the worker runs.
    m_workerThread = plat::CreateThreadSuspended(&CFzslStrReaderBase::WorkerMain, this, kReaderWorkerStack);
    if (!m_workerThread) {
        plat::CloseEvent(m_workerEvent);
        m_workerEvent = nullptr;
        return false;
    }
    m_workerThreadId = plat::GetThreadId(m_workerThread);
    plat::ResumeThread(m_workerThread);
    return true;
}

// May be called repeatedly or without a worker. It must not be called with m_ringLock held,
// because the worker needs that lock before it can exit and the join would wait forever.
void CFzslStrReaderBase::StopWorker() {
    if (m_workerThread) {
        // Set before the signal, so the woken worker finds it.
        m_quit.store(1, std::memory_order_release);
        plat::SetEvent(m_workerEvent);
        plat::JoinThread(m_workerThread);
        plat::CloseThread(m_workerThread);
        m_workerThread = nullptr;
        m_workerThreadId = 0;
    }
    plat::Event* event = nullptr;
    {
        plat::Lock guard(m_ringLock);
        // Detached under the lock and closed after it, so Wake and ReadFromRing see either a live
        // event or null.
        event = m_workerEvent;
        m_workerEvent = nullptr;
        m_ringMode = kNoRing;
    }
    if (event) plat::CloseEvent(event);
}

void CFzslStrReaderBase::ResetRing() {
    // Comes first because the fields below are cleared without the lock. The ring memory is only
    // forgotten here, not freed.
    StopWorker();
    m_ring = nullptr;
    m_ringSize = 0;
    m_readPos = 0;
    m_consumerPos = 0;
    m_filled.store(0, std::memory_order_release);
    m_emptyLoopSteps = 0;
}

std::int32_t CFzslStrReaderBase::SubmitBuffer(CFzslStreamVoiceCore* core, const plat::snd::AudioBuffer& buffer,
                                              SStreamBufferContext* context) {
    return SubmitBuffer(core, buffer, context, nullptr);
}

std::int32_t CFzslStrReaderBase::SubmitBuffer(CFzslStreamVoiceCore* core, const plat::snd::AudioBuffer& buffer,
                                              SStreamBufferContext* context, const plat::snd::AudioBufferWma* wma) {
    m_lastBuffer = buffer;
    // Marked before the submit, so a state set once the voice has the buffer is not overwritten
    // afterwards. A refused buffer goes back to kFree.
    context->state.store(SStreamBufferContext::kSubmitted, std::memory_order_release);
    plat::snd::SourceVoice* voice = core ? core->Voice() : nullptr;
    if (!voice) return 1;
    const plat::snd::HResult hr = voice->SubmitSourceBuffer(&buffer, wma);
    if (plat::snd::Failed(hr)) context->state.store(SStreamBufferContext::kFree, std::memory_order_release);
    return hr;
}

// Fills one buffer, from the ring if a worker runs and otherwise from the source, then submits it.
// A result of 1 from the ring path means too little data for now.
std::int32_t CFzslStrReaderBase::SubmitPcm(CFzslStreamVoiceCore* core, std::uint8_t* buffer,
                                           std::uint32_t bufferBytes, SStreamBufferContext* context,
                                           std::int32_t* loopCount, SPcmCursor& cursor) {
    const std::uint32_t block = GetBlockAlign();
    if (block == 0 || cursor.sampleRate == 0) return plat::snd::kFail;
    const std::uint32_t capacity = bufferBytes / block;
    // The buffer must hold at least 10 ms: 480 frames at 48000 Hz, or 1920 bytes with 4-byte
    // frames.
    if (static_cast<double>(capacity) / cursor.sampleRate < 0.01) return plat::snd::kFail;
    // -1 loops forever, 0 plays on past the loop end, and a positive count drops by one per wrap.
    // A null loopCount acts as 0.
    std::int32_t loops = loopCount ? *loopCount : 0;
    const bool loopsHere = cursor.loopLength > 0;
    const std::uint32_t loopEnd = cursor.loopStart + cursor.loopLength;
    bool wrapped = false;
    bool last = false;
    std::uint32_t frames = 0;
    std::uint32_t end = 0;

    bool ringPath;
    {
        plat::Lock guard(m_ringLock);
        ringPath = m_workerThread != nullptr;
        if (ringPath) {
            const std::uint32_t available = AvailableLocked() / block;
            frames = capacity < available ? capacity : available;
            end = cursor.currentFrame + frames;
            // The ring is read straight on across the loop end and only the position is folded
            // back. With a loop from 1000 to 5000, position 4800 and 480 frames, the end is 5280 -
            // 4000 = 1280.
            if (loopsHere && end >= loopEnd && loops != 0) {
                if (loops != -1) --loops;
                wrapped = true;
                end -= cursor.loopLength;
            } else if (end >= cursor.totalFrames) {
                frames = cursor.totalFrames - cursor.currentFrame;
                end = cursor.totalFrames;
                last = true;
            }
        }
    }
    if (ringPath) {
        context->frames = frames;
        // Returns before the loop count and cursor are stored, so the caller can try again from
        // the same state.
        if (frames == 0) return 1;
        if (ReadFromRing(buffer, frames * block) != 0) return 1;
    } else {
        end = cursor.currentFrame + capacity;
        if (loopsHere && end >= loopEnd && loops != 0) {
            if (loops != -1) --loops;
            wrapped = true;
            // Direct reads are cut at the loop end instead: position 4800 with a loop end of 5000
            // gives 200 frames, and the source is moved to the loop start afterwards.
            frames = loopEnd - cursor.currentFrame;
            end = cursor.loopStart;
        } else {
            frames = capacity;
            if (end >= cursor.totalFrames) {
                frames = cursor.totalFrames - cursor.currentFrame;
                end = cursor.totalFrames;
                last = true;
            }
        }
        std::uint32_t got = frames;
        if (!DirectProduce(buffer, &got)) return plat::snd::kFail;
        if (got < frames) {
            // The source ended before the frames it promised: that is the end of the data.
            frames = got;
            end = cursor.currentFrame + got;
            wrapped = false;
            last = true;
        }
        context->frames = frames;
        if (wrapped && !DirectSeek(cursor.loopStart)) {
            // A loop start the source cannot reach again ends the data here.
            wrapped = false;
            last = true;
            end = cursor.currentFrame + frames;
        }
    }
    // Stored only now, so the early returns above leave the caller's values as they were.
    if (loopCount) *loopCount = loops;
    cursor.currentFrame = end;

    plat::snd::AudioBuffer out = {};
    out.flags = last ? plat::snd::kEndOfStream : 0;
    out.audioBytes = frames * block;
    out.audioData = buffer;
    out.context = context;
    // Filled in before the submit, because the context travels with the buffer and may be looked
    // at as soon as the voice has it.
    context->flags = static_cast<std::uint8_t>((wrapped ? SStreamBufferContext::kWrapped : 0) |
                                               (last ? SStreamBufferContext::kLast : 0));
    context->endPosition = end;
    return SubmitBuffer(core, out, context);
}

} // namespace fzsl
