#pragma once
// The small arithmetic and look-ups the army AI's files share.
#include "engine/math/MathTypes.h"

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
// Yaw from a to b; 0 when they meet.
inline float YawTo(const Vector4& a, const Vector4& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return dx == 0.0f && dz == 0.0f ? 0.0f : std::atan2(dx, dz);
}
float AbsAngleDifference(float a, float b);
// Null without the manager or the battle, or for a slot of 536 or more.
CAlgArmy* ArmyAt(std::uint32_t slot);
const CArmy* UnitAt(std::uint32_t slot);

} // namespace alg
