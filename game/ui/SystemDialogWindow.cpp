#include "game/ui/SystemDialogWindow.h"

SystemDialogWindow& SystemDialogWindow::Global() {
    static SystemDialogWindow dialog;
    return dialog;
}

void SystemDialogWindow::Update() {
    if (!m_held) ++m_updates;
}

// The platform's dialog shows nothing on this system: its loops still call Draw in their
// order, and it adds nothing to the draw list.
void SystemDialogWindow::Draw() {}
