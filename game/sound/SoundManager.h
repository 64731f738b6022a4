#pragma once
// The listener and the device's effect settings, and the start, data load, frame
// update and end of all game sound managers. Nothing exists without sound device 0.
#include "engine/math/MathTypes.h"
#include "sound/fzsl/device/FzslDeviceTypes.h"
#include <cstdint>

namespace fzgl {
class CSoundInMemoryStreamPlayer;
class IMemoryAllocator;
}

class CSoundManager {
public:
    CSoundManager();
    virtual ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    static CSoundManager* CreateObject();
    static void DestroyObject();

    void Initialize();
    void Terminate();
    void SetReady() { m_ready = 1; }
    bool IsReady() const { return m_ready != 0; }
    fzgl::CSoundInMemoryStreamPlayer* GetVoicePlayer() const { return m_voicePlayer; }

    void SetListener(const Vector4& position, const Vector4& velocity, const Vector4& front, const Vector4& top);
    void SetUnitScale(float v);
    void SetRolloff(float v);
    void SetDopplerFactor(float v);
    const fzsl::SFzslListenerRecord& GetListener() const { return m_listener; }
    // In front of the listener, or at most 300 units behind along its front direction.
    bool IsPositionAudible(const Vector4& position) const;

private:
    void Send(std::uint32_t mask);

    fzgl::CSoundInMemoryStreamPlayer* m_voicePlayer = nullptr;
    fzsl::SFzslListenerRecord m_listener;
    std::uint8_t m_ready = 0;
};

CSoundManager* GetSoundManager();

bool InitSoundManagers();
bool LoadSoundData();
void UpdateSoundManagers();
void CommitSound();
void TermSoundManagers();

void GetListenerPosition(Vector4* out);
bool IsPositionAudible(const Vector4& position);
void SetListenerDopplerFactor(float v);

void* SoundAlloc(std::uint64_t size);
void* SoundAllocAligned(std::uint64_t size, std::uint64_t alignment);
fzgl::IMemoryAllocator* GetSoundAllocator();
