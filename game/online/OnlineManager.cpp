/*
 * Keeps the single online manager in a block owned by the caller: a record at the front and a heap
 * behind it that serves the module registry and the device. Requests do no work themselves; they
 * choose a step function that Destroy runs once per frame. Destroy first ticks the modules, which
 * brings connection events back to OnConnectionEvent and moves the state. The block has to stay
 * valid until a completed shutdown step lets Destroy drop the record.
 */
#include "game/online/OnlineManager.h"

#include "game/main/Main.h"
#include "game/online/OnlineConnection.h"
#include "game/online/OnlineDevice.h"
#include "game/online/OnlineModuleRegistry.h"
#include "game/online/OnlineStorage.h"
#include "source/system/BlockHeap.h"
#include "source/system/EngineLock.h"
#include "source/system/Settings.h"

#include <new>

namespace {

// What lies at the start of the caller's block.
struct ManagerRecord {
    CBlockHeap heap;
    OnlineDeviceBase* device;
};
static_assert(sizeof(ManagerRecord) <= COnlineManager::kRecordBytes);

// kPending covers both directions: a start waits in it for event 1, a stop for event 2.
enum ManagerConnectionState : std::uint32_t { kOffline = 0, kOnline = 1, kStatusEvent = 2, kFailed = 3, kPending = 4 };

using ManagerStep = bool (*)(bool* finished);

ManagerRecord* g_manager = nullptr;
// The step Destroy runs each frame, or null. It returns true when it is done and sets its argument
// when the manager itself can go.
ManagerStep g_step = nullptr;
std::uint32_t g_state = kOffline;
std::uint32_t g_lastError = 0;
std::uint8_t g_eventFlag = 0;

void DeleteDevice() {
    if (!g_manager || !g_manager->device) return;
    OnlineDeviceBase* device = g_manager->device;
    // The pointer is cleared first, so a second call finds nothing to delete. The device was built
    // in heap memory, so its destructor is called by hand before the block is released.
    g_manager->device = nullptr;
    device->~OnlineDeviceBase();
    COnlineManager::Release(device);
}

template <typename Device>
OnlineDeviceBase* NewDevice() {
    void* memory = COnlineManager::Allocate(16, sizeof(Device));
    return memory ? new (memory) Device() : nullptr;
}

bool StopDevice() {
    if (!g_manager->device || !g_manager->device->Stop()) return false;
    // The state stays pending until the connection module's tick delivers the stop event.
    g_state = kPending;
    g_lastError = 0;
    return true;
}

// Not done while a stop is under way; done in every other case.
bool DisconnectStep(bool*) {
    // From online, the first call requests the stop and sets state 4. On the next frame the tick
    // delivers event 2, the state becomes 0, and this step is done.
    if (g_state >= kOnline && g_state <= kFailed && StopDevice()) return false;
    return g_state != kPending;
}

bool IdleStep(bool*) { return true; }

bool ShutdownStep(bool* finished) {
    if (g_state >= kOnline && g_state <= kFailed && StopDevice()) return false;
    // Waits for the event of a start or stop under way before anything is torn down.
    if (g_state == kPending) return false;
    if (g_state != kOffline) {
        StopDevice();
    } else if (OnlineConnection::UnregisterHandler() == 0) {
        g_lastError = 0;
    }
    // Everything below lives in the manager's heap: the storage holders and the
    // device go before the registry, the registry before the heap.
    OnlineStorage::ReleaseHolders();
    DeleteDevice();
    OnlineModuleRegistry::Terminate();
    // The lock is taken out of the heap first and released last, when the heap no longer refers to
    // it.
    fzgl::CDX11CriticalSection* lock = g_manager->heap.GetLock();
    g_manager->heap.Reset();
    g_manager->heap.SetLock(nullptr);
    ReleaseEngineLock(lock);
    *finished = true;
    return true;
}

std::int32_t ManagerConnectionHandler(std::uint32_t event, std::uint32_t value, std::uint32_t) {
    COnlineManager::OnConnectionEvent(event, value);
    return 0;
}

bool FinishCreate() {
    OnlineModuleRegistry::Configuration configuration = {};
    // The registry and its module records come from the manager's heap, so the heap has to be laid
    // out before this runs.
    configuration.allocate = COnlineManager::Allocate;
    configuration.free = COnlineManager::Release;
    if (OnlineModuleRegistry::Create(&configuration) != 0) return false;
    OnlineModuleRegistry::SetMode(7);
    if (g_state != kOffline || g_manager->device) return false;
    const OnlineConnection::Handler handler = {ManagerConnectionHandler, nullptr, 0};
    if (OnlineConnection::RegisterHandler(handler, 0) != 0) return false;
    g_state = kOffline;
    g_lastError = 0;
    return true;
}

} // namespace

// Success means only that the start was accepted; the online state follows with the event.
bool OnlineDeviceInet::Start() { return OnlineConnection::StartInternet() == 0; }
bool OnlineDeviceInet::Stop() {
    OnlineConnection::StopInternet();
    return true;
}

bool COnlineManager::Create(void* block, std::uint64_t size) {
    // The record and a heap of at least one usable block, or nothing is written.
    if (g_manager || !block || size < kRecordBytes + 2 * CBlockHeap::kHeaderSize) return false;
    // From here IsCreated answers true, even if a later part of Create fails, until Destroy has
    // finished the teardown.
    g_manager = new (block) ManagerRecord{};
    g_step = nullptr;
    const bool laid = g_manager->heap.Initialize(static_cast<std::uint8_t*>(block) + kRecordBytes, size - kRecordBytes);
    if (laid) g_manager->heap.SetLock(CreateEngineLock());
    if (laid && FinishCreate()) return true;
    // The caller's per-frame Destroy takes the half-made manager down.
    g_step = ShutdownStep;
    return false;
}

void COnlineManager::Destroy() {
    if (!g_manager) return;
    // Ticked before the step runs, so a step sees the state that this frame's events have
    // produced.
    OnlineModuleRegistry::TickModules();
    // A device does not outlive the offline state: one whose start was refused, or whose stop has
    // completed, is deleted here on the next update.
    if (g_state == kOffline) {
        DeleteDevice();
        g_lastError = 0;
    }
    if (!g_step) return;
    bool finished = false;
    if (!g_step(&finished)) return;
    // A completed step runs once. After a disconnect the manager stays; only a step that set
    // finished goes further.
    g_step = nullptr;
    if (!finished) return;
    DeleteDevice();
    // Only the record is destroyed. The block belongs to the caller, who may reuse it from here
    // on.
    g_manager->~ManagerRecord();
    g_manager = nullptr;
}

bool COnlineManager::IsCreated() { return g_manager != nullptr; }
std::uint32_t COnlineManager::GetState() { return g_manager ? g_state : 0; }
std::uint32_t COnlineManager::GetNetworkStatus() { return g_manager ? 2 : 0; }
std::uint32_t COnlineManager::GetLastError() { return g_lastError; }

std::int64_t COnlineManager::TakeRegistryError() {
    if (!OnlineModuleRegistry::Exists()) return -1;
    return OnlineModuleRegistry::TakeLastError();
}

bool COnlineManager::SetDevice(std::uint32_t kind) {
    if (!g_manager || g_state != kOffline) return false;
    // Kind 1 is ad hoc, and every other number selects the internet device.
    OnlineDeviceBase* device = kind == 1 ? NewDevice<OnlineDeviceAdhoc>() : NewDevice<OnlineDeviceInet>();
    DeleteDevice();
    g_manager->device = device;
    // A refused start leaves the state offline and the device in place until the next Destroy. Ad
    // hoc ends here, as its Start answers false.
    if (!device || !device->Start()) return false;
    g_lastError = 0;
    g_state = kPending;
    return true;
}

bool COnlineManager::RequestDisconnect() {
    if (!g_manager) return false;
    // One step is held at a time, so a later request replaces one that has not finished.
    g_step = DisconnectStep;
    return true;
}

void COnlineManager::RequestTerminate() {
    if (g_manager) g_step = ShutdownStep;
}

bool COnlineManager::SetIdleStep() {
    if (!g_manager) return false;
    g_step = IdleStep;
    return true;
}

std::uint32_t COnlineManager::GetExchangeStatus() { return g_manager ? 3 : 0; }

std::uint32_t COnlineManager::GetLanguage() { return CMain::Instance() ? GetTextLanguage() : 0; }
// Counts from 1, and is 1 when there is no CMain instance.
std::uint32_t COnlineManager::GetLanguageNumber() { return GetLanguage() + 1; }

std::uint8_t COnlineManager::GetEventFlag() { return g_eventFlag; }
void COnlineManager::ClearEventFlag() { g_eventFlag = 0; }

void* COnlineManager::Allocate(std::uint32_t alignment, std::uint64_t size) {
    return g_manager ? g_manager->heap.Alloc(alignment, size, true) : nullptr;
}

void COnlineManager::Release(void* block) { FreeMemory(block, true); }

void COnlineManager::FreeMemory(void* block, bool takeLock) {
    // Without a manager the heap is gone too, so a late release is ignored.
    if (g_manager && block) g_manager->heap.Free(block, takeLock);
}

void COnlineManager::OnConnectionEvent(std::uint32_t event, std::uint32_t value) {
    if (event == 1 || event == 2) {
        // A nonzero value turns either event into a failure: event 1 with value 7 gives state 3
        // and last error 7. Ad-hoc events 4 and 5 change nothing here.
        if (value != 0) {
            g_state = kFailed;
            g_lastError = value;
        } else {
            g_lastError = 0;
            g_state = event == 1 ? kOnline : kOffline;
        }
    } else if (event == 3) {
        g_state = kStatusEvent;
        g_lastError = value;
    }
}

const CBlockHeap* COnlineManager::GetHeap() { return g_manager ? &g_manager->heap : nullptr; }
OnlineDeviceBase* COnlineManager::GetDevice() { return g_manager ? g_manager->device : nullptr; }
