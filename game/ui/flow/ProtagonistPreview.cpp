#include "game/ui/flow/ProtagonistPreview.h"

#include "game/main/BackReadScheduler.h"

#include <cmath>

namespace {

CProtagonistPreview::ModelReadyQuery g_previewModelReady = nullptr;
constexpr std::uint32_t kPreviewLoadPriority = 32;

float PreviewClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

} // namespace

void CProtagonistPreview::SetModelReadyQuery(ModelReadyQuery query) { g_previewModelReady = query; }

// The unit-type manager and the action system's loader are not part of the program
// yet: the job has nothing to read, and its finishing is what the panel waits for.
void LoadProtagonistResources() {}

void CProtagonistPreview::BuildPreviewWorld() {
    timers[0] = timers[1] = 0.0f;
    worldBuilt = 1;
    loadRequested = 0;
    worldReady = 0;
    actorsSpawned = 0;
}

void CProtagonistPreview::TearDownPreviewWorld() {
    if (loadRequested != 0 && CBackReadScheduler::HasRequest(LoadProtagonistResources))
        CBackReadScheduler::RemoveRequest(LoadProtagonistResources);
    // Only actors the ready world spawned are destroyed.
    if (worldReady != 0) actorsSpawned = 0;
    worldBuilt = 0;
    worldReady = 0;
    loadRequested = 0;
}

void CProtagonistPreview::RequestPreviewLoad() {
    if (loadRequested != 0) return;
    loadRequested = 1;
    if (CBackReadScheduler::HasThread()) CBackReadScheduler::AddRequest(LoadProtagonistResources, nullptr, kPreviewLoadPriority);
}

bool CProtagonistPreview::IsLoadPending() const {
    if (loadRequested == 0 || !CBackReadScheduler::HasThread()) return false;
    const std::uint32_t state = CBackReadScheduler::GetRequestState(LoadProtagonistResources);
    return state == CBackReadScheduler::kQueued || state == CBackReadScheduler::kRunning;
}

void CProtagonistPreview::UpdatePreview() {
    if (worldBuilt == 0 || loadRequested == 0 || worldReady != 0 || IsLoadPending()) return;
    if (CBackReadScheduler::HasRequest(LoadProtagonistResources)) CBackReadScheduler::RemoveRequest(LoadProtagonistResources);
    worldReady = 1;
    actorsSpawned = 1;
}

bool CProtagonistPreview::IsPlayerModelReady(std::int32_t k) const { return g_previewModelReady != nullptr && g_previewModelReady(k); }

std::uint8_t CProtagonistPreview::FadeInOpacity(float t) {
    return static_cast<std::uint8_t>(std::sqrt(PreviewClamp01(t / kFadeInSteps)) * 255.0f);
}

std::uint8_t CProtagonistPreview::FadeOutOpacity(float t) {
    const float v = 1.0f - PreviewClamp01(t / kFadeOutSteps);
    return static_cast<std::uint8_t>(v * v * 255.0f);
}
