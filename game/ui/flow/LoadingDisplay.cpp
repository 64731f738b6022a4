/*
 * Runs the loading window: the free functions set its mode and stepped progress, UpdateMain moves
 * the shown progress toward 10000, and DrawMain draws an icon in modes 0..2 or a picture with a
 * bar in mode 3. Finished archive reads are counted in a process-wide atomic, which Setup zeroes
 * and UpdateMain compares with the count stored for the scenario and load kind. That table
 * outlives the window, so what one load measured is the estimate for the next load of the same
 * scenario and kind.
 */
#include "game/ui/flow/LoadingDisplay.h"

#include "engine/graphics/Texture.h"
#include "game/battle/BattleEnv.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "game/ui/HeapInstance.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/DrawHelpers.h"
#include "source/system/FrameStep.h"
#include "source/system/WorkTexManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

CUILoadingDisp* CUILoadingDisp::s_instance = nullptr;

namespace {

// Counted by the archive's reading threads, read by the window on the main thread.
std::atomic<std::uint32_t> g_loadingFilesRead{0};
// The source is not owned here: whoever installs it must replace it or set null before destroying
// it.
std::atomic<ILoadingMovieSource*> g_loadingMovieSource{nullptr};

// Lives for the run in memory only: each load replaces its cell with what it measured.
std::uint16_t g_loadSizes[CUILoadingDisp::kScenarios][CUILoadingDisp::kKinds];
// Keeps a later Create from overwriting measured counts with the seeds.
bool g_loadSizesSeeded = false;

struct SLoadSizeSeed {
    std::uint8_t scenario;
    std::uint8_t kind;
    std::uint16_t count;
};

// Scenarios 11 and 12 load nothing worth a bar; the counts only seed the estimate.
constexpr SLoadSizeSeed kLoadSizeSeeds[] = {
    {0, 0, 360},   {0, 1, 1500},  {1, 0, 340},   {1, 1, 750},   {2, 1, 980},   {3, 0, 210},  {4, 1, 1210},
    {5, 0, 180},   {6, 1, 860},   {7, 0, 240},   {8, 1, 1420},  {9, 0, 150},   {10, 1, 2045}, {13, 0, 120},
    {14, 1, 640},  {15, 0, 260},  {16, 1, 1130}, {17, 0, 81},   {18, 1, 454},  {19, 0, 300},  {20, 1, 1760},
    {21, 0, 190},  {22, 1, 920},  {23, 0, 230},  {24, 1, 1340}, {25, 0, 170},  {26, 1, 700},  {27, 0, 280},
    {28, 1, 1590}, {29, 0, 140},  {30, 1, 1050}, {31, 0, 220},  {32, 1, 810},  {33, 0, 310},  {34, 1, 1880},
    {35, 0, 160},  {36, 1, 990},  {37, 0, 250},  {38, 1, 1270}, {39, 0, 130},  {40, 1, 560},  {41, 0, 290},
    {42, 1, 1460}, {43, 0, 200},  {44, 1, 880},  {45, 0, 330},  {46, 1, 1670}, {47, 0, 110},  {48, 1, 1010},
    {49, 0, 270},  {50, 1, 760},  {51, 0, 350},  {52, 1, 1190}, {53, 0, 240},
};
static_assert(sizeof(kLoadSizeSeeds) / sizeof(kLoadSizeSeeds[0]) == 54);

// Cells without a seed stay 0, which UpdateMain takes as having no estimate.
void SeedLoadSizes() {
    for (auto& row : g_loadSizes) row[0] = row[1] = 0;
    for (const SLoadSizeSeed& seed : kLoadSizeSeeds) g_loadSizes[seed.scenario][seed.kind] = seed.count;
    g_loadSizesSeeded = true;
}

// A NaN comes out as 0, because fmax returns its other argument.
float ClampUnit(float value) { return std::fmin(1.0f, std::fmax(0.0f, value)); }

} // namespace

// Relaxed order is enough, since the number is a plain count and no other data is published
// through it.
std::uint32_t LoadingFilesRead() { return g_loadingFilesRead.load(std::memory_order_relaxed); }

// Files are counted, not bytes, so the size plays no part in the progress.
void CUILoadingDisp::OnArchiveFileRead(std::uint32_t size) {
    (void)size;
    g_loadingFilesRead.fetch_add(1, std::memory_order_relaxed);
}

std::uint16_t CUILoadingDisp::LoadSize(std::uint32_t scenarioId, std::uint32_t kind) {
    return scenarioId < kScenarios && kind < kKinds ? g_loadSizes[scenarioId][kind] : 0;
}

void CUILoadingDisp::Create() {
    if (!g_loadSizesSeeded) SeedLoadSizes();
    CUILoadingDisp* display = CreateHeapInstance(s_instance);
    // Initialize runs only for a window that is not set up yet, so a repeated Create leaves a
    // running one alone.
    if (display && display->state == kNotSetUp) display->Initialize();
}

void CUILoadingDisp::Destroy() {
    if (!s_instance) return;
    // Terminate needs the live instance, so it must come before DestroyHeapInstance.
    s_instance->Terminate();
    DestroyHeapInstance(s_instance);
}

void CUILoadingDisp::Setup() {
    mode = -1;
    zoomTimer = -1.0f;
    elapsed = 0.0f;
    steppedProgress = 0.0f;
    finished = false;
    useMovie = false;
    slideTimer = 0.0f;
    iconState[0] = iconState[1] = 0.0f;
    // Without a battle environment, or with a negative id, the scenario stays kNoScenario; mode 3
    // then has no file estimate and follows steppedProgress alone.
    scenario = kNoScenario;
    if (const CBattleEnv* env = CBattleEnv::GetInstance()) {
        const std::int32_t id = env->GetSetup().scenarioId;
        if (id >= 0) scenario = static_cast<std::uint32_t>(id);
    }
    g_loadingFilesRead.store(0, std::memory_order_relaxed);
    measured = false;
    loadKind = 1;
    // The hook goes in after the counter is zeroed, so the reads it reports from here on are not
    // wiped by this Setup.
    SetArchiveReadCompletedHook(&CUILoadingDisp::OnArchiveFileRead);
}

void CUILoadingDisp::Clear() { SetArchiveReadCompletedHook(nullptr); }

// Restarts the progress and the animation timers but leaves the scenario, the file count and the
// measured flag alone; those start afresh in Setup.
void CUILoadingDisp::Show(std::int32_t newMode, bool atOnce, bool newUseMovie) {
    zoomTimer = -1.0f;
    mode = newMode;
    useMovie = newUseMovie;
    elapsed = 0.0f;
    displayedProgress = 0;
    steppedProgress = 0.0f;
    finished = false;
    iconState[0] = iconState[1] = 0.0f;
    slideTimer = 0.0f;
    // Last in the slots, so it draws over the screen that asked for it.
    if (CFrame* frame = RunningFrame()) {
        if (FrameOps()->hasWindow(frame, this)) FrameOps()->removeWindow(frame, this);
    }
    Open(true, atOnce);
    slideTimer = 0.5f;
}

void CUILoadingDisp::UpdateMain() {
    const CMain* main = CMain::Instance();
    const float dt = main ? main->GetDeltaTime() : 0.0f;
    const std::uint32_t frameStep = GetFrameStep();

    // A negative ratio means there is no file estimate, and the target below then comes from
    // steppedProgress.
    double ratio = -1.0;
    if (mode == 3 && scenario < kScenarios) {
        std::uint16_t& cell = g_loadSizes[scenario][loadKind < kKinds ? loadKind : 1];
        const std::uint32_t filesRead = LoadingFilesRead();
        // The load counts as complete when its caller has stepped the progress to 1. The files
        // read by then replace the estimate, once per Setup, as measured blocks a second store.
        if (!measured && steppedProgress >= 1.0f) {
            cell = static_cast<std::uint16_t>(filesRead & 0xFFFFu);
            measured = true;
        }
        if (measured) ratio = 1.0;
        else if (cell != 0) ratio = static_cast<double>(filesRead) / (static_cast<double>(cell) * 1.05);
    }

    // Wrapping at one day keeps the float small enough for fine animation steps; the next line
    // brings a negative remainder back into range.
    elapsed = std::fmod(elapsed + dt, 86400.0f);
    if (elapsed < 0.0f) elapsed += 86400.0f;
    if (slideTimer > 0.0f) slideTimer = std::fmax(0.0f, slideTimer - dt);

    std::int64_t target = static_cast<std::int64_t>(steppedProgress * 10000.0f);
    if (ratio >= 0.0) target = static_cast<std::int64_t>(ratio * 10000.0);
    std::int64_t step = 100;
    // While loading, each frame step covers a hundredth of the remaining gap but at least 1, so
    // the bar keeps creeping even at or past its target. From 0 toward 9523 the step is 95; from
    // 9500 it is 1. Once steppedProgress reaches 1 the fixed step of 100 fills an empty bar in 100
    // frame steps.
    if (steppedProgress < 1.0f) step = std::max<std::int64_t>(1, (target - displayedProgress) / 100);
    const std::uint32_t before = displayedProgress;
    displayedProgress = static_cast<std::uint32_t>(
        std::min<std::int64_t>(displayedProgress + static_cast<std::int64_t>(frameStep) * step, kFullProgress));

    // The zoom timer counts sixtieths of a second and stops at 600; a negative value means no zoom
    // is running.
    if (zoomTimer >= 0.0f) zoomTimer = std::fmin(zoomTimer + dt * 60.0f, 600.0f);
    // The cap above makes the progress land exactly on kFullProgress, so this equality catches the
    // one update that gets there.
    if (before < kFullProgress && displayedProgress == kFullProgress) finished = true;
}

void CUILoadingDisp::DrawMain() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!list) return;
    const CMain* main = CMain::Instance();
    const float dt = main ? main->GetDeltaTime() : 0.0f;
    if (mode >= 0 && mode <= 2) {
        const float pos[2] = {1724.0f, 944.0f};
        // The icon is set up even at full progress and only its drawing stops, so its animation
        // state keeps running.
        SetupLoadingIcon(iconSprites, static_cast<std::uint32_t>(mode), pos, elapsed, dt, &iconState[0],
                         &iconState[1]);
        if (displayedProgress < kFullProgress) list->Add(iconSprites);
        return;
    }
    if (mode != 3) return;
    SetupPicture();
    if (!picture.IsHidden()) list->Add(picture);
    const float fraction = ClampUnit(static_cast<float>(displayedProgress) / 10000.0f);
    float pos[2] = {516.0f, 836.0f};
    // The bar slides up during the last half second of the timer: 0.5 puts it at 1080, the bottom
    // edge of the 1920 x 1080 layout, 0.25 at 958, and 0 at its resting place of 836.
    if (slideTimer > 0.0f) pos[1] = 836.0f + std::fmin(2.0f * slideTimer, 1.0f) * 244.0f;
    SetupLoadingBar(bar, pos, fraction, elapsed, 1.0f);
    list->Add(bar);
}

void CUILoadingDisp::SetupPicture() {
    // Starting from a fresh sprite each frame keeps nothing of the previous frame's picture.
    picture = CPrimSprt{};
    float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    TextureHandle texture = nullptr;
    if (useMovie) {
        if (ILoadingMovieSource* source = g_loadingMovieSource.load()) {
            texture = source->GetVideoTexture();
            // The coordinates are asked for only with a texture present; otherwise the full 0..1
            // range stands.
            if (texture) source->GetTexCoords(uv);
        }
    } else if (const WorkTexManager* work = WorkTexManager::Get()) {
        if (fzgl::CDX11Texture* capture = work->FixedTarget()) texture = &capture->m_binding;
    }
    // The picture grows from the full screen to five times its size in the first
    // second of the zoom.
    const float t = zoomTimer < 0.0f ? 0.0f : std::clamp(zoomTimer / 60.0f, 0.0f, 1.0f);
    const float scale = 1.0f + 4.0f * t;
    // The rectangle grows around the screen centre (960, 540). At zoomTimer 30 the scale is 3,
    // which gives -1920..3840 across and -1080..2160 down.
    const float rect[4] = {960.0f - 960.0f * scale, 540.0f - 540.0f * scale, 960.0f + 960.0f * scale,
                           540.0f + 540.0f * scale};
    picture.SetPicture(texture, rect, uv, 255);
}

void SetLoadingMovieSource(ILoadingMovieSource* source) { g_loadingMovieSource.store(source); }
ILoadingMovieSource* GetLoadingMovieSource() { return g_loadingMovieSource.load(); }

void UpdateLoadingDisplayMovie(CUILoadingDisp* display) {
    if (!display || display->mode != 3 || !display->useMovie) return;
    if (ILoadingMovieSource* source = g_loadingMovieSource.load()) source->PlatformUpdate();
}

void ShowLoadingDisplay(std::int32_t mode, bool useMovie) {
    if (CUILoadingDisp* d = CUILoadingDisp::Get()) d->Show(mode, false, useMovie);
}

// Switches the mode of the window without reopening it: the progress is kept, a running zoom is
// cancelled and the bar slides in again.
void SetLoadingDisplayMode(std::int32_t mode, bool useMovie) {
    if (CUILoadingDisp* d = CUILoadingDisp::Get()) {
        d->mode = mode;
        d->useMovie = useMovie;
        d->zoomTimer = -1.0f;
        d->slideTimer = 0.5f;
    }
}

void HideLoadingDisplayNow() {
    if (CUILoadingDisp* d = CUILoadingDisp::Get()) d->Open(false, true);
}

void StartLoadingPictureZoom() {
    if (CUILoadingDisp* d = CUILoadingDisp::Get()) d->zoomTimer = 0.0f;
}

void SetLoadingProgress(std::uint32_t step, std::uint32_t total) {
    if (CUILoadingDisp* d = CUILoadingDisp::Get()) {
        // A total of 0 is taken as 1 to avoid dividing by zero. Step 3 of 4 gives 0.75, and a step
        // beyond the total gives 1.
        d->steppedProgress = ClampUnit(static_cast<float>(step) / static_cast<float>(std::max(total, 1u)));
    }
}

void SetLoadingProgressRatio(float ratio) {
    if (CUILoadingDisp* d = CUILoadingDisp::Get()) d->steppedProgress = ClampUnit(ratio);
}

void ClearLoadingProgress() {
    if (CUILoadingDisp* d = CUILoadingDisp::Get()) {
        d->displayedProgress = 0;
        d->steppedProgress = 0.0f;
    }
}

void SetLoadingKind(std::uint32_t kind) {
    // A kind out of range is ignored and the previous one stays, so UpdateMain can index the size
    // table with it.
    if (CUILoadingDisp* d = CUILoadingDisp::Get(); d && kind < CUILoadingDisp::kKinds) d->loadKind = kind;
}

bool IsLoadingDisplayOpen() {
    const CUILoadingDisp* d = CUILoadingDisp::Get();
    return d && d->state != CPartWindow::kClosed && d->state != CPartWindow::kNotSetUp;
}

bool IsLoadingDisplayFinished() {
    const CUILoadingDisp* d = CUILoadingDisp::Get();
    // A missing or closed window reports finished, so code that waits for the bar to fill is not
    // held up when none is shown.
    if (!d || d->state == CPartWindow::kClosed || d->state == CPartWindow::kNotSetUp) return true;
    return d->finished;
}

void CreateLoadingDisplay() { CUILoadingDisp::Create(); }
void DestroyLoadingDisplay() { CUILoadingDisp::Destroy(); }
