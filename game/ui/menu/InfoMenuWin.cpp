/*
 * Drives the pause screen from one heap-held window that Create allocates and Attach prepares and
 * adds to a frame. OpenMenu shows the command list, and its decide callback lands in OpenSubMenu,
 * which either builds a sub-menu in the shared buffer or starts a question. A question then moves
 * on through m_dialog as Update steps it. A cancelled sub-menu ends in two stages: OnSubMenuClosed
 * marks it and CloseSubMenus destroys it later. List storage is lent by swapping pool blocks
 * around each set-up, so each exchange needs its reverse.
 */
#include "game/ui/menu/InfoMenuWin.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/SystemText.h"
#include "game/main/Main.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/menu/BattleActionMenu.h"
#include "game/ui/menu/BattleInfoMenu.h"
#include "game/ui/menu/BattleSpoilsMenu.h"
#include "game/ui/menu/CharaEquipMenu.h"
#include "game/ui/menu/CharaStatusMenu.h"
#include "game/ui/menu/Collection.h"
#include "game/ui/menu/ManualMenu.h"
#include "game/ui/menu/PauseBag.h"
#include "game/ui/menu/SystemMenu.h"
#include "game/ui/plate/PlateCommon.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"
#include "source/system/SystemHeap.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace {

CInfoMenuWin* g_instance = nullptr;
// Atomic, so the query can be installed while another thread reads it. IsRetreatRefused loads it
// once and tests that copy, so a change between the test and the call does no harm.
std::atomic<RetreatActionKindQuery> g_actionKindQuery{nullptr};

// Every class the buffer may hold; it is sized and aligned for the largest.
constexpr std::size_t kSubMenuBytes =
    std::max({sizeof(CMenuConfigMain), sizeof(CMenuCharaStatus), sizeof(CMenuCharaEquip), sizeof(CMenuCollection),
              sizeof(CMenuBtlBag), sizeof(CMenuPauseBag), sizeof(CMenuBtlInfo), sizeof(CMenuBtlAction)});
constexpr std::size_t kSubMenuAlignment =
    std::max({alignof(CMenuConfigMain), alignof(CMenuCharaStatus), alignof(CMenuCharaEquip), alignof(CMenuCollection),
              alignof(CMenuBtlBag), alignof(CMenuPauseBag), alignof(CMenuBtlInfo), alignof(CMenuBtlAction),
              std::size_t{16}});
// The manual's chapter and page menus live inside the system menu, so inside the buffer.
static_assert(sizeof(CMenuConfigMain) >= sizeof(CMenuManualMain) && sizeof(CMenuManualMain) >= sizeof(CMenuManualSub),
              "the manual's menus are held by the system menu");
static_assert(kSubMenuBytes >= sizeof(CMenuCharaStatus) && kSubMenuBytes >= sizeof(CMenuCollection) &&
                  kSubMenuBytes >= sizeof(CMenuConfigMain) && kSubMenuBytes >= sizeof(CMenuBtlAction),
              "the sub-menu buffer holds every sub-menu");
static_assert(kSubMenuAlignment % alignof(CMenuCharaStatus) == 0 && kSubMenuAlignment % alignof(CMenuBtlBag) == 0,
              "the sub-menu buffer is aligned for every sub-menu");

// Upper bounds that IsRetreatRefused checks before it uses a unit slot or an actor id.
constexpr std::uint32_t kArmySlots = 536;
constexpr std::int32_t kActorSlots = 316;

// The cast back from void* is valid only if the context was passed as a CInfoMenuWin pointer, so
// register callbacks with this window's own this and not with a pointer to a base or a member.
CInfoMenuWin* WindowOf(void* context) { return static_cast<CInfoMenuWin*>(context); }

void EnablePads(bool on) {
    if (CPadManager* pads = CPadManager::Instance()) {
        pads->SetActionMapEnabled(on ? 1 : 0);
        pads->SetGameStickEnabled(on ? 1 : 0);
    }
}

// Whatever is neither closed nor not set up counts as shown, so a window that is still on its way
// in or out is included.
bool IsShownState(const CPartWindow& window) {
    return window.state != CPartWindow::kClosed && window.state != CPartWindow::kNotSetUp;
}

} // namespace

std::size_t InfoMenuSubMenuBytes() { return kSubMenuBytes; }
std::size_t InfoMenuSubMenuAlignment() { return kSubMenuAlignment; }

void SetRetreatActionKindQuery(RetreatActionKindQuery query) { g_actionKindQuery.store(query); }

// --- the instance ------------------------------------------------------------------

void CInfoMenuWin::Create() {
    if (g_instance != nullptr) return;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Mode 1, logged as camp, needs an environment whose setup word is 0. Without an environment
    // the mode falls back to 0, logged as battle.
    const std::uint8_t mode = env != nullptr && env->GetScenarioSetupWord() == 0 ? 1 : 0;
    void* memory = SystemHeapAllocAligned(16, sizeof(CInfoMenuWin));
    // A failed allocation leaves the instance null, and the static entry points test for that
    // before they touch the window.
    if (memory == nullptr) return;
    g_instance = ::new (memory) CInfoMenuWin(mode);
}

void CInfoMenuWin::Destroy() {
    if (g_instance == nullptr) return;
    // The object was made with placement new, so its destructor is called by hand before the
    // memory goes back to the heap.
    g_instance->~CInfoMenuWin();
    SystemHeapFree(g_instance);
    g_instance = nullptr;
}

CInfoMenuWin* CInfoMenuWin::GetInstance() { return g_instance; }

CInfoMenuWin::CInfoMenuWin(std::uint8_t sceneMode) : pauseMenu(sceneMode) {
    talkWindow.Reset();
    m_buffer = SystemHeapAllocAligned(static_cast<std::uint32_t>(kSubMenuAlignment), kSubMenuBytes);
    // The reserved blocks are the window's own, taken once here: the screen's pools
    // may be replaced under it (the camp installs its own while the scene runs).
    void* elements = SystemHeapAllocAligned(16, sizeof(CListElement) * kReservedSlots);
    if (elements != nullptr) m_elements = ::new (elements) CListElement[kReservedSlots];
    void* records = SystemHeapAllocAligned(16, sizeof(MenuValueRecord) * kReservedSlots);
    if (records != nullptr) m_records = ::new (records) MenuValueRecord[kReservedSlots];
    // A block whose allocation failed gets a capacity of 0, so its size agrees with its null
    // array. The window itself still comes up; a missing sub-menu buffer is caught in
    // ConstructSubMenu.
    m_elementBlock = SListElementSubPool{m_elements, m_elements != nullptr ? kReservedSlots : 0, 0, true};
    m_recordBlock = SMenuValueSubPool{m_records, m_records != nullptr ? kReservedSlots : 0, 0, true};
    m_ownElementBlock = SListElementSubPool{m_ownElements, kOwnSlots, 0, true};
    m_ownRecordBlock = SMenuValueSubPool{m_ownRecords, kOwnSlots, 0, true};
}

CInfoMenuWin::~CInfoMenuWin() {
    if (m_open) CloseAtOnce();
    // Has to come before the frees below: it clears the list of a sub-menu that still lives in
    // m_buffer and runs its destructor, and that list can use the reserved elements.
    Teardown();
    if (m_elements != nullptr) {
        for (std::uint32_t i = 0; i < kReservedSlots; ++i) m_elements[i].~CListElement();
        SystemHeapFree(m_elements);
    }
    if (m_records != nullptr) SystemHeapFree(m_records);
    if (m_buffer != nullptr) SystemHeapFree(m_buffer);
}

bool CInfoMenuWin::Attach(CFrame* frame) {
    CInfoMenuWin* self = g_instance;
    if (self == nullptr) return false;
    if (frame == nullptr) frame = RunningFrame();
    const UIWindowFrameOps* ops = FrameOps();
    // A window the frame already holds is left alone, because Prepare would reset its dialog,
    // notes and sub-menu references while they are in use.
    if (frame != nullptr && ops != nullptr && ops->hasWindow(frame, self)) return true;
    self->Prepare();
    // With no frame or no frame operations the window is still prepared, and the call still
    // returns true.
    if (frame != nullptr && ops != nullptr) ops->addWindow(frame, self);
    return true;
}

void CInfoMenuWin::Detach(CFrame* frame) {
    if (CInfoMenuWin* self = g_instance) {
        // CloseAtOnce deals with the visible state first. Teardown then destroys the sub-menu and
        // terminates the windows, after this one has left the frame.
        if (self->m_open) self->CloseAtOnce();
        if (frame == nullptr) frame = RunningFrame();
        const UIWindowFrameOps* ops = FrameOps();
        if (frame != nullptr && ops != nullptr && ops->hasWindow(frame, self)) ops->removeWindow(frame, self);
        self->Teardown();
    }
    // Stands outside the instance test, so the pads come back even when there is no window.
    EnablePads(true);
}

bool CInfoMenuWin::IsOpen() { return g_instance != nullptr && g_instance->m_open; }

void CInfoMenuWin::OpenMenu() {
    CInfoMenuWin* self = g_instance;
    if (self == nullptr) return;
    // Runs even if the screen is already open: it sets the pause menu up where needed and renews
    // its callbacks. The two yes/no windows are set up by Prepare alone.
    self->Bind();
    if (self->m_open) return;
    self->Show();
    EnablePads(false);
}

void CInfoMenuWin::TickBattle() {
    CInfoMenuWin* self = g_instance;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (self == nullptr || !self->m_open || env == nullptr) return;
    const std::uint64_t flags = env->GetFlags();
    // Flags of 0x400 close the screen and give the pads back. Flags of 0x500 close it too, but bit
    // 8 then keeps the pads locked.
    if ((flags & kForcedCloseMask) == 0) return;
    self->ForceClose();
    if ((flags & kPadsStayLockedFlag) == 0) EnablePads(true);
}

// --- set-up and teardown -------------------------------------------------------------

void CInfoMenuWin::SetUpInOwnStorage(CPartWindow& menu) {
    // Each exchange installs a block and returns the one that was active. Swapping back at the end
    // returns the window's own block with its used count moved on, and storing that keeps the next
    // set-up from being given the same slots.
    const SListElementSubPool elements = ExchangeListElementSubPool(m_ownElementBlock);
    const SMenuValueSubPool records = ExchangeMenuValueSubPool(m_ownRecordBlock);
    menu.Initialize();
    m_ownElementBlock = ExchangeListElementSubPool(elements);
    m_ownRecordBlock = ExchangeMenuValueSubPool(records);
}

void CInfoMenuWin::Bind() {
    // The rewind makes the small blocks start from slot 0 again. Prepare therefore calls Bind
    // before it sets up the questions; in the other order the pause menu would be given slots the
    // questions already hold.
    if (pauseMenu.state == CPartWindow::kNotSetUp) {
        // The pause menu and the two questions share the window's own small stretch.
        m_ownElementBlock.used = 0;
        m_ownRecordBlock.used = 0;
        SetUpInOwnStorage(pauseMenu);
    }
    pauseMenu.SetDecideCallback(this, [](void* c, std::int32_t value) { WindowOf(c)->OpenSubMenu(value); });
    pauseMenu.SetCancelCallback(this, [](void* c, std::int32_t) { WindowOf(c)->CloseByCancel(); });
    // The pause menu gets pointers only; the panels remain members of this window.
    pauseMenu.goldPanel = &goldPanel;
    pauseMenu.progressNote = &progressNote;
    pauseMenu.battleNote = &battleNote;
}

void CInfoMenuWin::Prepare() {
    Bind();
    // The references are dropped without destroying anything, so an earlier sub-menu must already
    // have gone through CloseSubMenus. Detach sees to that by way of Teardown.
    for (CMenuWindow*& menu : m_subMenus) menu = nullptr;
    goldPanel.position[0] = 1456.0f;
    goldPanel.position[1] = 32.0f;
    goldPanel.gold = 0;
    progressNote.Reset();
    battleNote.Reset();
    m_dialog = kNoDialog;
    talkWindow.Reset();
    for (CUITalkYesNoWnd* window : {&retreatYesNo, &quitYesNo}) {
        if (window->state == CPartWindow::kNotSetUp) {
            // No owner pair is kept from an earlier user: the answers come through notify.
            window->Teardown();
            SetUpInOwnStorage(*window);
        }
        // The window runs them itself, after the message.
        window->SetFrameSkip(true);
    }
    // Set again on each Prepare, since Teardown clears both notifies.
    retreatYesNo.SetNotify(this, [](void* c) { WindowOf(c)->OnRetreatAnswer(); });
    quitYesNo.SetNotify(this, [](void* c) { WindowOf(c)->OnQuitAnswer(); });
    m_cursorValue = 0;
    m_current = nullptr;
    m_open = false;
}

void CInfoMenuWin::Teardown() {
    for (CUITalkYesNoWnd* window : {&retreatYesNo, &quitYesNo}) {
        // The qualified names call exactly these base versions and bypass any override in the
        // yes/no window.
        if (window->CUIWindow::IsRegistered()) window->CUIOperateWnd::Open(false, true);
        // The notify goes before Terminate, so ending the window cannot report an answer to a
        // screen that is being taken down.
        window->SetNotify(nullptr, nullptr);
        window->Terminate();
    }
    if (m_current != nullptr) {
        m_current->SetInputFocus(false);
        m_current->Open(false, true);
    }
    // Destroys the sub-menu only after it has lost the focus and been closed above.
    CloseSubMenus();
    if (pauseMenu.CUIWindow::IsRegistered()) pauseMenu.Open(false, true);
    pauseMenu.list.Clear();
    pauseMenu.Terminate();
    m_open = false;
}

// --- opening and closing ---------------------------------------------------------------

void CInfoMenuWin::Focus(bool take) {
    // True while the command list has the input; a sub-menu or a question turns it off.
    m_active = take;
    // The frame's input goes to the focus window: the pause menu takes it for the window.
    if (take) pauseMenu.SetInputFocus(true);
    else if (pauseMenu.HasInputFocus()) pauseMenu.SetInputFocus(false);
}

void CInfoMenuWin::Show() {
    m_open = true;
    m_current = nullptr;
    // A pause menu that is already registered in a running frame is not opened a second time.
    if (RunningFrame() == nullptr || !pauseMenu.CUIWindow::IsRegistered()) pauseMenu.Open(true, false);
    const CGameSaveData* save = GetCurrentGameData();
    // The panel's amount is capped, so 1234567 gold shows as 999999. Without save data it shows 0.
    goldPanel.gold = save != nullptr ? std::min<std::uint32_t>(save->GetGold(), 999999u) : 0;
    progressNote.Set(save != nullptr ? save->descriptionIndex : CUIProgressNotePanel::kNone);
    const CBattleEnv* env = CBattleEnv::GetInstance();
    battleNote.Set(env != nullptr ? static_cast<std::uint32_t>(env->GetScenarioId()) : CUIBattleNotePanel::kNone);
    Focus(true);
    m_closedState = 0;
    LogPrintf(GetLog(), "Pause Screen : opened (%s)\n", pauseMenu.sceneMode != 0 ? "camp" : "battle");
}

// Does not touch the pads: Detach and TickBattle decide about them once this has returned.
void CInfoMenuWin::CloseAtOnce() {
    // Closed in any state, so that a pause menu still opening goes too.
    if (IsShownState(pauseMenu)) pauseMenu.Open(false, true);
    m_open = false;
    Focus(false);
    m_closedState = 1;
    // The sub-menu is closed here but not destroyed, and m_current goes on pointing at it until
    // CloseSubMenus runs. On the ForceClose path that has already happened, so this branch is
    // skipped.
    if (m_current != nullptr) {
        m_current->OnClose();
        m_current->state = CPartWindow::kClosed;
        m_current->transitionKind = -1;
        m_current->transitionCounter = m_current->transitionLength = 8;
        if (m_current->HasInputFocus()) m_current->SetInputFocus(false);
        // Out of the screen's slots, so no closed sub-menu is stepped or drawn.
        if (m_current->CUIWindow::IsRegistered()) m_current->Open(false, true);
    }
    ApplySoundVolumeSettings();
}

void CInfoMenuWin::ForceClose() {
    // The sub-menu goes first (out of the screen and destroyed in place), then the
    // questions and the message, then the pause menu whatever its state.
    if (m_current != nullptr) {
        if (m_current->HasInputFocus()) m_current->SetInputFocus(false);
        if (m_current->CUIWindow::IsRegistered()) m_current->Open(false, true);
    }
    // Leaves m_current null, so that CloseAtOnce below has only the pause menu and the window's
    // own state to handle.
    CloseSubMenus();
    for (CUITalkYesNoWnd* window : {&retreatYesNo, &quitYesNo}) {
        if (window->HasInputFocus()) window->CUIWindow::SetInputFocus(false);
        if (IsShownState(*window) || window->CUIWindow::IsRegistered()) window->CUIOperateWnd::Open(false, true);
    }
    talkWindow.Reset();
    // This also drops a confirmed retreat or quit that was still waiting for its message to close,
    // so its request is not sent.
    m_dialog = kNoDialog;
    CloseAtOnce();
    LogPrintf(GetLog(), "Pause Screen : closed at once\n");
}

void CInfoMenuWin::CloseByCancel() {
    if (IsShownState(pauseMenu)) pauseMenu.Open(false, true);
    m_open = false;
    Focus(false);
    m_closedState = 1;
    // The cancel comes straight from the pause menu's callback, so the pads locked by OpenMenu are
    // released here.
    EnablePads(true);
    LogPrintf(GetLog(), "Pause Screen : closed by cancel\n");
}

CMenuWindow* CInfoMenuWin::ConstructSubMenu(std::int32_t value) {
    // Each case builds its object over the same memory, so the previous sub-menu must be destroyed
    // before this is called. The object is also entered in m_subMenus, which is where
    // CloseSubMenus finds it.
    if (m_buffer == nullptr) return nullptr;
    switch (value) {
    case CMenuBtlPause::kSpoils: return m_subMenus[kSpoilsMenu] = ::new (m_buffer) CMenuBtlBag;
    case CMenuBtlPause::kStatus: return m_subMenus[kStatusMenu] = ::new (m_buffer) CMenuCharaStatus;
    case CMenuBtlPause::kCollection: return m_subMenus[kCollectionMenu] = ::new (m_buffer) CMenuCollection;
    case CMenuBtlPause::kSystem: {
        auto* system = ::new (m_buffer) CMenuConfigMain;
        // Borrowed, not owned: it is the same message window the retreat and quit questions use,
        // and this window's Update steps it.
        system->messageWindow = &talkWindow;
        return m_subMenus[kSystemMenu] = system;
    }
    case CMenuBtlPause::kBag: return m_subMenus[kBagMenu] = ::new (m_buffer) CMenuPauseBag;
    case CMenuBtlPause::kEquipment: return m_subMenus[kEquipmentMenu] = ::new (m_buffer) CMenuCharaEquip;
    case CMenuBtlPause::kActions: return m_subMenus[kActionMenu] = ::new (m_buffer) CMenuBtlAction;
    case CMenuBtlPause::kBattleInfo: return m_subMenus[kBattleInfoMenu] = ::new (m_buffer) CMenuBtlInfo;
    // Retreat and quit have no class of their own and end up here; OpenSubMenu takes the null as
    // its cue to ask the question.
    default: return nullptr;
    }
}

void CInfoMenuWin::OpenSubMenu(std::int32_t value) {
    // A cancelled sub-menu may still occupy the buffer. It has to be destroyed before another is
    // built over it, and the test below would otherwise drop this decide.
    if (m_closePending) CloseSubMenus();
    // One sub-menu at a time: a second decide while one is up is dropped.
    if (m_current != nullptr) return;
    // Built and set up with the reserved blocks routed: some sub-menus set up windows
    // of their own already while they are constructed.
    const SListElementSubPool elements = ExchangeListElementSubPool(m_elementBlock);
    const SMenuValueSubPool records = ExchangeMenuValueSubPool(m_recordBlock);
    m_current = ConstructSubMenu(value);
    if (m_current != nullptr && m_current->state == CPartWindow::kNotSetUp) m_current->Initialize();
    // Done before the early return, so the previous pools are back in place even if nothing was
    // built. The stored blocks keep the used counts until CloseSubMenus rewinds them.
    m_elementBlock = ExchangeListElementSubPool(elements);
    m_recordBlock = ExchangeMenuValueSubPool(records);
    if (m_current == nullptr) {
        if (value == CMenuBtlPause::kRetreat) AskRetreat();
        else if (value == CMenuBtlPause::kQuit) AskQuit();
        return;
    }
    CMenuWindow& menu = *m_current;
    m_currentValue = value;
    LogPrintf(GetLog(), "Pause Screen : entry %d opened\n", static_cast<int>(value));
    menu.SetNotify(this, [](void* c) { WindowOf(c)->OnSubMenuClosed(); });
    // Only the flag changes here, without a call to Focus, because the sub-menu takes the input
    // focus itself on the next line.
    m_active = false;
    menu.SetInputFocus(true);
    menu.Open(true, false);
    // The command list leaves the screen while m_open stays true; OnSubMenuClosed brings it back.
    pauseMenu.Open(false, true);
}

void CInfoMenuWin::OnSubMenuClosed() {
    // The pending flag makes a second report from the same sub-menu harmless until it is
    // destroyed.
    if (m_current == nullptr || m_closePending || !m_current->resultReady) return;
    // Sub-menus report the decides they act on in place too (the system menu's rows, a
    // collection category opening its list, a member chosen): only the end of their
    // input (their cancel) closes them.
    if (!m_current->inputDone) return;
    if (m_current->HasInputFocus()) m_current->SetInputFocus(false);
    m_current->Open(false, true);
    if (RunningFrame() == nullptr || !pauseMenu.CUIWindow::IsRegistered()) pauseMenu.Open(true, false);
    Focus(true);
    // The sub-menu is still inside its own cancel: it is destroyed at the window's next
    // step (or before another opens), not under its caller.
    m_closePending = true;
    LogPrintf(GetLog(), "Pause Screen : entry %d closed\n", static_cast<int>(m_currentValue));
}

void CInfoMenuWin::CloseSubMenus() {
    if (m_current != nullptr) {
        // At most one entry is set, since OpenSubMenu refuses to build while m_current is in use.
        // The list is cleared before the destructor runs, while its elements still belong to this
        // sub-menu.
        for (CMenuWindow*& menu : m_subMenus) {
            if (menu == nullptr) continue;
            menu->list.Clear();
            menu->Clear();
            menu->state = CPartWindow::kNotSetUp;
            // In place: the buffer stays the window's.
            menu->~CMenuWindow();
            menu = nullptr;
        }
        m_current = nullptr;
    }
    m_closePending = false;
    // Rewinding is right only once the sub-menu is gone. It gives the next one all 2048 slots
    // again, however many were used before.
    m_elementBlock.used = 0;
    m_recordBlock.used = 0;
}

// --- the questions -------------------------------------------------------------------

bool CInfoMenuWin::IsRetreatRefused() {
    // Refuses for a player in a special state or for an actor the query rejects. A missing player
    // or unit, an inactive or off-side unit and an actor id out of range all count as not refused.
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CBattlePlayer* player = players != nullptr ? players->GetPlayer(0) : nullptr;
    if (player == nullptr) return false;
    if (player->IsInSpecialState()) return true;
    // The slot is checked first, so GetUnit is called only for slots 0 to 535.
    const std::uint32_t slot = player->GetUnitSlot();
    const CArmy* unit = slot < kArmySlots ? player->GetUnit() : nullptr;
    if (unit == nullptr || !unit->IsActive() || !unit->IsOnSide()) return false;
    const std::int32_t actor = unit->GetActorId();
    if (actor < 0 || actor >= kActorSlots) return false;
    const RetreatActionKindQuery query = g_actionKindQuery.load();
    // The query answers whether the retreat may be asked, hence the negation: true from it means
    // not refused. With no query installed nothing is refused here.
    return query != nullptr && !query(actor);
}

void CInfoMenuWin::ShowQuestion(const char* text, bool prompt) {
    // The prompt is on for the refusal notice, which waits for the player to advance it, and off
    // for the questions, which are followed by a yes/no window.
    talkWindow.ShowMessage(-1, text != nullptr ? text : "", prompt ? 1 : 0, 1, 0, 0, 0, 0, 1.0f, 0, 31.0f, 0, 0);
    Focus(false);
}

void CInfoMenuWin::AskRetreat() {
    if (IsRetreatRefused()) {
        ShowQuestion(GetGameText(kRetreatNotice), true);
        m_dialog = kRetreatRefused;
    } else {
        ShowQuestion(GetGameText(kRetreatQuestion), false);
        m_dialog = kRetreatAsked;
    }
}

void CInfoMenuWin::AskQuit() {
    ShowQuestion(GetSystemText(kQuitQuestionRow), false);
    m_dialog = kQuitAsked;
}

void CInfoMenuWin::OpenQuestion(CUITalkYesNoWnd& window, std::int32_t nextState) {
    // Clears the previous answer, so that a result of 0 left from last time cannot be read as a
    // new yes.
    window.resultReady = false;
    window.result = -1;
    window.CUIOperateWnd::Open(true, false);
    // Yes is result 0, so starting on value 1 means a hurried decide does not confirm.
    window.SelectValue(1);
    window.CUIWindow::SetInputFocus(true);
    // An answer is accepted only in this state; the notify handlers ignore one that arrives in
    // another.
    m_dialog = nextState;
}

void CInfoMenuWin::Answered(CUITalkYesNoWnd& window, bool yes, std::int32_t yesState) {
    // After a yes the command list does not get the focus back, because StepDialog still has to
    // carry the request out. After a no it takes the input again at once.
    if (yes) {
        m_dialog = yesState;
    } else {
        m_dialog = kNoDialog;
        Focus(true);
    }
    if (window.HasInputFocus()) window.CUIWindow::SetInputFocus(false);
    window.CUIOperateWnd::Open(false, false);
    talkWindow.ClearAndClose();
}

void CInfoMenuWin::OnRetreatAnswer() {
    if (m_dialog != kRetreatAnswering) return;
    // Only 0 is a yes. The initial -1 or the value 1 leads back to the command list.
    Answered(retreatYesNo, retreatYesNo.result == 0, kRetreatConfirmed);
}

void CInfoMenuWin::OnQuitAnswer() {
    if (m_dialog != kQuitAnswering) return;
    Answered(quitYesNo, quitYesNo.result == 0, kQuitConfirmed);
}

void CInfoMenuWin::StepDialog() {
    switch (m_dialog) {
    case kRetreatAsked:
        // Waits for the message page to finish. The second test also holds back a question asked
        // again at once, until the yes/no window from last time has closed.
        if (talkWindow.textBox.pageDone && !IsShownState(retreatYesNo)) OpenQuestion(retreatYesNo, kRetreatAnswering);
        break;
    case kQuitAsked:
        if (talkWindow.textBox.pageDone && !IsShownState(quitYesNo)) OpenQuestion(quitYesNo, kQuitAnswering);
        break;
    case kRetreatRefused:
        if (talkWindow.textBox.pageDone && talkWindow.textBox.advanced) {
            talkWindow.ClearAndClose();
            m_dialog = kNoDialog;
            Focus(true);
        }
        break;
    case kRetreatConfirmed:
        // Answered has told the message to close, and the request waits until it is idle. The
        // requested flag is bit 39, part of kForcedCloseMask, so once the environment carries it
        // TickBattle closes the screen.
        if (talkWindow.state == CTalkWindow::kIdle) {
            if (CBattleEnv* env = CBattleEnv::GetInstance()) env->RequestSetFlags(kRetreatRequestFlag);
            m_dialog = kNoDialog;
        }
        break;
    case kQuitConfirmed:
        if (talkWindow.state == CTalkWindow::kIdle) {
            if (CMain* main = CMain::Instance()) main->SetQuitFlag(1);
            m_dialog = kNoDialog;
        }
        break;
    default:
        break;
    }
}

// --- the frame's pass ------------------------------------------------------------------

void CInfoMenuWin::Update() {
    // Stands before the m_open test, so a sub-menu that closed just before the whole screen did is
    // still destroyed.
    if (m_closePending) CloseSubMenus();
    if (!m_open) return;
    talkWindow.Update();
    for (CUITalkYesNoWnd* window : {&retreatYesNo, &quitYesNo}) {
        if (!IsShownState(*window)) continue;
        if (!window->IsBusy()) window->UpdateInput();
        window->Update();
    }
    // Comes after the message and the yes/no windows have been stepped, so it judges this frame's
    // page and window states.
    StepDialog();
}

void CInfoMenuWin::Draw() {
    talkWindow.Draw();
    for (CUITalkYesNoWnd* window : {&retreatYesNo, &quitYesNo})
        if (IsShownState(*window)) window->Draw();
}

bool CInfoMenuWin::IsBusy() { return m_open && pauseMenu.IsBusy(); }

void CInfoMenuWin::UpdateInput() {
    pauseMenu.UpdateInput();
    // The cursor is read only when the list has entries; an empty list reports the pause menu's
    // default value.
    const MenuValueRecord* cursor = pauseMenu.list.count > 0 ? pauseMenu.GetCursorData() : nullptr;
    m_cursorValue = cursor != nullptr ? cursor->value : pauseMenu.defaultValue;
}

// The pause menu holds the input focus on behalf of this window, so either pointer counts as this
// window.
bool CInfoMenuWin::IsSame(const CUIWindow* other) const { return other == this || other == &pauseMenu; }
