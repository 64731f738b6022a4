#pragma once
// The camp's church: the keeper saves the adventure into a slot (and may then end the
// game), sells and takes out cure stones, forgets a character's learned skills for gold
// and gives advice, one conversation state at a time. The camp can also open it for a
// visit it was asked for, which skips the entry steps and only speaks a few lines.
#include "game/ui/menu/CureStoneBoard.h"
#include "game/ui/menu/CureStoneMenu.h"
#include "game/ui/menu/DiarySlotWnd.h"
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/menu/SkillCharaSelect.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/window/MenuWindow.h"
#include "game/ui/window/ShopOperateWnd.h"

#include <cstdint>

// The church's four services; the cure stones only while the church option is open.
class CMenuChurchTop : public CMenuWindow {
public:
    CMenuChurchTop() : CMenuWindow(32, 11) {}
    void Setup() override;
    void OnOpen() override;
    void BuildItems() override;
    void BindLines() override {}
    const char* GetItemText(const MenuValueRecord* record) override;
    const char* GetHelpText(const MenuValueRecord* record) override;
    bool IsItemSelectable(const MenuValueRecord* record) override;
};

class CUIShopModuleChurch : public CUIShopModuleBase {
public:
    static constexpr std::int32_t kRequestedVisitState = 79;
    static constexpr std::int32_t kOutcomeState = 82;
    static constexpr std::int32_t kFadeFrames = 120;
    static constexpr std::int32_t kSaveFrames = 60;
    static constexpr std::uint32_t kChurchOptionFlag = 7;
    static constexpr std::uint32_t kChurchIntroBit = 1u << 0;
    static constexpr std::uint32_t kStoneIntroBit = 1u << 1;
    static constexpr std::uint64_t kSceneExitFlag = 0x400;
    static constexpr std::int32_t kEndGameResult = 5;
    // The church's place among the camp shop's counters.
    static constexpr std::int32_t kChurchCounter = 2;

    // Binds the church to its camp shop and sets up, once, each of its windows that the
    // last Term put away.
    void Init(CUICampShop* shop);
    void Term();

    void Step() override;
    void OnEnterState() override;
    void OnLeaveState() override;
    void Draw(std::int32_t argument) override;
    void DrawFront() override;
    void ShowStateMessage() override;
    void OnYesNoDecided(bool yes) override;

    // Called right after Start for a visit the camp was asked for, so the entry state
    // never runs: kind 0 the requested visit, 1 and 2 the visit after a battle without
    // and with its outcome flag; any other kind changes nothing.
    void BeginRequestedVisit(std::int32_t kind);

    // The decide reports of the church's own windows (-1: nothing chosen), acted on by
    // the current state.
    static void OnWindowDecided(void* context, std::int32_t value);
    static void OnSlotWindowDecided(void* context, std::int32_t value);

    // The highest of stones 1-3 on sale and never shown: its state (97, 99, 101), or -1.
    std::int32_t FindStoneToAnnounce() const;
    void MarkStoneAnnounced(std::int32_t stoneId);
    void MarkAvailableStonesKnown();
    // The gold a reset of the chosen character costs, in 64 bits.
    std::int64_t ResetPrice() const;

    CMenuChurchTop topMenu;
    CUIDiarySlotWnd slotWindow;
    std::int32_t slotResult = -1;
    std::int32_t slotToSave = -1;
    CUIShopOperateWnd stoneAction;
    CChurchStoneBoard stoneBoard;
    CMenuCureStone stoneList;
    std::int32_t chosenStone = -1;
    std::int32_t chosenBoardSlot = -1;
    CMenuSkillCharaSelect characterSelect;
    CUIShopOperateWnd advice;
    CPrimSprt fadeSprite;
    std::int32_t fadeCounter = -1;
    std::uint8_t saved = 0;
    std::uint8_t outcome = 0;
    std::int32_t skillPoints = 0;
    std::uint8_t stoneJingle = 0;
    std::uint8_t requestedVisit = 0;
    std::int32_t saveTimer = 0;
    // The keeper, who speaks the church's lines (-1: nobody), named by the camp.
    std::int32_t speaker = -1;
    // The character chosen for a reset.
    std::int32_t chosenCharacter = -1;

private:
    void ShowLine(std::uint32_t row, bool prompt);
    void StepSaving();
    void StepEndingGame();
    void FinishRequestedVisit();
    void OpenWindows();
    void DecideTopMenu(std::int32_t service);
    void DecideStone(std::int32_t value);
    void DecideCharacter(std::int32_t value);
    void ReadSlotResult();
    void MoveGoldPanel(float x, float y);
    void ShowGold();

    bool m_slotReported = false;
    // The working data could not be copied into the slot, so no save was started.
    bool m_copyFailed = false;
};
