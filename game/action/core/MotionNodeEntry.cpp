/*
 * Converts stored tenths to seconds, so 25 gives 2.5, while 0xFFFF skips the division that would
 * give 6553.5.
 */
#include "game/action/core/MotionNodeEntry.h"

float GetMotionNodeEntryEndTime(const MotionNodeEntry& entry) {
    if (entry.endTime == 0xFFFF) return 65535.0f;
    return static_cast<float>(entry.endTime) / 10.0f;
}
