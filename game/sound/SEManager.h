#pragma once
// The game-side owner of every sound effect and bank voice: the bank-slot grid, a
// table of the sounds it started, the play limits and priority displacement, timed
// fade-outs, pauses and the reverb presets. One instance while sound device 0 exists.
#include "engine/math/MathTypes.h"
#include <cstdint>

namespace fzgl {
class CDX11CriticalSection;
class CExclusiveSafeMemoryAllocator;
class CSoundEffectManager;
class IMemoryAllocator;
}

// Request flags.
constexpr std::uint32_t kSEForce = 0x1;       // past every limit, with priority
constexpr std::uint32_t kSERepeatOk = 0x2;    // past the repeat timer
constexpr std::uint32_t kSEAtListener = 0x4;  // positioned: starts at and follows the listener

struct SEPlayRequest {
    std::uint32_t id = 0;
    float volume = 1.0f;
    float categoryVolume = 0.708f;
    std::uint32_t note = 60;
    float pitch = 0.0f;
    std::uint32_t flags = 0;
    std::uint32_t* handle = nullptr;
    float pan = 0.0f;
    Vector4 position{};
    Vector4 velocity{};
};

struct SEEntry {
    std::uint32_t handle;
    std::uint32_t id;
    std::uint32_t flags;
    float volume;
    float categoryVolume;
    Vector4 position;
};

struct DelayedSEPlay {
    std::uint32_t delay;  // frames; 0 = free
    std::uint8_t positioned;
    SEPlayRequest request;
};

// One of the two alternating extra banks: its own arena from the device's allocator.
struct ExtraBankRecord {
    void* memory;
    fzgl::CExclusiveSafeMemoryAllocator* allocator;
    std::uint32_t slot;   // 17 or 18 while loaded, 0xFFFFFFFF otherwise
    std::uint32_t bank;   // 0 while loaded, 255 otherwise
    std::uint32_t entry;  // 255: none
};

struct SoundSlotRef {
    std::uint32_t slot, bank, index;
};

class CSEManager {
public:
    static constexpr std::uint32_t kEntries = 128;
    static constexpr std::uint32_t kSlots = 31;
    static constexpr std::uint32_t kBanksPerSlot = 16;
    static constexpr std::uint32_t kEmptyBlock = 417;
    static constexpr std::uint32_t kTimers = 52992;
    static constexpr std::uint32_t kDelayedPlays = 80;
    static constexpr std::uint32_t kPlainLimit = 32;
    static constexpr std::uint32_t kPositionedLimit = 96;
    // Entry flags.
    static constexpr std::uint32_t kEntryPositioned = 0x1;
    static constexpr std::uint32_t kEntryPriority = 0x2;
    static constexpr std::uint32_t kEntryHold = 0x4;
    static constexpr std::uint32_t kEntryFollow = 0x8;

    CSEManager();
    virtual ~CSEManager();
    CSEManager(const CSEManager&) = delete;
    CSEManager& operator=(const CSEManager&) = delete;

    static CSEManager* CreateObject();
    static void DestroyObject();

    void Initialize();
    void Terminate();
    void Update();
    bool IsReady() const { return m_effects != nullptr; }

    bool Play(const SEPlayRequest& request);
    bool PlayAt(const SEPlayRequest& request);
    bool StopAndRelease(std::uint32_t handle);
    bool Release(std::uint32_t handle);
    void StopAllSlots(std::uint32_t fadeMs);
    void StopSlots4To14(std::uint32_t fadeMs);
    bool FadeOut(std::uint32_t handle, std::uint32_t frames, bool hold);
    bool FadeOutByIndex(std::uint32_t index, std::uint32_t frames, bool hold);
    bool Pause(std::uint32_t handle);
    bool Resume(std::uint32_t handle);
    void ResumeAllPaused();
    bool SetVolume(std::uint32_t handle, float volume, bool store);
    bool SetPitch(std::uint32_t handle, float pitch);
    bool SetPan(std::uint32_t handle, float pan);
    bool SetPosition(std::uint32_t handle, const Vector4& position);
    void SetSEVolume(float volume, std::uint32_t fadeMs);
    float GetSEVolume() const { return m_seVolume; }
    bool FadeSEMasterVolume(float target, std::uint32_t fadeMs);
    bool IsPlaying(std::uint32_t handle);
    bool IsAnyPlaying();
    bool SetReverbPreset(std::int32_t preset);
    std::int32_t GetReverbPreset() const { return m_reverbPreset; }
    std::uint8_t IsPriorityId(std::uint32_t id) const { return id < 1792 ? m_priority[id] : 0; }
    // The bank says the sound loops without a length limit.
    bool IsLoopingId(std::uint32_t id) const;
    std::uint32_t CountEntries() const;
    std::uint32_t Count2D() const;
    std::uint32_t Count3D() const;
    std::uint32_t CountOfId(std::uint32_t id) const;
    void MuteFrom256();
    void RestoreFrom256();
    void FadeOutFrom384();
    void RestoreFrom384();
    void StopFrom256();
    void ReleaseHeld();
    void FadeOutAmbient();
    void RestoreAmbient();
    void SetCulling(bool on) { m_culling = on ? 1 : 0; }
    bool GetCulling() const { return m_culling != 0; }

    // A play after `delay` updates. The caller's handle place is not kept: it may be
    // gone by then, so a delayed sound is never handed back.
    bool AddDelayedPlay(const SEPlayRequest& request, std::uint32_t delay);
    bool AddDelayedPlayAt(const SEPlayRequest& request, std::uint32_t delay);
    std::uint32_t FindFreeDelayedPlay() const;
    void ClearDelayedPlays();

    void MarkPlayed(std::uint32_t id);
    bool WasRecentlyPlayed(std::uint32_t id) const;
    void UpdateRepeatTimers();
    static std::uint32_t IdToTimerIndex(std::uint32_t id);
    static std::uint32_t TimerIndexToId(std::uint32_t index);
    static bool IsValidTimerIndex(std::uint32_t index) { return index < kTimers; }

    const SEEntry* FindEntry(std::uint32_t handle) const;
    const SEEntry& GetEntry(std::uint32_t index) const { return m_entries[index]; }

    // Bank slots and sound blocks.
    bool ResolveSoundId(std::uint32_t id, SoundSlotRef* out) const;
    bool LoadBlockIntoSlot(std::uint32_t slot, std::uint32_t bank, std::uint32_t block);
    bool UnloadBank(std::uint32_t slot, std::uint32_t bank);
    bool UnloadSlot(std::uint32_t slot);
    bool LoadCommonBanks();
    bool LoadVoiceBlock(std::uint32_t block);
    bool UnloadVoiceBlock(std::uint32_t block);
    bool IsVoiceBlockLoaded(std::uint32_t block) const;
    bool LoadCharacterVoiceBlocks(std::uint32_t voiceBank, bool secondHalf);
    bool UnloadCharacterVoiceBlocks(std::uint32_t voiceBank, bool secondHalf);
    bool AreCharacterVoiceBlocksLoaded(std::uint32_t voiceBank) const;
    static std::uint32_t FirstHalfBlock(std::uint32_t voiceBank);
    static std::uint32_t SecondHalfBlock(std::uint32_t voiceBank);
    static std::int32_t SlotOfBlockSet1(std::uint32_t block);
    static std::int32_t SlotOfBlockSet0(std::uint32_t block);
    // The set 1 and set 0 archive files of a block; 0 when it has none.
    static std::uint32_t Set1FileOfBlock(std::uint32_t block);
    static std::uint32_t Set0FileOfBlock(std::uint32_t block);
    std::uint32_t FindEmptyBank(std::uint32_t slot) const;
    std::uint32_t FindBankOfBlock(std::uint32_t slot, std::uint32_t block) const;
    std::uint32_t GetSlotBlock(std::uint32_t slot, std::uint32_t bank) const { return m_slots[slot][bank]; }
    // Marks a place as holding a block whose pair was installed some other way.
    void SetSlotBlock(std::uint32_t slot, std::uint32_t bank, std::uint32_t block) { m_slots[slot][bank] = block; }
    bool LoadBankPair(std::uint32_t slot, std::uint32_t bank, const std::uint8_t* header, std::uint32_t headerSize,
                      const std::uint8_t* data, std::uint32_t dataSize, fzgl::IMemoryAllocator* allocator = nullptr);

    // Two banks of a packed container file loaded in turn into slots 17 and 18, so the
    // entry loaded last stays playable while the next one loads.
    static constexpr std::uint32_t kExtraBlockFirst = 415;
    bool LoadExtraBanks(std::uint32_t fileId);
    bool UnloadExtraBanks();
    bool LoadExtraBankEntry(std::uint32_t entry);
    bool IsExtraEntryLoaded(std::uint32_t entry) const;
    const ExtraBankRecord& GetExtraBank(std::uint32_t record) const { return m_extra[record]; }

private:
    bool CanPlay(const SEPlayRequest& request, bool positioned) const;
    std::uint32_t FindFreeEntry() const;
    void TrackPlay(SEEntry& entry, std::uint32_t handle, const SEPlayRequest& request, std::uint32_t flags);
    SEEntry* FindEntryMutable(std::uint32_t handle);
    void ResetEntry(SEEntry& entry);
    void ResetEntries();
    void UpdateEntries();
    void UpdateDelayedPlays();
    bool AddDelayed(const SEPlayRequest& request, std::uint32_t delay, bool positioned);
    void ApplyReverbRow(std::int32_t preset);
    void RestoreEntryVolume(SEEntry& entry);
    bool Displace(bool positioned);
    bool IsDisplaceable(const SEEntry& entry, bool positioned) const;

    fzgl::CSoundEffectManager* m_effects = nullptr;
    std::uint32_t m_slots[kSlots][kBanksPerSlot];
    SEEntry m_entries[kEntries];
    DelayedSEPlay m_delayed[kDelayedPlays];
    std::uint8_t m_timers[kTimers];
    float m_seVolume = 1.0f;
    std::int32_t m_reverbPreset = 5;
    std::uint8_t m_culling = 0;
    std::uint32_t m_paused[kEntries];
    std::uint8_t m_priority[1792];
    ExtraBankRecord m_extra[2] = {{nullptr, nullptr, 0xFFFFFFFFu, 255, 255}, {nullptr, nullptr, 0xFFFFFFFFu, 255, 255}};
    fzgl::CDX11CriticalSection* m_extraLock = nullptr;
    std::int32_t m_extraFile = -1;
    std::uint32_t m_extraLoaded = 0;
};

CSEManager* GetSEManager();
