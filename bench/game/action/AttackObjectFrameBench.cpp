// A full pool of attack objects through whole action frames against a plain array
// loop that moves the same objects the same way.
//
// 300 objects (the pool of ids 763..1062), 50 each of: ballistic (gravity), ground
// following, homing on a unit, bouncing on the ground, spinning on a tether, and
// boomerangs thrown by the unit; every other one held by a tether so it stays in the
// field, none with a life limit, the boomerangs thrown wide and flown slowly so that
// none comes back within a run. Ours: every action phase with the closing step
// (records read each time, hit memory aged, the end and successor rules asked, the
// boomerangs' curves reshaped). The floor: the same motion on an array of positions
// and velocities (gravity, homing turn, bounce, ground height, spin, tether, an out
// and back swing).
//
// The second row replaces a third of the objects by beams from a joint of the unit's
// posed model, each casting one ray a frame to its tip, and four by attraction fields
// over a full army table of 536 armies without an actor on the hostile side, each
// field pulling those in its reach; the floor adds the beams' tips and the fields'
// pull over the same array of army places.
#include "ActionBenchWorld.h"

#include "game/action/ActorAngles.h"
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/actions/ActionModules.h"
#include "game/action/actions/ModuleClasses.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/Compositions.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/DataTmpl.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModules.h"
#include "game/data/GameParameterBlocks.h"
#include "engine/math/MathMatrix.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr std::uint32_t kObjects = 300;
constexpr std::uint32_t kFlavours = 6;
constexpr std::uint32_t kBoomerangFlavour = 5;
constexpr std::int32_t kTargetUnit = 5;
const Vector4 kTargetPlace = {20000.0f, 0.0f, 20000.0f, 1.0f};
// The boomerangs' throw: five points straight ahead out to the reach (kind block 5).
constexpr float kBoomerangReach = 10000.0f;
// The unit's launch joint, where the beams start.
constexpr std::int8_t kBeamJoint = 1;
constexpr float kJointHeight = 100.0f;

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
    case 4: // spinning on its tether
        r.flagsA = std::uint64_t{1} << 20;
        r.spin[1] = 12;
        r.launchSpeed = 5;
        r.flagsB |= 1u << 8 | 1u << 9;
        break;
    default: // a boomerang's free throw, out along its facing and back to the thrower
        r.objectKind = 1;
        r.launchSpeed = 1;
        r.tetherDistance = 0;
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
    r.launchJoint = kBeamJoint;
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
    // Nothing stands in the way; the rays from the unit's launch joint are the beams'.
    std::uint32_t CastCollisionRay(Vector4* /*hit*/, SCollisionHitInfo* /*info*/, const Vector4& start,
                                   const Vector4& /*direction*/, float /*length*/, std::uint64_t /*groupMask*/,
                                   ICollisionObjectVisitor* /*visitor*/) override {
        if (start.x == kTargetPlace.x && start.y == kJointHeight && start.z == kTargetPlace.z) ++beamCasts;
        return 1024;
    }
    Vector4 places[kArmies];
    std::uint64_t beamCasts = 0;
};

// The unit's model, posed: every joint stands kJointHeight over the unit's place,
// facing +z.
class BenchPosedModel : public CVeskModuleModel {
public:
    BenchPosedModel() {
        Matrix44Identity(&m_joint);
        m_joint.m[3][0] = kTargetPlace.x;
        m_joint.m[3][1] = kJointHeight;
        m_joint.m[3][2] = kTargetPlace.z;
    }
    bool IsModelValid() const override { return true; }
    const Matrix44* GetJointMatrix(std::int32_t joint) const override { return joint >= 0 ? &m_joint : nullptr; }
    Matrix44 m_joint;
};

// The unit's kind (12) with the posed model in place of its model module; every other
// kind as the game builds it.
using BenchUnitStatus =
    CVeskModuleStatusUnitTmpl<CVeskFuncStatusParam, CVeskFuncStatusModel, CVeskFuncStatusWeapon,
                              CVeskFuncStatusHitTarget, CVeskFuncStatusFightBase, CVeskFuncStatusTalkBase>;
using BenchUnit =
    CVeskDataTmpl<CVeskModuleActionMotNode, CVeskModuleCollisionPBPrim, CVeskModuleInput, BenchPosedModel,
                  CVeskModuleMotionInter,
                  CVeskModulePositionHeightTmpl<CVeskModulePositionMCol, CVeskFuncPositionHeight>,
                  CVeskModuleEffectHuman, CVeskModuleBehaviorNpc, BenchUnitStatus>;
constexpr std::int32_t kBenchUnitKind = 12;

CVeskDataBase* ConstructBenchActor(std::int32_t kind, void* block) {
    if (kind == kBenchUnitKind) return new (block) BenchUnit;
    return GetDefaultActorFactory().construct(kind, block);
}
std::size_t SizeOfBenchActor(std::int32_t kind) {
    if (kind == kBenchUnitKind) return sizeof(BenchUnit);
    return GetDefaultActorFactory().sizeOfKind(kind);
}
const SActorFactory kBenchActorFactory = {&ConstructBenchActor, &SizeOfBenchActor};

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
        unit.kind = kBenchUnitKind;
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
            // A boomerang is thrown as a weapon shot.
            request.kind = flavour == kBoomerangFlavour ? 61 : SelectAttackObjectKind(records[flavour]);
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
    // The beams' casts of the last frame (none while they have no length yet).
    bool Frame(const FieldBenchWorld& world) {
        const std::uint64_t before = world.beamCasts;
        RunAllActionPhases();
        const std::uint64_t casts = world.beamCasts - before;
        ++frames;
        if (frames > kWarmFrames) {
            fewestCasts = casts < fewestCasts ? casts : fewestCasts;
            mostCasts = casts > mostCasts ? casts : mostCasts;
        }
        // Every object still flies.
        return Alive() == kObjects;
    }
    // A beam has no length on its creation frame and the next.
    static constexpr std::uint32_t kWarmFrames = 2;
    std::uint32_t frames = 0;
    std::uint64_t fewestCasts = ~std::uint64_t{0};
    std::uint64_t mostCasts = 0;
};

// The same motion on plain arrays.
struct FloorAttackObjects {
    bool withFields = false;
    Vector4 armies[kArmies];
    float beamLength[kBeams] = {};
    Vector4 beamTip[kBeams];
    Vector4 position[kObjects];
    Vector4 velocity[kObjects];
    Vector4 start[kObjects];
    Vector4 rotation[kObjects];
    float clock = 0.0f;

    explicit FloorAttackObjects(bool fields) : withFields(fields) {
        for (Vector4& tip : beamTip) tip = {kTargetPlace.x, kJointHeight, kTargetPlace.z, 1.0f};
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
            if (flavour == kBoomerangFlavour) {
                // Out to the reach and back at one unit a frame.
                const float swing = kBoomerangReach * std::sin(clock * 3.1415927f / (2.0f * kBoomerangReach));
                const float yaw = rotation[i].y;
                const Vector4 next = {start[i].x + std::sin(yaw) * swing, p.y, start[i].z + std::cos(yaw) * swing, 1.0f};
                moved += next.x != p.x || next.z != p.z ? 1u : 0u;
                p = next;
                continue;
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
            for (std::uint32_t b = 0; b < kBeams; ++b) {
                beamLength[b] = std::fmin(beamLength[b] + 20.0f, 800.0f);
                Vector4& tip = beamTip[b];
                tip.z = kTargetPlace.z + beamLength[b];
                tip.y = tip.y < 0.0f ? 0.0f : tip.y;
            }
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
            benchmark::DoNotOptimize(beamTip);
        }
        benchmark::DoNotOptimize(position);
        return moved > 0;
    }
};

void BM_AttackObjectFrame(benchmark::State& state) {
    ActionBenchScope scope(false, &kBenchActorFactory);
    if (!scope.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    GameParameterBlocks::Create();
    // The boomerangs' free throw: points at 20 % to 100 % of the reach.
    std::int32_t* throwBlock = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(5));
    throwBlock[7] = static_cast<std::int32_t>(kBoomerangReach);
    for (std::uint32_t i = 0; i < 5; ++i) throwBlock[9 + 2 * i] = static_cast<std::int32_t>(20 * (i + 1));
    std::int32_t* common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
    common[2] = -3;
    common[12] = 300;
    common[13] = -600;
    common[192] = 50;
    // The fields reach all round.
    const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(23))[0] = 360;
    const bool withFields = state.range(0) != 0;
    FieldBenchWorld world;
    SetActionWorld(&world);
    {
        AttackFrameScene scene(withFields);
        FloorAttackObjects floor(withFields);
        struct SceneInWorld {
            AttackFrameScene& scene;
            const FieldBenchWorld& world;
            bool ok;
            bool Frame() { return scene.Frame(world); }
        } inWorld{scene, world, scene.ok};
        RunSceneBesideFloor(state, inWorld, floor, "the attack objects were not made", static_cast<double>(kObjects));
        // Each beam cast its one ray every frame once it had a length.
        if (withFields && !state.error_occurred() && scene.frames > AttackFrameScene::kWarmFrames) {
            if (scene.fewestCasts != kBeams || scene.mostCasts != kBeams)
                state.SkipWithError("the beams did not cast one ray each a frame");
            state.counters["beam_casts_per_frame"] = static_cast<double>(scene.mostCasts);
        }
        // The boomerangs are still out on their curves.
        if (!state.error_occurred()) {
            std::uint32_t thrown = 0;
            for (std::int32_t id = 763; id <= 1062; ++id) {
                const CVeskDataBase* actor = GetActorById(id);
                thrown += actor != nullptr && const_cast<CVeskDataBase*>(actor)->GetStatusModule()->GetKind() == 61 ? 1u : 0u;
            }
            if (thrown == 0) state.SkipWithError("no boomerang flew");
            state.counters["boomerangs"] = static_cast<double>(thrown);
        }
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
