// The bag pocket's pictures: the list of what the pocket holds with its title, counts,
// labels and the cursor row's description; the equipment or material detail view of
// what the cursor rests on, and the bobbing arrows that say rows lie above or below.
#include "game/ui/menu/BagMenu.h"

#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/CheckedFormat.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBagHalfTurn = 3.14159265f / 2.0f;
constexpr float kFrameAt[2] = {630.0f, 124.0f}, kFrameSize[2] = {660.0f, 812.0f};
constexpr float kListAt[2] = {666.0f, 200.0f}, kListSize[2] = {588.0f, 504.0f};
constexpr float kRowTop = 212.0f, kRowHeight = 48.0f;
constexpr float kTitleBarWidth = 480.0f;
constexpr std::int32_t kOverLimitColour = 20, kTextColour = 14;

const char* PocketText(std::uint32_t row) {
    const char* text = GameTextSet().GetGameText(row);
    return text != nullptr ? text : "";
}

std::uint32_t PocketTitleRow(std::uint32_t kind) {
    switch (kind) {
    case CMenuBag::kMaterials: return 2995;
    case CMenuBag::kEquipment: return 2961;
    default: return 2999;
    }
}

const CBagSaveData* PocketBag(std::uint32_t kind) {
    const CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr) return nullptr;
    switch (kind) {
    case CMenuBag::kMaterials: return &data->materialBag;
    case CMenuBag::kEquipment: return &data->equipmentBag;
    default: return &data->importantBag;
    }
}

} // namespace

void CMenuBag::Draw() {
    if (state == 0) DrawList();
    else if (state >= 1 && state <= 3) DrawDetail();
}

void CMenuBag::DrawList() {
    SBagListPrims& p = listPrims;
    const bool latin = IsLatinScriptLanguage();
    const float x = kFrameAt[0], y = kFrameAt[1];
    p.frame.SetFrame(kFrameAt, kFrameSize, 41, 1, 1.0f);
    // The title plate centred on the frame, 20 above its top.
    const float titleAt[2] = {latin ? x + (kFrameSize[0] - kTitleBarWidth) / 2.0f : x + 114.0f, y - 20.0f};
    p.titleBar.SetFrame(titleAt, latin ? kTitleBarWidth : 432.0f, 57, 5, 1.0f);
    LayoutPaddedText(p.title, 72, PocketText(PocketTitleRow(bagKind)), x + kFrameSize[0] / 2.0f, y - 20.0f + 8.0f,
                     PlateStyle(28.0f, 28.0f, kTextColour, 1), FitLatin(kTitleBarWidth - 48.0f));
    const float pitch = latin ? 44.0f : 48.0f;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const float at[2] = {x + 118.0f, y + 668.0f + pitch * static_cast<float>(i)};
        p.bars[i].SetFrame(at, 424.0f, 28, 9, 1.0f);
    }
    const ItemRef* selected = CursorRef();
    STextStyle descriptionStyle = PlateStyle(28.0f, 28.0f, kTextColour);
    if (latin) descriptionStyle.wrapWidth = 321.0f;
    LayoutPaddedText(p.description, 270, selected != nullptr ? GetItemRefDescriptionResolved(selected) : "", x + 170.0f,
                     y + 636.0f, descriptionStyle);
    const bool counted = bagKind == kMaterials || bagKind == kEquipment;
    LayoutPaddedText(p.caption, 72, counted ? PocketText(4301) : "", x + 600.0f, y + 588.0f, PlateStyle(24.0f, 24.0f, kTextColour));
    const std::uint32_t mode = bagKind < 3 ? sortMode[bagKind] : 0;
    LayoutPaddedText(p.sortLabels[0], 72, PocketText(mode != 0 ? 2840 : 2839), x + 48.0f, y + 48.0f,
                     PlateStyle(24.0f, 24.0f, kTextColour));
    LayoutPaddedText(p.sortLabels[1], 72, PocketText(mode != 0 ? 4321 : 4322), x + 48.0f, y + 772.0f,
                     PlateStyle(24.0f, 24.0f, kTextColour));
    char pair[64] = "";
    std::int32_t pairColour = kTextColour;
    if (const CBagSaveData* bag = PocketBag(bagKind); counted && bag != nullptr) {
        const std::int32_t used = bag->CountItems(), limit = bag->GetUsableCapacity();
        if (used > limit) pairColour = kOverLimitColour;
        FormatGameText(pair, sizeof pair, latin ? "%w%s%w" : "%4w%s%4w",
                       {FormatArg::Unsigned(static_cast<std::uint32_t>(std::clamp(used, 0, 999))),
                        FormatArg::Text(PocketText(2832)),
                        FormatArg::Unsigned(static_cast<std::uint32_t>(std::clamp(limit, 0, 999)))});
    }
    LayoutPaddedText(p.countPair, 16, pair, latin ? x + 606.0f : x + 490.0f, y + 48.0f,
                     PlateStyle(24.0f, 28.0f, pairColour, latin ? 2u : 0u));

    p.listFrame.SetFrame(kListAt, kListSize, 41, 3, 1.0f);
    const std::int32_t rows = static_cast<std::int32_t>(SBagListPrims::kRows);
    topRow = std::clamp(topRow, std::max(0, cursor - rows + 1), std::max(0, std::min(cursor, itemCount - rows)));
    for (std::int32_t r = 0; r < rows; ++r) {
        const std::int32_t index = topRow + r;
        const float rowY = kRowTop + kRowHeight * static_cast<float>(r) + 10.0f;
        char name[128] = "", count[16] = "";
        if (index < itemCount) {
            FormatItemRefName(name, sizeof name, &items[index]);
            if (countFlag != 0) {
                const std::int32_t held = GetItemRefHeldCountResolved(&items[index]);
                FormatGameText(count, sizeof count, "%w%s",
                               {FormatArg::Unsigned(static_cast<std::uint32_t>(std::max(held, 0))), FormatArg::Text(PocketText(2809))});
            }
        }
        LayoutPaddedText(p.rows[r], SBagListPrims::kRowGlyphs, name, kListAt[0] + 32.0f, rowY, PlateStyle(28.0f, 28.0f, kTextColour),
                         FitLatin(400.0f));
        LayoutPaddedText(p.rowCounts[r], SBagListPrims::kCountGlyphs, count, kListAt[0] + kListSize[0] - 32.0f, rowY,
                         PlateStyle(24.0f, 28.0f, kTextColour, 2));
    }
    const float cursorAt[2] = {kListAt[0] + 8.0f, kRowTop + kRowHeight * static_cast<float>(cursor - topRow)};
    p.cursorBar.SetFrame(cursorAt, kListSize[0] - 16.0f, 28, 9, 1.0f);
    p.cursorBar.SetHidden(itemCount == 0);
    QueueBlock(p);
}

void CMenuBag::DrawDetail() {
    if (bagKind == kEquipment) {
        detailView.pos[0] = 372.0f;
        detailView.pos[1] = 172.0f;
        detailView.SetItem(&detailRef);
        detailView.panel.Draw(detailView);
    } else if (bagKind == kMaterials) {
        materialView.pos[0] = 624.0f;
        materialView.pos[1] = 172.0f;
        materialView.itemId = materialPanelItemId;
        materialView.panel.Draw(materialView);
    }
    DrawArrows();
}

void CMenuBag::DrawArrows() {
    const float bob = 12.0f * std::sin(3.14159265f * static_cast<float>(animTimer % 60u) / 60.0f);
    SetupSideArrow(detailArrows[0], 920.0f, 136.0f + bob, -kBagHalfTurn, cursor > 0);
    SetupSideArrow(detailArrows[1], 920.0f, 836.0f - bob, kBagHalfTurn, cursor < itemCount - 1);
    QueueBlock(detailArrows);
}
