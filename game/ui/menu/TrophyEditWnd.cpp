/*
 * Shows a square grid of trophies beside a detail panel and lets the player claim the commendation
 * of an earned one. Reset fills the cells from the trophy data; UpdateInput moves the cursor or
 * calls Decide, which either reports a refusal at once or books the reward and starts an animation
 * that UpdateMain advances through StepClaim. Input stays shut while a claim runs or a result
 * waits, so the owner has to read the result and then call TakeResult. Animation and drawing both
 * work on the cell under the cursor, which therefore has to stay put during a claim.
 */
#include "game/ui/menu/TrophyEditWnd.h"

#include "game/data/GameTextSet.h"
#include "game/data/QuestFixData.h"
#include "game/data/TextLanguage.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/menu/CommendationSheet.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/ShopServices.h"
#include "sound/MusicRequests.h"
#include "source/system/Easing.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {
constexpr std::uint32_t kBoardUp = 0x10, kBoardRight = 0x20, kBoardDown = 0x40, kBoardLeft = 0x80;
// The name row is a base to which the trophy number is added: trophies 1 to 49 use rows 2581 to
// 2629.
constexpr std::uint32_t kBoardTrophyNameRow = 2580, kBoardHiddenTextRow = 2876, kBoardTitleRow = 2914;
// The board's paper is the letter sheet's; the picture and name boxes are nine-slice
// frames of the common sheet.
constexpr std::uint32_t kBoardPaperCell = 0;
// The board's name and description are dark words: their boxes are the light frame of
// the panel's size (65), not the dark panel (63) that light words are written on.
constexpr std::int32_t kBoardPictureBoxSprite = 65, kBoardNameBoxSprite = 65;
constexpr std::uint32_t kBoardPictureBoxStyle = 11, kBoardNameBoxStyle = 11;
constexpr float kBoardFanfareFade = 0.4975f;
constexpr float kBoardCellPitch = 84.0f;

// A sparkle shows from start to end, both included, and length is the number of frames in which
// its curve argument grows by 1. For {23, 57, 18} the argument is 1/18 at time 23, 1 at 40 and
// 35/18 at 57, so the curve is followed beyond its first peak.
struct BoardSparkleWindow {
    std::uint32_t start, end, length;
};
constexpr BoardSparkleWindow kSparkleWindows[CUITrophyEditWnd::kSparkles] = {
    {23, 57, 18}, {30, 54, 13}, {37, 67, 16}, {41, 74, 17}, {61, 80, 10}, {70, 89, 10}, {57, 90, 17}};

// Ease-in sine and ease-in-out cosine from 0 to 0.99.
float BoardEaseIn(float x) { return EaseInSine(0.0f, 0.99f, x); }
// The argument is passed on unclamped; the pulse, the second banner and the sparkles use values up
// to about 2.
float BoardEaseInOut(float x) { return EaseInOutCosine(0.0f, 0.99f, x); }
// Clamped before the cast, because converting a float outside 0 to 255 to a byte is undefined. A
// curve at its 0.99 end gives 252, not 255.
std::uint8_t BoardAlpha(float level) { return static_cast<std::uint8_t>(std::clamp(level * 255.0f, 0.0f, 255.0f)); }

// Read unsigned, -1 becomes larger than 50, so an empty cell gets null without a table lookup.
const CTrophyFixData* TrophyRecord(std::int32_t trophy) {
    const CAllTrophyFixData* table = CAllTrophyFixData::GetInstance();
    return table != nullptr && static_cast<std::uint32_t>(trophy) < 50u ? table->GetById(trophy) : nullptr;
}

// Other music playing does not count, so it neither keeps the fanfare from starting nor delays the
// end of the claim.
bool IsFanfarePlaying() { return IsBGMPlaying() && GetCurrentBGMId() == CUITrophyEditWnd::kFanfareMusic; }

// Without a draw list the sprite is dropped for this frame.
template <class Prim> void QueueBoardSprite(const Prim& prim) {
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(prim);
}
} // namespace

void CUITrophyEditWnd::Reset() {
    pulse = 1.0f;
    cursor = 0;
    // Input is accepted only at inputState 0. The 0 requested at the end of Reset is taken over by
    // the next UpdateMain, so a button press that opened the window is not read before that
    // update.
    inputState = -1;
    requestedInputState = -1;
    resultTrophy = -1;
    for (Cell& c : cells) {
        c.icon.Reset();
        c.selected = 0;
        c.claiming = 0;
    }
    // Trophies are placed in number order, so of two that claim the same position the lower number
    // keeps it. A cell that gets none stays empty.
    for (std::int32_t id = 1; id < 50; ++id) {
        const CTrophyFixData* r = TrophyRecord(id);
        if (r == nullptr || r->id > 49) continue;
        // A position off the board, or one already taken, leaves the trophy out.
        const auto p = static_cast<std::uint8_t>(r->boardPosition);
        if (p >= kCells || cells[p].icon.trophy >= 0) continue;
        cells[p].icon.trophy = id;
        // Relative to the window: the cells draw from its position.
        cells[p].icon.SetPosition(88.0f + kBoardCellPitch * static_cast<float>(p % kColumns),
                                  116.0f + kBoardCellPitch * static_cast<float>(p / kColumns));
    }
    claimState = kIdle;
    resultReady = 0;
    cursor = 0;
    requestedInputState = 0;
    resultKind = 0;
}

// A cell number off the board is moved to the nearest end instead of being refused.
void CUITrophyEditWnd::SetCursor(std::int32_t cell) {
    cursor = static_cast<std::uint32_t>(std::clamp<std::int32_t>(cell, 0, kCells - 1));
    requestedInputState = 0;
}

// Chooses the text row for both name and description. Trophy 7 gives 2587 if it is not secret or
// is already won; a secret one not yet won, or an empty cell, gives the hidden row 2876.
std::uint32_t CUITrophyEditWnd::CursorTrophyTextRow() const {
    const std::int32_t t = CursorTrophy();
    const CTrophyFixData* r = TrophyRecord(t);
    const bool shown = r != nullptr && (r->secret == 0 || IsTrophyWon(t));
    return shown ? kBoardTrophyNameRow + static_cast<std::uint32_t>(t) : kBoardHiddenTextRow;
}

const char* CUITrophyEditWnd::CursorTrophyName() const {
    const char* text = GameTextSet().GetGameText(CursorTrophyTextRow());
    return text != nullptr ? text : "";
}

const char* CUITrophyEditWnd::CursorTrophyDescription() const {
    const std::uint32_t row = CursorTrophyTextRow();
    const char* text =
        row == kBoardHiddenTextRow ? GameTextSet().GetGameText(row) : GameTextSet().GetGameTextCell(row, 2);
    return text != nullptr ? text : "";
}

// Reopens the board for input, since UpdateInput refuses everything while resultReady is set. The
// result is wiped here, so it has to be read first.
void CUITrophyEditWnd::TakeResult() {
    resultReady = 0;
    resultTrophy = -1;
    resultKind = -1;
}

void CUITrophyEditWnd::UpdateInput() {
    // inputState has to be 0 as well, which holds only after UpdateMain has taken over the
    // request.
    if (inputDone || claimState != kIdle || resultReady != 0 || inputState != 0) return;
    if (IsCancelTriggered()) {
        inputDone = true;
        if (closeCallback != nullptr) closeCallback(closeContext);
        PlayCursorSE(); // system sound 4, the cancel
        return;
    }
    if (IsDecideTriggered()) {
        Decide();
        return;
    }
    MoveCursor();
}

void CUITrophyEditWnd::Decide() {
    const std::int32_t t = CursorTrophy();
    // -1 (an empty cell) compares above every trophy: never earned, no bit -1 read.
    if (!IsTrophyEarned(t)) {
        resultKind = kNotEarned;
        resultTrophy = -1;
        resultReady = 1;
        return;
    }
    // Tested before the trophy is marked as received below, which is what keeps the medals from
    // being paid twice.
    if (IsTrophyWon(t)) {
        resultKind = kAlreadyClaimed;
        resultTrophy = -1;
        resultReady = 1;
        return;
    }
    ReceiveCommendation(t);
    const CTrophyFixData* r = TrophyRecord(t);
    const std::int32_t reward = r != nullptr && r->commendation > 0 ? r->commendation : 0;
    // The medals are booked before the animation starts, so the reward does not depend on the
    // animation reaching its end. A missing record or a commendation of zero or less adds 0.
    AddMedals(reward);
    // Kept through the animation, at whose end StepClaim adds the result kind and the ready flag.
    resultTrophy = t;
    PlayDecideSE();
    StartClaim();
}

void CUITrophyEditWnd::MoveCursor() {
    const std::uint32_t row = cursor / kColumns, column = cursor % kColumns;
    // The first direction in this order that is pressed or repeating is the only one handled, so
    // there are no diagonal steps. A blocked one also ends the search: holding up in the top row
    // keeps right from moving the cursor.
    const struct {
        std::uint32_t mask;
        bool allowed;
        std::int32_t delta;
    } directions[4] = {{kBoardUp, row > 0, -static_cast<std::int32_t>(kColumns)},
                       {kBoardRight, column < kColumns - 1, 1},
                       {kBoardDown, row < kColumns - 1, static_cast<std::int32_t>(kColumns)},
                       {kBoardLeft, column > 0, -1}};
    const std::uint32_t before = cursor;
    for (const auto& d : directions) {
        const bool pressed = IsPadPressed(d.mask);
        if (!pressed && !IsPadRepeated(d.mask)) continue;
        if (d.allowed) {
            cursor = static_cast<std::uint32_t>(static_cast<std::int32_t>(cursor) + d.delta);
        } else if (pressed) {
            PlayCancelSE(); // system sound 5, the edge of the grid
        }
        break;
    }
    if (cursor != before) PlaySystemSE0();
}

void CUITrophyEditWnd::UpdateMain() {
    // A requested input state takes a whole update of its own, in which neither the claim nor the
    // cell marks advance.
    if (inputState != requestedInputState) {
        inputState = requestedInputState;
        return;
    }
    if (claimState == kRunning || claimState == kEnding) StepClaim();
    for (std::uint32_t i = 0; i < kCells; ++i) {
        cells[i].selected = i == cursor ? 1 : 0;
        cells[i].icon.large = cells[i].selected;
    }
}

void CUITrophyEditWnd::StartClaim() {
    // Played once: the animation ends only after it.
    if (!IsFanfarePlaying()) RequestBGM(kFanfareMusic, kBoardFanfareFade, false, false, true, nullptr);
    Cell& c = cells[cursor];
    c.claiming = 1;
    // The starting values match the first frame of the animation: blank picture full, medal and
    // banners clear, first banner 48 pixels to the left.
    c.icon.StartPresentation();
    medalAlpha = 0;
    blankAlpha = 255;
    bannerAlpha[0] = bannerAlpha[1] = 0;
    std::fill(std::begin(sparkleAlpha), std::end(sparkleAlpha), std::uint8_t{0});
    claimTimer = 0;
    // No end is known until the fanfare is over; StepClaim replaces this value on entering
    // kEnding.
    endTime = 0xFFFFFFFFu;
    bannerSlide = -48.0f;
    pulse = 1.0f;
    claimState = kRunning;
}

void CUITrophyEditWnd::StepClaim() {
    // Time advances by the frame step, so a time can be skipped; the stages below therefore test
    // ranges, not single values.
    claimTimer += GetFrameStep();
    const std::uint32_t t = claimTimer;
    const float tf = static_cast<float>(t);
    if (t >= 10 && t <= 24) {
        // The pulse argument is 0 at time 10 and 1 at 17, where the scale is 1 + 0.99 x 0.5 =
        // 1.495.
        pulse = 1.0f + BoardEaseInOut((tf - 10.0f) / 7.0f) * 0.5f;
        medalAlpha = BoardAlpha(BoardEaseIn((tf - 10.0f) / 15.0f));
        // Medal and blank always add up to 255 here, so one fades in as the other fades out.
        blankAlpha = static_cast<std::uint8_t>(255 - medalAlpha);
    } else if (t >= 25) {
        medalAlpha = 255;
        blankAlpha = 0;
        pulse = 1.0f;
    }
    cells[cursor].icon.SetPresentation(pulse, medalAlpha, blankAlpha);
    if (t >= 11 && t <= 32) bannerAlpha[0] = BoardAlpha(BoardEaseIn((tf - 10.0f) / 23.0f));
    // Moves 6 pixels per update rather than per frame step. At a step of 1 the ten updates from 23
    // to 32 carry it from -48 to 12; the assignment past 32 then settles it at 0 whatever the step
    // was.
    if (t >= 23 && t <= 32) bannerSlide += 6.0f;
    if (t > 32) bannerSlide = 0.0f;
    if (t >= 8 && t <= 98) bannerAlpha[1] = BoardAlpha(BoardEaseInOut((tf - 7.0f) / 45.0f));
    // Outside its window a sparkle is set to 0, unlike the banners, which keep their last value.
    for (std::uint32_t i = 0; i < kSparkles; ++i) {
        const BoardSparkleWindow& w = kSparkleWindows[i];
        sparkleAlpha[i] =
            t >= w.start && t <= w.end
                ? BoardAlpha(BoardEaseInOut((tf - static_cast<float>(w.start) + 1.0f) / static_cast<float>(w.length)))
                : 0;
    }
    if (claimState == kRunning) {
        // Both conditions are needed: the pictures get at least 91 frames even if the music ends
        // early or never starts, and a longer fanfare holds the animation. Ending at 91 puts
        // endTime at 161.
        if (t >= 91 && !IsFanfarePlaying()) {
            claimState = kEnding;
            endTime = t + 70;
        }
        return;
    }
    const float span = static_cast<float>(endTime) - 70.0f;
    bannerAlpha[0] = static_cast<std::uint8_t>(255.0f - std::min(255.0f, 255.0f * BoardEaseIn((tf - 70.0f) / span)));
    // Strictly past endTime: an end of 161 at a step of 1 finishes at 162. The icon goes back to
    // its normal drawing, and kIdle together with resultReady hands the outcome to the owner.
    if (t > endTime) {
        resultKind = kClaimedNow;
        resultReady = 1;
        cells[cursor].claiming = 0;
        cells[cursor].icon.presentation = 0;
        cells[cursor].icon.scale = 1.0f;
        pulse = 1.0f;
        claimState = kIdle;
    }
}

// Picture cells count from 0 and trophies from 1, so trophy 1 uses cell 0. A trophy not yet won
// shows the blank picture.
std::uint32_t CUITrophyEditWnd::BigPictureCell() const {
    const std::int32_t t = CursorTrophy();
    return t >= 1 && IsTrophyWon(t) ? static_cast<std::uint32_t>(t - 1) : kCommendationBlankCell;
}

void CUITrophyEditWnd::DrawMain() {
    // The sprites are queued back to front: frame, panel and texts, icons, cursor frame, and the
    // large picture last.
    if (state == kClosed || state == kNotSetUp) return;
    const float frameSize[2] = {1504.0f, 716.0f};
    frame.SetFrame(position, frameSize, 41, 1, 1.0f);
    QueueBoardSprite(frame);
    DrawTexts();
    for (Cell& c : cells) c.icon.Draw(position);
    const CTrophyIcon& at = cells[cursor].icon;
    // Icon positions are relative to the window, so its position is added. The frame offsets are
    // half of 112 x 110, which keeps it centred on the icon as the pulse enlarges both.
    const float cx = at.position[0] + position[0], cy = at.position[1] + position[1];
    const TextureList* sheet = GetCommendationSheet();
    const SpriteDef frameDef = CommendationExtraCell(kCommendationCursorFrameCell);
    cursorFrame.SetSpriteRect(&frameDef, sheet, PrimVec2{cx - 56.0f * pulse, cy - 55.0f * pulse},
                              PrimVec2{112.0f * pulse, 110.0f * pulse});
    cursorFrame.SetBlendMode(1);
    cursorFrame.color = Rgba8{255, 255, 255, 255};
    cursorFrame.SetHidden(sheet == nullptr);
    QueueBoardSprite(cursorFrame);
    if (claimState == kIdle) {
        const SpriteDef def = CommendationCell(BigPictureCell());
        bigMedal.SetSpriteRect(&def, sheet, PrimVec2{position[0] + 948.0f, position[1] + 238.0f},
                               PrimVec2{240.0f, 240.0f});
        bigMedal.color = Rgba8{255, 255, 255, 255};
        bigMedal.SetHidden(sheet == nullptr);
        QueueBoardSprite(bigMedal);
        return;
    }
    // Scaled about the centre of the resting picture: 948 + 120 = 1068 and 238 + 120 = 358. At
    // pulse 1 the corner is the same as in the idle branch, so the picture does not jump when a
    // claim begins or ends.
    const float size = 240.0f * pulse;
    const PrimVec2 corner{position[0] + 1068.0f - size * 0.5f, position[1] + 358.0f - size * 0.5f};
    const std::int32_t t = CursorTrophy();
    const SpriteDef medal = CommendationCell(t >= 1 ? static_cast<std::uint32_t>(t - 1) : kCommendationBlankCell);
    const SpriteDef blank = CommendationCell(kCommendationBlankCell);
    bigMedal.SetSpriteRect(&medal, sheet, corner, PrimVec2{size, size});
    bigMedal.color = Rgba8{255, 255, 255, medalAlpha};
    bigBlank.SetSpriteRect(&blank, sheet, corner, PrimVec2{size, size});
    bigBlank.color = Rgba8{255, 255, 255, blankAlpha};
    bigMedal.SetHidden(sheet == nullptr);
    bigBlank.SetHidden(sheet == nullptr);
    // The blank goes first so that the medal fades in on top of it.
    QueueBoardSprite(bigBlank);
    QueueBoardSprite(bigMedal);
    DrawClaimExtras();
}

void CUITrophyEditWnd::DrawTexts() {
    const float x = position[0], y = position[1];
    const bool latin = IsLatinScriptLanguage();
    // The cell is looked up only when the sheet is loaded; without it the paper is queued hidden
    // and the texts are still drawn.
    if (LetterSheet != nullptr) {
        panelBackground.SetSpriteRect(&GetLetterSprite(kBoardPaperCell), LetterSheet, PrimVec2{x + 660.0f, y + 68.0f},
                                      PrimVec2{816.0f, 624.0f});
        panelBackground.color = Rgba8{255, 255, 255, 255};
        panelBackground.SetHidden(false);
    } else {
        panelBackground.SetHidden(true);
    }
    QueueBoardSprite(panelBackground);
    // Paper, picture box and description bars share the centre x = 1068, also that of the large
    // picture: 660 + 408, 756 + 312, 768 + 300. Moving one means moving the others.
    const float pictureAt[2] = {x + 756.0f, y + 196.0f}, pictureSize[2] = {624.0f, 336.0f};
    pictureBox.SetFrame(pictureAt, pictureSize, kBoardPictureBoxSprite, kBoardPictureBoxStyle, 1.0f);
    QueueBoardSprite(pictureBox);
    const float nameAt[2] = {x + 740.0f, y + 132.0f}, nameSize[2] = {648.0f, 84.0f};
    nameBox.SetFrame(nameAt, nameSize, kBoardNameBoxSprite, kBoardNameBoxStyle, 1.0f);
    QueueBoardSprite(nameBox);

    STextStyle name = PlateStyle(32, 32, 39, 1);
    name.outline = 15;
    LayoutText(nameGlyphs, 48, CursorTrophyName(), x + 1067.0f, y + 156.0f, name, false, FitLatin(384.0f));
    QueueSprites(nameGlyphs, 48);
    // Centred on the bars under it, as the name is on its box: a wrapped line of 513
    // pixels starting there would run off the panel.
    const float barPitch = latin ? 36.0f : 40.0f;
    for (std::uint32_t r = 0; r < 3; ++r) {
        const float at[2] = {x + 768.0f, y + 520.0f + barPitch * static_cast<float>(r)};
        descriptionBars[r].SetFrame(at, 600.0f, 28, 9, 1.0f);
        QueueBoardSprite(descriptionBars[r]);
    }
    STextStyle description = PlateStyle(latin ? 28.0f : 32.0f, latin ? 28.0f : 32.0f, 39, 1);
    description.outline = 39;
    if (latin) description.wrapWidth = 513.0f;
    LayoutText(descriptionGlyphs, 240, CursorTrophyDescription(), x + 1064.0f, y + 488.0f, description, false, 0.0f);
    QueueSprites(descriptionGlyphs, 240);

    const char* title = GetGameText(kBoardTitleRow);
    float titleX = 752.0f + x;
    if (latin) {
        // In Latin languages the bar is fitted to the title, and the helper also returns where the
        // text goes. Otherwise the bar is 600 wide from 452, which puts its centre on 752, half
        // the frame width.
        titleX = SetupHeadingBar(titleBar, title, x, 1504.0f, y);
    } else {
        const float at[2] = {x + 452.0f, y - 20.0f};
        titleBar.SetFrame(at, 600.0f, 57, 5, 1.0f);
    }
    QueueBoardSprite(titleBar);
    LayoutText(titleGlyphs, 48, title, titleX, y - 4.0f, PlateStyle(32, 32, 25, 1), false, 0.0f);
    QueueSprites(titleGlyphs, 48);
}

void CUITrophyEditWnd::DrawClaimExtras() {
    const float x = position[0], y = position[1];
    const TextureList* sheet = GetCommendationSheet();
    const SpriteDef first = CommendationExtraCell(kCommendationBannerCells[0]);
    const SpriteDef second = CommendationExtraCell(kCommendationBannerCells[1]);
    // The first banner is placed by its left top corner and moved by bannerSlide; the second is
    // centred on x = 1068, y = 238, the top edge of the resting picture, from the size of its
    // cell.
    banners[0].SetSpriteRect(&first, sheet, PrimVec2{x + 984.0f + bannerSlide, y + 202.0f},
                             PrimVec2{static_cast<float>(first.w), static_cast<float>(first.h)});
    banners[1].SetSpriteRect(&second, sheet,
                             PrimVec2{x + 1068.0f - static_cast<float>(second.w) / 2.0f, y + 238.0f - static_cast<float>(second.h) / 2.0f},
                             PrimVec2{static_cast<float>(second.w), static_cast<float>(second.h)});
    for (std::uint32_t i = 0; i < 2; ++i) {
        banners[i].color = Rgba8{255, 255, 255, bannerAlpha[i]};
        banners[i].SetHidden(sheet == nullptr || bannerAlpha[i] == 0);
        QueueBoardSprite(banners[i]);
    }
    // Entry i here belongs to entry i of kSparkleWindows and of sparkleAlpha, so the tables have
    // to be reordered together. Positions are relative to the window.
    static constexpr std::int32_t kSparkleSprites[kSparkles] = {68, 66, 67, 68, 67, 66, 67};
    static constexpr float kSparkleAt[kSparkles][2] = {{1140, 256}, {1154, 411}, {1100, 316}, {1036, 352},
                                                       {1006, 300}, {958, 276},  {936, 360}};
    for (std::uint32_t i = 0; i < kSparkles; ++i) {
        SetCommonSpriteAt(sparkles[i], kSparkleSprites[i], x + kSparkleAt[i][0], y + kSparkleAt[i][1]);
        sparkles[i].color = Rgba8{255, 255, 255, sparkleAlpha[i]};
        sparkles[i].SetHidden(CommonSheet == nullptr || sparkleAlpha[i] == 0);
        QueueBoardSprite(sparkles[i]);
    }
}
