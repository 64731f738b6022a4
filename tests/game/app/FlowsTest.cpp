// The flow loop over scripted flows (which numbers follow which, quit, failed
// allocations) and over the real placeholder flows.
#include "AppFixture.h"
#include "game/app/Flows.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Script {
    std::map<std::int32_t, std::int32_t> next; // flow number -> its choice
    std::int32_t failAllocation = -99;
    std::int32_t quitIn = -99;
    std::vector<std::int32_t> visited;
    std::vector<std::int32_t> seenCurrent;
    bool runningFlowWasSet = true;
};
Script g_script;

class ScriptedFlow : public CGameflow {
public:
    explicit ScriptedFlow(std::int32_t number) : m_number(number) {}
    void Run() override {
        CMain* main = CMain::Instance();
        g_script.visited.push_back(m_number);
        g_script.seenCurrent.push_back(main->GetCurrentFlowNumber());
        if (main->GetRunningFlow() != this) g_script.runningFlowWasSet = false;
        if (m_number == g_script.quitIn) main->SetQuitFlag(1);
        const auto found = g_script.next.find(m_number);
        SetNextFlow(found == g_script.next.end() ? -1 : found->second);
    }

private:
    std::int32_t m_number;
};

CGameflow* ScriptedFactory(std::int32_t number) {
    if (number == g_script.failAllocation) return nullptr;
    return new ScriptedFlow(number);
}

class FlowsTest : public AppFixture {
protected:
    void TearDown() override {
        SetGameflowFactory(nullptr);
        AppFixture::TearDown();
    }
};

TEST_F(FlowsTest, ScriptedFlowsFollowTheirChoices) {
    struct Case {
        const char* name;
        std::map<std::int32_t, std::int32_t> next;
        std::int32_t failAllocation;
        std::int32_t quitIn;
        std::vector<std::int32_t> visited;
        std::int32_t previous;
    };
    const Case cases[] = {
        {"chain to -1", {{0, 1}, {1, 2}, {2, 3}, {3, -1}}, -99, -99, {0, 1, 2, 3}, 3},
        {"out of range", {{0, 4}, {4, 6}}, -99, -99, {0, 4}, 4},
        {"quit in start-up", {{0, 1}}, -99, 0, {0}, 0},
        {"failed allocation leads to title", {{0, 1}, {2, 5}, {5, -1}}, 1, -99, {0, 2, 5}, 5},
        // Without the title there is nowhere to go: the loop ends.
        {"failed title ends", {{0, 2}}, 2, -99, {0}, 0},
    };
    SetGameflowFactory(ScriptedFactory);
    CMain* main = CMain::Instance();
    const std::uint64_t usedBefore = HeapUsed();
    for (const Case& c : cases) {
        g_script = Script{c.next, c.failAllocation, c.quitIn, {}, {}, true};
        main->SetQuitFlag(0);
        main->RunFlows();
        EXPECT_EQ(g_script.visited, c.visited) << c.name;
        EXPECT_EQ(g_script.seenCurrent, c.visited) << c.name;
        EXPECT_TRUE(g_script.runningFlowWasSet) << c.name;
        EXPECT_EQ(main->GetPreviousFlowNumber(), c.previous) << c.name;
        EXPECT_EQ(main->GetCurrentFlowNumber(), -1) << c.name;
        EXPECT_EQ(main->GetRunningFlow(), nullptr) << c.name;
    }
    main->SetQuitFlag(0);
    EXPECT_EQ(HeapUsed(), usedBefore) << "every flow is freed";
}

TEST_F(FlowsTest, TitleChoosesByTheEndStateOfItsFrame) {
    EXPECT_EQ(NextFlowAfterTitle(1), 3);
    EXPECT_EQ(NextFlowAfterTitle(2), 1);
    EXPECT_EQ(NextFlowAfterTitle(3), 1);
    EXPECT_EQ(NextFlowAfterTitle(4), -1);
    EXPECT_EQ(NextFlowAfterTitle(0), -1);
}

// The real flows, counted on their way through the factory; the fifth is created
// with the quit flag set, so its frame never begins and the loop ends after it.
std::vector<std::int32_t> g_created;
CGameflow* CountingFactory(std::int32_t number) {
    g_created.push_back(number);
    if (g_created.size() == 5) CMain::Instance()->SetQuitFlag(1);
    return CreateGameflow(number);
}

TEST_F(FlowsTest, PlaceholderFlowsRunStartupOpeningTitleAndDiary) {
    SetFrameStep(1);
    const std::uint64_t usedBefore = HeapUsed();
    CPrimDrawList::Create();
    g_created.clear();
    SetGameflowFactory(CountingFactory);
    CMain::Instance()->RunFlows();
    EXPECT_EQ(g_created, (std::vector<std::int32_t>{0, 1, 2, 3, 2}));
    EXPECT_EQ(CMain::Instance()->GetPreviousFlowNumber(), 2);
    CPrimDrawList::Destroy();
    EXPECT_EQ(HeapUsed(), usedBefore);
}

} // namespace
