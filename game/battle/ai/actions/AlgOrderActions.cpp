// The commands that give the army an order: go to or follow a commander, a party or a
// player's unit, hold the place, or advance to and fall back on base areas. Route
// costs are the area tables' costs from the army's area in its movement class; the
// nearest is the strictly cheapest from 65536 on (the first of equals).
#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/ai/actions/AlgActionHandlers.h"
#include "game/battle/ai/actions/AlgActionSupport.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "source/system/Random.h"

namespace algact {

namespace {

// Without a battle, a record for the army's area or a valid destination the answer is kNoCost, so
// callers may pass kNoArea. The mask keeps the movement class within 0 to 3.
std::uint32_t RouteCostFrom(const CAlgArmy& army, std::uint32_t to) {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_AREA* from = battle != nullptr ? battle->GetArea(army.m_areaIndex) : nullptr;
    if (from == nullptr || to >= kNoArea) return S_BATTLE_AREA::kNoCost;
    return GetAreaRouteCost(*from, static_cast<std::uint32_t>(army.GetMoveClass()) & 3u, to, false);
}

// A slot without an army gives kNoArea, which RouteCostFrom answers with kNoCost.
std::uint32_t AreaOfSlot(std::uint32_t slot) {
    const CAlgArmy* other = alg::ArmyAt(slot);
    return other != nullptr ? other->m_areaIndex : kNoArea;
}

// The cheapest candidate of the list; 536 when none.
struct SNearest {
    // Stays kNoSlot until an offer is accepted, which is why callers test the slot against kNoSlot
    // before they issue an order.
    std::uint32_t slot = kNoSlot;
    // Also an exclusive limit: a first offer of 65535 is taken, one of 65536 is not. Offers of 40,
    // 25 and 25 leave the second one standing.
    std::uint32_t cost = 65536;
    void Offer(const CAlgArmy& army, std::uint32_t candidate) {
        const std::uint32_t c = RouteCostFrom(army, AreaOfSlot(candidate));
        if (c < cost) {
            cost = c;
            slot = candidate;
        }
    }
};

// The live commanders among the first six of the side records on (or off) the
// unit's side.
SNearest NearestCommander(const CAlgArmy& army, const CArmy& unit, bool ownSide) {
    SNearest nearest;
    const CBattle* battle = CBattle::GetInstance();
    for (std::uint32_t s = 0; battle != nullptr && s < CBattle::kSideCount; ++s) {
        const S_BATTLE_SIDE* side = battle->GetSide(s);
        // The record's own sideIndex decides, not its place in the loop. Comparing the two truth
        // values lets one loop serve both callers: true keeps the unit's side, false keeps the
        // others.
        if ((static_cast<std::int32_t>(side->sideIndex) == unit.GetSide()) != ownSide) continue;
        for (std::int32_t i = 0; i < side->keyUnits.GetCount() && i < S_BATTLE_SIDE::kKeyUnits; ++i) {
            const std::uint32_t k = side->keyUnits.Get(i);
            if (IsUnitAvailableForAI(k)) nearest.Offer(army, k);
        }
    }
    return nearest;
}

// Every unit listed on the side records of the unit's own side, in list order.
template <typename Visit>
void ForEachOwnSideUnit(const CBattle& battle, const CArmy& unit, Visit&& visit) {
    for (std::uint32_t s = 0; s < CBattle::kSideCount; ++s) {
        const S_BATTLE_SIDE* side = battle.GetSide(s);
        if (static_cast<std::int32_t>(side->sideIndex) != unit.GetSide()) continue;
        // Slots are passed on unfiltered, so each visitor has to check for itself that the unit is
        // live.
        for (std::int32_t i = 0; i < side->units.GetCount(); ++i) visit(side->units.Get(i));
    }
}

// Writes the order fields directly, with the army's present place as the goal and no target unit,
// so nothing of an earlier order's target remains.
void OrderInPlace(CAlgArmy& army, std::uint32_t kind, float direction) {
    army.m_orderKind = kind;
    army.m_orderTarget = kNoSlot;
    army.m_orderPosition = army.m_position;
    army.m_orderArea = army.GetAreaIndex();
    army.m_orderDirection = direction;
}

void OrderToArea(CAlgArmy& army, std::uint32_t kind, std::uint32_t area) {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_AREA* record = battle != nullptr ? battle->GetArea(area) : nullptr;
    // An area without a record leaves the standing order as it was.
    if (record == nullptr) return;
    army.IssueOrderAt(kind, area, record->centre, 0.0f, false);
}

bool IsEnemyArea(const std::uint32_t* areas, std::uint32_t count, std::uint32_t area) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (areas[i] == area) return true;
    }
    return false;
}

// Removes entry i, later ones moving up.
template <typename T>
void RemoveAt(T* list, std::uint32_t* count, std::uint32_t i) {
    // Shifting, instead of moving the last entry into the gap, keeps the order of the rest, on
    // which the choice among equal costs depends. Index i must be below the count.
    for (std::uint32_t k = i + 1; k < *count; ++k) list[k - 1] = list[k];
    --*count;
}

// A full list's cheapest entry (the first of equals) gives way to a costlier candidate;
// false when the candidate is not costlier and stays out.
template <typename T>
bool MakeRoom(T* list, std::uint32_t* count, std::uint32_t cost) {
    // The 8 is the length of both callers' arrays and must change together with them. After a true
    // result there is room for one more entry at index count.
    if (*count < 8) return true;
    std::uint32_t low = 0;
    for (std::uint32_t k = 1; k < *count; ++k) {
        if (list[k].cost < list[low].cost) low = k;
    }
    // Equal cost is not enough: against a lowest entry of 30 a candidate of 30 stays out, while 31
    // pushes that entry off the list.
    if (list[low].cost >= cost) return false;
    RemoveAt(list, count, low);
    return true;
}

} // namespace

void OrderToEnemyCommander(const SAlgCommandCall& call) {
    const CArmy* unit = alg::UnitAt(call.army->m_unitSlot);
    if (unit == nullptr) return;
    const SNearest n = NearestCommander(*call.army, *unit, false);
    // If no commander was accepted the army keeps its present order. Enemy commanders are ordered
    // with kind 1, the unit's own with kind 5.
    if (n.slot < kNoSlot) call.army->IssueOrderOnUnit(1, n.slot, false);
}

void OrderToOwnCommander(const SAlgCommandCall& call) {
    const CArmy* unit = alg::UnitAt(call.army->m_unitSlot);
    if (unit == nullptr) return;
    const SNearest n = NearestCommander(*call.army, *unit, true);
    if (n.slot < kNoSlot) call.army->IssueOrderOnUnit(5, n.slot, false);
}

void OrderToNearestPartyUnit(const SAlgCommandCall& call) {
    const CArmy* unit = alg::UnitAt(call.army->m_unitSlot);
    const CBattle* battle = CBattle::GetInstance();
    // The command applies only to units of side 1; for others it does nothing. Candidates come
    // from the party slots, not from the side records.
    if (unit == nullptr || battle == nullptr || unit->GetSide() != 1) return;
    SNearest n;
    for (std::uint32_t p = 0; p < CBattle::kPartySize; ++p) {
        const std::uint32_t slot = battle->GetPartyUnitSlot(p);
        if (IsUnitAvailableForAI(slot)) n.Offer(*call.army, slot);
    }
    if (n.slot < kNoSlot) call.army->IssueOrderOnUnit(1, n.slot, false);
}

void OrderToPlayerUnit(const SAlgCommandCall& call) {
    const CArmy* unit = alg::UnitAt(call.army->m_unitSlot);
    const CBattle* battle = CBattle::GetInstance();
    if (unit == nullptr || battle == nullptr) return;
    std::uint32_t last = kNoSlot;
    ForEachOwnSideUnit(*battle, *unit, [&](std::uint32_t slot) {
        const CArmy* other = alg::UnitAt(slot);
        // Each match overwrites the one before, so with several player-controlled units the last
        // in list order is used.
        if (IsUnitAvailableForAI(slot) && other != nullptr && other->IsPlayerControlled()) last = slot;
    });
    if (last < kNoSlot) call.army->IssueOrderOnUnit(5, last, false);
}

void OrderToStrongestAlly(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    const CBattle* battle = CBattle::GetInstance();
    if (unit == nullptr || battle == nullptr) return;
    // With a zero byte, allies whose key equals the unit's in all three fields are passed over.
    // That includes the unit itself, which is on the same list.
    const bool skipOwnType = ParamByte(call, 1) == 0;
    std::uint32_t best = kNoSlot;
    float bestHp = 0.0f;
    ForEachOwnSideUnit(*battle, *unit, [&](std::uint32_t slot) {
        const CArmy* other = alg::UnitAt(slot);
        const CAlgArmy* otherAi = alg::ArmyAt(slot);
        if (!IsUnitAvailableForAI(slot) || other == nullptr || otherAi == nullptr) return;
        const CUnitKey& a = other->GetKey();
        const CUnitKey& b = unit->GetKey();
        if (skipOwnType && a.id == b.id && a.kind == b.kind && a.partySlot == b.partySlot) return;
        if (otherAi->GetMoveClass() != army.GetMoveClass()) return;
        // Kinds 10 and 11 are the orders given by the two base area commands below; allies under
        // such an order are not chosen.
        if (otherAi->m_orderKind == 10 || otherAi->m_orderKind == 11) return;
        // The unsigned cost is widened to 64 bits before the comparison with the signed parameter,
        // so a very large cost cannot turn negative and pass as near.
        if (static_cast<std::int64_t>(RouteCostFrom(army, otherAi->m_areaIndex)) > AlgParam(94)) return;
        const float hp = static_cast<float>(other->GetHp());
        // Hit points are compared as amounts, not as a share of the maximum. Starting from 0 with
        // a strict test, a unit with none is not chosen and the first of equals stays.
        if (hp > bestHp) {
            bestHp = hp;
            best = slot;
        }
    });
    if (best < kNoSlot) army.IssueOrderOnUnit(5, best, false);
}

// Kind 7 keeps the army's present heading as the order direction, while the plain hold, kind 9,
// stores 0.
void OrderHoldFacing(const SAlgCommandCall& call) { OrderInPlace(*call.army, 7, Wrap(call.army->m_direction)); }
void OrderHold(const SAlgCommandCall& call) { OrderInPlace(*call.army, 9, 0.0f); }
void ClearOrder(const SAlgCommandCall& call) { call.army->EndOrder(); }

// The list keeps the eight costliest base areas of the best tier reached: free of an
// enemy commander, with none next door, and no farther than the nearest of them.
void AdvanceToBaseArea(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    const CBattle* battle = CBattle::GetInstance();
    if (unit == nullptr || battle == nullptr) return;
    // Sized for a full commander list on every side. The inner loop's kKeyUnits limit is what
    // keeps enemyCount within it.
    std::uint32_t enemy[CBattle::kSideCount * S_BATTLE_SIDE::kKeyUnits];
    std::uint32_t enemyCount = 0;
    // Keeps this value if there is no enemy commander with a cheaper route, and then sets a very
    // wide limit for the closeness test below.
    std::uint32_t nearestEnemy = 65536;
    for (std::uint32_t s = 0; s < CBattle::kSideCount; ++s) {
        const S_BATTLE_SIDE* side = battle->GetSide(s);
        if (static_cast<std::int32_t>(side->sideIndex) == unit->GetSide()) continue;
        for (std::int32_t i = 0; i < side->keyUnits.GetCount() && i < S_BATTLE_SIDE::kKeyUnits; ++i) {
            const std::uint32_t k = side->keyUnits.Get(i);
            if (!IsUnitAvailableForAI(k)) continue;
            const std::uint32_t area = AreaOfSlot(k);
            enemy[enemyCount++] = area;
            const std::uint32_t c = RouteCostFrom(army, area);
            if (c < nearestEnemy) nearestEnemy = c;
        }
    }
    struct SEntry {
        std::uint32_t area, cost;
    };
    SEntry list[8];
    std::uint32_t count = 0;
    // Each flag says that its tier has been reached. From then on lesser areas are refused, so the
    // list holds entries of one standard only.
    bool tier1 = false, tier2 = false, tier3 = false;
    for (std::uint32_t i = 0; i < kNoArea; ++i) {
        const S_BATTLE_AREA* area = battle->GetArea(i);
        const std::uint32_t c = RouteCostFrom(army, i);
        // Only areas of kind 1 that the army can reach in its movement class are considered.
        if (area->kind != 1 || c == S_BATTLE_AREA::kNoCost) continue;
        const bool free = !IsEnemyArea(enemy, enemyCount, i);
        // Clear starts from free, and close from clear, so the tiers nest: an area that passes the
        // third test has passed the first two.
        bool clear = free;
        for (const S_AREA_LINK& link : area->links) clear = clear && !IsEnemyArea(enemy, enemyCount, link.neighbour);
        const bool close = clear && c <= nearestEnemy;
        // Before any tier is reached, even an area held by an enemy commander enters the list, as
        // a last resort. The first free area then empties the list, and the first clear and the
        // first close one do so again.
        if (tier1) {
            if (!free) continue;
        } else if (free) {
            count = 0;
            tier1 = true;
        }
        if (tier2) {
            if (!clear) continue;
        } else if (clear) {
            count = 0;
            tier1 = tier2 = true;
        }
        if (tier3) {
            if (!close) continue;
        } else if (close) {
            count = 0;
            // The lower flags are set as well, although the nesting means that they already hold
            // at this point.
            tier1 = tier2 = tier3 = true;
        }
        // Runs after the tier checks, since those may just have emptied the list. Only entries of
        // the current tier compete for the eight places.
        if (!MakeRoom(list, &count, c)) continue;
        list[count++] = {i, c};
    }
    if (count == 0) return;
    // The count is at least 1 here, so the draw has an entry to pick. All kept areas are equally
    // eligible, whatever their cost.
    OrderToArea(army, 10, list[RandomInt(static_cast<std::int32_t>(count))].area);
}

void FallBackToBaseArea(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    const CBattle* battle = CBattle::GetInstance();
    if (unit == nullptr || battle == nullptr) return;
    // If the army's own target is not live, the unit of player 0 is taken as the threat; that one
    // may be missing too, hence the second check.
    std::uint32_t threat = IsUnitAvailableForAI(army.m_targetSlot) ? army.m_targetSlot : GetPlayer0UnitSlot();
    const bool hasThreat = IsUnitAvailableForAI(threat);
    const CAlgArmy* threatAi = alg::ArmyAt(threat);
    const float threatHeading = hasThreat && threatAi != nullptr ? alg::GetYawTo(army.m_position, threatAi->m_position) : 0.0f;
    struct SEntry {
        std::uint32_t area, cost, step;
    };
    SEntry list[8];
    std::uint32_t count = 0;
    bool awaySeen = false;
    const std::uint32_t cls = static_cast<std::uint32_t>(army.GetMoveClass());
    for (std::uint32_t i = 0; i < kNoArea; ++i) {
        const S_BATTLE_AREA* area = battle->GetArea(i);
        const std::uint32_t c = RouteCostFrom(army, i);
        // The army's own area is left out of the search, because it is what the command falls back
        // on when the list stays empty.
        if (i == army.m_areaIndex || area->kind == 0 || c == S_BATTLE_AREA::kNoCost) continue;
        const std::uint32_t step = NextAreaToward(army.m_areaIndex, i, false, cls);
        bool away = true;
        if (hasThreat && step < kNoArea) {
            // The heading is taken to the next area on the route, not to the destination, because
            // that is the way the army would set off.
            const float h = alg::GetYawTo(army.m_position, battle->GetArea(step)->centre);
            // Away means at least a quarter turn off the threat's heading: with the threat at 0
            // degrees a step at 120 counts, one at 60 does not. Without a live threat or a valid
            // step the area counts as away.
            away = !(alg::AbsAngleDifference(h, threatHeading) < 1.5707964f);
        }
        if (awaySeen && !away) continue;
        // The first area that leads away discards all gathered before it, and afterwards only such
        // areas are let in. If none turns up, the others remain eligible.
        if (away && !awaySeen) {
            awaySeen = true;
            count = 0;
        }
        if (step < kNoArea) {
            // The value 8 is past the last index and means that no entry with this step has been
            // found yet.
            std::uint32_t same = 0, cheapest = 8;
            for (std::uint32_t k = 0; k < count; ++k) {
                if (list[k].step != step) continue;
                ++same;
                if (cheapest == 8 || list[k].cost < list[cheapest].cost) cheapest = k;
            }
            // At most three entries may share one first step, so a single direction cannot fill
            // the list. With costs 10, 20 and 30 listed, a candidate of 25 removes the 10, while
            // one of 10 is refused.
            if (same >= 3) {
                if (list[cheapest].cost >= c) continue;
                RemoveAt(list, &count, cheapest);
            }
        }
        if (!MakeRoom(list, &count, c)) continue;
        list[count++] = {i, c, step};
    }
    if (count == 0) {
        // With no area to fall back to, only a unit with bit 7 of its flags set is ordered to its
        // own area. Others leave here, keeping their order and without the steps at the end.
        if ((unit->GetFlags() & (1ull << 7)) == 0) return;
        OrderToArea(army, 11, army.m_areaIndex);
    } else {
        OrderToArea(army, 11, list[RandomInt(static_cast<std::int32_t>(count))].area);
    }
    // Reached on both order paths but not on the early returns, so the command is dropped and flag
    // 24 raised only after an order was attempted.
    DropCommand(call);
    army.MarkFlag(24);
}

} // namespace algact
