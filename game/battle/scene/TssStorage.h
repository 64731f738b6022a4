#pragma once
// The holder of the online storage requests the camp and the battle scene make: at
// most two pending requests, the downloaded storage block and the settings block, each
// seen through an XL view. On this platform the network never comes up, so every
// request start is refused and nothing is queued or sent; the blocks stay empty.
#include "game/main/FixedList.h"
#include "game/main/XLSBinary.h"

#include <cstdint>

namespace camp_online {

struct TssRequest {
    std::uint32_t zero;
    std::int32_t userId; // -1 when empty
    std::uint8_t body[4096];
    std::uint32_t words[3];
    std::uint64_t word;
};

class TssStorage {
public:
    static constexpr std::uint32_t kWorkBlockBytes = 0x100000;
    static constexpr std::uint32_t kStorageBytes = 4096;
    static constexpr std::uint32_t kSettingsBytes = 1152;
    static constexpr std::uint32_t kMaxInFlight = 3;

    // The one holder, made on first use. Its work block comes from the system heap, so
    // the program's teardown calls Release before the heap goes: nothing is left for an
    // exit-time destructor to free.
    static TssStorage& Get();

    TssStorage();
    ~TssStorage();
    TssStorage(const TssStorage&) = delete;
    TssStorage& operator=(const TssStorage&) = delete;

    // Takes the work block once and creates the online manager in it when none exists;
    // a later Initialise (after Finish) reuses the block. Then empties both blocks.
    bool Initialise();
    // Finishes the pending requests and stops the online manager this holder made.
    void Finish();
    void Cancel();
    void Step();
    bool RequestStorage();
    bool RequestSettings();
    bool IsPending(std::int32_t user) const;
    void ResetStorage();
    // False while a request of the current user is pending; else the storage block is
    // copied to the caller's 4096 bytes and the caller's view reopened over them.
    bool CopyDownloadedData(std::uint8_t* buffer, CXLSBinary* view) const;
    // Finish, then the work block back to the heap.
    void Release();

    bool IsInitialised() const { return m_initialised != 0; }
    std::uint32_t GetState() const { return m_state; }
    std::uint64_t GetPendingCount() const { return m_requests.GetCount(); }
    bool HoldsWorkBlock() const { return m_workBlock != nullptr; }
    const std::uint8_t* GetStorageBlock() const { return m_storage; }

private:
    void ResetBlock(std::uint8_t* block, std::uint32_t size, CXLSBinary& view);
    bool CanStartRequest() const;

    std::uint32_t m_initialised = 0;
    std::uint32_t m_state = 0;
    void* m_workBlock = nullptr;
    bool m_ownsManager = false;
    bool (*m_completion)() = nullptr;
    bool m_busy = false;
    FixedList<TssRequest, 2> m_requests;
    std::uint32_t m_inFlight = 0;
    std::uint8_t m_storage[kStorageBytes] = {};
    CXLSBinary m_storageView;
    std::uint8_t m_settings[kSettingsBytes] = {};
    CXLSBinary m_settingsView;
};

} // namespace camp_online
