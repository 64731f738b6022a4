#pragma once
// The engine's sound device: owns one sound-library device and makes every other
// sound object (banks, the effect manager, stream sets and players) as one
// allocation from its allocator. Game code finds it in a two-slot table and tests
// the slot before any sound call, so the game runs silent without a device.
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzsl {
class CFzslDeviceCore;
struct SFzslListenerRecord;
struct SFzslReverbValues;
}

namespace fzgl {

class IInputStream;
class IMemoryAllocator;
class CSoundBankHeaderData;
class CSoundBankData;
class CSoundEffectManager;
class CSoundStreamset;
class CSoundStreamPlayer;
class CSoundInMemoryStreamPlayer;
class CSoundDevice;
struct EffectManagerDesc;

struct SoundDeviceDesc {
    fzsl::CFzslDeviceCore* libraryDevice = nullptr;  // null: make a new one
    std::uint32_t flags = 0;
    std::uint32_t outputIndex = 0;
    std::uint32_t outputChannels = 2;
    std::uint8_t auxCount = 0;
    CSoundDevice* install = nullptr;  // installed in the slot as it is
};

struct StreamPlayerDesc {
    std::uint32_t word0 = 0;
    std::uint32_t ringBytes = 0;
    std::uint8_t* ringBuffer = nullptr;  // written by each stream-player creation
    std::uint8_t word1 = 0;
};

struct InMemoryPlayerDesc {
    std::uint32_t word0 = 0;
    std::uint32_t channels = 0;  // sticks: each in-memory player creation overwrites it
    std::uint32_t word2 = 0, word3 = 0;
    std::uint8_t word4 = 0;
};

struct SoundLibraryInfo {
    fzsl::CFzslDeviceCore* device;
    StreamPlayerDesc* streamPlayer;
    InMemoryPlayerDesc* inMemoryPlayer;
};

inline constexpr std::uint32_t kSoundDeviceSlots = 2;
// The allocation tag of every sound front-end block.
inline constexpr std::uint32_t kSoundAllocTag = 15;
// Device 0's heap and its creation flags.
inline constexpr std::uint64_t kSoundHeapBytes = 78643200;
inline constexpr std::uint32_t kSoundDeviceFlags = 0x180000;

class CSoundDevice final : public CSafeResource {
public:
    // The device in slot `index` (0 or 1), made when the slot is empty; null on failure.
    // A null allocator means the system object's.
    static CSoundDevice* Create(std::uint32_t index, const SoundDeviceDesc& desc, IMemoryAllocator* allocator);
    // Null for an empty slot or an index above 1.
    static CSoundDevice* Get(std::uint32_t index);

    // Runs when the last reference goes.
    void Destroy() override;

    // Each answers the new object with one reference, or null; a null allocator
    // means the device's.
    CSoundBankHeaderData* CreateBankHeaderData(IInputStream* stream, IMemoryAllocator* allocator);
    CSoundBankData* CreateBankData(IInputStream* stream, IMemoryAllocator* allocator);
    CSoundEffectManager* CreateEffectManager(const EffectManagerDesc& desc, IMemoryAllocator* allocator);
    CSoundStreamset* CreateStreamsetInMemory(IInputStream* stream, IMemoryAllocator* allocator);
    CSoundStreamset* CreateStreamsetFromFile(IInputStream* stream, const char* path, std::uint64_t option,
                                             IMemoryAllocator* allocator);
    CSoundStreamset* CreateStreamsetFromMemory(IInputStream* stream, const void* memory, std::uint32_t size,
                                               IMemoryAllocator* allocator);
    CSoundStreamset* CreateStreamsetFromEngineFile(IInputStream* stream, std::uint64_t engineFile,
                                                   IMemoryAllocator* allocator);
    CSoundStreamPlayer* CreateStreamPlayer(IMemoryAllocator* allocator);
    CSoundInMemoryStreamPlayer* CreateInMemoryStreamPlayer(std::uint32_t channels, IMemoryAllocator* allocator);

    bool SetListener(const fzsl::SFzslListenerRecord* params, std::uint32_t mask);
    bool SetReverb(const fzsl::SFzslReverbValues* params, float level);

    void GetLibraryInfo(SoundLibraryInfo* out);
    fzsl::CFzslDeviceCore* GetLibraryDevice() const { return m_libraryDevice; }
    IMemoryAllocator* GetAllocator() const { return m_allocator; }
    std::uint8_t GetIndex() const { return m_index; }
    const StreamPlayerDesc& GetStreamPlayerDesc() const { return m_streamPlayerDesc; }
    const InMemoryPlayerDesc& GetInMemoryPlayerDesc() const { return m_inMemoryPlayerDesc; }

private:
    CSoundStreamset* CreateStreamset(IInputStream* stream, const char* path, const void* memory,
                                     std::uint32_t memorySize, std::uint64_t option, std::uint64_t engineFile,
                                     IMemoryAllocator* allocator);
    IMemoryAllocator* Choose(IMemoryAllocator* allocator) const { return allocator ? allocator : m_allocator; }

    IMemoryAllocator* m_allocator = nullptr;
    fzsl::CFzslDeviceCore* m_libraryDevice = nullptr;
    std::uint8_t m_index = 0;
    std::uint8_t m_ownsLibraryDevice = 0;
    StreamPlayerDesc m_streamPlayerDesc;
    InMemoryPlayerDesc m_inMemoryPlayerDesc;
};

// The end-of-frame hook: with a sound device, the library's frame update, then the
// present of the graphics device (which arrives with its own subsystem).
void UpdateSoundAndPresent(void* graphicsDevice, CSoundDevice* soundDevice, const void* presentArgument);

} // namespace fzgl
