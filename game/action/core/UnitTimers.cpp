// A unit's army timer in frames, with the group tests that make it count.
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorHandle.h"
#include "game/action/core/UnitQueries.h"

namespace {

bool UnitTimer(std::int32_t id, IActionWorld::SArmyTimer* timer) {
    const std::uint32_t slot = GetArmySlotOfUnit(id);
    return slot < kNoArmySlot && GetActionWorld().GetArmyTimer(slot, timer);
}

// The timer counts for a unit in a group that has not moved past state 1.
bool TimerGroupCounts(const IActionWorld::SArmyTimer& timer) {
    return timer.groupSlot < 64 && timer.groupState <= 1 && timer.secondGroupIndex < 64;
}

float TimerFrames(const IActionWorld::SArmyTimer& timer) {
    // NaN fails the test as a negative time does.
    return timer.set != 0 && timer.seconds >= 0.0f ? timer.seconds * 60.0f : 0.0f;
}

} // namespace

float GetUnitTimerFrames(std::int32_t id, bool checkGroup) {
    IActionWorld::SArmyTimer timer;
    if (!UnitTimer(id, &timer) || (checkGroup && !TimerGroupCounts(timer))) return -1.0f;
    return TimerFrames(timer);
}

bool IsUnitTimerZero(std::int32_t id) {
    IActionWorld::SArmyTimer timer;
    return UnitTimer(id, &timer) && TimerGroupCounts(timer) && TimerFrames(timer) == 0.0f;
}

bool IsUnitTimerRunningLong(std::int32_t id) {
    IActionWorld::SArmyTimer timer;
    if (!UnitTimer(id, &timer) || !TimerGroupCounts(timer)) return true;
    float period = 0.0f;
    if (!GetActionWorld().GetDirectorItem7Period(&period)) period = 0.0f;
    return TimerFrames(timer) > period;
}
