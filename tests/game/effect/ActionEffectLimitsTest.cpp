#include "engine/math/Math.h"
#include "game/effect/ActionEffectManager.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"
#include "tests/game/effect/PooledAttributeFixture.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Effect::CActionEffectManager;
using Effect::SActionEffectParam;

constexpr std::int32_t kEnemy = 40, kPartyMember = 1, kSmallMonster = 60;
const int g_model = 0;

// Distances run along x from a camera at the origin; actor 40 is an enemy unit and
// actor 60 a small monster; the model's node 3 is scaled by 2 and stands at x = 1000.
class TestWorld final : public Effect::IActionEffectAdmissionWorld {
public:
    float DistanceToNearestCamera(const Vector4& p) const override { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }
    bool IsOwnerOutsideParty(std::int32_t owner) const override { return owner == kEnemy || owner == kSmallMonster; }
    bool IsOwnerThinned(std::int32_t owner) const override { return owner == kSmallMonster; }
    bool GetNodeMatrix(const void* attach, std::int32_t node, Matrix44* out) const override {
        if (attach != &g_model || node != 3) return false;
        Matrix44Identity(out);
        for (std::uint32_t i = 0; i < 3; ++i) out->m[i][i] = 2.0f;
        out->m[3][0] = 1000.0f;
        return true;
    }
};

class ActionEffectLimits : public ::testing::Test {
protected:
    void SetUp() override {
        manager->SetAdmissionWorld(&world);
    }
    void TearDown() override { (void)SetFrameStep(1); }
    static SActionEffectParam Request(std::int32_t owner, float x = 100.0f) {
        SActionEffectParam r;
        r.owner = owner;
        r.placement.m[3][0] = x;
        return r;
    }
    // Plays and at once ends the request: only the hold counters remember it.
    bool PlayAndEnd(std::int32_t id, const SActionEffectParam& r) {
        Effect::EffectHandle* h = manager->Play(id, r, -1);
        if (h != nullptr) manager->Stop(h, true);
        return h != nullptr;
    }

    TestWorld world;
    std::unique_ptr<CActionEffectManager> manager = std::make_unique<CActionEffectManager>();
};

TEST_F(ActionEffectLimits, EachRateCategoryAdmitsItsCapacityWithinItsHoldTime) {
    struct Case {
        std::int32_t id;
        std::uint32_t capacity;
        std::uint32_t holdFrames;
    } cases[] = {{1940, 64, 60}, {2060, 64, 60}, {2419, 64, 60}, {124, 32, 60}, {9, 64, 20},
                 {27, 64, 20},   {742, 32, 60},  {744, 8, 60},   {746, 100, 10}, {2437, 64, 20}};
    for (const Case& c : cases) {
        for (std::uint32_t i = 0; i < c.capacity; ++i) ASSERT_TRUE(PlayAndEnd(c.id, Request(kEnemy))) << c.id << " #" << i;
        EXPECT_FALSE(PlayAndEnd(c.id, Request(kEnemy))) << c.id << ": one more within the hold time, all ended";
        for (std::uint32_t f = 1; f < c.holdFrames; ++f) manager->TickRateLimits();
        EXPECT_FALSE(PlayAndEnd(c.id, Request(kEnemy))) << c.id << ": a frame short of the hold";
        manager->TickRateLimits();
        EXPECT_TRUE(PlayAndEnd(c.id, Request(kEnemy))) << c.id << ": the hold is over";
    }
    EXPECT_EQ(manager->TakeAdmissionCounts().rateRefused, 20u);
    // Beyond the rate's distance nothing starts; an id in no category always does.
    EXPECT_FALSE(PlayAndEnd(2300, Request(kEnemy, 10001.0f)));
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(PlayAndEnd(12, Request(kEnemy, 50000.0f)));
}

TEST_F(ActionEffectLimits, HoldCountersRunDownByTheFrameStep) {
    (void)SetFrameStep(2);
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(PlayAndEnd(2000, Request(kEnemy)));
    for (int u = 0; u < 29; ++u) manager->TickRateLimits();
    EXPECT_FALSE(PlayAndEnd(2000, Request(kEnemy)));
    manager->TickRateLimits();
    EXPECT_TRUE(PlayAndEnd(2000, Request(kEnemy))) << "60 frames at 30 per second are 30 updates";
}

TEST_F(ActionEffectLimits, LiveCategoriesHoldUntilTheRequestEndsAndSplitByOwner) {
    // Effect 127: live category 0 (30 live, 2,000 units) for an enemy only.
    EXPECT_EQ(manager->GetLiveCategory(127, kEnemy), 0);
    EXPECT_EQ(manager->GetLiveCategory(127, kPartyMember), -1);
    EXPECT_EQ(manager->GetLiveCategory(310, kEnemy), 6);
    EXPECT_EQ(manager->GetLiveCategory(310, kPartyMember), 6);
    EXPECT_EQ(manager->GetLiveCategory(2436, -1), 5);
    EXPECT_EQ(manager->Play(127, Request(kEnemy, 2500.0f), -1), nullptr);
    EXPECT_NE(manager->Play(127, Request(kPartyMember, 2500.0f), -1), nullptr);
    Effect::EffectHandle* first = nullptr;
    for (int i = 0; i < 30; ++i) {
        Effect::EffectHandle* h = manager->Play(127, Request(kEnemy), -1);
        ASSERT_NE(h, nullptr) << i;
        if (i == 0) first = h;
    }
    EXPECT_EQ(manager->GetLiveLimit(0).liveCount, 30u);
    EXPECT_EQ(manager->Play(127, Request(kEnemy), -1), nullptr);
    manager->Stop(first, false);
    manager->Stop(first, false); // an ended request releases nothing more
    EXPECT_EQ(manager->GetLiveLimit(0).liveCount, 29u);
    EXPECT_NE(manager->Play(127, Request(kEnemy), -1), nullptr);
    const Effect::SActionEffectAdmissionCounts counts = manager->TakeAdmissionCounts();
    EXPECT_EQ(counts.liveRefused, 2u);
    EXPECT_EQ(counts.admitted, 32u);
    // The owner's stop releases each of its requests once.
    manager->StopAllOfOwner(kEnemy);
    EXPECT_EQ(manager->GetLiveLimit(0).liveCount, 0u);
    EXPECT_FALSE(manager->ReleaseLive(0));
    EXPECT_EQ(manager->GetLiveLimit(0).liveCount, 0u);
}

TEST_F(ActionEffectLimits, AnAttachedRequestIsPlacedByTheUnscaledNodeFrame) {
    // Offset 600 along the node's x: 1,600 from the camera unscaled (admitted by the
    // 2,000 limit), 2,200 had the node's scale of 2 been kept.
    SActionEffectParam r = Request(kEnemy, 600.0f);
    r.attachObject = &g_model;
    EXPECT_NE(manager->Play(127, r, 3), nullptr);
    r.placement.m[3][0] = 1100.0f; // 2,100 unscaled
    EXPECT_EQ(manager->Play(127, r, 3), nullptr);
}

TEST_F(ActionEffectLimits, IgnoringTheLimitsPassesEveryRuleAndCountsNothing) {
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(PlayAndEnd(744, Request(kEnemy)));
    SActionEffectParam free = Request(kSmallMonster, 90000.0f);
    free.ignoreLimits = 1;
    const std::uint32_t random = GetRandomState();
    for (std::int32_t id : {744, 744, 2000, 127, 310}) EXPECT_NE(manager->Play(id, free, -1), nullptr) << id;
    EXPECT_EQ(GetRandomState(), random);
    EXPECT_EQ(manager->GetLiveLimit(0).liveCount, 0u);
    EXPECT_EQ(manager->GetLiveLimit(6).liveCount, 0u);
    std::uint32_t held = 0;
    for (std::uint32_t i = 0; i < 128; ++i) held += manager->GetRateLimit(0).holdCounters[i] != 0 ? 1u : 0u;
    EXPECT_EQ(held, 0u);
    EXPECT_EQ(manager->TakeAdmissionCounts().admitted, 8u);
}

// Nine in ten ground effects of a small monster are dropped by the shared sequence;
// nobody else's request draws from it (the story fight depends on what it draws).
TEST_F(ActionEffectLimits, SmallMonstersGroundEffectsAreThinnedThroughTheSharedSequence) {
    SetRandomState(1234);
    std::uint32_t expected = 0;
    for (int i = 0; i < 60; ++i) expected += RandomChance(90) ? 0u : 1u;
    const std::uint32_t after = GetRandomState();
    SetRandomState(1234);
    std::uint32_t admitted = 0;
    for (int i = 0; i < 60; ++i) admitted += PlayAndEnd(i % 2 ? 1950 : 2100, Request(kSmallMonster)) ? 1u : 0u;
    EXPECT_EQ(admitted, expected);
    EXPECT_GT(admitted, 0u);
    EXPECT_LT(admitted, 20u);
    EXPECT_EQ(GetRandomState(), after);
    for (std::int32_t owner : {kEnemy, kPartyMember})
        for (std::int32_t id : {1, 2, 742, 743, 744, 745, 746, 1950, 2300}) (void)PlayAndEnd(id, Request(owner));
    EXPECT_EQ(GetRandomState(), after);
    EXPECT_EQ(manager->TakeAdmissionCounts().thinned, 60u - expected);
}

// Pooled plays end nothing later, and no instance outlives its scene: neither leaves a
// live count behind that would refuse the id for the rest of the run.
TEST_F(ActionEffectLimits, PooledPlaysAndSceneStartsLeaveNoLiveCountBehind) {
    // The pooled attribute comes from the system's attribute table.
    const fixtures::NullGraphics rig{64ull << 20};
    auto running = std::make_unique<effecttest::SRunningEffectSystem>();
    Effect::CEffectSystem& system = running->Get();
    ASSERT_TRUE(fixtures::SetPooledAttribute(system.GetTables(), {310}));
    system.AttachActionManager(manager.get());
    for (int i = 0; i < 1000; ++i) {
        manager->Play(310, Request(kEnemy), -1);
        Effect::SPooledEffectPlay plays[CActionEffectManager::kPooledRing];
        (void)manager->TakePooledPlays(plays, CActionEffectManager::kPooledRing);
    }
    EXPECT_EQ(manager->GetLiveLimit(6).liveCount, 0u);
    EXPECT_EQ(manager->TakeAdmissionCounts().admitted, 1000u);
    system.AttachActionManager(nullptr);
    running.reset();
    Effect::EffectHandle* held[10];
    for (Effect::EffectHandle*& h : held) ASSERT_NE(h = manager->Play(310, Request(kEnemy), -1), nullptr);
    EXPECT_EQ(manager->GetLiveLimit(6).liveCount, 10u);
    manager->ResetWithDefaultLimits();
    EXPECT_EQ(manager->GetLiveLimit(6).liveCount, 0u);
    // The scene's requests went with it: their handles are dead, and stopping them
    // takes nothing off the new scene's count.
    for (Effect::EffectHandle* h : held) EXPECT_FALSE(Effect::IsHandleAlive(h));
    ASSERT_NE(manager->Play(310, Request(kEnemy), -1), nullptr);
    for (std::uint32_t i = 1; i < 10; ++i) manager->Stop(held[i], true);
    EXPECT_EQ(manager->GetLiveLimit(6).liveCount, 1u);
}

TEST(ActionEffectLimitRecords, SetIgnoresTooManyCountersAndReleaseStopsAtZero) {
    Effect::SActionEffectRateLimit rate;
    rate.Set({129, 60, 10.0f});
    EXPECT_EQ(rate.capacity, 0u);
    EXPECT_FALSE(rate.TryTake(0.0f)) << "no counters: refused";
    rate.Set({128, 0x13C, 10.0f});
    EXPECT_TRUE(rate.TryTake(10.0f));
    EXPECT_EQ(rate.holdCounters[0], 0x3Cu) << "the hold's low byte";
    EXPECT_FALSE(rate.TryTake(10.5f));
    rate.Tick(100);
    EXPECT_EQ(rate.holdCounters[0], 0u);
    Effect::SActionEffectLiveLimit live;
    live.Set({1, 5.0f});
    EXPECT_FALSE(live.Release());
    EXPECT_TRUE(live.CanAdmit(5.0f));
    EXPECT_FALSE(live.CanAdmit(5.5f));
    EXPECT_TRUE(live.TryAdd());
    EXPECT_FALSE(live.TryAdd());
    EXPECT_FALSE(live.HasRoom());
}

} // namespace
