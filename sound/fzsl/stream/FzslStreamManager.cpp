/*
 * Collects the calls made on one stream into a single command under the request lock and hands it
 * to the channel when the device runs the second update phase. Later calls overwrite or merge with
 * what is still waiting, so the channel sees the net result and not each call. While a start
 * waits, immediate settings travel inside it and faded ones stay beside it. Mute, holds and status
 * queries go straight to the channel. Where both locks are needed, the request lock is taken
 * before the config lock, and neither is held while registering with the device.
 */
#include "sound/fzsl/stream/FzslStreamManager.h"

#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/device/FzslStrFile.h"
#include "sound/fzsl/stream/FzslStreamRequest.h"

#include <algorithm>
#include <limits>

namespace fzsl {

namespace {
// Answered when a hold count would overflow or when there is no hold to release.
constexpr std::int32_t kManagerHoldRefused = -4;
constexpr std::uint32_t kManagerMaxFade = 30000;

// NaN fails both comparisons, so it is refused along with values out of range.
bool ManagerIn(float v, float lo, float hi) { return v >= lo && v <= hi; }

// Each channel below 6, named once, its volume 0..1.
bool ManagerPairsValid(std::uint32_t count, const SStreamChannelPair* pairs) {
    if (count == 0) return true;
    if (!pairs || count > SStreamCommand::kMaxPairs) return false;
    std::uint32_t seen = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Masking the shift count keeps the shift defined for a wild channel number, which the
        // next line then refuses. Channel 2 gives bit 4; a second pair for channel 2 finds that
        // bit in seen and fails the list.
        const std::uint32_t bit = 1u << (pairs[i].channel & 31);
        if (pairs[i].channel >= 6 || (seen & bit) || !ManagerIn(pairs[i].volume, 0.0f, 1.0f)) return false;
        seen |= bit;
    }
    return true;
}

// The start's pair for a channel, or null.
SStreamChannelPair* ManagerFindPair(SStreamCommand& c, std::uint32_t channel) {
    for (std::uint32_t i = 0; i < c.start.pairCount; ++i)
        if (c.start.pairs[i].channel == channel) return &c.start.pairs[i];
    return nullptr;
}
} // namespace

CFzslStreamManager::CFzslStreamManager(CFzslDeviceCore* device) : m_device(device), m_channel(device) {
    // Both locks must be initialized before any call, since even Destroy takes them.
    m_requestLock.Initialize();
    m_configLock.Initialize();
}

CFzslStreamManager::~CFzslStreamManager() {
    // Destroy uses both locks, so they can be deleted only after it returns.
    Destroy();
    m_configLock.Delete();
    m_requestLock.Delete();
}

// Gives back the file user that Play added. The reference counts only while kStart is set, so this
// has to run before that flag is cleared. The caller holds the request lock.
void CFzslStreamManager::DropPendingStart() {
    if (StartPending() && m_command.start.source) m_command.start.source->RemoveUser();
    m_command.start.source = nullptr;
}

// Forgets the command without releasing the file: after a successful Post the reference belongs to
// the channel. Where the start is being thrown away instead, DropPendingStart goes first. The
// masks are cleared with the flags, so old channel or filter entries do not come back with the
// next change.
void CFzslStreamManager::ClearPosted() {
    m_command.flags = 0;
    m_command.start.source = nullptr;
    m_command.channelVolumes.mask = 0;
    m_command.filters.mask = 0;
}

// Starts the channel, registers with the device, then records the slot. The locks are released in
// between and taken again, and a failure at either stage shuts the channel down and returns that
// stage's error.
std::int32_t CFzslStreamManager::Create(const SStreamChannelConfig& config) {
    {
        plat::Lock request(m_requestLock);
        plat::Lock configGuard(m_configLock);
        if (!m_device) return kFzslBadArgument;
        std::int32_t r = m_channel.Start(config);
        if (r != 0) {
            DropPendingStart();
            ClearPosted();
            m_channel.Shutdown();
            return r;
        }
        ClearPosted();
        m_holdCount = 0;
    }
    // The device's main lock comes before this manager's locks (its update takes them
    // under it), so registration happens outside them.
    const std::int32_t r = m_device->RegisterStream(this);
    plat::Lock request(m_requestLock);
    plat::Lock configGuard(m_configLock);
    // A negative result is an error; zero and above is the slot number.
    if (r < 0) {
        ClearPosted();
        m_channel.Shutdown();
        return r;
    }
    m_deviceSlot = r;
    m_channel.OnSlotAssigned();
    return 0;
}

// The slot is read under the lock but the unregistering happens outside it, in keeping with the
// lock order described in Create. With no slot the device is not called, so a second Destroy does
// not unregister again.
std::int32_t CFzslStreamManager::Destroy() {
    std::int32_t slot = -1;
    {
        plat::Lock request(m_requestLock);
        slot = m_deviceSlot;
    }
    if (slot >= 0 && m_device) m_device->UnregisterStream(this);
    {
        plat::Lock request(m_requestLock);
        plat::Lock configGuard(m_configLock);
        m_deviceSlot = -1;
        DropPendingStart();
        ClearPosted();
    }
    m_channel.Shutdown();
    return 0;
}

// Queues a filter for one of the two filter places, replacing what waited there. The index is not
// checked here; callers pass 0 for low-pass and 1 for high-pass and hold the request lock.
void CFzslStreamManager::SetPassFilter(std::uint32_t index, std::uint32_t type, std::uint32_t hz) {
    m_command.filters.params[index] = FzslStreamPassFilter(type, hz);
    m_command.filters.mask |= 1u << index;
    m_command.flags |= SStreamCommand::kFilters;
}

std::int32_t CFzslStreamManager::Play(CFzslStrFile* file, std::uint32_t openArgument, const SStreamPlayRecord& s) {
    using C = SStreamCommand;
    if (!file || s.fadeInMs > kManagerMaxFade) return kFzslBadArgument;
    // Volume, pitch, send level and low-pass are checked only if their flag says they are given;
    // the fade and the pair list are checked regardless. All checks come before the lock and
    // before AddUser, so a refused call changes nothing.
    if (((s.flags & C::kInitialVolume) && !ManagerIn(s.volume, 0.0f, 1.0f)) ||
        ((s.flags & C::kInitialPitch) && !ManagerIn(s.pitch, -2.0f, 1.0f)) ||
        ((s.flags & C::kInitialSendLevel) && !ManagerIn(s.floatParam, 0.0f, 1.0f)) ||
        ((s.flags & kLowPassGiven) && s.lowPassHz > 24000) || !ManagerPairsValid(s.pairCount, s.pairs))
        return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    // The new reference first: when the pending start names the same file as its only
    // user, dropping the old one first could close the file under us.
    file->AddUser();
    DropPendingStart();
    C& c = m_command;
    c.start.source = file;
    c.start.argument = openArgument;
    c.start.flags = s.flags;
    c.start.route = static_cast<std::uint8_t>(s.route);
    c.start.position = s.position;
    c.start.fadeInMs = s.fadeInMs;
    c.start.fadeInCurve = s.fadeInCurve;
    c.start.volume = s.volume;
    c.start.pitch = s.pitch;
    c.start.sendLevel = s.floatParam;
    c.start.lowPassHz = s.lowPassHz;
    c.start.loopCount = static_cast<std::uint32_t>(s.loopCount);
    c.start.pairCount = s.pairCount;
    for (std::uint32_t i = 0; i < s.pairCount; ++i) c.start.pairs[i] = s.pairs[i];
    // A new start replaces a waiting matrix, stop, pause or resume. Calls made after Play set
    // their flags again and so apply to the new sound. Filters, loop count, master volume and
    // fades that were already waiting stay in the command.
    c.flags = (c.flags | C::kStart) & ~(C::kMatrix | C::kStop | C::kPause | C::kResume);
    FoldIntoStart();
    return kFzslOk;
}

void CFzslStreamManager::FoldIntoStart() {
    using C = SStreamCommand;
    C& c = m_command;
    if ((c.flags & C::kStreamVolume) && c.stream.fadeMs == 0) {
        if (!(c.start.flags & C::kInitialVolume)) {
            c.start.volume = c.stream.value;
            c.start.flags |= C::kInitialVolume;
        }
        c.flags &= ~C::kStreamVolume;
    }
    if ((c.flags & C::kPitch) && c.pitch.fadeMs == 0) {
        if (!(c.start.flags & C::kInitialPitch)) {
            c.start.pitch = c.pitch.value;
            c.start.flags |= C::kInitialPitch;
        }
        c.flags &= ~C::kPitch;
    }
    if (c.flags & C::kChannelVolumes) {
        for (std::uint32_t i = 0; i < 6; ++i) {
            // Channels are judged one by one: a fading channel keeps its mask bit, while an
            // immediate one moves into the pair list unless the start already names it.
            if (!(c.channelVolumes.mask & (1u << i)) || c.channelVolumes.fadeMs[i] != 0) continue;
            if (!ManagerFindPair(c, i) && c.start.pairCount < C::kMaxPairs)
                c.start.pairs[c.start.pairCount++] = {i, c.channelVolumes.values[i]};
            c.channelVolumes.mask &= ~(1u << i);
        }
        // The flag has to stay while at least one fading channel is left in the mask.
        if (c.channelVolumes.mask == 0) c.flags &= ~C::kChannelVolumes;
    }
    // The send level has no fade, so it is folded without a fade check.
    if (c.flags & C::kSendLevel) {
        if (!(c.start.flags & C::kInitialSendLevel)) {
            c.start.sendLevel = c.sendLevel;
            c.start.flags |= C::kInitialSendLevel;
        }
        c.flags &= ~C::kSendLevel;
    }
    // The start's low-pass becomes an ordinary filter in place 0 and overrides one queued there
    // earlier. The bit is removed so that it is not turned into a filter twice.
    if (c.start.flags & kLowPassGiven) {
        c.start.flags &= ~kLowPassGiven;
        SetPassFilter(0, 1, c.start.lowPassHz);
    }
}

std::int32_t CFzslStreamManager::PlaySimple(CFzslStrFile* file, std::uint32_t openArgument, bool loop,
                                            std::uint32_t fadeInMs, std::uint32_t curve) {
    SStreamPlayRecord s;
    // Bits 5 and 6: the float parameter and the low-pass count as given, both with the record's
    // default of 0. Bit 3 is not set, so the 1.0 below is not an explicit volume, and an immediate
    // SetVolume made before this call still decides the starting volume.
    s.flags = 0x60;
    s.volume = 1.0f;
    s.loopCount = loop ? -1 : 0;
    s.fadeInMs = fadeInMs;
    s.fadeInCurve = curve;
    return Play(file, openArgument, s);
}

// The reverse of FoldIntoStart, used when a waiting start is cancelled: its initial values become
// immediate changes again, so settings made by the caller are not lost with it. After
// SetVolume(0.5, 0), Play and Stop, the command holds a stream volume of 0.5 with no fade. A
// change already queued on its own is kept in preference to the start's value.
void CFzslStreamManager::UnfoldStart() {
    using C = SStreamCommand;
    C& c = m_command;
    if ((c.start.flags & C::kInitialVolume) && !(c.flags & C::kStreamVolume)) {
        c.stream = {c.start.volume, 0};
        c.flags |= C::kStreamVolume;
    }
    if ((c.start.flags & C::kInitialPitch) && !(c.flags & C::kPitch)) {
        c.pitch = {c.start.pitch, 0};
        c.flags |= C::kPitch;
    }
    if ((c.start.flags & C::kInitialSendLevel) && !(c.flags & C::kSendLevel)) {
        c.sendLevel = c.start.sendLevel;
        c.flags |= C::kSendLevel;
    }
    for (std::uint32_t i = 0; i < c.start.pairCount; ++i) {
        const SStreamChannelPair& p = c.start.pairs[i];
        if (p.channel >= 6 || (c.channelVolumes.mask & (1u << p.channel))) continue;
        c.channelVolumes.values[p.channel] = p.volume;
        c.channelVolumes.fadeMs[p.channel] = 0;
        c.channelVolumes.mask |= 1u << p.channel;
        c.flags |= C::kChannelVolumes;
    }
    // The pairs now live in the channel volumes; leaving them here would keep them in two places.
    c.start.pairCount = 0;
}

std::int32_t CFzslStreamManager::Stop(std::uint32_t mode, std::uint32_t fadeMs, std::uint32_t curve) {
    using C = SStreamCommand;
    if (fadeMs > kManagerMaxFade) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    C& c = m_command;
    // A start that was not posted yet is cancelled outright. The file is released while kStart is
    // still set, then the settings are rescued, then the flag goes. The stop itself is still sent,
    // without a fade, for whatever the channel is already playing.
    if (StartPending()) {
        DropPendingStart();
        UnfoldStart();
        c.flags &= ~C::kStart;
        fadeMs = 0;
        curve = 0;
    } else if (fadeMs != 0 && (c.flags & C::kStop)) {
        // Two faded stops meet, and the low two bits of the mode choose. 1 keeps the longer fade,
        // 2 the shorter, 3 the waiting one, and 0 takes the new one. With 500 waiting and 200
        // asked for, mode 1 keeps 500 and mode 2 takes 200. A waiting stop without a fade is never
        // softened, and a new stop without a fade skips this choice and replaces the waiting one.
        const std::uint32_t pendingFade = c.stop.fadeMs;
        if (pendingFade == 0) return kFzslOk;
        switch (mode & 3) {
        case 1:
            if (pendingFade > fadeMs) return kFzslOk;
            break;
        case 2:
            if (pendingFade < fadeMs) return kFzslOk;
            break;
        case 3: return kFzslOk;
        default: break;
        }
    }
    c.stop = {mode, fadeMs, curve};
    c.flags |= C::kStop;
    return kFzslOk;
}

std::int32_t CFzslStreamManager::Pause(std::uint32_t fadeMs) {
    if (fadeMs > kManagerMaxFade) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    m_command.pauseFadeMs = fadeMs;
    // Pause and resume exclude each other in the command; the later call wins.
    m_command.flags = (m_command.flags | SStreamCommand::kPause) & ~SStreamCommand::kResume;
    // Only an immediate pause makes a waiting start begin paused; a faded one stays a separate
    // change.
    if (fadeMs == 0) m_command.start.flags |= SStreamCommand::kStartPaused;
    return kFzslOk;
}

std::int32_t CFzslStreamManager::Resume(std::uint32_t fadeMs) {
    if (fadeMs > kManagerMaxFade) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    m_command.resumeFadeMs = fadeMs;
    m_command.flags = (m_command.flags | SStreamCommand::kResume) & ~SStreamCommand::kPause;
    if (fadeMs == 0) m_command.start.flags &= ~SStreamCommand::kStartPaused;
    return kFzslOk;
}

std::int32_t CFzslStreamManager::SetMasterVolume(float value, std::uint32_t fadeMs) {
    if (!ManagerIn(value, 0.0f, 1.0f) || fadeMs > kManagerMaxFade) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    m_command.master = {value, fadeMs};
    m_command.flags |= SStreamCommand::kMasterVolume;
    return kFzslOk;
}

std::int32_t CFzslStreamManager::SetVolume(float value, std::uint32_t fadeMs) {
    if (!ManagerIn(value, 0.0f, 1.0f) || fadeMs > kManagerMaxFade) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    m_command.stream = {value, fadeMs};
    // Only an immediate value reaches the start; a fade must leave the volume from which the start
    // begins alone.
    m_command.start.volume = fadeMs == 0 ? value : m_command.start.volume;
    // A pending start begins at this volume rather than changing it after its start.
    if (fadeMs == 0 && StartPending())
        m_command.start.flags |= SStreamCommand::kInitialVolume;
    else
        m_command.flags |= SStreamCommand::kStreamVolume;
    return kFzslOk;
}

std::int32_t CFzslStreamManager::SetPitch(float value, std::uint32_t fadeMs) {
    if (!ManagerIn(value, -2.0f, 1.0f) || fadeMs > kManagerMaxFade) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    m_command.pitch = {value, fadeMs};
    m_command.start.pitch = fadeMs == 0 ? value : m_command.start.pitch;
    if (fadeMs == 0 && StartPending())
        m_command.start.flags |= SStreamCommand::kInitialPitch;
    else
        m_command.flags |= SStreamCommand::kPitch;
    return kFzslOk;
}

std::int32_t CFzslStreamManager::SetFloatParam(float value) {
    if (!ManagerIn(value, 0.0f, 1.0f)) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    // Written to both places so that a waiting start and the separate change carry the same level.
    m_command.sendLevel = m_command.start.sendLevel = value;
    m_command.flags |= SStreamCommand::kSendLevel;
    return kFzslOk;
}

std::int32_t CFzslStreamManager::SetLoop(std::int32_t count) {
    plat::Lock guard(m_requestLock);
    // The count belongs to the waiting start if there is one, otherwise to the sound already in
    // the channel. A count of -1 is stored as the largest unsigned value.
    if (StartPending()) {
        m_command.start.loopCount = static_cast<std::uint32_t>(count);
    } else {
        m_command.loopCount = static_cast<std::uint32_t>(count);
        m_command.flags |= SStreamCommand::kLoopCount;
    }
    return kFzslOk;
}

std::int32_t CFzslStreamManager::SetOutputVolumes(std::uint32_t count, const SStreamChannelPair* pairs,
                                                  std::uint32_t fadeMs) {
    if (fadeMs > kManagerMaxFade || !pairs) return kFzslBadArgument;
    // The whole list is checked before anything is written, so a bad entry leaves the command
    // untouched. Unlike the pairs of Play, a channel may be named twice; the last entry wins.
    for (std::uint32_t i = 0; i < count; ++i)
        if (pairs[i].channel >= 6 || !ManagerIn(pairs[i].volume, 0.0f, 1.0f)) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    SStreamCommand& c = m_command;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t ch = pairs[i].channel;
        c.channelVolumes.mask |= 1u << ch;
        c.channelVolumes.values[ch] = pairs[i].volume;
        c.channelVolumes.fadeMs[ch] = fadeMs;
        // An immediate volume also goes into the waiting start, updating its pair for the channel
        // or adding one.
        if (fadeMs != 0 || !StartPending()) continue;
        if (SStreamChannelPair* p = ManagerFindPair(c, ch))
            p->volume = pairs[i].volume;
        else if (c.start.pairCount < SStreamCommand::kMaxPairs)
            c.start.pairs[c.start.pairCount++] = pairs[i];
    }
    c.flags |= SStreamCommand::kChannelVolumes;
    return kFzslOk;
}

std::int32_t CFzslStreamManager::SetOutputMatrix(std::uint32_t sources, std::uint32_t destinations,
                                                 const float* levels) {
    if (sources < 2 || sources > 8 || destinations < 2 || destinations > 8 || !levels) return kFzslBadArgument;
    for (std::uint32_t i = 0; i < sources * destinations; ++i)
        if (!ManagerIn(levels[i], 0.0f, 1.0f)) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    // Clearing first removes levels left by an earlier, larger matrix.
    std::fill(std::begin(m_command.matrix), std::end(m_command.matrix), 0.0f);
    // The caller's rows are as wide as the source count, while the stored rows are always 8 wide.
    // With 2 sources, levels[2] is destination 1, source 0, and lands in matrix[8].
    for (std::uint32_t d = 0; d < destinations; ++d)
        for (std::uint32_t s = 0; s < sources; ++s) m_command.matrix[d * 8 + s] = levels[d * sources + s];
    m_command.flags |= SStreamCommand::kMatrix;
    return kFzslOk;
}

std::int32_t CFzslStreamManager::SetFilter(std::uint32_t index, const SFzslFilterParams& description) {
    if (index >= 2 || !FzslFilterParamsValid(description)) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    m_command.filters.params[index] = description;
    m_command.filters.mask |= 1u << index;
    m_command.flags |= SStreamCommand::kFilters;
    return kFzslOk;
}

std::int32_t CFzslStreamManager::SetFilters(std::uint32_t count, const SFzslFilterParams* descriptions) {
    if (count > 2 || !descriptions) return kFzslBadArgument;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!FzslFilterParamsValid(descriptions[i])) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    for (std::uint32_t i = 0; i < count; ++i) {
        m_command.filters.params[i] = descriptions[i];
        m_command.filters.mask |= 1u << i;
    }
    // An empty list is accepted and queues nothing, though the pointer must still be non-null. A
    // list of one leaves a filter waiting in place 1 as it is.
    if (count) m_command.flags |= SStreamCommand::kFilters;
    return kFzslOk;
}

std::int32_t CFzslStreamManager::SetLowPass(std::uint32_t hz) {
    if (hz > 24000) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    SetPassFilter(0, 1, hz);
    return kFzslOk;
}

std::int32_t CFzslStreamManager::SetHighPass(std::uint32_t hz) {
    if (hz > 24000) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    SetPassFilter(1, 2, hz);
    return kFzslOk;
}

std::int32_t CFzslStreamManager::SetMute(bool on) { return m_channel.SetMuted(on); }

std::int32_t CFzslStreamManager::Hold() {
    plat::Lock request(m_requestLock);
    plat::Lock configGuard(m_configLock);
    // Refusing at the maximum keeps the count from wrapping to 0, which would look like no hold at
    // all.
    if (m_holdCount == std::numeric_limits<std::uint32_t>::max()) return kManagerHoldRefused;
    // Only the first hold reaches the channel; nested ones are just counted.
    return ++m_holdCount == 1 ? m_channel.OnHold() : kFzslOk;
}

std::int32_t CFzslStreamManager::ReleaseHold(std::int32_t step) {
    plat::Lock request(m_requestLock);
    plat::Lock configGuard(m_configLock);
    // A negative step drops all holds at once and tells the channel only if there were some. Any
    // other step takes off exactly one, whatever its size: with three holds, a step of 5 leaves
    // two.
    if (step < 0) {
        const std::uint32_t was = m_holdCount;
        m_holdCount = 0;
        return was ? m_channel.OnRelease() : kFzslOk;
    }
    if (m_holdCount == 0) return kManagerHoldRefused;
    return --m_holdCount == 0 ? m_channel.OnRelease() : kFzslOk;
}

std::uint32_t CFzslStreamManager::GetState() {
    plat::Lock guard(m_requestLock);
    std::uint32_t word = m_channel.GetStatusWord();
    // The channel does not know of a start still waiting here, so its bits are added to the word:
    // 3, or 11 (3 plus 8) when it will begin paused.
    if (StartPending()) word |= (m_command.start.flags & SStreamCommand::kStartPaused) ? 11u : 3u;
    return word;
}

std::int32_t CFzslStreamManager::GetStatus(SStreamChannelStatus* out) {
    if (!out) return kFzslBadArgument;
    plat::Lock guard(m_requestLock);
    const std::int32_t r = m_channel.GetStatus(out, nullptr);
    if (r == 0 && StartPending()) out->status |= (m_command.start.flags & SStreamCommand::kStartPaused) ? 11u : 3u;
    if (r == 0) out->startPosition = -1;
    return r;
}

std::int32_t CFzslStreamManager::GetFileInfo(CFzslStrFile* file, std::uint32_t argument, SStreamInfo* out) {
    return m_channel.ProbeSource(file, argument, out);
}

void CFzslStreamManager::UpdateSecondPhase() {
    plat::Lock guard(m_requestLock);
    if (m_command.flags == 0) return;
    // The channel takes over the start's file reference once posted; a full mailbox
    // keeps the whole command for the next update.
    if (m_channel.Post(m_command, nullptr, false) == 0) ClearPosted();
}

// Returns a copy taken under the lock. No file user is added for it, so its source pointer must
// not be relied on to keep the file open.
SStreamCommand CFzslStreamManager::PendingCommand() {
    plat::Lock guard(m_requestLock);
    return m_command;
}

} // namespace fzsl
