// The play and stop interface over the running game's system: what each path refuses,
// handles as words, and the shared services' tables.
#include "game/effect/EffectPlayInterface.h"

#include "game/effect/EffectSystem.h"
#include "game/effect/NormalEffectObject.h"
#include "game/render/ScreenEffects.h"
#include "game/stage/StageEffects.h"

#include "tests/game/effect/EffectTestHeap.h"
#include "tests/game/effect/PooledAttributeFixture.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Checks the free functions that play, find and stop effects, which act on the one system that
// CreateEffectSystem puts in place. The fixture creates that system for each of its cases, gives
// five ids identical open-ended data and marks one as pooled, so a differing answer comes from the
// rule for the id and not from its data. The remaining cases either need no system or create and
// destroy their own. Because the system is shared by the whole process, each case has to leave
// none behind: the last one asserts that there is none before it starts.
constexpr std::int32_t kPlainEffect = 5;
constexpr std::int32_t kPooled = 9;

// Members are built before SetUp and destroyed after TearDown, so the graphics rig and the manager
// both outlast the system that uses them.
class EffectPlayPaths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(effecttest::EnsureSystemHeap());
        Effect::CreateEffectSystem();
        system = Effect::GetEffectSystem();
        ASSERT_NE(system, nullptr);
        fixtures::EffectDataDesc desc;
        // The end time of -1 makes the effect open-ended, so an instance stays until a case stops
        // or destroys it, and instance counts do not depend on time.
        desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, -1.0f, 1}));
        const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
        // The screen effects' ids get data too: only the rule refuses them.
        for (std::int32_t id : {kPlainEffect, kPooled, 770, 774, 778})
            ASSERT_TRUE(system->SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        ASSERT_TRUE(fixtures::SetPooledAttribute(system->GetTables(), {kPooled}));
        system->AttachActionManager(&manager);
    }
    // Runs even when an assertion in SetUp has failed, hence the null test. The manager is
    // detached while both it and the system still exist.
    void TearDown() override {
        if (system != nullptr) system->AttachActionManager(nullptr);
        Effect::DestroyEffectSystem();
    }

    fixtures::NullGraphics rig{64ull << 20};
    Effect::CActionEffectManager manager;
    Effect::CEffectSystem* system = nullptr;
};

TEST_F(EffectPlayPaths, ReservedAndPooledIdsAreRefusedOnThePathsNotTheirs) {
    const Vector4 at{0, 0, 0, 1};
    for (std::int32_t id : {770, 774, 778}) EXPECT_EQ(Effect::PlayEffectAt(id, at, 1.0f, 0), nullptr) << id;
    EXPECT_FALSE(Effect::PlayPooledEffectAt(774, at, nullptr, 1, 0)) << "not by the pooled paths either";
    EXPECT_EQ(Effect::PlayEffectAt(kPooled, at, 1.0f, 0), nullptr);
    EXPECT_FALSE(Effect::PlayPooledEffectAt(kPlainEffect, at, nullptr, 1, 0));
    // Three reserved ids at the plain path, 774 at the pooled path, the pooled id at the plain
    // path and the plain id at the pooled path: 3 + 1 + 1 + 1 = 6.
    EXPECT_EQ(system->GetCounts().refusedByRule, 6u);
    EXPECT_EQ(system->CountInstances(), 0u) << "a refusal plays nothing";

    const Vector4 target{0, 0, 100, 1};
    // Both plays report success although the second makes no new instance, so true means accepted,
    // not created. The target may be null.
    EXPECT_TRUE(Effect::PlayPooledEffectAt(kPooled, at, &target, 1, 0));
    EXPECT_TRUE(Effect::PlayPooledEffectAt(kPooled, at, nullptr, 1, 0));
    EXPECT_EQ(system->CountInstances(), 1u) << "a live pooled instance absorbs the next play";
    EXPECT_NE(Effect::PlayEffectAt(kPlainEffect, at, 1.0f, 0), nullptr);

    // id, slot, fade, factor A, factor B, group.
    struct Row { std::int32_t id; std::uint32_t slot; float fade, a, b; std::int32_t group; };
    // 769 lies just below the reserved ids and shows the defaults: no slot, no fade, both factors
    // 1 and group -1. 774 and 776 have a group but no slot, while 778 shares slot 0 with 770.
    for (const Row& r : {Row{770, 0, 6, 1, 1, -1}, Row{773, 3, 6, 3, 0, -1}, Row{774, Effect::kNoReservedSlot, 0, 1, 1, 0},
                         Row{776, Effect::kNoReservedSlot, 0, 1, 1, 2}, Row{777, 4, 6, 0, 1, -1},
                         Row{778, 0, 6, 1.5f, 1.5f, -1}, Row{769, Effect::kNoReservedSlot, 0, 1, 1, -1}}) {
        EXPECT_EQ(Effect::GetReservedEffectSlot(r.id), r.slot) << r.id;
        EXPECT_EQ(Effect::GetScreenEffectFadeFrames(r.id), r.fade) << r.id;
        EXPECT_EQ(Effect::GetScreenEffectFactorA(r.id), r.a) << r.id;
        EXPECT_EQ(Effect::GetScreenEffectFactorB(r.id), r.b) << r.id;
        EXPECT_EQ(Effect::GetScreenEffectGroupIndex(r.id), r.group) << r.id;
    }
}

TEST_F(EffectPlayPaths, AWordNamesItsInstanceAndTheLowHalfAloneTheFirst) {
    Effect::EffectHandle* cells[4] = {};
    for (Effect::EffectHandle*& cell : cells) {
        // Four plays of one id take the numbers 0 to 3, so the last cell holds number 3.
        cell = Effect::PlayEffectAt(kPlainEffect, Vector4{1, 2, 3, 1}, 1.0f, 0);
        ASSERT_NE(cell, nullptr);
    }
    // The number is the high half and the id the low half: 3 << 16 | 5 is 0x00030005.
    EXPECT_EQ(Effect::HandleWord(cells[3]), 0x00030005u);
    Effect::CNormalEffectObject* third = Effect::FindEffect(0x00030005u);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetNumber(), 3u);
    EXPECT_EQ(Effect::FindEffect(0x00070005u), nullptr);
    // Each cell is read while its instance is still alive. Destroying numbers 0 to 2 leaves number
    // 3 at the head of the id's list.
    for (int n = 0; n < 3; ++n) system->DestroyInstanceByHandle(*cells[n]);
    // The word 5 has a high half of 0, and number 0 means the first instance in the list, so it
    // finds number 3 here.
    EXPECT_EQ(Effect::FindEffect(5), third) << "the first instance, whatever its number";
    EXPECT_EQ(Effect::FindEffectInstance(kPlainEffect, 0), third);

    Effect::SetEffectPosition(third, Vector4{40, 50, 60, 1});
    // Row 3 of the matrix holds the translation, so m[3][1] is the y of the position just set.
    EXPECT_EQ(third->GetPlacementMatrix().m[3][1], 50.0f);
    // Here true asks for the soft stop and false for the immediate one. CActionEffectManager::Stop
    // takes its flag the other way round, so a value cannot be passed from one to the other
    // unchanged.
    Effect::StopEffect(third->GetHandle(), true);
    EXPECT_TRUE(third->IsStopping());
    Effect::StopEffect(third->GetHandle(), false);
    EXPECT_FALSE(third->IsPlaying());
    EXPECT_FALSE(Effect::IsEffectAlive(nullptr));
}

TEST(EffectPlayServices, TablesAndAnglesAreTheGivenOnes) {
    for (auto [number, radius] : {std::pair{66, 750.0f}, std::pair{67, 600.0f}, std::pair{74, 150.0f},
                                  std::pair{81, 200.0f}, std::pair{86, 2000.0f}, std::pair{129, 50.0f},
                                  std::pair{-1, 750.0f}})
        EXPECT_EQ(Effect::GetStageEffectRadius(number), radius) << number;
    // The fade is carried in y alone. The three points fit a straight ramp from 1000 to 3000:
    // (2000 - 1000) / 2000 = 0.5, held at 0 below and at 1 above.
    for (auto [distance, t] : {std::pair{999.0f, 0.0f}, std::pair{2000.0f, 0.5f}, std::pair{3001.0f, 1.0f}}) {
        const Vector4 fade = Effect::DistanceFade(distance);
        EXPECT_EQ((std::vector<float>{fade.x, fade.y, fade.z, fade.w}), (std::vector<float>{1, t, 0, 1})) << distance;
    }
    // A zero direction has no angle, and callers get zeros for it, not NaN.
    const Vector4 none = Effect::DirectionToAngles(Vector4{0, 0, 0, 0});
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    // Pitch against the horizontal length: straight down is a quarter turn, half way
    // down an eighth.
    const Vector4 down = Effect::DirectionToAngles(Vector4{0, -1, 0, 0});
    EXPECT_NEAR(down.x, 1.5707964f, 1e-6f);
    const Vector4 slant = Effect::DirectionToAngles(Vector4{0, -1, 1, 0});
    EXPECT_NEAR(slant.x, 0.7853982f, 1e-6f);
    EXPECT_NEAR(slant.y, 0.0f, 1e-6f);
    // Yaw is measured from +z towards +x: the slant along +z above has yaw 0, and +x is a quarter
    // turn.
    const Vector4 side = Effect::DirectionToAngles(Vector4{1, 0, 0, 0});
    EXPECT_NEAR(side.y, 1.5707964f, 1e-6f);
    // 2859 is the last valid id. An id out of range becomes -1 and is not moved to the nearest
    // bound, so -3 does not turn into 0.
    EXPECT_EQ(Effect::ClampEffectId(2859), 2859);
    EXPECT_EQ(Effect::ClampEffectId(2860), -1);
    EXPECT_EQ(Effect::ClampEffectId(-3), -1);
    // y comes from bits 16 to 23 (0x00) and z from bits 8 to 15 (0x80, so 128 / 255).
    const Vector4 c = Effect::ColourFromPacked(0xFF0080FFu);
    EXPECT_EQ((std::vector<float>{c.x, c.y, c.z, c.w}), (std::vector<float>{1.0f, 0.0f, 128.0f / 255.0f, 1.0f}));
    Vector4 colour{};
    EXPECT_FALSE(Effect::DefaultEffectColour(2860, 0, &colour));
    ASSERT_TRUE(Effect::DefaultEffectColour(3, 1, &colour));
    EXPECT_EQ(colour.y, 0.1f);
    for (int i = 0; i < 200; ++i) {
        const Vector4 p = Effect::RandomPointInSphere(Vector4{10, 20, 30, 1}, 5.0f);
        const float dx = p.x - 10, dy = p.y - 20, dz = p.z - 30;
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        // The small allowance covers float rounding from adding the centre and subtracting it
        // again.
        ASSERT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 5.0f + 1e-4f);
    }
}

// The stage's and the renderer's seams stand exactly while the system does: neutral
// before and after it, the system's answers between. The stage's managers are not built,
// so an object effect still answers "nothing played".
TEST(EffectPlayServices, TheStageAndScreenSeamsStandWhileTheSystemDoes) {
    ASSERT_TRUE(effecttest::EnsureSystemHeap());
    fixtures::NullGraphics rig{64ull << 20};
    // With the system up, these same queries give other answers (slot 0, group 1, factor 3, fade
    // 6), so a seam left standing after destruction would show in the second call. The closing
    // switch has nothing to reach, and the check on effect 0 further down relies on it having been
    // thrown.
    const auto neutral = [](const char* when) {
        EXPECT_EQ(GetStageEffects(), nullptr) << when;
        EXPECT_EQ(GetScreenEffects(), nullptr) << when;
        EXPECT_EQ(ScreenEffects::GetReservedEffectSlot(778), 0xFFFFFFFFu) << when;
        EXPECT_EQ(ScreenEffects::GetScreenEffectGroupIndex(775), -1) << when;
        EXPECT_EQ(ScreenEffects::GetScreenEffectFactorA(773), 1.0f) << when;
        EXPECT_EQ(ScreenEffects::GetScreenEffectFadeFrames(770), 0.0f) << when;
        EXPECT_FALSE(ScreenEffects::IsEffectResourceLoaded(kPlainEffect)) << when;
        ScreenEffects::SetScreenEffectActive(0, true);
    };
    neutral("before the system");
    Effect::CreateEffectSystem();
    Effect::CEffectSystem* system = Effect::GetEffectSystem();
    ASSERT_NE(system, nullptr);
    IStageEffects* seam = GetStageEffects();
    ASSERT_NE(seam, nullptr);
    EXPECT_EQ(seam->PlayObjectEffect(3, Vector4{0, 0, 0, 1}, Vector4{0, 0, 0, 0}, -1), -1);
    ASSERT_NE(GetScreenEffects(), nullptr);
    // 778 shares 770's slot; the shake ids have groups and no slot.
    EXPECT_EQ(ScreenEffects::GetReservedEffectSlot(778), 0u);
    EXPECT_EQ(ScreenEffects::GetReservedEffectSlot(777), 4u);
    EXPECT_EQ(ScreenEffects::GetReservedEffectSlot(775), 0xFFFFFFFFu);
    EXPECT_EQ(ScreenEffects::GetScreenEffectGroupIndex(775), 1);
    EXPECT_EQ(ScreenEffects::GetScreenEffectFactorA(773), 3.0f);
    EXPECT_EQ(ScreenEffects::GetScreenEffectFactorB(773), 0.0f);
    EXPECT_EQ(ScreenEffects::GetScreenEffectFadeFrames(770), 6.0f);
    EXPECT_FALSE(system->IsScreenEffectActive(0)) << "the switch set before the system reached nothing";
    // The same query turns true once the id has been given data, with no play in between: it asks
    // about data, not instances.
    EXPECT_FALSE(ScreenEffects::IsEffectResourceLoaded(kPlainEffect));
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, -1.0f, 1}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    ASSERT_TRUE(system->SetEffectData(kPlainEffect, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_TRUE(ScreenEffects::IsEffectResourceLoaded(kPlainEffect));
    // Set through the renderer's seam and read back through the play interface, which shows that
    // both reach the same state. Index 0 stays off, so the switches are separate.
    ScreenEffects::SetScreenEffectActive(1, true);
    EXPECT_TRUE(Effect::IsScreenEffectActive(1));
    EXPECT_FALSE(Effect::IsScreenEffectActive(0));
    ScreenEffects::SetScreenEffectActive(1, false);
    EXPECT_FALSE(system->IsScreenEffectActive(1));
    Effect::DestroyEffectSystem();
    neutral("after the system");
}

TEST(EffectPlayServices, WithoutASystemNothingPlaysAndAStopIsIgnored) {
    // A system left over from an earlier case would make the checks below meaningless, so the case
    // stops here if there is one.
    ASSERT_EQ(Effect::GetEffectSystem(), nullptr);
    Effect::StopEffect(Effect::EffectHandle{kPlainEffect, 0}, false);
    EXPECT_EQ(Effect::PlayEffectAt(kPlainEffect, Vector4{0, 0, 0, 1}, 1.0f, 0), nullptr);
    EXPECT_FALSE(Effect::PlayPooledEffectAt(kPooled, Vector4{0, 0, 0, 1}, nullptr, 1, 0));
    EXPECT_EQ(Effect::FindEffect(5), nullptr);
    // A null handle gives 0, which is also the word that id 0 with number 0 would have, so 0 alone
    // does not prove that a handle was null.
    EXPECT_EQ(Effect::HandleWord(nullptr), 0u);
}

} // namespace
