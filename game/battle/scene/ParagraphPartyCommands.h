#pragma once
// The paragraph commands on unit types and the player's party: the types' flags and
// marks, the side's marked units, monsters joining the allies and the protagonists'
// gauge. A bad operand or a refused unit changes nothing.
#include "game/data/UnitKey.h"

#include <cstdint>

class CParagraphManager;

// True when the opcode is one of these commands (run, whatever its operands did).
bool RunParagraphPartyCommand(CParagraphManager& manager, const std::int32_t* w);
// The key of a five-digit unit code the battle knows, else the none key.
CUnitKey DecodeCommandUnitKey(std::int32_t code);
