#pragma once
// The UI's colours by number: the text palette (57 entries) the text drawer's colour
// codes index, and the UI palette (88 entries) of windows, gauges, fades and HUD
// pieces, both stored gamma-expanded like every primitive colour. Indices are compared
// unsigned: anything outside a palette, negative ones too, gives opaque black. Three
// rules turn a value and its fraction of the maximum into a status colour index.
#include "game/ui/prim/Prim.h"

#include <cstdint>

constexpr std::uint32_t kTextPaletteSize = 57;
constexpr std::uint32_t kUIPaletteSize = 88;

const Rgba8& GetTextColor(std::uint32_t index);
const Rgba8& GetUIColor(std::uint32_t index);

std::int32_t GetHpTextColor(float ratio, std::int32_t value);
std::int32_t GetGaugeColor(float ratio, std::int32_t value);
std::int32_t GetSlotAlertColor(float ratio, std::int32_t value);
// The thresholds of game parameter block 3, clamped: fractions to 0..1, values to
// 0..999999 (all 0 while the block is missing).
void GetGaugeThresholds(float* danger, float* healthy, std::int32_t* dangerValue, std::int32_t* healthyValue);
