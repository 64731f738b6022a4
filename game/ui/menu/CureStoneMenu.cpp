/*
 * Lists the recover stones on sale, draws the description of the one under the cursor and marks it
 * as seen. Items carry an ItemRef of kind and id, which GetCursorStone reads back for both the
 * description and the seen mark. Setup clears the mode, so an owner sets it afterwards; OnOpen,
 * BuildItems and DrawMain act on it, and in the hidden mode the list stays empty and nothing is
 * drawn. A decision leaves through chosenStone and inputDone.
 */
#include "game/ui/menu/CureStoneMenu.h"

#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>

void CMenuCureStone::OnDecided(void* menu, std::int32_t value) {
    CMenuCureStone* self = static_cast<CMenuCureStone*>(menu);
    self->chosenStone = value;
    self->inputDone = true;
}

void CMenuCureStone::Setup() {
    CMenuWindow::Setup();
    mode = -1;
    chosenStone = -1;
    SetDecideCallback(this, OnDecided);
    const float frameAt[2] = {636.0f, 384.0f}, frameSize[2] = {648.0f, 432.0f};
    frame.SetFrame(frameAt, frameSize, 41, 1, 1.0f);
    const float listAt[2] = {672.0f, 424.0f}, listSize[2] = {576.0f, 216.0f};
    SetListLayout(3, listAt, listSize, 680, 436, 1240, 628);
    SetLinePitch(48.0f);
    SetLineTextOffset(64.0f, 8.0f);
    for (CChurchStonePlate& row : rows) row.Init({});
    BindLines();
}

void CMenuCureStone::OnOpen() {
    // -1 matches no cursor line, so the first step after opening counts as a move and the stone
    // there is marked from the second step on.
    lastCursorLine = -1;
    cursorLine = 0;
    const bool hidden = mode == kModeHidden;
    list.cursorHidden = hidden;
    frame.SetHidden(hidden);
}

void CMenuCureStone::BuildItems() {
    list.ClearItems();
    if (mode == kModeHidden) return;
    for (std::int32_t id = 0; id <= 9; ++id) {
        if (!IsRecoverStoneOnSale(id)) continue;
        const ItemRef ref{kItemRefRecoverStone, id};
        list.AddRecordItem(&ref, sizeof ref);
    }
}

void CMenuCureStone::BindLines() {
    for (std::uint32_t i = 0; i < kRows && i < LineObjects(); ++i) lines[i].SetPlate(&rows[i]);
    if (rememberedCursor < 0 || list.count == 0) return;
    const std::int32_t count = static_cast<std::int32_t>(list.count);
    const std::int32_t cursor = std::min(rememberedCursor, count - 1);
    // Four rows fit the clip whole (436 to 628 at 48 each), one fewer than the bound rows. With 10
    // items, cursor 5 gives top 5, and cursor 9 gives min(9, 6) = 6, so items 6 to 9 show.
    const std::int32_t lastVisible = static_cast<std::int32_t>(kRows) - 1;
    // The top row keeps the cursor in view.
    const std::int32_t top = cursor < lastVisible ? 0 : std::min(cursor, count - lastVisible);
    list.cursor = static_cast<std::uint32_t>(cursor);
    list.top = static_cast<std::uint32_t>(std::max(top, 0));
}

std::int32_t CMenuCureStone::GetCursorStone() const {
    if (list.count == 0) return -1;
    const auto* ref = static_cast<const ItemRef*>(list.GetCursorData());
    // An empty list, another kind or an id outside 0 to 9 gives -1, which DrawMain turns into an
    // empty description.
    return ref != nullptr && ref->kind == kItemRefRecoverStone && ref->id >= 0 && ref->id <= 9 ? ref->id : -1;
}

void CMenuCureStone::UpdateMain() {
    CMenuWindow::UpdateMain();
    cursorLine = static_cast<std::int32_t>(list.cursor);
    // A stone becomes known once the cursor rests on it for a step.
    if (cursorLine != lastCursorLine) {
        lastCursorLine = cursorLine;
        return;
    }
    SetRecoverStoneSeen(GetCursorStone());
}

void CMenuCureStone::DrawMain() {
    if (mode == kModeHidden) return;
    const float x = 636.0f, y = 384.0f;
    const bool latin = IsLatinScriptLanguage();
    for (std::int32_t i = 0; i < 3; ++i) {
        const float at[2] = {x + 116.0f, y + 292.0f + static_cast<float>(i) * (latin ? 44.0f : 48.0f)};
        dividers[i].SetFrame(at, 416.0f, 28, 9, 1.0f);
    }
    const std::int32_t stone = GetCursorStone();
    const char* text = stone >= 0 ? GetNameText(NameKind::kRecoverStone, stone, kDescriptionColumn) : "";
    STextStyle style = PlateStyle(latin ? 28.0f : 32.0f, latin ? 28.0f : 32.0f, 14);
    style.wrapWidth = latin ? 321.0f : 0.0f;
    LayoutText(description, kDescriptionGlyphs, text, x + 164.0f, y + 260.0f, style, false, 0.0f);
    QueueBlock(frame);
    QueueBlock(dividers);
    QueueSprites(description, kDescriptionGlyphs);
    list.Draw();
}
