// A full pool of attack objects through whole action frames against a plain array
// loop that moves the same objects the same way.
//
// 300 objects (the pool of ids 763..1062), 60 each of: ballistic (gravity), ground
// following, homing on a unit, bouncing on the ground, and spinning on a tether; every
// one held by a tether so it stays in the field, none with a life limit. Ours: every
// action phase with the closing step (records read each time, hit memory aged, the end
// and successor rules asked). The floor: the same motion on an array of positions and
// velocities (gravity, homing turn, bounce, ground height, spin, tether).
//
// The second row replaces a third of the objects by beams (their length grown each
// frame) and four by attraction fields over a full army table of 536 armies without
// an actor on the hostile side, each field pulling those in its reach; the floor adds
// the beams' lengths and the fields' pull over the same array of army places.
#include "ActionBenchWorld.h"

#include "game/action/ActorAngles.h"
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/data/GameParameterBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr std::uint32_t kObjects = 300;
constexpr std::uint32_t kFlavours = 5;
constexpr std::int32_t kTargetUnit = 5;
const Vector4 kTargetPlace = {20000.0f, 0.0f, 20000.0f, 1.0f};

SAttackRecordView AttackBenchRecord(std::uint32_t flavour) {
    SAttackRecordView r;
    r.size = 100;
    r.flagsB = 1u << 20; // no life limit
    r.tetherDistance = 800;
    r.maxHits = -1;
    switch (flavour) {
    case 0: // ballistic, kept off the ground test
        r.gravityScale = 36;
        r.launchSpeed = 8;
        r.flagsB |= 1u << 8 | 1u << 9;
        break;
    case 1: // ground following
        r.flagsA = std::uint64_t{1} << 20;
        r.flagsB |= 1u << 0 | 1u << 8;
        r.launchSpeed = 6;
        r.groundOffset = 4;
        break;
    case 2: // homing
        r.flagsA = std::uint64_t{1} << 12 | std::uint64_t{1} << 20;
        r.launchSpeed = 10;
        r.turnRate = 4;
        r.flagsB |= 1u << 8 | 1u << 9;
        break;
    case 3: // bouncing
        r.gravityScale = 36;
        r.launchSpeed = 6;
        r.flagsB |= 1u << 6;
        break;
    default: // spinning on its tether
        r.flagsA = std::uint64_t{1} << 20;
        r.spin[1] = 12;
        r.launchSpeed = 5;
        r.flagsB |= 1u << 8 | 1u << 9;
        break;
    }
    return r;
}

constexpr std::uint32_t kBeams = 100;
constexpr std::uint32_t kFields = 4;
constexpr std::uint32_t kArmies = 536;
constexpr float kFieldReach = 3000.0f;

SAttackRecordView BeamBenchRecord() {
    SAttackRecordView r;
    r.objectKind = 11;
    r.size = 100;
    r.flagsB = 1u << 20 | 1u << 8 | 1u << 9;
    r.launchSpeed = 20;
    r.tetherDistance = 800;
    r.maxHits = -1;
    return r;
}

SAttackRecordView FieldBenchRecord() {
    SAttackRecordView r;
    r.objectKind = 19;
    r.size = static_cast<std::uint16_t>(kFieldReach * 10.0f);
    r.flagsB = 1u << 20 | 1u << 8 | 1u << 9;
    r.valueA = 2;
    r.maxHits = -1;
    return r;
}

Vector4 BenchArmyPlace(std::uint32_t a) {
    const float ring = static_cast<float>(a) * 0.011722f;
    return {kTargetPlace.x + 2000.0f * std::cos(ring), 0.0f, kTargetPlace.z + 2000.0f * std::sin(ring), 1.0f};
}

// The owner (unit 5) on side 0 and a full table of armies without an actor on side 1.
class FieldBenchWorld : public IActionWorld {
public:
    FieldBenchWorld() {
        for (std::uint32_t a = 0; a < kArmies; ++a) places[a] = BenchArmyPlace(a);
    }
    std::int32_t GetSideOfUnit(std::uint32_t index) const override { return index == kTargetUnit ? 0 : 1; }
    bool GetSideRecord(std::uint32_t side, std::uint32_t* id, std::uint32_t* hostileMask) const override {
        *id = side;
        *hostileMask = side == 0 ? 2u : 1u;
        return true;
    }
    std::uint32_t GetSideUnitSlots(std::uint32_t side, std::uint32_t* slots, std::uint32_t max) const override {
        if (side != 1) return 0;
        std::uint32_t n = 0;
        for (; n < kArmies && n < max; ++n) slots[n] = n;
        return n;
    }
    bool GetArmyFlags(std::uint32_t slot, std::uint64_t* flags) const override {
        *flags = 1;
        return slot < kArmies;
    }
    std::int32_t GetArmyMoverMode(std::uint32_t slot) const override { return slot < kArmies ? 2 : 0; }
    bool GetArmyPosition(std::uint32_t slot, Vector4* position) const override {
        if (slot >= kArmies) return false;
        *position = places[slot];
        return true;
    }
    void ApplyArmyMove(std::uint32_t slot, const Vector4& position) override {
        if (slot < kArmies) places[slot] = position;
    }
    Vector4 places[kArmies];
};

Vector4 AttackBenchStart(std::uint32_t i) {
    const float ring = static_cast<float>(i % 60) * 0.10471976f;
    return {kTargetPlace.x + 1500.0f * std::cos(ring), 400.0f, kTargetPlace.z + 1500.0f * std::sin(ring), 1.0f};
}

struct AttackFrameScene {
    SAttackRecordView records[kFlavours + 2];
    const SAttackRecordView* list[kFlavours + 2] = {};
    bool ok = false;

    // With fields: the first kBeams objects are beams, the last kFields attraction fields.
    explicit AttackFrameScene(bool withFields) {
        CVeskActorManager& actors = GetActionSystem()->m_actors;
        S_VESK_CREATE_REQUEST unit;
        unit.kind = 12;
        unit.id = kTargetUnit;
        CVeskDataBase* target = actors.CreateFromRequest(unit);
        if (target == nullptr) return;
        target->GetPositionModule()->Warp(kTargetPlace);
        for (std::uint32_t f = 0; f < kFlavours; ++f) {
            records[f] = AttackBenchRecord(f);
            list[f] = &records[f];
        }
        records[kFlavours] = BeamBenchRecord();
        records[kFlavours + 1] = FieldBenchRecord();
        list[kFlavours] = &records[kFlavours];
        list[kFlavours + 1] = &records[kFlavours + 1];
        for (std::uint32_t i = 0; i < kObjects; ++i) {
            std::uint32_t flavour = i % kFlavours;
            if (withFields && i < kBeams) flavour = kFlavours;
            if (withFields && i >= kObjects - kFields) flavour = kFlavours + 1;
            S_VESK_SPAWN_REQUEST request;
            request.kind = SelectAttackObjectKind(records[flavour]);
            request.id = actors.AllocateActorId(request.kind);
            request.paramList = list;
            request.paramIndex = static_cast<std::int32_t>(flavour);
            request.ownerActor = target;
            request.ownerHandle = actors.MakeHandle(target);
            request.targetHandle = actors.MakeHandle(target);
            request.position = AttackBenchStart(i);
            request.rotation = {0.0f, static_cast<float>(i) * 0.7f, 0.0f, 0.0f};
            request.actionByteA = 60;
            if (actors.CreateFromSpawnRequest(request) == nullptr) return;
        }
        ok = Alive() == kObjects;
    }
    static std::uint32_t Alive() {
        std::uint32_t n = 0;
        for (std::int32_t id = 763; id <= 1062; ++id) n += GetActorById(id) != nullptr ? 1u : 0u;
        return n;
    }
    bool Frame() {
        RunAllActionPhases();
        // Every object still flies, and each moved.
        return Alive() == kObjects;
    }
};

// The same motion on plain arrays.
struct FloorAttackObjects {
    bool withFields = false;
    Vector4 armies[kArmies];
    float beamLength[kBeams] = {};
    Vector4 position[kObjects];
    Vector4 velocity[kObjects];
    Vector4 start[kObjects];
    Vector4 rotation[kObjects];
    float clock = 0.0f;

    explicit FloorAttackObjects(bool fields) : withFields(fields) {
        for (std::uint32_t a = 0; a < kArmies; ++a) armies[a] = BenchArmyPlace(a);
        for (std::uint32_t i = 0; i < kObjects; ++i) {
            const SAttackRecordView r = AttackBenchRecord(i % kFlavours);
            const float yaw = static_cast<float>(i) * 0.7f;
            position[i] = start[i] = AttackBenchStart(i);
            const float speed = static_cast<float>(r.launchSpeed);
            velocity[i] = {std::sin(yaw) * speed, 0.0f, std::cos(yaw) * speed, 0.0f};
            rotation[i] = {0.0f, yaw, 0.0f, 0.0f};
        }
    }
    bool Frame() {
        const float gravity = static_cast<float>(GameParameterBlocks::GetInstance()->Get(2, 2)) / 10.0f;
        const float bounce = static_cast<float>(GameParameterBlocks::GetInstance()->Get(2, 192)) / 100.0f;
        clock += 1.0f;
        std::uint32_t moved = 0;
        for (std::uint32_t i = 0; i < kObjects; ++i) {
            const std::uint32_t flavour = i % kFlavours;
            Vector4& p = position[i];
            Vector4& v = velocity[i];
            if (flavour == 0 || flavour == 3) v.y += gravity;
            if (flavour == 2) {
                const Vector4 d = {kTargetPlace.x - p.x, kTargetPlace.y + 100.0f - p.y, kTargetPlace.z - p.z, 0.0f};
                const Vector4 current = v;
                TurnDirectionTowards(&v, &current, &d, 4.0f);
            }
            if (flavour == 3 && v.y < 0.0f && p.y - 10.0f <= 0.0f) {
                const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) * bounce;
                const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                v = {v.x / length * speed, -v.y / length * speed, v.z / length * speed, 0.0f};
            }
            if (flavour == 4) {
                const float angles[3] = {0.0f, WrapAngle(clock * 12.0f * 0.017453292f), 0.0f};
                const float base[3] = {rotation[i].x, rotation[i].y, rotation[i].z};
                float out[3];
                TurnEulerAngles(out, angles, base);
                rotation[i] = {out[0], out[1], out[2], 0.0f};
            }
            Vector4 next = {p.x + v.x, p.y + v.y, p.z + v.z, 1.0f};
            if (flavour == 1) next.y = 20.0f;
            const Vector4 gap = {next.x - start[i].x, next.y - start[i].y, next.z - start[i].z, 0.0f};
            const float distance = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
            if (distance > 800.0f) {
                const float k = 800.0f / distance;
                next = {start[i].x + gap.x * k, start[i].y + gap.y * k, start[i].z + gap.z * k, 1.0f};
            }
            next.y = next.y < 0.0f ? 0.0f : next.y;
            moved += next.x != p.x || next.y != p.y || next.z != p.z ? 1u : 0u;
            p = next;
        }
        if (withFields) {
            for (float& length : beamLength) length = std::fmin(length + 20.0f, 800.0f);
            for (std::uint32_t f = 0; f < kFields; ++f) {
                const Vector4& c = position[kObjects - kFields + f];
                for (Vector4& a : armies) {
                    const float dx = c.x - a.x, dz = c.z - a.z;
                    if (dx * dx + dz * dz > kFieldReach * kFieldReach) continue;
                    const float b = std::atan2(dx, dz);
                    a.x += std::sin(b) * 2.0f;
                    a.z += std::cos(b) * 2.0f;
                }
            }
            benchmark::DoNotOptimize(armies);
            benchmark::DoNotOptimize(beamLength);
        }
        benchmark::DoNotOptimize(position);
        return moved > 0;
    }
};

void BM_AttackObjectFrame(benchmark::State& state) {
    ActionBenchScope scope(false);
    if (!scope.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    GameParameterBlocks::Create();
    std::int32_t* common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
    common[2] = -3;
    common[12] = 300;
    common[13] = -600;
    common[192] = 50;
    // The fields reach all round.
    const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(23))[0] = 360;
    const bool withFields = state.range(0) != 0;
    FieldBenchWorld world;
    if (withFields) SetActionWorld(&world);
    {
        AttackFrameScene scene(withFields);
        FloorAttackObjects floor(withFields);
        RunSceneBesideFloor(state, scene, floor, "the attack objects were not made", static_cast<double>(kObjects));
        // The fields did their work: some army was drawn in.
        if (withFields && !state.error_occurred()) {
            bool moved = false;
            for (std::uint32_t a = 0; a < kArmies && !moved; ++a) {
                const Vector4 p = BenchArmyPlace(a);
                moved = world.places[a].x != p.x || world.places[a].z != p.z;
            }
            if (!moved) state.SkipWithError("the fields moved no army");
        }
    }
    ClearAllActors();
    SetActionWorld(nullptr);
    GameParameterBlocks::Destroy();
}
BENCHMARK(BM_AttackObjectFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
