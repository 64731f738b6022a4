/*
 * Declares two reference-counted players that CSoundDevice builds inside allocator blocks and that
 * free those blocks themselves in Destroy. The device constructs the object first and fills in
 * m_handle afterwards, once the library has accepted the configuration; the methods then forward
 * through that handle. The first player drives a single stream, so its calls name no slot, while
 * the second takes a mask in its play and control calls, so that one call can address several
 * streams.
 */
#pragma once
// The front ends of the library's stream manager (one stream of a set at a time) and
// of its stream-player table (up to four short streams at once). Each forwarder is
// true when the library answers 0.
#include "engine/core/Resource.h"
#include "sound/fzsl/stream/FzslStream.h"

#include <cstdint>

namespace fzgl {

class CSoundDevice;
class CSoundStreamset;
class IMemoryAllocator;

class CSoundStreamPlayer final : public CResource {
public:
    // `block` is the start of the whole allocation; the player itself lies behind the ring buffer
    // in it.
    CSoundStreamPlayer(CSoundDevice* owner, IMemoryAllocator* allocator, void* block)
        : m_owner(owner), m_allocator(allocator), m_block(block) {}
    void Destroy() override;

    bool Play(CSoundStreamset* set, std::uint32_t index, const fzsl::SFzslStreamShortPlay* record);
    bool PlayEx(CSoundStreamset* set, std::uint32_t index, const fzsl::SStreamPlayRecord* record);
    bool Stop(std::uint32_t fadeMs, std::uint32_t mode);
    static std::int32_t Stop(fzsl::CFzslStreamManager* manager, std::uint32_t fadeMs, std::uint32_t mode);
    bool Pause(std::uint32_t fadeMs);
    bool Resume(std::uint32_t fadeMs);
    bool SetVolume(float value, std::uint32_t fadeMs);
    bool SetMasterVolume(float value, std::uint32_t fadeMs);
    bool SetPitch(float value, std::uint32_t fadeMs);
    bool SetFloatParam(float value);
    bool SetOutputVolume(std::uint32_t output, float level, std::uint32_t fadeMs);
    bool SetOutputVolumes(const float levels[6], std::uint32_t fadeMs);
    bool SetLowPass(std::uint32_t hz);
    bool SetLoop(std::int32_t count);
    // A bool argument selects this overload and an integer the one above: SetLoop(true) passes -1,
    // SetLoop(false) passes 0, but SetLoop(1) passes a count of 1.
    bool SetLoop(bool loop) { return SetLoop(loop ? -1 : 0); }
    bool GetStatus(fzsl::SStreamChannelStatus* out);

    CSoundDevice* GetDevice() const { return m_owner; }
    fzsl::CFzslStreamManager* GetHandle() const { return m_handle; }

private:
    // The create method needs access to write m_handle after construction.
    friend class CSoundDevice;

    // A plain pointer; the player takes no reference on the device.
    CSoundDevice* m_owner;
    IMemoryAllocator* m_allocator;
    fzsl::CFzslStreamManager* m_handle = nullptr;
    // What Destroy hands to the allocator, as `this` is not the start of the allocation when there
    // is a ring.
    void* m_block;
};

// Lies at the start of its block, so it needs no block pointer beside its allocator.
class CSoundInMemoryStreamPlayer final : public CResource {
public:
    CSoundInMemoryStreamPlayer(CSoundDevice* owner, IMemoryAllocator* allocator)
        : m_owner(owner), m_allocator(allocator) {}
    void Destroy() override;

    bool Play(std::uint32_t mask, CSoundStreamset* set, std::uint32_t index, const fzsl::SStreamStartRecord* record,
              std::uint32_t* outHandle);
    bool Play3D(std::uint32_t mask, CSoundStreamset* set, std::uint32_t index, const fzsl::SStreamStartRecord* record,
                const fzsl::SStream3DBlock* where, std::uint32_t* outHandle);
    bool Stop(std::uint32_t mask, std::uint32_t fadeMs, std::uint32_t mode);
    bool SetVolume(std::uint32_t mask, float value, std::uint32_t fadeMs);
    bool SetPitch(std::uint32_t mask, float value, std::uint32_t fadeMs);
    bool SetPan(std::uint32_t mask, float value);
    bool Set3D(std::uint32_t mask, const fzsl::SStream3DBlock* where, std::uint32_t parts);
    bool Pause(std::uint32_t mask, std::uint8_t pause, std::uint32_t fadeMs);
    bool GetInfoByIndex(std::uint32_t slot, fzsl::SStreamChannelStatus* out, float* level);

    CSoundDevice* GetDevice() const { return m_owner; }
    fzsl::CFzslStreamPlayerTable* GetHandle() const { return m_handle; }

private:
    friend class CSoundDevice;

    CSoundDevice* m_owner;
    IMemoryAllocator* m_allocator;
    // Null until the library has made the table; Destroy skips the library calls while it is null.
    fzsl::CFzslStreamPlayerTable* m_handle = nullptr;
};

} // namespace fzgl
