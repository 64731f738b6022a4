// A battle frame of the stage effect manager with a full table: 255 records, 100 of them
// on ten moving stage models with an effect, a sound and a light, 60 standing effects and
// 95 sounds on their own. Each update moves the attached effects and their lights onto
// their models, picks their rate modes, orders them farthest first for eviction and
// keeps every sound going. The peer walks the same 255 records as plain arrays doing
// only the model transform, the camera distance, the farthest-first list and the timers.
// Both must list the same 100 records with the same one first.
#include "bench/SideBySide.h"
#include "bench/game/effect/EffectBenchSystem.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/ActionEffectManager.h"
#include "game/effect/StageEffectManager.h"
#include "game/effect/WeatherEffectManager.h"
#include "source/system/FrameStep.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

using Effect::SStageEffectRecord;

constexpr std::uint32_t kRecords = Effect::CStageEffectManager::kRecords;
constexpr std::uint32_t kAttached = 100, kStanding = 60;
constexpr std::uint32_t kModels = 10;
// Stage effect numbers: 1..4 attached (effects 2440..2443, sound and light), 5..7
// standing (2446..2448), 8 a sound alone. At most 30 instances an id: 25 and 20 each.
constexpr std::uint32_t kAttachedNumbers = 4, kStandingNumbers = 3, kSoundNumber = 8;
constexpr std::int16_t kAttachedOffset = 20, kStandingOffset = 26;

float Distance(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Ten stage models sliding along x a little every frame, one camera, one player,
// sounds that never end and a light pool that only counts its moves.
class CBenchStageWorld final : public Effect::IStageEffectWorld {
public:
    bool IsBattleFrame() const override { return true; }
    bool GetStageModelMatrix(std::int32_t model, Matrix44* out) const override {
        if (model < 0 || model >= static_cast<std::int32_t>(kModels)) return false;
        *out = models[model];
        return true;
    }
    float DistanceToNearestCamera(const Vector4& p) const override { return Distance(p, camera); }
    float DistanceToNearestPlayer(const Vector4& p) const override { return Distance(p, camera); }
    std::uint32_t CountViews() const override { return 1; }
    bool IsOutsideView(std::uint32_t, const Vector4& p, float) const override { return p.z < 0.0f; }
    bool AreDistanceEffectsSuppressed() const override { return false; }
    std::int32_t GetStageNumber() const override { return 0; }
    bool IsSoundLoaded() const override { return true; }
    std::uint32_t PlaySound(std::int32_t, const Vector4&, float) override { return ++sounds; }
    bool IsSoundPlaying(std::uint32_t s) const override { return s != 0 && s <= sounds; }
    void StopSound(std::uint32_t) override {}
    std::uint32_t AddLight(const Vector4&, std::int32_t, std::int32_t, std::int32_t) override {
        return lights < SStageEffectRecord::kNoLight ? lights++ : SStageEffectRecord::kNoLight;
    }
    void ReleaseLight(std::uint32_t) override {}
    void MoveLight(std::uint32_t light, const Vector4& p) override {
        lightAt[light % SStageEffectRecord::kNoLight] = p;
        ++lightMoves;
    }

    void MoveModels(std::uint32_t frame) {
        for (std::uint32_t m = 0; m < kModels; ++m) {
            Matrix44Identity(&models[m]);
            models[m].m[3][0] = 400.0f * static_cast<float>(m) + static_cast<float>(frame % 200u);
            models[m].m[3][2] = 300.0f * static_cast<float>(m % 3u) + 50.0f;
        }
    }

    Matrix44 models[kModels];
    Vector4 camera{0, 150, 0, 1};
    Vector4 lightAt[SStageEffectRecord::kNoLight];
    std::uint32_t sounds = 0, lights = 0, lightMoves = 0;
};

// The peer: the same records as bare arrays.
struct PlainStageRecords {
    Vector4 position[kRecords];
    std::int32_t model[kRecords];
    std::int32_t timer[kRecords] = {};
    std::uint32_t sound[kRecords] = {};
    float distance[kRecords] = {};
    std::int32_t next[kRecords];
    std::int32_t head = -1;

    void Update(const CBenchStageWorld& world, std::int32_t step) {
        head = -1;
        for (std::uint32_t i = 0; i < kRecords; ++i) {
            if (model[i] >= 0) {
                Vector4 t;
                Vector4Transform(&t, &world.models[model[i]], &position[i]);
                distance[i] = Distance(t, world.camera);
                std::int32_t* at = &head;
                while (*at >= 0 && !(distance[*at] < distance[i])) at = &next[*at];
                next[i] = *at;
                *at = static_cast<std::int32_t>(i);
            }
            if (sound[i] != 0 && !world.IsSoundPlaying(sound[i])) sound[i] = 0;
            timer[i] += step;
        }
    }
};

Vector4 RecordPosition(std::uint32_t i) {
    return Vector4{static_cast<float>((i * 53u) % 300u), 0.0f, static_cast<float>((i * 29u) % 200u), 1.0f};
}

bool LoadStageTable(Effect::CEffectSystem& system) {
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 100.0f, 1}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    for (std::int32_t id = 2440; id <= 2448; ++id)
        if (!system.SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size()))) return false;
    fixtures::ByteWriter w;
    w.U32(2).U32(12).U32(12 + 512 * 8);
    for (std::uint32_t n = 0; n < 512; ++n) w.I16(-1).U8(255).U8(0).U8(0).Fill(3);
    for (std::uint32_t n = 0; n < 512; ++n) w.U8(255).U8(255).U8(0).U8(0);
    const fixtures::Bytes table = w.Take();
    if (!system.GetTables().SetStageEffects(table.data(), static_cast<std::uint32_t>(table.size()))) return false;
    const auto entry = [&](std::uint32_t number, std::int16_t offset, std::uint8_t sound, bool light) {
        const std::uint8_t e[5] = {static_cast<std::uint8_t>(offset & 0xFF), static_cast<std::uint8_t>(offset >> 8 & 0xFF), sound, 0, 0};
        const std::uint8_t l[3] = {static_cast<std::uint8_t>(light ? 2 : 255), static_cast<std::uint8_t>(light ? 3 : 255), 0};
        system.GetTables().SetStageEffectEntry(number, e, l);
    };
    for (std::uint32_t k = 0; k < kAttachedNumbers; ++k) entry(1 + k, static_cast<std::int16_t>(kAttachedOffset + k), 10, true);
    for (std::uint32_t k = 0; k < kStandingNumbers; ++k)
        entry(1 + kAttachedNumbers + k, static_cast<std::int16_t>(kStandingOffset + k), 255, false);
    entry(kSoundNumber, -1, 11, false);
    return true;
}

std::uint32_t ListLength(const SStageEffectRecord* head) {
    std::uint32_t n = 0;
    for (; head != nullptr && n <= kRecords; head = head->next) ++n;
    return n;
}

// The stage manager on a new bench world with the full table requested (its plain copy
// beside it) and updated until every record's effect plays: two start a frame, so the
// table is full and playing after 80 updates. False when a request is refused.
bool FillStageTable(Effect::CStageEffectManager& stage, std::unique_ptr<CBenchStageWorld>& world,
                    PlainStageRecords& plain) {
    world = std::make_unique<CBenchStageWorld>();
    world->MoveModels(0);
    stage.SetWorld(world.get());
    stage.Reset();
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        const bool attached = i < kAttached, standing = !attached && i < kAttached + kStanding;
        const std::uint32_t number = attached   ? 1 + i % kAttachedNumbers
                                     : standing ? 1 + kAttachedNumbers + i % kStandingNumbers
                                                : kSoundNumber;
        const std::int32_t model = attached ? static_cast<std::int32_t>(i % kModels) : -1;
        plain.position[i] = RecordPosition(i);
        plain.model[i] = model;
        plain.sound[i] = attached || !standing ? i + 1 : 0;
        // Turned a little each, as objects placed on a stage are.
        const Vector4 rotation{0.0f, 0.01f * static_cast<float>(i), 0.0f, 0.0f};
        if (stage.Request(number, RecordPosition(i), rotation, model) != static_cast<std::int32_t>(i)) return false;
    }
    for (std::uint32_t u = 0; u < 100; ++u) stage.Update(false, false);
    return true;
}

void BM_StageEffectUpdateFullTable(benchmark::State& state) {
    (void)SetFrameStep(1);
    fixtures::NullGraphics rig{64ull << 20};
    Effect::CEffectSystem* system = effectbench::StartEffectSystem(state, LoadStageTable, "no effect system");
    if (system == nullptr) return;
    Effect::CStageEffectManager& stage = system->GetStageManager();
    std::unique_ptr<CBenchStageWorld> world;
    auto plain = std::make_unique<PlainStageRecords>();
    if (!FillStageTable(stage, world, *plain)) state.SkipWithError("a request was refused");
    if (!state.error_occurred() && system->CountInstances() != kAttached + kStanding)
        state.SkipWithError("not every record's effect is playing");

    std::uint32_t frame = 0;
    benchside::PairTimes times;
    for (auto _ : state) {
        world->MoveModels(++frame);
        const std::uint32_t movesBefore = world->lightMoves;
        const auto ours = [&] {
            stage.Update(false, false);
            return world->lightMoves - movesBefore == kAttached && ListLength(stage.GetEvictionHead()) == kAttached;
        };
        const auto peer = [&] {
            plain->Update(*world, 1);
            return plain->head >= 0;
        };
        if (!benchside::TimeStep(state, times, ours, peer)) break;
        if (stage.GetEvictionHead()->handle != static_cast<std::uint32_t>(plain->head)) {
            state.SkipWithError("the two sides put different records first for eviction");
            break;
        }
    }
    benchside::ReportPair(state, times, "plain_arrays", kRecords);
    if (!state.error_occurred() && state.iterations() > 0)
        state.counters["ours_ms_per_frame"] = 1000.0 * times.ours / static_cast<double>(state.iterations());
    stage.Reset();
    stage.SetWorld(nullptr);
    Effect::DestroyEffectSystem();
}
BENCHMARK(BM_StageEffectUpdateFullTable);


// The managers' whole part of a battle frame's effect update: the action manager's step
// with all 150 requests playing (the sweep and the hold counters), the stage update of
// the full table above, and the weather's kind 1 around both players' units. The peer
// walks the same 150 slots and 255 records as plain arrays with only the ageing, the
// counters, the distances, the farthest-first list and the timers, and moves two
// players' weather by their positions.
constexpr std::uint32_t kActionSlots = Effect::CActionEffectManager::kSlots;
// Five looping ids of the general arena (no slot each, which the stage's effects fill).
constexpr std::int32_t kActionFirstId = Effect::CEffectSystem::kGeneralIdFirst, kActionIds = 5;

struct PlainActionSlots {
    std::uint8_t alive[kActionSlots] = {};
    std::uint32_t age[kActionSlots] = {};
    std::uint8_t counters[10][128] = {};
    Vector4 weather[2][2] = {};

    std::uint32_t Step(std::uint32_t step, const Vector4 players[2]) {
        std::uint32_t open = 0;
        for (std::uint32_t i = 0; i < kActionSlots; ++i) {
            if (alive[i] == 0) continue;
            ++age[i];
            ++open;
        }
        for (auto& category : counters)
            for (std::uint8_t& c : category) c = static_cast<std::uint8_t>(c > step ? c - step : 0);
        for (std::uint32_t p = 0; p < 2; ++p)
            for (Vector4& at : weather[p]) at = players[p];
        return open;
    }
};

Vector4 g_players[2] = {Vector4{0, 0, 100, 1}, Vector4{200, 0, 100, 1}};
Vector4 BenchPlayerPosition(std::int32_t player) { return g_players[player == 1 ? 1 : 0]; }
bool BenchSecondPlayerFollows() { return true; }

void BM_EffectManagersFrame(benchmark::State& state) {
    (void)SetFrameStep(1);
    fixtures::NullGraphics rig{64ull << 20};
    Effect::CEffectSystem* system = effectbench::StartEffectSystem(state, LoadStageTable, "no effect system");
    if (system == nullptr) return;
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, -1.0f, 0}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    for (std::int32_t id = kActionFirstId; id < kActionFirstId + kActionIds; ++id)
        (void)system->SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    for (std::int32_t id = 2470; id <= 2473; ++id) (void)system->SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // The stage's full table, playing.
    Effect::CStageEffectManager& stage = system->GetStageManager();
    std::unique_ptr<CBenchStageWorld> world;
    auto plain = std::make_unique<PlainStageRecords>();
    if (!FillStageTable(stage, world, *plain)) state.SkipWithError("a stage request was refused");
    // The 150 requests, all playing.
    auto manager = std::make_unique<Effect::CActionEffectManager>();
    system->AttachActionManager(manager.get());
    auto slots = std::make_unique<PlainActionSlots>();
    Effect::SActionEffectParam request;
    request.ignoreLimits = 1;
    for (std::uint32_t i = 0; i < kActionSlots && !state.error_occurred(); ++i) {
        request.owner = static_cast<std::int32_t>(i % 16);
        request.placement.m[3][0] = static_cast<float>(i * 10u);
        if (manager->Play(kActionFirstId + static_cast<std::int32_t>(i % kActionIds), request, -1) == nullptr ||
            system->InstanceOf(manager->GetRecord(i).instance) == nullptr)
            state.SkipWithError("a request made no instance");
        slots->alive[i] = 1;
    }
    // The weather of both players.
    Effect::CWeatherEffectManager& weather = system->GetWeatherEffectManager();
    weather.SetPlayerQueries(&BenchPlayerPosition, &BenchSecondPlayerFollows);
    weather.Start(1, 0);
    weather.Start(1, 1);
    const std::uint32_t expected = kAttached + kStanding + kActionSlots;
    if (!state.error_occurred() && system->CountInstances() < expected)
        state.SkipWithError("not every manager's effects are playing");

    std::uint32_t frame = 0;
    benchside::PairTimes times;
    for (auto _ : state) {
        if (state.error_occurred()) break;
        world->MoveModels(++frame);
        g_players[0].x = g_players[1].x = static_cast<float>(frame % 100u);
        const std::uint32_t movesBefore = world->lightMoves;
        const auto ours = [&] {
            manager->Update();
            stage.Update(false, false);
            (void)weather.Update();
            return manager->CountActive() == kActionSlots && world->lightMoves - movesBefore == kAttached;
        };
        const auto peer = [&] {
            plain->Update(*world, 1);
            return slots->Step(1, g_players) == kActionSlots && plain->head >= 0;
        };
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    benchside::ReportPair(state, times, "plain_arrays", kActionSlots + kRecords);
    if (!state.error_occurred() && state.iterations() > 0)
        state.counters["ours_ms_per_frame"] = 1000.0 * times.ours / static_cast<double>(state.iterations());
    weather.Stop(1, 0);
    weather.Stop(1, 1);
    weather.SetPlayerQueries(nullptr, nullptr);
    for (std::int32_t owner = 0; owner < 16; ++owner) manager->StopAllOfOwner(owner);
    system->AttachActionManager(nullptr);
    stage.Reset();
    stage.SetWorld(nullptr);
    Effect::DestroyEffectSystem();
}
BENCHMARK(BM_EffectManagersFrame);

} // namespace
