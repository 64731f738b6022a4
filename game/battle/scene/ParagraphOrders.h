#pragma once
// The paragraph commands that steer units' AI: patterns, move, hold, attack and cancel
// orders for one unit, a squad or a spawn group, through the battle world's orders.
#include <cstdint>

// True when the opcode is one of these commands (run, whatever its operands did).
bool RunParagraphOrder(const std::int32_t* w);
