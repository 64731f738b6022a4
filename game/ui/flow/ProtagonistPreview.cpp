/*
 * Carries the preview world through its stages with flags for built, load requested, ready and
 * spawned. BuildPreviewWorld resets them, RequestPreviewLoad starts the read, and UpdatePreview,
 * called repeatedly, notices that the read is over and has the actors spawned on its own thread.
 * The world pointer is shared by every preview and by the read job, a plain function that the
 * scheduler calls look up by its address. Calls to the world are skipped while that pointer is
 * null.
 */
#include "game/ui/flow/ProtagonistPreview.h"

#include "game/main/BackReadScheduler.h"
#include "source/system/GraphicsLock.h"
#include "source/system/LogFile.h"

#include <cmath>

namespace {

IProtagonistPreviewWorld* g_previewWorld = nullptr;
constexpr std::uint32_t kPreviewLoadPriority = 32;
constexpr float kPictureHalfWidth = 960.0f, kPictureHalfHeight = 540.0f;

// The timers keep growing after a fade has ended; unclamped, the opacity would leave the range of
// a byte.
float PreviewClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

} // namespace

// Only the pointer is kept, so the world must stay alive until another one or null is set here.
void CProtagonistPreview::SetWorld(IProtagonistPreviewWorld* world) { g_previewWorld = world; }
IProtagonistPreviewWorld* CProtagonistPreview::GetWorld() { return g_previewWorld; }

void LoadProtagonistResources() {
    if (g_previewWorld != nullptr) g_previewWorld->LoadResources();
}

void CProtagonistPreview::BuildPreviewWorld() {
    // At timer 0 a fade-in starts invisible and a fade-out starts fully opaque.
    timers[0] = timers[1] = 0.0f;
    worldBuilt = 1;
    loadRequested = 0;
    worldReady = 0;
    actorsSpawned = 0;
    if (g_previewWorld != nullptr) g_previewWorld->Build();
}

void CProtagonistPreview::TearDownPreviewWorld() {
    // Makes a repeated call, or one without a build, do nothing.
    if (worldBuilt == 0) return;
    // The job reads into the world, so it has to be off the queue before the world is torn down.
    if (loadRequested != 0 && CBackReadScheduler::HasRequest(LoadProtagonistResources)) {
        // A job running on the reading thread is waited for, not cut off.
        while (CBackReadScheduler::GetRequestState(LoadProtagonistResources) == CBackReadScheduler::kRunning)
            (void)CBackReadScheduler::WaitFinished(true);
        // Reached for a job still waiting in the queue as well as for one that has ended.
        CBackReadScheduler::RemoveRequest(LoadProtagonistResources);
    }
    // Only actors the ready world spawned are destroyed.
    if (g_previewWorld != nullptr) g_previewWorld->TearDown(worldReady != 0 && actorsSpawned != 0);
    actorsSpawned = 0;
    worldBuilt = 0;
    worldReady = 0;
    loadRequested = 0;
}

void CProtagonistPreview::RequestPreviewLoad() {
    // One read for each build; BuildPreviewWorld clears the flag again.
    if (loadRequested != 0) return;
    loadRequested = 1;
    if (CBackReadScheduler::HasThread())
        CBackReadScheduler::AddRequest(LoadProtagonistResources, nullptr, kPreviewLoadPriority);
    else
        LoadProtagonistResources();
}

bool CProtagonistPreview::IsLoadPending() const {
    if (loadRequested == 0 || !CBackReadScheduler::HasThread()) return false;
    const std::uint32_t state = CBackReadScheduler::GetRequestState(LoadProtagonistResources);
    return state == CBackReadScheduler::kQueued || state == CBackReadScheduler::kRunning;
}

void CProtagonistPreview::UpdatePreview() {
    // True once per build, since worldReady is set inside. The world is asked about its resources
    // only after the read has left the queue, and without a world the state still moves on to
    // ready.
    if (worldBuilt != 0 && loadRequested != 0 && worldReady == 0 && !IsLoadPending() &&
        (g_previewWorld == nullptr || g_previewWorld->IsResourceWorkDone())) {
        if (CBackReadScheduler::HasRequest(LoadProtagonistResources)) CBackReadScheduler::RemoveRequest(LoadProtagonistResources);
        worldReady = 1;
        if (g_previewWorld != nullptr) {
            LockGraphics();
            g_previewWorld->SpawnActors();
            UnlockGraphics();
        }
        actorsSpawned = 1;
        // The twins' motions start here, whenever the loader got done: a script that
        // pictures them counts its frames from this line.
        LogPrintf(GetLog(), "Protagonist Preview : the twins are spawned\n");
    }
    // Runs from the build on, so the showcase is updated before the twins are spawned too.
    if (worldBuilt != 0 && g_previewWorld != nullptr) g_previewWorld->UpdateShowcase();
}

bool CProtagonistPreview::IsPlayerModelReady(std::int32_t k) const {
    return g_previewWorld != nullptr && g_previewWorld->IsPlayerModelReady(k);
}

std::int32_t CProtagonistPreview::FirstWorkTexture() const {
    // The -1 makes ShowsModels false and SetupPicture draw nothing.
    return g_previewWorld != nullptr ? g_previewWorld->GetFirstWorkTexture() : -1;
}

void CProtagonistPreview::SetDisplayBytes(std::uint8_t value) const {
    if (g_previewWorld != nullptr) g_previewWorld->SetDisplayBytes(value);
}

bool CProtagonistPreview::SetupPicture(CPrimSprt& sprite, std::int32_t k, float x, float y, bool fadeIn) const {
    const std::uint8_t opacity = fadeIn ? FadeInOpacity(timers[k]) : FadeOutOpacity(timers[k]);
    const std::int32_t first = FirstWorkTexture();
    if (opacity == 0 || first < 0 || g_previewWorld == nullptr) return false;
    LockGraphics();
    // Each view takes two slots: with a first slot of 10, protagonist 0 uses 10 and protagonist 1
    // uses 12.
    const TextureHandle texture = g_previewWorld->GetWorkTexture(first + 2 * k);
    UnlockGraphics();
    if (texture == nullptr) return false;
    // The picture is 1920 x 1080, so centred on (960, 540) it spans (0, 0) to (1920, 1080).
    const float screen[4] = {x - kPictureHalfWidth, y - kPictureHalfHeight, x + kPictureHalfWidth, y + kPictureHalfHeight};
    static const float kWholeTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    sprite.SetPicture(texture, screen, kWholeTexture, opacity);
    return true;
}

void CProtagonistPreview::DrawShowcase() const {
    if (worldBuilt != 0 && g_previewWorld != nullptr) g_previewWorld->DrawShowcase();
}

// The square root brings the picture up quickly at first: 2 of 8 steps already give 0.5, or 127.
std::uint8_t CProtagonistPreview::FadeInOpacity(float t) {
    return static_cast<std::uint8_t>(std::sqrt(PreviewClamp01(t / kFadeInSteps)) * 255.0f);
}

// The square drops quickly and then trails off: 16 of 32 steps give 0.25, or 63. From step 32 on
// it is 0, and SetupPicture returns false.
std::uint8_t CProtagonistPreview::FadeOutOpacity(float t) {
    const float v = 1.0f - PreviewClamp01(t / kFadeOutSteps);
    return static_cast<std::uint8_t>(v * v * 255.0f);
}
