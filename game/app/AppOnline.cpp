#include "game/app/AppOnline.h"

#include "game/online/OnlineCensus.h"
#include "game/online/OnlineManager.h"
#include "source/system/SystemHeap.h"

namespace {

// A shutdown takes at most two updates (stop, then the stop's event); more means a
// manager that cannot finish, whose block must then stay allocated.
constexpr int kOnlineShutdownUpdates = 4;

void* g_onlineBlock = nullptr;

} // namespace

bool CreateOnlineLayer() {
    if (!g_onlineBlock) {
        g_onlineBlock = SystemHeap::Alloc(16, COnlineManager::kGameBlockBytes, true);
        // A failed creation leaves the shutdown pending; the frame updates finish it.
        if (g_onlineBlock) COnlineManager::Create(g_onlineBlock, COnlineManager::kGameBlockBytes);
    }
    if (OnlineCensus::Initialize()) OnlineCensus::Start();
    return true;
}

void UpdateOnlineLayer() {
    OnlineCensus::Step();
    COnlineManager::Destroy();
}

void DestroyOnlineLayer() {
    OnlineCensus::Release();
    COnlineManager::RequestTerminate();
    for (int i = 0; i < kOnlineShutdownUpdates && COnlineManager::IsCreated(); ++i) COnlineManager::Destroy();
    if (g_onlineBlock && !COnlineManager::IsCreated()) {
        SystemHeap::Free(g_onlineBlock, true);
        g_onlineBlock = nullptr;
    }
}
