#include "game/effect/EffectSystem.h"
#include "game/effect/StageEffectManager.h"

#include "engine/math/MathMatrix.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"
#include "tests/game/effect/EffectTestHeap.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

using Effect::CNormalEffectObject;
using Effect::CStageEffectManager;
using Effect::SStageEffectRecord;

float Distance(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The stage, cameras, players, sounds and lights of a test: models by slot, one camera
// and one player position, sounds that play until told they ended, a light pool counted.
class CFakeWorld final : public Effect::IStageEffectWorld {
public:
    bool IsBattleFrame() const override { return battleFrame; }
    bool GetStageModelMatrix(std::int32_t model, Matrix44* out) const override {
        const auto it = models.find(model);
        if (it == models.end()) return false;
        *out = it->second;
        return true;
    }
    float DistanceToNearestCamera(const Vector4& p) const override { return Distance(p, camera); }
    float DistanceToNearestPlayer(const Vector4& p) const override { return Distance(p, player); }
    std::uint32_t CountViews() const override { return views; }
    bool IsOutsideView(std::uint32_t view, const Vector4&, float) const override { return outside[view & 1]; }
    bool AreDistanceEffectsSuppressed() const override { return suppressed; }
    std::int32_t GetStageNumber() const override { return 0; }
    bool IsSoundLoaded() const override { return soundLoaded; }
    std::uint32_t PlaySound(std::int32_t, const Vector4&, float) override {
        if (!soundLoaded) return 0;
        playing[++lastSound] = true;
        return lastSound;
    }
    bool IsSoundPlaying(std::uint32_t s) const override {
        const auto it = playing.find(s);
        return it != playing.end() && it->second;
    }
    void StopSound(std::uint32_t s) override { playing[s] = false; }
    std::uint32_t AddLight(const Vector4&, std::int32_t, std::int32_t, std::int32_t) override {
        if (lights >= 512) return SStageEffectRecord::kNoLight;
        ++lights;
        return 7;
    }
    void ReleaseLight(std::uint32_t light) override {
        if (light != SStageEffectRecord::kNoLight) --lights;
    }
    void MoveLight(std::uint32_t, const Vector4& p) override { lightAt = p; }

    bool battleFrame = true, suppressed = false, soundLoaded = true;
    bool outside[2] = {false, false};
    std::uint32_t views = 1;
    std::map<std::int32_t, Matrix44> models;
    Vector4 camera{0, 0, 0, 1}, player{0, 0, 0, 1}, lightAt{};
    std::map<std::uint32_t, bool> playing;
    std::uint32_t lastSound = 0;
    std::int32_t lights = 0;
};

// Stage effect numbers of the tests: 1 a plain effect (2440) with a light, 2 a one-shot
// pooled effect (2441) with a light, 3 a repeating pooled effect (2442, every 2 s),
// 4 sound-only, 5 nothing at all, 6 the first players' distance effect (2445), 7 a
// repeating pooled effect with interval 0 (2443).
constexpr std::int32_t kPlain = 1, kOneShot = 2, kRepeating = 3, kSoundOnly = 4, kNothing = 5, kNearPlayers = 6,
                       kEveryUpdate = 7;

class StageEffects : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(effecttest::EnsureSystemHeap());
        (void)SetFrameStep(1);
        running = std::make_unique<effecttest::SRunningEffectSystem>();
        system = &running->Get();
        fixtures::EffectDataDesc desc;
        desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 100.0f, 1}));
        const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
        for (std::int32_t id = 2440; id <= 2445; ++id)
            ASSERT_TRUE(system->SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        system->AttachActionManager(&actions);
        // Attribute bit 0: pooled; bit 1: repeating.
        fixtures::ByteWriter attributes;
        for (std::int32_t id = 0; id < Effect::kEffectIdCount; ++id)
            attributes.U32(id == 2442 || id == 2443 ? 3u : id == 2441 ? 1u : 0u);
        const fixtures::Bytes a = attributes.Take();
        ASSERT_TRUE(system->GetTables().SetAttributes(a.data(), static_cast<std::uint32_t>(a.size())));
        fixtures::ByteWriter w;
        w.U32(2).U32(12).U32(12 + 512 * 8);
        for (std::uint32_t n = 0; n < 512; ++n) w.I16(-1).U8(255).U8(0).U8(0).Fill(3);
        for (std::uint32_t n = 0; n < 512; ++n) w.U8(255).U8(255).U8(0).U8(0);
        const fixtures::Bytes table = w.Take();
        ASSERT_TRUE(system->GetTables().SetStageEffects(table.data(), static_cast<std::uint32_t>(table.size())));
        const auto entry = [this](std::int32_t number, std::int16_t offset, std::uint8_t sound, std::uint8_t interval,
                                  std::uint8_t chance, bool light) {
            const std::uint8_t e[5] = {static_cast<std::uint8_t>(offset & 0xFF), static_cast<std::uint8_t>(offset >> 8 & 0xFF),
                                       sound, interval, chance};
            const std::uint8_t l[3] = {static_cast<std::uint8_t>(light ? 2 : 255), static_cast<std::uint8_t>(light ? 3 : 255), 0};
            system->GetTables().SetStageEffectEntry(static_cast<std::uint32_t>(number), e, l);
        };
        entry(kPlain, 20, 255, 0, 0, true);
        entry(kOneShot, 21, 255, 0, 100, true);
        entry(kRepeating, 22, 255, 2, 100, false);
        entry(kSoundOnly, -1, 10, 0, 0, false);
        entry(kNothing, -1, 255, 0, 0, false);
        entry(kNearPlayers, 25, 255, 0, 0, false);
        entry(kEveryUpdate, 23, 255, 0, 100, false);
        stage().SetWorld(&world);
        stage().Reset();
    }
    void TearDown() override {
        stage().Reset();
        stage().SetWorld(nullptr);
        system->AttachActionManager(nullptr);
    }
    CStageEffectManager& stage() { return system->GetStageManager(); }
    const SStageEffectRecord& Record(std::int32_t handle) { return *stage().GetRecord(static_cast<std::uint32_t>(handle)); }
    CNormalEffectObject* Instance(std::int32_t handle) { return system->InstanceOf(Record(handle).instance); }
    std::int32_t Request(std::int32_t number, const Vector4& at = {100, 0, 0, 1}, std::int32_t model = -1) {
        return stage().Request(static_cast<std::uint32_t>(number), at, Vector4{0, 0, 0, 0}, model);
    }
    void Update(bool low = false, bool plenty = false) { stage().Update(low, plenty); }
    // A stage model standing at the world's origin, unturned.
    void PlaceModelAtOrigin(std::int32_t model) {
        Matrix44 at;
        Matrix44Identity(&at);
        world.models[model] = at;
    }

    fixtures::NullGraphics rig{64ull << 20};
    std::unique_ptr<effecttest::SRunningEffectSystem> running;
    Effect::CEffectSystem* system = nullptr;
    Effect::CActionEffectManager actions;
    CFakeWorld world;
};

TEST_F(StageEffects, TwoRecordsStartAFrameAndNoneWhileLow) {
    const std::int32_t h[3] = {Request(kPlain), Request(kPlain), Request(kPlain)};
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(h[2], 2);
    Update(true);
    for (std::int32_t handle : h) EXPECT_EQ(Record(handle).state, -2) << "no start while memory is low";
    Update();
    EXPECT_NE(Instance(h[0]), nullptr);
    EXPECT_NE(Instance(h[1]), nullptr);
    EXPECT_EQ(Record(h[2]).state, -2);
    EXPECT_EQ(world.lights, 2);
    Update();
    EXPECT_NE(Instance(h[2]), nullptr);
    EXPECT_EQ(Record(h[0]).state, 2);
    // Stopped: the instance plays out, the light is given back, the record is free.
    const Effect::EffectHandle first = *Record(h[0]).instance;
    EXPECT_TRUE(stage().RequestStop(static_cast<std::uint32_t>(h[0])));
    Update();
    EXPECT_TRUE(system->IsInstanceStopping(first));
    EXPECT_FALSE(Record(h[0]).InUse());
    EXPECT_EQ(world.lights, 2);
    EXPECT_FALSE(stage().RequestStop(255));
    world.battleFrame = false;
    EXPECT_EQ(Request(kPlain), -1);
    EXPECT_EQ(stage().Request(512, Vector4{}, Vector4{}, -1), -1);
}

// A scene's line gives the most records in use during it: taken while two are in use,
// the next period starts at two; after the scene's reset it starts at none.
TEST_F(StageEffects, TheRecordPeakStartsAgainAtTheScenesReset) {
    (void)Request(kPlain);
    (void)Request(kPlain);
    Update();
    EXPECT_EQ(stage().TakeCounts().inUsePeak, 2u);
    EXPECT_EQ(stage().TakeCounts().inUsePeak, 2u) << "both still in use";
    stage().Reset();
    EXPECT_EQ(stage().TakeCounts().inUsePeak, 0u);
}

// A one-shot pooled number fires once and frees its record in its first update; its
// light goes with it, so ten thousand of them leave the light pool and the table as
// they were.
TEST_F(StageEffects, OneShotPooledRecordsFireOnceAndKeepNothing) {
    EXPECT_EQ(Request(kOneShot), -1);
    EXPECT_EQ(stage().CountInUse(), 1u);
    Update();
    EXPECT_EQ(stage().CountInUse(), 0u);
    EXPECT_EQ(stage().TakeCounts().fired, 1u);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(Request(kOneShot), -1) << i;
        Update();
    }
    EXPECT_EQ(world.lights, 0);
    EXPECT_EQ(stage().CountInUse(), 0u);
    EXPECT_EQ(stage().TakeCounts().fired, 10000u);
}

TEST_F(StageEffects, RepeatingPooledRecordsFireAtEachInterval) {
    const std::int32_t h = Request(kRepeating);
    ASSERT_GE(h, 0);
    std::uint32_t firedAt[4] = {}, n = 0;
    for (std::uint32_t frame = 0; frame <= 300; ++frame) {
        Update();
        if (stage().TakeCounts().fired != 0 && n < 4) firedAt[n++] = frame;
    }
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(firedAt[0], 0u);
    EXPECT_EQ(firedAt[1], 120u);
    EXPECT_EQ(firedAt[2], 240u);
    // At frame step 2 the interval is still two seconds of game time.
    stage().Reset();
    (void)SetFrameStep(2);
    ASSERT_GE(Request(kRepeating), 0);
    n = 0;
    for (std::uint32_t update = 0; update <= 150; ++update) {
        Update();
        if (stage().TakeCounts().fired != 0 && n < 4) firedAt[n++] = update;
    }
    (void)SetFrameStep(1);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(firedAt[1], 60u);
    // Beyond 8000 nothing fires; an interval of 0 fires at every update.
    stage().Reset();
    world.camera = {9000, 0, 0, 1};
    ASSERT_GE(Request(kRepeating), 0);
    Update();
    EXPECT_EQ(stage().TakeCounts().fired, 0u);
    world.camera = {0, 0, 0, 1};
    ASSERT_GE(Request(kEveryUpdate), 0);
    for (int i = 0; i < 5; ++i) Update();
    EXPECT_EQ(stage().TakeCounts().fired, 5u);
}

TEST_F(StageEffects, SoundOnlyRecordsEndWithTheirSoundAndEmptyOnesAtOnce) {
    const std::int32_t h = Request(kSoundOnly);
    ASSERT_GE(h, 0);
    Update();
    ASSERT_NE(Record(h).sound, 0u);
    Update();
    EXPECT_TRUE(Record(h).InUse());
    world.playing[Record(h).sound] = false;
    Update();
    EXPECT_FALSE(Record(h).InUse());
    // Neither effect nor sound: nothing would ever end it.
    EXPECT_EQ(Request(kNothing), -1);
    EXPECT_EQ(stage().CountInUse(), 0u);
    // A sound that is not loaded: -1, and the record ends at its first update.
    world.soundLoaded = false;
    EXPECT_EQ(Request(kSoundOnly), -1);
    EXPECT_EQ(stage().CountInUse(), 1u);
    Update();
    EXPECT_EQ(stage().CountInUse(), 0u);
}

// An attached record follows its model: the position through M, the orientation M x R;
// a model that is gone leaves it where it was asked for.
TEST_F(StageEffects, AttachedRecordsFollowTheirMovingModel) {
    Matrix44 m;
    const float turn[3] = {0.0f, 1.5707964f, 0.0f};
    Matrix44FromEuler(&m, turn);
    m.m[3][0] = 1000.0f;
    world.models[3] = m;
    const std::int32_t h = stage().Request(kPlain, Vector4{100, 0, 0, 1}, Vector4{0.0f, 0.0f, 0.5f, 0.0f}, 3);
    Update();
    Update();
    ASSERT_NE(Instance(h), nullptr);
    Vector4 expected;
    const Vector4 local{100, 0, 0, 1};
    Vector4Transform(&expected, &m, &local);
    const Matrix44& placed = Instance(h)->GetElementMatrix();
    EXPECT_NEAR(placed.m[3][0], expected.x, 1e-3f);
    EXPECT_NEAR(placed.m[3][2], expected.z, 1e-3f);
    Matrix44 r, mr;
    const float own[3] = {0.0f, 0.0f, 0.5f};
    Matrix44FromEuler(&r, own);
    Matrix44Multiply(&mr, &m, &r);
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(placed.m[row][c], mr.m[row][c], 1e-5f) << row << c;
    EXPECT_NEAR(world.lightAt.x, expected.x, 1e-3f);
    world.models[3].m[3][0] = 3000.0f;
    Update();
    EXPECT_NEAR(Instance(h)->GetElementMatrix().m[3][0], expected.x + 2000.0f, 1e-3f);
    world.models.erase(3);
    Update();
    EXPECT_NEAR(Instance(h)->GetElementMatrix().m[3][0], 100.0f, 1e-3f);
}

TEST_F(StageEffects, TheFarthestIsEvictedFirstAndTheNearestRestartedWhenPlenty) {
    PlaceModelAtOrigin(1);
    PlaceModelAtOrigin(2);
    const std::int32_t nearH = Request(kPlain, {500, 0, 0, 1}, 1), farH = Request(kPlain, {3000, 0, 0, 1}, 2);
    Update();
    Update();
    ASSERT_NE(Instance(farH), nullptr);
    Effect::EffectHandle* farCell = Record(farH).instance;
    const Effect::EffectHandle farInstance = *farCell;
    EXPECT_EQ(stage().PopEvictionCandidate(), farCell);
    EXPECT_EQ(Record(farH).evictionState, 1);
    EXPECT_EQ(Record(farH).instance, nullptr);
    system->DestroyInstanceByHandle(farInstance);
    Effect::EffectHandle* second = stage().PopEvictionCandidate();
    ASSERT_NE(second, nullptr);
    system->DestroyInstanceByHandle(*second);
    EXPECT_EQ(stage().PopEvictionCandidate(), nullptr);
    // Not plenty: both wait; plenty: the nearer one is asked to start again.
    Update();
    EXPECT_EQ(Record(nearH).state, 3);
    Update(false, true);
    EXPECT_EQ(Record(nearH).state, -2);
    EXPECT_NE(Record(farH).state, -2);
    const std::int32_t lights = world.lights;
    Update();
    EXPECT_NE(Instance(nearH), nullptr);
    EXPECT_EQ(Record(nearH).evictionState, 0);
    EXPECT_EQ(world.lights, lights) << "a restart makes no second light";
    EXPECT_EQ(stage().TakeCounts().restarted, 1u);
}

// An instance that goes without its record's stop gives its cell back, and the next
// instance of the id takes it: the record must not take that one for its own, to stop,
// move or offer for eviction.
TEST_F(StageEffects, ARecordLetsGoOfAnInstanceThatEndedWithoutItsStop) {
    PlaceModelAtOrigin(1);
    const std::int32_t ended = Request(kPlain, {3000, 0, 0, 1}, 1);
    Update();
    ASSERT_NE(Instance(ended), nullptr);
    system->DestroyInstanceByHandle(*Record(ended).instance);
    EXPECT_EQ(Record(ended).instance, nullptr);
    const std::int32_t other = Request(kPlain, {500, 0, 0, 1}, 1);
    Update();
    ASSERT_NE(Instance(other), nullptr);
    const Effect::EffectHandle otherInstance = *Record(other).instance;
    EXPECT_EQ(Instance(ended), nullptr) << "the other record's instance read as the ended one's";
    // The farther, ended record is no candidate: the live one heads the eviction list.
    stage().BuildEvictionList();
    EXPECT_EQ(stage().GetEvictionHead(), &Record(other));
    // The ended record's stop leaves the other's instance playing.
    EXPECT_TRUE(stage().RequestStop(static_cast<std::uint32_t>(ended)));
    Update();
    EXPECT_FALSE(Record(ended).InUse());
    ASSERT_NE(Instance(other), nullptr);
    EXPECT_FALSE(system->IsInstanceStopping(otherInstance));
}

TEST_F(StageEffects, ThePlayersDistanceSwitchesTheNearEffect) {
    const std::int32_t h = Request(kNearPlayers, {0, 0, 0, 1});
    world.player = {1400, 0, 0, 1};
    Update();
    Update();
    ASSERT_NE(Instance(h), nullptr);
    const Effect::EffectHandle on = *Record(h).instance;
    world.player = {1600, 0, 0, 1};
    Update();
    EXPECT_TRUE(system->IsInstanceStopping(on));
    EXPECT_EQ(Record(h).instance, nullptr);
    world.player = {1500, 0, 0, 1};
    Update();
    ASSERT_NE(Instance(h), nullptr);
    world.suppressed = true;
    Update();
    EXPECT_EQ(Record(h).instance, nullptr);
}

TEST_F(StageEffects, RateModesByViewAndDistance) {
    PlaceModelAtOrigin(1);
    const std::int32_t h = Request(kPlain, {0, 0, 0, 1}, 1);
    Update();
    struct Case {
        float distance;
        bool outside0, outside1;
        std::uint32_t views;
        std::int32_t mode;
    };
    for (const Case& c : {Case{100, true, false, 1, 1}, Case{2499, false, false, 1, 0}, Case{2500, false, false, 1, 3},
                          Case{100, true, false, 2, 0}, Case{100, false, true, 2, 0}, Case{100, true, true, 2, 1}}) {
        world.camera = {c.distance, 0, 0, 1};
        world.outside[0] = c.outside0;
        world.outside[1] = c.outside1;
        world.views = c.views;
        Update();
        ASSERT_NE(Instance(h), nullptr);
        EXPECT_EQ(Instance(h)->GetRateMode(), c.mode) << c.distance << " " << c.outside0 << c.outside1 << " views " << c.views;
    }
}

// The records' instances and firings leave the shared sequence where it was.
TEST_F(StageEffects, UpdatesDrawNothingFromTheSharedSequence) {
    SetRandomState(1234);
    for (int i = 0; i < 4; ++i) (void)Request(kPlain);
    (void)Request(kRepeating);
    (void)Request(kOneShot);
    for (int i = 0; i < 5; ++i) Update();
    EXPECT_GT(system->CountInstances(), 3u);
    EXPECT_EQ(GetRandomState(), 1234u);
}

// A scene's reset gives back the lights and sounds of every record.
TEST_F(StageEffects, ResetsReleaseLightsAndSounds) {
    ASSERT_GE(Request(kPlain), 0);
    const std::int32_t s = Request(kSoundOnly);
    Update();
    EXPECT_EQ(world.lights, 1);
    const std::uint32_t sound = Record(s).sound;
    ASSERT_TRUE(world.IsSoundPlaying(sound));
    EXPECT_TRUE(stage().ResetRecords());
    EXPECT_EQ(world.lights, 0);
    EXPECT_FALSE(world.IsSoundPlaying(sound));
    EXPECT_EQ(stage().CountInUse(), 0u);
    EXPECT_EQ(stage().GetRecord(254)->handle, 254u);
    EXPECT_EQ(stage().GetRecord(255), nullptr);
}

} // namespace
