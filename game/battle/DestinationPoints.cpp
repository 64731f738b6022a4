/*
 * Looks up the display name of a destination stone and moves the party to a chosen point.
 * HoldMoveListUnits sets two hold bits on the party units that no player controls, and
 * MovePartyToPoint clears them again, moves the controlled unit and regroups the party around it.
 */
#include "game/battle/ArmySpawn.h"
#include "game/battle/Battle.h"
#include "game/battle/StoneMarkers.h"
#include "game/data/GameTextSet.h"

namespace {

constexpr std::uint32_t kDestinationNameRow = 2430;
constexpr std::uint64_t kHoldBits = (1ull << 13) | (1ull << 14);

// The party's present units that no player controls.
template <typename F>
void ForEachMovedUnit(CBattle& battle, F&& f) {
    for (std::uint32_t i = 0; i < CBattle::kPartySize; ++i) {
        CArmy* army = battle.GetPartyArmy(i);
        // The cast turns a negative side into a huge number, so this one comparison leaves just
        // sides 0 and 1.
        if (army == nullptr || !army->IsActive() || static_cast<std::uint32_t>(army->GetSide()) >= 2 || army->IsPlayerControlled()) continue;
        f(*army);
    }
}

} // namespace

const char* GetDestinationName(std::uint32_t point) {
    const CBattle* battle = CBattle::GetInstance();
    const CStoneMarker* stone = battle != nullptr ? battle->GetStoneMarker(point) : nullptr;
    if (stone == nullptr || !stone->IsPlaced() || stone->textNumber < 0 ||
        stone->textNumber >= static_cast<std::int32_t>(CStoneMarker::kCount))
        return "";
    const char* text = GameTextSet().GetGameText(kDestinationNameRow + static_cast<std::uint32_t>(stone->textNumber));
    return text != nullptr ? text : "";
}

void CBattle::HoldMoveListUnits() {
    ForEachMovedUnit(*this, [](CArmy& army) { army.SetFlags(kHoldBits); });
}

void CBattle::MovePartyToPoint(std::int32_t point, const Vector4& position) {
    // The hold bits go before the checks below, so a negative point or an absent leader still
    // frees the units.
    ForEachMovedUnit(*this, [](CArmy& army) { army.ClearFlags(kHoldBits); });
    if (point < 0 || point >= static_cast<std::int32_t>(CStoneMarker::kCount)) return;
    const std::uint32_t slot = GetControlledUnitSlot();
    CArmy* leader = GetArmyOrNull(slot);
    if (leader == nullptr || !leader->IsActive() || static_cast<std::uint32_t>(leader->GetSide()) >= 2) return;
    const float facing = leader->GetDirection();
    MoveUnitTo(slot, position, facing);
    RegroupParty(position, facing, false);
}
