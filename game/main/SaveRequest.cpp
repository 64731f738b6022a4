#include "game/main/SaveRequest.h"

#include "game/main/SaveDataJob.h"

#include <atomic>

namespace {
std::atomic<bool (*)()> g_saveJobBusyProbe{nullptr};
}

CSaveRequest* CSaveRequest::Instance() {
    static CSaveRequest request;
    return &request;
}

bool CSaveRequest::Poll() {
    if (!m_running) return false;
    bool (*probe)() = g_saveJobBusyProbe.load();
    if (probe ? probe() : CSaveDataJob::IsBusy()) return true;
    m_running = false;
    return false;
}

void CSaveRequest::SetJobBusyProbe(bool (*probe)()) { g_saveJobBusyProbe.store(probe); }
