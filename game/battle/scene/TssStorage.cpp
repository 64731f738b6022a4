#include "game/battle/scene/TssStorage.h"

#include "game/online/OnlineManager.h"
#include "platform/Assert.h"
#include "source/system/SystemHeap.h"

#include <cstring>

namespace camp_online {

namespace {

// The current user of the requests: one local user.
constexpr std::int32_t kCurrentUser = 0;
constexpr int kShutdownUpdates = 64;

bool NoCompletion() { return false; }

} // namespace

TssStorage& TssStorage::Get() {
    static TssStorage holder;
    return holder;
}

TssStorage::TssStorage() = default;

TssStorage::~TssStorage() {
    // The teardown ran Release while the heap still stood; freeing here, after the
    // heap is gone, would corrupt it.
    OVT_ASSERT(m_workBlock == nullptr);
    m_storageView.Detach(false);
    m_settingsView.Detach(false);
}

bool TssStorage::Initialise() {
    m_state = 0;
    const bool wasInitialised = m_initialised != 0;
    if (!wasInitialised && !COnlineManager::IsCreated()) {
        if (m_workBlock == nullptr) m_workBlock = SystemHeapAllocAligned(16, kWorkBlockBytes);
        const bool created = m_workBlock != nullptr && COnlineManager::Create(m_workBlock, kWorkBlockBytes);
        // A half-made manager also stands in the block until its updates take it down.
        m_ownsManager = m_workBlock != nullptr && COnlineManager::IsCreated();
        if (created) {
            m_completion = NoCompletion;
            m_initialised = 1;
        }
    }
    ResetBlock(m_storage, kStorageBytes, m_storageView);
    ResetBlock(m_settings, kSettingsBytes, m_settingsView);
    return wasInitialised;
}

void TssStorage::ResetBlock(std::uint8_t* block, std::uint32_t size, CXLSBinary& view) {
    view.Detach(false);
    std::memset(block, 0, size);
    CXLSBinary::InitHeader(block);
    view.Attach(block, size);
}

bool TssStorage::CanStartRequest() const {
    return COnlineManager::IsCreated() && COnlineManager::GetState() == 1 && COnlineManager::GetNetworkStatus() == 1 &&
           m_inFlight < kMaxInFlight;
}

bool TssStorage::RequestStorage() {
    if (m_busy || !CanStartRequest()) return false;
    // Nothing on this platform reaches a service: a started request would be queued
    // here with the online language and an empty body.
    return false;
}

bool TssStorage::RequestSettings() {
    if (!CanStartRequest()) return false;
    ResetBlock(m_settings, kSettingsBytes, m_settingsView);
    return false;
}

void TssStorage::Finish() {
    m_requests.Clear();
    m_inFlight = 0;
    if (m_ownsManager) {
        COnlineManager::RequestTerminate();
        // The manager goes down over a few of its updates.
        for (int i = 0; i < kShutdownUpdates && COnlineManager::IsCreated(); ++i) COnlineManager::Destroy();
        m_ownsManager = COnlineManager::IsCreated();
    }
    m_initialised = 0;
}

void TssStorage::Cancel() {
    m_state = 0;
    m_completion = nullptr;
    m_requests.Clear();
    m_inFlight = 0;
}

void TssStorage::Step() {
    if (!COnlineManager::IsCreated()) return;
    if (m_completion != nullptr && m_completion()) {
        m_completion = nullptr;
        if (COnlineManager::GetState() == 1 && COnlineManager::GetNetworkStatus() == 1) m_state = 4;
    }
}

bool TssStorage::IsPending(std::int32_t user) const {
    for (auto it = m_requests.Begin(); it != m_requests.End(); ++it) {
        if (it->userId == user) return true;
    }
    return false;
}

void TssStorage::ResetStorage() { ResetBlock(m_storage, kStorageBytes, m_storageView); }

bool TssStorage::CopyDownloadedData(std::uint8_t* buffer, CXLSBinary* view) const {
    if (IsPending(kCurrentUser) || buffer == nullptr) return false;
    if (view != nullptr) view->Detach(false);
    std::memcpy(buffer, m_storage, kStorageBytes);
    if (view != nullptr && m_storageView.IsAttached()) view->Attach(buffer, kStorageBytes);
    return true;
}

void TssStorage::Release() {
    Finish();
    // A manager still standing in the block keeps it.
    if (m_workBlock != nullptr && !m_ownsManager) {
        SystemHeapFree(m_workBlock);
        m_workBlock = nullptr;
    }
}

} // namespace camp_online
