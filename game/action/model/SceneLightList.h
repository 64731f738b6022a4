#pragma once
// A motion node's scene lights: what a player's scene-light node hands the view director
// every step it plays, and what the director arms when a light's trigger frame comes up.
#include <cstdint>

// A scene light of a motion: the spot light's turn (a quaternion in ten-thousandths),
// its offset from the actor or joint, the light-curve numbers of its outer and inner cone
// angles (degrees), its range ratio, falloff exponent and range, and the joint (under 1:
// the actor itself).
struct SSceneLightEntry {
    std::int16_t rotation[4] = {0, 0, 0, 10000};
    std::int16_t offset[3] = {};
    std::int16_t curves[5] = {};
    std::int8_t joint = 0;
};
struct SSceneLightItem {
    std::uint32_t triggerFrame = 0;
    const SSceneLightEntry* entry = nullptr;
};
// The node's light items from `first` on.
struct SSceneLightList {
    const SSceneLightItem* const* items = nullptr;
    std::uint32_t first = 0;
    std::uint16_t count = 0;
};
