/*
 * Draws the two notes of the pause screen, one for battles and one for story progress. Each panel
 * holds the number its owner set and checks it on each draw, with an all-ones value for "nothing"
 * that fails the range tests. The battle text comes through an installed source, while the
 * progress body is measured first and then drawn into sprites borrowed from the frame's pool.
 */
#include "game/ui/menu/PauseNotePanels.h"

#include "game/data/BattleFixData.h"
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/TextSteps.h"

namespace {

constexpr std::uint32_t kPauseBattleNoteRow = 3301;
constexpr std::uint32_t kPauseProgressHeadingRow = 3046, kPauseProgressNoteRow = 4201;
constexpr std::uint32_t kPauseLastNote = 99;

// Not owned: whoever installs the source must remove it before destroying it.
const IBattleNoteSource* g_battleNoteSource = nullptr;

// Ids from 500 up, the unset value among them, never reach the table. The record's own id must
// also lie in 0..499, so a record with an id outside that range counts as no scenario.
bool IsNotedBattleScenario(std::uint32_t scenarioId) {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CBtlSnFixData* record =
        scenarioId < 500 && table != nullptr ? table->GetById(static_cast<std::int32_t>(scenarioId)) : nullptr;
    return record != nullptr && record->id >= 0 && record->id <= 499 && record->type == 1;
}

} // namespace

void SetBattleNoteSource(const IBattleNoteSource* source) { g_battleNoteSource = source; }
const IBattleNoteSource* GetBattleNoteSource() { return g_battleNoteSource; }

void CUIBattleNotePanel::Reset() {
    m_scenarioId = kNone;
    position[0] = 980.0f;
    position[1] = 68.0f;
}

const char* CUIBattleNotePanel::NoteText() {
    // A missing source yields kNone, so the one comparison below covers both that and an index
    // that is too high. Index 5 reads row 3301 + 5 = 3306.
    const std::uint32_t n = g_battleNoteSource != nullptr ? g_battleNoteSource->GetBattleNoteIndex() : kNone;
    return n <= kPauseLastNote ? GetGameText(kPauseBattleNoteRow + n) : "";
}

void CUIBattleNotePanel::Draw() {
    if (!IsNotedBattleScenario(m_scenarioId)) return;
    const float x = position[0], y = position[1];
    const float barAt[2] = {x + 4.0f, y + 14.0f};
    bar.SetFrame(barAt, 872.0f, 7, 2, 1.0f);
    LayoutPaddedText(glyphs, kGlyphs, NoteText(), x + 80.0f, y + 26.0f, PlateStyle(32.0f, 32.0f, 25));
    // The icon is drawn at the size its sprite definition gives, unscaled.
    const SpriteDef& def = GetCommonSpriteDef(220);
    icon.SetSpriteRect(&def, CommonSheet, {x, y}, {static_cast<float>(def.w), static_cast<float>(def.h)});
    icon.SetHidden(false);
    QueueBlock(bar);
    QueueSprites(glyphs, kGlyphs);
    QueueBlock(icon);
}

void CUIProgressNotePanel::Reset() {
    position[0] = 1016.0f;
    position[1] = 120.0f;
    m_step = kNone;
    m_body = nullptr;
    m_bodyCount = 0;
}

void CUIProgressNotePanel::Draw() {
    // Cleared before the first return, so GetBody answers null and 0 after a draw that left the
    // body out, and not sprites of an earlier frame.
    m_body = nullptr;
    m_bodyCount = 0;
    if (m_step > kPauseLastNote) return;
    const float x = position[0], y = position[1];
    const float boxSize[2] = {824.0f, 308.0f};
    box.SetFrame(position, boxSize, 42, 2, 1.0f);
    const float barAt[2] = {x + 4.0f, y + 64.0f};
    bar.SetFrame(barAt, 816.0f, 29, 10, 1.0f);
    QueueBlock(box);
    QueueBlock(bar);
    LayoutPaddedText(heading, kHeadingGlyphs, GetGameText(kPauseProgressHeadingRow), x + 48.0f, y + 24.0f,
                     PlateStyle(32.0f, 32.0f, 25));
    QueueSprites(heading, kHeadingGlyphs);
    CTextDrawer* drawer = CTextDrawer::Get();
    CUIPrimPool* pool = CUIPrimPool::Get();
    // The box, bar and heading are already queued here, so they appear even when the body cannot.
    if (drawer == nullptr || pool == nullptr) return;
    const char* body = GetGameText(kPauseProgressNoteRow + m_step);
    const bool latin = IsLatinScriptLanguage();
    const float glyph[2] = {32.0f, 32.0f};
    float extent[2] = {0.0f, 0.0f};
    // The pool is asked for exactly this many sprites, so the glyph size, line gap and wrap width
    // must match those of the drawing below. Latin text wraps at 736, which from the left offset
    // of 48 leaves 40 of the 824 wide box; other scripts are measured at 1920 and drawn without
    // wrapping.
    const std::uint32_t count = drawer->Measure(body, glyph, 8.0f, extent, latin ? 736.0f : 1920.0f);
    CPrimSprt* block = count > 0 ? pool->Alloc(count) : nullptr;
    if (block == nullptr) return;
    const float at[2] = {x + 48.0f, y + 84.0f};
    drawer->Begin(at, glyph, 14, 15);
    drawer->lineGap = 8.0f;
    if (latin) {
        drawer->wrapGlyphs = 1;
        drawer->wrapWidth = 736.0f;
    }
    drawer->Draw(block, body, count);
    // Borrowed from the pool, not owned; the next draw drops the pointer before anything else.
    m_body = block;
    m_bodyCount = count;
    QueueSprites(block, count);
}
