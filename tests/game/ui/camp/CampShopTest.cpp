/*
 * Checks the camp shop and its counters, from the state machine the modules share up to the shop
 * that owns them. A module asks for a state through nextState, and its next Update makes the
 * switch before stepping. The shop makes one module current at a time, and its static forwarders
 * pass the answers of the shared windows to that module until LeaveModule ends the visit. The
 * tests write window fields and call the callbacks directly, so no input or drawing is involved.
 * The last test covers the shop's own cycle of Reset, Term and Init.
 */
#include "tests/game/ui/camp/CampFixture.h"

#include "game/ui/camp/CampShop.h"
#include "game/ui/menu/ShopModuleBase.h"

#include <gtest/gtest.h>

namespace camptest {

// A module whose step asks for the states a test lists, frame by frame, and records
// the hooks in their order.
class ScriptedModule : public CUIShopModuleBase {
public:
    // The trace entry is made before the requests, so it names the state being stepped. Requests
    // are written to nextState in turn, each replacing the one before, and a frame past the end of
    // the list asks for nothing.
    void Step() override {
        trace.push_back("step " + std::to_string(state));
        if (frame < static_cast<std::int32_t>(requests.size()))
            for (std::int32_t s : requests[static_cast<std::size_t>(frame)]) nextState = s;
        ++frame;
    }
    void OnEnterState() override { trace.push_back("enter " + std::to_string(state)); }
    // The leave hook records the old number and the enter hook the new one, which shows that state
    // changes between the two calls.
    void OnLeaveState() override { trace.push_back("leave " + std::to_string(state)); }
    void ShowStateMessage() override { trace.push_back("message " + std::to_string(state)); }
    std::vector<std::vector<std::int32_t>> requests;
    std::vector<std::string> trace;
    std::int32_t frame = 0;
};

using ShopModuleTest = CampFixture;

TEST_F(ShopModuleTest, AStateIsEnteredOnceAtTheNextUpdateAndOnlyTheLastRequestCounts) {
    ScriptedModule module;
    module.Init(&camp->GetShop());
    EXPECT_EQ(module.state, -1);
    EXPECT_FALSE(module.IsActive());
    // Set from outside, this request is taken up by the first Update, which leaves -1 and enters 2
    // before it steps.
    module.nextState = 2;
    // Frame 0 asks for 5 then 7 in one step; frame 1 asks for 7 again; frame 2 for -1.
    module.requests = {{5, 7}, {7}, {-1}};
    // Update 1 enters 2 and ends with 7 requested, so 5 is never entered. Update 2 enters 7, and
    // update 3 only steps because 7 was asked for again. Update 4 goes back to -1 and still steps
    // once there.
    for (int i = 0; i < 4; ++i) module.Update();
    EXPECT_EQ(module.trace, (std::vector<std::string>{"leave -1", "enter 2", "message 2", "step 2", "leave 2", "enter 7",
                                                      "message 7", "step 7", "step 7", "leave 7", "enter -1",
                                                      "message -1", "step -1"}));
    EXPECT_FALSE(module.IsActive());
    EXPECT_EQ(module.stateTimer, 1u) << "the timer restarts at each switch and runs after the step";
}

// The base flow, which every counter without states of its own runs: a plain module
// bound to the camp shop, entered as the shop enters its modules.
class GreetingModule : public CUIShopModuleBase {
public:
    // Left empty so that entering a state puts up no message, and the window fields the test
    // writes are what the flow sees.
    void ShowStateMessage() override {}
};

TEST_F(ShopModuleTest, TheGreetingFlowWaitsForTheMessageToBeConfirmed) {
    CUICampShop& shop = camp->GetShop();
    CTalkWindow& window = camp->GetMessageWindow();
    GreetingModule greeting;
    greeting.Init(&shop);
    greeting.RequestState(CUIShopModuleBase::kEntryState);
    CUIShopModuleBase* module = &greeting;
    window.state = CTalkWindow::kShown;
    window.textBox.advanced = 0;
    // Five updates are more than the entry needs to reach state 0, so still being there shows that
    // the flow is held and not merely slow.
    for (int i = 0; i < 5; ++i) module->Update();
    EXPECT_EQ(module->state, 0) << "an unconfirmed message holds the greeting";
    window.textBox.advanced = 1;
    // One update sees the confirmed message and asks for state 1; the switch itself comes with the
    // next.
    module->Update();
    module->Update();
    EXPECT_EQ(module->state, 1);
    module->Update();
    EXPECT_EQ(module->state, 3);
    EXPECT_EQ(window.state, CTalkWindow::kClosing) << "the farewell closes the window";
    module->Update();
    EXPECT_EQ(module->state, 3) << "finished only once the window is idle";
    window.state = CTalkWindow::kIdle;
    // Again two updates: the first finds the window idle and asks for the end, the second makes
    // the module inactive.
    module->Update();
    module->Update();
    EXPECT_FALSE(module->IsActive());
}

TEST_F(ShopModuleTest, AnIndexOutsideTheElevenStartsTheWeaponShopButIsRecorded) {
    CUICampShop& shop = camp->GetShop();
    // index is what the caller passes and module the slot expected to run. 10 is the last valid
    // index, while -1, 11 and 0x7FFFFFFF fall back to slot 0.
    struct Case {
        std::int32_t index;
        std::int32_t module;
    } cases[] = {{-1, 0}, {11, 0}, {0, 0}, {2, 2}, {10, 10}, {0x7FFFFFFF, 0}};
    for (const Case& c : cases) {
        shop.StartModule(c.index);
        EXPECT_EQ(shop.GetCurrentModuleIndex(), c.index);
        EXPECT_EQ(shop.GetCurrentModule(), shop.GetModule(c.module)) << c.index;
        // No Update has run yet, so the entry state is still a request in nextState.
        EXPECT_EQ(shop.GetCurrentModule()->nextState, 2) << "every module enters at state 2";
        EXPECT_EQ(camp->GetYesNoWindow().GetOwner(), &shop);
        // Leaving clears the current module and the window's decision callback, but not the
        // recorded index.
        shop.LeaveModule();
        EXPECT_EQ(shop.GetCurrentModule(), nullptr);
        EXPECT_EQ(shop.GetCurrentModuleIndex(), c.index) << "the index outlives the visit";
        EXPECT_EQ(camp->GetYesNoWindow().GetDecision(), nullptr);
    }
}

TEST_F(ShopModuleTest, ForwardersDoNothingWithoutACurrentModule) {
    CUICampShop& shop = camp->GetShop();
    CUITalkYesNoWnd& yesNo = camp->GetYesNoWindow();
    shop.StartModule(CUICampShop::kBar);
    ASSERT_EQ(yesNo.GetDecision(), &CUICampShop::ForwardYesNoDecided);
    // The window's own callback carries the answer.
    yesNo.GetDecision()(yesNo.GetOwner(), true);
    shop.LeaveModule();
    // A late answer of the yes/no window, and every forwarder, after the visit ended.
    CUICampShop::ForwardYesNoDecided(&shop, false);
    CUICampShop::ForwardMenuDecided(&shop, 3);
    CUICampShop::ForwardMenuCancelled(&shop, -1);
    CUICampShop::ForwardCountDecided(&shop, 9);
    CUICampShop::ForwardYesNoDecided(nullptr, true);
    EXPECT_EQ(yesNo.GetDecision(), nullptr);
    EXPECT_EQ(shop.GetCurrentModule(), nullptr);
}

// The yes/no window on the running screen answers through its notify, not its decision
// pair: a decided yes or no reaches the current counter (the church's save question
// here), a cancel counts as no, the answer is taken once, and the notify goes with the
// visit.
TEST_F(ShopModuleTest, TheYesNoWindowsAnswerOnTheRunningScreenReachesTheCounter) {
    CUICampShop& shop = camp->GetShop();
    CUITalkYesNoWnd& yesNo = camp->GetYesNoWindow();
    // decided goes into resultReady. Result 0 is yes and leads to state 9, result 1 is no and
    // leads to 15, and a cancel arrives as -1 with resultReady false and also leads to 15.
    struct Case {
        bool decided;
        std::int32_t result, next;
    } cases[] = {{true, 0, 9}, {true, 1, 15}, {false, -1, 15}};
    for (const Case& c : cases) {
        shop.StartModule(CUICampShop::kChurch);
        CUIShopModuleBase* church = shop.GetCurrentModule();
        // Both fields are set so that the church stands in state 8 with no switch pending; any
        // change in nextState then comes from the answer alone.
        church->state = church->nextState = 8;
        ASSERT_NE(yesNo.notifyCallback, nullptr);
        yesNo.resultReady = c.decided;
        yesNo.result = c.result;
        yesNo.notifyCallback(yesNo.notifyContext);
        EXPECT_EQ(church->nextState, c.next) << c.result;
        EXPECT_FALSE(yesNo.resultReady) << c.result;
        shop.LeaveModule();
        EXPECT_EQ(yesNo.notifyCallback, nullptr);
    }
}

TEST_F(ShopModuleTest, TheChurchEntersItsRequestedVisitsWithoutItsEntryState) {
    // Kind 0 goes to state 79 and sets requestedVisit. Kinds 1 and 2 both go to 82 and differ only
    // in outcome. Kinds 3 and -1 are not requested visits and keep the ordinary entry at 2.
    struct Case {
        std::int32_t kind;
        std::int32_t next;
        std::uint8_t requested, outcome;
    } cases[] = {{0, 79, 1, 0}, {1, 82, 0, 0}, {2, 82, 0, 1}, {3, 2, 0, 0}, {-1, 2, 0, 0}};
    for (const Case& c : cases) {
        // A new church for each case keeps the flags set by one kind from showing up in the next.
        CUIShopModuleChurch church;
        church.Init(&camp->GetShop());
        // The usual entry request is placed first, so the call has to replace it for kinds 0 to 2
        // and leave it for the others.
        church.nextState = 2;
        church.BeginRequestedVisit(c.kind);
        EXPECT_EQ(church.nextState, c.next) << c.kind;
        EXPECT_EQ(church.requestedVisit, c.requested) << c.kind;
        EXPECT_EQ(church.outcome, c.outcome) << c.kind;
        church.Term();
    }
}

TEST_F(ShopModuleTest, ResetClosesAnOpenSharedWindowAndTermPutsThemAwayUntilTheNextInit) {
    CUICampShop& shop = camp->GetShop();
    // These checks come before any module starts: the shared windows are wired to the shop itself,
    // not to a counter, so the wiring does not depend on who is current.
    EXPECT_EQ(shop.countWindow.maxQuantity, 99);
    EXPECT_EQ(shop.characterSelect.onDecideCallback, &CUICampShop::ForwardMenuDecided);
    EXPECT_EQ(shop.characterSelect.onDecideContext, &shop);
    EXPECT_EQ(shop.characterSelect.onCancelCallback, &CUICampShop::ForwardMenuCancelled);
    EXPECT_EQ(shop.countWindow.notifyContext, &shop);
    // The count window's answer with no module current is dropped.
    shop.countWindow.result = 5;
    shop.countWindow.notifyCallback(shop.countWindow.notifyContext);

    shop.characterSelect.Open(true, true);
    shop.parameterWindow.Open(true, true);
    // Both windows must really be registered here, or the checks after Reset would pass without
    // Reset having closed anything.
    ASSERT_TRUE(shop.characterSelect.IsRegistered());
    ASSERT_TRUE(shop.parameterWindow.IsRegistered());
    shop.StartModule(CUICampShop::kGuard);
    // Reset also ends the visit that was just started, yet leaves the modules bound to the shop,
    // unlike Term, after which their owner is null.
    shop.Reset();
    EXPECT_FALSE(shop.characterSelect.IsRegistered());
    EXPECT_FALSE(shop.parameterWindow.IsRegistered());
    EXPECT_EQ(shop.GetCurrentModule(), nullptr);
    EXPECT_EQ(shop.GetModule(CUICampShop::kGuard)->owner, &shop) << "bound again";

    shop.Term();
    // The casts give the list one element type, which a range-for over a braced list needs, since
    // the windows are of different classes.
    for (const CPartWindow* w : {static_cast<const CPartWindow*>(&shop.parameterWindow),
                                 static_cast<const CPartWindow*>(&shop.characterSelect),
                                 static_cast<const CPartWindow*>(&shop.priceConfirm),
                                 static_cast<const CPartWindow*>(&shop.countWindow)})
        EXPECT_EQ(w->state, CPartWindow::kNotSetUp);
    EXPECT_EQ(shop.GetModule(CUICampShop::kShrine)->owner, nullptr);
    // Init must work on a shop that Term has put away: the same window objects go from kNotSetUp
    // back to kClosed.
    shop.Init();
    for (const CPartWindow* w : {static_cast<const CPartWindow*>(&shop.parameterWindow),
                                 static_cast<const CPartWindow*>(&shop.characterSelect),
                                 static_cast<const CPartWindow*>(&shop.priceConfirm),
                                 static_cast<const CPartWindow*>(&shop.countWindow)})
        EXPECT_EQ(w->state, CPartWindow::kClosed) << "set up again";
}

} // namespace camptest
