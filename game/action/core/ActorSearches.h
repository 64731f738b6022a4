#pragma once
// Target searches over the actor manager's update groups: hostile units in a cone with
// a near and a far zone, deflectable shots, the nearest or best-facing targets, and
// the small sorts their callers use. They only read actors and run inside the update
// passes; every search writes at most the capacity the caller gives.
#include <cstdint>

class CVeskDataBase;
struct SAttackRecordView;

struct S_VESK_SEARCH_FILTER {
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float halfAngle = 0.0f;
    std::int32_t maxCount = 0;
    // Degrees; 0 uses halfAngle for the near zone.
    float innerHalfAngle = 0.0f;
    // 0 uses maxDistance for the near zone.
    float innerMaxDistance = 0.0f;
    std::uint8_t includeLinked = 0;
};

// Whether the filter names a near zone of its own (its inner angle or distance).
inline bool HasPlanarValue(const S_VESK_SEARCH_FILTER& filter) {
    return filter.innerHalfAngle != 0.0f || filter.innerMaxDistance != 0.0f;
}

// The cone around the searcher's position and facing.
bool IsActorInCone(const CVeskDataBase* searcher, const CVeskDataBase* candidate, float minDistance,
                   float maxDistance, float halfAngle);

void FindHostileUnits(const CVeskDataBase* searcher, std::int32_t* count, CVeskDataBase** out, std::uint32_t capacity,
                      const S_VESK_SEARCH_FILTER& filter);
void FindHostileShots(const CVeskDataBase* searcher, std::int32_t* count, CVeskDataBase** out, std::uint32_t capacity,
                      const S_VESK_SEARCH_FILTER& filter);
// A negative max takes the record's own count.
void FindHostileUnitsByRecord(const CVeskDataBase* searcher, const SAttackRecordView& record, std::int32_t* count,
                              CVeskDataBase** out, std::uint32_t capacity, std::int32_t max);
void FindNearestTargets(const CVeskDataBase* searcher, std::int32_t* count, CVeskDataBase** out,
                        std::uint32_t capacity, float distance, float angle, std::int32_t n, bool units);
void FindFacingTargets(const CVeskDataBase* searcher, std::int32_t* count, CVeskDataBase** out,
                       std::uint32_t capacity, float distance, float angle, std::int32_t n, bool units);
void FindNearestTargetsSorted(const CVeskDataBase* searcher, std::int32_t* count, CVeskDataBase** out,
                              std::uint32_t capacity, float distance, float angle, std::int32_t n);

// Selection sorts: ties keep list order.
void SortByDistance(const CVeskDataBase* searcher, CVeskDataBase** actors, std::int32_t n);
void SortByLateralOffset(const CVeskDataBase* searcher, CVeskDataBase** actors, std::int32_t n);
