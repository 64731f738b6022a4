#pragma once
// The paragraph commands that change units, spawn points, spawn groups, squads and the
// units' AI records directly: activation, removal, placement, arms units, flags and
// gauges, group starts and stops, squad deployment, the AI's script values and area
// lists, the world-map camera and the situation voices' switches. Same rules as every
// command: a bad operand or a refused unit changes nothing.
#include <cstdint>

class CParagraphManager;

// True when the opcode is one of these commands (run, whatever its operands did).
bool RunParagraphUnitCommand(CParagraphManager& manager, const std::int32_t* w);
