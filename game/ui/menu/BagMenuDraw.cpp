// The bag pocket's detail picture: the equipment or material detail view of what the
// cursor rests on, and the bobbing arrows that say rows lie above or below.
#include "game/ui/menu/BagMenu.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"

#include <cmath>

namespace {

constexpr float kBagHalfTurn = 3.14159265f / 2.0f;

} // namespace

void CMenuBag::Draw() {
    if (state >= 1 && state <= 3) DrawDetail();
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
