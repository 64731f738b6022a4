// The pair manager through the real action phases: when requests become pairs, which
// pass steps them, how they end, what a full pool or list drops and gives back, and
// that no free path leaves a pair on a freed actor.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/ActorSpawning.h"
#include "game/action/core/StateBits.h"
#include "tests/game/action/PairFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

bool IsPairTestUnitKind(std::int32_t kind) { return (kind >= 0 && kind <= 23) || (kind >= 36 && kind <= 38); }
bool IsPairTestCloneKind(std::int32_t kind) { return kind >= 25 && kind <= 33; }

// Builds the actor in memory the caller supplies, so the type chosen here must be the one
// SizeOfPairTestActor measures for the same kind; a new branch has to go into both. Vehicles are
// tested first because 9 and 10 also lie in the unit range. A kind without a composition gives
// null here and size 0 there.
CVeskDataBase* ConstructPairTestActor(std::int32_t kind, void* block) {
    if (GetCompositionIndex(kind) < 0) return nullptr;
    if (kind == 9 || kind == 10) return new (block) PairTestArms;
    if (IsPairTestUnitKind(kind)) return new (block) PairTestUnit;
    if (IsPairTestCloneKind(kind)) return new (block) PairTestClone;
    return new (block) PairTestObject;
}

std::size_t SizeOfPairTestActor(std::int32_t kind) {
    if (GetCompositionIndex(kind) < 0) return 0;
    if (kind == 9 || kind == 10) return sizeof(PairTestArms);
    if (IsPairTestCloneKind(kind)) return sizeof(PairTestClone);
    return IsPairTestUnitKind(kind) ? sizeof(PairTestUnit) : sizeof(PairTestObject);
}

const SActorFactory kPairTestFactory = {&ConstructPairTestActor, &SizeOfPairTestActor};

// --- a pair kind that writes what is done to it into one log with the manager's steps ---

std::vector<std::string>* g_pairLog = nullptr;

void LogPairStep(const std::string& what) {
    if (g_pairLog != nullptr) g_pairLog->push_back(what);
}

void LogServiceCall(const char* call) {
    static const char* const kKept[] = {"PairPass0", "PairPass1", "PairPass2", "PairPass3"};
    for (const char* kept : kKept) {
        if (std::strcmp(call, kept) == 0) LogPairStep(call);
    }
}

// Logs its steps into the shared log, next to the pass markers, as the step, kind and first
// actor's id: "Update:11/5" is kind 11 on actor 5. The steps with empty bodies stay out of the
// log.
class RecordingPair final : public CVeskPairBase {
public:
    // How many steps before IsFinished answers true; -1 never.
    static inline std::int32_t s_finishAfter = -1;

    void Init() override { Note("Init"); }
    void Term() override { Note("Term"); }
    void BeginFrame() override {}
    void Update() override { Note("Update"); }
    void UpdateAfterMotion() override {}
    void UpdateCollision() override { Note("Collision"); }
    void UpdateAfterModelTransform() override {}
    void UpdateModelPhaseEnd() override {}
    void UpdatePose() override { Note("Pose"); }
    void EndFrame() override {}
    // Counts only when a limit is set. With a limit of 0 the first call already answers true (1 >
    // 0); with 2 it is the third call.
    bool IsFinished() override { return m_finishAfter >= 0 && ++m_steps > m_finishAfter; }

    std::int32_t m_steps = 0;
    // Copied from the static at construction, so a test can set the static, make one pair that
    // ends, and change it back before making the next.
    std::int32_t m_finishAfter = s_finishAfter;

private:
    void Note(const char* what) {
        LogPairStep(std::string(what) + ":" + std::to_string(m_kind) + "/" + std::to_string(GetFirstActorId()));
    }
};

// Constructs into a block of the manager's pool, which is why Record checks that RecordingPair
// fits the block size before it installs this. Kinds outside 0 to 20 give null.
CVeskPairBase* ConstructRecordingPair(void* block, std::int32_t kind) {
    return kind >= 0 && kind <= 20 ? new (block) RecordingPair : nullptr;
}

class PairManagerTest : public PairTest {
protected:
    // The log is attached after the base has set up and detached before it tears down, so neither
    // shows up in a test's log.
    void SetUp() override {
        PairTest::SetUp();
        g_pairLog = &m_log;
        SetActionServiceTrace(&LogServiceCall);
        RecordingPair::s_finishAfter = -1;
    }
    void TearDown() override {
        SetActionServiceTrace(nullptr);
        g_pairLog = nullptr;
        PairTest::TearDown();
    }
    void Record() {
        ASSERT_LE(sizeof(RecordingPair), Pairs().GetBlockSize());
        Pairs().SetPairConstructor(&ConstructRecordingPair);
    }
    // Returns the pass markers plus the lines that begin with the prefix, or everything for null.
    // The whole log is cleared, including lines that were filtered out, so the next call sees only
    // what came after.
    std::vector<std::string> Take(const char* prefix = nullptr) {
        std::vector<std::string> out;
        for (std::string& line : m_log) {
            if (prefix == nullptr || line.rfind(prefix, 0) == 0 || line.rfind("PairPass", 0) == 0) out.push_back(line);
        }
        m_log.clear();
        return out;
    }
    std::vector<std::string> m_log;
};


// A level-3 actor (an attack object) queues, during its group's update, a pair for a
// unit: it is made at pass 3 and first stepped at the next frame's pass 0.
CVeskDataBase* g_lateFirst = nullptr;
// Runs in the Update of each test actor, so it picks out kind 47 and clears g_lateFirst after
// queueing once; the second frame then queues nothing.
void QueueLatePair(PairTestAction& action) {
    if (g_lateFirst == nullptr || action.m_status->GetKind() != 47) return;
    PairCreateRequest request(9, GetActionSystem()->m_actors.MakeHandle(g_lateFirst));
    request.secondActorId = static_cast<std::uint16_t>(action.m_status->GetId());
    GetActionSystem()->m_pairs.QueueCreateRequest(request, 0);
    g_lateFirst = nullptr;
}

TEST_F(PairManagerTest, RequestsBecomePairsAtTheNextPassAndStepOnTheirFirstActorsLevel) {
    Record();
    CVeskDataBase* unit = MakeUnit(0, 5);
    CVeskDataBase* other = MakeUnit(0, 6);
    CVeskDataBase* shot = Object(47);
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(Request(1, unit, other));
    ASSERT_TRUE(Request(2, shot, unit));
    g_lateFirst = other;
    PairTestAction::s_script = &QueueLatePair;
    const std::string shotId = std::to_string(Id(shot));
    RunAllActionPhases();
    // The pair that begins with the shot steps at pass 3 even though its second actor is a unit:
    // the first actor decides the level. The late pair 9/6 is missing here and shows up under pass
    // 0 in the next frame.
    EXPECT_EQ(Take("Update"), (std::vector<std::string>{"PairPass0", "Update:1/5", "PairPass1", "PairPass2", "PairPass3",
                                                        "Update:2/" + shotId}));
    RunAllActionPhases();
    EXPECT_EQ(Take("Update"), (std::vector<std::string>{"PairPass0", "Update:1/5", "Update:9/6", "PairPass1",
                                                        "PairPass2", "PairPass3", "Update:2/" + shotId}));
}

TEST_F(PairManagerTest, AFinishedPairEndsInItsPassAndTheNextOneIsStillStepped) {
    Record();
    CVeskDataBase* a = MakeUnit(0, 5);
    CVeskDataBase* b = MakeUnit(0, 6);
    // The first pair copies 0 and ends after one step; the second is made with -1 and goes on.
    // Term is logged between the two updates, so removing a pair in the middle of the walk must
    // not skip its successor.
    RecordingPair::s_finishAfter = 0;
    ASSERT_NE(Pairs().CreatePair(a, b, 11), nullptr);
    RecordingPair::s_finishAfter = -1;
    ASSERT_NE(Pairs().CreatePair(b, a, 12), nullptr);
    Pairs().RunPass(0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"PairPass0", "Update:11/5", "Term:11/5", "Update:12/6"}));
    EXPECT_EQ(Pairs().GetUsedCount(), 1u);
}

TEST_F(PairManagerTest, LevelZeroPosesWeaponsAfterTheRestAndHeldHumansLast) {
    Record();
    CVeskDataBase* a = MakeUnit(0, 5);
    CVeskDataBase* b = MakeUnit(0, 6);
    // Made in the order 18, 0, 4, which the collision phase keeps. The pose phase holds kind 0
    // back until kind 4 is done and kind 18 until after that, giving 4, 0, 18.
    for (std::int32_t kind : {18, 0, 4}) ASSERT_NE(Pairs().CreatePair(a, b, kind), nullptr);
    RunActionMotionPhase();
    EXPECT_EQ(Take("Pose"), (std::vector<std::string>{"Pose:4/5", "Pose:0/5", "Pose:18/5"}));
    RunActionCollisionPhase();
    EXPECT_EQ(Take("Collision"), (std::vector<std::string>{"Collision:18/5", "Collision:0/5", "Collision:4/5"}));
}

TEST_F(PairManagerTest, RemovalByKindFilterAndEveryKind) {
    Record();
    CVeskDataBase* a = MakeUnit(0, 5);
    CVeskDataBase* b = MakeUnit(0, 6);
    for (std::int32_t kind : {5, 4, 5}) ASSERT_NE(Pairs().CreatePair(a, b, kind), nullptr);
    // Actor 6 is the second actor of these pairs and actor 5, used below, the first, so removal
    // has to find an actor in either place. The filter 5 takes both pairs of that kind and leaves
    // kind 4; -1 then takes whatever is left.
    ASSERT_TRUE(Pairs().QueueRemovalRequest(6, 5, 2));
    Pairs().ProcessRemovalRequests();
    EXPECT_EQ(CountKind(5), 0u);
    EXPECT_EQ(CountKind(4), 1u);
    ASSERT_TRUE(Pairs().QueueRemovalRequest(5, -1, 0));
    Pairs().ProcessRemovalRequests();
    EXPECT_EQ(Pairs().GetUsedCount(), 0u);
    EXPECT_EQ(Pairs().GetReleaseCount(0), 0u);
    // Past a full kind list the filter still finds every pair of the kind, also once
    // the list has room again.
    for (int i = 0; i < 150; ++i) ASSERT_NE(Pairs().CreatePair(a, b, 5), nullptr);
    for (int i = 0; i < 10; ++i) Pairs().ReleasePair(FirstOfKind(5));
    ASSERT_TRUE(Pairs().QueueRemovalRequest(6, 5, 1));
    Pairs().ProcessRemovalRequests();
    EXPECT_EQ(Pairs().GetUsedCount(), 0u);
}

TEST_F(PairManagerTest, AFullPoolDropsTheRestOfTheListAndGivesEveryReservedIdBack) {
    Record();
    CVeskDataBase* a = MakeUnit(0, 5);
    CVeskDataBase* b = MakeUnit(0, 6);
    for (std::uint32_t i = 0; i < CVeskPairManager::kCapacity; ++i) ASSERT_NE(Pairs().CreatePair(a, b, 14), nullptr);
    EXPECT_EQ(Pairs().CreatePair(a, b, 14), nullptr);
    EXPECT_EQ(CountKind(14), CVeskPairManager::kKindCapacity); // the rest are stepped, not listed
    // Reserves an actor id and queues a request that carries it. EXPECT is used because ASSERT
    // cannot return from a lambda that has a result.
    auto reserved = [&](std::int8_t kind, std::uint32_t job) {
        PairCreateRequest request(9, Actors().MakeHandle(a));
        request.createdActorKind = kind;
        request.createdActorId = static_cast<std::int16_t>(Actors().AllocateActorId(kind));
        EXPECT_GE(request.createdActorId, 0);
        EXPECT_TRUE(Pairs().QueueCreateRequest(request, job));
        return request.createdActorId;
    };
    // In list 0 this request finds the pool full, and the reserved one behind it is dropped with
    // the list. List 1 is still gone through, so both ways of failing have to return the id.
    ASSERT_TRUE(Request(11, a, b, 0));
    const std::int16_t dropped = reserved(34, 0);
    const std::int16_t made = reserved(34, 1);
    Pairs().ProcessCreateRequests();
    EXPECT_EQ(Pairs().GetRequestCount(0), 0u);
    EXPECT_EQ(Pairs().GetRequestCount(1), 0u);
    // The second list was processed: its body was made, then deleted with its id.
    EXPECT_EQ(Actors().GetActor(made), nullptr);
    EXPECT_EQ(Actors().GetActor(dropped), nullptr);
    // Draws ids until none is left. All 100 coming out shows that neither reserved id leaked; one
    // kept back would make it 99.
    std::int32_t free = 0;
    while (Actors().AllocateActorId(34) >= 0) ++free;
    EXPECT_EQ(free, 100);
}

TEST_F(PairManagerTest, QueuedConsecutiveHitsCountUntilThePairTakesThem) {
    CVeskDataBase* attacker = MakeUnit(0, 5);
    CVeskDataBase* target = MakeUnit(0, 6);
    m_common[67] = 10;
    ASSERT_TRUE(Request(14, attacker, target));
    // The two requests sit in different job lists but count as hits of one attacker on one target:
    // 1 + 1 = 2. The count is directed, so the reverse direction stays at 0.
    ASSERT_TRUE(Request(14, attacker, target, 1));
    EXPECT_EQ(Pairs().GetConsecutiveHitCount(attacker, target), 2u);
    Pairs().AddConsecutiveHit(attacker, target);
    EXPECT_EQ(Pairs().GetConsecutiveHitCount(attacker, target), 3u);
    Pairs().AddConsecutiveHit(target, attacker); // neither pair nor entry: nothing
    EXPECT_EQ(Pairs().GetConsecutiveHitCount(target, attacker), 0u);
    Pairs().ProcessCreateRequests();
    ASSERT_NE(FirstOfKind(14), nullptr);
    EXPECT_EQ(static_cast<CVeskPairLv1ConsecutiveHit*>(FirstOfKind(14))->m_hitCount, 3u);
    EXPECT_EQ(Pairs().GetConsecutiveHitCount(attacker, target), 3u);
    EXPECT_EQ(Pairs().GetPendingHit(0).firstActor, nullptr);
}

TEST_F(PairManagerTest, ADroppedConsecutiveHitRequestLeavesNoCountBehind) {
    CVeskDataBase* attacker = MakeUnit(0, 5);
    CVeskDataBase* target = MakeUnit(0, 6);
    ASSERT_TRUE(Request(14, attacker, target));
    EXPECT_EQ(Pairs().GetConsecutiveHitCount(attacker, target), 1u);
    // The count was raised when the request was queued, so dropping the request has to take it
    // back, or a later hit would start from 1 too many.
    Actors().MarkActorForRemoval(attacker); // the first actor is dead at processing time
    Pairs().ProcessCreateRequests();
    EXPECT_EQ(Pairs().GetUsedCount(), 0u);
    EXPECT_EQ(Pairs().GetConsecutiveHitCount(attacker, target), 0u);
}

TEST_F(PairManagerTest, QueuedRequestsOfAnyKindCountAsPaired) {
    CVeskDataBase* a = MakeUnit(0, 5);
    CVeskDataBase* b = MakeUnit(0, 6);
    CVeskDataBase* c = MakeUnit(0, 7);
    ASSERT_TRUE(Request(16, a, b, 3));
    // The queued request is of kind 16 and the question names 15: before it becomes a pair, a
    // request counts whatever its kind.
    EXPECT_TRUE(Pairs().IsActorPaired(a, 15));
    EXPECT_TRUE(Pairs().IsActorPaired(b, 15));
    EXPECT_FALSE(Pairs().IsActorPaired(c, 15));
    // A unit named second that was freed since takes no part.
    Actors().DeleteActor(b);
    // The new unit has id 6 again, but the request holds the handle of the freed one, so an equal
    // id alone does not count.
    EXPECT_FALSE(Pairs().IsActorPaired(MakeUnit(0, 6), 15));
}

// Every way an actor's memory goes back ends its pairs first; a pair left behind would
// step freed memory in the next pass (a sanitizer report) or a reused composition.
TEST_F(PairManagerTest, EveryFreePathEndsThePairsOfTheActor) {
    enum class Path { kFlush, kDelete, kImmediate, kDeleteAll };
    for (Path path : {Path::kFlush, Path::kDelete, Path::kImmediate, Path::kDeleteAll}) {
        SCOPED_TRACE(static_cast<int>(path));
        CVeskDataBase* a = MakeUnit(0, 5);
        CVeskDataBase* b = MakeUnit(0, 6);
        m_common[67] = 100;
        ASSERT_TRUE(Request(14, a, b));
        ASSERT_TRUE(Request(14, a, b));
        Pairs().ProcessCreateRequests();
        // Queued after processing, so a pending hit exists beside the finished pair. With the pair
        // of kind 16 made next, b is first actor in one place and second in another when it is
        // freed.
        ASSERT_TRUE(Request(14, b, a));
        ASSERT_NE(Pairs().CreatePair(b, a, 16), nullptr);
        switch (path) {
        case Path::kFlush:
            Actors().MarkActorForRemoval(b);
            Actors().FlushRemovals();
            break;
        case Path::kDelete: Actors().DeleteActor(b); break;
        case Path::kImmediate: RemoveActor(b, true, false); break;
        case Path::kDeleteAll: Actors().DeleteAllActors(); break;
        }
        EXPECT_EQ(Pairs().GetUsedCount(), 0u);
        EXPECT_EQ(Pairs().GetPendingHit(0).firstActor, nullptr);
        Pairs().ClearRequests();
        RunAllActionPhases();
        Actors().DeleteAllActors();
    }
}

TEST_F(PairManagerTest, RebuildingAnActorKeepsItsFollowingPairsAndEndsTheOthers) {
    Record();
    CVeskDataBase* a = MakeUnit(0, 5);
    CVeskDataBase* b = MakeUnit(0, 6);
    ASSERT_NE(Pairs().CreatePair(a, b, 2), nullptr);
    ASSERT_NE(Pairs().CreatePair(a, b, 4), nullptr);
    // Parking comes before the deletion, because DeleteActor ends the pairs it still finds on the
    // actor. On reattaching, kind 2 carries on with the new unit and kind 4 ends, with one Term in
    // all.
    Pairs().ParkPairsOfActor(a);
    Actors().DeleteActor(a);
    CVeskDataBase* rebuilt = MakeUnit(0, 5);
    Pairs().ReattachParkedPairs(rebuilt);
    EXPECT_EQ(Take("Term"), (std::vector<std::string>{"Term:4/5"}));
    ASSERT_EQ(CountKind(2), 1u);
    EXPECT_EQ(FirstOfKind(2)->m_level, 0);
    EXPECT_TRUE(Pairs().AnyPairOfKindInvolves(2, rebuilt));
    EXPECT_EQ(Pairs().GetAllList()[0], FirstOfKind(2));
}

TEST_F(PairManagerTest, ParkedPairsWithoutANewActorAreSkippedAndEndAtTheBeginPhase) {
    m_common[67] = 100;
    CVeskDataBase* a = MakeUnit(0, 5);
    CVeskDataBase* b = MakeUnit(0, 6);
    ASSERT_NE(Pairs().CreatePair(a, b, 10), nullptr);
    ASSERT_NE(Pairs().CreatePair(a, b, 12), nullptr);
    Pairs().ParkPairsOfActor(a);
    Actors().DeleteActor(a);
    Pairs().ReattachParkedPairs(nullptr); // the re-creation failed
    EXPECT_EQ(Pairs().GetParkedCount(), 2u);
    EXPECT_EQ(Pairs().GetAllList()[0], nullptr);
    // The real pair classes run here, so stepping a parked pair would reach the freed first actor.
    // Passes, poses, collisions and the queries on b all have to leave both pairs out.
    for (std::uint32_t level = 0; level < 6; ++level) {
        Pairs().RunPass(level);
        Pairs().RunPoseLevel(level);
        Pairs().RunCollisionLevel(level);
    }
    EXPECT_EQ(Pairs().CountRevolutionPairs(b), 0u);
    EXPECT_EQ(Pairs().GetTrapPullPoint(b).w, 1.0f);
    EXPECT_FALSE(Pairs().IsActorPaired(b, 10));
    Pairs().BeginFrame();
    EXPECT_EQ(Pairs().GetUsedCount(), 0u);
    // And the second actor's end ends a parked pair too.
    ASSERT_NE(Pairs().CreatePair(MakeUnit(0, 5), b, 11), nullptr);
    Pairs().ParkPairsOfActor(Actors().GetActor(5));
    Actors().DeleteActor(b);
    EXPECT_EQ(Pairs().GetUsedCount(), 0u);
}

// Jobs queue requests into their own lists while other jobs ask whether actors are
// paired: the records are complete before their counts show them.
using PairJobsThreaded = PairManagerTest;

TEST_F(PairJobsThreaded, JobsQueueWhileOthersAsk) {
    CVeskDataBase* units[5];
    for (std::int32_t i = 0; i < 5; ++i) units[i] = MakeUnit(0, 10 + i);
    std::atomic<bool> go{false};
    std::atomic<std::uint32_t> seen{0};
    std::vector<std::thread> jobs;
    for (std::uint32_t job = 0; job < 5; ++job) {
        jobs.emplace_back([&, job] {
            // Holds the threads until all five exist, so that their queueing can overlap.
            while (!go.load()) {}
            for (std::uint32_t i = 0; i < CVeskPairManager::kRequestCapacity; ++i) {
                PairCreateRequest request(16, Actors().MakeHandle(units[job]));
                request.secondActorId = static_cast<std::uint16_t>(10 + (job + 1) % 5);
                request.secondActorHandle = Actors().MakeHandle(units[(job + 1) % 5]);
                Pairs().QueueCreateRequest(request, job);
                // Each job has just queued a request naming the unit it asks about, so each answer
                // has to be true: 5 times the capacity in all.
                if (Pairs().IsActorPaired(units[(job + 1) % 5], 15)) seen.fetch_add(1);
            }
        });
    }
    go.store(true);
    for (std::thread& job : jobs) job.join();
    EXPECT_EQ(seen.load(), 5u * CVeskPairManager::kRequestCapacity);
    for (std::uint32_t job = 0; job < 5; ++job) EXPECT_EQ(Pairs().GetRequestCount(job), CVeskPairManager::kRequestCapacity);
}

} // namespace

// Outside the unnamed namespace, so that other test files can link to it, while the factory
// functions stay private to this one.
const SActorFactory& PairTestActorFactory() { return kPairTestFactory; }

TEST_F(PairManagerTest, AnActorIsInAPairOfAKindOnlyWhileOneOfThatKindNamesIt) {
    CVeskDataBase* a = MakeUnit(0, 5);
    CVeskDataBase* b = MakeUnit(0, 6);
    ASSERT_NE(Pairs().CreatePair(a, b, 2), nullptr);
    const std::int32_t first = Pairs().GetAllList()[0]->GetFirstActorId();
    EXPECT_TRUE(IsActorInPairOfKind(first, 2));
    EXPECT_FALSE(IsActorInPairOfKind(first, 4));
    EXPECT_FALSE(IsActorInPairOfKind(first, 99)); // no such kind
    EXPECT_FALSE(IsActorInPairOfKind(-1, 2));
    // Actor ids run from 0 to 315, so -1 and 316 are the first values outside on either side; like
    // an unknown kind, they answer false.
    EXPECT_FALSE(IsActorInPairOfKind(316, 2));
    EXPECT_TRUE(IsActorInPairOfKind(Pairs().GetAllList()[0]->GetSecondActorId(), 2)); // the second one too
    Pairs().ReleasePair(FirstOfKind(2));
    EXPECT_FALSE(IsActorInPairOfKind(first, 2));
}
