// The actors' collision phases against the world calls they make.
//
// 100 units of 8 bodies each (a push body and seven hit bodies) and one attack body
// (900 of the world's 1,024 objects), moving a little every frame: the pre-collision
// phase (bodies created, moved and synchronised), the collision world's update and the
// post-collision phase (push-back and contact states) against a loop that hands the
// same objects the same positions and rotations directly, updates the world and adds
// each unit's push: the floor under the modules. The row also gives the shares of our
// time of the push-back (the post-collision phase) and of the world's update.
#include "../../SideBySide.h"
#include "../action/ActionBenchWorld.h"

#include "engine/core/SafeMemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "game/action/core/ActionSystem.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattlePhysics.h"
#include "tests/game/battle/CommonWords.h"
#include "tests/game/stage/ActorWorldUnits.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kBenchUnits = 100;
constexpr std::uint32_t kBenchBodies = 9;

struct CollisionPhaseScene {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(64u << 20);
    fzgl::CSafeMemoryAllocator heap;
    fzgl::CCollisionContext* context = nullptr;
    std::unique_ptr<CBattle> battle = std::make_unique<CBattle>();
    CBattleActionWorld world;
    actorworld::CUnitTypeWithEntries type;
    CVeskDataBase* units[kBenchUnits] = {};
    bool ready = false;

    CollisionPhaseScene() {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        context = fzgl::CCollisionContext::Create(&heap, 1, nullptr, 512, true);
        if (context == nullptr || !CreateBattlePhysics()) return;
        CreateBattleCollisionWorld();
        CBattle::SetInstance(battle.get());
        SetActionWorld(&world);
        // Attack body 1 is a sphere of radius 40 on joint 0.
        LoadCommonWordsForTest({{232, 40}, {230, 40}, {234, 40}});
        CAllPersonalData::Create();
        if (CAllPersonalData::GetInstance() == nullptr) return;
        std::vector<actorworld::SEntry> entries(8, actorworld::SEntry{0x04, 0, 0, 20, 0, 60, 1});
        entries[0] = actorworld::SEntry{0x02, 0, 0, 40, 0, 40, 0};
        actorworld::SetUnitEntries(*CAllPersonalData::GetInstance(), entries);
        CreateActionSystem();
        if (GetActionSystem() == nullptr) return;
        GetActionSystem()->m_actors.SetActorFactory(&actorworld::Factory());
        InitActionSystem();
        for (std::uint32_t i = 0; i < kBenchUnits; ++i) {
            battle->GetArmy(i).SetArmyIndex(i);
            battle->GetArmy(i).SetUnitType(&type);
            battle->SetActorArmySlot(i, i);
            S_VESK_CREATE_REQUEST request;
            request.kind = 12;
            request.id = static_cast<std::int32_t>(i);
            units[i] = GetActionSystem()->m_actors.CreateFromRequest(request);
            if (units[i] == nullptr) return;
            // Pairs close enough to push; attack body 1 on (attribute 68).
            actorworld::WalkOf(units[i]).SetAttribute(68);
            units[i]->GetPositionModule()->Warp(
                {1000.0f + float(i % 10) * 150.0f + float(i & 1) * 60.0f, 0.0f, 1000.0f + float(i / 10) * 150.0f, 1.0f});
        }
        ready = true;
    }
    ~CollisionPhaseScene() {
        if (GetActionSystem() != nullptr) {
            ClearAllActors();
            ResetActionSystem();
            DestroyActionSystem();
        }
        CAllPersonalData::Destroy();
        GameParameterBlocks::Destroy();
        SetActionWorld(nullptr);
        CBattle::SetInstance(nullptr);
        DestroyBattleCollisionWorld();
        DestroyBattlePhysics();
        if (context != nullptr) fzgl::ReleaseRefLocked(context);
    }
};

void BM_ActorCollisionPhases(benchmark::State& state) {
    BenchWorld base(false);
    if (!base.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    auto scene = std::make_unique<CollisionPhaseScene>();
    if (!scene->ready) {
        state.SkipWithError("scene set-up failed");
        return;
    }
    // One frame through the phases makes the bodies; each unit's attack body 1 joins.
    RunActionCollisionPhase();
    UpdateBattleCollisionWorld();
    RunActionPostCollisionPhase();
    std::uint32_t objects = 0;
    for (std::uint32_t id = 0; id < kBattleCollisionObjects; ++id) objects += GetBattleCollisionObject(id) != nullptr;
    if (objects != kBenchUnits * kBenchBodies) {
        state.SkipWithError(("not 900 objects: " + std::to_string(objects)).c_str());
        return;
    }
    std::uint32_t frame = 0;
    double pushBackSeconds = 0.0;
    double worldSeconds = 0.0;
    const auto sway = [&scene](std::uint32_t f) {
        const float dx = (f & 1) != 0 ? 2.0f : -2.0f;
        for (CVeskDataBase* unit : scene->units) unit->GetPositionModule()->AddPosition({dx, 0.0f, 0.0f, 0.0f});
    };
    const auto ours = [&]() {
        sway(++frame);
        RunActionCollisionPhase();
        const auto w = benchside::Clock::now();
        UpdateBattleCollisionWorld();
        const auto t = benchside::Clock::now();
        worldSeconds += benchside::Seconds(w, t);
        RunActionPostCollisionPhase();
        pushBackSeconds += benchside::Seconds(t, benchside::Clock::now());
        return true;
    };
    const auto floor = [&]() {
        sway(++frame);
        for (CVeskDataBase* unit : scene->units) {
            const auto& module = *static_cast<CVeskModuleCollisionPBPrim*>(unit->GetCollisionModule());
            const Vector4 at = unit->GetPositionModule()->GetPosition();
            for (std::int32_t i = 0; i < module.GetPrimitiveCount(); ++i) {
                const std::int32_t id = module.GetPrimitiveId(i);
                if (id < 0) continue;
                SetObjectPosition(static_cast<std::uint32_t>(id), {at.x, at.y + 40.0f, at.z, 1.0f});
                SetObjectRotationEuler(static_cast<std::uint32_t>(id), unit->GetPositionModule()->m_rotation);
            }
            const std::int32_t attack = module.GetAttackBody(1).objectId;
            if (attack >= 0) SetObjectPosition(static_cast<std::uint32_t>(attack), at);
        }
        UpdateBattleCollisionWorld();
        for (CVeskDataBase* unit : scene->units) {
            const auto& record =
                static_cast<CVeskModuleCollisionPBPrim*>(unit->GetCollisionModule())->GetContactRecord();
            unit->GetPositionModule()->AddPosition(record.push);
        }
        return true;
    };
    benchside::PairTimes times;
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, floor)) break;
    }
    benchside::ReportPair(state, times, "world_calls", kBenchUnits);
    if (times.ours > 0.0) {
        state.counters["push_back_share"] = pushBackSeconds / times.ours;
        state.counters["world_share"] = worldSeconds / times.ours;
    }
}

} // namespace

BENCHMARK(BM_ActorCollisionPhases)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
