/*
 * Plays voices from two packed archives on a small set of channels, each with one buffer that
 * holds a whole voice. Prepare reads a voice into a channel's buffer, at once or through the
 * background-read thread, and SetRequest or SetRequestAt stores how it shall sound. Update, run
 * once per step, collects the finished read, starts the voice, carries out pause requests and
 * frees the channel at the end. The channels share one read record (m_readFile and its neighbours)
 * and one cancel flag, so a second background read has to wait for the first. Initialize and
 * OpenArchives must both have succeeded before a voice can be prepared.
 */
#include "game/sound/VoiceManager.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundSettings.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "sound/SoundDevice.h"
#include "sound/SoundStreamPlayer.h"
#include "sound/SoundStreamset.h"
#include "sound/fzsl/stream/FzslStream.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

CVoiceManager* g_voiceManager = nullptr;

constexpr float kVoiceGainScale = 0.795f;
constexpr std::uint32_t kVoiceKindPlain = 4;
constexpr std::uint32_t kVoiceKindLongFade = 6;
// Commit-and-look rounds a synchronous load waits for the library to let a buffer go.
constexpr std::uint32_t kVoiceBufferWaitRounds = 500;

// The background read hands its result over through these: the job runs on the
// background-read thread while the main thread only looks once the scheduler says
// the job is done.
std::atomic<bool> g_voiceReadFailed{false};

// Stores the low byte first whatever the machine's own byte order, so 28 becomes 1C 00 00 00.
void VoiceWriteWord(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
    at[2] = static_cast<std::uint8_t>(value >> 16);
    at[3] = static_cast<std::uint8_t>(value >> 24);
}

// Looked up afresh at each use and null without a sound manager, so callers test it before
// touching the player.
fzgl::CSoundInMemoryStreamPlayer* VoicePlayer() {
    CSoundManager* sound = GetSoundManager();
    return sound ? sound->GetVoicePlayer() : nullptr;
}

std::uint32_t VoiceMask(std::uint32_t channel) { return 1u << channel; }

// A headless run's pictures are fixed by its step count: there a voice is read on the
// stepping thread as it is asked for (the next step starts it) rather than whenever the
// background-read thread gets to it, and it ends by its play time against its own length
// rather than when the mixer's threads reach its end.
bool VoicesByStep() { return CMain::Instance()->IsFixedFrameStep(); }

// The voice's length in sixtieths, rounded up; 0 when its stream does not say.
std::uint32_t StreamLengthSixtieths(fzgl::CSoundStreamset* set) {
    fzsl::SStreamInfo info{};
    if (set == nullptr || fzsl::FzslStreamGetFileInfo(set->GetStreamFile(), 0, &info) != 0 || info.sampleRate == 0)
        return 0;
    const std::uint64_t sixtieths = (std::uint64_t{info.totalFrames} * 60u + info.sampleRate - 1u) / info.sampleRate;
    return sixtieths > CVoiceManager::kPlayTimeLimit ? CVoiceManager::kPlayTimeLimit
                                                     : static_cast<std::uint32_t>(sixtieths);
}

} // namespace

CVoiceManager* GetVoiceManager() { return g_voiceManager; }

CVoiceManager::CVoiceManager() {
    for (VoiceChannel& c : m_channels) {
        c.buffer = nullptr;
        c.header = nullptr;
        c.set = nullptr;
        c.size = kBufferBytes;
        ResetChannel(c);
    }
}

CVoiceManager::~CVoiceManager() { Terminate(); }

// Answers the existing manager if there is one, and null without a sound device or memory. The new
// object has no buffers yet; Initialize allocates them.
CVoiceManager* CVoiceManager::CreateObject() {
    if (g_voiceManager || !fzgl::CSoundDevice::Get(0)) return g_voiceManager;
    g_voiceManager = new (std::nothrow) CVoiceManager();
    return g_voiceManager;
}

// The pointer is cleared after the delete, because a read still running finds the manager through
// it and the destructor's Terminate waits for that read.
void CVoiceManager::DestroyObject() {
    delete g_voiceManager;
    g_voiceManager = nullptr;
}

void CVoiceManager::ResetChannel(VoiceChannel& c) {
    c.id = kNoVoice;
    c.volume = 1.0f;
    c.value = 0.0f;
    c.flagByte = 0;
    c.flags = 0;
    c.playTime = 0;
    c.pan = 0.0f;
    c.position = Vector4{0, 0, 0, 0};
    c.velocity = Vector4{0, 0, 0, 0};
    c.length = 0;
}

// Gives each channel a header, a buffer and a streamset that is tied to that buffer for good:
// later voices are read into the same memory and played through the same set. If an allocation
// fails, the channels from there on have no set and Prepare refuses them.
void CVoiceManager::Initialize() {
    fzgl::CSoundDevice* device = fzgl::CSoundDevice::Get(0);
    if (!device || m_initialized) return;
    // Set before the allocations, so that Terminate also gives back what a half-finished
    // Initialize obtained.
    m_initialized = true;
    fzgl::IMemoryAllocator* allocator = device->GetAllocator();
    for (VoiceChannel& c : m_channels) {
        ResetChannel(c);
        c.header = static_cast<std::uint8_t*>(allocator->Alloc(28, fzgl::S_ALLOC_INFO{44, 0, 0}));
        if (!c.header) break;
        std::memcpy(c.header, "_L1G0000", 8);
        VoiceWriteWord(c.header + 8, 28);
        VoiceWriteWord(c.header + 12, 28);
        VoiceWriteWord(c.header + 16, 0);
        VoiceWriteWord(c.header + 20, 1);
        VoiceWriteWord(c.header + 24, 0);
        c.buffer = static_cast<std::uint8_t*>(allocator->Alloc(kBufferBytes, fzgl::S_ALLOC_INFO{44, 0, 0}));
        if (!c.buffer) break;
        c.size = kBufferBytes;
        fzgl::CByteArrayInputStream stream;
        stream.Attach(c.header, 0, 28);
        c.set = device->CreateStreamsetFromMemory(&stream, c.buffer, kBufferBytes, nullptr);
        if (!c.set) break;
    }
    m_readFile = kNoReadFile;
    m_readBuffer = nullptr;
    m_readIndex = m_readSize = 0;
    m_cancel = m_readWaiting = 0;
    m_backgroundLoading = 1;
    m_minDistance = 400.0f;
    m_maxDistance = 10000.0f;
    m_voiceVolume = 1.0f;
}

// Set 1 is opened first, and a failure there leaves set 0 unopened. While the current archive is
// not loaded its count is 0, so every voice id is refused.
bool CVoiceManager::OpenArchives() {
    if (!m_set1Archive.LoadIndex(0, kSet1Archive, nullptr)) return false;
    return m_set0Archive.LoadIndex(0, kSet0Archive, nullptr);
}

// Takes the channels down in a fixed order: end the read, stop the player, wait for the library,
// release the set, then free the memory. It does nothing when Initialize has not run, so calling
// it again from the destructor is harmless.
void CVoiceManager::Terminate() {
    if (!m_initialized) return;
    // A read in flight writes into a channel buffer: let it end first.
    CBackReadScheduler::RemoveRequestAndWait(&CVoiceManager::ReadPendingVoice);
    fzgl::CSoundDevice* device = fzgl::CSoundDevice::Get(0);
    fzgl::IMemoryAllocator* allocator = device ? device->GetAllocator() : nullptr;
    for (std::uint32_t i = 0; i < kChannels; ++i) {
        VoiceChannel& c = m_channels[i];
        if (fzgl::CSoundInMemoryStreamPlayer* player = VoicePlayer()) player->Stop(VoiceMask(i), 0, 0);
        // The library may still read the buffer: it is left behind rather than freed
        // under it.
        const bool free = WaitBufferFree(c);
        if (c.set) fzgl::ReleaseRefLocked(c.set);
        c.set = nullptr;
        if (allocator && free) {
            if (c.buffer) allocator->Free(c.buffer);
            if (c.header) allocator->Free(c.header);
        }
        c.buffer = nullptr;
        c.header = nullptr;
        ResetChannel(c);
    }
    m_set1Archive.Release();
    m_set0Archive.Release();
    m_readFile = kNoReadFile;
    m_initialized = false;
}

// Answers whether the library has let go of the channel's buffer, waiting 500 rounds of 1 ms,
// roughly half a second, before giving up. A channel without a set has no reader and counts as
// free.
bool CVoiceManager::WaitBufferFree(VoiceChannel& c) {
    if (!c.set) return true;
    for (std::uint32_t round = 0; round < kVoiceBufferWaitRounds; ++round) {
        if (!c.set->GetStreamFile()->IsBusy()) return true;
        CommitSound();
        SleepMs(1);
    }
    return !c.set->GetStreamFile()->IsBusy();
}

// Follows the option at every call, so a changed voice set takes effect with the next Prepare. A
// voice already read stays as it is in its buffer.
CPackedContainer& CVoiceManager::CurrentArchive() {
    return GetVoiceSetOption() == 1 ? m_set1Archive : m_set0Archive;
}

// An id is used directly as the item index in group 0, the one group there is. Both outputs may be
// null, and they are left untouched when the id is refused.
bool CVoiceManager::ResolveVoiceId(std::uint32_t id, std::uint32_t* group, std::uint32_t* index) {
    if (id > kLastVoiceId || id >= GetVoiceCount(0)) return false;
    if (group) *group = 0;
    if (index) *index = id;
    return true;
}

std::uint32_t CVoiceManager::GetVoiceCount(std::uint32_t group) {
    CPackedContainer& archive = CurrentArchive();
    return group == 0 && archive.IsLoaded() ? archive.GetCount() : 0;
}

// Answers 0 for an unknown group or index, which VoiceExists takes as no voice.
std::uint32_t CVoiceManager::GetVoiceSize(std::uint32_t group, std::uint32_t index) {
    if (group != 0 || index >= GetVoiceCount(0)) return 0;
    return CurrentArchive().GetItemSize(index);
}

bool CVoiceManager::VoiceExists(std::uint32_t id) {
    if (!ResolveVoiceId(id, nullptr, nullptr)) return false;
    const std::uint32_t size = GetVoiceSize(0, id);
    // A voice larger than the channel buffer cannot be held whole.
    return size != 0 && size <= kBufferBytes;
}

// Runs on the background-read thread and works from the m_read fields alone. The main thread
// leaves those unchanged from posting the job until IsReadDone, which is why they need no lock.
void CVoiceManager::ReadPendingVoice() {
    CVoiceManager* m = g_voiceManager;
    if (!m || m->m_readFile == kNoReadFile) return;
    // Goes by the file noted in Prepare and not by the option, so switching the voice set during a
    // read cannot pair this index and size with the other archive.
    CPackedContainer& archive = m->m_readFile == kSet1Archive ? m->m_set1Archive : m->m_set0Archive;
    if (!archive.ReadItem(m->m_readIndex, m->m_readBuffer, m->m_readSize)) g_voiceReadFailed.store(true);
}

// Loads a voice into the channel and marks it kLoading; the sound itself starts in Update. It
// refuses while a background read is outstanding, since there is one read record for all channels.
// A voice still sounding on the channel is stopped before the new item's size is checked, so it
// ends even if the new one turns out to be missing or too large.
bool CVoiceManager::Prepare(std::uint32_t channel, std::uint32_t id) {
    if (channel >= kChannels || id > kLastVoiceId || m_readFile != kNoReadFile || !m_initialized) return false;
    VoiceChannel& c = m_channels[channel];
    if (!c.set || !ResolveVoiceId(id, nullptr, nullptr)) return false;
    if (IsChannelActive(channel)) StopChannel(channel, 0);
    if (!VoiceExists(id)) return false;
    const std::uint32_t file = GetVoiceSetOption() == 1 ? kSet1Archive : kSet0Archive;
    const std::uint32_t size = GetVoiceSize(0, id);
    if (m_backgroundLoading && !VoicesByStep()) {
        m_readFile = file;
        m_readBuffer = c.buffer;
        m_readIndex = id;
        m_readSize = size;
        // Cleared before the job can be posted, so that an earlier failure is not taken for this
        // read's.
        g_voiceReadFailed.store(false);
        // The library may still read the buffer of a voice just stopped: the read is
        // posted once it has let go (Update).
        m_readWaiting = 1;
        if (!c.set->GetStreamFile()->IsBusy()) {
            m_readWaiting = 0;
            CBackReadScheduler::AddRequest(&CVoiceManager::ReadPendingVoice, nullptr, 32);
        }
    } else {
        // The buffer is overwritten on this thread right away, so the library must have let go of
        // it first.
        if (!WaitBufferFree(c)) return false;
        CPackedContainer& archive = CurrentArchive();
        if (!archive.ReadItem(id, c.buffer, size)) return false;
    }
    // A new voice starts without the talk flag of the one before it.
    c.flags = (c.flags & ~(kTalk | kStepEnded)) | kLoading;
    c.size = size;
    c.id = id;
    c.playTime = 0;
    // With length 0, IsChannelActive asks the player's slot until StartChannel has taken the new
    // voice's length.
    c.length = 0;
    return true;
}

// Loads a voice ahead of time. Update passes over a channel with kHeld; without the flag it would
// start the voice as soon as the read was done, with whatever volume and pan the channel last had.
// PlayPrepared or PlayPreparedAt lets it go.
bool CVoiceManager::PrepareHeld(std::uint32_t channel, std::uint32_t id) {
    if (!Prepare(channel, id)) return false;
    m_channels[channel].flags |= kHeld;
    return true;
}

// Only notes the parameters; StartChannel reads them later. It has to follow Prepare before the
// next Update, which may already start the voice.
void CVoiceManager::SetRequest(std::uint32_t channel, bool longFade, float volume, float pan, float value,
                               std::uint8_t flagByte) {
    if (channel >= kChannels) return;
    VoiceChannel& c = m_channels[channel];
    c.flags &= ~kPositioned;
    c.volume = volume;
    c.flagByte = flagByte;
    c.value = value;
    c.pan = pan;
    c.flags = (c.flags & ~0xF0u) | kRequested | (longFade ? kLongFade : 0);
}

// The positioned counterpart of SetRequest. The position and velocity are copied, so the caller's
// vectors need not outlive the call, and a null velocity means standing still.
void CVoiceManager::SetRequestAt(std::uint32_t channel, const Vector4& position, const Vector4* velocity,
                                 float volume, float value, std::uint8_t flagByte) {
    if (channel >= kChannels) return;
    VoiceChannel& c = m_channels[channel];
    c.position = position;
    c.velocity = velocity ? *velocity : Vector4{0, 0, 0, 0};
    c.volume = volume;
    c.value = value;
    c.flagByte = flagByte;
    c.flags = (c.flags & ~0xE0u) | kRequested | kPositioned;
}

// Goes by the id alone. StopChannel clears the id at once, so a channel whose voice is still
// fading out counts as free, and Prepare then cuts the fade short.
std::int32_t CVoiceManager::FindFreeChannel() const {
    for (std::uint32_t i = 0; i < kChannels; ++i)
        if (m_channels[i].id == kNoVoice) return static_cast<std::int32_t>(i);
    return -1;
}

// -1 means that no channel was free. The channel number comes back whether or not Prepare accepted
// the voice.
std::int32_t CVoiceManager::PlayAuto(std::uint32_t id, bool longFade, float volume, float pan, float value,
                                     std::uint8_t flagByte) {
    const std::int32_t channel = FindFreeChannel();
    if (channel < 0) return -1;
    if (Prepare(static_cast<std::uint32_t>(channel), id))
        SetRequest(static_cast<std::uint32_t>(channel), longFade, volume, pan, value, flagByte);
    return channel;
}

std::int32_t CVoiceManager::PlayAtAuto(std::uint32_t id, const Vector4& position, const Vector4* velocity,
                                       float volume, float value, std::uint8_t flagByte) {
    const std::int32_t channel = FindFreeChannel();
    if (channel < 0) return -1;
    if (Prepare(static_cast<std::uint32_t>(channel), id))
        SetRequestAt(static_cast<std::uint32_t>(channel), position, velocity, volume, value, flagByte);
    return channel;
}

bool CVoiceManager::PlayOnChannel(std::uint32_t channel, std::uint32_t id, bool longFade, float volume, float pan,
                                  float value, std::uint8_t flagByte) {
    if (channel >= kChannels || !Prepare(channel, id)) return false;
    SetRequest(channel, longFade, volume, pan, value, flagByte);
    return true;
}

bool CVoiceManager::PlayAtOnChannel(std::uint32_t channel, std::uint32_t id, const Vector4& position,
                                    const Vector4* velocity, float volume, float value, std::uint8_t flagByte) {
    if (channel >= kChannels || !Prepare(channel, id)) return false;
    SetRequestAt(channel, position, velocity, volume, value, flagByte);
    return true;
}

// Works just once per PrepareHeld, because kHeld is taken off here. The voice may still be
// loading; Update then starts it when the read is done.
bool CVoiceManager::PlayPrepared(std::uint32_t channel, float volume, float pan, float value, std::uint8_t flagByte) {
    if (channel >= kChannels || !(m_channels[channel].flags & kHeld)) return false;
    m_channels[channel].flags &= ~kHeld;
    SetRequest(channel, true, volume, pan, value, flagByte);
    return true;
}

bool CVoiceManager::PlayPreparedAt(std::uint32_t channel, const Vector4& position, const Vector4* velocity,
                                   float volume, float value, std::uint8_t flagByte) {
    if (channel >= kChannels || !(m_channels[channel].flags & kHeld)) return false;
    VoiceChannel& c = m_channels[channel];
    c.flags &= ~kHeld;
    SetRequestAt(channel, position, velocity, volume, value, flagByte);
    return true;
}

// A started voice is faded by the player and its id dropped now, while kPlaying stays until Update
// finds the slot silent. A voice still loading has a buffer that may be being written, so it is
// not freed here.
void CVoiceManager::StopChannel(std::uint32_t channel, std::uint32_t fadeMs) {
    if (channel >= kChannels) return;
    VoiceChannel& c = m_channels[channel];
    c.flags &= ~(kPaused | kPauseRequest | kResumeRequest | kHeld);
    if (!(c.flags & kLoading)) {
        if (fzgl::CSoundInMemoryStreamPlayer* player = VoicePlayer()) player->Stop(VoiceMask(channel), fadeMs, 0);
        c.id = kNoVoice;
    } else {
        // Update acts on this once no read is running. The flag names no channel: each channel
        // still loading then is dropped, a held one included.
        m_cancel = 1;
    }
}

void CVoiceManager::StopAll() {
    for (std::uint32_t i = 0; i < kChannels; ++i) StopChannel(i, 0);
}

// Leaves a request for Update, with the latest one replacing its opposite. A pause asked for
// before the voice has started stays noted and is carried out in the Update that starts it.
bool CVoiceManager::SetPaused(std::uint32_t channel, bool pause) {
    if (channel >= kChannels || !VoicePlayer() || m_channels[channel].id == kNoVoice) return false;
    VoiceChannel& c = m_channels[channel];
    c.flags = pause ? (c.flags | kPauseRequest) & ~kResumeRequest : (c.flags | kResumeRequest) & ~kPauseRequest;
    return true;
}

// A channel volume of 1.0 under a voice volume of 0.5 gives 1.0 x 0.5 x 0.795 = 0.3975.
float CVoiceManager::ChannelGain(const VoiceChannel& c) const { return c.volume * m_voiceVolume * kVoiceGainScale; }

// The new volume is kept even without a player, and voices not yet started take it up in
// StartChannel. Positioned voices that are already playing are passed over and keep the gain they
// started with.
void CVoiceManager::SetVoiceVolume(float volume, std::uint32_t fadeMs) {
    m_voiceVolume = volume;
    fzgl::CSoundInMemoryStreamPlayer* player = VoicePlayer();
    if (!player) return;
    for (std::uint32_t i = 0; i < kChannels; ++i) {
        const VoiceChannel& c = m_channels[i];
        if ((c.flags & kPlaying) && !(c.flags & kPositioned)) player->SetVolume(VoiceMask(i), ChannelGain(c), fadeMs);
    }
}

void CVoiceManager::SetPan(std::uint32_t channel, float pan) {
    if (!IsChannelActive(channel) || (m_channels[channel].flags & kPositioned)) return;
    m_channels[channel].pan = pan;
    // The player needs no null test here, because IsChannelActive answers false without one.
    VoicePlayer()->SetPan(VoiceMask(channel), pan);
}

void CVoiceManager::SetPosition(std::uint32_t channel, const Vector4& position) {
    if (!IsChannelActive(channel) || !(m_channels[channel].flags & kPositioned)) return;
    m_channels[channel].position = position;
    fzsl::SStream3DBlock where;
    where.position = position;
    VoicePlayer()->Set3D(VoiceMask(channel), &where, 1);
}

// Answers whether the channel still counts as sounding. In a run timed by steps a playing voice of
// known length is judged by its play time; otherwise the player's slot decides, together with the
// play-time limit. A paused voice stays active however long it has played, provided its slot is
// still in use.
bool CVoiceManager::IsChannelActive(std::uint32_t channel) {
    fzgl::CSoundInMemoryStreamPlayer* player = VoicePlayer();
    if (channel >= kChannels || !player) return false;
    if (const VoiceChannel& c = m_channels[channel]; VoicesByStep()) {
        // The mixer may still be busy with a voice that Update ended by step count; the channel is
        // reported silent all the same.
        if (c.id == kNoVoice && (c.flags & kStepEnded)) return false;
        // A voice whose stream gives no length has no step at which it ends: it ends as the
        // player's slot says, like any voice of a window run.
        if (c.id != kNoVoice && (c.flags & kPlaying) && c.length != 0) return (c.flags & kPaused) || c.playTime < StepTimedEnd(c);
    }
    fzsl::SStreamChannelStatus status;
    float level = 0.0f;
    if (!player->GetInfoByIndex(channel, &status, &level) || !(status.status & 1)) return false;
    const VoiceChannel& c = m_channels[channel];
    // The slot is in use but has no running voice on record, as during the fade after StopChannel,
    // so there is no play time to judge it by.
    if (c.id == kNoVoice || !(c.flags & kPlaying)) return true;
    return (c.flags & kPaused) || !IsPlayTimeOver(c);
}

std::uint32_t CVoiceManager::StepTimedEnd(const VoiceChannel& c) {
    return c.length < kPlayTimeLimit ? c.length : kPlayTimeLimit;
}

bool CVoiceManager::IsPlayingWithoutPosition(std::uint32_t channel) {
    return IsChannelActive(channel) && !(m_channels[channel].flags & kPositioned);
}
bool CVoiceManager::IsPositioned(std::uint32_t channel) {
    return IsChannelActive(channel) && (m_channels[channel].flags & kPositioned);
}
bool CVoiceManager::IsAnyActive() { return IsChannelActive(0) || IsChannelActive(1); }

// Asks the player's slot and not kPaused, so a pause that is merely requested does not count yet.
bool CVoiceManager::IsStreamPaused(std::uint32_t channel) {
    fzgl::CSoundInMemoryStreamPlayer* player = VoicePlayer();
    fzsl::SStreamChannelStatus status;
    float level = 0.0f;
    return channel < kChannels && player && player->GetInfoByIndex(channel, &status, &level) && (status.status & 8);
}
bool CVoiceManager::IsAnyStreamPaused() { return IsStreamPaused(0) || IsStreamPaused(1); }
// kLoading lasts until StartChannel, so a voice that is fully read but held or waiting for its
// start is busy too.
bool CVoiceManager::IsBusy(std::uint32_t channel) const {
    return channel < kChannels && (m_channels[channel].flags & kLoading);
}
bool CVoiceManager::IsAnyBusy() const { return IsBusy(0) || IsBusy(1); }

// Held voices are left out, since they wait for the caller and not for a read; one whose read is
// still running counts through m_readFile.
bool CVoiceManager::IsAnyRequestPending() const {
    if (m_readFile != kNoReadFile) return true;
    for (const VoiceChannel& c : m_channels)
        if ((c.flags & kLoading) && !(c.flags & kHeld)) return true;
    return false;
}

// Can be set only on a channel that has a voice, and Prepare clears it, so it belongs after
// Prepare. StartChannel logs the voice only if the flag is set by then.
void CVoiceManager::SetTalkFlag(std::uint32_t channel, bool on) {
    if (channel >= kChannels) return;
    VoiceChannel& c = m_channels[channel];
    c.flags = on && c.id != kNoVoice ? c.flags | kTalk : c.flags & ~kTalk;
}

// The flag itself outlives the voice, so the id is tested as well to keep a finished talk from
// being reported.
bool CVoiceManager::IsTalkFlagSet(std::uint32_t channel) const {
    return channel < kChannels && m_channels[channel].id != kNoVoice && (m_channels[channel].flags & kTalk);
}

// Cancels a voice that has not started yet and leaves a playing one alone; that one needs
// StopChannel.
void CVoiceManager::RequestInterrupt(std::uint32_t channel) {
    if (IsBusy(channel)) m_cancel = 1;
}
void CVoiceManager::RequestAllInterrupt() {
    RequestInterrupt(0);
    RequestInterrupt(1);
}

// Blocks for up to 10000 rounds of 1 ms, about ten seconds, and then returns without reporting
// whether everything stopped. It stops nothing itself, and play time does not advance here because
// Update is what counts it.
void CVoiceManager::WaitAllStopped() {
    for (std::uint32_t round = 0; round < 10000; ++round) {
        CommitSound();
        if (!IsAnyActive()) return;
        WaitMicroseconds(1000);
    }
}

// Stays at kPlayTimeLimit once it gets there, so a long voice cannot count past it.
void CVoiceManager::AdvancePlayTime(VoiceChannel& c, std::uint32_t step) {
    c.playTime = c.playTime + step > kPlayTimeLimit ? kPlayTimeLimit : c.playTime + step;
}

bool CVoiceManager::IsReadDone() const {
    // A read not yet posted has no request in the scheduler and would otherwise look finished
    // below.
    if (m_readWaiting) return false;
    const auto job = &CVoiceManager::ReadPendingVoice;
    return !CBackReadScheduler::HasRequest(job) ||
           CBackReadScheduler::IsRequestInState(job, CBackReadScheduler::kFinished);
}

// Hands the loaded voice to the player with the parameters stored by SetRequest or SetRequestAt.
// The returned handle is not kept, as later calls address the voice by its channel mask.
void CVoiceManager::StartChannel(std::uint32_t i) {
    VoiceChannel& c = m_channels[i];
    fzgl::CSoundInMemoryStreamPlayer* player = VoicePlayer();
    if (player && c.set) {
        fzsl::SStreamStartRecord record;
        record.flags = (c.flags & kLongFade) ? kVoiceKindLongFade : kVoiceKindPlain;
        record.volume = ChannelGain(c);
        record.sendLevel = c.value;
        std::uint32_t handle = 0;
        if (c.flags & kPositioned) {
            record.route = c.flagByte ? 2 : 3;
            fzsl::SStream3DBlock where;
            where.position = c.position;
            where.velocity = c.velocity;
            where.minDistance = m_minDistance;
            where.maxDistance = m_maxDistance;
            player->Play3D(VoiceMask(i), c.set, 0, &record, &where, &handle);
        } else {
            record.route = c.flagByte ? 2 : 1;
            fzsl::FzslPlayerPlay(player->GetHandle(), VoiceMask(i), c.set->GetStreamFile(), 0, &record, c.pan,
                                 &handle);
        }
    }
    // Done even without a player or set, so that the channel does not stay in loading; with no
    // player, the last check in Update frees it in the same pass.
    c.flags = (c.flags & ~kLoading) | kPlaying;
    // Taken now because the buffer holds the new voice only once its read has finished.
    c.length = StreamLengthSixtieths(c.set);
    // Talks are few; the many short unit lines are left out of the log.
    if (c.flags & kTalk) LogPrintf(GetLog(), "Voice : talk voice %u plays on channel %u (%u sixtieths long)\n", c.id, i, c.length);
}

// Frees the channels and leaves their buffers alone. Update calls it when no read is running, so a
// freed channel cannot have its buffer written by an old job.
void CVoiceManager::DropLoadingChannels() {
    for (VoiceChannel& c : m_channels)
        if (c.id != kNoVoice && (c.flags & kLoading)) {
            c.flags &= ~(kLoading | kHeld);
            c.id = kNoVoice;
        }
}

// Finishes the read first and then serves the channels, so a voice whose read has just ended
// starts in the same call. Within a channel the order is start, pause or resume, count the time,
// then test for the end.
void CVoiceManager::Update() {
    if (!m_initialized) return;
    if (m_readFile != kNoReadFile && m_readWaiting) {
        // Post the read once the library has let the buffer go.
        for (VoiceChannel& c : m_channels)
            if (c.buffer == m_readBuffer && c.set && !c.set->GetStreamFile()->IsBusy()) {
                m_readWaiting = 0;
                CBackReadScheduler::AddRequest(&CVoiceManager::ReadPendingVoice, nullptr, 32);
            }
    }
    // Asked after the posting above, so that a job posted in this call is seen as outstanding.
    const bool done = IsReadDone();
    if (m_readFile != kNoReadFile && done) {
        // A failed read is treated as a cancel, so the channel is freed and does not play a partly
        // filled buffer. The exchange also resets the failure for the next read.
        if (g_voiceReadFailed.exchange(false)) m_cancel = 1;
        if (m_cancel) DropLoadingChannels();
        CBackReadScheduler::RemoveRequest(&CVoiceManager::ReadPendingVoice);
        // From here on Prepare accepts a new voice again, so the finished job is removed from the
        // scheduler before this.
        m_readFile = kNoReadFile;
        m_readBuffer = nullptr;
        m_readIndex = m_readSize = 0;
        m_cancel = 0;
    } else if (m_readFile == kNoReadFile && m_cancel) {
        // Synchronous loads have nothing in flight: a cancel drops the loaded voices.
        DropLoadingChannels();
        m_cancel = 0;
    }
    fzgl::CSoundInMemoryStreamPlayer* player = VoicePlayer();
    const std::uint32_t step = GetFrameStep();
    for (std::uint32_t i = 0; i < kChannels; ++i) {
        VoiceChannel& c = m_channels[i];
        // Skips everything below, so a held voice neither starts nor counts play time.
        if (c.flags & kHeld) continue;
        // A headless run read the voice once the library had let its buffer go (Prepare):
        // it starts at this step, not once the player's thread has put the last one away.
        if ((c.flags & kLoading) && (VoicesByStep() || !IsChannelActive(i)) && (!m_backgroundLoading || m_readFile == kNoReadFile))
            StartChannel(i);
        if ((c.flags & kPauseRequest) && (c.flags & kPlaying) && !(c.flags & kPaused)) {
            if (player) player->Pause(VoiceMask(i), 1, 0);
            c.flags = (c.flags & ~kPauseRequest) | kPaused;
        }
        if ((c.flags & kResumeRequest) && (c.flags & kPlaying) && (c.flags & kPaused)) {
            if (player) player->Pause(VoiceMask(i), 0, 0);
            c.flags &= ~(kResumeRequest | kPaused);
        }
        // Comes after the pause handling, so a voice paused in this call does not gain the step,
        // while one started in this call already does.
        if (c.id != kNoVoice && (c.flags & kPlaying) && !(c.flags & kPaused)) AdvancePlayTime(c, step);
        // With steps of 2, a step-timed voice of length 61 is still active at 60 and ends at 62,
        // in the 31st Update counting the one that started it.
        if ((c.flags & kPlaying) && !IsChannelActive(i)) {
            // A voice ended by its play time may still sound for the mixer: it stops here,
            // as the step count says.
            if (VoicesByStep()) {
                if (player) player->Stop(VoiceMask(i), 0, 0);
                // Keeps IsChannelActive false while the player is still closing the slot; the next
                // Prepare takes the flag off.
                c.flags |= kStepEnded;
            }
            c.flags &= ~kPlaying;
            // Makes the channel available to FindFreeChannel again.
            c.id = kNoVoice;
        }
    }
}
