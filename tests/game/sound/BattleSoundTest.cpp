/*
 * Runs the battle sound manager against a fake world whose answers come from fields each test
 * sets, then reads the manager's state back instead of listening to it. The fixture registers the
 * world before a test and withdraws it afterwards. Most checks follow the same path: change the
 * world, call Update or UpdateListener so the manager reads it, then look at the preset, matrix,
 * timer or queued voice that results. Time moves only by the frame step, which is global and is
 * put back to 1 after each test. The last test runs without the fixture and with no global
 * manager.
 */
#include "game/sound/BGMPlay.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundWorld.h"
#include "source/system/FrameStep.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <gtest/gtest.h>

namespace {

constexpr float kBattleHalfPi = 1.57079632679f;

// Player 0's actor 7 at (1000, 0, 1000), player 1's actor 9 at (5000, 0, 5000);
// the field area grid gives cell (2, 2) main code `code0` and cell (10, 10) `code1`.
class BattleSoundWorld : public ISoundWorld {
public:
    std::int32_t GetPlayerActor(std::uint32_t player) override { return player == 0 ? 7 : 9; }
    bool GetPlayerPosition(std::uint32_t player, Vector4* position, Vector4* reference) override {
        // Player 1 has a position only in a two-player battle; otherwise the outputs stay
        // unwritten.
        if (player > 1 || (player == 1 && !twoPlayer)) return false;
        *position = player == 0 ? Vector4{1000, 0, 1000, 1} : Vector4{5000, 0, 5000, 1};
        *reference = *position;
        return true;
    }
    bool IsTwoPlayer() override { return twoPlayer; }
    bool GetViewAngles(std::uint32_t view, SoundViewAngles* out) override {
        *out = {view == 0 ? yaw0 : yaw1, 0, 0};
        return true;
    }
    bool GetBattleFlags(std::uint64_t* out) override {
        *out = flags;
        return true;
    }
    bool GetActorPosition(std::uint32_t actor, Vector4* out) override {
        // Actor 20, the tests' non-player, has no position here, and a voice for it is still
        // accepted.
        if (actor != 7 && actor != 9) return false;
        *out = actor == 7 ? Vector4{1000, 0, 1000, 0} : Vector4{5000, 0, 5000, 0};
        return true;
    }
    std::uint32_t GetActorVoiceBank(std::uint32_t) override { return 3; }
    bool IsBattleFrame() override { return true; }
    std::uint32_t GetPlayerCount() override { return twoPlayer ? 2 : 1; }
    bool GetBattleState(std::uint32_t* state, std::uint32_t* count) override {
        *state = 1;
        *count = counter;
        return true;
    }
    bool GetFieldAreaCodes(std::int32_t x, std::int32_t z, std::uint8_t* main, std::uint8_t* neighbours) override {
        *main = x == 2 && z == 2 ? code0 : x == 10 && z == 10 ? code1 : 255;
        for (int i = 0; i < 4; ++i) neighbours[i] = 255;
        return true;
    }
    std::uint32_t GetStageTimeOfDay() override { return timeOfDay; }
    bool IsStageWeatherHolding() override { return weather; }

    bool twoPlayer = false, weather = false;
    float yaw0 = 0, yaw1 = 0;
    std::uint64_t flags = 0;
    std::uint32_t counter = 10, timeOfDay = 9;
    std::uint8_t code0 = 255, code1 = 255;
};

class BattleSound : public ::testing::Test {
protected:
    void SetUp() override { SetSoundWorld(&m_world); }
    void TearDown() override {
        SetSoundWorld(nullptr);
        SetFrameStep(1);
    }
    // Rows for ids 256..260: presets 3, 255, 2, 4, 0; id 256 only at time 1, id 258 also
    // in the weather.
    void LoadAreas() {
        // The columns are the preset, a flag for each of four times of day, and the weather flag,
        // where any nonzero value such as 7 counts as set.
        fixtures::XlTableBuilder table({fixtures::kXlUInt8, fixtures::kXlUInt8, fixtures::kXlUInt8,
                                        fixtures::kXlUInt8, fixtures::kXlUInt8, fixtures::kXlUInt8});
        table.AddRow({3, 0, 1, 0, 0, 0})
            .AddRow({255, 1, 1, 1, 1, 0})
            .AddRow({2, 1, 1, 1, 1, 7})
            .AddRow({4, 1, 1, 1, 1, 0})
            .AddRow({0, 0, 0, 0, 0, 0});
        const fixtures::Bytes bytes = table.Build();
        ASSERT_TRUE(m_sound.LoadAreaTableFrom(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    }

    BattleSoundWorld m_world;
    CBattleSoundManager m_sound;
};

TEST_F(BattleSound, AreaRowsGateTheirSoundsByTimeOfDayAndWeather) {
    LoadAreas();
    // The row is the id less 256, so 258 reads the third row. An id past the last row gives 255,
    // like a row without a preset, while one below 256 gives -1.
    EXPECT_EQ(m_sound.GetAreaReverbPreset(258), 2);
    EXPECT_EQ(m_sound.GetAreaReverbPreset(261), 255);
    EXPECT_EQ(m_sound.GetAreaReverbPreset(255), -1);
    struct Case {
        std::uint32_t id, time;
        bool weather, enabled;
    } cases[] = {
        {256, 9, false, true},  {256, 0, false, false}, {256, 1, false, true}, {256, 1, true, false},
        {258, 3, true, true},   {257, 2, true, false},  {400, 0, true, true},  {260, 0, false, false},
    };
    // A time without a column (9) and an id without a row (400) both leave the sound enabled. Id
    // 256 at time 1 is on in clear weather and off in held weather, since its weather flag is 0.
    for (const Case& c : cases) {
        m_world.timeOfDay = c.time;
        m_world.weather = c.weather;
        EXPECT_EQ(m_sound.IsAreaSoundEnabled(c.id), c.enabled) << c.id << " at " << c.time;
    }
    // The two opening letters alone do not make a table.
    const std::uint8_t notATable[8] = {'X', 'L', 0, 0};
    EXPECT_FALSE(m_sound.LoadAreaTableFrom(notATable, sizeof notATable));
}

TEST_F(BattleSound, TheLowestPresetUnderThePlayersWins) {
    LoadAreas();
    m_world.twoPlayer = true;
    // Main codes 2 and 3 are ids 258 (preset 2) and 259 (preset 4).
    m_world.code0 = 3;
    // The lower preset belongs to the second player, so taking the first one found would fail
    // here.
    m_world.code1 = 2;
    m_sound.Update();
    EXPECT_EQ(m_sound.GetReverbPresetInUse(), 2);
    // Id 257 has no preset: the other player's 4 is used; none at all is off.
    m_world.code1 = 1;
    m_sound.Update();
    EXPECT_EQ(m_sound.GetReverbPresetInUse(), 4);
    m_world.code0 = 1;
    m_sound.Update();
    EXPECT_EQ(m_sound.GetReverbPresetInUse(), -1);
}

TEST_F(BattleSound, SplitScreenMapsSoundsNearPlayerTwoAroundPlayerOne) {
    m_world.twoPlayer = true;
    m_world.yaw1 = kBattleHalfPi;
    // The matrix is worked out here and not in the transform, so every change of view or player
    // count is followed by this call.
    m_sound.UpdateListener();
    // 100 to +x of player 1 turns by its quarter view turn to 100 to -z of player 0.
    Vector4 near1 = m_sound.TransformForSplitScreen({5100, 0, 5000, 1});
    // The offset from player 1 is (100, 0, 0); turned, it is (0, 0, -100), and added to player 0's
    // place it gives (1000, 0, 900).
    EXPECT_NEAR(near1.x, 1000, 1e-2f);
    EXPECT_NEAR(near1.z, 900, 1e-2f);
    EXPECT_NEAR(near1.w, 1, 1e-6f);
    // Near player 0, and a tie, stay where they are.
    for (const Vector4& p : {Vector4{1100, 0, 1000, 1}, Vector4{3000, 0, 3000, 1}}) {
        // The second point is 2000 from both players on each axis, so the tie goes to player 0.
        const Vector4 same = m_sound.TransformForSplitScreen(p);
        EXPECT_EQ(same.x, p.x);
        EXPECT_EQ(same.z, p.z);
    }
    // Same views: the same place relative to player 0.
    m_world.yaw0 = m_world.yaw1 = 0.5f;
    m_sound.UpdateListener();
    // With equal views only the offset (30, 20, -40) is carried over, giving (1030, 20, 960).
    near1 = m_sound.TransformForSplitScreen({5030, 20, 4960, 1});
    EXPECT_NEAR(near1.x, 1030, 1e-2f);
    EXPECT_NEAR(near1.y, 20, 1e-2f);
    EXPECT_NEAR(near1.z, 960, 1e-2f);
    // One player: the identity.
    m_world.twoPlayer = false;
    m_sound.UpdateListener();
    // This element is the shift along x, which two players with equal views would make 1000 - 5000
    // = -4000.
    EXPECT_EQ(m_sound.GetSplitScreenMatrix().m[3][0], 0.0f);
    EXPECT_EQ(m_sound.TransformForSplitScreen({5030, 0, 4960, 1}).x, 5030.0f);
}

TEST_F(BattleSound, TheMusicTimerHoldsOffRequestsAfterASwitch) {
    m_sound.SetBattleBGM(3);
    m_sound.Update();
    EXPECT_EQ(m_sound.GetBGMTimer(), 600u);
    SetFrameStep(2);
    // Ten updates of two sixtieths each take 20 off the 600.
    for (int i = 0; i < 10; ++i) m_sound.Update();
    EXPECT_EQ(m_sound.GetBGMTimer(), 580u);
    // Early in the battle, or in a phase without music, the timer only keeps the step.
    m_world.counter = 5;
    m_sound.Update();
    EXPECT_EQ(m_sound.GetBGMTimer(), 2u);
    // The counter goes back to 10 first, so that only flag bit 52 can be what holds the timer at
    // the step.
    m_world.counter = 10;
    m_world.flags = 1ull << 52;
    m_sound.Update();
    EXPECT_EQ(m_sound.GetBGMTimer(), 2u);
}

// While the theater replays a movie the scene's music choice asks for nothing: the
// switch's timer is not started.
TEST_F(BattleSound, AMovieReplayKeepsTheScenesMusicChoiceQuiet) {
    m_sound.SetBattleBGM(3);
    SetMovieReplayMode(true);
    m_sound.Update();
    EXPECT_EQ(m_sound.GetBGMTimer(), 0u);
    // The choice made before the replay is kept, not lost: the first update after it starts the
    // timer. The mode is global, so it must not stay on for later tests.
    SetMovieReplayMode(false);
    m_sound.Update();
    EXPECT_EQ(m_sound.GetBGMTimer(), 600u);
}

TEST_F(BattleSound, APlayersSecondCryWithinThirtySixtiethsIsDropped) {
    // Actor 7 is player 0's, which is what puts it under the cooldown.
    EXPECT_TRUE(m_sound.PlayActorVoiceByIndex(5, 7, 10, nullptr, nullptr, 0.5f, 0, nullptr));
    EXPECT_EQ(m_sound.GetDelayedVoice(0).index, 5u);
    EXPECT_EQ(m_sound.GetDelayedVoice(0).volume, 0.5f);
    // Refused by the cooldown: answered true, nothing queued.
    EXPECT_TRUE(m_sound.PlayActorVoiceByIndex(5, 7, 10, nullptr, nullptr, 1.0f, 0, nullptr));
    // A true answer does not prove that a voice was queued. A delay of 0 marks a free slot.
    EXPECT_EQ(m_sound.GetDelayedVoice(1).delay, 0u);
    // Another index, or a non-player actor, is not held back.
    EXPECT_TRUE(m_sound.PlayActorVoiceByIndex(2, 7, 10, nullptr, nullptr, 1.0f, 0, nullptr));
    EXPECT_TRUE(m_sound.PlayActorVoiceByIndex(5, 20, 10, nullptr, nullptr, 1.0f, 0, nullptr));
    // Slots fill in order: the first cry took slot 0, index 2 took slot 1, and actor 20 gets slot
    // 2.
    EXPECT_EQ(m_sound.GetDelayedVoice(2).actor, 20u);
    // Thirty sixtieths later the first one is due and the player may cry again.
    SetFrameStep(30);
    // One update with a step of 30 runs down both the queued voice's delay and the player's
    // cooldown, and slot 0 is free for the next cry.
    m_sound.Update();
    EXPECT_EQ(m_sound.GetDelayedVoice(0).delay, 0u);
    EXPECT_TRUE(m_sound.PlayActorVoiceByIndex(5, 7, 10, nullptr, nullptr, 1.0f, 0, nullptr));
    EXPECT_EQ(m_sound.GetDelayedVoice(0).index, 5u);
}

TEST_F(BattleSound, StoppedOrBarredBattlesRefuseSounds) {
    struct Case {
        std::uint64_t flags;
        bool stopped, refused;
    } cases[] = {
        {0, false, false}, {0, true, true}, {1ull << 10, false, true}, {1ull << 51, false, true},
        {1ull << 1, false, true}, {1ull << 20, false, false},
    };
    // Bits 1, 10 and 51 each bar sounds on their own, while bit 20 does not, so a test for any
    // nonzero flags would be wrong.
    for (const Case& c : cases) {
        // A new manager for each case keeps an earlier stop or cooldown from deciding the result.
        CBattleSoundManager sound;
        m_world.flags = c.flags;
        if (c.stopped) sound.Stop();
        EXPECT_EQ(sound.PlayActorVoiceByIndex(1, 7, 10, nullptr, nullptr, 1.0f, 0, nullptr), !c.refused) << c.flags;
        // Actor 316 is refused even where actor 7 is let through, so the actor itself is the
        // reason.
        EXPECT_EQ(sound.PlayActorVoiceByIndex(1, 316, 10, nullptr, nullptr, 1.0f, 0, nullptr), false);
    }
}

TEST_F(BattleSound, AVoiceLineFadesOutThePendingOtherLine) {
    // Voice 3265 and channel 2 are both out of range, and a refusal leaves both lines idle for the
    // next call.
    EXPECT_FALSE(m_sound.PlayVoiceLine(0, 3265, 1.0f, 0, 0));
    EXPECT_FALSE(m_sound.PlayVoiceLine(2, 1, 1.0f, 0, 0));
    EXPECT_TRUE(m_sound.PlayVoiceLine(0, 4, 1.0f, 0, 0));
    EXPECT_TRUE(m_sound.IsVoiceLine0Busy());
    EXPECT_EQ(m_sound.GetVoiceChannel(), 0);
    // A unit line waits while the battle's voice channel is pending.
    EXPECT_TRUE(m_sound.PlayVoiceLineAt(1, 5, 7, nullptr, 1.0f, 0));
    EXPECT_FALSE(m_sound.IsVoiceLine1Busy());
    EXPECT_TRUE(m_sound.PlayVoiceLine(1, 6, 1.0f, 0, 0));
    EXPECT_FALSE(m_sound.IsVoiceLine0Busy());
    EXPECT_EQ(m_sound.GetVoiceLine(1).voice, 6u);
    EXPECT_EQ(m_sound.GetVoiceChannel(), 1);
}

TEST(BattleSoundFree, EveryFreeFunctionAnswersNothingWithoutTheManager) {
    // The fixture's manager is a plain member and never the global one, so nothing above should
    // have set it.
    ASSERT_EQ(GetBattleSoundManager(), nullptr);
    EXPECT_FALSE(BattleSoundPlaySE(1, 1.0f, 0));
    EXPECT_FALSE(BattleSoundPlaySEAtPosition(1, {0, 0, 0, 1}, 0, nullptr, nullptr, 1.0f, 0));
    std::uint32_t handle = 5;
    EXPECT_FALSE(BattleSoundPlaySEAt(1, {0, 0, 0, 1}, 7, nullptr, &handle, 1.0f, 0));
    EXPECT_FALSE(BattleSoundPlaySEEx(1, 7, 0, nullptr, nullptr, 1.0f, 0, nullptr));
    EXPECT_FALSE(BattleSoundPlayVoice(1));
    EXPECT_FALSE(BattleSoundPlayUnitVoice(1, 7));
    MuteBattleSound();
    // Muting is not remembered when there is no manager to hold it.
    EXPECT_FALSE(IsBattleSoundMuted());
    // These calls return nothing to check; getting through them, the destroy included, is the
    // test.
    UpdateBattleSound();
    StopBattleSounds();
    DestroyBattleSoundManager();
}

} // namespace
