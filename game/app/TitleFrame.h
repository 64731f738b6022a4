#pragma once
// The title screen: the animated title picture with its logo and prompt, the title
// music, and a wait for a start button. Left alone long enough after its music has
// ended, it times out and the game shows the opening again. Its textures are read by
// a job on the "BackRead" thread; a texture that cannot be read ends the program.
#include "game/app/Frame.h"
#include "game/ui/flow/TitleScreenArt.h"

#include <cstdint>

class CTitleCreditFrame : public CFrame {
public:
    enum State : std::uint32_t { kEnded = 0, kLoading = 1, kFadingIn = 2, kWaiting = 3, kFadingOut = 4, kDone = 5 };
    // The start buttons: game bits 0x1, 0x8 and 0x100000..0x800000.
    static constexpr std::uint32_t kStartButtons = 0xF00009u;
    static constexpr std::uint32_t kIdleTimeout = 1801;   // sixtieths on the title
    static constexpr std::uint32_t kSilentTimeout = 180;  // sixtieths since the music ended
    static constexpr float kFadeSeconds = 0.25f;
    static constexpr std::uint32_t kTitleMusic = 61;
    static constexpr float kTitleMusicVolume = 0.55875f;

    void Update() override;
    void PostUpdate() override;
    bool IsFinished() override { return GetEndState() != kRunning; }
    void Draw() override;
    void OnBegin() override;
    void OnEnd() override;
    // One step with what Update reads: a start button newly pressed on pad 0, and
    // whether the music plays.
    void Step(bool startPressed, bool musicPlaying);

    std::uint32_t GetState() const { return m_state; }
    std::uint32_t GetIdleTime() const { return m_idleTime; }
    std::uint32_t GetSilentTime() const { return m_silentTime; }
    const TitleTimers& GetTimers() const { return m_timers; }
    // Fixed clocks, for pictures compared across runs.
    void SetTimers(const TitleTimers& timers) { m_timers = timers; }
    const TitlePicture& GetPicture() const { return m_picture; }

private:
    // Whether the textures are ready; a finished job that failed ends the frame with 4.
    bool TestLoaded();

    std::uint32_t m_state = kEnded;
    std::uint32_t m_idleTime = 0;
    std::uint32_t m_silentTime = 0;
    bool m_timedOut = false;
    TitleTimers m_timers;
    TitlePicture m_picture;
};

// The title's back-read job: the title sheet of the language and the four pictures.
void LoadTitleTextures();
// Whether the job's textures are all in place.
bool IsTitleLoaded();
// Releases what the job loaded.
void ReleaseTitleTextures();
// How the job reads and releases a texture; tests count them. Null restores the UI's
// LoadTextureById and ReleaseTexture.
struct STitleTextureOps {
    TextureList* (*load)(std::uint32_t fileId);
    void (*release)(TextureList** list);
};
void SetTitleTextureOps(const STitleTextureOps* ops);

// Runs the title screen; answers 0 after a start button, 2 after a timeout or back to
// title, 3 for anything else (quit).
std::int32_t RunTitleScreen();
