#pragma once
// The one window that tells the player something is loading: a small animated icon
// (three styles) or the full loading screen of a battle scene, whose bar follows the
// files the archive finishes reading against what the same scenario needed the last
// time. Every global operation is a no-op while the instance does not exist.
#include "game/ui/prim/PrimControl.h"
#include "game/ui/window/InfoPanels.h"
#include "game/ui/window/PartWindow.h"

#include <cstdint>

// The in-scene movie as the full loading screen shows it. The movie manager sits in
// game/app, above this library, and installs its answers while a scene may play one.
class ILoadingMovieSource {
public:
    // The movie's picture, or null while none plays.
    virtual TextureHandle GetVideoTexture() = 0;
    // The picture's texture coordinates {u0, v0, u1, v1}.
    virtual void GetTexCoords(float uv[4]) = 0;
    // The movie's per-frame platform step.
    virtual void PlatformUpdate() = 0;

protected:
    ~ILoadingMovieSource() = default;
};
void SetLoadingMovieSource(ILoadingMovieSource* source);
ILoadingMovieSource* GetLoadingMovieSource();

class CUILoadingDisp : public CPartWindow {
public:
    static constexpr std::uint32_t kScenarios = 500;
    static constexpr std::uint32_t kKinds = 2;
    static constexpr std::uint32_t kNoScenario = 0xFFFFFFFFu;
    static constexpr std::uint32_t kFullProgress = 10000;

    static void Create();
    static void Destroy();
    static CUILoadingDisp* Get() { return s_instance; }
    // The expected count of a scenario and kind; 0 when there is none or out of range.
    static std::uint16_t LoadSize(std::uint32_t scenario, std::uint32_t kind);

    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void DrawMain() override;
    void Show(std::int32_t mode, bool atOnce, bool useMovie);
    // Mode 3's picture for this frame: the in-scene movie's when use-movie is set, else
    // the captured screen (the fixed 1920 x 1080 work target); hidden without one.
    void SetupPicture();

    // The completed-read hook: it counts into process-wide storage, never into the
    // instance, since a read on "BackRead" may finish after Destroy.
    static void OnArchiveFileRead(std::uint32_t size);

    std::int32_t mode = -1;
    std::uint32_t loadKind = 1;
    bool useMovie = false;
    float elapsed = 0.0f;
    std::uint32_t displayedProgress = 0;
    float steppedProgress = 0.0f;
    CPrimSprt iconSprites[2];
    float iconState[2] = {};
    float zoomTimer = -1.0f;
    CPrimSprt picture;
    SLoadingBar bar;
    float slideTimer = 0.0f;
    bool finished = false;
    std::uint32_t scenario = kNoScenario;
    bool measured = false;

private:
    static CUILoadingDisp* s_instance;
};

void ShowLoadingDisplay(std::int32_t mode, bool useMovie);
void SetLoadingDisplayMode(std::int32_t mode, bool useMovie);
void HideLoadingDisplayNow();
void StartLoadingPictureZoom();
void SetLoadingProgress(std::uint32_t step, std::uint32_t total);
void SetLoadingProgressRatio(float ratio);
void ClearLoadingProgress();
void SetLoadingKind(std::uint32_t kind);
bool IsLoadingDisplayOpen();
bool IsLoadingDisplayFinished();
// In mode 3 with use-movie set, the in-scene movie's per-frame platform step.
void UpdateLoadingDisplayMovie(CUILoadingDisp* display);
void CreateLoadingDisplay();
void DestroyLoadingDisplay();
// Archive files completely read since the last Setup.
std::uint32_t LoadingFilesRead();
