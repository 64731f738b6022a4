/*
 * Checks how weather effects are made, moved and let go, one record per player and weather kind. A
 * start makes the kind's effect instances at the player's unit and notes their handles in the
 * record, an effect update carries them to the unit's new position, and a stop clears the record.
 * The fixture runs a real effect system with player positions fed in from globals, so a test moves
 * a unit by writing a vector and then updating. The last test drives the same records from the
 * stage environment's own weather instead of calling start and stop itself.
 */
#include "game/effect/EffectSystem.h"
#include "game/effect/WeatherEffectManager.h"

#include "engine/core/SafeMemoryAllocator.h"
#include "engine/math/MathMatrix.h"
#include "game/effect/EffectSeams.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvSystem.h"
#include "source/system/Random.h"
#include "tests/game/effect/EffectTestHeap.h"
#include "tests/game/effect/PooledAttributeFixture.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/datagen/StageAreas.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Effect::CNormalEffectObject;
using Effect::CWeatherEffectManager;

// The two units start at different x, so an instance's x tells whose unit it was placed at. These
// are globals because the manager is handed plain function addresses, which cannot carry the
// fixture along.
Vector4 g_players[2] = {{10.0f, 0.0f, 0.0f, 1.0f}, {20.0f, 0.0f, 0.0f, 1.0f}};
bool g_secondFollows = false;
Vector4 PlayerAt(std::int32_t player) { return g_players[player == 1 ? 1 : 0]; }
bool SecondFollows() { return g_secondFollows; }

class WeatherEffects : public ::testing::Test {
protected:
    // The heap must exist before the effect system is built, and the effect data must be set
    // before a test starts weather, or there would be nothing to make instances from. The globals
    // outlive a test, so their values are put back here.
    void SetUp() override {
        ASSERT_TRUE(effecttest::EnsureSystemHeap());
        running = std::make_unique<effecttest::SRunningEffectSystem>();
        system = &running->Get();
        fixtures::EffectDataDesc desc;
        desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 100.0f, 1}));
        const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
        // Four ids cover the two kinds that have effects here: 2470 and 2471 belong to kind 1,
        // 2472 and 2473 to kind 2. They share one set of bytes, since the tests look at position
        // and lifetime, not at looks.
        for (std::int32_t id = 2470; id <= 2473; ++id)
            ASSERT_TRUE(system->SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        system->AttachActionManager(&actions);
        g_players[0] = {10.0f, 0.0f, 0.0f, 1.0f};
        g_players[1] = {20.0f, 0.0f, 0.0f, 1.0f};
        g_secondFollows = false;
        weather().SetPlayerQueries(&PlayerAt, &SecondFollows);
        weather().ResetRecords();
    }
    // Members are destroyed in reverse order, so the action manager goes before the running system
    // does. Detaching it here keeps the system from holding a pointer to a dead object.
    void TearDown() override {
        weather().SetPlayerQueries(nullptr, nullptr);
        system->AttachActionManager(nullptr);
    }
    CWeatherEffectManager& weather() { return system->GetWeatherEffectManager(); }
    // Looks the instance up afresh through the record's handle on each call, so a test sees what
    // the record refers to now and not what it referred to before an update.
    CNormalEffectObject* Instance(std::uint32_t player, std::uint32_t kind, std::uint32_t entry) {
        return system->InstanceOf(weather().GetRecord(player, kind).instances[entry]);
    }
    // Row 3 of the element matrix holds the translation, so this is the world x. The value -1
    // means no instance; no unit in these tests stands there, so a missing instance fails the
    // comparison instead of crashing.
    float X(std::uint32_t player, std::uint32_t kind, std::uint32_t entry) {
        CNormalEffectObject* at = Instance(player, kind, entry);
        return at != nullptr ? at->GetElementMatrix().m[3][0] : -1.0f;
    }

    // Declared first and so destroyed last: the 64 MiB graphics rig outlives the effect system
    // that is built on top of it.
    fixtures::NullGraphics rig{64ull << 20};
    std::unique_ptr<effecttest::SRunningEffectSystem> running;
    Effect::CEffectSystem* system = nullptr;
    Effect::CActionEffectManager actions;
};

TEST_F(WeatherEffects, AKindsEffectsStartAtThePlayerAndFollowItsUnit) {
    weather().Start(1, 0);
    const Effect::SWeatherEffectRecord& r = weather().GetRecord(0, 1);
    EXPECT_EQ(r.active, 1);
    EXPECT_EQ(r.effectIds[0], 2470u);
    EXPECT_EQ(r.effectIds[1], 2471u);
    // All bits set marks an entry without an effect; kind 1 fills two entries and leaves this one
    // empty.
    EXPECT_EQ(r.effectIds[2], 0xFFFFFFFFu);
    ASSERT_NE(Instance(0, 1, 0), nullptr);
    ASSERT_NE(Instance(0, 1, 1), nullptr);
    EXPECT_FLOAT_EQ(X(0, 1, 0), 10.0f);
    g_players[0].x = 35.0f;
    // Changing the unit's position does nothing by itself; the instances move during this update.
    system->UpdateEffects();
    EXPECT_FLOAT_EQ(X(0, 1, 0), 35.0f);
    EXPECT_FLOAT_EQ(X(0, 1, 1), 35.0f);
    weather().Stop(1, 0);
    EXPECT_EQ(weather().GetRecord(0, 1).active, 0);
    EXPECT_EQ(weather().GetRecord(0, 1).instances[0], nullptr);
    const Effect::SWeatherEffectCounts counts = weather().TakeCounts();
    // Starts and stops are counted per call and made effects per instance, so one start of a
    // two-effect kind gives 1 started and 2 made.
    EXPECT_EQ(counts.started, 1u);
    EXPECT_EQ(counts.stopped, 1u);
    EXPECT_EQ(counts.made, 2u);
}

TEST_F(WeatherEffects, KindsWithoutEffectsAndValuesOutsideTheTable) {
    weather().Start(3, 0);
    // A kind with no effects still turns its record on, so that its stop has something to match.
    EXPECT_EQ(weather().GetRecord(0, 3).active, 1);
    EXPECT_EQ(weather().GetRecord(0, 3).instances[0], nullptr);
    EXPECT_EQ(system->CountInstances(), 0u);
    // Kind 0, kind 32 (past the table), player 2: refused, nothing written.
    for (const auto& [kind, player] : {std::pair{0, 0}, std::pair{32, 0}, std::pair{-1, 0}, std::pair{1, 2}, std::pair{1, -1}})
        weather().Start(kind, player);
    weather().Stop(40, 0);
    weather().Stop(1, 5);
    EXPECT_EQ(weather().GetRecord(0, 0).active, 0);
    EXPECT_EQ(system->CountInstances(), 0u);
    // The single start is kind 3's. The five refused calls must not reach the counter.
    EXPECT_EQ(weather().TakeCounts().started, 1u);
}

TEST_F(WeatherEffects, PlayerOnesWeatherFollowsOnlyWithTheEnvironmentFlag) {
    weather().Start(2, 1);
    EXPECT_FLOAT_EQ(X(1, 2, 0), 20.0f);
    g_players[1].x = 50.0f;
    system->UpdateEffects();
    // The start placed the effect at player 1's unit, but with the flag off it stays at 20 while
    // the unit has gone to 50.
    EXPECT_FLOAT_EQ(X(1, 2, 0), 20.0f);
    g_secondFollows = true;
    // Nothing is restarted between the two updates, so the flag has to be read during the update
    // and not kept from the start.
    system->UpdateEffects();
    EXPECT_FLOAT_EQ(X(1, 2, 0), 50.0f);
    EXPECT_FLOAT_EQ(X(1, 2, 1), 50.0f);
}

// Started again while on: the first two play out, only the new two are carried along.
TEST_F(WeatherEffects, ASecondStartLetsTheFirstInstancesGo) {
    weather().Start(1, 0);
    // The handles are copied by value because the second start overwrites the record's entries.
    const Effect::EffectHandle first[2] = {*weather().GetRecord(0, 1).instances[0], *weather().GetRecord(0, 1).instances[1]};
    weather().Start(1, 0);
    for (const Effect::EffectHandle& h : first) EXPECT_TRUE(system->IsInstanceStopping(h)) << h.id;
    for (std::uint32_t e = 0; e < 2; ++e) {
        ASSERT_NE(Instance(0, 1, e), nullptr);
        EXPECT_FALSE(Instance(0, 1, e)->IsStopping());
        // The same effect is made again, so it is the instance number that tells the new one from
        // the old.
        EXPECT_NE(Instance(0, 1, e)->GetHandle().instance, first[e].instance);
    }
    g_players[0].x = 70.0f;
    system->UpdateEffects();
    EXPECT_FLOAT_EQ(X(0, 1, 0), 70.0f);
    // The old instance may have finished playing by now, so its position is checked if it still
    // exists.
    if (const CNormalEffectObject* old = system->InstanceOf(&first[0])) {
        EXPECT_FLOAT_EQ(old->GetElementMatrix().m[3][0], 10.0f) << "let go, not carried along";
    }
}

// Player 0's drizzle goes without a stop, and player 1's weather takes its cell: player
// 0's record must not carry that instance to its own unit, nor stop it.
TEST_F(WeatherEffects, ARecordLetsGoOfAnInstanceThatEndedWithoutItsStop) {
    // Both units are followed, so a stale entry in player 0's record would show up as player 1's
    // effect being pulled to x 10.
    g_secondFollows = true;
    weather().Start(1, 0);
    // Ends the instance behind the manager's back. The record must read null at once, with no
    // update in between.
    system->DestroyInstanceByHandle(*weather().GetRecord(0, 1).instances[0]);
    EXPECT_EQ(weather().GetRecord(0, 1).instances[0], nullptr);
    weather().Start(1, 1);
    ASSERT_NE(Instance(1, 1, 0), nullptr);
    EXPECT_EQ(Instance(0, 1, 0), nullptr) << "player 1's drizzle read as player 0's";
    g_players[1].x = 50.0f;
    system->UpdateEffects();
    EXPECT_FLOAT_EQ(X(1, 1, 0), 50.0f);
    // Player 0's record is still active, so this stop does run; it must skip the emptied entry and
    // leave the instance that now belongs to player 1 playing.
    weather().Stop(1, 0);
    ASSERT_NE(Instance(1, 1, 0), nullptr);
    EXPECT_FALSE(Instance(1, 1, 0)->IsStopping());
}

TEST_F(WeatherEffects, APooledWeatherIdIsNeitherMadeNorMovedAndEndedOnesOnlyClear) {
    // Marks the first of kind 2's two effects as pooled. The second, 2473, stays ordinary, which
    // shows that the choice is made per entry and not for the whole kind.
    ASSERT_TRUE(fixtures::SetPooledAttribute(system->GetTables(), {2472}));
    weather().Start(2, 0);
    EXPECT_EQ(weather().GetRecord(0, 2).managed[0], 0u);
    EXPECT_EQ(weather().GetRecord(0, 2).instances[0], nullptr);
    EXPECT_EQ(weather().GetRecord(0, 2).managed[1], 1u);
    ASSERT_NE(Instance(0, 2, 1), nullptr);
    // Ended long ago: the stop finds nothing to stop and clears the record.
    system->ReleaseEffects(false);
    system->UpdateEffects();
    weather().Stop(2, 0);
    EXPECT_EQ(weather().GetRecord(0, 2).active, 0);
    EXPECT_EQ(weather().GetRecord(0, 2).effectIds[1], 0xFFFFFFFFu);
}

// The story battle's field as the generator writes it (the weather rolled, rain's effect
// 2) with the leader standing at its start in the open field: from the battle's first
// row (day, clear) the rain the seeded generator rolls once the clear spell has held
// switches the rain kind on around player 0, its two effects made, and the rain's end
// 600 s later switches it off again.
TEST_F(WeatherEffects, TheStoryFieldsRainSwitchesTheRainKindOnAndItsEndOff) {
    std::vector<std::uint8_t> package;
    std::string error;
    ASSERT_TRUE(datagen::BuildStageArea(OVT_DATAGEN_SOURCES, 0, &package, error)) << error;
    ASSERT_TRUE(CreateStageEnvSystem());
    // Backs the heap the stage area allocates from, so it is declared before both and outlives
    // them.
    std::vector<std::uint8_t> memory(8u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    CStageAreaData area;
    ASSERT_TRUE(area.Setup(&heap));
    ASSERT_TRUE(area.LoadPackage(0, package.data(), package.size()));
    CStageEnvSystem* env = GetStageEnvSystem();
    env->SetTimeWeatherRow(area.GetPresetRow(0));
    ASSERT_EQ(env->GetWeather(), 0) << "the battle starts clear";
    const Vector4 leader{30000.0f, 0.0f, 31600.0f, 1.0f};
    env->SetViewPositions(0, leader, leader);
    // Joins the environment to the effect system. From here on a weather change reaches the
    // weather records without a call from the test.
    Effect::InstallEffectSeams();
    (void)weather().TakeCounts();
    const auto run = [env](float seconds) {
        // Half-second steps add up exactly in a float, so 180.5 s is 361 updates.
        for (float t = 0.0f; t < seconds; t += 0.5f) env->Update(0.5f);
    };
    // A fixed seed makes the weather rolls the same on each run.
    SetRandomState(1);
    std::uint32_t rolls = 0;
    // The limit of 50 rounds turns a generator that never rolls rain into a failed check instead
    // of an endless loop.
    for (; rolls < 50 && env->GetWeather() != 1; ++rolls) run(180.5f);
    ASSERT_EQ(env->GetWeather(), 1) << "no rain in " << rolls << " rolls";
    run(10.0f);
    EXPECT_EQ(env->GetViewEnvValue(0), 2) << "the field's rain effect";
    const Effect::SWeatherEffectRecord& rain = weather().GetRecord(0, 2);
    EXPECT_EQ(rain.active, 1);
    EXPECT_EQ(rain.effectIds[0], 2472u);
    EXPECT_EQ(rain.effectIds[1], 2473u);
    EXPECT_NE(Instance(0, 2, 0), nullptr);
    EXPECT_NE(Instance(0, 2, 1), nullptr);
    // The rain was already falling ten seconds ago, so another 600 s must pass its end.
    run(600.0f);
    EXPECT_EQ(env->GetWeather(), 0) << "the rain ends after its 600 s";
    EXPECT_EQ(weather().GetRecord(0, 2).active, 0);
    const Effect::SWeatherEffectCounts counts = weather().TakeCounts();
    EXPECT_EQ(counts.started, 1u);
    EXPECT_EQ(counts.stopped, 1u);
    EXPECT_EQ(counts.made, 2u);
    // The seams go before the environment they are joined to, and the area goes last, since the
    // environment was given one of its rows.
    Effect::RemoveEffectSeams();
    DestroyStageEnvSystem();
    area.Term();
}

} // namespace
