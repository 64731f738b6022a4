#include "platform/PlatformService.h"

#include <mutex>

namespace plat {

namespace {

struct HandlerSlot {
    bool live;
    ServiceEventKind kind;
    ServiceHandler handler;
    void* context;
};

// Built on first use, so a static constructor in another file may register before
// this file's own statics would have been initialised.
struct Registry {
    std::mutex mutex;
    HandlerSlot slots[kMaxServiceHandlers];
    ServiceEvent queue[kServiceEventCapacity];
    int head;
    int count;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

PlatformServiceBackend* g_chosen = nullptr;
PlatformServiceBackend* g_active = nullptr;

} // namespace

int RegisterServiceHandler(ServiceEventKind kind, ServiceHandler handler, void* context) {
    if (!handler) return -1;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    for (int i = 0; i < kMaxServiceHandlers; ++i) {
        if (r.slots[i].live) continue;
        r.slots[i] = HandlerSlot{true, kind, handler, context};
        return i;
    }
    return -1;
}

void UnregisterServiceHandler(int handle) {
    if (handle < 0 || handle >= kMaxServiceHandlers) return;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.slots[handle].live = false;
}

bool QueueServiceEvent(const ServiceEvent& event) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    if (r.count == kServiceEventCapacity) return false;
    r.queue[(r.head + r.count) % kServiceEventCapacity] = event;
    ++r.count;
    return true;
}

void UsePlatformServiceBackend(PlatformServiceBackend* backend) { g_chosen = backend; }

bool StartPlatformService() {
    if (g_active) return true;
    PlatformServiceBackend* backend = g_chosen ? g_chosen : FilePlatformService();
    if (!backend->Start()) return false;
    g_active = backend;
    return true;
}

void StopPlatformService() {
    if (!g_active) return;
    g_active->Stop();
    g_active = nullptr;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.head = 0;
    r.count = 0;
}

PlatformServiceBackend* ActivePlatformService() { return g_active; }

void RunPlatformServiceCallbacks() {
    if (!g_active) return;
    g_active->Pump();
    Registry& r = TheRegistry();
    // Only the events queued before this call are delivered; a handler's own calls
    // answer in a later frame, as a real service's would.
    int pending;
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        pending = r.count;
    }
    while (pending-- > 0) {
        ServiceEvent event;
        HandlerSlot handlers[kMaxServiceHandlers];
        {
            std::lock_guard<std::mutex> guard(r.mutex);
            if (r.count == 0) return;
            event = r.queue[r.head];
            r.head = (r.head + 1) % kServiceEventCapacity;
            --r.count;
            for (int i = 0; i < kMaxServiceHandlers; ++i) handlers[i] = r.slots[i];
        }
        // Handlers run without the lock: they call back into the service.
        for (const HandlerSlot& h : handlers)
            if (h.live && h.kind == event.kind) h.handler(event, h.context);
    }
}

} // namespace plat
