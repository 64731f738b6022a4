/*
 * Passes a valid resolution setting through as an index and replaces others, negatives included,
 * with FindBestResolutionIndex's answer.
 */
#include "game/ui/flow/ListSortOrders.h"

#include "source/system/DeviceSetupDisplay.h"
#include "source/system/Settings.h"

std::uint32_t ResolutionSettingToIndex(std::int32_t setting) {
    if (setting >= 0 && setting < static_cast<std::int32_t>(kResolutionCount)) return static_cast<std::uint32_t>(setting);
    return FindBestResolutionIndex();
}
