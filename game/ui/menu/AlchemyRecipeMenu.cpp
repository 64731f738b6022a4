/*
 * Lists the recipes that make one accessory and lets a learned one be decided. SetFilter names the
 * accessory, and BuildItems adds one reference per matching recipe to the window's list. The
 * cursor is copied out after an update and put back on opening, so reopening can keep the place.
 * OnDecide either passes the decision on to the base window or withdraws it, and GetDecidedRecipe
 * reads what is left.
 */
#include "game/ui/menu/AlchemyRecipeMenu.h"

#include "game/ui/menu/AlchemyRows.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>
#include <cstring>


CMenuAlchemistRecipe::CMenuAlchemistRecipe() : CMenuWindow(kCapacity, kLines) {}

void CMenuAlchemistRecipe::Setup() {
    CMenuWindow::Setup();
    // OnDecide sounds the decide or the refusal itself.
    decideSound = false;
    rememberedCursor = 0;
    windowPos[0] = 370.0f;
    windowPos[1] = 112.0f;
    const float x = windowPos[0], y = windowPos[1];
    const std::int32_t ix = static_cast<std::int32_t>(x), iy = static_cast<std::int32_t>(y);
    // The last two numbers here are a width and a height, while clip ends in right and bottom
    // edges: with the window at (370, 112) it runs from (418, 253) to (1490, 757).
    const float frame[4] = {x + 36.0f, y + 128.0f, 1108.0f, 532.0f};
    const std::int32_t clip[4] = {ix + 48, iy + 141, ix + 1120, iy + 645};
    PlaceAlchemyList(*this, frame, clip, 1072.0f, 168.0f);
    SetCloseOnDecide();
}

void CMenuAlchemistRecipe::SetFilter(const ItemRef* next) {
    if (next == nullptr) return;
    if (filter.kind == kItemRefAccessory && next->kind == kItemRefAccessory && filter.id != next->id) rememberedCursor = 0;
    filter = *next;
}

void CMenuAlchemistRecipe::BuildItems() {
    // Unsigned, so a missing recipe's -1 never meets a real accessory id.
    const std::uint32_t wanted = filter.kind == kItemRefAccessory ? static_cast<std::uint32_t>(filter.id) : 0xFFFFFFFFu;
    for (std::int32_t id = 0; id < kRecipeIds; ++id) {
        if (static_cast<std::uint32_t>(GetRecipeProductId(id)) != wanted) continue;
        const ItemRef row{kItemRefRecipe, id};
        // Ids are scanned upward, so when the list refuses a row it is the higher recipes that are
        // left out.
        if (!list.AddRecordItem(&row, sizeof row)) break;
    }
}

void CMenuAlchemistRecipe::BindLines() {
    for (std::uint32_t i = 0; i < kLines; ++i) lines[i].SetPlate(&plates[i]);
}

void CMenuAlchemistRecipe::UpdateMain() {
    CMenuWindow::UpdateMain();
    rememberedCursor = list.cursor;
}

void CMenuAlchemistRecipe::OnOpen() {
    RestoreAlchemyCursor(*this, rememberedCursor);
}

void CMenuAlchemistRecipe::OnDecide() {
    const void* decided = list.GetDecidedData();
    if (decided == nullptr) return;
    const ItemRef row = AlchemyRowRef(decided);
    if (row.id < 0) return;
    // A row of another kind becomes 0xFFFFFFFF, fails the range test below and is refused like an
    // unlearned recipe.
    const std::uint32_t recipe = row.kind == kItemRefRecipe ? static_cast<std::uint32_t>(row.id) : 0xFFFFFFFFu;
    const CGameSaveData* data = GetCurrentGameData();
    if (recipe < kRecipeIds && data != nullptr && data->IsRecipeKnown(static_cast<std::int32_t>(recipe))) {
        PlayDecideSE();
        CMenuWindow::OnDecide();
        return;
    }
    // A locked row: refused, the menu stays open and its owner hears nothing.
    list.decisionValid = false;
    list.ClearDecided();
    PlayCancelSE();
}

std::int32_t CMenuAlchemistRecipe::GetDecidedRecipe() const {
    const ItemRef row = AlchemyRowRef(GetDecidedData());
    return row.kind == kItemRefRecipe && row.id >= 0 ? row.id : -1;
}

void CMenuAlchemistRecipe::DrawMain() {
    // The title is made again from the filter at each draw, so SetFilter has nothing to refresh.
    FormatItemRefName(title, sizeof title, &filter);
    LayoutAlchemyFrame(frame, windowPos[0], windowPos[1], 1180.0f, 704.0f);
    QueueBlock(frame);
    LayoutAlchemyTitle(titleBox, windowPos[0] + 72.0f, windowPos[1] + 32.0f, 1092.0f, 58.0f, title, 1044.0f);
    QueueBlock(titleBox);
    list.Draw();
    LayoutAlchemyEmblem(emblem, windowPos[0], windowPos[1]);
    QueueBlock(emblem);
    LayoutAlchemyPicture(picture, filter.kind == kItemRefAccessory ? filter.id : -1, windowPos[0] + kAlchemyPictureDx,
                         windowPos[1] + kAlchemyPictureDy);
    QueueBlock(picture);
    const float up[2] = {windowPos[0] + 534.0f, windowPos[1] + 121.0f};
    const float down[2] = {windowPos[0] + 534.0f, windowPos[1] + 640.0f};
    // Counts the three visible rows, not the four bound lines: with four recipes there is still
    // one to scroll to.
    DrawScrollArrows(up, down, static_cast<std::int32_t>(list.top), kVisibleRows, static_cast<std::int32_t>(list.count));
}
