/*
 * Runs one save at a time around the shared save-data job. Start locks the pads, shows the overlay
 * and launches the write; the caller must then keep calling Poll, because it is Poll that notices
 * the idle job and lets Finish store the result and undo both.
 */
#include "game/main/SaveRequest.h"

#include "game/main/SaveDataJob.h"
#include "source/system/PadManager.h"

namespace {

std::atomic<bool (*)()> g_saveJobBusyProbe{nullptr};
std::atomic<CSaveRequest::OverlayHook> g_saveOverlayHook{nullptr};

void ShowSaveOverlay(bool on) {
    if (CSaveRequest::OverlayHook hook = g_saveOverlayHook.load()) hook(on);
}

bool SaveRequestJobBusy() {
    bool (*probe)() = g_saveJobBusyProbe.load();
    return probe ? probe() : CSaveDataJob::IsBusy();
}

void SetSavePadsLocked(bool on) {
    if (CPadManager* pads = CPadManager::Instance()) pads->SetPadLocked(on ? 1 : 0);
}

} // namespace

CSaveRequest* CSaveRequest::Instance() {
    static CSaveRequest request;
    return &request;
}

void CSaveRequest::Finish() {
    m_result.store(CSaveDataJob::Succeeded() ? kSucceeded : kFailed);
    SetSavePadsLocked(false);
    ShowSaveOverlay(false);
}

void CSaveRequest::Start() {
    // The earlier save is closed here, so its unlock and overlay-off calls come before this save's
    // lock and overlay-on.
    if (m_result.load() == kRunning) {
        while (SaveRequestJobBusy()) {}
        Finish();
    }
    // Covers the early return below: GetResult then reads kFailed, not the last save's result.
    m_result.store(kFailed);
    if (!CSaveDataJob::IsLoaded()) return;
    SetSavePadsLocked(true);
    ShowSaveOverlay(true);
    m_result.store(kRunning);
    CSaveDataJob::Start(CSaveDataJob::kWriteRequest);
}

bool CSaveRequest::Poll() {
    if (m_result.load() != kRunning) return false;
    if (SaveRequestJobBusy()) return true;
    Finish();
    return false;
}

void CSaveRequest::SetJobBusyProbe(bool (*probe)()) { g_saveJobBusyProbe.store(probe); }

void CSaveRequest::SetOverlayHook(OverlayHook hook) { g_saveOverlayHook.store(hook); }
