#pragma once
// The load panel's two-choice menu for a diary whose story was completed: go on with
// it (0) or start over in the same slot (1), drawn as the diary sheet's two pictures.
// Deciding stores the choice and sets the done flag; a cancel leaves the choice none.
// The menu's own decide callback does the storing: its owner listens through the
// window's notify and reads `chosen` once the menu is done.
#include "game/ui/plate/WorldPlates.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuDiaryContinueType : public CMenuWindow {
public:
    static constexpr std::uint32_t kCapacity = 2;
    static constexpr std::uint32_t kLines = 3;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr float kDefaultX = 532.0f, kDefaultY = 316.0f;

    CMenuDiaryContinueType();

    void Setup() override;
    void DrawMain() override;
    void BuildItems() override;
    void BindLines() override;

    // The window's corner; the list and its 492 x 108 rows follow it.
    void SetPosition(float x, float y);

    // 0 go on, 1 start over, kNone until decided (kept until the next set-up).
    std::uint32_t chosen = kNone;
    CDiaryContinueTypePlate plates[kCapacity];
    float windowPos[2] = {kDefaultX, kDefaultY};
};
