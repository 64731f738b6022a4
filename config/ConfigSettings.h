#pragma once
// The tool's side of the settings the game reads at start: the very store, names,
// ranges and defaults of source/system, used value by value. Nothing is cached: each
// value goes to and from the store at once.
#include "source/system/Settings.h"

#include <cstdint>

// Sends the settings code's log lines nowhere (opening the log would truncate the
// game's own) and tells it the primary screen's size, which decides the default
// resolution. Before the first read.
void PrepareToolSettings();

// 0 when the game runs in the compatibility layer, 1 when not (a missing value is
// created empty); writing 0 turns it on, anything else off.
std::uint32_t ReadWin7CompatMode();
void WriteWin7CompatMode(std::uint32_t value);

// True while a window of the game's class exists.
bool IsGameRunning();

// The nine quality values of the graphics page, in its order.
constexpr std::uint32_t kQualityValueCount = 9;
extern const SettingId kQualityValues[kQualityValueCount];
// Presets 0-2 set the nine values; 3 (custom) leaves them.
void ApplyQualityPreset(std::uint32_t preset, std::uint32_t values[kQualityValueCount]);
