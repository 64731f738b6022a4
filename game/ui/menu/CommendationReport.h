#pragma once
// The commendation counter's report: one row per shown monster-memo entry the player
// has defeated, with the defeats and the medals earned and received, sorted by the
// memo's order number, by defeats or by name. Deciding any row raises the result the
// counter reads; the row's value is the memo index.
#include "game/ui/plate/WorldPlates.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuCommendationReport : public CMenuWindow {
public:
    static constexpr std::uint32_t kEntries = 128;
    static constexpr std::uint32_t kRows = 6;
    static constexpr std::uint32_t kSortButton = 0x100000;
    enum SortMode : std::int32_t { kByNumber = 0, kByDefeats = 1, kByName = 2 };

    CMenuCommendationReport() : CMenuWindow(kEntries, kRows) {}
    void Setup() override;
    void UpdateInput() override;
    void DrawMain() override;
    void OnOpen() override {}
    void BuildItems() override;
    void BindLines() override;

    // The next of the three orders, applied at the list's next update.
    void CycleSort();
    void SetSortMode(std::int32_t mode);
    // The order labels, the sort hint in its bar and the medal columns' numbers.
    void DrawHeader();

    std::int32_t sortMode = kByNumber;
    float position[2] = {208.0f, 100.0f};
    CPrimStretch9 frame;
    CPrimStretch3 rowDividers[5];
    CCommendationMonsterPlate plates[kRows];
    CPrimSprt columnLines[7];
    CPrimStretch3 hintBar;
    CPrimSprt hintGlyphs[90];
    CPrimSprt firstLabel[63];
    CPrimSprt secondLabel[54];
    // The hundreds of defeats each medal stands for, over the medal columns.
    CPrimSprt headerDigits[5][3];
};

// Whether the report lists memo entry `memo`: a shown entry of a known monster with
// defeats.
bool IsCommendationReportEntry(std::int32_t memo);
