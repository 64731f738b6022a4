#pragma once
// How a command-bar entry moves and glows: its health pulse, lift, tilt, vanishing
// alpha and hop, as functions of the bar's timers (the system menus' slot helpers, which
// the HUD's slot widgets draw with).
#include "game/ui/prim/Prim.h"

#include <cstdint>

// White, or pulsing every 60 frames between white and 99 % of the warning or danger
// colour of the entry's health.
Rgba8 SlotPulseColour(float healthRatio, std::int32_t health, std::uint32_t frame);
float SlotLiftOffset(bool raised, bool arriving, float leaveProgress, bool bounce, float arrivalTimer);
// Radians, or -1 for no tilt.
float SlotTiltAngle(bool arriving, float leaveProgress, float arrivalTimer);
std::uint8_t SlotVanishAlpha(float t);
float SlotHopOffset(float t);
