// Start-up and teardown: the order of the step tables, recording steps that stop
// start-up at each point, and the real start-up over an archive written to a
// temporary folder, torn down to nothing whether or not it finished.
#include "engine/shader/ShaderAccessory.h"
#include "game/action/core/ActionSystem.h"
#include "game/app/AppSteps.h"
#include "game/app/Flows.h"
#include "game/data/AppData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/main/DataArchive.h"
#include "game/main/FileCacheManager.h"
#include "game/main/Main.h"
#include "game/online/OnlineCensus.h"
#include "game/online/OnlineManager.h"
#include "game/sound/SituVoiceManager.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "source/system/KeyMapStore.h"
#include "source/system/PadManager.h"
#include "source/system/LogFile.h"
#include "source/system/RealTimeUpdater.h"
#include "source/system/SystemMemoryBlocks.h"
#include "source/system/WorkerThreadMgr.h"
#include "tests/engine/core/FsFixture.h"
#include "tools/fixtures/LinkDataWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// The lists are also used by number below: 0 is Init, 1 is InitSubsystems and 3 is Term, so
// reordering the ids breaks RecordStep and the quit and failure tests.
constexpr std::uint32_t kListCount = static_cast<std::uint32_t>(AppStepListId::Count);

// Reads the default table, which gives the recording tests their expected order while their own
// tables are installed.
std::vector<std::string> Names(AppStepListId id) {
    std::vector<std::string> out;
    const AppStepList& list = DefaultAppSteps(id);
    for (std::uint32_t i = 0; i < list.count; ++i) out.push_back(list.steps[i].name);
    return out;
}

// Whole lists are compared, so a step that is added, renamed or moved must be changed here too.
// Term starts by stopping the frame step thread, which Init started last, and gives back the heap
// and its memory blocks after the singletons and subsystems are gone.
TEST(AppStepTablesTest, StepsComeInTheirFixedOrder) {
    EXPECT_EQ(Names(AppStepListId::Init),
              (std::vector<std::string>{"PrepareDevices", "PlatformSystemInit", "RecordMainThread", "SystemMemoryBlocks",
                                        "SystemHeap::Initialize", "InitDevices", "CreateSoundDevice", "InitSubsystems", "CreateSingletons",
                                        "CPadManager::SetActionMapEnabled", "StartFrameStepThread"}));
    EXPECT_EQ(Names(AppStepListId::InitSubsystems),
              (std::vector<std::string>{"SystemHeap::InitSubHeap", "PadGameHooks", "InitPadManager", "WorkTexManager",
                                        "OpenDataArchive", "CFileCacheManager", "DepthTexManager",
                                        "CreateWorkerThreadMgr", "LoadGameTextSet", "CPrimDrawList", "CScreenFade",
                                        "LanguageTextTexture", "SystemFreeWin", "CTextDrawer", "CSaveDataJob",
                                        "CDlcJob::Create", "SoundManagersFirst"}));
    EXPECT_EQ(Names(AppStepListId::CreateSingletons),
              (std::vector<std::string>{"SetupWindowMode", "CAppData", "CRealTimeUpdater", "ResetTimerBase",
                                        "CUIPrimPool", "CUIPlayLog", "GameParameterBlocks::Create", "CBattleEnv",
                                        "CollisionContext", "BattlePhysics", "COnlineManager::Create",
                                        "CSituVoiceManager", "CExhibitionManager", "InitAppData",
                                        "CTrophyManager::Create", "SoundManagersSecond", "ModelResourceManagers",
                                        "ActionSystem", "EffectSystem", "CStoryAdvanceMgr", "CTownManager", "LoadAllyMonsterText",
                                        "TextDrawerLanguage"}));
    EXPECT_EQ(Names(AppStepListId::Term),
              (std::vector<std::string>{"StopFrameStepThread", "DestroySingletons", "TermSubsystems", "ReleaseSoundDevice", "ReleaseDevices",
                                        "SystemHeap::Reset", "FreeSystemMemoryBlocks", "PlatformSystemTerm",
                                        "ReleaseDirectInput"}));
    // Not an exact mirror of CreateSingletons: CUIBattleEndCtrl, OnlineStorageHolder and
    // CUIBattleResultCtrl have no creating step there, and CStoryAdvanceMgr comes before
    // CTownManager in both lists.
    EXPECT_EQ(Names(AppStepListId::DestroySingletons),
              (std::vector<std::string>{"CUIBattleEndCtrl", "CStoryAdvanceMgr", "CTownManager", "EffectSystem", "ActionSystem", "CTrophyManager::Destroy",
                                        "OnlineStorageHolder", "COnlineManager::Destroy", "BattlePhysics", "CollisionContext", "CBattleEnv", "CExhibitionManager", "CSituVoiceManager", "CRealTimeUpdater",
                                        "GameParameterBlocks::Destroy", "CUIBattleResultCtrl", "CUIPlayLog", "CUIPrimPool",
                                        "CAppData"}));
    // The pairs that depend on each other do run backwards: the file cache goes before the archive
    // that was opened ahead of it, the pad manager before its hooks, and the heap step is last
    // here as its partner is first above.
    EXPECT_EQ(Names(AppStepListId::TermSubsystems),
              (std::vector<std::string>{"SoundManagers", "CDlcJob::Terminate", "CSaveDataJob", "CTextDrawer",
                                        "SystemFreeWin", "LanguageTextTexture", "CScreenFade", "CPrimDrawList",
                                        "UnloadGameTextSet", "ShutdownWorkerThreadMgr", "DepthTexManager::Destroy",
                                        "CFileCacheManager::Terminate", "CloseDataArchive", "WorkTexManager::Destroy",
                                        "TermPadManager", "PadGameHooks", "UnloadSystemTextTables", "SystemHeap::Terminate"}));
    // The quit flag is looked at after the steps from the common text to the text drawer.
    const AppStepList& sub = DefaultAppSteps(AppStepListId::InitSubsystems);
    // The tested steps are neighbours, indices 8 to 13 of 17; the quit tests further down rely on
    // those positions.
    std::vector<std::string> testsQuit;
    for (std::uint32_t i = 0; i < sub.count; ++i) {
        if (sub.steps[i].testsQuit) testsQuit.push_back(sub.steps[i].name);
    }
    EXPECT_EQ(testsQuit, (std::vector<std::string>{"LoadGameTextSet", "CPrimDrawList", "CScreenFade",
                                                   "LanguageTextTexture", "SystemFreeWin", "CTextDrawer"}));
}

// Finds a step by its exact name in the default table and returns a pointer into that table, or
// null when no step has the name.
const AppStep* FindStep(AppStepListId id, const char* name) {
    const AppStepList& list = DefaultAppSteps(id);
    for (std::uint32_t i = 0; i < list.count; ++i)
        if (std::string(list.steps[i].name) == name) return &list.steps[i];
    return nullptr;
}

// Every subsystem of the tables is built, so no step is passed over; the situation
// voices are made among the singletons and go with them, not with the sound managers.
TEST(AppStepTablesTest, EveryStepRunsAndTheSituationVoicesLiveWithTheSingletons) {
    for (std::uint32_t l = 0; l < kListCount; ++l) {
        const AppStepList& list = DefaultAppSteps(static_cast<AppStepListId>(l));
        for (std::uint32_t i = 0; i < list.count; ++i) EXPECT_NE(list.steps[i].run, nullptr) << list.steps[i].name;
    }
    // The singletons live in the system heap: its own steps lay it and take it away.
    const AppStep* steps[] = {FindStep(AppStepListId::Init, "SystemMemoryBlocks"),
                              FindStep(AppStepListId::Init, "SystemHeap::Initialize"),
                              FindStep(AppStepListId::CreateSingletons, "CSituVoiceManager"),
                              FindStep(AppStepListId::DestroySingletons, "CSituVoiceManager"),
                              FindStep(AppStepListId::Term, "SystemHeap::Reset"),
                              FindStep(AppStepListId::Term, "FreeSystemMemoryBlocks")};
    // A renamed step makes FindStep return null, so this must stop the test before the pointers
    // are followed below.
    for (const AppStep* step : steps) ASSERT_TRUE(step != nullptr && step->run != nullptr);
    // Without this check a manager left over from earlier would let the later not-null test pass
    // although the step made nothing.
    ASSERT_EQ(CSituVoiceManager::GetInstance(), nullptr);
    // The && keeps the order and leaves the heap step out when the memory blocks could not be
    // made.
    EXPECT_TRUE(steps[0]->run() && steps[1]->run());
    EXPECT_TRUE(steps[2]->run());
    EXPECT_NE(CSituVoiceManager::GetInstance(), nullptr);
    EXPECT_TRUE(steps[3]->run());
    EXPECT_EQ(CSituVoiceManager::GetInstance(), nullptr);
    EXPECT_TRUE(steps[4]->run() && steps[5]->run());
}

// --- recording steps: same names and quit tests as the real tables ---

struct Recording {
    // Step names in the order they were entered, with the steps of a nested table after the step
    // that runs it.
    std::vector<std::string> calls;
    // ~0u matches no list or step index, so nothing quits or fails until a test sets both numbers
    // of a pair.
    std::uint32_t quitList = ~0u, quitStep = ~0u;
    std::uint32_t failList = ~0u, failStep = ~0u;
    // Owns the steps that the entry of the same index in lists points to, so a vector must not
    // grow once its list is built.
    std::vector<AppStep> steps[kListCount];
    AppStepList lists[kListCount];
};
// Global because a step is a plain function without arguments and has no other way to reach the
// recording.
Recording g_recording;

// Stands in for one real step: notes its name, runs the nested table if it has one, then applies
// the quit or failure the test asked for. The name is noted first, so a failing step is still the
// last entry in calls.
bool RecordStep(std::uint32_t list, std::uint32_t index) {
    const std::string name = g_recording.steps[list][index].name;
    g_recording.calls.push_back(name);
    // The nested tables run through the application object, as the real ones do.
    bool ok = true;
    CMain* main = CMain::Instance();
    // These calls run the installed tables for lists 1 and 2 and so come back into RecordStep.
    // Their result is handed on, because a stop inside a nested table has to end Init as well.
    if (list == 0 && name == "InitSubsystems") ok = main->InitSubsystems();
    if (list == 0 && name == "CreateSingletons") ok = main->CreateSingletons();
    if (list == 3 && name == "DestroySingletons") main->DestroySingletons();
    if (list == 3 && name == "TermSubsystems") main->TermSubsystems();
    // Set after the step's own work and without changing its result, so start-up stops only where
    // the flag is looked at.
    if (list == g_recording.quitList && index == g_recording.quitStep) main->SetQuitFlag(1);
    if (list == g_recording.failList && index == g_recording.failStep) return false;
    return ok;
}

// The list and index are built into the function's type because a step takes no arguments:
// RecordingStepFn<1, 4> records OpenDataArchive.
template <std::uint32_t L, std::uint32_t I>
bool RecordingStepFn() {
    return RecordStep(L, I);
}
using StepFn = bool (*)();
template <std::uint32_t L, std::uint32_t... I>
constexpr std::array<StepFn, sizeof...(I)> RecordingFns(std::integer_sequence<std::uint32_t, I...>) {
    return {&RecordingStepFn<L, I>...};
}
template <std::uint32_t L>
StepFn RecordingFn(std::uint32_t index) {
    // 24 functions are made per list, enough for the longest table, CreateSingletons, with its 23
    // steps. SetUp checks that bound, since a larger index would read past the array.
    static constexpr auto fns = RecordingFns<L>(std::make_integer_sequence<std::uint32_t, 24>{});
    return fns[index];
}
// Turns a run-time list number into a template argument. Numbers above 5 also land in the default
// case and would be recorded as list 5, so a new table needs its own case.
StepFn RecordingFnOf(std::uint32_t list, std::uint32_t index) {
    switch (list) {
    case 0: return RecordingFn<0>(index);
    case 1: return RecordingFn<1>(index);
    case 2: return RecordingFn<2>(index);
    case 3: return RecordingFn<3>(index);
    case 4: return RecordingFn<4>(index);
    default: return RecordingFn<5>(index);
    }
}

class RecordingStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops the calls and the quit or failure settings of the test before.
        g_recording = Recording{};
        for (std::uint32_t l = 0; l < kListCount; ++l) {
            const AppStepList& real = DefaultAppSteps(static_cast<AppStepListId>(l));
            ASSERT_LE(real.count, 24u);
            for (std::uint32_t i = 0; i < real.count; ++i)
                g_recording.steps[l].push_back(AppStep{real.steps[i].name, RecordingFnOf(l, i), real.steps[i].testsQuit});
            // data() is taken after the last push_back, because a growing vector may move its
            // steps and leave the list pointing at freed memory.
            g_recording.lists[l] = AppStepList{g_recording.steps[l].data(), real.count};
            SetAppSteps(static_cast<AppStepListId>(l), &g_recording.lists[l]);
        }
        CMain::Instance()->SetQuitFlag(0);
    }
    void TearDown() override {
        // Null takes the recording table out again, so later tests start up with the default
        // steps.
        for (std::uint32_t l = 0; l < kListCount; ++l) SetAppSteps(static_cast<AppStepListId>(l), nullptr);
        CMain::Instance()->SetQuitFlag(0);
    }
    static std::vector<std::string> AllNames(std::initializer_list<AppStepListId> ids) {
        std::vector<std::string> out;
        for (AppStepListId id : ids) {
            for (const std::string& n : Names(id)) out.push_back(n);
        }
        return out;
    }
};

TEST_F(RecordingStepsTest, FullStartUpThenFullTeardown) {
    ASSERT_TRUE(CMain::Instance()->Init());
    // Init's own steps with the two nested tables inside them.
    std::vector<std::string> expected;
    for (const std::string& n : Names(AppStepListId::Init)) {
        expected.push_back(n);
        if (n == "InitSubsystems") for (const std::string& s : Names(AppStepListId::InitSubsystems)) expected.push_back(s);
        if (n == "CreateSingletons") for (const std::string& s : Names(AppStepListId::CreateSingletons)) expected.push_back(s);
    }
    EXPECT_EQ(g_recording.calls, expected);

    // Emptied so that the second comparison sees the teardown alone.
    g_recording.calls.clear();
    CMain::Instance()->Term();
    expected.clear();
    for (const std::string& n : Names(AppStepListId::Term)) {
        expected.push_back(n);
        if (n == "DestroySingletons") for (const std::string& s : Names(AppStepListId::DestroySingletons)) expected.push_back(s);
        if (n == "TermSubsystems") for (const std::string& s : Names(AppStepListId::TermSubsystems)) expected.push_back(s);
    }
    EXPECT_EQ(g_recording.calls, expected);
}

// Asks for a quit after each step of InitSubsystems in turn and checks where start-up ends. Both
// the calls and the flag are reset per round, since the round before leaves the flag set.
TEST_F(RecordingStepsTest, QuitAfterAQuitTestingStepEndsStartUpThere) {
    const AppStepList& sub = DefaultAppSteps(AppStepListId::InitSubsystems);
    for (std::uint32_t i = 0; i < sub.count; ++i) {
        g_recording.calls.clear();
        CMain::Instance()->SetQuitFlag(0);
        g_recording.quitList = 1;
        g_recording.quitStep = i;
        const bool ok = CMain::Instance()->Init();
        if (!sub.steps[i].testsQuit) {
            // Quit outside the tested steps is noticed by the next tested one; after
            // the last, start-up goes on (and the flow loop ends at its first test).
            bool testedLater = false;
            // For example, a quit at index 4, OpenDataArchive, is noticed after index 8,
            // LoadGameTextSet, and Init fails; at index 14, CSaveDataJob, no tested step is left
            // and Init succeeds.
            for (std::uint32_t j = i + 1; j < sub.count; ++j) testedLater = testedLater || sub.steps[j].testsQuit;
            EXPECT_EQ(ok, !testedLater) << sub.steps[i].name;
            continue;
        }
        EXPECT_FALSE(ok) << sub.steps[i].name;
        EXPECT_EQ(g_recording.calls.back(), sub.steps[i].name);
        // CreateSingletons follows InitSubsystems in Init, so its absence shows that the stop was
        // passed up out of the nested table.
        EXPECT_EQ(std::count(g_recording.calls.begin(), g_recording.calls.end(), "CreateSingletons"), 0);
    }
}

// Covers failures in Init's own table and, with list 1, in the nested one; there too the failing
// step must be the last call, as nothing in either table may follow it.
TEST_F(RecordingStepsTest, FailingStepEndsStartUpAtOnce) {
    const std::pair<std::uint32_t, const char*> failing[] = {
        {0, "PrepareDevices"}, {0, "SystemMemoryBlocks"}, {0, "SystemHeap::Initialize"},
        {0, "InitDevices"},    {1, "SystemHeap::InitSubHeap"}, {1, "OpenDataArchive"},
    };
    for (const auto& [list, name] : failing) {
        const std::vector<std::string> names = Names(static_cast<AppStepListId>(list));
        g_recording.calls.clear();
        g_recording.failList = list;
        // OpenDataArchive gives index 4. A name missing from the table would give the table's
        // size, which matches no step, and the test would then fail because Init succeeds.
        g_recording.failStep = static_cast<std::uint32_t>(std::find(names.begin(), names.end(), name) - names.begin());
        EXPECT_FALSE(CMain::Instance()->Init()) << name;
        EXPECT_EQ(g_recording.calls.back(), name);
    }
}

// --- the real start-up ---

using Bytes = std::vector<std::uint8_t>;

// Every entry is a packed container holding one empty sub-file: whatever a loader
// asks of the archive is there, and what it cannot use it must skip.
void WriteFullArchive(const std::string& folder) {
    fixtures::LinkDataWriter writer;
    // Fills each record id, so a loader's request finds a readable container whichever id it uses.
    for (std::uint32_t id = 0; id < fixtures::kLinkDataRecords; ++id) {
        fixtures::PackedContainerWriter container(0);
        container.Add(Bytes{});
        writer.SetRaw(id, container.Build());
    }
    // A fatal assertion ends just this helper, not the calling test, which goes on to Init and
    // records further failures there.
    ASSERT_TRUE(writer.Write(folder));
}

// Wraps one real step of a table so that the quit flag is set after it.
AppStep g_quitTable[24];
// Points at g_quitTable from the start; the count stays 0 until the test has copied the steps in.
AppStepList g_quitList{g_quitTable, 0};
// The real function that RunThenQuit calls; a global, as a step cannot carry data of its own.
bool (*g_wrappedStep)() = nullptr;
// Runs the real step before setting the flag, so what the step makes exists and must be torn down.
// The step's own result is returned, which leaves the flag as the reason for the stop.
bool RunThenQuit() {
    const bool ok = g_wrappedStep ? g_wrappedStep() : true;
    CMain::Instance()->SetQuitFlag(1);
    return ok;
}

class RealStartUpTest : public FsFixture {
protected:
    void SetUp() override {
        FsFixture::SetUp();
        log_ = std::tmpfile();
        ASSERT_NE(log_, nullptr);
        // Attached before a test calls Init, so that the lines of the earliest steps are caught
        // too.
        AttachLogStream(log_);
        CMain::Instance()->SetQuitFlag(0);
    }
    void TearDown() override {
        // The step table, flow factory and quit flag are shared by the whole program and would
        // otherwise reach into the next test.
        SetAppSteps(AppStepListId::InitSubsystems, nullptr);
        SetGameflowFactory(nullptr);
        CMain::Instance()->SetQuitFlag(0);
        // Has to come before fclose, since using a stream after it is closed is undefined.
        ResetLogFileForNewRun();
        std::fclose(log_);
        FsFixture::TearDown();
    }
    // Returns the whole log so far. The flush and rewind are needed because a stream open for both
    // must be flushed or repositioned between writing and reading.
    std::string Log() {
        std::fflush(log_);
        std::rewind(log_);
        std::string text;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, log_)) > 0) text.append(buffer, n);
        return text;
    }
    // Checks the globals that start-up fills, and holds equally for objects that were not reached,
    // so it fits a partial start-up. Call it after Term; the text in when tells the rounds of a
    // loop apart in failure messages.
    static void ExpectNothingLeft(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(fzgl::GetSystem(), nullptr);
        EXPECT_EQ(GetSystemMemoryBlocks().block1, nullptr);
        EXPECT_EQ(GetSystemMemoryBlocks().block3, nullptr);
        EXPECT_EQ(CAppData::GetInstance(), nullptr);
        EXPECT_EQ(GameParameterBlocks::GetInstance(), nullptr);
        EXPECT_EQ(CPrimDrawList::Get(), nullptr);
        EXPECT_EQ(GetScreenFade(), nullptr);
        EXPECT_EQ(CTextDrawer::Get(), nullptr);
        EXPECT_EQ(CUIPrimPool::Get(), nullptr);
        EXPECT_EQ(CRealTimeUpdater::GetInstance(), nullptr);
        EXPECT_EQ(CSituVoiceManager::GetInstance(), nullptr);
        EXPECT_EQ(GetWorkerThreadMgr(), nullptr);
        EXPECT_EQ(CFileCacheManager::GetInstance(), nullptr);
        EXPECT_EQ(CPadManager::Instance(), nullptr);
        EXPECT_EQ(GetKeyMapStore(), nullptr);
        EXPECT_FALSE(CMain::Instance()->StepThread().HasThread());
        EXPECT_FALSE(COnlineManager::IsCreated());
        EXPECT_EQ(GetActionSystem(), nullptr);
        EXPECT_FALSE(HasFamilyModelResources());
        EXPECT_EQ(GetModelTextureRscInfo(), nullptr);
    }
    std::FILE* log_ = nullptr;
};

TEST_F(RealStartUpTest, MissingArchiveEndsStartUpWithItsLogLine) {
    EXPECT_FALSE(CMain::Instance()->Init());
    // Term is due after a failed Init as well: the steps ahead of OpenDataArchive, such as the
    // heap and the pad manager, have already run.
    CMain::Instance()->Term();
    EXPECT_NE(Log().find("Load Index Failed"), std::string::npos);
    ExpectNothingLeft("after a missing archive");
}

std::vector<std::int32_t> g_realFlows;
// Notes the flow number and still returns the real flow, so RunFlows works as usual; asking for
// the diary also sets the quit flag, which keeps the run from going on past it.
CGameflow* QuitAtDiary(std::int32_t number) {
    g_realFlows.push_back(number);
    if (number == kFlowAdventureDiary) CMain::Instance()->SetQuitFlag(1);
    return CreateGameflow(number);
}

TEST_F(RealStartUpTest, LoadsEveryTableRunsTheFlowsAndTearsDown) {
    // Must be written before Init, where OpenDataArchive fails and ends start-up if the archive is
    // not there.
    WriteFullArchive(root_ + "/play/x");
    ASSERT_TRUE(CMain::Instance()->Init());
    EXPECT_TRUE(IsMainThread());
    EXPECT_NE(CAppData::GetInstance(), nullptr);
    EXPECT_NE(GameParameterBlocks::GetInstance(), nullptr);
    EXPECT_NE(CTextDrawer::Get(), nullptr);
    EXPECT_NE(GetWorkerThreadMgr(), nullptr);
    EXPECT_NE(CPadManager::Instance(), nullptr);
    EXPECT_NE(CSituVoiceManager::GetInstance(), nullptr);
    // The cast matters: with several base classes the IKeyMapStore part can lie at another address
    // than the pad manager itself.
    EXPECT_EQ(GetKeyMapStore(), static_cast<IKeyMapStore*>(CPadManager::Instance()));
    EXPECT_TRUE(CMain::Instance()->StepThread().HasThread());
    EXPECT_TRUE(COnlineManager::IsCreated());
    EXPECT_EQ(COnlineManager::GetNetworkStatus(), 2u);
    EXPECT_EQ(OnlineCensus::GetState(), 0u); // started, not yet stepped
    EXPECT_NE(GetActionSystem(), nullptr);
    EXPECT_TRUE(HasFamilyModelResources());
    EXPECT_NE(GetModelTextureRscInfo(), nullptr);

    g_realFlows.clear();
    SetGameflowFactory(QuitAtDiary);
    CMain::Instance()->RunFlows();
    // Every entry of this archive is an empty container: the title cannot load its
    // sheet, which ends the program (the generated archive's title is run in
    // GeneratedStoryTest).
    EXPECT_EQ(g_realFlows, (std::vector<std::int32_t>{0, 1, 2}));
    // The frame steps updated the online layer: the census met the manager and stopped.
    EXPECT_EQ(OnlineCensus::GetState(), OnlineCensus::kStopped);
    EXPECT_EQ(OnlineCensus::GetCurrentStep(), nullptr);
    EXPECT_EQ(COnlineManager::GetState(), 0u);
    CMain::Instance()->Term();

    // Read after Term, so the checks below cover the lines of start-up, flows and teardown
    // together.
    const std::string log = Log();
    EXPECT_NE(log.find("Init Devices Start"), std::string::npos);
    EXPECT_NE(log.find("Shader Accessories : "), std::string::npos);
    // The deferred path's kinds are registered by the device start-up; "BlendColor" never is.
    for (const char* kind : {"Dir", "GBuffer", "ClusterLightList", "ClusterDecalList", "GlossinessFader", "IndexedRim",
                             "AmbientOcc", "BlendColor"}) {
        bool found = false;
        // Walks the linked list of registered creators; as this runs after Term, the registrations
        // are expected to outlast the teardown.
        for (const fzgl::CShaderAccessoryCreator* c = fzgl::CShaderAccessoryCreator::First(); c; c = c->m_next)
            found |= std::string(c->m_name) == kind;
        // One comparison serves both cases: "Dir" must be found, while "BlendColor" must not.
        EXPECT_EQ(found, std::string(kind) != "BlendColor") << kind;
    }
    // Together with the next check this separates two causes: the archive could be read
    // throughout, but the title's file held nothing to make a texture from.
    EXPECT_EQ(log.find("Read Archive File Failed"), std::string::npos) << log;
    EXPECT_NE(log.find("Title : texture file 156 could not be loaded"), std::string::npos) << log;
    ExpectNothingLeft("after a full run");
}

// Runs the real steps and stops after each quit-testing one, indices 8 to 13, which makes six
// start-ups, each with its own teardown.
TEST_F(RealStartUpTest, QuitDuringSubsystemStartUpTearsDownWhatWasMade) {
    WriteFullArchive(root_ + "/play/x");
    const AppStepList& real = DefaultAppSteps(AppStepListId::InitSubsystems);
    for (std::uint32_t i = 0; i < real.count; ++i) {
        if (!real.steps[i].testsQuit) continue;
        // The full copy also undoes the wrapping of the round before; with index 8 still wrapped,
        // the round for index 9 would stop too early.
        for (std::uint32_t j = 0; j < real.count; ++j) g_quitTable[j] = real.steps[j];
        // Keeps the real function before the slot is pointed at RunThenQuit, which would otherwise
        // have nothing but itself to call.
        g_wrappedStep = real.steps[i].run;
        g_quitTable[i].run = RunThenQuit;
        g_quitList.count = real.count;
        SetAppSteps(AppStepListId::InitSubsystems, &g_quitList);
        CMain::Instance()->SetQuitFlag(0);
        EXPECT_FALSE(CMain::Instance()->Init()) << real.steps[i].name;
        // What comes after the step was never made.
        if (i < 12) {
            EXPECT_EQ(CTextDrawer::Get(), nullptr) << real.steps[i].name;
        }
        // CAppData belongs to CreateSingletons, which Init reaches only when InitSubsystems has
        // succeeded.
        EXPECT_EQ(CAppData::GetInstance(), nullptr) << real.steps[i].name;
        // Tears down within the loop, so the next round's Init starts from nothing and a leftover
        // is reported under the step that caused it.
        CMain::Instance()->Term();
        ExpectNothingLeft(real.steps[i].name);
    }
}

} // namespace
