#pragma once
// What the adventure diary hands its flow: the menu choice, the slot (0..10), the flow
// it asks for and the hand-over flag. The flow owns it; the diary's frame and panels
// fill it through a pointer.
#include <cstdint>

struct DiaryFrameResult {
    std::int32_t menuChoice = -1;
    // 0..10; 11 or more (and -1) none.
    std::int32_t slot = -1;
    // 4 story mode; 6 or more (and -1) none.
    std::int32_t requestedFlow = -1;
    // Set when the player starts over in the chosen slot.
    std::uint8_t handOver = 0;
};
