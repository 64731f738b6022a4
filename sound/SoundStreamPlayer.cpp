/*
 * Creates, drives and tears down both kinds of stream player. Each CSoundDevice create method
 * sizes one block for the player object and the library's work memory, builds the player in it,
 * asks the library for a handle and returns the player with one reference. The play methods first
 * turn a set and a stream index into the set's stream file and an offset; the other controls go
 * straight to the library with m_handle. Destroy stops the sound and gives up the handle before it
 * frees the block that the handle's memory lies in.
 */
#include "sound/SoundStreamPlayer.h"

#include "engine/core/MemoryAllocator.h"
#include "sound/SoundDevice.h"
#include "sound/SoundStreamset.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

// Rounds the object size up to a multiple of 16 so that the work memory behind it stays 16-byte
// aligned: a size of 100 would become 112, and 112 would stay 112.
constexpr std::uint64_t StreamPlayerFixedBytes() { return (sizeof(CSoundStreamPlayer) + 15) & ~std::uint64_t{15}; }
constexpr std::uint64_t InMemoryPlayerFixedBytes() {
    return (sizeof(CSoundInMemoryStreamPlayer) + 15) & ~std::uint64_t{15};
}

// A stream index past the set's table plays nothing.
bool StreamPlayerLocate(CSoundStreamset* set, std::uint32_t index, std::uint32_t* offset) {
    // A null set is refused here, so the play methods answer false for one without calling the
    // library.
    if (!set) return false;
    *offset = set->GetStreamOffset(index);
    return *offset != 0xFFFFFFFFu;
}

} // namespace

CSoundStreamPlayer* CSoundDevice::CreateStreamPlayer(IMemoryAllocator* allocator) {
    fzsl::SStreamChannelConfig config;
    const std::uint32_t workSize = fzsl::FzslStreamGetWorkSize(&config);
    // The block holds the ring, then the player, then the work memory. Only the reserved space is
    // rounded: a ringBytes of 1000 takes 1008, which keeps the player on a 16-byte boundary, while
    // the library is still told 1000.
    const std::uint64_t ringBytes = (std::uint64_t(m_streamPlayerDesc.ringBytes) + 15) & ~std::uint64_t{15};
    allocator = Choose(allocator);
    void* block = allocator->AllocAligned(ringBytes + StreamPlayerFixedBytes() + workSize, 16,
                                          S_ALLOC_INFO{kSoundAllocTag, 0, 0});
    if (!block) return nullptr;
    m_streamPlayerDesc.ringBuffer = static_cast<std::uint8_t*>(block);
    auto* at = static_cast<std::uint8_t*>(block) + ringBytes;
    auto* player = new (at) CSoundStreamPlayer(this, allocator, block);
    // AllocAligned is not the zeroing call the in-memory player uses, so the work memory is
    // cleared by hand before the library gets it.
    std::memset(at + StreamPlayerFixedBytes(), 0, workSize);
    config.route = m_streamPlayerDesc.word1;
    config.ringBuffer = m_streamPlayerDesc.ringBuffer;
    config.ringBytes = m_streamPlayerDesc.ringBytes;
    if (fzsl::FzslStreamCreate(&player->m_handle, m_libraryDevice, &config, at + StreamPlayerFixedBytes(), workSize) !=
        0) {
        // Unwound by hand, as Destroy is meant for a player whose handle was made. Free gets the
        // block and not the player, which lies behind the ring.
        player->~CSoundStreamPlayer();
        allocator->Free(block);
        return nullptr;
    }
    // This first reference belongs to the caller.
    player->m_refCount = 1;
    return player;
}

// The stop (fade 0, mode 0) and the library's destroy must come before Free, because the ring and
// the manager's work memory are both inside the block.
void CSoundStreamPlayer::Destroy() {
    if (m_handle) {
        Stop(m_handle, 0, 0);
        fzsl::FzslStreamDestroy(m_handle);
    }
    // Copied out first, since the members may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    void* block = m_block;
    this->~CSoundStreamPlayer();
    allocator->Free(block);
}

// Play and PlayEx differ only in the record type, which selects the library's overload.
bool CSoundStreamPlayer::Play(CSoundStreamset* set, std::uint32_t index, const fzsl::SFzslStreamShortPlay* record) {
    std::uint32_t offset = 0;
    if (!StreamPlayerLocate(set, index, &offset)) return false;
    return fzsl::FzslStreamPlay(m_handle, set->GetStreamFile(), offset, record) == 0;
}

bool CSoundStreamPlayer::PlayEx(CSoundStreamset* set, std::uint32_t index, const fzsl::SStreamPlayRecord* record) {
    std::uint32_t offset = 0;
    if (!StreamPlayerLocate(set, index, &offset)) return false;
    return fzsl::FzslStreamPlay(m_handle, set->GetStreamFile(), offset, record) == 0;
}

// Static, so a bare manager can be stopped without its player. It returns the library's own code,
// 0 for success, where the two-argument form turns that into a bool.
std::int32_t CSoundStreamPlayer::Stop(fzsl::CFzslStreamManager* manager, std::uint32_t fadeMs, std::uint32_t mode) {
    const fzsl::SFzslStreamStop stop{mode, fadeMs, 0};
    return fzsl::FzslStreamStop(manager, &stop);
}

bool CSoundStreamPlayer::Stop(std::uint32_t fadeMs, std::uint32_t mode) { return Stop(m_handle, fadeMs, mode) == 0; }
bool CSoundStreamPlayer::Pause(std::uint32_t fadeMs) { return fzsl::FzslStreamPause(m_handle, fadeMs) == 0; }
bool CSoundStreamPlayer::Resume(std::uint32_t fadeMs) { return fzsl::FzslStreamResume(m_handle, fadeMs) == 0; }
bool CSoundStreamPlayer::SetVolume(float value, std::uint32_t fadeMs) {
    return fzsl::FzslStreamSetVolume(m_handle, value, fadeMs) == 0;
}
bool CSoundStreamPlayer::SetMasterVolume(float value, std::uint32_t fadeMs) {
    return fzsl::FzslStreamSetMasterVolume(m_handle, value, fadeMs) == 0;
}
bool CSoundStreamPlayer::SetPitch(float value, std::uint32_t fadeMs) {
    return fzsl::FzslStreamSetPitch(m_handle, value, fadeMs) == 0;
}
bool CSoundStreamPlayer::SetFloatParam(float value) { return fzsl::FzslStreamSetFloatParam(m_handle, value) == 0; }
// Sends a single pair, so the call names just this one output; SetOutputVolumes names all six.
bool CSoundStreamPlayer::SetOutputVolume(std::uint32_t output, float level, std::uint32_t fadeMs) {
    const fzsl::SStreamChannelPair pair{output, level};
    return fzsl::FzslStreamSetOutputVolumes(m_handle, 1, &pair, fadeMs) == 0;
}
// The index is the output number: levels[2] travels as the pair {2, levels[2]}. The parameter is
// really a pointer, so the caller must supply six readable values.
bool CSoundStreamPlayer::SetOutputVolumes(const float levels[6], std::uint32_t fadeMs) {
    fzsl::SStreamChannelPair pairs[6];
    for (std::uint32_t i = 0; i < 6; ++i) pairs[i] = {i, levels[i]};
    return fzsl::FzslStreamSetOutputVolumes(m_handle, 6, pairs, fadeMs) == 0;
}
bool CSoundStreamPlayer::SetLowPass(std::uint32_t hz) { return fzsl::FzslStreamSetLowPass(m_handle, hz) == 0; }
bool CSoundStreamPlayer::SetLoop(std::int32_t count) { return fzsl::FzslStreamSetLoop(m_handle, count) == 0; }
bool CSoundStreamPlayer::GetStatus(fzsl::SStreamChannelStatus* out) {
    return fzsl::FzslStreamGetStatus(m_handle, out) == 0;
}

CSoundInMemoryStreamPlayer* CSoundDevice::CreateInMemoryStreamPlayer(std::uint32_t channels,
                                                                     IMemoryAllocator* allocator) {
    // Stored in the device's own description, so the count stays there after the call and replaces
    // the one from an earlier call.
    m_inMemoryPlayerDesc.channels = channels;
    fzsl::SStreamSlotConfig config;
    config.reserved = m_inMemoryPlayerDesc.word0;
    config.slotCount = m_inMemoryPlayerDesc.channels;
    config.ringBytes = m_inMemoryPlayerDesc.word2;
    config.route = m_inMemoryPlayerDesc.word4;
    const std::uint32_t workSize = fzsl::FzslPlayerGetWorkSize(&config);
    allocator = Choose(allocator);
    // One zeroed block, player first and work memory behind it. The zeroing replaces the separate
    // clearing step of CreateStreamPlayer.
    void* block = allocator->AllocAlignedZeroed(InMemoryPlayerFixedBytes() + workSize, 16,
                                                S_ALLOC_INFO{kSoundAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* player = new (block) CSoundInMemoryStreamPlayer(this, allocator);
    if (fzsl::FzslPlayerCreate(&player->m_handle, m_libraryDevice, &config,
                               static_cast<std::uint8_t*>(block) + InMemoryPlayerFixedBytes(), workSize) != 0) {
        player->~CSoundInMemoryStreamPlayer();
        allocator->Free(block);
        return nullptr;
    }
    player->m_refCount = 1;
    return player;
}

// The player was built at the very start of its block, so `this` is also the address to free.
void CSoundInMemoryStreamPlayer::Destroy() {
    if (m_handle) {
        // 0xF sets bits 0 to 3, which takes in all four streams of the table.
        fzsl::FzslPlayerStopMask(m_handle, 0xF, 0, 0);
        fzsl::FzslPlayerDestroy(m_handle);
    }
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundInMemoryStreamPlayer();
    allocator->Free(this);
}

bool CSoundInMemoryStreamPlayer::Play(std::uint32_t mask, CSoundStreamset* set, std::uint32_t index,
                                      const fzsl::SStreamStartRecord* record, std::uint32_t* outHandle) {
    std::uint32_t offset = 0;
    if (!StreamPlayerLocate(set, index, &offset)) return false;
    // The 0.0f stands where Play3D passes its 3D block; the type of that argument selects the
    // library call.
    return fzsl::FzslPlayerPlay(m_handle, mask, set->GetStreamFile(), offset, record, 0.0f, outHandle) == 0;
}
bool CSoundInMemoryStreamPlayer::Play3D(std::uint32_t mask, CSoundStreamset* set, std::uint32_t index,
                                        const fzsl::SStreamStartRecord* record, const fzsl::SStream3DBlock* where,
                                        std::uint32_t* outHandle) {
    std::uint32_t offset = 0;
    if (!StreamPlayerLocate(set, index, &offset)) return false;
    return fzsl::FzslPlayerPlay(m_handle, mask, set->GetStreamFile(), offset, record, where, outHandle) == 0;
}
bool CSoundInMemoryStreamPlayer::Stop(std::uint32_t mask, std::uint32_t fadeMs, std::uint32_t mode) {
    return fzsl::FzslPlayerStopMask(m_handle, mask, fadeMs, mode) == 0;
}
bool CSoundInMemoryStreamPlayer::SetVolume(std::uint32_t mask, float value, std::uint32_t fadeMs) {
    return fzsl::FzslPlayerSetVolumeMask(m_handle, mask, value, fadeMs) == 0;
}
bool CSoundInMemoryStreamPlayer::SetPitch(std::uint32_t mask, float value, std::uint32_t fadeMs) {
    return fzsl::FzslPlayerSetPitchMask(m_handle, mask, value, fadeMs) == 0;
}
bool CSoundInMemoryStreamPlayer::SetPan(std::uint32_t mask, float value) {
    return fzsl::FzslPlayerSetPanMask(m_handle, mask, value) == 0;
}
bool CSoundInMemoryStreamPlayer::Set3D(std::uint32_t mask, const fzsl::SStream3DBlock* where, std::uint32_t parts) {
    return fzsl::FzslPlayerSet3DMask(m_handle, mask, where, parts) == 0;
}
// Any nonzero byte counts as a pause, so 1 and 2 act alike; 0 passes false through the same call.
bool CSoundInMemoryStreamPlayer::Pause(std::uint32_t mask, std::uint8_t pause, std::uint32_t fadeMs) {
    return fzsl::FzslPlayerPauseMask(m_handle, mask, pause != 0, fadeMs) == 0;
}
// Takes a plain slot index, not a mask as the other calls do.
bool CSoundInMemoryStreamPlayer::GetInfoByIndex(std::uint32_t slot, fzsl::SStreamChannelStatus* out, float* level) {
    return fzsl::FzslPlayerGetInfoByIndex(m_handle, slot, out, level) == 0;
}

} // namespace fzgl
