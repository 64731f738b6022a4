#pragma once
// The pause screen of the battle scene, which is also the scene of the camp and the
// towns: the command list with its notes and gold, one sub-menu at a time built in
// place in one buffer, and the retreat and quit questions. Its list storage for the
// sub-menus is two blocks it keeps from its creation to its end, so that opening and
// closing sub-menus any number of times allocates nothing and uses up no pool.
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/UIWindow.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/PauseMenu.h"
#include "game/ui/menu/PauseNotePanels.h"
#include "game/ui/window/MenuValuePool.h"

#include <cstddef>
#include <cstdint>

class CFrame;
class CMenuWindow;
class CPartWindow;

class CInfoMenuWin : public CUIWindow {
public:
    // Battle flags that close the pause screen at once (bits 8, 10, 18, 22, 23, 24, 39
    // and 42); with bit 8 the pads stay locked.
    static constexpr std::uint64_t kForcedCloseMask = 0x48001C40500ull;
    static constexpr std::uint64_t kPadsStayLockedFlag = 0x100ull;
    // Set in the environment's set mask when the retreat is confirmed.
    static constexpr std::uint64_t kRetreatRequestFlag = 0x8000000000ull;
    static constexpr std::uint32_t kReservedSlots = 2048;
    // The pause menu's and the two questions' own lists.
    static constexpr std::uint32_t kOwnSlots = 64;
    enum Dialog : std::int32_t {
        kNoDialog = -1,
        kRetreatAsked = 0,
        kRetreatAnswering = 1,
        kRetreatRefused = 2,
        kRetreatConfirmed = 3,
        kQuitAsked = 4,
        kQuitAnswering = 5,
        kQuitConfirmed = 6,
    };
    // The sub-menu references, in their order.
    enum SubMenu : std::uint32_t {
        kSystemMenu = 0,
        kStatusMenu = 1,
        kEquipmentMenu = 2,
        kCollectionMenu = 3,
        kSpoilsMenu = 4,
        kBagMenu = 5,
        kBattleInfoMenu = 6,
        kActionMenu = 7,
        kSubMenus = 8,
    };
    static constexpr std::uint32_t kRetreatNotice = 2911;
    static constexpr std::uint32_t kRetreatQuestion = 3040;
    static constexpr std::uint32_t kQuitQuestionRow = 16;

    static void Create();
    static void Destroy();
    static CInfoMenuWin* GetInstance();
    // frame null: the running screen. True when the screen already holds the window.
    static bool Attach(CFrame* frame);
    static void Detach(CFrame* frame);
    static bool IsOpen();
    static void OpenMenu();
    // Every battle tick: a flag of the forced-close mask closes the whole pause screen.
    static void TickBattle();

    explicit CInfoMenuWin(std::uint8_t sceneMode);
    ~CInfoMenuWin() override;
    CInfoMenuWin(const CInfoMenuWin&) = delete;
    CInfoMenuWin& operator=(const CInfoMenuWin&) = delete;

    void Update() override;
    void Draw() override;
    bool IsBusy() override;
    void UpdateInput() override;
    bool IsSame(const CUIWindow* other) const override;

    // The pause menu's decide: the sub-menu or question of the entry code.
    void OpenSubMenu(std::int32_t value);
    void CloseSubMenus();
    void CloseAtOnce();
    void Show();

    CMenuWindow* GetSubMenu(SubMenu kind) const { return kind < kSubMenus ? m_subMenus[kind] : nullptr; }
    // Null once the current sub-menu has closed (it is destroyed at the next step).
    CMenuWindow* GetCurrentSubMenu() const { return m_closePending ? nullptr : m_current; }
    bool HasSubMenuBuffer() const { return m_buffer != nullptr; }
    std::uint32_t GetReservedElementsUsed() const { return m_elementBlock.used; }
    std::uint32_t GetReservedRecordsUsed() const { return m_recordBlock.used; }
    std::int32_t GetDialogState() const { return m_dialog; }
    std::int32_t GetCursorValue() const { return m_cursorValue; }
    std::uint32_t GetClosedState() const { return m_closedState; }
    bool IsActive() const { return m_active; }
    bool IsOpenByte() const { return m_open; }

    CMenuBtlPause pauseMenu;
    SPauseGoldPanel goldPanel;
    CUIProgressNotePanel progressNote;
    CUIBattleNotePanel battleNote;
    CTalkWindow talkWindow;
    CUITalkYesNoWnd retreatYesNo;
    CUITalkYesNoWnd quitYesNo;

private:
    void Prepare();
    void Bind();
    void Teardown();
    void CloseByCancel();
    void OnSubMenuClosed();
    void OnRetreatAnswer();
    void OnQuitAnswer();
    void Answered(CUITalkYesNoWnd& window, bool yes, std::int32_t yesState);
    void AskRetreat();
    void AskQuit();
    void ShowQuestion(const char* text, bool prompt);
    void StepDialog();
    void OpenQuestion(CUITalkYesNoWnd& window, std::int32_t nextState);
    void ForceClose();
    void Focus(bool take);
    // The window's own or reserved stretch routed while a set-up takes list storage.
    void SetUpInOwnStorage(CPartWindow& menu);
    CMenuWindow* ConstructSubMenu(std::int32_t value);
    static bool IsRetreatRefused();

    bool m_active = false;
    std::int32_t m_cursorValue = 0;
    std::uint32_t m_closedState = 0;
    CMenuWindow* m_subMenus[kSubMenus] = {};
    void* m_buffer = nullptr;
    CMenuWindow* m_current = nullptr;
    bool m_closePending = false;
    std::int32_t m_currentValue = -1;
    std::int32_t m_dialog = kNoDialog;
    bool m_open = false;
    // The two reserved blocks and the window's own small ones.
    CListElement* m_elements = nullptr;
    MenuValueRecord* m_records = nullptr;
    SListElementSubPool m_elementBlock;
    SMenuValueSubPool m_recordBlock;
    CListElement m_ownElements[kOwnSlots];
    MenuValueRecord m_ownRecords[kOwnSlots] = {};
    SListElementSubPool m_ownElementBlock;
    SMenuValueSubPool m_ownRecordBlock;
};

// The sub-menu buffer's size and alignment: those of the largest sub-menu class.
std::size_t InfoMenuSubMenuBytes();
std::size_t InfoMenuSubMenuAlignment();
// Whether the actor of the player's unit is in action kind 4, 5 or 12 (where the
// retreat may be asked); the actor layer installs the answer. Null: it is.
using RetreatActionKindQuery = bool (*)(std::int32_t actorId);
void SetRetreatActionKindQuery(RetreatActionKindQuery query);
