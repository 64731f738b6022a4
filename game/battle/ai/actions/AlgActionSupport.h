#pragma once
// What the action handlers share: the command's parameters, the reference point the
// facing and approach commands aim at, the move and facing requests made with the
// army as the manager's movement context, and the leader target's checks.
#include "engine/math/MathTypes.h"
#include "game/battle/ai/actions/AlgActionTables.h"

#include <cstdint>

class CAlgArmy;
class CArmy;

namespace algact {

inline constexpr float kDegree = 0.017453292f;
inline constexpr float kPi = 3.1415927f;
inline constexpr std::uint32_t kNoSlot = 536;
inline constexpr std::uint32_t kNoArea = 160;

// Word i of the command: 0 the code, 1..5 the parameters (unsigned 16 bits).
std::uint16_t Param(const SAlgCommandCall& call, std::uint32_t i);
// A byte parameter is the low byte of its word.
inline std::uint8_t ParamByte(const SAlgCommandCall& call, std::uint32_t i) {
    return static_cast<std::uint8_t>(Param(call, i) & 0xFFu);
}
float Wrap(float angle);
// The point at the angle and distance from the centre, at the centre's height.
Vector4 PointOnCircleXZ(const Vector4& centre, float angle, float radius);
// The leader's command position while the chain commands, else the order position
// while an order stands, else where the army is.
Vector4 GetReferencePoint(const CAlgArmy& army);
// The manager's movement context holds the army for the one call.
void RequestMoveFor(CAlgArmy& army, const Vector4& goal, std::uint32_t goalArea, float reach, bool mayReplan,
                    std::int32_t heightOffset);
void RequestFacingFor(CAlgArmy& army, float angle, bool clearForced, std::int32_t heightOffset);
// The unit's movement motion value handed with movement requests.
std::int32_t GetMoveMotion(const CAlgArmy& army);
// The lone party member's attacker count against AI word 96.
bool IsPartyMemberCrowded();
// The unit's newest active condition of type 18 names its taunter when exactly one is
// found and its source unit is active; 536 otherwise.
std::uint32_t FindTaunter(std::uint32_t slot);
// The area the battle's field cell under the point names (160 none).
std::uint32_t GetCellAreaAt(const Vector4& position);
// The slots of the group within the radius, at most 536 (0 without a battle).
std::uint32_t CollectNear(std::uint32_t group, const Vector4& position, float radius, std::uint32_t* out);
inline float SquaredXZ(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
// The unit's movement value in whole units a frame, at least 1.
std::int32_t MoveUnitsPerFrame(const CAlgArmy& army);
// The unit group of the other side (1 for side 0, else 0) and of the own side.
std::uint32_t OtherSideGroup(const CArmy& unit);

} // namespace algact
