/*
 * Shows a member's learned skills as a sorted, scrolling list. SetCharacter rebuilds the items
 * from the character record, and Y in UpdateMain flips sortMode; both set sortPending and leave
 * the sorting itself to the list. DrawMain queues the bars and the description of the skill under
 * the cursor, then the list with its scroll arrows, then the caption and hint for the current
 * order.
 */
#include "game/ui/menu/CharaStatusSkill.h"

#include "game/data/CharacterIndex.h"
#include "game/data/CharacterRecord.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/TextLanguage.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/menu/CharaMenuBase.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"

namespace {

constexpr std::uint32_t kSkillPageTitle = 2918;
constexpr std::uint32_t kSkillCaptionByNumber = 2840, kSkillCaptionByName = 2839;
constexpr std::uint32_t kSkillHintByNumber = 4321, kSkillHintByName = 4322;
constexpr std::int32_t kSkillIds = 250;

} // namespace

void CUICharaStatusSkill::SetCharacter(std::int32_t id) {
    // The base call comes first so that BuildItems reads the new familyId.
    CUICharaStatusBase::SetCharacter(id);
    BuildItems();
}

void CUICharaStatusSkill::Setup() {
    CMenuWindow::Setup();
    SetSounds(false, true);
    const float x = position[0], y = position[1];
    const float frameAt[2] = {x + 36.0f, y + 140.0f}, frameSize[2] = {632.0f, 408.0f};
    // The list area is worked out here from position, which therefore has to be set beforehand.
    // Its inner height, 536 - 152 = 384, holds eight rows of 48 pixels, the same 8 that DrawMain
    // passes to the scroll arrows.
    SetListLayout(3, frameAt, frameSize, static_cast<std::int32_t>(x + 44.0f), static_cast<std::int32_t>(y + 152.0f),
                  static_cast<std::int32_t>(x + 644.0f), static_cast<std::int32_t>(y + 536.0f));
    SetLinePitch(48.0f);
    SetLineHeight(48.0f);
    // Follows the current sortMode instead of resetting it, so an order chosen earlier stays in
    // force after another setup.
    list.SetSortCallback(sortMode == kByName ? CompareSkillsByName : CompareSkillsBySortNumber);
    list.sortPending = true;
}

void CUICharaStatusSkill::BuildItems() {
    if (familyId < 0 || familyId > 99) return;
    const std::int32_t index = FamilyIdToCharacterIndex(static_cast<std::uint32_t>(familyId));
    const CCharacterRecord* record = index >= 0 && index <= 15 ? GetCharacterRecord(index) : nullptr;
    if (record == nullptr) return;
    list.ClearItems();
    // Several tree slots may hold one skill; it is listed once.
    bool seen[kSkillIds] = {};
    for (std::uint32_t s = 0; s < CCharacterRecord::kSkillSlots; ++s) {
        if (record->GetSkillSlotState(static_cast<std::int32_t>(s)) != 2) continue;
        const std::int32_t id = record->GetSkillSlotSkillId(s);
        // The range tests must stand before seen[id], which uses the id as an index. Learned slots
        // holding 12, 40 and 12 give two items, 12 and 40.
        if (id < 0 || id >= kSkillIds || seen[id]) continue;
        seen[id] = true;
        list.AddValueItem(id);
    }
    list.sortPending = true;
}

void CUICharaStatusSkill::UpdateMain() {
    CMenuWindow::UpdateMain();
    if (!IsPadPressed(CMenuCharaBase::kButtonY)) return;
    sortMode = sortMode == kByName ? kBySortNumber : kByName;
    // Needs both steps: the callback sets the new order, and sortPending marks the existing items
    // as needing a sort.
    list.SetSortCallback(sortMode == kByName ? CompareSkillsByName : CompareSkillsBySortNumber);
    list.sortPending = true;
}

const char* CUICharaStatusSkill::GetTitleText() { return GetGameText(kSkillPageTitle); }

const char* CUICharaStatusSkill::GetItemText(const MenuValueRecord* record) {
    return record != nullptr && record->value >= 0 && record->value < kSkillIds ? GetSkillName(record->value) : "";
}

void CUICharaStatusSkill::DrawMain() {
    const float x = position[0], y = position[1];
    const bool latin = IsLatinScriptLanguage();
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The bars follow the script's line spacing, so the last one lies at y + 692 for Latin
        // scripts and at y + 700 for others.
        const float at[2] = {x + 112.0f, y + 604.0f + static_cast<float>(i) * (latin ? 44.0f : 48.0f)};
        bars[i].SetFrame(at, 480.0f, 28, 9, 1.0f);
    }
    // An empty list is not asked for cursor data, and the description is then laid out as an empty
    // string.
    const MenuValueRecord* cursor = list.count > 0 ? GetCursorData() : nullptr;
    const bool described = cursor != nullptr && cursor->value >= 0 && cursor->value < kSkillIds;
    STextStyle description = PlateStyle(latin ? 32.0f : 28.0f, latin ? 32.0f : 28.0f, 14);
    description.wrapWidth = latin ? 385.0f : 0.0f;
    LayoutPaddedText(descriptionGlyphs, kDescriptionGlyphs, described ? GetSkillDescription(cursor->value) : "", x + 160.0f,
                     y + 572.0f, description);
    QueueBlock(bars);
    QueueSprites(descriptionGlyphs, kDescriptionGlyphs);
    list.Draw();
    const float up[2] = {x + 332.0f, y + 136.0f}, down[2] = {x + 332.0f, y + 524.0f};
    DrawScrollArrows(up, down, static_cast<std::int32_t>(list.top), 8, static_cast<std::int32_t>(list.count));
    // One test picks both the caption and the hint, so the two cannot disagree about the order.
    const bool byNumber = sortMode == kBySortNumber;
    const char* caption = GetGameText(byNumber ? kSkillCaptionByNumber : kSkillCaptionByName);
    const char* hint = GetGameText(byNumber ? kSkillHintByNumber : kSkillHintByName);
    if (latin) {
        LayoutPaddedText(captionGlyphs, kCaptionGlyphs, caption, x + 44.0f, y + 112.0f, PlateStyle(28, 28, 25));
        LayoutPaddedText(hintGlyphs, kCaptionGlyphs, hint, x + 224.0f, y + 112.0f, PlateStyle(28, 28, 25));
    } else {
        // The caption ends ten pixels before 224 and the hint follows it.
        LayoutPaddedText(captionGlyphs, kCaptionGlyphs, caption, x + 214.0f, y + 112.0f, PlateStyle(28, 28, 25, 2));
        LayoutPaddedText(hintGlyphs, kCaptionGlyphs, hint, x + 224.0f, y + 112.0f, PlateStyle(28, 28, 25));
    }
    QueueSprites(captionGlyphs, kCaptionGlyphs);
    QueueSprites(hintGlyphs, kCaptionGlyphs);
}
