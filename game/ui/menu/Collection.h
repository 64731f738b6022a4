#pragma once
// The pause screen's collection: six categories as a grid of two rows of three tiles,
// each with its completion rate, and for the tile under the cursor a description and
// its figures. Deciding an available category opens its list in place of the grid (the
// monster list for monsters met and allied, the goods list for arms, accessories and
// items, the quest list of cleared quests); the list hands control back once it is
// done, with the grid on the same tile. An unavailable tile is grey and refuses.
#include "game/ui/menu/CollectGoods.h"
#include "game/ui/menu/CollectMonster.h"
#include "game/ui/menu/QuestList.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/window/InfoPanels.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuCollection : public CMenuWindow {
public:
    static constexpr std::uint32_t kCategories = 6;
    static constexpr std::uint32_t kColumns = 3;
    static constexpr std::uint32_t kFigureRows = 5;
    static constexpr std::uint32_t kTitleGlyphs = 144, kDescriptionGlyphs = 108;
    static constexpr std::uint32_t kLabelGlyphs = 144, kValueGlyphs = 8, kUnitGlyphs = 9;

    // One figure row of a category: its label, value and unit rows; no label, no row.
    struct SFigure {
        std::uint32_t labelRow = 0;
        std::uint32_t value = 0;
        std::uint32_t unitRow = 0;
    };

    CMenuCollection() : CMenuWindow(kCategories, 7) {}

    // What the grid reads of the current game's play record; nothing without one.
    static bool IsCategoryAvailable(std::uint32_t category);
    // A whole percentage, 0 for a category with nothing available.
    static std::int32_t CategoryRate(std::uint32_t category);
    // The category's figure rows; the count written (0..3).
    static std::uint32_t CategoryFigures(std::uint32_t category, SFigure out[kFigureRows]);

    // Called by the open list once it is done: the list closes and the grid comes back.
    void CloseSubWindow();

    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void DrawMain() override;
    void BuildItems() override;
    void BindLines() override {}

    float position[2] = {496.0f, 124.0f};
    CPrimSprt background;
    CPrimSprt titleGlyphs[kTitleGlyphs];
    CPrimSprt descriptionGlyphs[kDescriptionGlyphs];
    CPrimSprt labelGlyphs[kFigureRows][kLabelGlyphs];
    CPrimSprt valueGlyphs[kFigureRows][kValueGlyphs];
    CPrimSprt unitGlyphs[kFigureRows][kUnitGlyphs];
    SCollectionRate tiles[kCategories];
    CPrimSprt promptCursor;
    CMenuWindow* openList = nullptr;
    std::int32_t cursorCategory = 0;
    CMenuCollectMonster monsterList;
    CMenuCollectGoods goodsList;
    CMenuShopQuestAccept questList;

private:
    static void OnCategoryDecided(void* context, std::int32_t category);
    static void OnSubListNotify(void* context);
    static void OnQuestListDone(void* context);
    void OpenCategory(std::int32_t category);
    void DrawFigures();
};
