// The operation queues and the instance operations' routing: an operation applies at
// once, waits in the first queue while its instance is channel busy, or in the second
// while the battle frame runs outside the effect update; the update binds the instances
// made meanwhile and replays both queues in order.
#include "game/effect/EffectSystem.h"
#include "game/effect/GroundPlacement.h"

#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/math/MathMatrix.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/main/Main.h"

#include "tests/game/effect/EffectTestHeap.h"
#include "tests/game/effect/PooledAttributeFixture.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace {

using Effect::CEffectOperateManager;
using Effect::CNormalEffectObject;

constexpr std::int32_t kOpId = 5;
constexpr Matrix44 kUnitMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

Matrix44 At(float x) {
    Matrix44 m = kUnitMatrix;
    m.m[3][0] = x;
    return m;
}

bool g_battleFrame = false;
bool IsBattleFrame() { return g_battleFrame; }

class JointOwner : public CVeskModuleModelBase {
public:
    bool IsModelValid() const override { return true; }
    const Matrix44* GetJointMatrix(std::int32_t joint) const override { return joint == 2 ? &m_joint : nullptr; }
    Matrix44 m_joint = At(1000);
};

class EffectOperations : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(effecttest::EnsureSystemHeap());
        running = std::make_unique<effecttest::SRunningEffectSystem>();
        system = &running->Get();
        fixtures::EffectDataDesc desc;
        desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 100.0f, 1}));
        const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
        ASSERT_TRUE(system->SetEffectData(kOpId, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        g_battleFrame = false;
        Effect::CEffectSystem::SetBattleFrameQuery(&IsBattleFrame);
    }
    void TearDown() override {
        Effect::CEffectSystem::SetBattleFrameQuery(nullptr);
        g_battleFrame = false;
    }
    CNormalEffectObject* Playing() {
        CNormalEffectObject* instance = system->CreateInstance(kOpId);
        if (instance != nullptr) instance->Play(kUnitMatrix, 1.0f, 0);
        return instance;
    }
    CEffectOperateManager& First() { return system->GetFirstOperationQueue(); }
    CEffectOperateManager& Second() { return system->GetSecondOperationQueue(); }

    fixtures::NullGraphics rig{64ull << 20};
    std::unique_ptr<effecttest::SRunningEffectSystem> running;
    Effect::CEffectSystem* system = nullptr;
};

TEST_F(EffectOperations, AQueueHoldsThreeHundredRecordsAndAReplayFreesThemAll) {
    CNormalEffectObject* instance = Playing();
    ASSERT_NE(instance, nullptr);
    CEffectOperateManager& queue = Second();
    for (std::uint32_t i = 0; i < CEffectOperateManager::kRecords; ++i) ASSERT_TRUE(queue.PushSetMatrix(instance, At(float(i))));
    EXPECT_FALSE(queue.PushSetScale(instance, 2.0f)) << "the 301st";
    EXPECT_EQ(queue.GetRefusedCount(), 1u);
    queue.Replay();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FLOAT_EQ(instance->GetElementMatrix().m[3][0], 299.0f) << "applied oldest first";
    for (std::uint32_t i = 0; i < CEffectOperateManager::kRecords; ++i) ASSERT_TRUE(queue.PushStartEmitters(instance)) << i;
}

TEST_F(EffectOperations, AReplayKeepsTheOrderAndDropsTargetsWithoutAnEngineEffect) {
    CNormalEffectObject* a = Playing();
    CNormalEffectObject* b = Playing();
    ASSERT_TRUE(a && b);
    CNormalEffectObject unbound; // never bound: its records are dropped unapplied
    CEffectOperateManager& queue = First();
    // a: stopped, then played again; b: played, then stopped.
    queue.PushStop(a, 0);
    queue.PushPlay(&unbound, 1.0f, 0, At(5));
    queue.PushPlay(a, 1.0f, 0, At(7));
    queue.PushPlay(b, 1.0f, 0, At(9));
    queue.PushStop(b, 0);
    queue.Replay();
    EXPECT_TRUE(a->GetEngineEffect()->IsFirstElementActive());
    EXPECT_FLOAT_EQ(a->GetElementMatrix().m[3][0], 7.0f);
    EXPECT_FALSE(b->GetEngineEffect()->IsFirstElementActive());
    EXPECT_EQ(queue.GetReplayedCount(), 4u) << "the unbound one's record dropped";
    EXPECT_EQ(unbound.GetElementMatrix().m[3][0], 0.0f);
}

TEST_F(EffectOperations, RemovingAnOwnersAttachedPlaysKeepsTheRestInOrder) {
    CNormalEffectObject* instance = Playing();
    ASSERT_NE(instance, nullptr);
    JointOwner first, second;
    CEffectOperateManager& queue = Second();
    queue.PushPlayAttached(instance, &first, 1, 1.0f, 0, At(1));
    queue.PushPlayAttached(instance, &second, 2, 1.0f, 0, At(2));
    queue.PushSetMatrix(instance, At(3));
    queue.PushPlayAttached(instance, &first, 3, 1.0f, 0, At(4));
    queue.PushPlayAttached(instance, &second, 4, 1.0f, 0, At(5));
    queue.RemoveAttachedTo(&first);
    ASSERT_EQ(queue.CountQueued(), 3u);
    std::vector<float> left;
    for (const Effect::SEffectOperation* r = queue.GetHead(); r != nullptr; r = r->next) left.push_back(r->matrix.m[3][0]);
    EXPECT_EQ(left, (std::vector<float>{2, 3, 5}));
    queue.RemoveAttachedTo(&second);
    EXPECT_TRUE(queue.PushStop(instance, 0)) << "the tail moved back with the removals";
    ASSERT_EQ(queue.CountQueued(), 2u);
    EXPECT_EQ(queue.GetHead()->next->kind, static_cast<std::int32_t>(Effect::EEffectOperation::kStop));
}

TEST_F(EffectOperations, TheAiThreadAndAReplayCannotRecord) {
    CNormalEffectObject* instance = Playing();
    ASSERT_NE(instance, nullptr);
    bool recorded = true;
    std::thread ai([&] {
        RegisterAlgoUpdateThread();
        recorded = Second().PushStop(instance, 0);
    });
    ai.join();
    ResetThreadRoles();
    EXPECT_FALSE(recorded);
    // A stop of a busy instance asked while the first queue replays is lost.
    instance->SetChannelBusy(true);
    First().PushSetParameter0(instance, 1.0f);
    instance->SetChannelBusy(false);
    First().Replay();
    EXPECT_TRUE(First().IsEmpty());
}

// Where each of the fourteen queued operations goes, by channel busy, battle frame and
// operation mode; the four unqueued setters never queue and do nothing while busy.
TEST_F(EffectOperations, EveryOperationRoutesByBusyBattleFrameAndMode) {
    JointOwner owner;
    const std::function<void(CNormalEffectObject&)> operations[] = {
        [](CNormalEffectObject& i) { i.Play(At(1), 1.0f, 0); },
        [](CNormalEffectObject& i) { i.Stop(true); },
        [](CNormalEffectObject& i) { i.PlayTowards(At(1), nullptr, 1, 0); },
        [&](CNormalEffectObject& i) { i.PlayAttached(&owner, 2, 1.0f, 0); },
        [](CNormalEffectObject& i) { i.StopAttached(true); },
        [](CNormalEffectObject& i) { i.SetMatrix(At(2)); },
        [](CNormalEffectObject& i) { i.SetScale(2.0f); },
        [](CNormalEffectObject& i) { i.SetColour(Vector4{0.5f, 0.25f, 1.0f, 0.0f}); },
        [](CNormalEffectObject& i) { i.SetAlpha(0.5f); },
        [](CNormalEffectObject& i) { i.SetParameter6(1.0f); },
        [](CNormalEffectObject& i) { i.SetParameter7(1.0f); },
        [](CNormalEffectObject& i) { i.StartEmitters(); },
        [](CNormalEffectObject& i) { i.AdvanceBy(6.0f); },
        [](CNormalEffectObject& i) { i.SetParameter0(1.0f); },
    };
    struct Case {
        bool busy, battle;
        std::uint8_t mode;
        std::uint32_t queue; // 0, 1, or 2 for at once
    };
    const Case cases[] = {{true, false, 0, 0}, {true, true, 2, 0},  {false, true, 2, 1}, {false, true, 1, 1},
                          {false, true, 0, 2}, {false, false, 2, 2}, {false, false, 0, 2}};
    CNormalEffectObject* instance = Playing();
    ASSERT_NE(instance, nullptr);
    for (const Case& c : cases) {
        for (std::uint32_t kind = 0; kind < Effect::kEffectOperationKinds; ++kind) {
            g_battleFrame = c.battle;
            system->SetOperationMode(c.mode);
            instance->SetChannelBusy(c.busy);
            operations[kind](*instance);
            instance->SetChannelBusy(false);
            const std::uint32_t first = First().CountQueued(), second = Second().CountQueued();
            EXPECT_EQ(first, c.queue == 0 ? 1u : 0u) << "kind " << kind << " busy " << c.busy << " battle " << c.battle;
            EXPECT_EQ(second, c.queue == 1 ? 1u : 0u) << "kind " << kind << " mode " << int(c.mode);
            if (first + second == 1) {
                const Effect::SEffectOperation* r = (first != 0 ? First() : Second()).GetHead();
                EXPECT_EQ(r->kind, static_cast<std::int32_t>(kind));
                EXPECT_EQ(r->target, instance);
            }
            g_battleFrame = false;
            system->SetOperationMode(0);
            First().Reset();
            Second().Reset();
        }
    }
    // The unqueued setters: dropped while busy, in every frame.
    g_battleFrame = true;
    system->SetOperationMode(2);
    instance->SetChannelBusy(true);
    instance->SetParameter4(1.0f);
    instance->SetParameter0Now(1.0f);
    instance->SetParameter5(1.0f);
    instance->SetChannelBusy(false);
    EXPECT_TRUE(First().IsEmpty() && Second().IsEmpty());
}

TEST_F(EffectOperations, ABusyPlayRecordsItsArgumentsAndChangesNothingElse) {
    CNormalEffectObject* instance = system->CreateInstance(kOpId);
    ASSERT_NE(instance, nullptr);
    instance->SetChannelBusy(true);
    instance->Play(At(42), 3.0f, 1);
    const Effect::SEffectOperation* r = First().GetHead();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, 0);
    EXPECT_FLOAT_EQ(r->matrix.m[3][0], 42.0f);
    EXPECT_FLOAT_EQ(r->values[0], 3.0f);
    EXPECT_EQ(r->flags, 1u);
    EXPECT_EQ(instance->GetPlacementFlags(), 0u);
    EXPECT_FALSE(instance->GetEngineEffect()->IsFirstElementActive()) << "still idle";
    instance->SetChannelBusy(false);
    First().Replay();
    EXPECT_TRUE(instance->GetEngineEffect()->IsFirstElementActive());
    EXPECT_EQ(instance->GetPlacementFlags(), 1u);
}

TEST_F(EffectOperations, AttachedPlaysFollowTheNodeAndRunningOnesAreNotRestarted) {
    JointOwner owner;
    CNormalEffectObject* instance = system->CreateInstance(kOpId);
    ASSERT_NE(instance, nullptr);
    instance->PlayAttachedAt(&owner, 2, At(5), 1.0f, 0);
    EXPECT_TRUE(instance->IsAttached());
    EXPECT_FLOAT_EQ(instance->GetPlacementMatrix().m[3][0], 1000.0f) << "the node's matrix";
    fzgl::CEffectContainer& container = instance->GetEngineEffect()->Container(0);
    instance->Step(0.5f, 1);
    ASSERT_FLOAT_EQ(container.m_time, 0.5f);
    // Played attached again while running: attached again, not restarted.
    instance->PlayAttached(&owner, 2, 1.0f, 0);
    EXPECT_FLOAT_EQ(container.m_time, 0.5f);
    // A move of an attached instance moves its elements in the node's frame.
    instance->SetMatrix(At(8));
    EXPECT_FLOAT_EQ(instance->GetPlacementMatrix().m[3][0], 1000.0f);
    EXPECT_FLOAT_EQ(instance->GetElementMatrix().m[3][0], 8.0f);
    // A soft detach of a frozen instance stops it at once.
    instance->SetRateMode(1);
    instance->StopAttached(true);
    EXPECT_FALSE(instance->IsAttached());
    EXPECT_FALSE(instance->GetEngineEffect()->IsFirstElementActive());
    EXPECT_FALSE(instance->IsStopping());
}

// A snapped play: unattached, a non-uniform matrix takes its Y axis's length on every
// axis; attached, the local matrix is the one that, carried by the node, puts the world
// placement on the ground (C' x inverse(C) x M), aligned with the local axes' lengths.
TEST_F(EffectOperations, SnappedPlaysLayTheirWorldPlacementOnTheGround) {
    const auto ground = [](const float* at) {
        Effect::SGroundAnswer answer;
        return Effect::QueryGround(Vector4{at[0], at[1], at[2], 1}, &answer) ? answer.height : at[1];
    };
    CNormalEffectObject* loose = system->CreateInstance(kOpId);
    ASSERT_NE(loose, nullptr);
    loose->Play(Matrix44{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {5, 600, 7, 1}}}, 1.0f, 2);
    const Matrix44& placed = loose->GetPlacementMatrix();
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(std::sqrt(placed.m[r][0] * placed.m[r][0] + placed.m[r][1] * placed.m[r][1] + placed.m[r][2] * placed.m[r][2]),
                    3.0f, 1e-5f) << "axis " << r;
    EXPECT_FLOAT_EQ(placed.m[3][1], ground(placed.m[3]));

    JointOwner owner;
    // The node turned a quarter about z and lifted: local y runs along world -x.
    owner.m_joint = Matrix44{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1000, 300, 50, 1}}};
    const Matrix44 local{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 40, 0, 1}}};
    for (std::uint8_t flags : {1, 2}) {
        CNormalEffectObject* held = system->CreateInstance(kOpId);
        ASSERT_NE(held, nullptr);
        held->PlayAttachedAt(&owner, 2, local, 1.0f, flags);
        Matrix44 world;
        Matrix44Product(&world, &held->GetElementMatrix(), &owner.m_joint);
        // C's translation: local (0, 40, 0) through the node is (960, 300, 50).
        EXPECT_NEAR(world.m[3][0], 960.0f, 1e-3f) << int(flags);
        EXPECT_NEAR(world.m[3][2], 50.0f, 1e-3f) << int(flags);
        EXPECT_NEAR(world.m[3][1], ground(world.m[3]), 1e-3f) << int(flags);
        if (flags == 1) {
            // Snapped only: C's axes kept (local x 2 along world y, y 3 along -x).
            EXPECT_NEAR(world.m[0][1], 2.0f, 1e-4f);
            EXPECT_NEAR(world.m[1][0], -3.0f, 1e-4f);
        } else {
            // Aligned on the stage's ground: S alone, the local axes' lengths.
            EXPECT_NEAR(world.m[0][0], 2.0f, 1e-4f);
            EXPECT_NEAR(world.m[1][1], 3.0f, 1e-4f);
            EXPECT_NEAR(world.m[2][2], 4.0f, 1e-4f);
        }
        held->StopAttached(false);
    }
}

// The attached list holds an instance exactly while it is attached: a gone owner's
// instances are stopped and leave it, another owner's plays on, and a channel-busy
// instance destroyed while attached leaves it too (nothing walks a freed instance).
TEST_F(EffectOperations, AttachedInstancesAreListedWhileAttachedAndAGoneOwnerStopsItsOwn) {
    JointOwner going, staying;
    CNormalEffectObject* a = system->CreateInstance(kOpId);
    CNormalEffectObject* b = system->CreateInstance(kOpId);
    CNormalEffectObject* c = system->CreateInstance(kOpId);
    ASSERT_TRUE(a && b && c);
    a->PlayAttached(&going, 2, 1.0f, 0);
    b->PlayAttached(&staying, 2, 1.0f, 0);
    c->PlayAttached(&going, 2, 1.0f, 0);
    a->PlayAttached(&going, 2, 1.0f, 0);
    EXPECT_EQ(system->CountAttached(), 3u) << "attached again, listed once";
    system->ReleaseOwner(&going);
    EXPECT_EQ(system->CountAttached(), 1u);
    for (CNormalEffectObject* stopped : {a, c}) {
        EXPECT_FALSE(stopped->IsAttached());
        EXPECT_FALSE(stopped->GetEngineEffect()->IsFirstElementActive());
    }
    EXPECT_TRUE(b->IsAttached() && b->GetEngineEffect()->IsFirstElementActive());
    b->SetChannelBusy(true);
    system->DestroyInstanceByHandle(b->GetHandle());
    EXPECT_EQ(system->CountAttached(), 0u);
    system->ReleaseOwner(&staying);
}

// The battle end's stop: every instance idle at once, attached ones detached, their
// flags and countdowns cleared; a channel-busy one is left alone. While deferring the
// stops wait in the second queue.
TEST_F(EffectOperations, TheBattleEndStopsEveryInstanceButTheChannelBusyOnes) {
    JointOwner owner;
    CNormalEffectObject* plain = Playing();
    CNormalEffectObject* attached = system->CreateInstance(kOpId);
    CNormalEffectObject* busy = Playing();
    ASSERT_TRUE(plain && attached && busy);
    attached->PlayAttached(&owner, 2, 1.0f, 0);
    plain->StartReleaseCountdown();
    busy->SetChannelBusy(true);
    system->StopAllInstances();
    for (CNormalEffectObject* stopped : {plain, attached}) {
        EXPECT_FALSE(stopped->GetEngineEffect()->IsFirstElementActive());
        EXPECT_FALSE(stopped->TestFlag(0));
        EXPECT_FALSE(stopped->IsReleasing());
        EXPECT_FALSE(stopped->IsAttached());
    }
    EXPECT_TRUE(busy->GetEngineEffect()->IsFirstElementActive()) << "a channel may be working on it";
    EXPECT_TRUE(busy->IsChannelBusy() && busy->TestFlag(0));
    EXPECT_EQ(First().CountQueued() + Second().CountQueued(), 0u);
    // Deferring: played again, the stops are recorded for the update.
    plain->Play(kUnitMatrix, 1.0f, 0);
    g_battleFrame = true;
    system->StopAllInstances();
    EXPECT_EQ(Second().CountQueued(), 2u);
    EXPECT_EQ(First().CountQueued(), 0u);
}

// The look-ups by id and the move to a node: the node's matrix with the local position
// taken through it.
TEST_F(EffectOperations, AnIdsInstancesAreFoundAliveMovedToANodeAndDestroyedByRange) {
    CNormalEffectObject* a = Playing();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(system->HasLiveElementsOfId(kOpId));
    EXPECT_FALSE(system->HasLiveElementsOfId(kOpId + 1));
    JointOwner owner;
    owner.m_joint = Matrix44{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1000, 20, 0, 1}}};
    const Vector4 local{10, 0, 0, 1};
    system->MoveInstanceToNode(a->GetHandle(), &owner, 2, &local);
    const Matrix44& m = a->GetPlacementMatrix();
    EXPECT_FLOAT_EQ(m.m[0][2], -1.0f) << "the node's rotation";
    EXPECT_FLOAT_EQ(m.m[3][0], 1000.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 20.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], -10.0f) << "10 along the node's X axis";
    system->MoveInstanceToNode(a->GetHandle(), &owner, 2);
    EXPECT_FLOAT_EQ(a->GetPlacementMatrix().m[3][2], 0.0f) << "the node's origin";
    system->DestroyInstancesInRange(kOpId + 1, kOpId - 1);
    EXPECT_EQ(system->CountInstances(), 1u) << "an empty range";
    system->DestroyInstancesInRange(kOpId - 1, kOpId + 1);
    EXPECT_EQ(system->CountInstances(), 0u);
    EXPECT_FALSE(system->HasLiveElementsOfId(kOpId));
}

TEST_F(EffectOperations, DuringDeferralAnInstanceIsMadeUnboundAndItsOperationsWaitForTheUpdate) {
    g_battleFrame = true;
    EXPECT_TRUE(system->IsDeferring()) << "the battle frame, outside the update";
    CNormalEffectObject* instance = system->CreateInstance(kOpId);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->HasEngineEffect());
    EXPECT_EQ(instance->GetHandle().id, kOpId) << "numbered at once";
    EXPECT_EQ(system->CountPending(), 1u);
    instance->Play(At(1), 1.0f, 0);
    instance->SetMatrix(At(9));
    EXPECT_EQ(Second().CountQueued(), 2u);
    system->UpdateEffects();
    EXPECT_TRUE(instance->HasEngineEffect());
    EXPECT_TRUE(instance->IsPlaying());
    EXPECT_EQ(system->CountPending(), 0u);
    EXPECT_TRUE(Second().IsEmpty());
    EXPECT_FLOAT_EQ(instance->GetElementMatrix().m[3][0], 9.0f) << "both applied, in order";
    EXPECT_TRUE(instance->GetEngineEffect()->IsFirstElementActive());
    EXPECT_EQ(system->GetOperationMode(), 2u) << "deferring again after the update";
}

TEST_F(EffectOperations, DestroyingAnInstanceDropsItsQueuedOperationsAndAPendingOneIsFreed) {
    const std::uint64_t idle = system->GetGeneralAllocator().GetUsedBytes();
    g_battleFrame = true;
    CNormalEffectObject* pending = system->CreateInstance(kOpId);
    ASSERT_NE(pending, nullptr);
    pending->Play(At(1), 1.0f, 0);
    const Effect::EffectHandle handle = pending->GetHandle();
    system->DestroyInstanceByHandle(handle);
    EXPECT_EQ(system->CountPending(), 0u);
    EXPECT_TRUE(Second().IsEmpty()) << "no record names freed memory";
    EXPECT_EQ(system->GetGeneralAllocator().GetUsedBytes(), idle) << "the unbound instance is freed, not leaked";
    system->UpdateEffects();
    EXPECT_EQ(system->CountInstances(), 0u);
}

} // namespace

namespace {

// Two threads play, move and stop requests at once while the battle frame defers (as
// the actors' jobs do on the stepping thread and worker 0): every request becomes one
// pending instance, every operation waits in order, and the next update applies them.
// 10,000 effects in rounds of 50 (the per-id and request limits), each round let go.
// The second thread's id counts in a live category: its admissions and releases run
// on both threads and the count is back at 0 after every round.
TEST_F(EffectOperations, TwoThreadsRequestingDuringDeferralAreAllAccountedFor) {
    constexpr std::int32_t kOther = 310;
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 100.0f, 1}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    ASSERT_TRUE(system->SetEffectData(kOther, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    Effect::CActionEffectManager manager;
    system->AttachActionManager(&manager);
    constexpr int kPerThread = 25, kRounds = 200;
    constexpr std::uint32_t kPerRound = 2 * kPerThread;
    // Each request: a play and a move; every fifth also a stop.
    constexpr std::uint32_t kOperations = 2 * (2 * kPerThread + kPerThread / 5);
    const auto requests = [&](std::int32_t id, int round) {
        for (int i = 0; i < kPerThread; ++i) {
            Effect::SActionEffectParam request;
            request.placement = At(float(i + round));
            request.ignoreLimits = id == kOpId ? 1 : 0;
            Effect::EffectHandle* handle = manager.Play(id, request, -1);
            if (handle == nullptr) continue;
            manager.MoveByHandle(handle, At(float(100 + i)));
            if (i % 5 == 4) manager.Stop(handle, true);
        }
    };
    std::uint32_t made = 0, running = 0, replayed = 0;
    for (int round = 0; round < kRounds; ++round) {
        g_battleFrame = true;
        std::thread a(requests, kOpId, round), b(requests, kOther, round);
        a.join();
        b.join();
        ASSERT_EQ(system->CountPending(), kPerRound) << "round " << round;
        ASSERT_EQ(Second().CountQueued(), kOperations) << "round " << round;
        g_battleFrame = false;
        const std::uint32_t queuedBefore = system->GetCounts().queued;
        system->UpdateEffects();
        ASSERT_EQ(system->CountPending(), 0u);
        made += system->CountInstances();
        replayed += system->GetCounts().queued - queuedBefore;
        for (std::int32_t id : {kOpId, kOther})
            for (std::uint32_t n = 0; n < 30; ++n)
                if (CNormalEffectObject* at = system->FindInstance(id, n); at != nullptr && at->GetNumber() == n)
                    running += at->GetEngineEffect()->IsFirstElementActive() ? 1u : 0u;
        // Let go: the requests end with their instances, their slots freed by the sweep.
        system->ReleaseEffects(false);
        ASSERT_EQ(manager.GetLiveLimit(6).liveCount, 0u) << "round " << round;
        manager.SweepSlots();
        ASSERT_EQ(manager.CountActive(), 0u);
        ASSERT_EQ(manager.GetLiveLimit(6).liveCount, 0u) << "round " << round;
    }
    EXPECT_EQ(made, kRounds * kPerRound);
    EXPECT_EQ(replayed, kRounds * kOperations);
    EXPECT_EQ(running, kRounds * 2u * (kPerThread - kPerThread / 5)) << "the stopped ones idle";
    EXPECT_EQ(Second().GetRefusedCount() + First().GetRefusedCount(), 0u);
    EXPECT_EQ(system->GetSlotAllocator().GetOpenSlots(), 0u);
    system->AttachActionManager(nullptr);
}

} // namespace

namespace {

// The plain paths refuse the screen effects' ids and pooled ids; the pooled path refuses
// the others, and keeps one live instance that absorbs every play until it is released.
TEST_F(EffectOperations, PlainAndPooledPathsRefuseByRuleAndAPooledIdReusesItsLiveInstance) {
    Effect::CActionEffectManager manager;
    ASSERT_TRUE(fixtures::SetPooledAttribute(system->GetTables(), {kOpId}));
    system->AttachActionManager(&manager);
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 100.0f, 1}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    for (std::int32_t id : {770, 774, 778, 6}) ASSERT_TRUE(system->SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    for (std::int32_t id : {770, 774, 778, kOpId}) EXPECT_EQ(system->CreateInstance(id), nullptr) << id;
    EXPECT_EQ(system->TakePooledInstance(6), nullptr) << "not pooled";
    EXPECT_EQ(system->GetCounts().refusedByRule, 5u);
    CNormalEffectObject* first = system->TakePooledInstance(kOpId);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(system->TakePooledInstance(kOpId), first) << "the live one absorbs the play";
    first->StartReleaseCountdown();
    CNormalEffectObject* second = system->TakePooledInstance(kOpId);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetNumber(), 1u);
    system->AttachActionManager(nullptr);
}

// A request's live count goes back when its instance ends, and at once when none could
// be made: counts that only grew would silence an id for the rest of the run.
TEST_F(EffectOperations, ALiveCountFallsWhenTheInstanceEndsOrWasNeverMade) {
    constexpr std::int32_t kLiveId = 310, kMissingId = 2436;
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 100.0f, 1}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    ASSERT_TRUE(system->SetEffectData(kLiveId, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    Effect::CActionEffectManager manager;
    system->AttachActionManager(&manager);
    Effect::SActionEffectParam request;
    for (int i = 0; i < 100; ++i) (void)manager.Play(kMissingId, request, -1);
    EXPECT_EQ(manager.GetLiveLimit(5).liveCount, 0u) << "no instance, nothing held";
    // Checked without leaving early: the system must let go of this manager.
    for (int round = 0; round < 100 && !HasFailure(); ++round) {
        EXPECT_NE(manager.Play(kLiveId, request, -1), nullptr) << round;
        EXPECT_EQ(manager.GetLiveLimit(6).liveCount, 1u);
        system->ReleaseEffects(false);
        EXPECT_EQ(manager.GetLiveLimit(6).liveCount, 0u) << "the ended instance released it";
        // The frame's sweep frees the slots of the ended ones.
        manager.SweepSlots();
    }
    system->AttachActionManager(nullptr);
}

} // namespace
