/*
 * Finds targets for an acting actor by walking null-terminated group lists and writing the actors
 * that pass into the caller's array. The two hostile searches do the filtering; the nearest and
 * facing searches run one of them into a local candidate array and then pick from it by a key. The
 * caller's count doubles as the write index, so it is zeroed before any early return. Filter
 * angles are radians except the inner one, which stays in degrees until the unit search converts
 * it.
 */
#include "game/action/core/ActorSearches.h"

#include "engine/math/MathTypes.h"
#include "game/action/ActorAngles.h"
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"

#include <cmath>

namespace {

constexpr float kSearchDegToRad = 0.017453292f;
constexpr std::uint32_t kSearchUnitCapacity = 316;
// Bounds the key array on the stack in SelectionSort; a longer list has only its first 600 entries
// sorted, the rest stay where they are.
constexpr std::uint32_t kSearchGroupCapacity = 600;
constexpr std::uint64_t kShotStateBit10 = std::uint64_t{1} << 10;
constexpr std::uint64_t kShotFlagA44 = std::uint64_t{1} << 44;
constexpr std::uint64_t kSearchArmyFlag3 = std::uint64_t{1} << 3;

const Vector4& SearchPosition(const CVeskDataBase* actor) { return actor->GetPositionModule()->GetPosition(); }

// The root is left out because the results are only compared with each other, and squaring keeps
// the order; height counts as well.
float SearchDistanceSquared(const CVeskDataBase* a, const CVeskDataBase* b) {
    const Vector4& p = SearchPosition(a);
    const Vector4& q = SearchPosition(b);
    const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}

// Appends while there is room; answers whether the search may go on.
struct SearchOutput {
    CVeskDataBase** out;
    std::uint32_t capacity;
    std::int32_t* count;
    // A full array is refused before the write: with capacity 2 the third call returns false and
    // count stays 2.
    bool Append(CVeskDataBase* actor) {
        if (static_cast<std::uint32_t>(*count) >= capacity) return false;
        out[(*count)++] = actor;
        return true;
    }
};

CVeskDataBase* const* SearchGroup(std::uint32_t group) {
    CVeskActionSystem* system = GetActionSystem();
    return system != nullptr ? system->m_actors.GetUpdateGroupList(group) : nullptr;
}

// Selection sort by a key: for each place the smallest remaining key is swapped in;
// only a strictly smaller key replaces the earlier one, so ties keep list order. The
// keys are worked out once, not at every comparison.
template <class Key>
void SelectionSort(CVeskDataBase** actors, std::int32_t n, Key key) {
    float keys[kSearchGroupCapacity];
    if (n > static_cast<std::int32_t>(kSearchGroupCapacity)) n = static_cast<std::int32_t>(kSearchGroupCapacity);
    for (std::int32_t i = 0; i < n; ++i) keys[i] = key(actors[i]);
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t best = i;
        for (std::int32_t j = i + 1; j < n; ++j) {
            if (keys[j] < keys[best]) best = j;
        }
        if (best != i) {
            CVeskDataBase* swapActor = actors[i];
            actors[i] = actors[best];
            actors[best] = swapActor;
            const float swapKey = keys[i];
            keys[i] = keys[best];
            keys[best] = swapKey;
        }
    }
}

// Zero points along +z and the angle grows towards +x: an offset of dx 5, dz 0 gives about 1.571.
// Height is ignored.
float SearchHeadingTo(const CVeskDataBase* searcher, const CVeskDataBase* candidate) {
    const Vector4& p = SearchPosition(searcher);
    const Vector4& q = SearchPosition(candidate);
    const float dx = q.x - p.x, dz = q.z - p.z;
    if (std::fabs(dx) <= 0.0000119f && std::fabs(dz) <= 0.0000119f) return 0.0f;
    return WrapAngle(std::atan2(dx, dz));
}

// n picks from the candidates by the smallest key, each appended and taken out.
template <class Key>
void PickTargets(CVeskDataBase** candidates, std::int32_t found, std::int32_t n, SearchOutput& output, Key key) {
    // Each pass scans what is left, so the output comes out in ascending key order without sorting
    // the whole array. With keys 9, 4, 7 and n 2 it appends the 4, then the 7. Fewer candidates
    // than n simply end the loop early.
    for (std::int32_t pick = 0; pick < n && found > 0; ++pick) {
        std::int32_t best = 0;
        float bestKey = key(candidates[0]);
        for (std::int32_t j = 1; j < found; ++j) {
            const float k = key(candidates[j]);
            if (k < bestKey) {
                best = j;
                bestKey = k;
            }
        }
        if (!output.Append(candidates[best])) return;
        for (std::int32_t j = best; j + 1 < found; ++j) candidates[j] = candidates[j + 1];
        --found;
    }
}

void FindCandidates(const CVeskDataBase* searcher, CVeskDataBase** candidates, std::int32_t* found, float distance,
                    float angle, bool units) {
    // The inner fields stay at 0, so the unit search uses no near zone and returns candidates in
    // list order; the ordering is left to the caller's key.
    S_VESK_SEARCH_FILTER filter;
    filter.maxDistance = distance;
    filter.halfAngle = angle;
    filter.maxCount = static_cast<std::int32_t>(kSearchUnitCapacity);
    if (units) {
        FindHostileUnits(searcher, found, candidates, kSearchUnitCapacity, filter);
    } else {
        FindHostileShots(searcher, found, candidates, kSearchUnitCapacity, filter);
    }
}

// The candidates of the filter {0, distance, angle, 316}, then n picks by the key.
template <class Key>
void PickFromCandidates(const CVeskDataBase* searcher, std::int32_t* count, CVeskDataBase** out,
                        std::uint32_t capacity, float distance, float angle, std::int32_t n, bool units, Key key) {
    *count = 0;
    if (searcher == nullptr) return;
    CVeskDataBase* candidates[kSearchUnitCapacity];
    std::int32_t found = 0;
    FindCandidates(searcher, candidates, &found, distance, angle, units);
    SearchOutput output = {out, capacity, count};
    PickTargets(candidates, found, n, output, key);
}

} // namespace

bool IsActorInCone(const CVeskDataBase* searcher, const CVeskDataBase* candidate, float minDistance,
                   float maxDistance, float halfAngle) {
    const CVeskModulePositionBase* position = searcher->GetPositionModule();
    return IsPointInCone(&position->GetPosition(), &SearchPosition(candidate), &position->m_rotation, minDistance,
                         maxDistance, halfAngle);
}

void FindHostileUnits(const CVeskDataBase* searcher, std::int32_t* count, CVeskDataBase** out, std::uint32_t capacity,
                      const S_VESK_SEARCH_FILTER& filter) {
    *count = 0;
    SearchOutput output = {out, capacity, count};
    // A zero or negative maxCount becomes a limit of 0 and the search returns empty, instead of
    // turning into a huge unsigned number.
    const auto limit = static_cast<std::uint32_t>(filter.maxCount > 0 ? filter.maxCount : 0);
    if (searcher == nullptr || limit == 0) return;
    if (filter.includeLinked != 0) {
        // The linked target goes in first and skips the kind, side, cone and army tests, but it
        // uses up one place of the limit: with maxCount 1 it is the whole result.
        CVeskDataBase* linked = GetAlgLeaderTargetActor(searcher);
        if (linked != nullptr && linked->IsInitialized()) {
            if (!output.Append(linked) || static_cast<std::uint32_t>(*count) >= limit) return;
        }
    }
    CVeskDataBase* const* group = SearchGroup(0);
    if (group == nullptr) return;
    const std::uint32_t hostileMask = GetActorHostileSideMask(searcher);
    const bool nearZone = HasPlanarValue(filter);
    const float nearDistance = filter.innerMaxDistance != 0.0f ? filter.innerMaxDistance : filter.maxDistance;
    // Only the inner angle needs converting: an inner value of 30 becomes about 0.524 radians,
    // while the fallback halfAngle already is in radians.
    const float nearAngle = filter.innerHalfAngle != 0.0f ? filter.innerHalfAngle * kSearchDegToRad : filter.halfAngle;
    CVeskDataBase* nearList[kSearchUnitCapacity];
    CVeskDataBase* farList[kSearchUnitCapacity];
    std::int32_t nearCount = 0;
    std::int32_t farCount = 0;
    // Searches run for every attack on both job threads: the searcher's place and the
    // world are read once, and each candidate's tests run cheapest first.
    const CVeskModulePositionBase* place = searcher->GetPositionModule();
    const Vector4 origin = place->GetPosition();
    const Vector4 rotation = place->m_rotation;
    const IActionWorld& world = GetActionWorld();
    for (CVeskDataBase* const* it = group; *it != nullptr; ++it) {
        CVeskDataBase* candidate = *it;
        if (candidate == searcher) continue;
        const CVeskModuleStatusBase* status = candidate->GetStatusModule();
        const std::int32_t kind = status->GetKind();
        if (kind < 0 || kind > 23) continue;
        // A unit actor's side is its army's (the status module asks the same world).
        const auto unit = static_cast<std::uint32_t>(status->GetId());
        const std::int32_t side = world.GetSideOfUnit(unit);
        // The range test must precede the shift, since a negative side would make it undefined.
        // Side 1 tests the mask bit of value 2.
        if (side < 0 || side > 1 || (hostileMask & (1u << side)) == 0) continue;
        const Vector4& at = candidate->GetPositionModule()->GetPosition();
        if (!IsPointInCone(&origin, &at, &rotation, filter.minDistance, filter.maxDistance, filter.halfAngle)) continue;
        std::uint64_t armyFlags = 0;
        const std::uint32_t slot = world.GetArmySlotOfUnit(unit);
        // An army whose flags cannot be read does not exclude the candidate; only a successful
        // read with bit 3 set does.
        if (world.GetArmyFlags(slot, &armyFlags) && (armyFlags & kSearchArmyFlag3) != 0) continue;
        // Without a near zone, actors go straight out in list order and the walk stops at the
        // limit, so which ones are kept depends on the list and not on distance.
        if (!nearZone) {
            if (!output.Append(candidate) || static_cast<std::uint32_t>(*count) >= limit) return;
            continue;
        }
        // Unit ids are below 316, so neither list overflows.
        if (IsPointInCone(&origin, &at, &rotation, 0.0f, nearDistance, nearAngle)) {
            if (nearCount < static_cast<std::int32_t>(kSearchUnitCapacity)) nearList[nearCount++] = candidate;
        } else if (farCount < static_cast<std::int32_t>(kSearchUnitCapacity)) {
            farList[farCount++] = candidate;
        }
    }
    if (!nearZone) return;
    // Both zones are collected in full before the limit applies, and near actors go first
    // regardless of distance. With near ones at 300 and 500, one outside the inner angle at 200
    // and a limit of 2, the result is 300, 500.
    SortByDistance(searcher, nearList, nearCount);
    SortByDistance(searcher, farList, farCount);
    for (std::int32_t i = 0; i < nearCount && static_cast<std::uint32_t>(*count) < limit; ++i) {
        if (!output.Append(nearList[i])) return;
    }
    for (std::int32_t i = 0; i < farCount && static_cast<std::uint32_t>(*count) < limit; ++i) {
        if (!output.Append(farList[i])) return;
    }
}

void FindHostileShots(const CVeskDataBase* searcher, std::int32_t* count, CVeskDataBase** out, std::uint32_t capacity,
                      const S_VESK_SEARCH_FILTER& filter) {
    *count = 0;
    SearchOutput output = {out, capacity, count};
    CVeskDataBase* const* group = searcher != nullptr ? SearchGroup(3) : nullptr;
    if (group == nullptr) return;
    const std::uint32_t side = GetActorSide(searcher);
    // The side becomes a shift count below, so anything but 0 or 1 ends the search with an empty
    // result.
    if (side >= 2) return;
    for (CVeskDataBase* const* it = group; *it != nullptr; ++it) {
        CVeskDataBase* shot = *it;
        const CVeskModuleStatusBase* status = shot->GetStatusModule();
        const std::int32_t kind = status->GetKind();
        if (kind < 47 || kind > 73 || status->TestState(kShotStateBit10)) continue;
        // Hostility is asked from the shot's view: its mask must contain the searcher's side, the
        // reverse of the unit search.
        if ((GetActorHostileSideMask(shot) & (1u << side)) == 0) continue;
        if (kind == 64) {
            // Taken without the count test; the capacity still bounds it.
            if (!output.Append(shot)) return;
            continue;
        }
        const SAttackRecordView* record = shot->GetActionModule()->GetAttackRecord();
        if (record == nullptr || (record->flagsA & kShotFlagA44) == 0) continue;
        if (!IsActorInCone(searcher, shot, filter.minDistance, filter.maxDistance, filter.halfAngle)) continue;
        if (!output.Append(shot)) return;
        if (*count >= filter.maxCount) return;
    }
}

void FindHostileUnitsByRecord(const CVeskDataBase* searcher, const SAttackRecordView& record, std::int32_t* count,
                              CVeskDataBase** out, std::uint32_t capacity, std::int32_t max) {
    S_VESK_SEARCH_FILTER filter;
    // The record holds small units: a raw distance of 4 becomes 200, a raw half angle of 3 becomes
    // 45 degrees or about 0.785 radians.
    filter.minDistance = static_cast<float>(record.searchMinDistance) * 50.0f;
    filter.maxDistance = static_cast<float>(record.searchMaxDistance) * 50.0f;
    filter.halfAngle = static_cast<float>(record.searchHalfAngle) * 15.0f * kSearchDegToRad;
    // A max of 0 is kept as 0 and finds nothing; only a negative one falls back to the record.
    filter.maxCount = max >= 0 ? max : record.searchCount;
    filter.innerHalfAngle = static_cast<float>(record.searchInnerHalfAngle);
    filter.innerMaxDistance = static_cast<float>(record.searchInnerDistance) * 100.0f;
    filter.includeLinked = (record.flagsB & 0x80000000u) != 0 ? 1 : 0;
    FindHostileUnits(searcher, count, out, capacity, filter);
}

void FindNearestTargets(const CVeskDataBase* searcher, std::int32_t* count, CVeskDataBase** out,
                        std::uint32_t capacity, float distance, float angle, std::int32_t n, bool units) {
    PickFromCandidates(searcher, count, out, capacity, distance, angle, n, units,
                       [searcher](const CVeskDataBase* c) { return SearchDistanceSquared(searcher, c); });
}

void FindFacingTargets(const CVeskDataBase* searcher, std::int32_t* count, CVeskDataBase** out,
                       std::uint32_t capacity, float distance, float angle, std::int32_t n, bool units) {
    // The null test only protects this read; with no searcher the pick returns before the key is
    // used.
    const float yaw = searcher != nullptr ? searcher->GetPositionModule()->m_rotation.y : 0.0f;
    PickFromCandidates(searcher, count, out, capacity, distance, angle, n, units,
                       [searcher, yaw](const CVeskDataBase* c) {
                           // The difference is wrapped again so that directions on both sides of
                           // the turn-over point count as close: yaw 3.0 against heading -3.0
                           // differs by 6.0, which wraps to about 0.283 in size.
                           return std::fabs(WrapAngle(yaw - SearchHeadingTo(searcher, c)));
                       });
}

void FindNearestTargetsSorted(const CVeskDataBase* searcher, std::int32_t* count, CVeskDataBase** out,
                              std::uint32_t capacity, float distance, float angle, std::int32_t n) {
    FindNearestTargets(searcher, count, out, capacity, distance, angle, n, true);
    // Distance decides who is chosen and the sideways offset only the final order, so the result
    // no longer runs from nearest to farthest.
    SortByLateralOffset(searcher, out, *count);
}

void SortByDistance(const CVeskDataBase* searcher, CVeskDataBase** actors, std::int32_t n) {
    SelectionSort(actors, n, [searcher](const CVeskDataBase* c) { return SearchDistanceSquared(searcher, c); });
}

void SortByLateralOffset(const CVeskDataBase* searcher, CVeskDataBase** actors, std::int32_t n) {
    const float yaw = WrapAngle(searcher->GetPositionModule()->m_rotation.y);
    // An actor straight ahead gets 0 and the sign tells the side, so the order runs across the
    // view from one side to the other. With yaw 0 the key is just dx: offsets 3, -4 and 0 come out
    // as -4, 0, 3.
    const float c = std::cos(-yaw);
    const float s = std::sin(-yaw);
    const Vector4& origin = SearchPosition(searcher);
    SelectionSort(actors, n, [&](const CVeskDataBase* actor) {
        const Vector4& p = SearchPosition(actor);
        const float dx = p.x - origin.x, dz = p.z - origin.z;
        // The first component of the offset turned by -yaw about the vertical axis.
        return dx * c + dz * s;
    });
}
