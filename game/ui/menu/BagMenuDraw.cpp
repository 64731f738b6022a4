// The bag pocket's detail picture: the equipment or material detail view of what the
// cursor rests on, and the bobbing arrows that say rows lie above or below.
#include "game/ui/menu/BagMenu.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/TextSteps.h"

#include <cmath>

namespace {

constexpr std::int32_t kBagArrowSprite = 193;
constexpr float kBagArrowWidth = 60.0f, kBagArrowHeight = 80.0f;
constexpr float kBagHalfTurn = 3.14159265f / 2.0f;

// The arrow turned a quarter about its centre, its turned box's corner at (x, y).
void SetBagArrow(CPrimQuad& arrow, float x, float y, float angle, bool shown) {
    if (!shown || CommonSheet == nullptr) {
        arrow.SetHidden(true);
        return;
    }
    const float cx = x + kBagArrowHeight / 2.0f, cy = y + kBagArrowWidth / 2.0f;
    arrow.SetSpriteRect(&GetCommonSpriteDef(kBagArrowSprite), CommonSheet,
                        {cx - kBagArrowWidth / 2.0f, cy - kBagArrowHeight / 2.0f}, {kBagArrowWidth, kBagArrowHeight});
    arrow.RotateAboutCentre(angle);
    arrow.SetHidden(false);
}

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
    SetBagArrow(detailArrows[0], 920.0f, 136.0f + bob, -kBagHalfTurn, cursor > 0);
    SetBagArrow(detailArrows[1], 920.0f, 836.0f - bob, kBagHalfTurn, cursor < itemCount - 1);
    QueueBlock(detailArrows);
}
