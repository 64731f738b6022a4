/*
 * Keeps the table of sound devices and manages each device from creation until its block is freed.
 * Create hands out what the slot already holds, or builds a device outside the lock and looks at
 * the slot again before publishing it. The table and the counts changed here are touched under the
 * resource lock. Listener, reverb and per-frame update calls go straight to the library device.
 */
#include "sound/SoundDevice.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "platform/Sync.h"
#include "sound/SoundResourceLock.h"
#include "sound/fzsl/device/FzslDevice.h"

#include <new>

namespace fzgl {

namespace {

CSoundDevice* g_soundDevices[kSoundDeviceSlots] = {};

// Rounds the object size up to 16, so that the library's work area behind it starts on a 16-byte
// boundary; a size of 200 would give 208.
constexpr std::uint64_t SoundDeviceFixedBytes() { return (sizeof(CSoundDevice) + 15) & ~std::uint64_t{15}; }

} // namespace

CSoundDevice* CSoundDevice::Get(std::uint32_t index) {
    if (index >= kSoundDeviceSlots) return nullptr;
    // The pointer comes back without an added reference, unlike the one from Create.
    plat::Lock lock(SoundResourceLock());
    return g_soundDevices[index];
}

CSoundDevice* CSoundDevice::Create(std::uint32_t index, const SoundDeviceDesc& desc, IMemoryAllocator* allocator) {
    if (index >= kSoundDeviceSlots) return nullptr;
    {
        plat::Lock lock(SoundResourceLock());
        // Installing takes priority over an occupied slot and counts one reference for the caller,
        // who gets the same pointer back.
        if (desc.install) {
            g_soundDevices[index] = desc.install;
            ++desc.install->m_refCount;
            return desc.install;
        }
        if (CSoundDevice* held = g_soundDevices[index]) {
            ++held->m_refCount;
            return held;
        }
    }
    if (!allocator) {
        CDX11System* system = GetSystem();
        allocator = system ? system->m_allocator : nullptr;
    }
    // With no allocator passed and no system object there is nothing to allocate from, so creation
    // fails here.
    if (!allocator || !allocator->IsThreadSafe()) return nullptr;
    fzsl::SFzslDeviceConfig config{};
    config.flags = desc.flags;
    config.outputIndex = desc.outputIndex;
    config.outputChannels = desc.outputChannels;
    config.auxCount = desc.auxCount;
    // A supplied library device needs no work area. The size of 0 then selects the borrowing
    // branch below, where the ownership flag stays 0.
    const std::uint32_t workSize = desc.libraryDevice ? 0 : fzsl::FzslDeviceGetWorkSize(&config);
    void* block = allocator->AllocAlignedZeroed(SoundDeviceFixedBytes() + workSize, 16, S_ALLOC_INFO{kSoundAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* device = new (block) CSoundDevice;
    device->m_allocator = allocator;
    device->m_index = static_cast<std::uint8_t>(index);
    // The library device is made outside the resource lock: its threads take that
    // lock under their own (stream sets count their users), so holding it here could
    // close a cycle.
    if (workSize != 0) {
        if (fzsl::FzslDeviceCreate(&device->m_libraryDevice, &config,
                                   static_cast<std::uint8_t*>(block) + SoundDeviceFixedBytes(), workSize) != 0) {
            device->~CSoundDevice();
            allocator->Free(block);
            return nullptr;
        }
        device->m_ownsLibraryDevice = 1;
    } else {
        device->m_libraryDevice = desc.libraryDevice;
    }
    device->m_streamPlayerDesc = StreamPlayerDesc{0, 0x80000, nullptr, 1};
    device->m_inMemoryPlayerDesc = InMemoryPlayerDesc{0, 4, 0, 0, 1};
    CSoundDevice* winner = nullptr;
    {
        plat::Lock lock(SoundResourceLock());
        // The slot is looked at again because the lock was dropped during construction. If two
        // callers both found it empty, the first publishes its device with a count of 1; the
        // second raises that count to 2 and discards its own.
        winner = g_soundDevices[index];
        if (winner) {
            ++winner->m_refCount;
        } else {
            device->m_refCount = 1;
            g_soundDevices[index] = device;
        }
    }
    if (winner) {
        // Another caller filled the slot meanwhile: theirs is the slot's device.
        if (device->m_ownsLibraryDevice) fzsl::FzslDeviceDestroy(device->m_libraryDevice);
        device->~CSoundDevice();
        allocator->Free(block);
        return winner;
    }
    return device;
}

void CSoundDevice::Destroy() {
    // A borrowed library device is left running, since its supplier still owns it.
    if (m_ownsLibraryDevice && m_libraryDevice) fzsl::FzslDeviceDestroy(m_libraryDevice);
    m_libraryDevice = nullptr;
    {
        // A device installed over this one keeps its slot, and a slot this device was
        // installed into must not keep pointing at freed memory.
        plat::Lock lock(SoundResourceLock());
        for (CSoundDevice*& slot : g_soundDevices)
            if (slot == this) slot = nullptr;
    }
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundDevice();
    allocator->Free(this);
}

bool CSoundDevice::SetListener(const fzsl::SFzslListenerRecord* params, std::uint32_t mask) {
    return fzsl::FzslDeviceSetListener(m_libraryDevice, params, mask) == 0;
}

bool CSoundDevice::SetReverb(const fzsl::SFzslReverbValues* params, float level) {
    return fzsl::FzslDeviceSetReverb(m_libraryDevice, params, level) == 0;
}

void CSoundDevice::GetLibraryInfo(SoundLibraryInfo* out) {
    // The two descriptors are handed out as pointers into this device, so later changes show
    // through them and they last only as long as the device does.
    out->device = m_libraryDevice;
    out->streamPlayer = &m_streamPlayerDesc;
    out->inMemoryPlayer = &m_inMemoryPlayerDesc;
}

void UpdateSoundAndPresent(void* graphicsDevice, CSoundDevice* soundDevice, const void* presentArgument) {
    if (soundDevice) fzsl::FzslDeviceUpdate(soundDevice->GetLibraryDevice(), 0);
    // The present joins when the graphics device exists.
    (void)graphicsDevice;
    (void)presentArgument;
}

} // namespace fzgl
