// The AT stream engine's queue, queries, channel-wide settings and direct channel:
// every call takes the engine lock.
#include "engine/core/CriticalSection.h"
#include "platform/Sync.h"
#include "sound/SoundATStreamEngine.h"
#include "sound/SoundDevice.h"
#include "sound/SoundResourceLock.h"
#include "sound/SoundStreamPlayer.h"
#include "sound/SoundStreamset.h"
#include "sound/fzsl/device/FzslDevice.h"

namespace fzgl {

// Takes segments in, replaces, stops and reports on them, and pushes settings to the channels,
// under a lock held to the end of the enclosing scope. A new segment gets a record with an open
// file window and joins the tail of m_queue; QueueSegmentEx also uses its arrival to set the
// previous segment's join and fade-out. A stopped segment gives its record back at once if it has
// no channel, otherwise it moves to m_stopping with the channel still attached. While a caller
// holds the direct channel, new segments and replacements are refused.
#define AT_LOCK plat::Lock hold(m_lock->m_section)

// The caller must already hold the engine lock. A window that fails to open gives the record
// straight back, so a refused file does not use up a place in the queue.
CSoundATStreamEngine::SSegment* CSoundATStreamEngine::OpenRecord(std::uint64_t file, std::uint64_t offset,
                                                                 std::uint64_t size) {
    if (!Usable()) return nullptr;
    SSegment* s = TakeRecord();
    if (!s) return nullptr;
    if (s->file.OpenWindow(file, offset, size, 1, 4, nullptr) != 0) {
        FreeRecord(s);
        return nullptr;
    }
    return s;
}

// Returns the new segment's id, or 0 when no record could be opened. Times are in milliseconds,
// and the end counts the overlap as well: overlap 200 with length 5000 gives an end of 5200.
std::uint32_t CSoundATStreamEngine::QueueSegment(std::uint64_t file, std::uint64_t offset, std::uint64_t size,
                                                 std::uint32_t overlap, std::uint32_t length,
                                                 std::uint32_t playFlags, std::uint32_t userWord) {
    AT_LOCK;
    SSegment* s = OpenRecord(file, offset, size);
    if (!s) return 0;
    s->playFlags = playFlags;
    s->userWord = userWord;
    s->overlap = overlap;
    s->end = overlap + length;
    m_queue.PushBack(s);
    return s->id;
}

// Unlike QueueSegment, this leaves the new segment's own end unset and marks it as the tail; a
// later call fills in that end through nextStart. The nextStart and fadeOut arguments therefore
// describe the segment queued before this one, while startOffset, the loop and crossFade describe
// the new one.
std::uint32_t CSoundATStreamEngine::QueueSegmentEx(std::uint32_t options, std::uint64_t file, std::uint64_t offset,
                                                   std::uint64_t size, const void* cache, std::uint64_t cacheSize,
                                                   std::int32_t startOffset, std::uint32_t rate,
                                                   std::uint32_t loopStart, std::uint32_t loopLength,
                                                   std::uint32_t crossFade, std::uint32_t fadeOut,
                                                   std::uint32_t nextStart, std::uint32_t playFlags,
                                                   std::uint32_t userWord) {
    AT_LOCK;
    SSegment* s = OpenRecord(file, offset, size);
    if (!s) return 0;
    if (cache && cacheSize) s->file.SetCache(cache, cacheSize);
    s->position = 0;
    s->playFlags = playFlags;
    s->userWord = userWord;
    // A negative startOffset means overlap with the previous segment: -250 gives an overlap of 250
    // and position 0. Widening to 64 bits before negating keeps the lowest 32-bit value from
    // overflowing.
    s->overlap = startOffset < 0 ? static_cast<std::uint32_t>(-std::int64_t(startOffset)) : 0;
    s->cached = cache && cacheSize ? 1 : 0;
    s->rate = rate;
    s->flags = kTail;
    if (loopLength) {
        s->flags |= kLoop;
        s->loopStart = loopStart;
        s->loopLength = loopLength;
    }
    // A positive startOffset begins inside the segment, so position starts there too: 1500 sets
    // both fields to 1500. Option bits 0xC0 pick one of two extra flags; the values 0 and 0xC0 set
    // neither.
    if (startOffset > 0) {
        s->flags |= kStartOffset;
        s->startOffset = s->position = static_cast<std::uint32_t>(startOffset);
        if ((options & 0xC0) == 64) s->flags |= 0x10000;
        else if ((options & 0xC0) == 128) s->flags |= 0x20000;
    }
    if (crossFade) {
        s->crossFade = crossFade;
        // The curve field sits at the same bits in options and in flags, so it is copied without
        // shifting.
        s->flags |= kCrossFadeIn | (options & kCrossFadeCurveMask);
    }
    // The old tail has to be read before PushBack, which makes the new segment the tail. It is
    // null when the queue was empty, and then nextStart and fadeOut have no effect.
    SSegment* prev = m_queue.tail;
    m_queue.PushBack(s);
    if (prev) {
        prev->flags &= ~kTail;
        if (nextStart) {
            prev->flags &= ~kNoJoin;
            // With option bit 1, nextStart counts from the previous segment's current position:
            // 500 at position 12000 ends it at 12500. Without the bit it is taken as the end
            // itself.
            prev->end = (options & 1) ? nextStart + prev->position : nextStart;
            // An absolute end that a looping segment has already passed is moved on by one run to
            // the loop's end, converted to milliseconds by rate. With nextStart 1000, position
            // 2500, loopStart 48000, loopLength 96000 and rate 48000, the run is 3000 and the end
            // becomes 4000. The rate test also prevents a division by zero.
            if (!(options & 1) && prev->position > prev->end && prev->loopLength && prev->rate)
                prev->end += static_cast<std::uint32_t>(
                    (std::uint64_t(prev->loopStart) + prev->loopLength) * 1000 / prev->rate);
        } else {
            // Without a nextStart the previous segment keeps whatever end it had and is marked as
            // having no timed join.
            prev->flags |= kNoJoin;
        }
        // Set even when fadeOut is 0, so GetSegmentFadeOut then reports a curve mode along with a
        // zero time.
        prev->flags |= kFadeOutScheduled;
        if (fadeOut) {
            prev->fadeOut = fadeOut;
            // Offsets are signed and relative to the previous segment's end, hence the 64-bit
            // arithmetic on unsigned inputs. With overlap 250, fadeOut 1000 and crossFade 400,
            // mode 0x00 gives -247, mode 0x10 gives 400 - 1000 - 250 = -850, and mode 0x20 gives
            // -1250. Mode 0x30 keeps the offset already stored.
            const std::int64_t overlap = s->overlap;
            std::int64_t offsetMs = prev->fadeOutOffset;
            switch (options & 0x30) {
            case 0x00: offsetMs = 3 - overlap; break;
            case 0x10:
                offsetMs = crossFade ? std::int64_t(crossFade) - fadeOut - overlap : -(std::int64_t(fadeOut) + overlap);
                break;
            case 0x20: offsetMs = -(std::int64_t(fadeOut) + overlap); break;
            default: break;
            }
            // Keeps the fade from starting before time 0: with an end of 800, an offset of -1250
            // becomes -800.
            if (offsetMs < 0 && offsetMs < -std::int64_t(prev->end)) offsetMs = -std::int64_t(prev->end);
            prev->fadeOutOffset = static_cast<std::int32_t>(offsetMs);
            prev->flags = (prev->flags & ~kFadeOutCurveMask) | (options & kFadeOutCurveMask);
        } else {
            prev->fadeOut = 0;
        }
    }
    return s->id;
}

// Swaps the file and timing of a waiting segment while keeping its id and its place in the queue.
// All the refusals come before the first change, so up to that point a false return leaves the
// queue as it was.
bool CSoundATStreamEngine::ReplaceSegment(std::uint32_t id, std::uint64_t file, std::uint64_t offset,
                                          std::uint64_t size, std::uint32_t overlap, std::uint32_t length,
                                          std::uint32_t playFlags, std::uint32_t userWord) {
    AT_LOCK;
    if (!Usable()) return false;
    SSegment* s = Find(id);
    if (!s || s->channel) return false;
    // The previous segment must have at least the overlap plus the margin left to play. With
    // overlap 200 and margin 1000, a remainder of 1100 is refused.
    if (s->prev && ATRemainingOf(s->prev) < overlap + m_margin) return false;
    for (SSegment* later = s->next; later; later = later->next)
        if (later->channel) return false;
    // Everything queued behind the replaced segment is dropped, and those ids are no longer in the
    // queue. The check above has made sure that none of them holds a channel.
    while (SSegment* later = s->next) {
        m_queue.Remove(later);
        FreeRecord(later);
    }
    s->file.Close(nullptr);
    // If the new window cannot be opened, the old one is already closed, so the segment itself
    // goes too. This false return does change the queue.
    if (s->file.OpenWindow(file, offset, size, 1, 4, nullptr) != 0) {
        m_queue.Remove(s);
        FreeRecord(s);
        return false;
    }
    s->overlap = overlap;
    s->end = overlap + length;
    s->playFlags = playFlags;
    s->userWord = userWord;
    s->position = 0;
    s->started = 0;
    return true;
}

// Clamped because both values are unsigned: position 5300 against end 5200 gives 0 instead of
// wrapping to a huge remainder.
std::uint32_t CSoundATStreamEngine::ATRemainingOf(const SSegment* s) {
    return s->end > s->position ? s->end - s->position : 0;
}

bool CSoundATStreamEngine::StopSegment(std::uint32_t id, std::uint32_t fadeMs) {
    AT_LOCK;
    if (!IsRunning()) return false;
    SSegment* s = Find(id);
    if (!s) return false;
    m_queue.Remove(s);
    s->position = s->end = 0;
    if (s->channel) {
        // The fade applies only to a segment that has started; one that holds a channel but has
        // not begun is stopped with a fade of 0.
        const fzsl::SFzslStreamStop stop{0, s->started ? fadeMs : 0, 1};
        fzsl::FzslStreamStop(s->channel->player->GetHandle(), &stop);
        CommitChannels(s->channel, nullptr);
        s->started = 1;
        // Records that the stop has already been sent, in contrast to StopAll, which moves
        // segments to the same list with this cleared.
        s->stopSent = 1;
        m_stopping.PushFront(s);
    } else {
        FreeRecord(s);
    }
    return true;
}

void CSoundATStreamEngine::StopAll() {
    AT_LOCK;
    // Reads the head afresh on each turn, because Remove clears the links of the segment it takes
    // out.
    while (SSegment* s = m_queue.head) {
        m_queue.Remove(s);
        if (s->channel) {
            s->stopSent = 0;
            m_stopping.PushFront(s);
        } else {
            FreeRecord(s);
        }
    }
    // Only channels in m_playingChannels get a stop command here; segments moved to m_stopping
    // above do not, which is why their stopSent is 0.
    for (SChannel* c = m_playingChannels.head; c; c = c->next) {
        CSoundStreamPlayer::Stop(c->player->GetHandle(), 0, 0);
        CommitChannels(c, nullptr);
    }
}

// Does not touch m_queue: the fade reaches the playing channels and the segments already in
// m_stopping. Queued segments that hold a channel get there through StopAll or StopSegment.
void CSoundATStreamEngine::StopAllFade(std::uint32_t fadeMs) {
    AT_LOCK;
    const fzsl::SFzslStreamStop stop{0, fadeMs, 1};
    for (SChannel* c = m_playingChannels.head; c; c = c->next) {
        fzsl::FzslStreamStop(c->player->GetHandle(), &stop);
        CommitChannels(c, nullptr);
    }
    for (SSegment* s = m_stopping.head; s; s = s->next) {
        if (!s->channel) continue;
        fzsl::FzslStreamStop(s->channel->player->GetHandle(), &stop);
        CommitChannels(s->channel, nullptr);
        s->stopSent = 1;
    }
}

// Changes whichever segment is last in the queue and does nothing when it is empty. The flag is
// kept in either case, and a channel that is already attached is told as well.
void CSoundATStreamEngine::SetTailLoop(bool loop) {
    AT_LOCK;
    if (SSegment* s = m_queue.tail) {
        s->flags = loop ? (s->flags | kLoop) : (s->flags & ~kLoop);
        if (s->channel) fzsl::FzslStreamSetLoop(s->channel->player->GetHandle(), loop ? -1 : 0);
    }
}

bool CSoundATStreamEngine::SetSegmentLoop(std::uint32_t id, bool loop) {
    AT_LOCK;
    SSegment* s = Find(id);
    if (!s) return false;
    s->flags = loop ? (s->flags | kLoop) : (s->flags & ~kLoop);
    if (s->channel) fzsl::FzslStreamSetLoop(s->channel->player->GetHandle(), loop ? -1 : 0);
    return true;
}

// Looks only for a free record, so queuing can still fail afterwards, for example while the direct
// channel is out or when the file window does not open.
bool CSoundATStreamEngine::CanQueue() {
    AT_LOCK;
    return m_freeSegments.head != nullptr;
}

// Looks at m_queue alone, so segments in m_stopping may still be fading when this returns true.
bool CSoundATStreamEngine::IsIdle() {
    AT_LOCK;
    return m_queue.head == nullptr;
}

bool CSoundATStreamEngine::HasSegment(std::uint32_t id) {
    AT_LOCK;
    return Find(id) != nullptr;
}

// 0xFFFFFFFF marks an unknown id or an engine that is not running, since 0 is a valid position.
std::uint32_t CSoundATStreamEngine::GetSegmentPosition(std::uint32_t id) {
    AT_LOCK;
    if (!IsRunning()) return 0xFFFFFFFFu;
    SSegment* s = Find(id);
    return s ? s->position : 0xFFFFFFFFu;
}

std::uint32_t CSoundATStreamEngine::GetSegmentUserWord(std::uint32_t id) {
    AT_LOCK;
    SSegment* s = Find(id);
    return s ? s->userWord : 0;
}

// Index 0 is the head of the queue. An index past the tail returns 0, the same value the queue
// calls use for failure.
std::uint32_t CSoundATStreamEngine::GetSegmentIdByIndex(std::uint32_t index) {
    AT_LOCK;
    for (SSegment* s = m_queue.head; s; s = s->next, --index)
        if (index == 0) return s->id;
    return 0;
}

bool CSoundATStreamEngine::GetSegmentStatus(std::uint32_t id, fzsl::SStreamChannelStatus* out) {
    AT_LOCK;
    SSegment* s = Find(id);
    if (!s || !out) return false;
    *out = fzsl::SStreamChannelStatus{};
    if (!s->channel) {
        // With no channel there is no stream to ask, so the status is made up here: 1 once the
        // segment has started, 2 while it has not.
        out->status = s->started ? 1 : 2;
        return true;
    }
    if (fzsl::FzslStreamGetStatus(s->channel->player->GetHandle(), out) != 0) return false;
    // Bit 0x100 is added by the engine to tell a stream that reports 0x8 before its segment has
    // started from one that reports it afterwards.
    if ((out->status & 0x8) && !s->started) out->status |= 0x100;
    return true;
}

std::uint32_t CSoundATStreamEngine::GetSegmentState(std::uint32_t id) {
    fzsl::SStreamChannelStatus status;
    return GetSegmentStatus(id, &status) ? status.status : 0;
}

// Needs the engine lock held by the caller. When two started segments overlap, the one later in
// the queue wins, so status follows the incoming segment.
CSoundATStreamEngine::SSegment* CSoundATStreamEngine::LastStarted() {
    SSegment* last = nullptr;
    for (SSegment* s = m_queue.head; s; s = s->next)
        if (s->started) last = s;
    return last;
}

// The inner scope releases the lock before GetSegmentStatus takes it again. The segment can leave
// the queue in between, so only its id is carried across and the second lookup may return false.
bool CSoundATStreamEngine::GetStatus(fzsl::SStreamChannelStatus* out) {
    std::uint32_t id = 0;
    {
        AT_LOCK;
        if (!Usable() || !out) return false;
        SSegment* s = LastStarted();
        if (!s) return false;
        id = s->id;
    }
    return GetSegmentStatus(id, out);
}

std::uint32_t CSoundATStreamEngine::GetState() {
    fzsl::SStreamChannelStatus status;
    return GetStatus(&status) ? status.status : 0;
}

bool CSoundATStreamEngine::GetSegmentCrossFade(std::uint32_t id, std::uint32_t* offset, std::uint32_t* time,
                                               std::int32_t* curve) {
    AT_LOCK;
    SSegment* s = Find(id);
    if (!s) return false;
    if (offset) *offset = s->startOffset;
    if (time) *time = s->crossFade;
    if (curve) *curve = (s->flags & kCrossFadeIn) ? std::int32_t(CurveMode(s->flags & kCrossFadeCurveMask)) : -1;
    return true;
}

// The start is given on the segment's own timeline: end 5200 with offset -1250 reports 3950. Each
// output pointer may be null, and a curve of -1 means that no fade-out has been scheduled.
bool CSoundATStreamEngine::GetSegmentFadeOut(std::uint32_t id, std::int32_t* start, std::uint32_t* time,
                                             std::int32_t* curve) {
    AT_LOCK;
    SSegment* s = Find(id);
    if (!s) return false;
    if (start) *start = std::int32_t(s->end) + s->fadeOutOffset;
    if (time) *time = s->fadeOut;
    if (curve)
        *curve = (s->flags & kFadeOutScheduled) ? std::int32_t(CurveMode(s->flags & kFadeOutCurveMask)) : -1;
    return true;
}

float CSoundATStreamEngine::GetFirstChannelValue() {
    AT_LOCK;
    fzsl::SStreamChannelStatus status;
    // The count is tested first so that channel 0 is not touched when the engine has no channels.
    if (m_channelCount < 1 || fzsl::FzslStreamGetStatus(m_channels[0].player->GetHandle(), &status) != 0) return 0.0f;
    return status.master;
}

// Compares block addresses. A stopped segment still counts as using its block for as long as it
// stays in m_stopping.
bool CSoundATStreamEngine::IsCacheFree(const void* block) {
    AT_LOCK;
    for (SList<SSegment>* list : {&m_queue, &m_stopping})
        for (SSegment* s = list->head; s; s = s->next)
            if (s->file.GetCache(nullptr) == block) return false;
    return true;
}

// --- channel-wide settings ---

void CSoundATStreamEngine::SetVolume(float forQueue, float forStopping) {
    AT_LOCK;
    m_volume = forQueue;
    for (SSegment* s = m_queue.head; s; s = s->next)
        if (s->channel) s->channel->player->SetVolume(forQueue, 0);
    if (m_direct) m_direct->player->SetVolume(forQueue, 0);
    for (SChannel* c = m_playingChannels.head; c; c = c->next) c->player->SetVolume(forStopping, 0);
    for (SSegment* s = m_stopping.head; s; s = s->next)
        if (s->channel) s->channel->player->SetVolume(forStopping, 0);
}

template <class Apply>
static void ATForEveryChannel(CSoundATStreamEngine::SChannel* channels, std::int32_t count, Apply apply) {
    for (std::int32_t i = 0; i < count; ++i) apply(channels[i].player);
}

void CSoundATStreamEngine::SetPitch(float pitch) {
    AT_LOCK;
    m_pitch = pitch;
    ATForEveryChannel(m_channels, m_channelCount, [&](CSoundStreamPlayer* p) { p->SetPitch(pitch, 0); });
}

void CSoundATStreamEngine::SetFloatParam(float value) {
    AT_LOCK;
    m_floatParam = value;
    ATForEveryChannel(m_channels, m_channelCount, [&](CSoundStreamPlayer* p) { p->SetFloatParam(value); });
}

void CSoundATStreamEngine::SetLowPass(std::uint32_t hz) {
    AT_LOCK;
    m_lowPass = hz;
    ATForEveryChannel(m_channels, m_channelCount, [&](CSoundStreamPlayer* p) { p->SetLowPass(hz); });
}

bool CSoundATStreamEngine::SetOutputVolume(std::uint32_t output, float level) {
    if (output > 5) return false;
    AT_LOCK;
    ATForEveryChannel(m_channels, m_channelCount, [&](CSoundStreamPlayer* p) { p->SetOutputVolume(output, level, 0); });
    return true;
}

void CSoundATStreamEngine::SetOutputVolumes(const float levels[6]) {
    AT_LOCK;
    ATForEveryChannel(m_channels, m_channelCount, [&](CSoundStreamPlayer* p) { p->SetOutputVolumes(levels, 0); });
}

void CSoundATStreamEngine::SetMasterVolume(float level, std::uint32_t fadeMs) {
    AT_LOCK;
    ATForEveryChannel(m_channels, m_channelCount, [&](CSoundStreamPlayer* p) { p->SetMasterVolume(level, fadeMs); });
}

void CSoundATStreamEngine::SetStartFlag(std::uint8_t flag) {
    AT_LOCK;
    m_startFlag = flag;
}

// Values below 100 are refused and leave the old margin in force; ReplaceSegment uses the margin
// to decide whether a swap still comes in time.
bool CSoundATStreamEngine::SetMargin(std::uint32_t ms) {
    if (ms < 100) return false;
    AT_LOCK;
    m_margin = ms;
    return true;
}

void CSoundATStreamEngine::HoldAll() {
    AT_LOCK;
    ATForEveryChannel(m_channels, m_channelCount, [](CSoundStreamPlayer* p) { fzsl::FzslStreamHold(p->GetHandle()); });
}

void CSoundATStreamEngine::ReleaseHoldAll(std::int32_t count) {
    AT_LOCK;
    ATForEveryChannel(m_channels, m_channelCount,
                      [&](CSoundStreamPlayer* p) { fzsl::FzslStreamReleaseHold(p->GetHandle(), count); });
}

// Pauses do not nest: after two calls, one ResumeAll is enough. HoldAll differs in passing each
// call on to the library.
void CSoundATStreamEngine::PauseAll() {
    AT_LOCK;
    if (m_paused) return;
    m_paused = 1;
    ATForEveryChannel(m_channels, m_channelCount, [](CSoundStreamPlayer* p) { p->Pause(0); });
}

void CSoundATStreamEngine::ResumeAll() {
    AT_LOCK;
    if (!m_paused) return;
    m_paused = 0;
    ATForEveryChannel(m_channels, m_channelCount, [](CSoundStreamPlayer* p) { p->Resume(0); });
}

float CSoundATStreamEngine::GetVolume() {
    AT_LOCK;
    return m_volume;
}
float CSoundATStreamEngine::GetPitch() {
    AT_LOCK;
    return m_pitch;
}
float CSoundATStreamEngine::GetFloatParam() {
    AT_LOCK;
    return m_floatParam;
}
std::uint32_t CSoundATStreamEngine::GetLowPass() {
    AT_LOCK;
    return m_lowPass;
}
std::uint32_t CSoundATStreamEngine::GetMargin() {
    AT_LOCK;
    return m_margin;
}

// --- the direct channel ---

CSoundStreamPlayer* CSoundATStreamEngine::AcquireChannel() {
    AT_LOCK;
    if (!IsRunning() || m_direct) return nullptr;
    SChannel* c = m_freeChannels.head;
    // Differing mode words keep the direct player on channel 0.
    if (m_modeA != m_modeB) {
        // Other free channels do not help here: if channel 0 is not on the free list, the result
        // is null.
        c = nullptr;
        for (SChannel* f = m_freeChannels.head; f; f = f->next)
            if (f == &m_channels[0]) c = f;
    }
    if (!c) return nullptr;
    m_freeChannels.Remove(c);
    m_direct = c;
    return c->player;
}

void CSoundATStreamEngine::ReturnChannel(bool toPlaying, CSoundStreamset* set) {
    AT_LOCK;
    SChannel* c = m_direct;
    if (!c) return;
    m_direct = nullptr;
    if (toPlaying) {
        // The reference is taken for the set stored with the playing channel. When the channel
        // goes to the free list instead, the set argument is ignored.
        if (set) AddRefLocked(set);
        c->set = set;
        m_playingChannels.PushBack(c);
    } else {
        m_freeChannels.PushBack(c);
    }
}

// Gathers the slot bits first so that all the channels concerned go into one device update. With a
// direct channel out, only that channel is included; an empty mask skips the call.
void CSoundATStreamEngine::Commit() {
    AT_LOCK;
    std::uint32_t mask = 0;
    if (m_direct) {
        mask = ATSlotBitOf(m_direct->player);
    } else {
        for (SSegment* s = m_queue.head; s; s = s->next)
            if (s->channel) mask |= ATSlotBitOf(s->channel->player);
    }
    if (mask) fzsl::FzslDeviceUpdate(m_device->GetLibraryDevice(), mask);
}

std::uint32_t CSoundATStreamEngine::ATSlotBitOf(CSoundStreamPlayer* player) {
    const std::int32_t slot = fzsl::FzslStreamGetDeviceSlot(player->GetHandle());
    // Slots 0 to 7 map to bits 8 to 15, so slot 2 gives 0x400. Any other slot number, negative
    // ones included, adds nothing to the mask.
    return slot >= 0 && slot < 8 ? 0x100u << slot : 0;
}

#undef AT_LOCK

} // namespace fzgl
