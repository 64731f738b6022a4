#pragma once
// The one online manager. The battle code creates it in a block it hands over, asks
// for its state, picks a device, requests a disconnect or a shutdown, and calls
// Destroy once per frame as its update; Destroy tears the manager down only after a
// shutdown step has completed. No network is used: an internet start is reported at
// the next update, so the state walks 0 -> 4 (request pending) -> 1 (online), and a
// stop walks back through 4 to 0.
#include <cstdint>

class CBlockHeap;
class OnlineDeviceBase;

class COnlineManager {
public:
    // The manager's record takes the block's first bytes; its heap covers the rest.
    static constexpr std::uint32_t kRecordBytes = 64;
    static constexpr std::uint64_t kGameBlockBytes = 1048576;

    static bool Create(void* block, std::uint64_t size);
    static void Destroy();
    static bool IsCreated();
    static bool IsAvailable() { return IsCreated(); }

    static std::uint32_t GetState();
    static std::uint32_t GetNetworkStatus();
    static std::uint32_t GetLastError();
    // The registry's last error, which it then forgets; -1 without a registry.
    static std::int64_t TakeRegistryError();

    static bool SetDevice(std::uint32_t kind);
    static bool RequestDisconnect();
    static void RequestTerminate();
    static bool SetIdleStep();

    static std::uint32_t GetExchangeStatus();
    static std::int32_t GetExchangeCode() { return -1; }
    static void PollExchange() {}

    static std::uint32_t GetLanguage();
    static std::uint32_t GetLanguageNumber();

    static std::uint8_t GetEventFlag();
    static void ClearEventFlag();

    // The manager's heap, always under the heap's lock: handles of the online objects
    // may be copied and released from several threads.
    static void* Allocate(std::uint32_t alignment, std::uint64_t size);
    static void Release(void* block);
    static void FreeMemory(void* block, bool takeLock);

    static void OnConnectionEvent(std::uint32_t event, std::uint32_t value);

    // For checks after a teardown: the heap of the current manager, or null.
    static const CBlockHeap* GetHeap();
    static OnlineDeviceBase* GetDevice();
};
