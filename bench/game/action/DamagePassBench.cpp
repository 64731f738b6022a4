// The damage collision's step with 450 landing contacts (50 attack objects of one
// owner, each touching 9 hostile units) against its floor, 450 direct unit attacks of
// the same amount over the same world: the contacts reported as the collision world
// reports them, the memory of each object's hits cleared before each step so that every
// contact lands again. The world's damage takes the amount from the unit's HP and keeps
// a count (the recording neighbour); the row fails unless each side dealt 450 hits.
#include "ActionBenchWorld.h"

#include "game/action/AttackRecordView.h"
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"

#include <benchmark/benchmark.h>

namespace {

// The targets are units 0 to kTargets - 1 and the owner comes right after them, so a loop counter
// serves as actor id, army slot and index into m_hp alike. More targets need a higher kOwner too,
// or the owner would become one of its own targets.
constexpr std::int32_t kOwner = 9;
constexpr std::uint32_t kTargets = 9;
constexpr std::uint32_t kObjects = 50;
constexpr std::uint32_t kContacts = kObjects * kTargets;

// Units 0..8 on side 1, the owner on side 0; HP that never runs out within a run.
class DamageBenchWorld final : public IActionWorld {
public:
    std::int32_t GetSideOfUnit(std::uint32_t index) const override { return index == kOwner ? 0 : 1; }
    // The mask has one bit per side: side 0 gets 2 (bit 1) and side 1 gets 1 (bit 0), so each is
    // hostile to the other. The outputs are written even for a side of 2 or more, where the result
    // is false.
    bool GetSideRecord(std::uint32_t side, std::uint32_t* id, std::uint32_t* hostileMask) const override {
        *id = side;
        *hostileMask = side == 0 ? 2u : 1u;
        return side < 2;
    }
    // Units and army slots share their numbers here; an index past the owner gets 536, which is
    // outside m_hp.
    std::uint32_t GetArmySlotOfUnit(std::uint32_t index) const override { return index <= kOwner ? index : 536; }
    std::int32_t GetHpByActorIndex(std::uint32_t index) const override { return index <= kOwner ? m_hp[index] : 0; }
    // Both timed sides are counted here. The target indexes m_hp directly, so it must lie in
    // 0..kOwner.
    std::int32_t CalculateUnitDamage(std::uint32_t, std::uint32_t target, const SUnitAttack& attack,
                                     std::int32_t* extra) override {
        m_hp[target] -= attack.amount;
        // At 40 a hit, 1 << 30 HP lasts about 26.8 million hits on one unit; the refill below 1000
        // then keeps it from ever reaching zero.
        if (m_hp[target] < 1000) m_hp[target] = 1 << 30;
        ++m_dealt;
        *extra = attack.amount;
        return attack.amount;
    }
    std::int32_t m_hp[kOwner + 1] = {1 << 30, 1 << 30, 1 << 30, 1 << 30, 1 << 30,
                                     1 << 30, 1 << 30, 1 << 30, 1 << 30, 1 << 30};
    std::uint64_t m_dealt = 0;
};

struct DamagePassScene {
    SAttackRecordView record;
    // Points into this same object, so a copied scene would still refer to the first one's record.
    const SAttackRecordView* list[1] = {&record};
    CVeskDataBase* objects[kObjects] = {};
    // Stays false on every early return of the constructor, so the caller must test it before
    // stepping.
    bool ok = false;

    DamagePassScene() {
        record.size = 100;
        record.lifeLength = 60000;
        record.flagsB = 1u << 20; // no life limit
        record.maxHits = -1;
        record.damageValueA = 40;
        CVeskActorManager& actors = GetActionSystem()->m_actors;
        // The units, owner included, must exist before the owner is looked up and handed to the
        // spawn requests.
        for (std::int32_t id = 0; id <= kOwner; ++id) {
            S_VESK_CREATE_REQUEST unit;
            unit.kind = 0;
            unit.id = id;
            CVeskDataBase* actor = actors.CreateFromRequest(unit);
            if (actor == nullptr) return;
            actor->GetPositionModule()->Warp({1000.0f + 100.0f * static_cast<float>(id), 0.0f, 1000.0f, 1.0f});
        }
        CVeskDataBase* owner = GetActorById(kOwner);
        for (std::uint32_t i = 0; i < kObjects; ++i) {
            S_VESK_SPAWN_REQUEST request;
            request.kind = SelectAttackObjectKind(record);
            request.id = actors.AllocateActorId(request.kind);
            request.paramList = list;
            request.paramIndex = 0;
            request.ownerActor = owner;
            request.ownerHandle = actors.MakeHandle(owner);
            request.position = {1500.0f, 0.0f, 1000.0f + static_cast<float>(i), 1.0f};
            request.actionByteA = 60;
            objects[i] = actors.CreateFromSpawnRequest(request);
            if (objects[i] == nullptr) return;
            // The cast is unchecked and relies on the kind selected for this record having this
            // action module. Start-up is called directly because the bench runs only the damage
            // step, not the action phases.
            static_cast<CVeskModuleActionAAD*>(objects[i]->GetActionModule())->StartUp();
        }
        ok = true;
    }

    // One step: every object's contacts with every unit, then the pass.
    bool Step() {
        static const std::uint32_t kNoHits[10] = {};
        const Vector4 contact{0.0f, 0.0f, 0.0f, 0.0f};
        for (CVeskDataBase* object : objects) {
            static_cast<CVeskModuleActionAAD*>(object->GetActionModule())->CopyHitSet(kNoHits);
            const std::int32_t id = object->GetStatusModule()->GetId();
            for (std::int32_t unit = 0; unit < static_cast<std::int32_t>(kTargets); ++unit) {
                // The object's id goes first and the unit fourth; the fifth value runs from 40 to
                // 48, so it differs for each unit touched.
                const std::int32_t values[6] = {id, 3, 5, unit, 40 + unit, 1};
                ReportCollisionContact(values, &contact);
            }
        }
        return GetActionSystem()->m_damage.Step() == kContacts;
    }
};

void BM_DamagePassBesideDirectAttacks(benchmark::State& state) {
    ActionBenchScope scope(false);
    if (!scope.ok) {
        state.SkipWithError("no action system");
        return;
    }
    DamageBenchWorld world;
    // The world is a local that dies before the scope does, so every way out from here must set
    // the pointer back to null.
    SetActionWorld(&world);
    DamagePassScene scene;
    if (!scene.ok) {
        SetActionWorld(nullptr);
        state.SkipWithError("the scene was not made");
        return;
    }
    SUnitAttack attack;
    // Equal to the record's damageValueA; change both together or the two sides no longer deal the
    // same amount.
    attack.amount = 40;
    benchside::PairTimes times;
    // m_dealt is never reset and both sides add to it, so each takes the difference over its own
    // run. Here the pass's own count and the world's must both come to 450.
    auto ours = [&] {
        const std::uint64_t before = world.m_dealt;
        return scene.Step() && world.m_dealt - before == kContacts;
    };
    auto peer = [&] {
        const std::uint64_t before = world.m_dealt;
        for (std::uint32_t i = 0; i < kContacts; ++i) {
            // The remainder walks units 0 to 8 in turn, so 450 attacks give each unit 50 hits, as
            // many as the 50 objects give it.
            std::int32_t damage = 0, shown = 0;
            (void)ApplyUnitAttack(kOwner, static_cast<std::int32_t>(i % kTargets), attack, &damage, &shown);
        }
        return world.m_dealt - before == kContacts;
    };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    benchside::ReportPair(state, times, "direct", kContacts);
    // The loop can break early, and the iteration count is a divisor below, so zero must be kept
    // out.
    if (!state.error_occurred() && state.iterations() > 0) {
        // Turns the summed seconds into mean milliseconds per iteration: 0.9 over 300 iterations
        // gives 3.
        state.counters["ours_ms"] = times.ours / static_cast<double>(state.iterations()) * 1e3;
        state.counters["direct_ms"] = times.peer / static_cast<double>(state.iterations()) * 1e3;
    }
    SetActionWorld(nullptr);
}
BENCHMARK(BM_DamagePassBesideDirectAttacks)->Unit(benchmark::kMillisecond);

}  // namespace
