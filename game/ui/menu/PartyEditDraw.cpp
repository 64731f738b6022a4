/*
 * Lays out and queues the party editing screen anew on each draw. In the details mode the profile
 * panel takes the whole screen; otherwise the board is queued first, then the stats of the
 * character under the cursor, then the cards. Positions are offsets from the window's own
 * position, and a card adds its own to that. Sprites are members that keep their last state
 * between draws, so whatever has nothing to show must be hidden, emptied or left out of the queue.
 */
#include "game/ui/menu/PartyEdit.h"

#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/PartyQueries.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/NumberDisplays.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/Easing.h"

#include <cstdint>

namespace {

constexpr std::uint32_t kPartyCaptionText = 3775;
constexpr std::uint32_t kPartyHintText = 4318;
constexpr std::uint32_t kPartyConfirmText = 2802;
constexpr std::int32_t kPartyLevelIcon = 71;
constexpr std::uint32_t kPartyAdditive = 1;

// Only lays out: the digits start 40 to the right of the icon, and the caller queues both parts.
void LayoutPartyLevel(CPrimSprt& icon, CPrimSprt digits[2], std::int32_t familyId, float x, float y) {
    SetCommonSpriteAt(icon, kPartyLevelIcon, x, y);
    const float at[2] = {x + 40.0f, y};
    const SDigitStyle style{{36.0f, 40.0f}, 0.0f, 14, 14, false};
    DrawDigitSprites(digits, 2, GetCharacterLevel(familyId), at, style);
}

void LayoutPartyFace(CPrimSprt& face, std::int32_t def, float x, float y, float w, float h) {
    // A negative index stands for no face, and the sheet may not be loaded. Either way the sprite
    // is hidden, so a face from an earlier draw does not stay. The upper end is not tested, so def
    // must lie within the table.
    if (def < 0 || FaceIconSheet == nullptr) {
        face.SetHidden(true);
        return;
    }
    face.SetSpriteRect(&FaceIconSpriteTable()[def], FaceIconSheet, {x, y}, {w, h});
    face.SetHidden(false);
}

} // namespace

void CUIPartyEditWnd::ReplaceMessage(std::uint32_t row) {
    messageWindow->ShowMessage(-1, GetGameText(row), 0, 1, 0, 0, 0, 1, 1.0f, 0, 31.0f, 0, 0);
}

void CUIPartyEditWnd::DrawMain() {
    const std::int32_t shownId = CardFamilyId(cursorCard);
    // Taken once, so the profile and the stats panel follow the same card.
    if (mode == kModeDetails) {
        profilePanel.SetCharacter(shownId);
        profilePanel.Draw();
        return;
    }
    DrawBoard();
    statsPanel.SetCharacter(shownId);
    statsPanel.Draw();
    for (CPartyEditCard& card : cards) DrawCard(card);
}

void CUIPartyEditWnd::DrawBoard() {
    const float x = position[0], y = position[1];
    const float size[2] = {1280.0f, 768.0f};
    boardFrame.SetFrame(position, size, 41, 1, 1.0f);
    const float dividerAt[2] = {x + 36.0f, y + 364.0f};
    boardDivider.SetFrame(dividerAt, 1206.0f, 28, 9, 1.0f);
    LayoutText(captionGlyphs, kCaptionGlyphs, GetGameText(kPartyCaptionText), x + 76.0f, y + 332.0f, PlateStyle(32, 32, 25),
               false, 0.0f);
    // The hint's anchor and the last style argument change together for Latin scripts, 1232 with 2
    // and otherwise 1100 with 0. Changing one without the other moves the text.
    const bool latin = IsLatinScriptLanguage();
    LayoutText(hintGlyphs, kHintGlyphs, GetGameText(kPartyHintText), x + (latin ? 1232.0f : 1100.0f), y + 24.0f,
               PlateStyle(32, 32, 14, latin ? 2u : 0u), true, FitLatin(300.0f));
    // A negative id means no leader: the portrait is then hidden and the name laid out as an empty
    // text, because both are queued below regardless.
    const std::int32_t leader = GetPartyLeaderFamilyId();
    const SpriteDef* portrait = leader >= 0 ? GetActorFaceSprite(leader) : nullptr;
    if (portrait != nullptr && PortraitSheet != nullptr) {
        leaderPortrait.SetSpriteRect(portrait, PortraitSheet, {x + 104.0f, y + 36.0f}, {288.0f, 288.0f});
        leaderPortrait.SetHidden(false);
    } else {
        leaderPortrait.SetHidden(true);
    }
    LayoutText(leaderName, kLeaderNameGlyphs, leader >= 0 ? GetFamilyName(leader) : "", x + 52.0f, y + 44.0f,
               PlateStyle(24, 24, 14), false, 0.0f);
    LayoutPartyLevel(leaderLevelIcon, leaderLevelDigits, leader, x + 44.0f, y + 64.0f);
    QueueBlock(boardFrame);
    QueueBlock(boardDivider);
    QueueSprites(captionGlyphs, kCaptionGlyphs);
    QueueSprites(hintGlyphs, kHintGlyphs);
    QueueBlock(leaderPortrait);
    QueueSprites(leaderName, kLeaderNameGlyphs);
    QueueBlock(leaderLevelIcon);
    QueueSprites(leaderLevelDigits, 2);
}

void CUIPartyEditWnd::DrawCard(CPartyEditCard& card) {
    const float x = position[0] + card.position[0], y = position[1] + card.position[1];
    const float at[2] = {x, y};
    // Ids outside 0..99 count as an empty card, which keeps the face, name and level lookups below
    // within that range.
    const bool holds = card.familyId >= 0 && card.familyId <= 99;
    float size[2] = {240.0f, 268.0f};
    switch (card.kind) {
    case CPartyEditCard::kPartySlot:
        card.frame.SetFrame(at, size, 63, 11, 1.0f);
        // An empty slot keeps its frame but fades it to 192 of 255.
        card.frame.color.a = holds ? 255 : 192;
        LayoutPartyFace(card.face, holds ? GetLargeFace(card.familyId) : -1, x + 18.0f, y + 12.0f, 204.0f, 204.0f);
        LayoutText(card.nameGlyphs, 15, holds ? GetFamilyName(card.familyId) : "", x + 28.0f, y + 200.0f,
                   PlateStyle(24, 24, 14), false, FitLatin(168.0f));
        if (holds) LayoutPartyLevel(card.levelIcon, card.levelDigits, card.familyId, x + 20.0f, y + 220.0f);
        break;
    case CPartyEditCard::kCandidate:
        // An empty candidate leaves before anything is queued, so neither its frame nor its cursor
        // marks appear.
        if (!holds) return;
        size[0] = 196.0f;
        size[1] = 136.0f;
        card.frame.SetFrame(at, size, 63, 11, 1.0f);
        LayoutPartyFace(card.face, GetSmallFace(card.familyId), x + 24.0f, y + 12.0f, 128.0f, 112.0f);
        // Candidates show no name, yet the glyphs are queued for each kind of card, so they are
        // laid out with an empty text.
        LayoutText(card.nameGlyphs, 15, "", x, y, PlateStyle(24, 24, 14), false, 0.0f);
        LayoutPartyLevel(card.levelIcon, card.levelDigits, card.familyId, x + 92.0f, y + 84.0f);
        break;
    // The confirm button. Its text is anchored at 180, half of the 360 width.
    default:
        size[0] = 360.0f;
        size[1] = 96.0f;
        card.frame.SetFrame(at, size, 63, 11, 1.0f);
        card.face.SetHidden(true);
        LayoutText(card.nameGlyphs, 15, GetGameText(kPartyConfirmText), x + 180.0f, y + 32.0f, PlateStyle(32, 32, 14, 1), false,
                   0.0f);
        break;
    }
    // The highlight marks both the card under the cursor and a card with source set, while the
    // glow below follows the cursor alone. A source card the cursor has left therefore keeps a
    // steady highlight without the pulse.
    const bool marked = card.underCursor != 0 || card.source != 0;
    card.highlight.SetFrame(at, size, 65, 9, 1.0f);
    card.highlight.color.a = 160;
    card.highlight.SetHidden(!marked);
    card.glow.SetFrame(at, size, 65, 9, 1.0f);
    card.glow.SetBlendMode(kPartyAdditive);
    // One pulse a second: up over half a second, back down over the other half.
    const float phase = static_cast<float>(card.timer % 60) / 30.0f;
    // Folds 0..2 into a triangle: timer 15 gives phase 0.5 and u 0.5, timer 30 gives the peak 1,
    // timer 45 gives phase 1.5 and again u 0.5.
    const float u = phase > 1.0f ? 2.0f - phase : phase;
    // The peak is 0.99 * 255 = 252.45, cut to 252, so the value fits the byte.
    card.glow.color.a = static_cast<std::uint8_t>(EaseInOutCosine(0.0f, 0.99f, u) * 255.0f);
    card.glow.SetHidden(card.underCursor == 0);
    QueueBlock(card.frame);
    if (card.kind != CPartyEditCard::kConfirm) QueueBlock(card.face);
    QueueSprites(card.nameGlyphs, 15);
    // The level was laid out only for a card that holds a character. Queued for an empty slot, the
    // sprites would still show the level of whoever stood there before.
    if (card.kind != CPartyEditCard::kConfirm && holds) {
        QueueBlock(card.levelIcon);
        QueueSprites(card.levelDigits, 2);
    }
    QueueBlock(card.highlight);
    QueueBlock(card.glow);
}
