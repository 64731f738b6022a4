#pragma once
// The window of the battle result's four pages: 0 each party member's experience, 1
// their skill points, 2 the gold, 3 the things obtained. Its owner builds the record
// once, then turns the pages; each turn slides the old background out and the new
// page in over 30 units of frame step. Only page 3 takes input, to scroll.
#include "game/ui/menu/BattleResult.h"
#include "game/ui/plate/CharaPlates.h"
#include "game/ui/plate/ItemPlates.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimControl.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuBtlResult : public CMenuWindow {
public:
    static constexpr std::uint32_t kPages = 4;
    static constexpr std::uint32_t kRows = 9;
    static constexpr std::uint32_t kColumnGlyphs = 36;
    static constexpr std::int32_t kTransitionLength = 30;
    // The list's visible rows on the page of things obtained.
    static constexpr std::int32_t kVisibleGoodsRows = 8;

    CMenuBtlResult() : CMenuWindow(S_BATTLE_RESULT::kEntries, kRows) {}
    void Setup() override;
    void UpdateMain() override;
    void DrawMain() override;
    void BuildItems() override;
    void BindLines() override;
    // The pages are confirmed by the owner: the list's own decide and cancel do nothing.
    void OnDecide() override {}
    void OnCancel() override {}

    // The record from the current game data's world progress.
    void SetResultData() { BuildBattleResult(m_result); }
    // The page, its layout, and the transition restarted; the owner rebuilds the list.
    void SetPage(std::uint32_t page);
    void ApplyPageLayout();

    // The plates' value sources (the context is the menu).
    static void GetCharaRow(void* context, std::int32_t* gain, std::int32_t* total, std::int32_t* oldLevel,
                            std::int32_t* newLevel, std::uint32_t characterIndex);
    static void GetGoldGained(void* context, std::int32_t* gain);
    static void GetGoodsRow(ItemRef* item, std::int32_t* gain, std::int32_t* held, void* context, const void* data);

    void LockList();

    float m_pos[2] = {450.0f, 132.0f};
    CPrimSprt m_background;
    CPrimSprt m_header;
    CPrimStretch3 m_bar;
    CGoodsResultPlate m_goodsPlates[kRows];
    CCharaResultPlate m_charaPlates[kRows];
    CGoldResultPlate m_goldPlates[kRows];
    CPrimSprt m_columnText[kColumnGlyphs];
    CPrimVSTrans2D m_transIn[2];
    std::int32_t m_transTimer = -1;
    CPrimSprt m_outgoing;
    CPrimVSTrans2D m_transOut[2];
    std::uint32_t m_page = 0;
    S_BATTLE_RESULT m_result{};
};
