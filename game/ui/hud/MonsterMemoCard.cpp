/*
 * Lays out a card for one monster's memo record, on either of two pages that share one set of
 * sprites. SetMonster chooses the record, Update flips the full page's text, and Draw fills the
 * sprites and hands the whole set to the draw list. Because the whole set is added each time, each
 * page must hide what the other alone uses. Without a valid record, Update and Draw do nothing.
 */
#include "game/ui/hud/MonsterMemoCard.h"

#include "game/battle/BattleRewards.h"
#include "game/data/GameTextSet.h"
#include "game/data/MonsterFixData.h"
#include "game/data/PlayRecord.h"
#include "game/data/NameText.h"
#include "game/data/QuestFixData.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/DrawHelpers.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint32_t kExpRow = 2807, kGoldRow = 2811, kUnknownDropRow = 2876;
constexpr float kDropX = 740.0f, kDropTop = 324.0f, kDropPitch = 40.0f;
constexpr std::uint32_t kDefeatRow = 2810, kKindRow = 3010, kSecondKindRow = 3011, kFullPageRow = 4302;
// The notice page's labels, then the full page's.
constexpr std::uint32_t kNoticeLabels[4] = {3007, 3009, 3008, 3006};
constexpr std::uint32_t kFullLabels[CMonsterMemoCard::kLabels] = {2814, 3002, 3005, 3003, 3004, kFullPageRow};
// Paired by index with kFullLabels. The first three heights, 140, 188 and 236, are also written
// out where the money, experience and defeat figures are drawn, so they must move together.
constexpr float kFullLabelAt[CMonsterMemoCard::kLabels][2] = {{624, 140}, {624, 188}, {624, 236},
                                                               {624, 284}, {616, 452}, {624, 324}};
constexpr float kRightEdge = 1060.0f;
constexpr std::uint8_t kSecondKind = 2;

// The reset index 0xFFFFFFFF, and a -1 from GetMonsterMemoIndex once made unsigned, both fail the
// range check and give null.
const CMonsterMemoFixData* MemoRecord(std::uint32_t index) {
    const CAllMonsterMemoFixData* table = CAllMonsterMemoFixData::GetInstance();
    return table && index < CMonsterMemoCard::kMemos ? table->GetByIndex(static_cast<std::int32_t>(index)) : nullptr;
}

// One line at a place (right-aligned on x when asked).
void Line(CPrimSprt* glyphs, std::uint32_t slots, const char* text, float x, float y, bool right, float wrap = 1920.0f) {
    // Hidden first, so glyphs of a longer earlier text do not linger and nothing stays up when
    // there is no drawer.
    HideSprites(glyphs, slots);
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!drawer) return;
    const float glyph[2] = {32.0f, 32.0f};
    const char* shown = text ? text : "";
    float at[2] = {x, y};
    if (right) {
        float extent[2] = {0.0f, 0.0f};
        drawer->Measure(shown, glyph, 0.0f, extent, wrap);
        // A text 200 wide with x at 1060 starts at 860; it is measured with the same wrap it is
        // drawn with.
        at[0] = x - extent[0];
    }
    drawer->Begin(at, glyph, 14, 15);
    // The drawer is shared, so its wrap width is put back after this line.
    const float previousWrap = drawer->wrapWidth;
    drawer->wrapWidth = wrap;
    drawer->Draw(glyphs, shown, slots);
    drawer->wrapWidth = previousWrap;
}

// A figure with its unit row after it, held within the card's digits.
void FigureLine(CPrimSprt* glyphs, std::int32_t value, std::int32_t most, std::uint32_t unitRow, float x, float y) {
    char line[64];
    const char* unit = GameTextSet().GetGameText(unitRow);
    // With a limit of 9999, 12345 prints as 9999 and a negative value as 0; a missing unit text
    // leaves the bare number.
    std::snprintf(line, sizeof line, "%d%s", std::clamp(value, 0, most), unit ? unit : "");
    Line(glyphs, CMonsterMemoCard::kLineGlyphs, line, x, y, true);
}

} // namespace

std::int32_t GetMonsterMemoIndex(std::int32_t monsterId) {
    const CAllMonsterMemoFixData* table = CAllMonsterMemoFixData::GetInstance();
    return table ? table->FindMonsterEntry(monsterId) : -1;
}

void CMonsterMemoCard::Reset() {
    memoIndex = 0xFFFFFFFFu;
    defeatCount = 0;
    viewToggle = 0;
    page = 1;
}

void CMonsterMemoCard::SetMonster(std::uint32_t index) {
    // A different record clears the count, so defeatCount has to be set after this call; choosing
    // the same record again keeps it.
    if (index != memoIndex) defeatCount = 0;
    memoIndex = index;
}

std::int32_t CMonsterMemoCard::MonsterId() const {
    const CMonsterMemoFixData* memo = MemoRecord(memoIndex);
    return memo ? memo->monsterId : -1;
}

void CMonsterMemoCard::Update(bool togglePressed) {
    const CMonsterMemoFixData* memo = MemoRecord(memoIndex);
    if (!togglePressed || !memo) return;
    // The record's flag byte (read as its counted byte) locks the second text until
    // 100 defeats.
    if (memo->counted == 0 || defeatCount >= 100) {
        viewToggle ^= 1u;
        PlaySystemSE0();
    }
}

void CMonsterMemoCard::Draw() {
    const CMonsterMemoFixData* memo = MemoRecord(memoIndex);
    if (!memo) return;
    const float x = origin[0], y = origin[1];
    const float size[2] = {1176.0f, 712.0f}, at[2] = {x, y};
    prims.frame.SetFrame(at, size, 43, 3, 1.0f);
    prims.header.SetFrame(at, size[0], 57, 5, 1.0f);
    const std::int32_t monster = MonsterId();
    Line(prims.name, kNameGlyphs, GetMonsterName(monster), x + 68.0f, y + 48.0f, false);
    if (page == 1) {
        FigureLine(prims.count, defeatCount, 9999, kDefeatRow, x + kRightEdge, y + 48.0f);
        // The negative id makes this call hide the full page's figures and return.
        DrawFullPageFigures(-1);
        Line(prims.kind, kLineGlyphs, GameTextSet().GetGameText(memo->byte17 == kSecondKind ? kSecondKindRow : kKindRow),
             x + 624.0f, y + 140.0f, false);
        for (std::uint32_t i = 0; i < kLabels; ++i) {
            // These labels step down by 48 from 188, the fourth at 332; slots from 4 up belong to
            // the full page.
            if (i < 4) Line(prims.labels[i], kLineGlyphs, GameTextSet().GetGameText(kNoticeLabels[i]), x + 624.0f,
                            y + 188.0f + 48.0f * static_cast<float>(i), false);
            else HideSprites(prims.labels[i], kLineGlyphs);
        }
        // Text 2 is used here whatever viewToggle holds; the toggle picks between 0 and 1 on the
        // full page.
        Line(prims.text, kTextGlyphs, GameTextSet().GetText5(memoIndex, 2), x + 616.0f, y + 500.0f, false, 520.0f);
    } else {
        FigureLine(prims.count, defeatCount, 9999, kDefeatRow, x + kRightEdge, y + 236.0f);
        DrawFullPageFigures(monster);
        HideSprites(prims.kind, kLineGlyphs);
        for (std::uint32_t i = 0; i < kLabels; ++i)
            Line(prims.labels[i], kLineGlyphs, GameTextSet().GetGameText(kFullLabels[i]), x + kFullLabelAt[i][0],
                 y + kFullLabelAt[i][1], false);
        Line(prims.text, kTextGlyphs, GameTextSet().GetText5(memoIndex, static_cast<std::int32_t>(viewToggle)),
             x + 616.0f, y + 500.0f, false, 520.0f);
    }
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(prims);
}

// The full page's experience, money, drop list and registered mark; all hidden for no
// monster (the notice page).
void CMonsterMemoCard::DrawFullPageFigures(std::int32_t monster) {
    HideSprites(prims.exp, kLineGlyphs);
    HideSprites(prims.gold, kLineGlyphs);
    for (auto& line : prims.drops) HideSprites(line, kLineGlyphs);
    prims.registered.SetHidden(true);
    // Negative ids stop here, before the casts to unsigned below would turn them into huge ones.
    if (monster < 0) return;
    const float x = origin[0], y = origin[1];
    FigureLine(prims.exp, GetMonsterExp(monster), 999999, kExpRow, x + kRightEdge, y + 188.0f);
    FigureLine(prims.gold, GetMonsterGold(monster), 9999999, kGoldRow, x + kRightEdge, y + 140.0f);
    const CPlayRecord* record = GetPlayRecordBlock();
    if (record && record->IsMonsterRegistered(static_cast<std::uint32_t>(monster)))
        SetCommonSpriteAt(prims.registered, kRegisteredSprite, x + 828.0f, y + 40.0f);
    SMonsterDropList drops;
    BuildMonsterDropList(static_cast<std::uint32_t>(monster), &drops);
    // Entries past kDropLines are left out. The third line sits at 324 + 2 * 40 = 404, and a drop
    // not marked known shows a fixed text in place of its item name.
    for (std::uint32_t i = 0; i < drops.count && i < kDropLines; ++i) {
        const char* name = drops.known[i] ? GetItemName(drops.itemIds[i]) : GameTextSet().GetGameText(kUnknownDropRow);
        Line(prims.drops[i], kLineGlyphs, name, x + kDropX, y + kDropTop + kDropPitch * static_cast<float>(i), false);
    }
}
