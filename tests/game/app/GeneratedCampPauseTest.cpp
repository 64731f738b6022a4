// The camp as the program runs it, over the generated data: the battle frame over the
// camp's set-up (a scene without combat), its pause screen opened from the field by the
// keyboard and by the pad, every entry's sub-menu opened and closed, and the camp
// going on afterwards until it leaves.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/game/app/HeadlessStepping.h"
#include "tests/game/app/GeneratedDataFixture.h"
#include "game/app/BattleMainFrame.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleMain.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/menu/InfoMenuWin.h"
#include "game/ui/menu/CharaMenuBase.h"
#include "game/ui/menu/CharaParamSource.h"
#include "game/ui/menu/Collection.h"
#include "game/data/PartyFormation.h"
#include "game/data/SaveDataAccessors.h"
#include "game/ui/menu/PauseMenu.h"
#include "game/ui/query/CampScreens.h"
#include "platform/InputHeadless.h"
#include "platform/Message.h"
#include "platform/UserFolders.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/GameWindow.h"
#include "source/system/LogFile.h"
#include "source/system/PadKeyMap.h"
#include "source/system/PadManager.h"
#include "game/app/Frame.h"
#include "game/ui/window/PartWindow.h"
#include "game/ui/window/MenuWindow.h"
#include "game/ui/UIWindow.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/game/app/HeadlessNullGpuWindow.h"
#include "tests/game/app/HeapWatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace camp_pause_test {

class GeneratedCampPause : public GeneratedDataFixture {
protected:
    // Steps counted, not timed, and one threaded step in four drawn (nothing here looks at
    // the pictures): the case costs its steps' work, not their real time.
    HeadlessStepping stepping_{4};
    void TearDown() override {
        plat::SetHeadlessInputFrameHook(nullptr);
        GeneratedDataFixture::TearDown();
    }
};

// The camp's set-up: camp stage 52 of scenario 0, a scene without combat.
constexpr std::int64_t kPadId = 7;
// A member without a battle unit (the camp reads the save).
constexpr std::uint32_t kNoUnitSlot = 536;
// What the camp's departure gives the scene: the leave flag and its leaving result.
constexpr std::uint64_t kCampLeaveFlag = 1ull << 10;
constexpr std::int32_t kCampLeavingResult = 5;

S_BATTLE_SCENARIO_SETUP CampSetup() {
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    setup.scenarioId = 0;
    setup.stageId = 52;
    setup.sceneType = 0;
    return setup;
}

// What the character menus list when they open: the party, the reserve and the
// parameters the first member shows (a camp reads them from the save).
struct SCharaSeen {
    std::int32_t entry = -1;
    std::int32_t partyCount = -1, reserveCount = -1;
    std::int32_t firstMember = -1;
    std::int32_t level = -1, exp = -1;
};

// The player of the camp's pause screen, asked at the start of every frame step: one
// press at a time, let go two steps later, the next only once the window it is meant
// for stands open and idle (a press while a window moves is lost). From the field it
// pauses, walks the camp's entries in their order (deciding each, cancelling its
// sub-menu or answering its question no), cancels the pause menu, and once the camp
// runs again it leaves, as its departure does.
struct CampPausePlayer {
    bool pad = false;
    CBattleMainFrame* frame = nullptr;
    int releaseAt = -1;
    int quietUntil = 0;
    std::uint8_t heldKey = 0;
    bool padHeld = false;
    int phase = 0;
    std::size_t entry = 0;
    int moves = 0;
    int readySince = -1;
    int cancels = 0;
    int resumedAt = -1;
    bool left = false;
    std::vector<std::int32_t> opened;     // the sub-menu entries seen open
    std::vector<std::int32_t> visited;    // the entries decided, in order
    std::vector<const CUIWindow*> windowsBefore, windowsAfter;
    const CUIWindow* focusBefore = nullptr;
    const CUIWindow* focusAfter = nullptr;
    bool pauseStillOpen = true;
    std::vector<SCharaSeen> charaSeen;
    // The collection's categories: those available, those opened and left again.
    std::vector<std::uint32_t> available, categoriesOpened, categoriesClosed;
    std::size_t category = 0;
    bool categoryOpen = false;
    bool timedOut = false;
    std::string trace;
    // The system heap's allocations while the field runs on its own for 600 steps, and
    // from the pause to the camp running again.
    heapwatch::Watch fieldWatch, pauseWatch;
};
constexpr int kFrameLimit = 12000;
CampPausePlayer g_player;

constexpr std::int32_t kCampEntries[] = {CMenuBtlPause::kSystem, CMenuBtlPause::kBag,     CMenuBtlPause::kEquipment,
                                         CMenuBtlPause::kStatus, CMenuBtlPause::kActions, CMenuBtlPause::kCollection,
                                         CMenuBtlPause::kQuit};

enum class Press { kPause, kDecide, kCancel, kDown, kRight };

bool Ready(const CPartWindow& window) { return window.state == CPartWindow::kOpen && !const_cast<CPartWindow&>(window).IsBusy(); }

std::vector<const CUIWindow*> FrameWindows(const CFrame& frame) {
    std::vector<const CUIWindow*> windows;
    for (std::uint32_t slot = 0; slot < CFrame::kWindowSlots; ++slot)
        if (const CUIWindow* w = frame.GetWindow(slot)) windows.push_back(w);
    return windows;
}

void PlayerPress(int frame, Press what) {
    CampPausePlayer& p = g_player;
    if (p.pad) {
        const CPadManager* pads = CPadManager::Instance();
        const bool decideBottom = pads == nullptr || pads->GetDecideMask() == kButtonFaceBottom;
        std::uint16_t button = 0;
        switch (what) {
        case Press::kPause: button = plat::kPadStart; break;
        case Press::kDecide: button = decideBottom ? plat::kPadA : plat::kPadB; break;
        case Press::kCancel: button = decideBottom ? plat::kPadB : plat::kPadA; break;
        case Press::kDown: button = plat::kPadDown; break;
        case Press::kRight: button = plat::kPadRight; break;
        }
        plat::HeadlessInputPad(frame, kPadId, plat::PadState{button, 0, 0, 0, 0, 0, 0});
        p.padHeld = true;
    } else {
        std::uint8_t key = 0;
        switch (what) {
        case Press::kPause: key = kKeyEscape; break;
        case Press::kDecide: key = kKeyReturn; break;
        case Press::kCancel: key = kKeyBackspace; break;
        case Press::kDown: key = kKeyArrowDown; break;
        case Press::kRight: key = kKeyArrowRight; break;
        }
        plat::HeadlessInputKey(frame, key, true);
        p.heldKey = key;
    }
    p.releaseAt = frame + 2;
}

void SeeCharaMenu(std::int32_t entry, CMenuWindow& sub, std::vector<SCharaSeen>& out) {
    if (entry != CMenuBtlPause::kStatus && entry != CMenuBtlPause::kEquipment) return;
    const auto& chara = static_cast<const CMenuCharaBase&>(sub);
    SCharaSeen seen;
    seen.entry = entry;
    seen.partyCount = chara.partyCount;
    seen.reserveCount = chara.reserveCount;
    seen.firstMember = chara.partyMembers[0];
    const CPartyFormation* party = GetCurrentPartyFormation();
    CharaParamValues values;
    if (party != nullptr && chara.partyCount > 0 &&
        ReadCharaParams(party->GetMemberFamilyId(0), kNoUnitSlot, &values)) {
        seen.level = values.level;
        seen.exp = values.exp;
    }
    out.push_back(seen);
}

// Inside the collection: each available category's tile under the cursor (right
// along the grid), decided, its list cancelled once it stands open, and the grid back.
// False once every one was visited.
bool StepCollection(int frame, CMenuWindow& sub) {
    CampPausePlayer& p = g_player;
    auto& grid = static_cast<CMenuCollection&>(sub);
    if (p.category == 0 && p.available.empty() && !p.categoryOpen) {
        for (std::uint32_t c = 0; c < CMenuCollection::kCategories; ++c)
            if (CMenuCollection::IsCategoryAvailable(c)) p.available.push_back(c);
        if (p.available.empty()) return false;
    }
    if (p.categoryOpen) {
        if (grid.openList != nullptr) {
            if (Ready(*grid.openList)) PlayerPress(frame, Press::kCancel);
            return true;
        }
        if (!Ready(grid)) return true;
        p.categoriesClosed.push_back(static_cast<std::uint32_t>(grid.cursorCategory));
        p.categoryOpen = false;
        ++p.category;
        return true;
    }
    if (p.category >= p.available.size()) return false;
    if (grid.openList != nullptr) return true;
    const std::uint32_t target = p.available[p.category];
    p.trace += "cursor " + std::to_string(grid.cursorCategory) + " state " + std::to_string(grid.state) + "; ";
    if (static_cast<std::uint32_t>(grid.cursorCategory) != target) {
        PlayerPress(frame, Press::kRight);
        return true;
    }
    PlayerPress(frame, Press::kDecide);
    p.categoriesOpened.push_back(target);
    p.categoryOpen = true;
    return true;
}

void CampPauseStep(int frame) {
    CampPausePlayer& p = g_player;
    if (p.releaseAt >= 0) {
        if (frame < p.releaseAt) return;
        if (p.pad) plat::HeadlessInputPad(frame, kPadId, plat::PadState{0, 0, 0, 0, 0, 0, 0});
        else plat::HeadlessInputKey(frame, p.heldKey, false);
        p.releaseAt = -1;
        p.quietUntil = frame + 6;
        return;
    }
    if (frame < p.quietUntil || p.left) return;
    if (frame > kFrameLimit) {
        // A walk that stopped part-way: the camp is made to leave, and the checks say where.
        p.timedOut = true;
        if (CBattleEnv* env = CBattleEnv::GetInstance()) {
            env->RequestSetFlags(kCampLeaveFlag);
            env->SetBattleResult(kCampLeavingResult);
        }
        p.left = true;
        return;
    }
    const CBattleMain& scene = p.frame->GetScene();
    const CUICampMain* camp = GetCampMainScreen();
    CInfoMenuWin* win = CInfoMenuWin::GetInstance();
    switch (p.phase) {
    case 0: // the field: 600 steps once the camp has run a second, then pause
        if (scene.GetState() != CBattleMain::kBattle || camp == nullptr || camp->GetMode() != CUICampMain::kField ||
            p.frame->GetWorldSteps() < 60)
            return;
        if (!p.fieldWatch.IsOn() && p.fieldWatch.Count() == 0 && p.frame->GetWorldSteps() < 660) {
            p.fieldWatch.Start();
            return;
        }
        if (p.frame->GetWorldSteps() < 660) return;
        p.fieldWatch.Stop();
        p.pauseWatch.Start();
        p.windowsBefore = FrameWindows(*p.frame);
        p.focusBefore = p.frame->GetFocusWindow();
        PlayerPress(frame, Press::kPause);
        p.phase = 1;
        return;
    case 1: { // the pause menu: the next entry under the cursor, then decide
        if (win == nullptr || !CInfoMenuWin::IsOpen() || win->GetCurrentSubMenu() != nullptr) return;
        if (win->GetDialogState() != CInfoMenuWin::kNoDialog || !Ready(win->pauseMenu)) return;
        if (p.entry == std::size(kCampEntries)) {
            PlayerPress(frame, Press::kCancel);
            p.phase = 3;
            return;
        }
        const MenuValueRecord* cursor = win->pauseMenu.list.count > 0 ? win->pauseMenu.GetCursorData() : nullptr;
        if (cursor != nullptr && cursor->value == kCampEntries[p.entry]) {
            p.visited.push_back(cursor->value);
            PlayerPress(frame, Press::kDecide);
            p.phase = 2;
            p.readySince = -1;
            p.cancels = 0;
        } else if (++p.moves < 40) {
            PlayerPress(frame, Press::kDown);
        }
        return;
    }
    case 2: { // the entry's sub-menu or question: cancelled once it stands open
        if (win == nullptr) return;
        CMenuWindow* sub = win->GetCurrentSubMenu();
        const bool question = win->GetDialogState() == CInfoMenuWin::kQuitAnswering && Ready(win->quitYesNo);
        const bool back = sub == nullptr && win->GetDialogState() == CInfoMenuWin::kNoDialog && Ready(win->pauseMenu);
        if (back && (p.cancels > 0)) {
            ++p.entry;
            p.phase = 1;
            return;
        }
        // A category's list stands in place of the grid, which is closed meanwhile.
        if (sub != nullptr && p.categoryOpen) {
            StepCollection(frame, *sub);
            return;
        }
        if (!question && (sub == nullptr || !Ready(*sub))) {
            p.readySince = -1;
            return;
        }
        if (p.readySince < 0) {
            p.readySince = frame;
            if (sub != nullptr && p.cancels == 0) p.opened.push_back(p.visited.back());
            if (sub != nullptr && p.cancels == 0) SeeCharaMenu(p.visited.back(), *sub, p.charaSeen);
        }
        if (frame - p.readySince < 20 || p.cancels >= 8) return;
        if (sub != nullptr && p.visited.back() == CMenuBtlPause::kCollection && StepCollection(frame, *sub)) return;
        PlayerPress(frame, Press::kCancel);
        ++p.cancels;
        p.readySince = -1;
        return;
    }
    case 3: // resumed: the camp runs on, then leaves
        if (scene.GetState() != CBattleMain::kBattle) return;
        if (p.resumedAt < 0) p.resumedAt = frame;
        if (frame - p.resumedAt < 30) return;
        p.windowsAfter = FrameWindows(*p.frame);
        // The pause screen's own window stays attached while the scene runs (made with
        // its systems, detached at the frame's end); nothing of its menus stays.
        std::erase(p.windowsAfter, static_cast<const CUIWindow*>(win));
        p.focusAfter = p.frame->GetFocusWindow();
        p.pauseStillOpen = CInfoMenuWin::IsOpen();
        p.pauseWatch.Stop();
        if (CBattleEnv* env = CBattleEnv::GetInstance()) {
            env->RequestSetFlags(kCampLeaveFlag);
            env->SetBattleResult(kCampLeavingResult);
        }
        p.left = true;
        return;
    default:
        return;
    }
}

// Every entry of the camp's pause menu, by the keyboard (Escape pauses, Return decides,
// Backspace cancels) and by the pad (start, the decide and cancel faces): each
// sub-menu opens in the pause screen and closes back to the menu, the quit question is
// answered no, the menu's cancel resumes the camp with the frame's window slots as
// before the pause, and the camp leaves and ends its frame.
TEST_F(GeneratedCampPause, EveryEntryOpensAndClosesAndTheCampResumes) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "keyboard");
        HeadlessNullGpuWindow window(pad ? "CAMP_PAUSE_PAD" : "CAMP_PAUSE_KEYS");
        ASSERT_TRUE(window.made);
        if (pad) plat::HeadlessInputPadConnect(1, kPadId, true);
        std::fseek(log_, 0, SEEK_END);
        const long from = std::ftell(log_);
        ASSERT_TRUE(CMain::Instance()->Init());
        // The player's new adventure, as the diary begins it.
        ASSERT_NE(CSaveDataManager::GetInstance(), nullptr);
        CSaveDataManager::GetInstance()->CreateNewGameData(false, false);
        auto* frame = new CBattleMainFrame(CampSetup(), 30);
        g_player = CampPausePlayer{};
        g_player.pad = pad;
        g_player.frame = frame;
        plat::SetHeadlessInputFrameHook(CampPauseStep);
        const std::int32_t end = CMain::Instance()->RunFrame(frame);
        plat::SetHeadlessInputFrameHook(nullptr);
        delete frame;
        CMain::Instance()->Term();
        const std::string text = Log().substr(static_cast<std::size_t>(from));
        const CampPausePlayer& p = g_player;
        EXPECT_EQ(end, 1);
        EXPECT_EQ(p.visited, (std::vector<std::int32_t>(std::begin(kCampEntries), std::end(kCampEntries)))) << text;
        // Every entry but the quit question opens a sub-menu.
        EXPECT_EQ(p.opened, (std::vector<std::int32_t>(std::begin(kCampEntries), std::end(kCampEntries) - 1))) << text;
        EXPECT_FALSE(p.timedOut) << "phase " << p.phase << " entry " << p.entry << " trace " << p.trace.substr(0, 600);
        EXPECT_TRUE(p.left) << "the camp ran again after the pause";
        // The new adventure's party is its first twin alone (character 0, level 1, no
        // experience yet), with no reserve: both character menus list it so.
        ASSERT_EQ(p.charaSeen.size(), 2u);
        for (const SCharaSeen& seen : p.charaSeen) {
            SCOPED_TRACE(testing::Message() << "entry " << seen.entry);
            EXPECT_EQ(seen.partyCount, 1);
            EXPECT_EQ(seen.reserveCount, 0);
            EXPECT_EQ(seen.firstMember, 0);
            EXPECT_EQ(seen.level, 1);
            EXPECT_EQ(seen.exp, 0);
        }
        // A new adventure's collection: the weapons and guards it starts with, alone.
        EXPECT_EQ(p.available, (std::vector<std::uint32_t>{2}));
        EXPECT_EQ(p.categoriesOpened, p.available) << "every available category opened";
        EXPECT_EQ(p.categoriesClosed, p.available) << "and returned to its tile on the grid";
        EXPECT_NE(text.find("Pause Screen : opened (camp)"), std::string::npos) << text;
        for (const std::int32_t e : p.opened) {
            const std::string opened = "Pause Screen : entry " + std::to_string(e) + " opened\n";
            const std::string closed = "Pause Screen : entry " + std::to_string(e) + " closed\n";
            EXPECT_NE(text.find(opened), std::string::npos) << opened;
            EXPECT_NE(text.find(closed), std::string::npos) << closed;
        }
        EXPECT_NE(text.find("Pause Screen : closed by cancel"), std::string::npos) << text;
        EXPECT_EQ(text.find("Pause Screen : closed at once"), std::string::npos) << "the pause ended by its cancel";
        EXPECT_EQ(p.windowsAfter, p.windowsBefore) << "the pause screen left the frame's window slots as it found them";
        EXPECT_EQ(p.focusAfter, p.focusBefore) << "the camp has the input again";
        EXPECT_FALSE(p.pauseStillOpen);
        EXPECT_EQ(p.fieldWatch.Count(), 0u) << "allocations while the camp field ran";
        EXPECT_EQ(p.pauseWatch.Count(), 0u) << "allocations while the pause screen opened and closed every entry";
        EXPECT_NE(text.find("Camp World : begun, HUD ready"), std::string::npos) << text;
        EXPECT_NE(text.find("Battle Frame : ended in state 13 (end state 1)"), std::string::npos) << text;
        EXPECT_NE(text.find("result 5"), std::string::npos) << "the camp's leaving result";
    }
}

} // namespace camp_pause_test
