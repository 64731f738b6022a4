#pragma once
// The small arithmetic and look-ups the army AI's files share.
#include "engine/math/MathTypes.h"
#include "game/battle/FieldQueries.h"

#include <cmath>
#include <cstdint>

class CAlgArmy;
class CArmy;

namespace alg {

constexpr std::uint64_t Bit(std::uint32_t n) { return 1ull << n; }
// AI parameter word n in tenths or hundredths.
float Word10(std::uint32_t word);
float Word100(std::uint32_t word);

inline float HorizontalDistance(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
// The field's own angle helpers serve the AI too.
using ::AbsAngleDifference;
using ::GetYawTo;
// On an unusable area a mover takes the nearest ground it may stand on (or the nearest
// area centre) and the area there; elsewhere nothing changes.
void SnapToStandableGround(Vector4* position, std::uint32_t* area);
// Null without the manager or the battle, or for a slot of 536 or more.
CAlgArmy* ArmyAt(std::uint32_t slot);
const CArmy* UnitAt(std::uint32_t slot);

} // namespace alg
