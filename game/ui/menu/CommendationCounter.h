#pragma once
// The camp's commendation counter. The clerk hands out two kinds of medal: monster
// commendations, one rank per 100 defeats of a monster-memo entry up to rank 5, each
// new rank a medal, through the report; and achievement commendations, claimed on the
// board for each earned achievement's reward. A first visit gets an explanation, and
// a menu entry repeats it.
#include "game/ui/menu/CommendationReport.h"
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/menu/TrophyEditWnd.h"
#include "game/ui/window/ShopOperateWnd.h"

#include <cstdint>

class CUIShopModuleCommendation : public CUIShopModuleBase {
public:
    static constexpr std::uint32_t kCounterOpenFlag = 4;
    static constexpr std::uint32_t kVisitedBit = 1u << 5;
    static constexpr std::uint32_t kSheetPriority = 32;
    static constexpr std::int32_t kAllClaimed = 49;
    static constexpr std::uint32_t kCelebrationMusic = 51;
    static constexpr std::int32_t kCelebrationMotion = 540;

    void Init(CUICampShop* shop);
    void Term();
    void Step() override;
    void OnEnterState() override;
    void ShowStateMessage() override;

    // The three windows' answers (a decide or a cancel).
    static void OnWindowNotified(void* context);
    // The defeats the chosen memo entry still needs for its next rank (the defeats
    // counted up to 500).
    std::int32_t DefeatsStillNeeded() const;
    // The clerk's line of a text row with the chosen monster's or trophy's name and the
    // row's numbers.
    void ComposeLine(std::uint32_t row, char* text, std::uint32_t size) const;

    CUIShopOperateWnd mainMenu;
    CMenuCommendationReport report;
    CUITrophyEditWnd board;
    CUIShopOperateWnd explanationMenu;
    std::int32_t monsterId = -1;
    std::uint32_t memoEntry = 0;
    std::uint32_t medalsGained = 0;
    std::uint32_t claimedTrophies = 0;
    std::int32_t claimedTrophy = -1;
    std::int32_t leaveCountdown = 0;
    // The clerk, who speaks every line (-1: nobody), and the clerk's unit, who
    // celebrates the last claim (536: none).
    std::int32_t speaker = -1;
    std::uint32_t keeperUnit = 536;

private:
    void ShowLine(std::uint32_t row);
    void ArrangeWindows();
    void OnMainMenu(std::int32_t item);
    void OnReportDone();
    void TakeBoardResult();
    void ReleaseSheets();
};

// The commendation sheet and monster icon sheet C, loaded by the counter's back-read
// job when absent.
void LoadCommendationTextures();
// Any memo entry 0..127 whose earned rank is above its claimed rank.
bool HasNewMonsterCommendation();
