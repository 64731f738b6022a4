/*
 * Steps a battle with one spawn point and records the effects, sounds and fades it asks for, then
 * checks when a stopped wave counts as finished. The point's cues follow its state and the time
 * left until its next wave, so the tests activate the point, start a waiting wave and let steps
 * run. Recorders and a fake camera stand in for the real services; they are installed through
 * global setters and have to be taken out again before they are destroyed.
 */
#include "game/battle/ArmySpawn.h"
#include "game/battle/BattleCues.h"
#include "game/battle/BattleServices.h"
#include "game/battle/SpawnWaves.h"
#include "tests/game/battle/BattleCueRecorders.h"
#include "tests/game/battle/UnitLifeFixture.h"


namespace {

const CUnitKey kPointMonster = CUnitKey::Make(20, CUnitKey::kEnemyMonster);

// A camera standing at a fixed place for view 0.
class PointCamera final : public IBattleServices {
public:
    // The matrix is an identity with the eye as its last row, so the camera has a place but no
    // rotation. Views other than 0 report no camera and leave the matrix untouched. A test moves
    // the camera by writing eye between steps.
    bool GetCameraMatrix(std::uint32_t view, Matrix44* matrix) const override {
        if (view != 0) return false;
        Matrix44 m{};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
        m.Row(3) = eye;
        *matrix = m;
        return true;
    }
    Vector4 eye = {0.0f, 0.0f, 0.0f, 1.0f};
};

// Every test starts with point 3 set up as kind 0 at (10000, 10000), facing 90 degrees, but not
// active: a test calls SetState(1) itself when it wants cues.
class SpawnPointCues : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        AddType(kPointMonster, 100);
        // Block 3: a wave within 20 s is near (level 1), within 5 s soon (level 2);
        // block 1: effects raised 50, guardians called back beyond 1000, fades from
        // 40 % at 1000 to 90 % at 3000.
        LoadParameterWordsForTest({{{3, 10}, 20}, {{3, 11}, 5}, {{1, 11}, 50}, {{1, 10}, 10}, {{1, 12}, 1000},
                                   {{1, 13}, 3000}, {{1, 14}, 40}, {{1, 15}, 90}});
        SetActionEffects(&m_effects);
        // The sound lists are globals and outlive a test, so they are emptied before the observer
        // starts adding to them.
        g_battleSounds.clear();
        g_battleSoundsPlaced.clear();
        SetBattleSoundObserver(&RecordBattleSound);
        m_point = GetSpawnPoint(3);
        ASSERT_TRUE(m_point->Setup(3, 0, {10000.0f, 0.0f, 10000.0f, 1.0f}, 90, 1));
    }
    void TearDown() override {
        // The camera is a local of its test and is gone by now, so the services pointer is dropped
        // before anything else runs. The world is reset while the effect recorder is still
        // installed, and the recorder is taken out after that.
        SetBattleServices(nullptr);
        SetBattleSoundObserver(nullptr);
        m_world->Init();
        SetActionEffects(nullptr);
        UnitLifeTest::TearDown();
    }
    // Wave 0 of the point waits the delay before it spawns.
    S_SPAWN_WAVE& WaitingWave(std::int32_t delay) {
        S_WAVE_RECORD& record = m_world->GetScenarioObjects().waves[0];
        record.index = 0;
        // This ties the wave to point 3, from which the point knows how long its next wave still
        // takes.
        record.spawnPoint = 3;
        record.duration = 10;
        record.value4 = 300;
        record.entries[0].key = kPointMonster;
        record.entries[0].count = 2;
        S_SPAWN_WAVE& wave = *GetSpawnWave(0);
        EXPECT_TRUE(wave.StartWave({delay, -1, 1}));
        return wave;
    }

    RecordingBattleEffects m_effects;
    S_SPAWN_POINT* m_point = nullptr;
};

} // namespace

TEST_F(SpawnPointCues, TheLoopingEffectFollowsTheNextWavesTimeAndTheClosingOneFollowsIt) {
    m_point->SetState(1);
    (void)WaitingWave(30);
    Steps(1);
    // 30 s away: level 0, the near effect at the raised point, both sounds once.
    EXPECT_EQ(m_point->level, 0);
    EXPECT_EQ(m_effects.plays, (std::vector<std::int32_t>{2435}));
    EXPECT_FLOAT_EQ(m_effects.lastAt.y, 50.0f);
    EXPECT_EQ(g_battleSounds, (std::vector<std::uint32_t>{1196, 1197}));
    // There are 60 steps in a second. After 12 more seconds about 18 of the 30 are left, within
    // the 20 of level 1, but the level 1 point keeps the effect it already has.
    Steps(60 * 12);
    EXPECT_EQ(m_point->level, 1);
    EXPECT_EQ(m_point->previousLevel, 0);
    EXPECT_EQ(m_effects.plays.size(), 1u);
    Steps(60 * 14);
    // 4 s left: the soon effect starts and the near one fades out.
    EXPECT_EQ(m_point->level, 2);
    EXPECT_EQ(m_effects.plays, (std::vector<std::int32_t>{2435, 2434}));
    ASSERT_EQ(m_effects.stops.size(), 1u);
    // The flag tells how an effect ends: false lets it fade out, true cuts it at once.
    EXPECT_EQ(m_effects.stops[0], (std::pair<std::int32_t, bool>{2435, false}));

    // Destroyed: the waves stop first, so the level drops to 0 and the near point's
    // closing effect plays once; the effects stop at once.
    m_point->SetState(2);
    Steps(2);
    EXPECT_EQ(m_effects.plays, (std::vector<std::int32_t>{2435, 2434, 2439}));
    EXPECT_EQ(m_effects.stops.back(), (std::pair<std::int32_t, bool>{2434, true}));
    EXPECT_EQ(m_point->effects[0], nullptr);
    EXPECT_EQ(m_point->effects[1], nullptr);
    EXPECT_EQ(m_point->soundHandle, 0u);
}

TEST_F(SpawnPointCues, APointNeverActiveClosesWithoutAnEffectAndOtherKindsShowNothing) {
    Steps(1);
    m_point->SetState(2);
    Steps(1);
    EXPECT_TRUE(m_effects.plays.empty());
    EXPECT_TRUE(g_battleSounds.empty());

    // Kind 2 is set up in the same point. The recorders are still empty from the first half, so
    // they need no clearing before the second check.
    ASSERT_TRUE(m_point->Setup(3, 2, {10000.0f, 0.0f, 10000.0f, 1.0f}, 90, 1));
    m_point->SetState(1);
    Steps(3);
    EXPECT_TRUE(m_effects.plays.empty());
    EXPECT_TRUE(g_battleSounds.empty());
}

TEST_F(SpawnPointCues, EffectsNearTheCameraFadeByDistance) {
    PointCamera camera;
    SetBattleServices(&camera);
    m_point->SetState(1);
    // The effects start in the first step, after its fade.
    Steps(1);
    // The fade runs from 0.4 at 1000 to 0.9 at 3000: at 2000 it is 0.4 + 0.5 x 1000 / 2000 = 0.65.
    // A negative value stands for no fade call expected.
    const std::pair<float, float> cases[] = {
        {2000.0f, 0.65f}, // halfway between 1000 and 3000
        {500.0f, 0.4f},   // nearer than the start: clamped
        {5000.0f, -1.0f}, // beyond word 13: untouched
    };
    for (const auto& [distance, fade] : cases) {
        // The camera moves along x only, so the offset is the ground distance. The raise of 50
        // does not count: with it 2000 would become 2000.6 and the fade 0.65016, outside the
        // tolerance.
        camera.eye = {10000.0f + distance, 0.0f, 10000.0f, 1.0f};
        m_effects.fades.clear();
        Steps(1);
        if (fade < 0.0f) {
            EXPECT_TRUE(m_effects.fades.empty()) << distance;
        } else {
            ASSERT_EQ(m_effects.fades.size(), 1u) << distance;
            EXPECT_NEAR(m_effects.fades[0], fade, 1e-5f) << distance;
        }
    }
}

TEST_F(SpawnPointCues, AGuardianStrayingTooFarIsCalledBackToTheFrontPoint) {
    // The record must be filled before SetState(1), because activating the point is what places
    // the guardian and sets guardianSlot.
    S_SPAWN_POINT_RECORD& record = m_world->GetScenarioObjects().spawnPoints[3];
    record.index = 3;
    record.state = 0;
    record.enabled = 1;
    record.monsterId = 20;
    record.hpPercent = 100;
    m_point->SetState(1);
    ASSERT_LT(m_point->guardianSlot, CBattle::kArmyCount);
    CArmy& guardian = m_world->GetArmy(m_point->guardianSlot);
    Steps(1);
    // At 900 from the point the guardian is left alone; at 1000 exactly it is called back, so the
    // limit itself already counts as too far.
    MoveUnitTo(guardian.GetSlot(), {10900.0f, 0.0f, 10000.0f, 1.0f}, 0.0f);
    m_effects.plays.clear();
    Steps(1);
    EXPECT_TRUE(m_effects.plays.empty());
    MoveUnitTo(guardian.GetSlot(), {11000.0f, 0.0f, 10000.0f, 1.0f}, 0.0f);
    Steps(1);
    EXPECT_EQ(m_effects.plays, (std::vector<std::int32_t>{155}));
    // 400 ahead of the point facing 90 degrees.
    EXPECT_NEAR(guardian.GetPosition().x, 9600.0f, 1e-2f);
    // The guardian was put down facing 0, so 90 degrees here shows that the call back also turns
    // it to the point's facing.
    EXPECT_NEAR(guardian.GetDirection(), 1.5707964f, 1e-5f);
}

TEST_F(SpawnPointCues, TheBattlesEndStopsThePointsLoopingEffect) {
    m_point->SetState(1);
    Steps(1);
    ASSERT_EQ(m_effects.plays, (std::vector<std::int32_t>{2435}));
    m_world->Term();
    // Ending the battle without destroying the point first must still cut the effect at once, or
    // it would go on looping.
    EXPECT_EQ(m_effects.stops, (std::vector<std::pair<std::int32_t, bool>>{{2435, true}}));
}

namespace {
using SpawnWaveEnds = UnitLifeTest;

TEST_F(SpawnWaveEnds, AStoppedWaveIsFinishedOnlyOnceEveryPlacedUnitIsDefeated) {
    // A wave is finished when it no longer spawns and its defeats have reached the number placed.
    // With 3 placed and 2 defeated one more defeat is enough; with 4 placed it makes 3 and the
    // wave stays open. A wave that placed nobody finishes at the first check after the stop.
    struct {
        std::int32_t placed, defeated;
        bool finishedAtStop, finishedAfterOneDefeat;
    } const cases[] = {{2, 2, true, true}, {3, 2, false, true}, {4, 2, false, false}, {0, 0, true, true}};
    for (const auto& c : cases) {
        S_SPAWN_WAVE& wave = *m_world->GetWave(5);
        // The cases share wave 5, so the finished flag of the case before has to be cleared first.
        wave.ResetWave(5);
        wave.flags = S_SPAWN_WAVE::kSpawning;
        wave.placed = c.placed;
        wave.defeated = c.defeated;
        wave.UpdateWaveFinished(); // still spawning: never finished
        EXPECT_EQ(wave.flags & S_SPAWN_WAVE::kFinished, 0) << c.placed;
        m_world->StopAllWaves();
        EXPECT_EQ(wave.flags & S_SPAWN_WAVE::kFinished, 0) << c.placed; // the stop alone does not
        wave.UpdateWaveFinished();
        EXPECT_EQ((wave.flags & S_SPAWN_WAVE::kFinished) != 0, c.finishedAtStop) << c.placed;
        // The defeat makes the finished check itself: no UpdateWaveFinished follows, yet the wave
        // with 3 placed ends here.
        if (!c.finishedAtStop) wave.AddWaveDefeat();
        EXPECT_EQ((wave.flags & S_SPAWN_WAVE::kFinished) != 0, c.finishedAfterOneDefeat) << c.placed;
    }
    // The loop above leaves wave 5 with counts and maybe flags, so the reset has something to
    // clear; each wave must also get its own number back as its index.
    m_world->ResetAllWaves();
    for (std::uint32_t i = 0; i < CBattle::kWaveCount; ++i) {
        EXPECT_EQ(m_world->GetWave(i)->index, static_cast<std::int32_t>(i));
        EXPECT_EQ(m_world->GetWave(i)->flags, 0);
    }
}
} // namespace
