// FindHostileUnits over a full group 0 (316 units on two sides and 256 crowd units)
// with a cone and a near zone, against a plain loop over arrays of the same positions,
// kinds, sides and flags doing the same tests and sorts (the floor).
#include "../../SideBySide.h"
#include "../action/ActionBenchWorld.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorSearches.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// The searcher sits at index 0 of these 316 units, and the crowd follows at indices 316 to 571, so
// a group index below kUnits always means a unit.
constexpr std::uint32_t kUnits = 316;
constexpr std::uint32_t kCrowd = 256;
constexpr std::uint32_t kGroup0 = kUnits + kCrowd;
constexpr float kHalfAngle = 1.0471976f; // 60 degrees
// Half the side of the 6000-unit scatter square: from the centre the cone reaches the edges, but
// not the corners, which lie about 4243 away.
constexpr float kMaxDistance = 3000.0f;
constexpr float kNearDistance = 800.0f;

// The floor's copy of the group: flat arrays.
struct FlatGroup {
    // All four arrays share one index, the order in which the actors are created, so an index in a
    // result list finds its position, kind, side and flag.
    Vector4 positions[kGroup0];
    std::int32_t kinds[kGroup0];
    std::int32_t sides[kGroup0];
    std::uint8_t flag3[kGroup0];
};

// Returns the squared distance. It is only compared with other squares, so the root can be left
// out without changing the order.
float FlatDistance(const Vector4& a, const Vector4& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// Selection sort of the indices in list, nearest to origin first; positions itself is not moved. A
// count of 0 or 1 leaves the list as it is.
void FlatSort(const Vector4* positions, std::uint32_t* list, std::int32_t n, const Vector4& origin) {
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t best = i;
        for (std::int32_t j = i + 1; j < n; ++j) {
            if (FlatDistance(origin, positions[list[j]]) < FlatDistance(origin, positions[list[best]])) best = j;
        }
        const std::uint32_t swap = list[i];
        list[i] = list[best];
        list[best] = swap;
    }
}

// Filters the group, splits what passes into near and far, sorts each part by distance and writes
// near before far. out needs room for every hit.
std::int32_t FlatSearch(const FlatGroup& group, const Vector4& origin, const Vector4& rotation, std::uint32_t* out) {
    // kUnits entries are enough although the loop visits all 572, because the crowd's kind 36
    // fails the kind test before anything is stored.
    std::uint32_t nearList[kUnits];
    std::uint32_t farList[kUnits];
    std::int32_t nearCount = 0;
    std::int32_t farCount = 0;
    // Starts at 1 so that the searcher at index 0 cannot find itself.
    for (std::uint32_t i = 1; i < kGroup0; ++i) {
        // With the bench's data only odd units that are not multiples of 7 pass: 158 odd indices
        // less 23 leaves at most 135 for the cone test.
        if (group.kinds[i] < 0 || group.kinds[i] > 23 || group.sides[i] != 1 || group.flag3[i] != 0) continue;
        if (!IsPointInCone(&origin, &group.positions[i], &rotation, 0.0f, kMaxDistance, kHalfAngle)) continue;
        // Same cone with a shorter reach, so this only decides which list a hit goes to.
        if (IsPointInCone(&origin, &group.positions[i], &rotation, 0.0f, kNearDistance, kHalfAngle)) {
            nearList[nearCount++] = i;
        } else {
            farList[farCount++] = i;
        }
    }
    FlatSort(group.positions, nearList, nearCount, origin);
    FlatSort(group.positions, farList, farCount, origin);
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < nearCount; ++i) out[count++] = nearList[i];
    for (std::int32_t i = 0; i < farCount; ++i) out[count++] = farList[i];
    return count;
}

void BM_FindHostileUnits(benchmark::State& state) {
    BenchWorld world(false);
    CreateActionSystem();
    if (!world.ok || GetActionSystem() == nullptr) {
        state.SkipWithError("set-up failed");
        return;
    }
    InitActionSystem();
    auto battle = std::make_unique<CBattle>();
    CBattleActionWorld actionWorld;
    CBattle::SetInstance(battle.get());
    SetActionWorld(&actionWorld);
    battle->SetSideHostility();
    CVeskActorManager& actors = GetActionSystem()->m_actors;
    auto flat = std::make_unique<FlatGroup>();
    // A fixed scatter over a 6000-unit square around the searcher at the centre.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps, so the sequence is the same on every run. Bits 8 to 23
        // divided by 65536 give a value from 0 up to but not including 1.
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
    };
    bool made = true;
    for (std::uint32_t i = 0; i < kGroup0; ++i) {
        const bool unit = i < kUnits;
        const std::int32_t kind = unit ? 12 : 36;
        // Unit ids equal their index, which the result check relies on; crowd ids run from 447 to
        // 702.
        const std::int32_t id = unit ? static_cast<std::int32_t>(i) : static_cast<std::int32_t>(447 + i - kUnits);
        const std::int32_t side = unit ? static_cast<std::int32_t>(i == 0 ? 0 : i % 2) : 2;
        const Vector4 position = i == 0 ? Vector4{3000.0f, 0.0f, 3000.0f, 1.0f}
                                        : Vector4{next() * 6000.0f, 0.0f, next() * 6000.0f, 1.0f};
        if (unit) {
            battle->SetActorArmySlot(i, i);
            battle->GetArmy(i).SetSide(side);
            battle->GetArmy(i).SetArmyIndex(i);
            // Must match flag3 below, or the two searches would count different units. Unit 7, for
            // example, is on side 1 but is left out by its flag.
            if (i % 7 == 0) battle->GetArmy(i).SetFlags(std::uint64_t{1} << 3);
        }
        S_VESK_CREATE_REQUEST request;
        request.kind = kind;
        request.id = id;
        CVeskDataBase* actor = actors.CreateFromRequest(request);
        if (actor == nullptr) {
            made = false;
            break;
        }
        actor->GetPositionModule()->Warp(position);
        flat->positions[i] = position;
        flat->kinds[i] = kind;
        flat->sides[i] = side;
        flat->flag3[i] = unit && i % 7 == 0 ? 1 : 0;
    }
    CVeskDataBase* searcher = actors.GetActor(0);
    if (!made || searcher == nullptr) {
        state.SkipWithError("group 0 not filled");
    } else {
        S_VESK_SEARCH_FILTER filter;
        filter.maxDistance = kMaxDistance;
        filter.halfAngle = kHalfAngle;
        // Equals the capacity of out, so the limit cannot cut off hits among the units.
        filter.maxCount = static_cast<std::int32_t>(kUnits);
        filter.innerMaxDistance = kNearDistance;
        const Vector4 rotation = searcher->GetPositionModule()->m_rotation;
        CVeskDataBase* out[kUnits];
        std::uint32_t flatOut[kUnits];
        // Worked out once before the runs; both sides must then reach this count.
        const std::int32_t expected = FlatSearch(*flat, flat->positions[0], rotation, flatOut);
        benchside::RunPair(
            state, "position_array_loop", 1.0,
            [&] {
                std::int32_t count = 0;
                FindHostileUnits(searcher, &count, out, kUnits, filter);
                benchmark::DoNotOptimize(out);
                // The count is tested before out[0] is read, so an empty result fails without
                // touching an unset pointer. Beyond the count, only the nearest hit is compared.
                return count == expected && count > 0 &&
                       out[0]->GetStatusModule()->GetId() == static_cast<std::int32_t>(flatOut[0]);
            },
            [&] {
                const std::int32_t count = FlatSearch(*flat, flat->positions[0], rotation, flatOut);
                benchmark::DoNotOptimize(flatOut);
                return count == expected;
            });
    }
    // Reached after a failed fill as well. The global pointers are cleared while battle and
    // actionWorld still exist, since both are locals destroyed on return.
    SetActionWorld(nullptr);
    CBattle::SetInstance(nullptr);
    ResetActionSystem();
    DestroyActionSystem();
}
BENCHMARK(BM_FindHostileUnits)->Unit(benchmark::kMicrosecond);

} // namespace
