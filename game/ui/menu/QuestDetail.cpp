/*
 * Turns the quest under a menu's cursor into a detail panel: heading, description, up to two
 * requirement rows, a mark line and the clear stamp. Build reads the fix data, the save and the
 * progress slot and stores finished strings and numbers in the panel; Queue and QueueTexts then
 * draw from that state, so Build has to run first and again when the cursor or the counts change.
 * Offered quests are measured against the material bag, accepted ones against their progress slot.
 * Text takes one of two paths: Latin-script languages expand tags inside the copied text, the
 * others use the game text as a format string.
 */
#include "game/ui/menu/QuestDetail.h"

#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/QuestFixData.h"
#include "game/data/TextLanguage.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/TextSteps.h"
#include "game/ui/menu/QuestList.h"
#include "source/system/CheckedFormat.h"

#include <algorithm>
#include <cstring>

namespace {

// The two requirement kinds that give a description number or a panel row; other kinds pass
// through without either.
constexpr std::uint32_t kMonsterDefeat = 0, kItemHandIn = 11;
// First index into TagParams::ids; the second index is the name slot.
constexpr std::uint32_t kTagItemKind = 7, kTagMonsterKind = 11;
constexpr std::uint32_t kFirstNumberSlot = 1, kSecondNumberSlot = 2, kNameSlot = 1;
constexpr std::int32_t kHeldCap = 99;

// The panel's cells of the menu sheet.
constexpr SpriteDef kBackgroundDef = {0, 0, 0, 0, 960, 624, 1024, 1024};
constexpr SpriteDef kNoticeDef = {1, 2, 0, 0, 384, 456, 1024, 512};
constexpr SpriteDef kStampDef = {1, 1, 384, 0, 408, 408, 1024, 512};
// Relative to the window position. Queue scales the stamp around this point, so it grows and
// shrinks in place.
constexpr float kStampCentre[2] = {1164.0f, 392.0f};
constexpr float kStampSide = 408.0f;

STextStyle PanelStyle(float w, float h, std::int32_t colour, std::int32_t outline, std::uint32_t align = 0) {
    STextStyle style;
    style.size[0] = w;
    style.size[1] = h;
    style.colour = colour;
    style.outline = outline;
    style.align = align;
    return style;
}

// Null or empty text queues nothing, so callers can pass strings that Build left cleared.
void QueuePanelText(const char* text, float x, float y, const STextStyle& style) {
    if (text == nullptr || text[0] == '\0') return;
    std::uint32_t n = 0;
    const CPrimSprt* glyphs = LayoutPooledText(&n, text, x, y, style, false, 0.0f);
    QueueSprites(glyphs, n);
}

// The place is kept even while the sheet is away, so the layout can be read.
void PlaceSheetSprite(CPrimSprt& sprite, const SpriteDef& def, float x, float y, float w, float h) {
    // Only the sprite setup depends on the sheet; the rectangle is written below in either case,
    // and the sprite is hidden while there is no sheet.
    if (LetterSheet != nullptr) sprite.SetSpriteRect(&def, LetterSheet, {x, y}, {w, h});
    sprite.rect[0] = x;
    sprite.rect[1] = y;
    sprite.rect[2] = x + w;
    sprite.rect[3] = y + h;
    sprite.SetHidden(LetterSheet == nullptr);
}

// The unsigned bound also turns away a negative id cast by the caller: -1 becomes a huge value and
// gives null.
const CRequirementFixData* Requirement(std::uint32_t id) {
    const CAllRequirementFixData* t = CAllRequirementFixData::GetInstance();
    return id < 128 && t != nullptr ? t->GetById(static_cast<std::int32_t>(id)) : nullptr;
}

// A requirement's kind, target and needed count; false for a missing record, a kind
// above 16 or a target the kind does not allow.
bool RequirementTarget(std::uint32_t id, std::uint32_t* kind, std::uint32_t* target, std::uint32_t* needed) {
    const CRequirementFixData* r = Requirement(id);
    if (r == nullptr || r->kind > 16) return false;
    *kind = r->kind;
    // The kind is already written when this fails, so callers must test the result before they use
    // any of the three outputs.
    return r->GetTargetAndNeeded(target, needed);
}

// Without save data the count is 0, so a hand-in that needs at least one item counts as not held.
std::int32_t HeldItems(std::uint32_t item) {
    const CGameSaveData* save = GetCurrentGameData();
    return save != nullptr ? static_cast<std::int32_t>(save->materialBag.CountHeldItems(item)) : 0;
}


// The text travels as an argument of "%s", never as the format itself, so a percent sign in it is
// not taken for a conversion.
void CopyPlain(char* out, std::uint32_t size, const char* text) {
    FormatGameText(out, size, "%s", {FormatArg::Text(text)});
}

} // namespace

// Gives null unless the id is 0 to 149, the record's own id is below 150 and its first requirement
// id is below 128.
const CQuestFixData* GetUsableQuest(std::int32_t id) {
    const CAllQuestFixData* t = CAllQuestFixData::GetInstance();
    const CQuestFixData* q = id >= 0 && id < 150 && t != nullptr ? t->GetById(id) : nullptr;
    return q != nullptr && q->id < 150 && q->requirementIds[0] < 128 ? q : nullptr;
}

// Works in place: the buffer holds the tagged text on entry and the result on return, and size is
// the whole buffer. Without a text drawer the tags stay as they are.
void ExpandQuestTags(char* text, std::uint32_t size, const TagParams& params) {
    if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->PreprocessTags(text, size, &params);
}

// Keeps requirement order and packs the results: needs of 0 and 5 give one number, 5. A third
// number is dropped, and entries past the returned count are left unwritten.
std::uint32_t CollectQuestNumbers(const CQuestFixData& quest, std::int32_t numbers[2]) {
    std::uint32_t n = 0;
    for (std::uint8_t id : quest.requirementIds) {
        std::uint32_t kind = 0, target = 0, needed = 0;
        if (!RequirementTarget(id, &kind, &target, &needed)) continue;
        if ((kind == kMonsterDefeat || kind == kItemHandIn) && needed > 0 && n < 2)
            numbers[n++] = static_cast<std::int32_t>(std::min<std::uint32_t>(needed, 0x7FFFFFFF));
    }
    return n;
}

// The numbers must come from CollectQuestNumbers, with count at most 2. An entry at or past count
// is never read.
void FormatQuestDescription(char* out, std::uint32_t size, std::int32_t questId, const std::int32_t* numbers,
                            std::uint32_t count) {
    if (size == 0) return;
    const char* text = GetNameText(NameKind::kQuest, questId, kDescriptionColumn);
    if (count == 0) {
        CopyPlain(out, size, text);
        return;
    }
    // Here the quest text itself is the format string, so the number of arguments follows count.
    if (!IsLatinScriptLanguage()) {
        if (count == 1) FormatGameText(out, size, text, {FormatArg::Int(numbers[0])});
        else FormatGameText(out, size, text, {FormatArg::Int(numbers[0]), FormatArg::Int(numbers[1])});
        return;
    }
    CopyPlain(out, size, text);
    TagParams params;
    params.Clear();
    // The tag counts are filled from index 1, so numbers[0] goes to slot 1 and numbers[1] to slot
    // 2.
    params.counts[kFirstNumberSlot] = numbers[0];
    if (count > 1) params.counts[kSecondNumberSlot] = numbers[1];
    ExpandQuestTags(out, size, params);
}

// True only when every requirement with an id below 128 is a hand-in whose item is held in the
// needed amount. One monster requirement or unreadable record makes it false, and so does a quest
// with no such requirement at all.
bool QuestHandInsHeld(const CQuestFixData& quest) {
    bool any = false;
    for (std::uint8_t id : quest.requirementIds) {
        if (id >= 128) continue;
        std::uint32_t kind = 0, target = 0, needed = 0;
        if (!RequirementTarget(id, &kind, &target, &needed) || kind != kItemHandIn) return false;
        if (HeldItems(target) < static_cast<std::int64_t>(needed)) return false;
        any = true;
    }
    return any;
}

// Maps the frames since the stamp began to its alpha, the flash's alpha and the scale. It keeps no
// state, so a given frame always looks the same.
ClearStampLook GetClearStampLook(std::int32_t t) {
    if (t < 30) return {0, 0, 1.0f};
    if (t == 30) return {0, 0, 2.5f};
    // Fades in while shrinking: frame 31 gives alpha 44 + 211 * 1 / 12 = 61 at scale 2.36, frame
    // 41 gives 237 at 0.94.
    if (t <= 41) {
        const std::int32_t a = 44 + (255 - 44) * (t - 30) / 12;
        return {a, a, 2.5f - 1.7f * static_cast<float>(t - 30) / 12.0f};
    }
    // A small rebound from 0.8 at frame 42 to 0.93 at frame 44; the next branch settles at 1.0.
    if (t <= 44) return {255, 255, 0.8f + 0.2f * static_cast<float>(t - 42) / 3.0f};
    // The flash fades over 30 frames, from 255 at frame 45 to 8 at frame 74, then stays at 0. The
    // multiplication comes first so that integer division keeps the steps.
    if (t <= 74) return {255, 255 * (75 - t) / 30, 1.0f};
    return {255, 0, 1.0f};
}

// Ignores other kinds and anything after the second row, so callers can offer every requirement
// without counting.
void CQuestDetailPanel::AddRow(std::uint32_t kind, std::int32_t target, std::int32_t needed, std::int32_t count) {
    if (rowCount >= 2 || (kind != kItemHandIn && kind != kMonsterDefeat)) return;
    Row& row = rows[rowCount++];
    row.kind = kind;
    const bool item = kind == kItemHandIn;
    // Held items show the real count up to 99, even above the need: 120 held for a need of 5 shows
    // 99. Defeats stop at the need: 12 of 10 shows 10.
    const std::int32_t shown = item ? std::min(count, kHeldCap) : std::min(needed, count);
    row.shown = shown;
    row.needed = needed;
    const char* leftText = GetGameText(item ? 4028 : 4030);
    const char* rightText = GetGameText(item ? 4029 : 4031);
    const char* name = item ? GetItemName(target) : GetMonsterName(target);
    if (!IsLatinScriptLanguage()) {
        if (item)
            FormatGameText(row.left, kRowBytes, leftText,
                           {FormatArg::Text(name), FormatArg::Int(shown), FormatArg::Int(needed)});
        else
            FormatGameText(row.left, kRowBytes, leftText, {FormatArg::Text(name)});
        FormatGameText(row.right, kRowBytes, rightText, {FormatArg::Int(shown), FormatArg::Int(needed)});
        return;
    }
    TagParams params;
    params.Clear();
    // The tag path passes the target's id rather than its name; the name is looked up when the
    // tags are expanded.
    params.ids[item ? kTagItemKind : kTagMonsterKind][kNameSlot] = static_cast<std::int16_t>(target);
    if (item) params.itemTypes[kNameSlot] = 3;
    params.counts[kFirstNumberSlot] = shown;
    params.counts[kSecondNumberSlot] = needed;
    CopyPlain(row.left, kLatinRowBytes, leftText);
    ExpandQuestTags(row.left, kLatinRowBytes, params);
    CopyPlain(row.right, kLatinRowBytes, rightText);
    ExpandQuestTags(row.right, kLatinRowBytes, params);
}

// Clears the previous quest's rows, texts and mark before anything else, since each branch below
// fills only some of them.
void CQuestDetailPanel::Build(CMenuShopQuestAccept& menu) {
    questId = menu.GetCursorQuest();
    rowCount = 0;
    markText = kNoMark;
    numberCount = 0;
    description[0] = heading[0] = acceptedCount[0] = '\0';
    // Stands outside the quest test, so the accepted count is ready even when the cursor is on no
    // quest.
    if (menu.mode == CMenuShopQuestAccept::kOffered) {
        const std::int32_t slots = CountQuestProgressSlots();
        FormatGameText(acceptedCount, sizeof acceptedCount, IsLatinScriptLanguage() ? "%w%s%w" : "%2w%s%2w",
                       {FormatArg::Int(slots), FormatArg::Text(GetGameText(2832)), FormatArg::Int(8)});
    }
    const CAllQuestFixData* table = CAllQuestFixData::GetInstance();
    // Looser than GetUsableQuest: a record without a valid first requirement still gets its
    // heading and description.
    const CQuestFixData* quest = questId < 150 && table != nullptr ? table->GetById(static_cast<std::int32_t>(questId)) : nullptr;
    if (quest != nullptr) {
        FormatGameText(heading, sizeof heading, "%s%s", {FormatArg::Text(GetGameText(2871)), FormatArg::Text(GetGameText(2829))});
        numberCount = CollectQuestNumbers(*quest, numbers);
        FormatQuestDescription(description, sizeof description, static_cast<std::int32_t>(questId), numbers, numberCount);
        if (menu.mode == CMenuShopQuestAccept::kOffered) {
            // Monster requirements get no row before the quest is accepted.
            for (std::uint8_t id : quest->requirementIds) {
                std::uint32_t kind = 0, target = 0, needed = 0;
                if (id < 128 && RequirementTarget(id, &kind, &target, &needed) && kind == kItemHandIn)
                    AddRow(kind, static_cast<std::int32_t>(target), static_cast<std::int32_t>(needed), HeldItems(target));
            }
            if (QuestHandInsHeld(*quest)) markText = 4011;
        } else if (menu.mode == CMenuShopQuestAccept::kAccepted) {
            CQuestProgress* slot = GetQuestProgressSlot(menu.GetCursorSlot());
            if (slot != nullptr && slot->IsValid()) {
                for (CQuestProgress::Requirement& r : slot->requirements) {
                    const CRequirementFixData* record = r.IsUsed() ? Requirement(static_cast<std::uint32_t>(r.requirementId)) : nullptr;
                    if (record != nullptr) AddRow(record->kind, r.parameter, r.needed, r.current);
                }
                for (CQuestProgress::Requirement& r : slot->requirements) MeasureRequirement(r);
                // Asked only after every entry has been through MeasureRequirement in the loop
                // above.
                if (slot->IsComplete()) markText = 4010;
            }
        }
    }
    // Independent of the quest lookup, so the stamp keeps moving when the cursor has no valid
    // quest.
    if (menu.clearStampTimer > 0) UpdateClearStamp(menu);
}

void CQuestDetailPanel::UpdateClearStamp(CMenuShopQuestAccept& menu) {
    // The menu's timer runs down while the look is defined by elapsed frames, hence the
    // subtraction.
    const std::int32_t t = CMenuShopQuestAccept::kClearStampFrames - menu.clearStampTimer;
    stamp = GetClearStampLook(t);
    stampVisible = true;
    // Tests a range instead of frame 45 alone, so a skipped frame does not lose the sound; the
    // flag in the menu keeps it to one play.
    if (t >= 45 && t <= 74 && menu.clearStampSoundPlayed == 0) {
        PlaySE(kStampSound, 0, nullptr, 1.0f, 0.0f, 0, 1.0f);
        menu.clearStampSoundPlayed = 1;
    }
}

void CQuestDetailPanel::Queue(const float window[2]) {
    CPrimDrawList* list = CPrimDrawList::Get();
    const float x = window[0], y = window[1];
    PlaceSheetSprite(background, kBackgroundDef, x + 732.0f, y + 80.0f, 864.0f, 624.0f);
    for (std::uint32_t r = 0; r < 8; ++r) {
        const float at[2] = {x + 794.0f, y + 212.0f + 40.0f * static_cast<float>(r)};
        // With no quest the bars stay in the list but get zero width.
        lineBars[r].SetBarWidth(28, 9, at, questId <= 149 ? 720.0f : 0.0f);
    }
    PlaceSheetSprite(notice, kNoticeDef, x + 970.0f, y + 184.0f, 384.0f, 456.0f);
    const float side = kStampSide * stamp.scale;
    // Half the scaled side is taken off the centre: at scale 1.0 the left edge is x + 1164 - 204 =
    // x + 960, at 2.5 it is x + 1164 - 510 = x + 654.
    const float left = x + kStampCentre[0] - side / 2.0f, top = y + kStampCentre[1] - side / 2.0f;
    PlaceSheetSprite(stampSprite, kStampDef, left, top, side, side);
    PlaceSheetSprite(stampFlash, kStampDef, left, top, side, side);
    stampSprite.color.a = static_cast<std::uint8_t>(stamp.stampAlpha);
    stampFlash.color.a = static_cast<std::uint8_t>(stamp.flashAlpha);
    stampFlash.SetBlendMode(1);
    // Must follow PlaceSheetSprite, which sets the hidden state from the sheet alone and would
    // show the stamp again.
    if (!stampVisible) {
        stampSprite.SetHidden(true);
        stampFlash.SetHidden(true);
    }
    if (list == nullptr) return;
    // The background goes in first and the stamp with its flash last, matching their layering.
    list->Add(background);
    for (const CPrimStretch3& bar : lineBars) list->Add(bar);
    list->Add(notice);
    list->Add(stampSprite);
    list->Add(stampFlash);
}

void CQuestDetailPanel::QueueTexts(const float window[2], std::uint32_t mode) const {
    constexpr std::uint32_t kRight = 2;
    const float x = window[0], y = window[1];
    const bool latin = IsLatinScriptLanguage();
    if (mode == CMenuShopQuestAccept::kOffered) {
        QueuePanelText(GetGameText(2870), x + (latin ? 1448.0f : 1160.0f), y + 36.0f,
                       PanelStyle(32, 32, 25, 15, latin ? kRight : 0));
        const bool narrow = latin || GetLoadTextLanguage() == 4;
        QueuePanelText(acceptedCount, x + (latin ? 1540.0f : 1432.0f), y + 36.0f,
                       PanelStyle(narrow ? 24.0f : 32.0f, 32, 14, 15, latin ? kRight : 0));
    }
    // The accepted count above is queued before this exit, so it appears even with no quest
    // selected.
    if (questId > 149) return;
    QueuePanelText(heading, x + 834.0f, y + 132.0f, PanelStyle(28, 28, 44, 44));
    QueuePanelText(GetNameText(NameKind::kQuest, static_cast<std::int32_t>(questId), kNameColumn),
                   x + (latin ? 994.0f : 962.0f), y + 132.0f, PanelStyle(28, 28, 50, 50));
    STextStyle body = PanelStyle(32, 32, 15, 15);
    body.lineGap = 8.0f;
    body.wrapWidth = latin ? 640.0f : 0.0f;
    QueuePanelText(description, x + 834.0f, y + 180.0f, body);
    for (std::uint32_t r = 0; r < rowCount; ++r) {
        // Rows sit 36 apart: the first at y + 520, the second at y + 556, both above the mark at y
        // + 602.
        const float rowY = y + 520.0f + 36.0f * static_cast<float>(r);
        QueuePanelText(rows[r].left, x + 832.0f, rowY, PanelStyle(28, 28, 50, 15));
        QueuePanelText(rows[r].right, x + 1482.0f, rowY, PanelStyle(28, 28, 50, 15, kRight));
    }
    if (markText != kNoMark) QueuePanelText(GetGameText(markText), x + 1475.0f, y + 602.0f, PanelStyle(32, 32, 45, 46, kRight));
}
