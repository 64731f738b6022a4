/*
 * Offers two choices, the values 0 and 1, and keeps the decided one in chosen before raising
 * inputDone. Setup puts the window at its default corner, so an owner that wants another place
 * calls SetPosition after it.
 */
#include "game/ui/menu/DiaryContinueTypeMenu.h"

namespace {

constexpr float kWindowWidth = 540.0f, kWindowHeight = 250.0f;
constexpr float kRowWidth = 492.0f, kRowHeight = 108.0f;

CMenuDiaryContinueType* ContinueTypeOf(void* context) { return static_cast<CMenuDiaryContinueType*>(context); }

} // namespace

CMenuDiaryContinueType::CMenuDiaryContinueType() : CMenuWindow(kCapacity, kLines) {}

void CMenuDiaryContinueType::Setup() {
    CMenuWindow::Setup();
    chosen = kNone;
    // Set before SetPosition, which passes the style on to the list layout.
    list.frameStyle = 0;
    SetPosition(kDefaultX, kDefaultY);
    for (CDiaryContinueTypePlate& plate : plates) plate.Reset();
    SetDecideCallback(this, [](void* context, std::int32_t value) {
        CMenuDiaryContinueType* menu = ContinueTypeOf(context);
        menu->chosen = static_cast<std::uint32_t>(value);
        menu->inputDone = true;
    });
}

void CMenuDiaryContinueType::SetPosition(float x, float y) {
    windowPos[0] = x;
    windowPos[1] = y;
    const float frameAt[2] = {x, y};
    const float frameSize[2] = {kWindowWidth, kWindowHeight};
    const std::int32_t ix = static_cast<std::int32_t>(x), iy = static_cast<std::int32_t>(y);
    // The clip is one row wide and two rows high: 516 - 24 = 492 and 248 - 16 = 2 * 108. At the
    // default corner it runs from (556, 332) to (1048, 564).
    SetListLayout(list.frameStyle, frameAt, frameSize, ix + 24, iy + 16, ix + 516, iy + 248);
    for (CListLineCtrlWithFont& line : lines) {
        line.width = kRowWidth;
        line.height = kRowHeight;
        line.pitch = kRowHeight;
    }
}

void CMenuDiaryContinueType::DrawMain() { list.Draw(); }

void CMenuDiaryContinueType::BuildItems() {
    list.AddValueItem(0);
    list.AddValueItem(1);
}

void CMenuDiaryContinueType::BindLines() {
    for (std::uint32_t r = 0; r < kCapacity; ++r) {
        lines[r].SetPlate(&plates[r]);
    }
}
