#pragma once
// What the camp shows first after a battle of a main scenario: the four pages of the
// battle result menu, each confirmed with decide or cancel, then a message when a bag
// holds more than its limit. One program-wide controller in the system heap, made on
// first use and freed by the program's teardown (its window's destructor asks the
// program object for the running screen, so it must go before that object does).
// The camp steps and draws it in its mode 12; the controller owns the menu's update,
// input and draw, so the running screen skips the menu.
#include "game/ui/menu/BattleResultMenu.h"

#include <cstdint>

class CTalkWindow;

class CUIBattleResultCtrl {
public:
    enum State : std::int32_t {
        kNone = -1,
        kFirstSound = 0,
        kExpPage = 1,
        kSkillPage = 2,
        kGoldPage = 3,
        kGoodsPage = 4,
        kBagMessage = 5,
        kPass = 6,
        kDone = 7,
        kLoading = 8,
        kCleanUp = 9,
    };
    static constexpr std::uint32_t kSheetPriority = 32;
    static constexpr std::uint32_t kHelpGuideKind = 14; // game text 4317 alone
    static constexpr std::uint32_t kBagMessageText = 3115;
    static constexpr std::int32_t kNormalEnd = 3;

    // The controller, made on the first call; null only when the system heap has no room.
    static CUIBattleResultCtrl* Instance();
    // The controller when it was made, without making it.
    static CUIBattleResultCtrl* Get();
    // The teardown's end of it; nothing when it was never made.
    static void Destroy();

    void Reset();
    // Only after a main scenario (the environment's scenario is no side scenario).
    void Start(bool shortResult);
    void Update();
    void ForwardInput();
    void Draw();
    void End();
    void Finish();
    bool IsDone() const;
    // The camp's message window, which the bag message speaks through (null: none).
    void SetMessageWindow(CTalkWindow* window) { messageWindow = window; }

    std::int32_t state = kNone;
    std::int32_t requestedState = kNone;
    std::uint8_t active = 0;
    std::uint8_t finished = 0;
    std::uint8_t shortResult = 0;
    CMenuBtlResult menu;
    bool menuShown = false;
    // The sheet read at once on entering the loading state (a run of fixed steps).
    bool sheetRead = false;
    std::int32_t result = 0;
    CTalkWindow* messageWindow = nullptr;

private:
    CUIBattleResultCtrl();
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);

    void ApplyStateChange();
    void RunState();
    void CheckBags();
    void HideMenu();
};

// The back-read job that loads the battle result sheet into its program-wide slot.
void LoadBattleResultSheet();
