#include "game/ui/settings/OptionsMenu.h"

#include "game/sound/SoundPlay.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr float kOptionsWindowWidth = 840.0f, kOptionsWindowHeight = 780.0f;
} // namespace

COptionsMenu::COptionsMenu(std::uint32_t optionRows, std::uint32_t playLogField, std::uint32_t headingRow, float x,
                           float y)
    : CSettingsMenu(32, 11, playLogField, x, y), m_optionRows(std::min(optionRows, kMaxOptionRows)),
      m_headingRow(headingRow) {
    std::fill(std::begin(values), std::end(values), -1);
}

void COptionsMenu::Setup() {
    CMenuWindow::Setup();
    // Every row shows: the camera menu's ten rows and the gap reach past the 516 pixels
    // of the smaller menus, still inside the window.
    const float rowsHeight = static_cast<float>(ConfirmRow() + 1) * 60.0f + 36.0f;
    SetupWindow(kOptionsWindowWidth, kOptionsWindowHeight, windowY + 70.0f, std::max(516.0f, rowsHeight), 32.0f, 60.0f,
                20.0f, 16.0f);
    // The camera menu's rows fill the window, so the help sits just under it.
    PlaceHelpBoard(0.0f, kOptionsWindowHeight + 8.0f, kOptionsWindowWidth, 144.0f);
    SetupPlates();
    heading.Layout(m_headingRow, windowX, windowY, kOptionsWindowWidth);
    LoadValues();
}

void COptionsMenu::BuildItems() {
    for (std::int32_t row = 0; row <= ConfirmRow(); ++row) list.AddValueItem(row);
    list.gapRow = RestoreRow();
    list.gapSize = 36.0f;
}

void COptionsMenu::DrawMain() {
    list.Draw();
    heading.Queue();
}

bool COptionsMenu::StepWithin(std::int32_t row, bool left, std::int32_t lo, std::int32_t hi) {
    const std::int32_t old = values[row];
    const std::int32_t next = std::clamp(left ? old - 1 : old + 1, lo, hi);
    ShowValue(row, next);
    if (next == old) return false;
    PlaySystemSE0();
    return true;
}

void COptionsMenu::OnDecideRow(std::int32_t row) {
    // The list's decide has played the decide sound already; the reset and confirm
    // rows play it once more.
    if (row >= 0 && row < RestoreRow()) {
        MoveCursorToConfirm();
    } else if (row == RestoreRow()) {
        ResetValues();
        PlayDecideSE();
        MoveCursorToConfirm();
    } else if (row == ConfirmRow()) {
        StoreValues();
        RequestClose();
        PlayDecideSE();
    }
}

void COptionsMenu::OnCancel() {
    // There is no way out that drops the edits: cancel stores as confirm does.
    RequestClose();
    CMenuWindow::OnCancel();
    StoreValues();
}
