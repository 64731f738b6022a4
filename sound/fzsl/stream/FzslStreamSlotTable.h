#pragma once
// The library's pool of stream channels with their master volume. Requests reach a
// channel only through its slot: merged into the slot's command once per update and
// posted; a busy channel keeps the command for the next update.
#include "sound/fzsl/stream/FzslStreamChannel.h"
#include "sound/fzsl/stream/FzslStreamFaders.h"
#include "sound/fzsl/stream/FzslStreamRequest.h"

#include <cstdint>

namespace fzsl {

class CFzslDeviceCore;

struct SStreamSlotConfig {
    std::uint32_t reserved = 0;
    std::uint32_t slotCount = 0;
    std::uint32_t ringBytes = 0;  // 0: 131072
    std::uint8_t route = 0;
};

struct SStreamSlot {
    explicit SStreamSlot(std::uint32_t i, CFzslDeviceCore* device) : index(i), channel(device) {}
    std::uint32_t index;
    CStreamChannel channel;
    SStreamCommand command;  // flags 0: nothing pending
    SStream3DBlock block;
    bool changed3D = false;
    bool is3D = false;
};

class CStreamSlotTable {
public:
    static constexpr std::uint32_t kDefaultRingBytes = 131072;

    explicit CStreamSlotTable(CFzslDeviceCore* device);
    ~CStreamSlotTable();
    CStreamSlotTable(const CStreamSlotTable&) = delete;
    CStreamSlotTable& operator=(const CStreamSlotTable&) = delete;

    static std::uint32_t GetWorkSize(const SStreamSlotConfig& config);
    std::int32_t Initialize(const SStreamSlotConfig& config, void* block);
    std::int32_t RestartSlot(std::uint32_t index, const SStreamSlotConfig& config, std::uint8_t* ring);
    std::int32_t Terminate();
    std::int32_t SetMasterVolume(float volume, std::uint32_t fadeMs);
    std::int32_t SetMute(bool on);
    // 0, 1 when a busy slot kept a request for the next update, -3 without slots.
    std::int32_t Tick(SStreamRequest* requests, bool wait);
    std::int32_t FlushAll(bool wait);
    std::uint32_t GetSlotStatus(std::uint32_t index, SStreamChannelStatus* out, float* level);
    SStreamSlot* GetSlot(std::uint32_t index) { return index < m_slotCount ? &m_slots[index] : nullptr; }
    std::uint32_t SlotCount() const { return m_slotCount; }
    float MasterVolume() const { return m_master.current; }

private:
    std::int32_t Merge(SStreamRequest& request, SStreamSlot& slot, bool wait);
    std::int32_t PostSlot(SStreamSlot& slot, bool wait);
    void PushMaster();
    std::uint32_t Now() const;

    CFzslDeviceCore* m_device;
    SLinearFade m_master;
    SStreamSlot* m_slots = nullptr;
    std::uint32_t m_slotCount = 0;
};

} // namespace fzsl
