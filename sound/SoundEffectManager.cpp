/*
 * Installs sound bank pairs into the library's effect manager and passes playback calls through to
 * it. A pair is checked against its two bodies, then referenced, then loaded. The library is given
 * body pointers, and the owning objects are found again from those pointers when a pair leaves.
 * Because the old pairs are read back from the library, the banks must be emptied before its
 * manager is destroyed.
 */
#include "sound/SoundEffectManager.h"

#include "engine/core/MemoryAllocator.h"
#include "sound/SoundBank.h"
#include "sound/SoundDevice.h"
#include "sound/SoundResourceLock.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/se/FzslSe.h"
#include "sound/fzsl/se/FzslWaveBank.h"

#include <new>

namespace fzgl {

namespace {

constexpr std::uint64_t SoundEffectManagerFixedBytes() {
    return (sizeof(CSoundEffectManager) + 15) & ~std::uint64_t{15};
}

} // namespace

// Walks the layers of each sound found in the bank and tests every wave range against the data
// size. The structure check has to pass first, since the record readers after it receive only
// pointers and no sizes to stay within.
std::int32_t CheckSoundBankPair(const std::uint8_t* header, std::uint32_t headerSize, const std::uint8_t* data,
                                std::uint32_t dataSize) {
    namespace se = fzsl::impl::se;
    se::SBankImages images;
    images.header = header;
    images.headerSize = headerSize;
    images.data = data;
    images.dataSize = dataSize;
    if (!header || !data) return fzsl::kFzslBadArgument;
    const std::int32_t rc = se::CheckBankStructure(images);
    if (rc != fzsl::kFzslOk) return rc;
    const se::SBankHeader bank = se::ReadBankHeader(header);
    for (std::uint32_t s = 0; s < bank.soundCount; ++s) {
        const std::uint8_t* sound = se::FindSound(header, s);
        // A sound number without a record is skipped, not treated as an error.
        if (!sound) continue;
        const se::SSoundRecord record = se::ReadSoundRecord(sound);
        for (std::uint32_t i = 0; i < record.layerCount; ++i) {
            const se::SLayerRecord layer = se::ReadLayerRecord(se::FindLayer(sound, i));
            // Comparing with the bytes that remain needs no sum that might wrap. With 1000 data
            // bytes, a layer at offset 900 with size 200 is refused because only 100 remain.
            if (layer.dataOffset > dataSize || layer.dataSize > dataSize - layer.dataOffset)
                return fzsl::kFzslNotSupported;
        }
    }
    return fzsl::kFzslOk;
}

CSoundEffectManager* CSoundDevice::CreateEffectManager(const EffectManagerDesc& desc, IMemoryAllocator* allocator) {
    fzsl::SFzslSeConfig config{desc.word0,  desc.bankGroups,   desc.banksPerGroup,
                               desc.voices, desc.plainHandles, desc.positionalHandles};
    // The same config sizes the work area and creates the manager, so the two calls agree on what
    // must fit.
    const std::uint32_t workSize = fzsl::FzslSeGetWorkSize(&config);
    allocator = Choose(allocator);
    void* block = allocator->AllocAlignedZeroed(SoundEffectManagerFixedBytes() + workSize, 16,
                                                S_ALLOC_INFO{kSoundAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* manager = new (block) CSoundEffectManager(this, allocator);
    if (fzsl::FzslSeCreate(&manager->m_handle, m_libraryDevice, &config,
                           static_cast<std::uint8_t*>(block) + SoundEffectManagerFixedBytes(), workSize) != 0) {
        manager->~CSoundEffectManager();
        allocator->Free(block);
        return nullptr;
    }
    // The group and bank counts kept here later bound the walk in UnloadAllBanks.
    manager->m_desc = desc;
    manager->m_refCount = 1;
    return manager;
}

// Steps back from each body pointer to its owner and releases one reference. This works only for
// bodies that came from the matching bank class, so every pair loaded into the library has to come
// through SetBank. Either pointer may be null.
void CSoundEffectManager::DropPair(const void* header, const void* data) {
    if (header) SoundReleaseRef(CSoundBankHeaderData::FromBody(header));
    if (data) SoundReleaseRef(CSoundBankData::FromBody(data));
}

bool CSoundEffectManager::SetBank(std::uint8_t group, std::uint8_t index, CSoundBankHeaderData* header,
                                  CSoundBankData* data) {
    // Runs before any reference is taken, so a refusal has nothing to undo. With one half missing
    // there is no pair to compare, and the library decides.
    if (header && data &&
        CheckSoundBankPair(header->GetBody(), header->GetBodySize(), data->GetBody(), data->GetBodySize()) != 0)
        return false;
    fzsl::SFzslSeBankData old{};
    // The old pair must be read before the load replaces it, as its pointers are the only way back
    // to its owners.
    fzsl::FzslSeGetBank(m_handle, group, index, &old);
    // New references first: installing the pair already held must not free it.
    if (header) SoundAddRef(header);
    if (data) SoundAddRef(data);
    fzsl::SFzslSeBankData pair{};
    pair.header = header ? header->GetBody() : nullptr;
    pair.data = data ? data->GetBody() : nullptr;
    pair.headerSize = header ? header->GetBodySize() : 0;
    pair.dataSize = data ? data->GetBodySize() : 0;
    const std::int32_t rc = fzsl::FzslSeLoadBank(m_handle, group, index, &pair);
    if (rc == 0) {
        // The references taken above now stand for the installed pair. Reinstalling a header held
        // by its caller and by the bank moves its count from 2 to 3 and back to 2.
        DropPair(old.header, old.data);
        return true;
    }
    // A refusal may or may not have detached the old pair: its owners go only when
    // the library no longer holds them.
    fzsl::SFzslSeBankData now{};
    fzsl::FzslSeGetBank(m_handle, group, index, &now);
    if (now.header != old.header || now.data != old.data) DropPair(old.header, old.data);
    // Takes back the references added above; those the caller holds are untouched, so a refused
    // pair stays usable.
    if (header) SoundReleaseRef(header);
    if (data) SoundReleaseRef(data);
    return false;
}

bool CSoundEffectManager::UnloadBank(std::uint8_t group, std::uint8_t index) {
    fzsl::SFzslSeBankData old{};
    // The pair is read before the unload, while the library can still name it, and released after
    // it, so the bodies outlive their use there. A result left at zero drops nothing.
    fzsl::FzslSeGetBank(m_handle, group, index, &old);
    fzsl::FzslSeUnloadBank(m_handle, group, index);
    DropPair(old.header, old.data);
    return true;
}

void CSoundEffectManager::UnloadAllBanks() {
    // Group and index are passed on as 8-bit values, so the walk stops at 256; a count of 300
    // would otherwise cast 256 back to 0 and repeat the early banks.
    for (std::uint32_t g = 0; g < m_desc.bankGroups && g < 256; ++g)
        for (std::uint32_t i = 0; i < m_desc.banksPerGroup && i < 256; ++i)
            UnloadBank(static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(i));
}

void CSoundEffectManager::Destroy() {
    // Needs the library manager alive, since each unload asks it which pair it holds.
    UnloadAllBanks();
    if (m_handle) fzsl::FzslSeDestroy(m_handle);
    m_handle = nullptr;
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundEffectManager();
    allocator->Free(this);
}

// This and the forwarders below keep no state of their own and leave the arguments to the library;
// false says only that its code was not 0.
bool CSoundEffectManager::Play(const fzsl::SFzslSePlayParams* params, std::uint32_t* outHandle) {
    return fzsl::FzslSePlay(m_handle, 0, params, outHandle) == 0;
}
bool CSoundEffectManager::Play3D(const fzsl::SFzslSePlay3DParams* params, std::uint32_t* outHandle) {
    return fzsl::FzslSePlay3D(m_handle, 0, params, outHandle) == 0;
}
bool CSoundEffectManager::Stop(std::uint32_t handle, std::uint32_t word0, std::uint32_t word1) {
    return fzsl::FzslSeStop(m_handle, handle, word0, word1) == 0;
}
bool CSoundEffectManager::StopGroup(std::uint8_t group, std::uint32_t word0, std::uint32_t word1) {
    return fzsl::FzslSeStopSlot(m_handle, group, word0, word1) == 0;
}
bool CSoundEffectManager::Pause(std::uint32_t handle) { return fzsl::FzslSePause(m_handle, handle) == 0; }
bool CSoundEffectManager::Resume(std::uint32_t handle) { return fzsl::FzslSeResume(m_handle, handle) == 0; }
bool CSoundEffectManager::ReleaseHandle(std::uint32_t handle) { return fzsl::FzslSeRelease(m_handle, handle) == 0; }
bool CSoundEffectManager::GetVoiceState(std::uint32_t handle, std::uint32_t* outState) {
    return fzsl::FzslSeGetVoiceState(m_handle, handle, outState) == 0;
}
bool CSoundEffectManager::SetVolume(std::uint32_t handle, float volume) {
    return fzsl::FzslSeSetVolume(m_handle, handle, volume) == 0;
}
bool CSoundEffectManager::SetPan(std::uint32_t handle, float pan) {
    return fzsl::FzslSeSetPan(m_handle, handle, pan) == 0;
}
bool CSoundEffectManager::SetPitch(std::uint32_t handle, float pitch) {
    return fzsl::FzslSeSetPitch(m_handle, handle, pitch) == 0;
}
bool CSoundEffectManager::Set3DPosition(std::uint32_t handle, float x, float y, float z) {
    return Set3DPosition(m_handle, handle, x, y, z) == 0;
}
// Gives the library's raw code and needs only the library manager, for callers that have no
// front-end object at hand.
std::int32_t CSoundEffectManager::Set3DPosition(fzsl::CFzslSeManager* manager, std::uint32_t handle, float x, float y,
                                                float z) {
    return fzsl::FzslSeSet3DPosition(manager, handle, x, y, z);
}
bool CSoundEffectManager::SetMasterFade(float volume, std::uint32_t milliseconds) {
    return fzsl::FzslSeSetMasterFade(m_handle, volume, milliseconds) == 0;
}
bool CSoundEffectManager::GetMasterVolume(float* out) { return fzsl::FzslSeGetMasterVolume(m_handle, out) == 0; }

} // namespace fzgl
