/*
 * Shows a two-choice list whose decision goes straight into one flag of the options in use. Setup
 * lays out the window and registers WriteActionType, BuildItems lists the values 0 and 1, and
 * BindLines hands each line its plate before placing the cursor. WriteActionType and BindLines
 * both negate between choice and flag, so they must change together.
 */
#include "game/ui/menu/ActionTypeMenu.h"

#include "game/data/GameOptions.h"
#include "game/data/SaveDataManager.h"

namespace {

// Left, top, width and height. The title bar reuses the left, top and width, so moving the frame
// moves the title with it.
constexpr float kActionTypeWindow[4] = {532.0f, 316.0f, 856.0f, 448.0f};
constexpr std::uint32_t kActionTypeTitleRow = 3101;

// Choice 0 stores 1 and choice 1 stores 0: the option is the negation of the choice.
void WriteActionType(void*, std::int32_t value) {
    if (value != 0 && value != 1) return;
    CGameOptions* options = GetOptionSettings();
    if (options != nullptr) options->SetFlagOption(CMenuDiaryActionType::kOptionByte, value == 0 ? 1 : 0);
}

} // namespace

CMenuDiaryActionType::CMenuDiaryActionType() : CMenuWindow(2, 3) {}

void CMenuDiaryActionType::Setup() {
    CMenuWindow::Setup();
    const float frameAt[2] = {kActionTypeWindow[0], kActionTypeWindow[1]};
    const float frameSize[2] = {kActionTypeWindow[2], kActionTypeWindow[3]};
    SetListLayout(1, frameAt, frameSize, 568, 364, 1352, 732);
    SetLinePitch(184.0f);
    SetLineHeight(184.0f);
    for (CListLineCtrlWithFont& line : lines) line.itemIndex = CListLineBase::kNoItem;
    for (CDiaryActionTypePlate& plate : plates) plate.Init({0.0f, 0.0f, 0});
    title.Layout(kActionTypeTitleRow, kActionTypeWindow[0], kActionTypeWindow[1], kActionTypeWindow[2], 424.0f);
    SetDecideCallback(this, WriteActionType);
}

void CMenuDiaryActionType::BuildItems() {
    defaultValue = -1;
    list.AddValueItem(0);
    list.AddValueItem(1);
}

void CMenuDiaryActionType::BindLines() {
    for (std::uint32_t i = 0; i < 2 && i < LineObjects(); ++i) lines[i].SetPlate(&plates[i]);
    list.Update();
    std::int32_t value = 0;
    const CGameOptions* options = GetOptionSettings();
    // Reverses the negation of the write: a stored 1 selects choice 0 and a stored 0 selects
    // choice 1. Without options the cursor starts on choice 0.
    if (followOption != 0 && options != nullptr) value = options->GetFlagOption(kOptionByte) != 0 ? 0 : 1;
    const MenuValueRecord record{0, value};
    list.SelectByData(&record, sizeof record);
}

void CMenuDiaryActionType::DrawMain() {
    list.Draw();
    title.Queue();
}
