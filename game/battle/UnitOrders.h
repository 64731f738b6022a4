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
// The command of the unit type's AI record.
bool SetUnitAiCommandFromType(std::uint32_t slot);
// The unit of the other side of the key nearest by route (on the player's ground) and
// then by distance; false when none.
bool OrderUnitAttackNearest(std::uint32_t slot, const CUnitKey& key, bool persistent);
bool OrderUnitAttack(std::uint32_t slot, std::uint32_t target, bool persistent);
bool OrderUnitMove(std::uint32_t slot, const Vector4& position, bool persistent);
bool OrderUnitHold(std::uint32_t slot, bool persistent);
bool OrderUnitMoveFacing(std::uint32_t slot, const Vector4& position, float facing, bool persistent);
bool CancelUnitOrder(std::uint32_t slot);

bool SetSquadAiCommand(std::int32_t squad, std::uint32_t command);
bool SetSquadAiCommandFromType(std::int32_t squad);
bool OrderSquadAttackNearest(std::int32_t squad, const CUnitKey& key, bool persistent);
bool OrderSquadMove(std::int32_t squad, const Vector4& position, bool persistent);
bool OrderSquadHold(std::int32_t squad, bool persistent);
bool CancelSquadOrder(std::int32_t squad);
bool OrderWaveAttackNearest(std::int32_t wave, const CUnitKey& key, bool persistent);
bool OrderWaveMove(std::int32_t wave, const Vector4& position, bool persistent);
bool OrderWaveHold(std::int32_t wave, bool persistent);
bool CancelWaveOrder(std::int32_t wave);
