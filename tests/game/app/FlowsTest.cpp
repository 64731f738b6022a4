// The flow loop over scripted flows (which numbers follow which, quit, failed
// allocations), each flow's choices over scripted frame results, and the real flows
// over the placeholder screens.
#include "AppFixture.h"
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/BackReadScheduler.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

// Shared between a test and its ScriptedFlow objects: the test fills next, failAllocation and
// quitIn, the flows fill the rest. The test builds it with positional braces, so the member order
// matters.
struct Script {
    std::map<std::int32_t, std::int32_t> next; // flow number -> its choice
    // -99 is a number no case uses as a flow, so by default no allocation fails and no flow quits.
    std::int32_t failAllocation = -99;
    std::int32_t quitIn = -99;
    std::vector<std::int32_t> visited;
    std::vector<std::int32_t> seenCurrent;
    // Starts true and is only ever cleared, so a single mismatch in any flow of a run still shows
    // at the end.
    bool runningFlowWasSet = true;
};
Script g_script;

// Stands in for a real flow: it notes what CMain reports while it runs, then takes its successor
// from g_script.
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
        // A number without an entry chooses -1, so a flow the case did not script ends the loop
        // instead of running on.
        SetNextFlow(found == g_script.next.end() ? -1 : found->second);
    }

private:
    std::int32_t m_number;
};

// Returning nullptr imitates a failed allocation. The refused number never reaches visited,
// because only a constructed flow records itself.
CGameflow* ScriptedFactory(std::int32_t number) {
    if (number == g_script.failAllocation) return nullptr;
    return new ScriptedFlow(number);
}

class FlowsTest : public AppFixture {
protected:
    // The factory setting outlives a test, so it is put back here, before the base fixture tears
    // down what lies beneath.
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
        // The number of the last flow that really ran. A flow that could not be allocated does not
        // count: when the title fails after flow 0, this stays 0.
        std::int32_t previous;
    };
    // In "out of range" flow 4 still runs, but its choice 6 does not, giving {0, 4}. In "quit in
    // start-up" flow 0 chooses 1, yet the quit flag wins and 1 is never visited. In "failed
    // allocation" 1 is refused and the loop goes on with 2, the title, then 3.
    const Case cases[] = {
        {"chain to -1", {{0, 1}, {1, 2}, {2, 3}, {3, -1}}, -99, -99, {0, 1, 2, 3}, 3},
        {"out of range", {{0, 4}, {4, 6}}, -99, -99, {0, 4}, 4},
        {"quit in start-up", {{0, 1}}, -99, 0, {0}, 0},
        {"failed allocation leads to title", {{0, 1}, {2, 3}, {3, -1}}, 1, -99, {0, 2, 3}, 3},
        // 5 and more end the loop like -1: there is no fifth flow.
        {"five ends", {{0, 2}, {2, 5}}, -99, -99, {0, 2}, 2},
        // Without the title there is nowhere to go: the loop ends.
        {"failed title ends", {{0, 2}}, 2, -99, {0}, 0},
    };
    SetGameflowFactory(ScriptedFactory);
    CMain* main = CMain::Instance();
    const std::uint64_t usedBefore = HeapUsed();
    for (const Case& c : cases) {
        // A fresh script for each case, so records and the sticky runningFlowWasSet do not carry
        // over.
        g_script = Script{c.next, c.failAllocation, c.quitIn, {}, {}, true};
        main->SetQuitFlag(0);
        main->RunFlows();
        EXPECT_EQ(g_script.visited, c.visited) << c.name;
        // Equal to visited only if the current number is already set when Run is entered;
        // afterwards it must be back at -1.
        EXPECT_EQ(g_script.seenCurrent, c.visited) << c.name;
        EXPECT_TRUE(g_script.runningFlowWasSet) << c.name;
        EXPECT_EQ(main->GetPreviousFlowNumber(), c.previous) << c.name;
        EXPECT_EQ(main->GetCurrentFlowNumber(), -1) << c.name;
        EXPECT_EQ(main->GetRunningFlow(), nullptr) << c.name;
    }
    main->SetQuitFlag(0);
    EXPECT_EQ(HeapUsed(), usedBefore) << "every flow is freed";
}

// Scripted frame results for the flows' own choices.
struct FrameScript {
    bool startupOk = true;
    std::int32_t titleAnswer = 0;
    std::int32_t diaryState = 1;
    DiaryFrameResult diary;
    std::uint32_t campEntryMode = 0;
    bool townDue = false;
    bool temporaryAtGossip = false;
    // Whether the gossip frame's lists could take 11,000 elements from the pool lent.
    bool listPoolAtGossip = false;
    // Battle results in order (the last one repeats), the won flag of each.
    std::vector<std::int32_t> battleResults{1};
    bool won = false;
    // The runner that sets the quit flag: "title", "diary", "battle", "ending".
    std::string quitIn;
    // Runner names in call order, appended by MaybeQuit; the tests compare this to prove what ran
    // and what did not.
    std::vector<std::string> calls;
    std::vector<std::int32_t> battles;
    // The previousScenario that story mode held at the start of each battle, parallel to battles.
    std::vector<std::int32_t> previous;
};
FrameScript g_frames;

// Every scripted runner that stands for a frame calls this first. Setting the quit flag does not
// cut the runner short: it still returns its scripted answer, so the flow has to notice the flag
// itself.
void MaybeQuit(const char* runner) {
    g_frames.calls.push_back(runner);
    if (g_frames.quitIn == runner) CMain::Instance()->SetQuitFlag(1);
}
bool ScriptStartup() {
    MaybeQuit("startup");
    return g_frames.startupOk;
}
void ScriptOpening() { MaybeQuit("opening"); }
std::int32_t ScriptTitle() {
    MaybeQuit("title");
    return g_frames.titleAnswer;
}
// Besides filling the result, it writes campEntryMode into the play log, so a test can see whether
// the diary flow changes that value afterwards.
std::int32_t ScriptDiary(DiaryFrameResult& result) {
    MaybeQuit("diary");
    result = g_frames.diary;
    if (CUIPlayLog* log = CUIPlayLog::Get()) log->campEntryMode = g_frames.campEntryMode;
    return g_frames.diaryState;
}
bool ScriptTownDue() { return g_frames.townDue; }
std::int32_t ScriptGossip() {
    MaybeQuit("gossip");
    g_frames.temporaryAtGossip = CSaveDataManager::GetInstance()->IsTemporary();
    // The order of the three checks measures the pool exactly: nothing used yet, 11,000 elements
    // fit, and one more does not. The elements are not given back here; the caller's pool has to
    // be withdrawn after the frame.
    g_frames.listPoolAtGossip = GetListElementPoolUsed() == 0 && AllocListElements(11000) != nullptr &&
                                AllocListElements(1) == nullptr;
    return 1;
}
std::int32_t ScriptBattle(std::int32_t scenario, bool& won) {
    MaybeQuit("battle");
    // Taken before the push, so it is the index of this battle. With results {1} and two battles,
    // i is 0 and then 1; 1 is past the end, so the last entry, index 0, is used again.
    const std::size_t i = g_frames.battles.size();
    g_frames.battles.push_back(scenario);
    g_frames.previous.push_back(GetStoryModeState().previousScenario);
    won = g_frames.won;
    return g_frames.battleResults[i < g_frames.battleResults.size() ? i : g_frames.battleResults.size() - 1];
}
std::int32_t ScriptEnding() {
    MaybeQuit("ending");
    return 1;
}
// Filled by position, so the order must match the members of SFlowFrameRunners. runCampScene is
// not given here; the camp test sets it in a copy of its own.
constexpr SFlowFrameRunners kScriptRunners{ScriptStartup, ScriptOpening, ScriptTitle,  ScriptDiary,
                                           ScriptTownDue, ScriptGossip,  ScriptBattle, ScriptEnding};

// Runs the real flows from CreateGameflow one at a time, with only their frames replaced by the
// script. The play log and save data manager exist for the whole test, since the flows and
// scripted runners use them.
class FlowChoicesTest : public FlowsTest {
protected:
    void SetUp() override {
        FlowsTest::SetUp();
        CUIPlayLog::Create();
        CSaveDataManager::Create();
        CSaveDataManager::GetInstance()->Reset();
        SetFlowFrameRunners(&kScriptRunners);
    }
    // Undoes SetUp in reverse order, and clears the quit flag, which a case may have left set in
    // the CMain instance.
    void TearDown() override {
        SetFlowFrameRunners(nullptr);
        CSaveDataManager::Destroy();
        CUIPlayLog::Destroy();
        CMain::Instance()->SetQuitFlag(0);
        FlowsTest::TearDown();
    }
    // Runs one flow of the number once; answers its next-flow number.
    static std::int32_t RunOne(std::int32_t number) {
        // The flow is created and run directly, not through RunFlows, so the loop's own handling
        // plays no part. The caller has to set the quit flag as it wants it beforehand.
        CGameflow* flow = CreateGameflow(number);
        flow->Run();
        const std::int32_t next = flow->GetNextFlow();
        delete flow;
        return next;
    }
};

TEST_F(FlowChoicesTest, StartupOpeningAndTitleChooseTheirSuccessors) {
    struct Case {
        const char* name;
        std::int32_t flow;
        bool startupOk;
        std::int32_t titleAnswer;
        const char* quitIn;
        std::int32_t next;
    };
    // Title answers 0, 2 and 3 lead to 3, 1 and -1. In the quit cases the runner's normal answer
    // would lead on, so -1 there can only come from the flag.
    const Case cases[] = {
        {"start-up done", kFlowStartup, true, 0, "", 1},
        {"start-up failed", kFlowStartup, false, 0, "", -1},
        {"opening", kFlowOpening, true, 0, "", 2},
        {"quit in the opening", kFlowOpening, true, 0, "opening", -1},
        {"title start button", kFlowTitle, true, 0, "", 3},
        {"title timeout", kFlowTitle, true, 2, "", 1},
        {"title quit", kFlowTitle, true, 3, "", -1},
        {"quit on the title", kFlowTitle, true, 0, "title", -1},
    };
    for (const Case& c : cases) {
        g_frames = FrameScript{};
        g_frames.startupOk = c.startupOk;
        g_frames.titleAnswer = c.titleAnswer;
        g_frames.quitIn = c.quitIn;
        CMain::Instance()->SetQuitFlag(0);
        EXPECT_EQ(RunOne(c.flow), c.next) << c.name;
    }
    // With the quit flag already set the opening runs nothing.
    g_frames = FrameScript{};
    // Differs from "quit in the opening" above, where the runner is called and then raises the
    // flag: here calls must stay empty.
    CMain::Instance()->SetQuitFlag(1);
    EXPECT_EQ(RunOne(kFlowOpening), -1);
    EXPECT_TRUE(g_frames.calls.empty());
}

TEST_F(FlowChoicesTest, TheDiaryLeadsToStoryModeOrBackToTheTitle) {
    struct Case {
        const char* name;
        std::int32_t state;
        std::int32_t slot;
        std::int32_t requested;
        std::uint32_t entryKind;
        const char* quitIn;
        std::int32_t next;
        std::uint32_t entryKindAfter;
    };
    // Slots 0, 3 and 10 are accepted, -1 and 11 are not. The rejected rows also request flow 4 but
    // go to 2, so the request alone does not decide. Entry kind 1 becomes 0 only when a new
    // adventure starts; a loaded one keeps 2.
    const Case cases[] = {
        {"new adventure", 1, 0, -1, 1, "", 4, 0},
        {"new adventure in the extra slot", 1, 10, -1, 1, "", 4, 0},
        {"loaded adventure", 1, 3, 4, 2, "", 4, 2},
        {"slot 11", 1, 11, 4, 1, "", 2, 1},
        {"no slot", 1, -1, 4, 1, "", 2, 1},
        {"second outcome", 2, 0, 4, 1, "", 2, 1},
        {"back to title", 3, 0, 4, 1, "", 2, 1},
        {"quit", 4, 0, 4, 1, "diary", -1, 1},
    };
    for (const Case& c : cases) {
        g_frames = FrameScript{};
        g_frames.diaryState = c.state;
        g_frames.diary.slot = c.slot;
        g_frames.diary.requestedFlow = c.requested;
        g_frames.campEntryMode = c.entryKind;
        g_frames.quitIn = c.quitIn;
        CMain::Instance()->SetQuitFlag(0);
        EXPECT_EQ(RunOne(kFlowAdventureDiary), c.next) << c.name;
        EXPECT_EQ(CUIPlayLog::Get()->campEntryMode, c.entryKindAfter) << c.name;
    }
}

TEST_F(FlowChoicesTest, StoryModePlaysScenariosWhileOneIsWaiting) {
    struct Case {
        const char* name;
        std::int32_t nextScenario;
        std::int32_t followScenario;
        std::uint32_t saved;
        std::vector<std::int32_t> results;
        bool won;
        std::uint32_t word6;
        const char* quitIn;
        std::vector<std::int32_t> battles;
        std::vector<std::int32_t> previous;
        bool ending;
        std::int32_t stepState;
        std::int32_t next;
    };
    // A waiting scenario goes before the saved one: with 7 waiting and 9 saved only 7 is fought.
    // 500 and -1 both mean nothing to play, and the saved 0xFFFFFFFF is -1 as a signed number. The
    // follow-up 12 comes after 68 on results 1 and 2, but not on 3 or 4. The ending needs both
    // scenario 53 and a win.
    const Case cases[] = {
        {"nothing waiting, nothing saved", 500, -1, 500, {1}, false, 0, "", {}, {}, false, -1, 2},
        {"nothing waiting, -1 saved", -1, -1, 0xFFFFFFFFu, {1}, false, 0, "", {}, {}, false, -1, 2},
        {"the saved scenario", -1, -1, 9, {1}, false, 0, "", {9}, {-1}, false, 0, 2},
        {"the waiting one first", 7, -1, 9, {1}, false, 0, "", {7}, {-1}, false, 0, 2},
        {"the detour, then the follow-up", 68, 12, 9, {1}, false, 0, "", {68, 12}, {-1, 68}, false, 0, 2},
        {"the second outcome continues", 68, 12, 9, {2}, false, 0, "", {68, 12}, {-1, 68}, false, 0, 2},
        {"back to title stops", 68, 12, 9, {3}, false, 0, "", {68}, {-1}, false, 4, 2},
        {"back to title with word 6", 68, 12, 9, {3}, false, 1, "", {68}, {-1}, false, 3, 2},
        {"quit in the battle", 68, 12, 9, {4}, false, 0, "battle", {68}, {-1}, false, 4, -1},
        {"won last battle", 53, -1, 9, {1}, true, 0, "", {53}, {-1}, true, 0, 2},
        {"lost last battle", 53, -1, 9, {1}, false, 0, "", {53}, {-1}, false, 0, 2},
        {"won another battle", 52, -1, 9, {1}, true, 0, "", {52}, {-1}, false, 0, 2},
        {"quit in the ending", 53, -1, 9, {1}, true, 0, "ending", {53}, {-1}, true, 0, -1},
    };
    for (const Case& c : cases) {
        g_frames = FrameScript{};
        g_frames.battleResults = c.results;
        g_frames.won = c.won;
        g_frames.quitIn = c.quitIn;
        CUIPlayLog* log = CUIPlayLog::Get();
        log->nextBattleId = c.nextScenario;
        log->followBattleId = c.followScenario;
        log->campFlag = c.word6;
        GetCurrentGameData()->currentScenario = c.saved;
        CMain::Instance()->SetQuitFlag(0);
        EXPECT_EQ(RunOne(kFlowStoryMode), c.next) << c.name;
        EXPECT_EQ(g_frames.battles, c.battles) << c.name;
        EXPECT_EQ(g_frames.previous, c.previous) << c.name;
        const bool ended = std::find(g_frames.calls.begin(), g_frames.calls.end(), "ending") != g_frames.calls.end();
        EXPECT_EQ(ended, c.ending) << c.name;
        EXPECT_EQ(GetStoryModeState().stepState, c.stepState) << c.name;
        // The same for every row, even after a quit or a return to the title; only stepState and
        // the next flow tell the outcomes apart.
        EXPECT_EQ(GetStoryModeState().result, 2) << c.name;
        // Has to be 0 afterwards also in the row that starts with 1, so the flag does not leak
        // into the next story run.
        EXPECT_EQ(log->campFlag, 0u) << c.name;
    }
}

std::vector<std::int32_t> g_camps;
std::int32_t g_campDeparture = -1;  // the scenario the next camp's departure names, once
// Records the scenario it is given, -1 when resuming from a save and otherwise the battle just
// fought. Its result comes from the same list as the battles'.
std::int32_t ScriptCamp(std::int32_t scenario) {
    MaybeQuit("camp");
    g_camps.push_back(scenario);
    CUIPlayLog::Get()->nextBattleId = g_campDeparture;
    // Used up by the first camp, so the camp after the battle names no scenario and the story ends
    // instead of looping.
    g_campDeparture = -1;
    return g_frames.battleResults.front();
}

// A slot saved in the camp (the church saves under the camp's scenario) resumes in the
// camp, not in a battle of the camp's scenario: neither a town event nor a battle runs
// before it. Its departure goes on to the scenario it names, whose battle is followed by
// the camp again; quitting in it stops the story. Without a camp in the table the
// scenario is played as any other.
TEST_F(FlowChoicesTest, ASavedCampScenarioResumesInTheCamp) {
    struct Case {
        const char* name;
        std::uint32_t saved;
        bool withCamp;
        std::int32_t result;
        std::int32_t departure;
        const char* quitIn;
        std::vector<std::string> calls;
        std::vector<std::int32_t> camps;
        std::vector<std::int32_t> battles;
        std::int32_t next;
    };
    // First row: the camp gets -1 and names 4, the gossip frame and battle 4 follow, then the camp
    // gets 4 and names nothing. Saved scenario 2 is not a camp, so it is fought first and the camp
    // comes after it.
    const Case cases[] = {
        {"camp 0, left for scenario 4", 0, true, 1, 4, "", {"camp", "gossip", "battle", "camp"}, {-1, 4}, {4}, 2},
        {"camp 1, not left", 1, true, 1, -1, "", {"camp"}, {-1}, {}, 2},
        {"quit in the camp", 0, true, 4, 4, "camp", {"camp"}, {-1}, {}, -1},
        {"a battle scenario is fought", 2, true, 1, -1, "", {"gossip", "battle", "camp"}, {2}, {2}, 2},
        {"no camp in the table", 0, false, 1, -1, "", {"gossip", "battle"}, {}, {0}, 2},
    };
    for (const Case& c : cases) {
        g_frames = FrameScript{};
        // A town event is due in every row, so a missing "gossip" before the first "camp" shows
        // that the camp really skipped it.
        g_frames.townDue = true;
        g_frames.quitIn = c.quitIn;
        g_frames.battleResults = {c.result};
        g_camps.clear();
        g_campDeparture = c.departure;
        // The shared table is constant, so the camp runner goes into a copy. That copy lives for
        // one pass only, which is why the shared table is set again before the pass ends.
        SFlowFrameRunners runners = kScriptRunners;
        if (c.withCamp) runners.runCampScene = ScriptCamp;
        SetFlowFrameRunners(&runners);
        CUIPlayLog::Get()->nextBattleId = -1;
        GetCurrentGameData()->currentScenario = c.saved;
        CMain::Instance()->SetQuitFlag(0);
        EXPECT_EQ(RunOne(kFlowStoryMode), c.next) << c.name;
        EXPECT_EQ(g_frames.calls, c.calls) << c.name;
        EXPECT_EQ(g_camps, c.camps) << c.name;
        EXPECT_EQ(g_frames.battles, c.battles) << c.name;
        SetFlowFrameRunners(&kScriptRunners);
    }
}

// Temporary game data while a slot is played; without one the block in play is the
// alternate block itself, which the temporary mode would overwrite, and stays as it is.
TEST_F(FlowChoicesTest, ADueTownEventRunsBeforeTheBattleOnTemporaryGameData) {
    // The order matters: the second pass needs no slot in play and relies on the first having
    // closed its slot on leaving story mode.
    for (const bool slotPlayed : {true, false}) {
        g_frames = FrameScript{};
        g_frames.townDue = true;
        if (slotPlayed) {
            ASSERT_TRUE(CSaveDataManager::GetInstance()->LoadSlot(0, false));
        }
        CUIPlayLog::Get()->nextBattleId = 7;
        EXPECT_EQ(RunOne(kFlowStoryMode), 2);
        EXPECT_EQ(g_frames.calls, (std::vector<std::string>{"gossip", "battle"}));
        EXPECT_EQ(g_frames.temporaryAtGossip, slotPlayed);
        EXPECT_TRUE(g_frames.listPoolAtGossip) << "the scenario step lends its 11,000 list elements";
        EXPECT_EQ(AllocListElements(1), nullptr) << "and takes them back after the frame";
        EXPECT_FALSE(CSaveDataManager::GetInstance()->IsTemporary()) << "story mode ends with the slot closed";
    }
}

// A battle ending with result 1 takes away the new marks the player has seen: the mail
// box's and those of the seen entries of the three bags; unseen entries keep theirs, and
// a battle left for the title clears nothing.
TEST_F(FlowChoicesTest, AFinishedBattleClearsTheSeenNewMarks) {
    for (const std::int32_t result : {1, 3}) {
        g_frames = FrameScript{};
        g_frames.battleResults = {result};
        CGameSaveData* data = GetCurrentGameData();
        ASSERT_NE(data, nullptr);
        data->mailBox.Reset();
        ASSERT_TRUE(data->mailBox.Add(5));
        data->mailBox.entries[0].newFlag = 1;
        data->mailBox.entries[0].byte4 = 1;
        CBagSaveData* bags[3] = {&data->equipmentBag, &data->materialBag, &data->importantBag};
        for (CBagSaveData* bag : bags) {
            // Entries 0 and 1 are both new and differ only in being seen, so clearing all marks
            // alike would fail on entry 1.
            bag->SetNew(0, true);
            bag->SetSeen(0, true);
            bag->SetNew(1, true);
            bag->SetSeen(1, false);
        }
        CUIPlayLog::Get()->nextBattleId = 7;
        EXPECT_EQ(RunOne(kFlowStoryMode), 2);
        // Makes sure the battle was really fought; without it, unchanged marks after result 3
        // would prove nothing.
        ASSERT_EQ(g_frames.battles, std::vector<std::int32_t>{7});
        const bool cleared = result == 1;
        EXPECT_EQ(data->mailBox.entries[0].newFlag, cleared ? 0 : 1) << result;
        for (CBagSaveData* bag : bags) {
            EXPECT_EQ(bag->IsNew(0), !cleared) << result;
            EXPECT_TRUE(bag->IsNew(1)) << "an unseen entry stays new, result " << result;
        }
    }
}

// The real flows, counted on their way through the factory.
std::vector<std::int32_t> g_created;
// Notes the number before creating the flow, so a request counts even if creation were to fail.
CGameflow* CountingFactory(std::int32_t number) {
    g_created.push_back(number);
    return CreateGameflow(number);
}

// Without an archive the title has no textures: its frame ends with 4, the program
// with it.
TEST_F(FlowsTest, TheRealFlowsRunStartupAndOpeningAndATitleWithoutTexturesEndsTheProgram) {
    SetFrameStep(1);
    // Measured before the draw list and the scheduler exist, so both must be gone again before the
    // final comparison.
    const std::uint64_t usedBefore = HeapUsed();
    CPrimDrawList::Create();
    ASSERT_TRUE(CBackReadScheduler::Initialize());
    g_created.clear();
    SetGameflowFactory(CountingFactory);
    CMain::Instance()->RunFlows();
    CBackReadScheduler::Terminate();
    // Each flow is asked for once and nothing after the title, so the title's choice ended the
    // loop.
    EXPECT_EQ(g_created, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(CMain::Instance()->GetPreviousFlowNumber(), 2);
    CPrimDrawList::Destroy();
    EXPECT_EQ(HeapUsed(), usedBefore);
}

} // namespace
