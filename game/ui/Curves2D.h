#pragma once
// The in-game 2D layer's small stateless pieces: the popups' curves (rise, tilt, fade,
// spin), the pulsing text colour, the drain fraction of a frame step, the tests of a
// monster with a personal record and of a usable camp preset, and the label drawer.
// Times are seconds; angles radians unless stated.
#include "game/ui/prim/Prim.h"

#include <cstdint>

// White, or pulsing every 60 frames between white and 99 % of the colour the key and
// value pick (a health ratio and amount: the warning or danger colour); white at frames
// 0, 60, 120 and for a colour index past the text colour table.
Rgba8 PulseTextColour(float colourKey, std::int32_t colourValue, std::uint32_t frame);
// Not animated: 24 + 100 t from t 0 on, else -24 when negative, else 0. Animated: 24,
// or with bounce a stepped drop from 0 to 30, 35 at 0.07 s, settling to 24 from 0.11 s.
float PopupRiseOffset(bool negative, bool animated, float t, bool bounce, float u);
// -1 for no tilt; exactly 10 degrees at 0.7 s, swinging up to 25 degrees over the
// next quarter second.
float PopupTiltAngle(bool animated, float angle, float t);
std::uint8_t PopupFadeAlpha(float t);
// Degrees, 0 down to -45 over 0.2 s and back over the next 0.8 s.
float PopupSpinAngle(float t);
// 1 when n is below 1, else frame step x 0.5 / d; a d of 0 or below counts as 1.
float StepFraction(std::int32_t n, float d);
// The monster record (id under 200) exists and names a personal record that exists
// with a family id 0..99 and its personal-record byte set.
bool IsMonsterWithPersonalRecord(std::int32_t monsterId);
// Never inside a main story scenario, while background reading is cancelled, once the
// game is quitting, under battle flag 10 or while the HUD's dialog stands; otherwise
// the current camp preset is set, its id under 150, and (with needsFlag) its flag set.
bool IsCampPresetUsable(bool needsFlag);

// A label in 32 x 32 glyphs at origin + offset (null: (36, 14)), in a text colour
// (57 and above fall back to 14), 48 units further left in the Latin-script languages;
// the glyphs the text did not take are hidden.
void DrawLabelText(CPrimSprt* glyphs, std::uint32_t count, const char* text, const float origin[2], const float* offset,
                   std::int32_t colourIndex);
