#pragma once
// The sound-effect manager: request entries addressed by handles, filled by the play
// and setter calls and handed to the sound-effect engine by the device's frame update.
#include "platform/Sync.h"
#include "sound/fzsl/device/FzslDeviceTypes.h"
#include "sound/fzsl/se/FzslSeEngine.h"
#include "sound/fzsl/se/FzslSeTypes.h"

#include <cstdint>

namespace fzsl {

class CFzslDeviceCore;

struct SFzslSeConfig {
    std::uint32_t unused0;
    std::uint32_t slotCount;
    std::uint32_t banksPerSlot;
    std::uint32_t voiceCount;
    std::uint32_t plainCount;
    std::uint32_t positionalCount;
};

class CFzslSeManager final : public IFzslDeviceClient {
public:
    CFzslSeManager();
    ~CFzslSeManager();
    CFzslSeManager(const CFzslSeManager&) = delete;
    CFzslSeManager& operator=(const CFzslSeManager&) = delete;

    static std::uint32_t WorkSize(const SFzslSeConfig& config);
    std::int32_t Initialize(CFzslDeviceCore* device, const SFzslSeConfig& config, unsigned char* workArea);
    void Terminate();

    void UpdateFirstPhase() override;
    void UpdateSecondPhase() override;

    using Entry = impl::se::SSeRequestEntry;
    // Takes a free entry of the kind, issues its handle and puts it at the head of the
    // active list; null when the pool is empty. The caller holds Lock().
    Entry* TakeEntry(bool positional);
    // The entry a held handle names, or null. The caller holds Lock().
    Entry* FindHandle(std::uint32_t handle);
    void Reclaim();

    plat::CriticalSection& Lock() { return m_lock; }
    plat::CriticalSection& EnumLock() { return m_enumLock; }
    CFzslDeviceCore* Device() const { return m_device; }
    impl::se::CSeEngine& Engine() { return m_engine; }
    Entry* ActiveHead() const { return m_active; }
    const SFzslSeConfig& Config() const { return m_config; }
    std::int32_t DeviceSlot() const { return m_deviceSlot; }
    std::uint32_t EntryCount() const { return m_config.plainCount + m_config.positionalCount; }

    // Enumeration state, under the enumeration lock.
    bool m_enumerating = false;
    Entry* m_enumCursor = nullptr;

private:
    std::int32_t InitializeLocked(CFzslDeviceCore* device, const SFzslSeConfig& config, unsigned char* workArea);
    void FreeEntry(Entry* e);

    CFzslDeviceCore* m_device = nullptr;
    impl::se::CSeEngine m_engine;
    plat::CriticalSection m_lock;
    std::int32_t m_deviceSlot = -1;
    SFzslSeConfig m_config{};
    impl::se::SIntrusiveList<Entry> m_plainFree, m_positionalFree;
    Entry* m_active = nullptr;
    Entry* m_records = nullptr;
    std::uint8_t* m_status = nullptr;
    plat::CriticalSection m_enumLock;
};

} // namespace fzsl
