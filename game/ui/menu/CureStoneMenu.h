#pragma once
// The church's list of cure stones for sale, with the description of the stone under
// the cursor; a stone the cursor rests on becomes known. Mode 1 keeps the window open
// but hidden, as an input holder for the church.
#include "game/ui/plate/ItemPlates.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuCureStone : public CMenuWindow {
public:
    static constexpr std::uint32_t kRows = 5;
    static constexpr std::uint32_t kDescriptionGlyphs = 270;
    static constexpr std::int32_t kModeList = 0;
    static constexpr std::int32_t kModeHidden = 1;

    CMenuCureStone() : CMenuWindow(32, kRows) {}
    void Setup() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override;
    void BindLines() override;

    // The stone id (0..9) under the cursor, -1 none.
    std::int32_t GetCursorStone() const;
    // The decide callback its set-up installs: the decided stone is kept and the menu
    // closes. An owner that takes the callback over calls it first.
    static void OnDecided(void* menu, std::int32_t value);

    CPrimStretch9 frame;
    CPrimStretch3 dividers[3];
    std::int32_t lastCursorLine = -1;
    std::int32_t cursorLine = 0;
    CPrimSprt description[kDescriptionGlyphs];
    CChurchStonePlate rows[kRows];
    std::int32_t mode = -1;
    std::int32_t rememberedCursor = -1;
    // The stone last decided, -1 until one is.
    std::int32_t chosenStone = -1;
};
