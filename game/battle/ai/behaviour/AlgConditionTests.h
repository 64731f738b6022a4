#pragma once
// The larger tests several condition codes share: whether the target can be attacked
// from here, facing cones, the approach point, standing heights, healing needs and the
// strength balance against the foes.
#include <cstdint>

class CAlgArmy;

// Distance band to the reference point, facing sector (0 front quarter, 1 rear quarter,
// 2 either flank, 3 none, 4 and 5 one flank, anything else the front half), height for
// free movers, then the admission, permission, side and crowding rules. A crowding
// refusal sets the army's danger flag.
bool TestTargetReach(CAlgArmy& army, float minDistance, float maxDistance, std::int32_t sector, float heightLimit,
                     bool groundHeight, bool skipPermission);
bool IsTargetInCone(const CAlgArmy& army, float offset, float halfWidth);
bool IsWithinApproachTolerance(const CAlgArmy& army, float fraction);
float GetApproachPointDistance(const CAlgArmy& army);
bool GetStandingLevels(CAlgArmy& army, std::int32_t* own, std::int32_t* target);
bool NeedsSupport(CAlgArmy& army, bool requireCheck2, bool targetMode);
// Own strength below percent of the foes' total (64-bit arithmetic; a percent of 0 is
// false). The total is kept per unit slot and AI update stamp.
bool IsWeakerThanFoes(CAlgArmy& army, std::uint16_t percent);
// The slot the reach and cone tests aim at: the group leader's target for a led member,
// else the army's own.
std::uint32_t GetReachTargetSlot(const CAlgArmy& army);
