#include "game/ui/menu/CureStoneMenu.h"

#include "game/ui/window/TextSteps.h"

void CMenuCureStone::Setup() {
    CMenuWindow::Setup();
    mode = -1;
}

void CMenuCureStone::UpdateMain() { CMenuWindow::UpdateMain(); }

void CMenuCureStone::DrawMain() {
    if (mode == kModeHidden) return;
    QueueBlock(frame);
    list.Draw();
}

void CMenuCureStone::OnOpen() {
    lastCursorLine = -1;
    cursorLine = 0;
}

void CMenuCureStone::BuildItems() {}

void CMenuCureStone::BindLines() {
    for (std::uint32_t i = 0; i < kRows && i < LineObjects(); ++i) lines[i].SetPlate(&rows[i]);
}

std::int32_t CMenuCureStone::GetCursorStone() const { return -1; }
