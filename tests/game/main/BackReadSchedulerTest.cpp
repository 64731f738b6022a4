#include "game/main/BackReadScheduler.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

using S = CBackReadScheduler;

// Jobs are plain functions, so what they share with the test is static: a gate they
// wait at, the order they ran in, and what their clients were told.
struct Shared {
    std::mutex m;
    std::condition_variable cv;
    bool open = true;
    std::string ran;
    std::string entered;
    bool sawCancel = false;
    std::vector<std::pair<char, std::uint32_t>> told[3]; // (state, elapsed) per client
};
Shared& G() {
    static Shared g;
    return g;
}

void RunJob(char name) {
    std::unique_lock<std::mutex> lock(G().m);
    G().entered += name;
    G().cv.notify_all();
    G().cv.wait(lock, [] { return G().open; });
    G().ran += name;
    G().sawCancel = S::IsCancelled();
}
void JobA() { RunJob('A'); }
void JobB() { RunJob('B'); }
void JobC() { RunJob('C'); }
template <int I>
void Tell(std::uint32_t state, std::uint32_t elapsed) {
    G().told[I].push_back({static_cast<char>('0' + state), elapsed});
}

class BackReadSchedulerTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        Shared& g = G();
        g.open = true;
        g.ran.clear();
        g.entered.clear();
        g.sawCancel = false;
        for (auto& t : g.told) t.clear();
        SetFrameStep(1);
        ASSERT_TRUE(S::Initialize());
    }
    void TearDown() override {
        SetGate(true);
        S::CancelAll();
        S::WaitFinished(true);
        SetFrameStep(1);
        ArchiveFixture::TearDown();
    }
    static void SetGate(bool open) {
        {
            std::lock_guard<std::mutex> lock(G().m);
            G().open = open;
        }
        G().cv.notify_all();
    }
    // A cancel that comes before the thread picks its job up skips the job.
    static void WaitEntered(char name) {
        std::unique_lock<std::mutex> lock(G().m);
        G().cv.wait(lock, [name] { return G().entered.find(name) != std::string::npos; });
    }
    static std::string Ran() {
        std::lock_guard<std::mutex> lock(G().m);
        return G().ran;
    }
    // One pump, then the job it started runs to its end.
    static void PumpAndFinish() {
        S::Update();
        S::WaitFinished(true);
    }
};

TEST_F(BackReadSchedulerTest, JobsRunOneAtATimeBySmallestPriority) {
    S::AddRequest(&JobA, nullptr, 5);
    S::AddRequest(&JobB, nullptr, 1);
    S::AddRequest(&JobC, nullptr, 3);
    // A second add changes nothing, not even the priority.
    S::AddRequest(&JobA, &Tell<0>, 0);
    EXPECT_EQ(S::CountRequests(), 3u);
    for (int i = 0; i < 4; ++i) PumpAndFinish();
    EXPECT_EQ(Ran(), "BCA");
    for (S::Job job : {&JobA, &JobB, &JobC}) EXPECT_TRUE(S::IsRequestInState(job, S::kFinished));
    EXPECT_TRUE(G().told[0].empty());
    S::RemoveRequest(&JobB);
    EXPECT_FALSE(S::HasRequest(&JobB));
    EXPECT_EQ(S::GetRequestState(&JobB), S::kFree);
    EXPECT_EQ(S::CountRequests(), 2u);
}

TEST_F(BackReadSchedulerTest, RunningJobStaysUntilItsEndIsNoticed) {
    SetGate(false);
    S::AddRequest(&JobA, nullptr, 1);
    S::AddRequest(&JobB, nullptr, 2);
    S::Update();
    EXPECT_TRUE(S::IsActive());
    EXPECT_EQ(S::GetRequestState(&JobA), S::kRunning);
    S::RemoveRequest(&JobA);
    EXPECT_EQ(S::GetRequestState(&JobA), S::kRunning);
    EXPECT_FALSE(S::WaitFinished(false));
    S::Update();
    EXPECT_EQ(S::GetRequestState(&JobB), S::kQueued);
    SetGate(true);
    S::WaitFinished(true);
    S::Update(); // A is seen finished, B starts
    EXPECT_EQ(S::GetRequestState(&JobA), S::kFinished);
    EXPECT_EQ(S::GetRequestState(&JobB), S::kRunning);
    S::WaitFinished(true);
    EXPECT_EQ(Ran(), "AB");
}

// Removing with a wait frees a queued job's slot at once; a running job is waited for
// (it has run when the removal returns), its slot freed, and the next job starts at
// the next pump.
TEST_F(BackReadSchedulerTest, RemovingWithAWaitWaitsForARunningJob) {
    S::AddRequest(&JobC, nullptr, 3);
    S::RemoveRequestAndWait(&JobC);
    EXPECT_FALSE(S::HasRequest(&JobC));
    SetGate(false);
    S::AddRequest(&JobA, nullptr, 1);
    S::AddRequest(&JobB, nullptr, 2);
    S::Update();
    WaitEntered('A');
    std::thread opener([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetGate(true);
    });
    S::RemoveRequestAndWait(&JobA);
    EXPECT_EQ(Ran(), "A");
    opener.join();
    EXPECT_FALSE(S::HasRequest(&JobA));
    EXPECT_FALSE(S::IsActive());
    EXPECT_EQ(S::CountRequests(), 1u);
    PumpAndFinish();
    EXPECT_EQ(Ran(), "AB");
    EXPECT_EQ(S::GetRequestState(&JobA), S::kFree) << "A is not marked finished again";
}

// The wait inside a frame: with no pump at all, the job queued behind another runs after
// it and is finished when the wait returns, the next one started as a pump would; the
// clients hear of it at the next pump. A job
// no longer asked for, and one the cancel dropped, answer false at once.
TEST_F(BackReadSchedulerTest, WaitingForAJobRunsWhatIsQueuedBeforeItAndTheJobWithoutAPump) {
    SetGate(false);
    S::AddRequest(&JobA, nullptr, 1);
    S::AddRequest(&JobB, &Tell<1>, 2);
    S::AddRequest(&JobC, nullptr, 3);
    std::thread opener([] {
        WaitEntered('A');
        SetGate(true);
    });
    EXPECT_TRUE(S::WaitForRequest(&JobB));
    opener.join();
    EXPECT_EQ(Ran().substr(0, 2), "AB");
    EXPECT_EQ(S::GetRequestState(&JobA), S::kFinished);
    EXPECT_EQ(S::GetRequestState(&JobB), S::kFinished);
    EXPECT_EQ(S::GetRequestState(&JobC), S::kRunning) << "the thread freed takes the next job, as at a pump";
    EXPECT_TRUE(G().told[1].empty());
    S::Update();
    ASSERT_FALSE(G().told[1].empty());
    EXPECT_EQ(G().told[1].back().first, '3');
    // Asked again once finished: nothing more runs.
    EXPECT_TRUE(S::WaitForRequest(&JobB));
    S::WaitFinished(true);
    EXPECT_EQ(Ran(), "ABC");
    S::RemoveRequest(&JobA);
    EXPECT_FALSE(S::WaitForRequest(&JobA));
    S::AddRequest(&JobA, nullptr, 1);
    S::CancelAll();
    EXPECT_FALSE(S::WaitForRequest(&JobA));
    EXPECT_EQ(Ran(), "ABC");
}

TEST_F(BackReadSchedulerTest, CancelTellsEveryClientOnceAndHoldsUntilTheRunningJobEnds) {
    SetGate(false);
    S::AddRequest(&JobA, &Tell<0>, 1);
    S::AddRequest(&JobB, &Tell<1>, 2);
    S::Update();
    WaitEntered('A');
    G().told[0].clear();
    G().told[1].clear();
    S::CancelAll();
    ASSERT_EQ(G().told[0].size(), 1u);
    ASSERT_EQ(G().told[1].size(), 1u);
    EXPECT_EQ(G().told[0][0].first, '4');
    EXPECT_EQ(G().told[1][0].first, '4');
    EXPECT_EQ(S::CountRequests(), 0u);
    EXPECT_TRUE(S::IsCancelled());
    // A new request while the cancelled job still runs keeps the cancel for that job
    // and waits for it to end.
    S::AddRequest(&JobC, nullptr, 1);
    EXPECT_TRUE(S::IsCancelled());
    S::Update();
    EXPECT_EQ(S::GetRequestState(&JobC), S::kQueued);
    SetGate(true);
    EXPECT_TRUE(S::WaitFinished(true));
    EXPECT_TRUE(G().sawCancel);
    EXPECT_FALSE(S::IsCancelled());
    PumpAndFinish();
    EXPECT_EQ(Ran(), "AC");
    EXPECT_FALSE(G().sawCancel);
    EXPECT_EQ(G().told[0].size(), 1u);
}

TEST_F(BackReadSchedulerTest, ElapsedGrowsByTheFrameStepWhileQueuedOrRunning) {
    SetFrameStep(2); // 30 frames per second
    SetGate(false);
    S::AddRequest(&JobA, &Tell<0>, 1);
    S::AddRequest(&JobB, &Tell<1>, 2);
    for (int i = 0; i < 3; ++i) S::Update();
    SetGate(true);
    S::WaitFinished(true);
    SetGate(false);
    for (int i = 0; i < 2; ++i) S::Update();
    const std::vector<std::pair<char, std::uint32_t>> a = {{'2', 2}, {'2', 4}, {'2', 6}, {'3', 6}, {'3', 6}};
    const std::vector<std::pair<char, std::uint32_t>> b = {{'1', 2}, {'1', 4}, {'1', 6}, {'2', 2}, {'2', 4}};
    EXPECT_EQ(G().told[0], a);
    EXPECT_EQ(G().told[1], b);
}

// Eight slots; a ninth job is dropped.
TEST_F(BackReadSchedulerTest, RequestsBeyondTheSlotsAreDropped) {
    SetGate(false);
    static void (*const jobs[])() = {
        [] { RunJob('0'); }, [] { RunJob('1'); }, [] { RunJob('2'); }, [] { RunJob('3'); }, [] { RunJob('4'); },
        [] { RunJob('5'); }, [] { RunJob('6'); }, [] { RunJob('7'); }, [] { RunJob('8'); },
    };
    for (std::uint32_t i = 0; i < 9; ++i) S::AddRequest(jobs[i], nullptr, 9 - i);
    EXPECT_EQ(S::CountRequests(), 8u);
    EXPECT_FALSE(S::HasRequest(jobs[8]));
    SetGate(true);
}

} // namespace
