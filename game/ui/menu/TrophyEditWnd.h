#pragma once
// The commendation board: the 49 achievement medals in a 7 x 7 grid. The player moves
// a cursor over it (no wrap) and decides a cell; an earned, unclaimed achievement is
// claimed (its bit set, its medal reward added) with a fanfare and a short animation,
// and every decide leaves one result the owner takes and clears.
#include "game/ui/menu/TrophyIcon.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/PartWindow.h"

#include <cstdint>

class CUITrophyEditWnd : public CPartWindow {
public:
    static constexpr std::uint32_t kCells = 49;
    static constexpr std::uint32_t kColumns = 7;
    static constexpr std::int32_t kNotEarned = 1, kAlreadyClaimed = 0, kClaimedNow = -1;
    static constexpr std::uint32_t kFanfareMusic = 49;
    static constexpr std::uint32_t kSparkles = 7;
    enum ClaimState : std::uint32_t { kIdle = 0, kRunning = 1, kEnding = 2 };

    struct Cell {
        CTrophyIcon icon;
        std::uint8_t selected = 0;
        std::uint8_t claiming = 0;
    };

    void Reset();
    void SetCursor(std::int32_t cell);
    void UpdateInput() override;
    void UpdateMain() override;
    void DrawMain() override;

    // The trophy under the cursor (-1: an empty cell).
    std::int32_t CursorTrophy() const { return cells[cursor].icon.trophy; }
    // The name and description the board shows for the cursor's trophy: a hidden one
    // shows the placeholder text until it is claimed.
    const char* CursorTrophyName() const;
    const char* CursorTrophyDescription() const;
    // The game text row both come from (the placeholder's for a hidden one).
    std::uint32_t CursorTrophyTextRow() const;
    // The owner's hand-over: the result read, then cleared.
    void TakeResult();

    float position[2] = {208.0f, 100.0f};
    // The player's leaving is the window's input-done flag, which opening clears.
    void* closeContext = nullptr;
    void (*closeCallback)(void* context) = nullptr;
    std::int32_t inputState = -1;
    std::int32_t requestedInputState = -1;
    Cell cells[kCells];
    std::uint32_t cursor = 0;
    CPrimSprt cursorFrame;
    std::uint32_t claimState = kIdle;
    std::uint32_t claimTimer = 0;
    std::uint32_t endTime = 0xFFFFFFFFu;
    float pulse = 1.0f;
    float bannerSlide = 0.0f;
    std::uint8_t resultReady = 0;
    std::int32_t resultKind = 0;
    std::int32_t resultTrophy = -1;
    // The claim animation's pictures: the big medal, the blank medal, two banners and
    // the sparkles, by alpha.
    std::uint8_t medalAlpha = 255;
    std::uint8_t blankAlpha = 0;
    std::uint8_t bannerAlpha[2] = {0, 0};
    std::uint8_t sparkleAlpha[kSparkles] = {};
    CPrimSprt bigMedal;
    CPrimSprt bigBlank;
    CPrimStretch9 frame;
    CPrimStretch3 descriptionBars[3];
    CPrimSprt panelBackground;
    CPrimStretch9 pictureBox;
    CPrimStretch9 nameBox;
    CPrimSprt nameGlyphs[48];
    CPrimSprt descriptionGlyphs[240];
    CPrimStretch3 titleBar;
    CPrimSprt titleGlyphs[48];
    CPrimSprt banners[2];
    CPrimSprt sparkles[kSparkles];

private:
    void Decide();
    void MoveCursor();
    void StartClaim();
    void StepClaim();
    std::uint32_t BigPictureCell() const;
    // The panel, the cursor trophy's name and description, and the board's title.
    void DrawTexts();
    // The banners and sparkles of a claim.
    void DrawClaimExtras();
};
