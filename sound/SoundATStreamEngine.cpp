/*
 * Plays a queue of sound segments back to back or overlapped, each on a stream channel borrowed
 * from a small pool. A worker thread runs Pass every few milliseconds: it reclaims ended channels,
 * finishes stops, then walks the queue, preparing the next segment paused and resuming it near its
 * predecessor's end. Records move from the free list to the queue and back, some by way of the
 * stopping list. The engine lock covers the lists during a pass, and each segment's file has its
 * own lock for its cached window. Teardown clears the running flag, lets the worker empty the
 * lists, then frees everything.
 */
#include "sound/SoundATStreamEngine.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/SimpleThread.h"
#include "engine/core/System.h"
#include "platform/Clock.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "sound/SoundDevice.h"
#include "sound/SoundResourceLock.h"
#include "sound/SoundStreamPlayer.h"
#include "sound/SoundStreamset.h"
#include "sound/fzsl/device/FzslDevice.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

// Copied into an engine at creation, so a change affects only engines made afterwards.
std::atomic<bool> g_atEngineManualPasses{false};

constexpr std::uint32_t kATStreamPlaying = 0x1, kATStreamPreparing = 0x2, kATStreamPrepared = 0x8;
// While any of these bits is set the channel is in use; with none set Pass takes the stream as
// ended.
constexpr std::uint32_t kATStreamLive = kATStreamPlaying | kATStreamPreparing | kATStreamPrepared;
constexpr std::uint64_t kATEngineStack = 0x10000;


} // namespace

// --- the cached window ---

std::int32_t CSoundATStreamEngine::CCachedSoundStreamFile::Close(std::uint32_t* errorOut) {
    const std::int32_t rc = CSoundStreamFile::Close(errorOut);
    DropCache();
    return rc;
}

void CSoundATStreamEngine::CCachedSoundStreamFile::DropCache() {
    // Read copies under this same lock, so once this returns no read is still copying from the
    // block and its memory may be reused.
    if (m_lock) m_lock->m_section.Enter();
    m_cache = nullptr;
    m_cacheSize = 0;
    if (m_lock) m_lock->m_section.Leave();
}

bool CSoundATStreamEngine::CCachedSoundStreamFile::SetCache(const void* block, std::uint64_t size) {
    if (!IsOpen()) return false;
    if (m_lock) m_lock->m_section.Enter();
    // Only the pointer is kept: the block must stay valid until the cache is dropped or replaced.
    // A null block forces the size to 0.
    m_cache = static_cast<const std::uint8_t*>(block);
    m_cacheSize = block ? size : 0;
    if (m_lock) m_lock->m_section.Leave();
    return true;
}

const void* CSoundATStreamEngine::CCachedSoundStreamFile::GetCache(std::uint64_t* size) {
    if (m_lock) m_lock->m_section.Enter();
    const void* cache = m_cache;
    if (size) *size = m_cacheSize;
    if (m_lock) m_lock->m_section.Leave();
    return cache;
}

// Serves what it can from the cached window and the rest from the file. With a 4096-byte window, a
// read of 200 bytes at offset 4000 copies 96 and reads the other 104 from the file at 4096. A null
// buffer or an offset past the window takes nothing from the cache.
std::int32_t CSoundATStreamEngine::CCachedSoundStreamFile::Read(void* buffer, std::uint32_t byteCount,
                                                                std::uint64_t offset, std::uint32_t* errorOut) {
    if (m_lock) m_lock->m_section.Enter();
    std::uint32_t served = 0;
    if (buffer && m_cache && offset < m_cacheSize) {
        const std::uint64_t left = m_cacheSize - offset;
        served = static_cast<std::uint32_t>(left < byteCount ? left : byteCount);
        std::memcpy(buffer, m_cache + offset, served);
    }
    // Left before the file is read, so a slow read does not hold up SetCache or DropCache.
    if (m_lock) m_lock->m_section.Leave();
    if (served == byteCount && byteCount != 0) {
        if (errorOut) *errorOut = 0;
        return 0;
    }
    return CSoundStreamFile::Read(static_cast<std::uint8_t*>(buffer) + served, byteCount - served, offset + served,
                                  errorOut);
}

// --- creation and teardown ---

void CSoundATStreamEngine::SetManualPasses(bool manual) { g_atEngineManualPasses.store(manual); }

// Places the engine, its channels and as many segments in one zeroed block, each part rounded up
// to 16 bytes (100 becomes 112). It returns null for fewer than 2 or more than 4 channels, or an
// allocator that is not thread-safe. Later failures leave through Destroy, which copes with a
// half-built engine.
CSoundATStreamEngine* CSoundATStreamEngine::Create(const ATStreamEngineDesc& desc, IMemoryAllocator* allocator) {
    CDX11System* system = GetSystem();
    if (!desc.device || !system || desc.channels < 2 || desc.channels > 4) return nullptr;
    if (!allocator) allocator = system->m_allocator;
    if (!allocator || !allocator->IsThreadSafe()) return nullptr;
    const std::uint64_t fixed = (sizeof(CSoundATStreamEngine) + 15) & ~std::uint64_t{15};
    const std::uint64_t channelBytes = sizeof(SChannel) * desc.channels;
    const std::uint64_t segmentAt = (fixed + channelBytes + 15) & ~std::uint64_t{15};
    const std::uint64_t total = (segmentAt + sizeof(SSegment) * desc.channels + 15) & ~std::uint64_t{15};
    auto* block = static_cast<std::uint8_t*>(allocator->AllocZeroed(total, S_ALLOC_INFO{kSoundAllocTag, 0, 0}));
    if (!block) return nullptr;
    auto* engine = new (block) CSoundATStreamEngine;
    engine->m_device = desc.device;
    engine->m_allocator = allocator;
    engine->m_channelCount = static_cast<std::int32_t>(desc.channels);
    engine->m_margin = desc.marginMs;
    engine->m_manual = g_atEngineManualPasses.load();
    engine->m_channels = reinterpret_cast<SChannel*>(block + fixed);
    engine->m_segments = reinterpret_cast<SSegment*>(block + segmentAt);
    for (std::uint32_t i = 0; i < desc.channels; ++i) new (&engine->m_channels[i]) SChannel;
    bool ok = true;
    // The loop runs on after a failed lock, because Destroy runs the destructor of every segment.
    for (std::uint32_t i = 0; i < desc.channels; ++i) {
        SSegment* s = new (&engine->m_segments[i]) SSegment;
        s->lock = system->CreateCriticalSection();
        s->file.SetLock(s->lock);
        ok = ok && s->lock;
    }
    for (std::uint32_t i = 0; ok && i < desc.channels; ++i) {
        SChannel& c = engine->m_channels[i];
        c.player = desc.device->CreateStreamPlayer(nullptr);
        ok = c.player != nullptr;
        if (!ok) break;
        engine->m_freeChannels.PushBack(&c);
        c.player->SetVolume(engine->m_volume, 0);
        c.player->SetPitch(engine->m_pitch, 0);
        c.player->SetFloatParam(engine->m_floatParam);
        c.player->SetLowPass(engine->m_lowPass);
    }
    for (std::uint32_t i = 0; ok && i < desc.channels; ++i) engine->m_freeSegments.PushBack(&engine->m_segments[i]);
    if (ok) engine->m_lock = system->CreateCriticalSection();
    ok = ok && engine->m_lock;
    if (ok) {
        engine->m_modeA = desc.modeA;
        engine->m_modeB = desc.modeB;
        engine->m_running.store(1, std::memory_order_release);
        engine->m_thread = system->CreateThread(&CSoundATStreamEngine::WorkerEntry, engine, kATEngineStack,
                                                desc.priorityIndex, desc.threadWord, "ATStreamEngine");
        ok = engine->m_thread != nullptr;
        if (!ok) engine->m_running.store(0);
    }
    // Taken before the failure check, since Destroy gives this reference back on both paths.
    AddRefLocked(desc.device);
    engine->m_refCount = 1;
    if (!ok) {
        engine->Destroy();
        return nullptr;
    }
    engine->m_thread->Start();
    return engine;
}

// The order matters: the worker is joined first, as it still uses players, files and locks while
// it shuts down. Players go before the segment files their streams read from, and the engine's own
// block goes last.
void CSoundATStreamEngine::Destroy() {
    if (m_lock) {
        // Held only for the store. The worker needs this lock for its Shutdown, so holding it
        // across the Join would deadlock.
        plat::Lock hold(m_lock->m_section);
        m_running.store(0, std::memory_order_release);
    }
    if (m_thread) {
        m_thread->Start();  // wakes a worker waiting for manual passes
        m_thread->Join();
        ReleaseRefLocked(m_thread);
        m_thread = nullptr;
    }
    for (std::int32_t i = 0; i < m_channelCount; ++i) {
        SChannel& c = m_channels[i];
        if (c.player) SoundReleaseRef(c.player);
        if (c.set) ReleaseRefLocked(c.set);
        c.player = nullptr;
        c.set = nullptr;
    }
    for (std::int32_t i = 0; i < m_channelCount; ++i) {
        SSegment& s = m_segments[i];
        s.file.Close(nullptr);
        if (s.lock) ReleaseRefLocked(s.lock);
        s.~SSegment();
    }
    if (m_lock) ReleaseRefLocked(m_lock);
    // Copied out because the members are gone once the destructor has run and the block is freed.
    CSoundDevice* device = m_device;
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundATStreamEngine();
    allocator->Free(this);
    ReleaseRefLocked(device);
}

std::uint32_t CSoundATStreamEngine::WorkerEntry(CDX11SimpleThread* thread, void* argument) {
    (void)thread;
    auto* engine = static_cast<CSoundATStreamEngine*>(argument);
    while (engine->IsRunning()) {
        if (engine->m_manual) {
            plat::SleepMs(5);
            continue;
        }
        engine->Pass(plat::MillisecondsSinceStart());
        plat::SleepMs(3);
    }
    // Shutdown runs here on the worker, with manual passes too, and Destroy's Join waits for it.
    plat::Lock hold(engine->m_lock->m_section);
    engine->Shutdown();
    return 0;
}

// --- helpers ---

CSoundATStreamEngine::SSegment* CSoundATStreamEngine::Find(std::uint32_t id) {
    if (id == 0) return nullptr;
    for (SSegment* s = m_queue.head; s; s = s->next)
        if (s->id == id) return s;
    return nullptr;
}

CSoundATStreamEngine::SSegment* CSoundATStreamEngine::TakeRecord() {
    SSegment* s = m_freeSegments.head;
    if (!s) return nullptr;
    m_freeSegments.Remove(s);
    // Ids count up and skip 0 on wrapping: after 0xFFFFFFFF comes 1. The record is in no list
    // until the caller links it.
    s->id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;
    return s;
}

// The caller must first unlink the record and give back its channel: the pointer is merely cleared
// here, so a channel still attached would be lost to the pool.
void CSoundATStreamEngine::FreeRecord(SSegment* s) {
    s->file.Close(nullptr);
    s->id = 0;
    s->channel = nullptr;
    s->position = s->playFlags = s->overlap = s->end = s->lastTick = s->userWord = 0;
    s->started = s->cached = s->stopSent = 0;
    s->flags = s->rate = s->loopStart = s->loopLength = 0;
    s->startOffset = s->crossFade = s->fadeOut = 0;
    s->fadeOutOffset = 0;
    s->loopCounter = 0;
    m_freeSegments.PushBack(s);
}

// Drops the stream set but keeps the player, which the next segment reuses. The channel must be
// out of any other list first.
void CSoundATStreamEngine::FreeChannel(SChannel* c) {
    if (c->set) ReleaseRefLocked(c->set);
    c->set = nullptr;
    m_freeChannels.PushBack(c);
}

// A missing channel or player gives 0, which reads as ended.
std::uint32_t CSoundATStreamEngine::StreamState(SChannel* c) {
    return c && c->player ? fzsl::FzslStreamGetState(c->player->GetHandle()) : 0;
}

// Both slots go into one device update, so a fade-out on one channel and a resume on the other are
// committed by the same call.
void CSoundATStreamEngine::CommitChannels(SChannel* a, SChannel* b) {
    const std::uint32_t mask = (a ? ATSlotBitOf(a->player) : 0) | (b ? ATSlotBitOf(b->player) : 0);
    if (mask) fzsl::FzslDeviceUpdate(m_device->GetLibraryDevice(), mask);
}

void CSoundATStreamEngine::StopAndWait(SChannel* c) {
    CSoundStreamPlayer::Stop(c->player->GetHandle(), 0, 0);
    CommitChannels(c, nullptr);
    // Bounded: a stream that never reports its end must not hold the teardown for ever.
    for (int tries = 0; tries < 200 && (StreamState(c) & ~0x8000u) != 0; ++tries) {
        // 200 tries of 10 ms give up after about two seconds. Bit 0x8000 on its own does not count
        // as still running.
        plat::SleepMs(10);
        CommitChannels(c, nullptr);
    }
}

// Takes a field already masked out of the flags, at either of two positions: 0x200 and 0x2000 both
// give 3. Zero and anything unlisted give 1.
std::uint32_t CSoundATStreamEngine::CurveMode(std::uint32_t field) {
    switch (field) {
    case 0x100: case 0x1000: return 2;
    case 0x200: case 0x2000: return 3;
    case 0x300: case 0x3000: return 4;
    default: return 1;
    }
}

// Repacks a caller's play flags into queue options, with the curve fields where CurveMode expects
// them. For example 0x1012 gives 0x200 from the low digit, 0x1000 from the next and 16 from bit
// 0x1000, so 0x1210. Where both bits of a pair are set the lower one wins.
std::uint32_t CSoundATStreamEngine::MakeQueueOptions(std::uint32_t p) {
    std::uint32_t out = 0;
    const std::uint32_t fade = p & 0xF;
    if (fade >= 1 && fade <= 3) out |= fade << 8;
    const std::uint32_t cross = p & 0xF0;
    if (cross == 0x10 || cross == 0x20 || cross == 0x30) out |= cross << 8;
    if (p & 0x1000) out |= 16;
    else if (p & 0x2000) out |= 32;
    if (p & 0x10000) out |= 64;
    else if (p & 0x20000) out |= 128;
    return out;
}

// Turns clock time since lastTick into playback time, with the pitch in octaves: at pitch 1, 10 ms
// count as 20. The unsigned difference stays right when the clock wraps.
std::uint32_t CSoundATStreamEngine::Elapsed(SSegment* s, std::uint32_t now) {
    const std::uint32_t ticks = now - s->lastTick;
    if (m_pitch == 0.0f) {
        s->lastTick = now;
        return ticks;
    }
    const auto elapsed = static_cast<std::uint32_t>(std::trunc(std::exp2(double(m_pitch)) * double(ticks)));
    // Moves lastTick on only by the clock time the whole result accounts for, so rounding does not
    // pile up. At pitch -1, 3 ticks give 1 ms and lastTick moves by 2; the third tick counts in
    // the next call.
    s->lastTick += static_cast<std::uint32_t>(std::trunc(std::exp2(-double(m_pitch)) * double(elapsed)));
    return elapsed;
}

// --- the pass ---

void CSoundATStreamEngine::Advance(SSegment* s, std::uint32_t now, const fzsl::SStreamChannelStatus* status) {
    // Without a playing stream the position follows the clock instead of the samples.
    const bool playing = status && (status->status & kATStreamPlaying);
    const std::uint32_t rate = status ? status->info[1] : 0;
    if (!playing) {
        s->position += Elapsed(s, now);
        return;
    }
    if (rate != 0) {
        std::uint64_t samples = status->samplesPlayed;
        if (s->flags & kStartOffset) samples += std::uint64_t(rate) * s->startOffset / 1000;
        if ((s->flags & kLoop) && s->loopLength != 0 && samples > s->loopStart) {
            // With kTail set the position wraps inside the loop and the passes are counted. Once
            // it is cleared the count stays frozen, so the position can run past the loop towards
            // the end. With a loop of 4000 samples from 1000, sample 11000 is 2 passes and maps to
            // 3000; later, 14000 less the same 2 passes gives 6000, beyond the loop's end at 5000.
            if (s->flags & kTail) {
                s->loopCounter = static_cast<std::uint32_t>((samples - s->loopStart) / s->loopLength);
                samples = s->loopStart + (samples - s->loopStart) % s->loopLength;
            } else {
                const std::uint64_t back = std::uint64_t(s->loopCounter) * s->loopLength;
                samples = samples > back ? samples - back : 0;
            }
        }
        s->position = static_cast<std::uint32_t>(samples * 1000 / rate);
        s->lastTick = now;
    } else if (s->position != 0) {
        s->position += Elapsed(s, now);
    } else {
        // Nothing has been played yet, so the waiting time is discarded rather than added to the
        // position.
        s->lastTick = now;
    }
}

void CSoundATStreamEngine::StartSegment(SSegment* s, std::uint32_t now) {
    fzsl::SStreamPlayRecord record;
    record.flags = s->playFlags | 0x79;
    if ((s->flags & kStartOffset) && s->startOffset != 0) {
        record.flags |= 0x4000;
        record.position = s->startOffset;
        // Cleared so that Pass compares the real start with the requested one once the stream
        // plays; without an offset there is nothing to compare.
        s->flags &= ~kStartSeen;
    } else {
        s->flags |= kStartSeen;
    }
    record.route = m_startFlag;
    if ((s->flags & kCrossFadeIn) && s->crossFade != 0) {
        record.fadeInMs = s->crossFade;
        record.fadeInCurve = CurveMode(s->flags & kCrossFadeCurveMask);
    } else {
        record.fadeInCurve = 1;
    }
    record.volume = m_volume;
    record.pitch = m_pitch;
    record.floatParam = m_floatParam;
    record.lowPassHz = m_lowPass;
    record.loopCount = (s->flags & kLoop) ? -1 : 0;
    SChannel* c = s->channel;
    // The stream reads through the segment's own file object, so the record must stay in place and
    // its file open while the stream lives. On failure the channel goes back and the file is
    // closed with started set: Pass then does not try again, but runs the segment by the clock so
    // that its successors keep their timing.
    if (fzsl::FzslStreamPlay(c->player->GetHandle(), &s->file, 0, &record) != 0) {
        s->channel = nullptr;
        FreeChannel(c);
        s->file.Close(nullptr);
        s->started = 1;
    }
    s->lastTick = now;
}

// One step of the engine, with now in milliseconds. Ended channels and pending stops are handled
// even while paused; only the queue walk is skipped. Most breaks in that walk mean that this
// segment and those behind it wait for a later pass.
void CSoundATStreamEngine::Pass(std::uint32_t now) {
    if (!m_lock) return;
    plat::Lock hold(m_lock->m_section);
    if (!IsRunning()) return;
    for (SChannel* c = m_playingChannels.head; c;) {
        // Read first, because freeing the channel links it into another list.
        SChannel* next = c->next;
        if (!(StreamState(c) & kATStreamLive)) {
            m_playingChannels.Remove(c);
            FreeChannel(c);
        }
        c = next;
    }
    for (SSegment* s = m_stopping.head; s;) {
        SSegment* next = s->next;
        bool done = true;
        if (s->channel) {
            // The stop is sent once; later passes only poll until the stream has ended, and the
            // file is closed after that.
            if (!s->stopSent) {
                CSoundStreamPlayer::Stop(s->channel->player->GetHandle(), 0, 0);
                CommitChannels(s->channel, nullptr);
                s->stopSent = 1;
            }
            done = !(StreamState(s->channel) & kATStreamLive);
            if (done) FreeChannel(s->channel);
        }
        if (done) {
            m_stopping.Remove(s);
            FreeRecord(s);
        }
        s = next;
    }
    if (m_paused) return;
    for (SSegment* s = m_queue.head; s;) {
        SSegment* prev = s->prev;
        SSegment* next = s->next;
        const bool joined = prev && !(prev->flags & kNoJoin);
        // Too early to prepare this one. With a margin of 500 and an overlap of 100, a predecessor
        // with 700 left ends the walk, and one with 600 left lets it go on.
        if (joined && ATRemainingOf(prev) > m_margin + s->overlap) break;
        if (s->channel) {
            fzsl::SStreamChannelStatus status;
            const std::uint32_t state =
                fzsl::FzslStreamGetStatus(s->channel->player->GetHandle(), &status) == 0 ? status.status : 0;
            // One stream is prepared at a time; those behind wait until it is ready.
            if (state & kATStreamPreparing) break;
            // A stream started paused reports playing and paused once prepared: it
            // plays only when the pause bit is gone.
            const bool prepared = (state & kATStreamPrepared) && !s->started;
            if ((state & kATStreamPlaying) && !prepared && !(state & kATStreamPrepared) && !(s->flags & kStartSeen)) {
                const std::uint32_t rate = status.info[1];
                if ((s->flags & kStartOffset) && s->startOffset != 0 && status.startPosition != -1 && rate != 0) {
                    const auto actual =
                        static_cast<std::uint32_t>(std::uint64_t(std::uint32_t(status.startPosition)) * 1000 / rate);
                    if (actual != s->startOffset) {
                        // The stream may start somewhere other than asked, and the predecessor's
                        // end shifts by the same amount. Asked for 1000 and started at 990, the
                        // unsigned difference wraps and moves the end back by 10.
                        if (prev) prev->end += actual - s->startOffset;
                        s->startOffset = actual;
                    }
                }
                s->flags |= kStartSeen;
            }
            // The stream ended by itself. The record stays queued without a channel or an open
            // file, and the clock carries it to its end.
            if (!(state & kATStreamLive)) {
                SChannel* c = s->channel;
                s->channel = nullptr;
                FreeChannel(c);
                s->file.Close(nullptr);
                s->started = 1;
            } else if (prepared) {
                bool reached = !prev || (prev->flags & kNoJoin);
                if (!reached) {
                    const std::uint32_t remaining = ATRemainingOf(prev);
                    // The resume is sent 13 ms of clock time ahead, scaled by pitch (26 at pitch
                    // 1). With an overlap of 100 at pitch 0 it goes out once 113 or less remains.
                    // The clamp to 0 keeps the unsigned subtraction from wrapping.
                    std::uint32_t lead = 13;
                    if (m_pitch != 0.0f) lead = static_cast<std::uint32_t>(std::trunc(13.0 * std::exp2(double(m_pitch))));
                    const std::uint32_t target = lead > remaining ? 0 : remaining - lead;
                    reached = s->overlap >= target;
                }
                if (reached) {
                    // From here on reads come from the file itself.
                    if (s->cached && s->file.IsOpen()) s->file.DropCache();
                    s->cached = 0;
                    fzsl::FzslStreamResume(s->channel->player->GetHandle(), 0);
                    // Makes prepared false in later passes, so the resume is sent once.
                    s->started = 1;
                    s->lastTick = now;
                    // A fade-out with offset 0 begins together with this resume; other offsets are
                    // timed by position further down.
                    if (prev && (prev->flags & kFadeOutScheduled) && prev->fadeOutOffset == 0) {
                        if (prev->channel) {
                            const fzsl::SFzslStreamStop stop{0, prev->fadeOut,
                                                             CurveMode(prev->flags & kFadeOutCurveMask)};
                            fzsl::FzslStreamStop(prev->channel->player->GetHandle(), &stop);
                            CommitChannels(s->channel, prev->channel);
                        } else {
                            CommitChannels(s->channel, nullptr);
                        }
                        prev->flags &= ~kFadeOutScheduled;
                    } else {
                        CommitChannels(s->channel, nullptr);
                    }
                }
                // A stream still held paused has no progress to record, so Advance is skipped.
                s = next;
                continue;
            } else {
                Advance(s, now, &status);
            }
        }
        // Only a segment with a successor and without kTail is bound to its end; the others may
        // play on.
        if (!(s->flags & kTail) && s != m_queue.tail) {
            // With an end of 5000 and an offset of 200 the fade is sent once the position passes
            // 5200. Clearing the flag keeps it from being sent again.
            if ((s->flags & kFadeOutScheduled) && s->fadeOutOffset != 0 &&
                std::int64_t(s->position) > std::int64_t(s->end) + s->fadeOutOffset) {
                if (s->channel) {
                    const fzsl::SFzslStreamStop stop{0, s->fadeOut, CurveMode(s->flags & kFadeOutCurveMask)};
                    fzsl::FzslStreamStop(s->channel->player->GetHandle(), &stop);
                    CommitChannels(s->channel, nullptr);
                }
                s->flags &= ~kFadeOutScheduled;
            }
            // A channel still playing past the end keeps its record, since its stream reads the
            // record's file.
            if (!s->channel && s->started && s->position >= s->end) {
                m_queue.Remove(s);
                FreeRecord(s);
                s = next;
                continue;
            }
        }
        if (!s->channel) {
            if (s->file.IsOpen() && !s->started) {
                SChannel* c = m_freeChannels.head;
                // No channel is free, so the segment is tried again in the next pass.
                if (!c) break;
                m_freeChannels.Remove(c);
                s->channel = c;
                StartSegment(s, now);
                // At most one stream is started in a pass.
                break;
            }
            // A segment with no open file takes up its time silently and is dropped at its end,
            // even as the last in the queue.
            if (!s->file.IsOpen()) {
                s->position += Elapsed(s, now);
                if (s->position >= s->end) {
                    m_queue.Remove(s);
                    FreeRecord(s);
                    s = next;
                    continue;
                }
            }
        }
        // Nothing behind a kTail segment is prepared while that flag is set.
        if (s == m_queue.tail || (s->flags & kTail)) break;
        s = next;
    }
}

// Needs the engine lock, which the worker holds around the call. Each stream is stopped and waited
// for before its record is freed, because FreeRecord closes the file the stream reads.
void CSoundATStreamEngine::Shutdown() {
    while (SChannel* c = m_playingChannels.head) {
        m_playingChannels.Remove(c);
        StopAndWait(c);
        FreeChannel(c);
    }
    for (SList<SSegment>* list : {&m_queue, &m_stopping}) {
        while (SSegment* s = list->head) {
            if (s->channel) {
                StopAndWait(s->channel);
                FreeChannel(s->channel);
            }
            list->Remove(s);
            FreeRecord(s);
        }
    }
}

} // namespace fzgl
