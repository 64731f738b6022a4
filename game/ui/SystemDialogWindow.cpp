#include "game/ui/SystemDialogWindow.h"

#include "game/ui/prim/PrimDrawList.h"

SystemDialogWindow& SystemDialogWindow::Global() {
    static SystemDialogWindow dialog;
    return dialog;
}

void SystemDialogWindow::Update() {
    if (!m_held) ++m_updates;
}

void SystemDialogWindow::Draw() {
    if (m_state != kShown) return;
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->AddPlaceholder(1, CPrimDrawList::kNoLayer);
}
