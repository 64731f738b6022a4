#include "game/ui/menu/AlchemyRecipeMenu.h"

#include "game/ui/menu/AlchemyRows.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/sound/SoundPlay.h"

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
    list.frameStyle = 3;
    list.frameX = windowPos[0] + 36.0f;
    list.frameY = windowPos[1] + 128.0f;
    list.frameWidth = 1108.0f;
    list.frameHeight = 532.0f;
    list.rectLeft = static_cast<std::int32_t>(windowPos[0]) + 48;
    list.rectTop = static_cast<std::int32_t>(windowPos[1]) + 141;
    list.rectRight = static_cast<std::int32_t>(windowPos[0]) + 1120;
    list.rectBottom = static_cast<std::int32_t>(windowPos[1]) + 645;
    list.layoutPending = true;
    for (CListLineCtrlWithFont& line : lines) {
        line.width = 1072.0f;
        line.height = 168.0f;
        line.pitch = 168.0f;
    }
    SetDecideCallback(this, [](void* context, std::int32_t) { static_cast<CMenuAlchemistRecipe*>(context)->inputDone = true; });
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
    if (list.count == 0) return;
    list.cursor = std::min(rememberedCursor, list.count - 1);
    const std::uint32_t page = kLines - 1;
    std::uint32_t top = 0;
    if (list.cursor >= page) top = list.count >= page ? std::min(list.cursor, list.count - page) : 0;
    list.top = top;
    list.LayoutLines(top);
}

void CMenuAlchemistRecipe::OnDecide() {
    const void* decided = list.GetDecidedData();
    if (decided == nullptr) return;
    const ItemRef row = AlchemyRowRef(decided);
    if (row.id < 0) return;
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
    PlayCancelSENow();
}

std::int32_t CMenuAlchemistRecipe::GetDecidedRecipe() const {
    const ItemRef row = AlchemyRowRef(GetDecidedData());
    return row.kind == kItemRefRecipe && row.id >= 0 ? row.id : -1;
}

void CMenuAlchemistRecipe::DrawMain() {
    FormatItemRefName(title, sizeof title, &filter);
    list.Draw();
    const float up[2] = {windowPos[0] + 534.0f, windowPos[1] + 121.0f};
    const float down[2] = {windowPos[0] + 534.0f, windowPos[1] + 640.0f};
    DrawScrollArrows(up, down, static_cast<std::int32_t>(list.top), kVisibleRows, static_cast<std::int32_t>(list.count));
}
