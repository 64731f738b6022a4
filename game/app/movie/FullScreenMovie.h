#pragma once
// A full-screen movie played on the calling thread with a frame loop of its own:
// skip by the start button (with an optional pause and skip question), a clock in
// sixtieths that follows the frame step but keeps within 8 sixtieths of the movie,
// and an 8-frame fade-out at the end.
#include "game/app/movie/MovieSoundCues.h"
#include "game/ui/MovieSubtitle.h"
#include "game/ui/MovieSprite.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/TextDrawer.h"

#include <cstdint>

// What the player shows over the movie this frame: the dim veil, the pause icon and
// the fade veil, each with its alpha (0..255).
struct SMovieOverlay {
    bool dimShown = false;
    std::uint32_t dimAlpha = 0;
    bool pauseIconShown = false;
    std::uint32_t pauseIconAlpha = 0;
    bool fadeShown = false;
    std::uint32_t fadeAlpha = 0;
    // Black for a dark end, else white.
    std::uint32_t fadeColor = 0;
};

class CFullScreenMovie {
public:
    enum State : std::uint32_t { kSetUp = 0, kPlaying = 1, kPausedNoQuestion = 2, kAsking = 3, kEnding = 4 };
    static constexpr std::uint32_t kStartButton = 0x8;

    bool Begin(std::uint32_t movie, bool skippable, bool captions, bool confirmSkip, bool darkEnd, bool black);
    void Start();
    // One step with pad 0's newly pressed buttons.
    void Update();
    // One step with the given pressed buttons and the pad manager's masks.
    void Step(std::uint32_t pressed, std::uint32_t decideMask, std::uint32_t cancelMask);
    void Pause();
    void Resume();
    void End();
    void Shutdown();
    // The skip question's answer: yes or no.
    void OnSkipAnswer(bool yes);
    // The skip question's yes/no window: opened on yes with the input focus, and
    // closed at once with the focus given back.
    void OpenSkipQuestion();
    void CloseSkipQuestion();

    std::uint32_t GetState() const { return m_state; }
    bool IsStarted() const { return m_started; }
    bool IsSkipped() const { return m_skipped; }
    bool IsPaused() const { return m_paused; }
    std::uint32_t GetClock() const { return m_clock; }
    std::uint32_t GetFadeOutCounter() const { return m_fadeOut; }
    // The fade sprite's alpha while the fade-out runs.
    std::uint32_t FadeAlpha() const;
    // Sets up this frame's overlay from the state and the counters.
    void Draw();
    const SMovieOverlay& Overlay() const { return m_overlay; }
    const CMovieSubtitle& Subtitle() const { return m_subtitle; }
    const CTalkWindow& TalkWindow() const { return m_talk; }
    const CUITalkYesNoWnd& YesNoWindow() const { return m_yesNo; }
    // Whether the skip question's yes/no window is open: the player steps and draws it
    // itself, its own loop being the only one that runs.
    bool IsYesNoOpen() const { return m_yesNoOpen; }
    const CMovieSprite& FadeSprite() const { return m_fadeSprite; }
    const CMovieSprite& DimSprite() const { return m_dimSprite; }
    const CMovieSprite& PauseIcon() const { return m_pauseIcon; }
    // The skip question's text row.
    static constexpr std::uint32_t kSkipQuestionRow = 2901;
    static constexpr std::int32_t kPauseIconDef = 241;
    static constexpr std::uint32_t kGlyphCacheEntries = 128;

    // The clock's next value: the frame step added, kept within 8 sixtieths ahead of
    // the movie position p and never below the previous clock.
    static std::uint32_t NextClock(std::uint32_t clock, std::uint32_t previous, std::uint32_t step, std::uint32_t p);

private:
    std::uint32_t m_movie = 0;
    bool m_skippable = false;
    bool m_captions = false;
    bool m_confirmSkip = false;
    bool m_darkEnd = true;
    std::uint32_t m_state = kSetUp;
    bool m_started = false;
    bool m_paused = false;
    bool m_skipped = false;
    std::uint32_t m_clock = 0;
    std::uint32_t m_previousClock = 0;
    std::uint32_t m_fadeOut = 0;
    std::uint32_t m_dim = 0;
    std::uint32_t m_pulse = 0;
    std::int32_t m_skipAnswer = -1;
    MovieSoundCues m_cues;
    CMovieSubtitle m_subtitle;
    CMovieSprite m_fadeSprite;
    CMovieSprite m_dimSprite;
    CMovieSprite m_pauseIcon;
    CTalkWindow m_talk;
    CUITalkYesNoWnd m_yesNo;
    CListElement m_yesNoElements[CUIOperateWnd::kItems];
    bool m_yesNoOpen = false;
    bool m_ownsGlyphCache = false;
    alignas(16) std::uint8_t m_glyphCache[kGlyphCacheEntries * CTextDrawer::kGlyphCacheEntryBytes];
    SMovieOverlay m_overlay;
};

// 1 played to its end, 2 skipped or not set up, 4 quit.
std::int32_t RunFullScreenMovie(CFullScreenMovie* player);

// True when the movie was skipped, was not set up or the quit flag ended it; false
// when it played to its end or its file does not exist.
bool PlayMovie(std::uint32_t movie, bool skippable, bool captions, bool confirmSkip);
