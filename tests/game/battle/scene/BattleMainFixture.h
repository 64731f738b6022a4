#pragma once
// The battle frame over recording slots: every call and question of the systems around
// it is logged by name (number and view beside it), questions answer what a test set
// or their neutral answer, and the frame is stepped as the frame loop would step it.
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleMain.h"
#include "game/battle/scene/BattleMainCalls.h"
#include "game/battle/scene/TssStorage.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/ui/flow/BattleEndCtrl.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/DefeatPanel.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/source/system/EngineSystemFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A slot's call, or (call kCount) a step the frame ran itself, heard through the trace.
struct SBattleCallRecord {
    EBattleCall call;
    std::int32_t number;
    std::uint32_t view;
    EBattleStep step = EBattleStep::kCount;
};

class CBattleCallRecorder {
public:
    CBattleCallRecorder() {
        m_table.context = this;
        m_table.call = &CBattleCallRecorder::OnCall;
        m_table.query = &CBattleCallRecorder::OnQuery;
    }
    // The frame's own steps go into the same log, in the order they ran.
    void HearSteps(bool on) {
        Active() = on ? this : nullptr;
        SetBattleStepTrace(on ? &CBattleCallRecorder::OnStep : nullptr);
    }
    const SBattleCallTable* Table() const { return &m_table; }

    void Answer(EBattleQuery query, bool answer) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_answers[query] = answer;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_log.clear();
    }
    std::vector<SBattleCallRecord> Log() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_log;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const SBattleCallRecord& r : Log())
            names.emplace_back(r.step != EBattleStep::kCount ? GetBattleStepName(r.step) : GetBattleCallName(r.call));
        return names;
    }
    std::size_t Count(EBattleStep step) const {
        const std::vector<SBattleCallRecord> log = Log();
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [step](const SBattleCallRecord& r) { return r.step == step; }));
    }
    std::size_t Count(EBattleCall call) const {
        const std::vector<SBattleCallRecord> log = Log();
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [call](const SBattleCallRecord& r) { return r.call == call; }));
    }
    bool Has(EBattleCall call, std::int32_t number) const {
        for (const SBattleCallRecord& r : Log()) {
            if (r.call == call && r.number == number) return true;
        }
        return false;
    }
    std::vector<std::int32_t> Numbers(EBattleCall call) const {
        std::vector<std::int32_t> numbers;
        for (const SBattleCallRecord& r : Log()) {
            if (r.call == call) numbers.push_back(r.number);
        }
        return numbers;
    }
    // Called inside every recorded call, on the thread that makes it.
    void (*onCall)(EBattleCall call) = nullptr;

private:
    static CBattleCallRecorder*& Active() {
        static CBattleCallRecorder* active = nullptr;
        return active;
    }
    static void OnStep(EBattleStep step) {
        CBattleCallRecorder* self = Active();
        if (self == nullptr) return;
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_log.push_back({EBattleCall::kCount, 0, 0, step});
    }
    static void OnCall(void* context, EBattleCall call, const SBattleCallArgs& args) {
        auto* self = static_cast<CBattleCallRecorder*>(context);
        if (self->onCall != nullptr) self->onCall(call);
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_log.push_back({call, args.number, args.view});
    }
    static bool OnQuery(void* context, EBattleQuery query, const SBattleCallArgs&) {
        auto* self = static_cast<CBattleCallRecorder*>(context);
        std::lock_guard<std::mutex> lock(self->m_lock);
        const auto it = self->m_answers.find(query);
        return it != self->m_answers.end() ? it->second : GetNeutralBattleAnswer(query);
    }

    SBattleCallTable m_table;
    mutable std::mutex m_lock;
    std::vector<SBattleCallRecord> m_log;
    std::map<EBattleQuery, bool> m_answers;
};

class CFakeBattleFrameHost final : public IBattleFrameHost {
public:
    std::int32_t GetEndState() const override { return endState.load(); }
    void SetEndState(std::int32_t state) override { endState.store(state); }
    void SetSceneFlag(bool on) override { sceneFlag = on; }
    void ResetFreeWindows() override { ++windowResets; }
    void QueueFrame2D() override { ++frame2D; }

    std::atomic<std::int32_t> endState{0};
    bool sceneFlag = false;
    int windowResets = 0;
    std::atomic<int> frame2D{0};
};

class BattleMainTest : public EngineSystemTest {
protected:
    void SetUp() override {
        EngineSystemTest::SetUp();
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
        ASSERT_TRUE(CBackReadScheduler::Initialize());
        CBattleEnv::SetInstance(&m_env);
        SetBattleCallTable(m_recorder.Table());
        m_recorder.HearSteps(true);
        SetFrameStep(1);
        CMain::Instance()->SetQuitFlag(0);
    }
    void TearDown() override {
        m_recorder.HearSteps(false);
        SetBattleCallTable(nullptr);
        CBattleEnv::SetInstance(nullptr);
        CBackReadScheduler::Terminate();
        camp_online::TssStorage::Get().Release();
        CUIBattleEndCtrl::Destroy();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
        SetFrameStep(1);
        EngineSystemTest::TearDown();
    }
    static std::uint64_t UsedBytes() {
        std::uint64_t total = 0, used = 0, free = 0;
        SystemHeap::GetStats(&total, &used, &free);
        return used;
    }

    static S_BATTLE_SCENARIO_SETUP Setup(std::int32_t scenario, std::int32_t sceneType) {
        S_BATTLE_SCENARIO_SETUP setup;
        setup.Reset();
        setup.scenarioId = scenario;
        setup.stageId = 0;
        setup.sceneType = sceneType;
        setup.musicId = 7;
        return setup;
    }

    // One pass of the frame loop, all on this thread: the scheduler pumped, the step,
    // its end test, and the draw of the newest buffer.
    bool Step(CBattleMain& frame) {
        CBackReadScheduler::Update();
        // The running screen steps its windows; here only the loading display opens.
        if (CUILoadingDisp* display = CUILoadingDisp::Get()) display->Update();
        // No head-up display here: the test steps the end controller in its place.
        if (CUIBattleEndCtrl* end = CUIBattleEndCtrl::Get()) end->Update();
        // The player's answer to a lost battle's retry question, once it is asked.
        if (CDefeatPanel* defeat = CBattle2D::GetDefeatPanel(); m_retryAnswer >= 0 && defeat != nullptr && defeat->shown != 0 &&
                                                               defeat->requested != CDefeatPanel::kFinished &&
                                                               defeat->state != CDefeatPanel::kFinished)
            defeat->OnRetryChosen(m_retryAnswer != 0);
        frame.Update();
        frame.PostUpdate();
        const bool finished = frame.IsFinished();
        if (frame.DrawsWhileThreaded()) {
            frame.Draw();
            frame.OnAfterDraw();
        }
        m_states.push_back(frame.GetState());
        return finished;
    }
    // Steps until the state is reached or the frame ends; false after the limit.
    // Steps taken while a background job runs do not count: a loaded machine may keep
    // "BackRead" waiting (bounded by 20 s).
    bool StepUntil(CBattleMain& frame, std::int32_t state, int limit = 2000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < limit; ++i) {
            if (frame.GetState() == state) return true;
            if (m_host.GetEndState() != 0) return false;
            const bool jobRuns = CBackReadScheduler::IsActive();
            Step(frame);
            if (jobRuns && std::chrono::steady_clock::now() < deadline) {
                --i;
                SleepMs(1);
            }
        }
        return frame.GetState() == state;
    }
    bool StepUntilEnd(CBattleMain& frame, int limit = 4000) {
        for (int i = 0; i < limit && m_host.GetEndState() == 0; ++i) {
            Step(frame);
            YieldShort();
        }
        return m_host.GetEndState() != 0;
    }
    // The states in the order the steps saw them, repeats folded.
    std::vector<std::int32_t> Visited() const {
        std::vector<std::int32_t> visited;
        for (std::int32_t s : m_states) {
            if (visited.empty() || visited.back() != s) visited.push_back(s);
        }
        return visited;
    }

    CBattleEnv m_env;
    CBattleCallRecorder m_recorder;
    CFakeBattleFrameHost m_host;
    // -1: the retry question stays unanswered; 0 no, 1 yes.
    std::int32_t m_retryAnswer = -1;
    std::vector<std::int32_t> m_states;
};
