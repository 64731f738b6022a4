/*
 * Runs the census as a chain of step objects and holds the logic of those steps. The runner builds
 * the step for its state in one shared buffer, advances it once per call, and destroys it when it
 * answers anything but continue. A finished step leads to the next state, a failed one stops the
 * chain. Initialize has to supply the buffer before Step does anything, and Start then sets the
 * chain to its first step.
 */
#include "game/online/OnlineCensus.h"

#include "game/main/SaveRequest.h"
#include "game/online/CensusArea.h"
#include "game/online/CensusSteps.h"
#include "game/online/OnlineManager.h"
#include "source/system/SystemHeap.h"

#include <new>

namespace {

struct CensusRunner {
    void* buffer = nullptr;
    std::uint32_t size = 0;
    CensusBase* current = nullptr;
    // Number of the step to build next, not of the one running. Steps are 0 to 5, so counting past
    // the last one lands on kStopped, 6.
    std::uint32_t state = OnlineCensus::kStopped;
};

CensusRunner& Runner() {
    static CensusRunner runner;
    return runner;
}

template <typename StepClass>
CensusBase* BuildStep(void* buffer) {
    // Each step is constructed in place in the work buffer, so a step class that outgrows it has
    // to fail the build.
    static_assert(sizeof(StepClass) <= OnlineCensus::kBufferBytes);
    return new (buffer) StepClass();
}

CensusBase* BuildStepOfState(std::uint32_t state, void* buffer) {
    switch (state) {
    case 0: return BuildStep<CensusPrepare>(buffer);
    case 1: return BuildStep<CensusHeroGender>(buffer);
    case 2: return BuildStep<CensusPlayTimeRange>(buffer);
    case 3: return BuildStep<CensusBattleChara>(buffer);
    case 4: return BuildStep<CensusChapterLost>(buffer);
    case 5: return BuildStep<CensusAllSlotValue>(buffer);
    default: return nullptr;
    }
}

void DestroyCurrent(CensusRunner& runner) {
    if (!runner.current) return;
    // Only the destructor runs; the memory stays with the runner for the next step.
    runner.current->~CensusBase();
    runner.current = nullptr;
}

} // namespace

std::int32_t CensusPrepare::Step() { return COnlineManager::IsCreated() ? kFailed : kContinue; }

std::int32_t CensusAllSlotValue::Step() {
    if (m_phase == 0) {
        m_phase = 1;
        return kContinue;
    }
    if (m_phase == 1) {
        m_phase = 2;
        return kFinished;
    }
    return kContinue;
}

// One stage runs per call. A stage moves on by setting m_voteState and returning kContinue, so the
// next stage runs a frame later.
std::int32_t CensusVoteBase::Step() {
    switch (m_voteState) {
    case kPrepare: return Prepare();
    case kSend: return Send();
    case kFinish: return Finish();
    default: return kContinue;
    }
}

std::int32_t CensusVoteBase::Send() {
    // With a manager the vote passes to Finish and fails there one frame later; without one it
    // fails here.
    if (COnlineManager::IsCreated()) {
        m_voteState = kFinish;
        return kContinue;
    }
    m_voteState = kDone;
    return kFailed;
}

std::int32_t CensusVoteBase::Finish() {
    m_voteState = kDone;
    return kFailed;
}

std::int32_t CensusVoteBase::PrepareCounted(std::uint32_t used, std::uint32_t voted) {
    // With 5 used and 2 voted, 3 remain to vote. The comparison keeps the unsigned subtraction
    // from wrapping when voted is the larger.
    m_countToVote = static_cast<std::uint16_t>(voted < used ? used - voted : 0);
    if (m_countToVote) {
        m_voteState = kSend;
        // Set to 1 when nothing of this item has been reported yet.
        m_firstVote = voted == 0 ? 1 : 0;
        return kContinue;
    }
    // One item without new votes is passed per frame, from 0 to 12. With a null area all counts
    // are 0, so the thirteenth call finishes the step.
    if (++m_item > 12) {
        m_voteState = kDone;
        return kFinished;
    }
    return kContinue;
}

std::int32_t CensusHeroGender::Prepare() {
    // A null area counts as not voted, so the step then goes on to Send.
    if (!GameData::IsHeroGenderVoted(GetCurrentCensusArea())) {
        m_voteState = kSend;
        return kContinue;
    }
    m_voteState = kDone;
    return kFinished;
}

std::int32_t CensusPlayTimeRange::Prepare() {
    if (!GameData::IsPlayTimeRangeVoted(GetCurrentCensusArea())) {
        m_voteState = kSend;
        return kContinue;
    }
    m_voteState = kDone;
    return kFinished;
}

std::int32_t CensusBattleChara::Prepare() {
    const SCensusArea* area = GetCurrentCensusArea();
    return PrepareCounted(GameData::GetBattleCharaCount(area, m_item), GameData::GetBattleCharaVoted(area, m_item));
}

std::int32_t CensusChapterLost::Prepare() {
    const SCensusArea* area = GetCurrentCensusArea();
    return PrepareCounted(GameData::GetChapterLostCount(area, m_item), GameData::GetChapterLostVoted(area, m_item));
}

namespace OnlineCensus {

bool Initialize() {
    CensusRunner& runner = Runner();
    // A repeated call keeps the buffer it already has.
    if (!runner.buffer) {
        runner.buffer = SystemHeap::Alloc(16, kBufferBytes, true);
        if (!runner.buffer) return false;
        runner.size = kBufferBytes;
    }
    runner.current = nullptr;
    runner.state = kStopped;
    return true;
}

void Start() { Runner().state = 0; }
// A step already running is left alone and still advances; the state only keeps another from being
// built after it.
void Stop() { Runner().state = kStopped; }

void Step() {
    CensusRunner& runner = Runner();
    if (!runner.buffer) return;
    if (!runner.current) {
        // The save request is polled only between steps; a true answer stops the chain before
        // another step is built.
        if (CSaveRequest::Instance()->Poll()) runner.state = kStopped;
        if (runner.state < kStopped) {
            runner.current = BuildStepOfState(runner.state, runner.buffer);
            // Counted up at build time, so while step 2 runs the state already reads 3. The new
            // step is first advanced on the next call.
            ++runner.state;
        }
        return;
    }
    const std::int32_t result = runner.current->Step();
    if (result == CensusBase::kContinue) return;
    DestroyCurrent(runner);
    if (result == CensusBase::kFailed) runner.state = kStopped;
}

void Release() {
    CensusRunner& runner = Runner();
    // The step lives inside the buffer, so it has to be destroyed before the buffer is freed.
    DestroyCurrent(runner);
    if (runner.buffer) SystemHeap::Free(runner.buffer, true);
    runner.buffer = nullptr;
    runner.size = 0;
    runner.state = kStopped;
}

std::uint32_t GetState() { return Runner().state; }
CensusBase* GetCurrentStep() { return Runner().current; }

} // namespace OnlineCensus
