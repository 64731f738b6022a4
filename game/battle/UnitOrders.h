#pragma once
// What the battle paragraphs test of units and the orders they give them: state, area
// and cell tests of one unit, and orders for one unit, a squad or a spawn wave. An
// order reaches only a usable unit (active and free of the flags 0x6A) whose AI record
// is on; an empty squad or wave succeeds.
#include "engine/math/MathTypes.h"
#include "game/data/UnitKey.h"

#include <cstdint>

struct SCellRect {
    std::uint32_t x0 = 0, z0 = 0, x1 = 0, z1 = 0;
};

bool TestUnitState(std::uint32_t slot, std::uint32_t test);
bool TestUnitArea(std::uint32_t slot, std::uint32_t area, std::uint32_t negate);
bool TestUnitCellRect(std::uint32_t slot, const SCellRect& rect, std::uint32_t negate);

bool SetUnitAiCommand(std::uint32_t slot, std::uint32_t command);
bool OrderUnitAttack(std::uint32_t slot, std::uint32_t target, bool persistent);
bool OrderUnitMove(std::uint32_t slot, const Vector4& position, bool persistent);
bool OrderUnitHold(std::uint32_t slot, bool persistent);
bool CancelUnitOrder(std::uint32_t slot);

bool SetSquadAiCommand(std::int32_t squad, std::uint32_t command);
bool OrderSquadMove(std::int32_t squad, const Vector4& position, bool persistent);
bool OrderSquadHold(std::int32_t squad, bool persistent);
bool CancelSquadOrder(std::int32_t squad);
bool OrderWaveMove(std::int32_t wave, const Vector4& position, bool persistent);
bool OrderWaveHold(std::int32_t wave, bool persistent);
bool CancelWaveOrder(std::int32_t wave);
