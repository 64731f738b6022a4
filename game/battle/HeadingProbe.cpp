/*
 * Works out headings, distances and offset points on the horizontal plane, with yaw 0 along +z and
 * pi/2 along +x. ProbeHeading sets four candidate points round the bearing to a goal and narrows
 * them by filters run in a fixed order, asking the stage, the area links, the game parameters and
 * the AI's crowd grid. PickNavPointFacingUnit instead searches the attack objects near a unit for
 * the closest one that moves towards it. Nothing is kept between calls; missing units or
 * parameters fall back to fixed values.
 */
#include "game/battle/HeadingProbe.h"

#include "game/action/ActorAngles.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/data/GameParameterBlocks.h"

#include <cmath>

namespace {

// The largest float, so a real distance compares below it in a search for the nearest.
constexpr float kNoDistance = 3.4028235e38f;

const CArmy* ProbeUnit(std::uint32_t slot) {
    const CBattle* world = CBattle::GetInstance();
    const CArmy* army = world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
    return army != nullptr && army->IsActive() && (army->GetFlags() & CArmy::kAliveBlockMask) == 0 ? army : nullptr;
}

// Reads 0 without parameter blocks, which shrinks the limits and tolerances built on it to
// nothing.
std::int32_t ProbeWord(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(60, word) : 0;
}

float HorizontalDistance(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float ClampProbe(float v) { return v < 0.0f ? 0.0f : (v > 63999.0f ? 63999.0f : v); }

// The area of a point chosen from its field cell.
std::uint32_t ProbeArea(const CBattle& world, const Vector4& at) { return world.GetAreaIndexAtXZ(at, true); }

// Kinds 1 to 3 accept a target kind from 1 up to their own: 2 fits 1 and 2 but not 3. Any other
// first kind accepts every target but 0.
bool KindsFit(std::uint32_t ku, std::uint32_t kz) {
    if (kz == 0) return false;
    if (ku == 1) return kz == 1;
    if (ku == 2) return kz <= 2;
    if (ku == 3) return kz <= 3;
    return true;
}

} // namespace

float GetBearing(const Vector4& from, const Vector4& to) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    return dx == 0.0f && dz == 0.0f ? 0.0f : WrapAngle(std::atan2(dx, dz));
}

// The 0 for a missing unit is also the true bearing of a target straight along +z, so the result
// alone cannot tell them apart.
float GetUnitBearing(std::uint32_t a, std::uint32_t b) {
    const CArmy* from = ProbeUnit(a);
    const CArmy* to = ProbeUnit(b);
    return from != nullptr && to != nullptr ? GetBearing(from->GetPosition(), to->GetPosition()) : 0.0f;
}

float GetUnitDistance(std::uint32_t a, std::uint32_t b) {
    const CArmy* from = ProbeUnit(a);
    const CArmy* to = ProbeUnit(b);
    return from != nullptr && to != nullptr ? HorizontalDistance(from->GetPosition(), to->GetPosition()) : kNoDistance;
}

void PointTowardAtDistance(Vector4* out, const Vector4& from, const Vector4& to, float distance) {
    // The bearing runs from `to` to `from`, so a positive distance lands beyond `from`, away from
    // `to`. With from at z 0, to at z 100 and distance 50, the point is at z -50.
    const float b = GetBearing(to, from);
    *out = {from.x + std::sin(b) * distance, from.y, from.z + std::cos(b) * distance, 1.0f};
}

void OffsetAlongYaw(Vector4* out, const Vector4& position, float yaw, float distance) {
    *out = {position.x + std::sin(yaw) * distance, position.y, position.z + std::cos(yaw) * distance, position.w};
}

float ProbeHeading(const Vector4& p, const Vector4& q, float heading, std::uint8_t approach, const Vector4* point,
                   std::uint8_t noForward, std::uint8_t noBack, std::uint8_t noSides) {
    // Degrees added to the bearing: ahead, the two sides, back. The filters below address the
    // candidates by these indices, so the order must stay.
    static constexpr float kOffsets[4] = {0.0f, 270.0f, 90.0f, 180.0f};
    const float b = GetBearing(p, q);
    Vector4 candidates[4];
    float headings[4];
    for (std::uint32_t i = 0; i < 4; ++i) {
        headings[i] = WrapAngle(b + kOffsets[i] * 0.017453292f);
        // Only the point is clamped, not its heading: from x 200 a step towards -x is tested at x
        // 0 instead of -300.
        candidates[i] = {ClampProbe(p.x + 500.0f * std::sin(headings[i])), p.y, ClampProbe(p.z + 500.0f * std::cos(headings[i])), 1.0f};
    }
    const CBattle* world = CBattle::GetInstance();
    const IBattleServices& services = GetBattleServices();
    bool usable[4] = {true, true, true, true};
    // A way onto a raised surface is no way: with all four there, the heading stays.
    std::uint32_t onGround = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        usable[i] = !services.IsRaisedStageSurface(candidates[i]);
        if (usable[i]) ++onGround;
    }
    // This test stands outside the undo rule below: no candidate left ends the probe with the
    // current heading, and a single one settles it before any filter runs.
    if (onGround == 0) return heading;
    std::int32_t chosen = onGround == 1 ? (usable[0] ? 0 : usable[1] ? 1 : usable[2] ? 2 : 3) : -1;
    // Runs a filter; undoes it when it leaves none, ends the probe when it leaves one.
    auto apply = [&](auto filter) {
        // Once a way is chosen the later filters do nothing, so their order is their priority. A
        // filter that does run starts with at least two usable ways.
        if (chosen >= 0) return;
        bool before[4];
        for (std::uint32_t i = 0; i < 4; ++i) before[i] = usable[i];
        filter();
        std::int32_t left = 0, last = -1;
        for (std::int32_t i = 0; i < 4; ++i) {
            if (usable[i]) {
                ++left;
                last = i;
            }
        }
        if (left == 0) {
            for (std::uint32_t i = 0; i < 4; ++i) usable[i] = before[i];
        } else if (left == 1) {
            chosen = last;
        }
    };
    apply([&] {
        if (noForward != 0) usable[0] = false;
        if (noBack != 0) usable[3] = false;
        if (noSides != 0) usable[1] = usable[2] = false;
    });
    apply([&] {
        if (world == nullptr) return;
        // Negative values become 0 before the cast, as a negative float has no defined unsigned
        // value. Cells are 250 wide: 1499 falls in cell 5, 1500 in cell 6.
        const auto cellOf = [](float v) { return static_cast<std::uint32_t>(v < 0.0f ? 0.0f : v) / 250u; };
        const std::uint32_t u = ProbeArea(*world, p);
        for (std::uint32_t i = 0; i < 4; ++i) {
            if (!usable[i]) continue;
            const Vector4& c = candidates[i];
            const std::uint32_t px = cellOf(p.x), pz = cellOf(p.z), cx = cellOf(c.x), cz = cellOf(c.z);
            // Subtracts the smaller cell from the larger, because an unsigned difference below 0
            // would wrap to a huge number.
            const bool near = (px > cx ? px - cx : cx - px) <= 1 && (pz > cz ? pz - cz : cz - pz) <= 1;
            // Far cells would take a cell-path test between the two cells, which the AI's
            // navigation keeps inside its route search and offers as no test of its own:
            // a far candidate is not reached.
            if (!near || !services.CanPassStageCells(px, pz, cx, cz) || services.GetAreaCellValue(c.x, c.z) >= 30000.0f) continue;
            const std::uint32_t z = ProbeArea(*world, c);
            const S_BATTLE_AREA* from = world->GetArea(u);
            const S_BATTLE_AREA* to = world->GetArea(z);
            if (from == nullptr || to == nullptr) continue;
            // A step within one area needs no link; between two areas, the link's first state A
            // must be 2 or 3.
            bool linked = u == z;
            for (const S_AREA_LINK& link : from->links) {
                if (link.neighbour == z && (link.stateA[0] == 2 || link.stateA[0] == 3)) linked = true;
            }
            if (linked && KindsFit(from->kind, to->kind)) usable[i] = false;
        }
    });
    apply([&] {
        if (point == nullptr || HorizontalDistance(*point, p) <= static_cast<float>(ProbeWord(29))) return;
        std::int32_t best = -1;
        for (std::int32_t i = 0; i < 4; ++i) {
            if (usable[i] && (best < 0 || HorizontalDistance(candidates[i], *point) < HorizontalDistance(candidates[best], *point))) best = i;
        }
        // Leaves exactly one way, so a point farther off than word 29 settles the probe here. On
        // equal distances the lower index wins.
        for (std::int32_t i = 0; i < 4; ++i) usable[i] = i == best;
    });
    apply([&] {
        // Close to the goal only the way ahead stays; if an earlier filter has already dropped it,
        // none is left and this step is undone.
        if (approach != 0 && HorizontalDistance(p, q) <= static_cast<float>(ProbeWord(37))) usable[1] = usable[2] = usable[3] = false;
    });
    apply([&] {
        // Compares the bearing from the goal back to p with the current heading. With the goal
        // along +z and a heading of 90 degrees, d is 180 - 90 = 90, so the side way at 90 degrees
        // drops out.
        const float d = WrapAngle(GetBearing(q, p) - heading);
        if (d > 0.0f) usable[2] = false;
        if (d < 0.0f) usable[1] = false;
    });
    // The AI's crowd grid: only the least crowded ways stay (no AI reads 0 everywhere).
    apply([&] {
        const CAlgManager* ai = CAlgManager::GetInstance();
        std::uint32_t crowd[4];
        std::uint32_t least = 255;
        for (std::uint32_t i = 0; i < 4; ++i) {
            crowd[i] = ai != nullptr ? ai->m_pathHelper.GetDensityAt(candidates[i]) : 0u;
            // The minimum covers all four candidates, even those already dropped. If only a
            // dropped one reaches it, no usable way matches and the filter is undone.
            if (crowd[i] < least) least = crowd[i];
        }
        for (std::uint32_t i = 0; i < 4; ++i) usable[i] = usable[i] && crowd[i] == least;
    });
    // Going back is the last resort: paired with one other way it loses, while with two others
    // both remain and the current heading is kept.
    apply([&] { usable[3] = false; });
    return chosen >= 0 ? headings[chosen] : heading;
}

bool PickNavPointFacingUnit(std::uint32_t slot, float radius, Vector4* position, float* yaw, std::uint8_t* flag) {
    const CBattle* world = CBattle::GetInstance();
    const CArmy* army = world != nullptr && slot < CBattle::kArmyCount ? world->GetArmyOrNull(slot) : nullptr;
    if (army == nullptr || !army->IsActive() || army->GetNavMode() != 1) return false;
    constexpr std::uint32_t kPoints = 16;
    SNearbyAttackEntry points[kPoints];
    const std::uint32_t n = CollectNearbyAttackObjects(army->GetActorId(), points, kPoints, radius, mathconst::kPi);
    const Vector4& unit = army->GetPosition();
    float best = kNoDistance;
    std::int32_t chosen = -1;
    float chosenYaw = 0.0f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const SNearbyAttackEntry& point = points[i];
        const float direction = point.movement.x == 0.0f && point.movement.z == 0.0f
                                    ? 0.0f
                                    : std::atan2(point.movement.x, point.movement.z);
        // How far the object's direction of movement is off the line from it to the unit; 0 means
        // it heads straight at the unit.
        const float diff = WrapAngle(direction - GetBearing(point.position, unit));
        // The word is the full cone in tenths of a degree, halved for either side: 600 gives 60
        // degrees, so 30 each way, about 0.52 radians.
        const float tolerance =
            static_cast<float>(ProbeWord(point.beamSample != 0 ? 56 : 55)) / 10.0f * 0.5f * 0.017453292f;
        const float distance = HorizontalDistance(point.position, unit);
        if (std::fabs(diff) <= tolerance && distance < best) {
            best = distance;
            chosen = static_cast<std::int32_t>(i);
            chosenYaw = direction;
        }
    }
    // The three outputs are written only on success; on false the caller's values are untouched.
    if (chosen < 0) return false;
    *position = points[chosen].position;
    *yaw = chosenYaw;
    *flag = points[chosen].beamSample;
    return true;
}
