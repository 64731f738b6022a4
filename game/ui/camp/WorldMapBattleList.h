#pragma once
// The world map's lists: the battles offered at the chosen location and, from a
// battle of kind 4, 5 or 7, the monsters that appear in it, two to a row.
#include "game/ui/plate/WorldPlates.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/query/WorldMapShow.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuWMapMonster : public CMenuWindow {
public:
    static constexpr std::uint32_t kMonsters = 96;
    static constexpr std::uint32_t kRows = 8;

    CMenuWMapMonster() : CMenuWindow(kRows, 7) {}
    void Setup() override;
    void OnOpen() override {}
    void BuildItems() override;
    void BindLines() override;

    // The battle whose monsters are listed (-1 none); set before opening.
    std::int32_t battle = -1;
    // Ids and ranks as the row plates read them (GetMonsterPair).
    WorldMapMonsterList table;
    CWMapMonsterPlate plates[7];
};

class CMenuWMapBattle : public CMenuWindow {
public:
    static constexpr std::uint32_t kBattles = 128;
    static constexpr std::uint32_t kSelectButton = 1u << 0;

    CMenuWMapBattle() : CMenuWindow(150, 7) {}
    void Setup() override;
    void Clear() override;
    void BuildItems() override;
    void UpdateMain() override;
    void UpdateInput() override;
    void BindLines() override;
    // Behind the rows the hint plate and the description bars with the cursor battle's
    // description; over them the title bar.
    void DrawMain() override;
    // The monster list's notify: once it has its result it closes into this list.
    static void OnMonsterListClosed(void* context);

    // The pad word the list reads its Select button from (pad 0's newly pressed
    // buttons); the map passes it on each frame.
    std::uint32_t pressedButtons = 0;
    std::int32_t location = -1;
    bool monsterListAvailable = false;
    CMenuWMapMonster monsters;
    CWMapBattlePlate plates[7];
    static constexpr std::uint32_t kHintGlyphs = 144, kDescriptionGlyphs = 1035, kTitleGlyphs = 72;
    CPrimStretch9 hintPlate;
    CPrimSprt hintText[kHintGlyphs];
    CPrimStretch3 descriptionBars[5];
    CPrimSprt descriptionText[kDescriptionGlyphs];
    CPrimStretch3 titleBar;
    CPrimSprt titleText[kTitleGlyphs];
};

// True for a battle below 500 whose record exists and whose kind is 4, 5 or 7.
bool HasWorldMapMonsterList(std::int32_t battle);
