#pragma once
// The pause screen's spoils page: what the party has gained in this battle or outing
// so far beside what the player already holds, before any of it reaches the save
// data. Read-only: deciding a row does nothing, cancel hands back to the owner.
// The list draws no caption of its own: the gold line and its bar stand where a
// list's caption and its bar would.
#include "game/battle/BattlePlayer.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/plate/ItemPlates.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuBtlBag : public CMenuWindow {
public:
    static constexpr std::uint32_t kItems = 255;
    static constexpr std::uint32_t kRows = 11;
    static constexpr std::int32_t kMaxGold = 999999;

    CMenuBtlBag() : CMenuWindow(kItems, kRows) { spoils.Clear(); }
    void Setup() override;
    void DrawMain() override;
    void OnOpen() override {}
    void BuildItems() override;
    void BindLines() override;
    void SetupLayout();

    // The gained count of a reference in the spoils: the count byte of the first entry
    // of its list with that id (weapons, guards, accessories, items), 1 for a listed
    // recipe, 0 otherwise.
    static std::int32_t GetSpoilsCount(const SBattleResultSummary& spoils, const ItemRef& ref);
    // A row's reference and its two counts: gained and held, each shown to 99, the
    // medals to 999. Nothing ({0, -1}, zeros) for a missing row or a negative id.
    static void GetPlateValues(ItemRef* ref, std::int32_t* gained, std::int32_t* held, void* menu, const void* item);
    // The first gold amount and the reward gold, held to 0..999999; and the gold the
    // player will then have, held to the same range.
    std::int32_t GainedGold() const;
    std::int32_t GoldAfter() const;

    float position[2] = {0.0f, 0.0f};
    float size[2] = {1020.0f, 684.0f};
    CPrimStretch9 frame;
    CPrimStretch3 goldBar;
    CPrimSprt goldLabelGlyphs[72];
    CPrimSprt gainedGoldGlyphs[21];
    CPrimSprt gainedGoldUnit;
    CPrimSprt goldAfterGlyphs[21];
    CPrimSprt goldAfterUnit;
    CPrimStretch3 titleBar;
    CPrimSprt titleGlyphs[45];
    CPrimSprt headerGlyphs[3][72];
    CBtlBagItemPlate plates[kRows];
    SBattleResultSummary spoils;
};
