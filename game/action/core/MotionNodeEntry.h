#pragma once
// One entry of a motion node's entry list in a unit's motion-node data: two times in
// tenths of a second, 0xFFFF meaning none.
#include <cstdint>

struct MotionNodeEntry {
    std::uint16_t startTime = 0xFFFF;
    std::uint16_t endTime = 0xFFFF;
};

// The end time in seconds; an entry without one ends at 65535.0, later than any clock
// a node reaches.
float GetMotionNodeEntryEndTime(const MotionNodeEntry& entry);
