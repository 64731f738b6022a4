#pragma once
// The front end of the library's sound-effect manager: installs bank pairs (holding
// one reference on each owner for every pair the library holds) and forwards plays
// and changes; each forwarder is true when the library answers 0.
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzsl {
class CFzslSeManager;
struct SFzslSePlayParams;
struct SFzslSePlay3DParams;
}

namespace fzgl {

class CSoundDevice;
class CSoundBankHeaderData;
class CSoundBankData;
class IMemoryAllocator;

struct EffectManagerDesc {
    std::uint32_t word0 = 0;
    std::uint32_t bankGroups = 0;
    std::uint32_t banksPerGroup = 0;
    std::uint32_t voices = 0;
    std::uint32_t plainHandles = 0;
    std::uint32_t positionalHandles = 0;
};

class CSoundEffectManager final : public CResource {
public:
    CSoundEffectManager(CSoundDevice* owner, IMemoryAllocator* allocator) : m_owner(owner), m_allocator(allocator) {}
    void Destroy() override;

    // Either object may be null (the library then refuses the pair). A pair whose wave
    // records do not fit the two bodies is refused before the library sees it, and a
    // refused pair leaves what was installed playing.
    bool SetBank(std::uint8_t group, std::uint8_t index, CSoundBankHeaderData* header, CSoundBankData* data);
    bool UnloadBank(std::uint8_t group, std::uint8_t index);
    void UnloadAllBanks();

    bool Play(const fzsl::SFzslSePlayParams* params, std::uint32_t* outHandle);
    bool Play3D(const fzsl::SFzslSePlay3DParams* params, std::uint32_t* outHandle);
    bool Stop(std::uint32_t handle, std::uint32_t word0, std::uint32_t word1);
    bool StopGroup(std::uint8_t group, std::uint32_t word0, std::uint32_t word1);
    bool Pause(std::uint32_t handle);
    bool Resume(std::uint32_t handle);
    bool ReleaseHandle(std::uint32_t handle);
    bool GetVoiceState(std::uint32_t handle, std::uint32_t* outState);
    bool SetVolume(std::uint32_t handle, float volume);
    bool SetPan(std::uint32_t handle, float pan);
    bool SetPitch(std::uint32_t handle, float pitch);
    bool Set3DPosition(std::uint32_t handle, float x, float y, float z);
    static std::int32_t Set3DPosition(fzsl::CFzslSeManager* manager, std::uint32_t handle, float x, float y, float z);
    bool SetMasterFade(float volume, std::uint32_t milliseconds);
    bool GetMasterVolume(float* out);

    CSoundDevice* GetDevice() const { return m_owner; }
    fzsl::CFzslSeManager* GetHandle() const { return m_handle; }
    const EffectManagerDesc& GetDesc() const { return m_desc; }

private:
    friend class CSoundDevice;
    void DropPair(const void* header, const void* data);

    CSoundDevice* m_owner;
    IMemoryAllocator* m_allocator;
    fzsl::CFzslSeManager* m_handle = nullptr;
    EffectManagerDesc m_desc;
};

// The pair check the library's bank reader makes, plus every wave range inside the
// data body: 0, or the library's refusal code.
std::int32_t CheckSoundBankPair(const std::uint8_t* header, std::uint32_t headerSize, const std::uint8_t* data,
                                std::uint32_t dataSize);

} // namespace fzgl
