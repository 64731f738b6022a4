#pragma once
// The operand conventions every event-script command shares, and the installers of the
// two command groups and of the completion tests into the interpreter's tables.
#include "engine/math/MathTypes.h"
#include "game/battle/scene/EventManagers.h"
#include "game/data/EventCommand.h"

#include <cstdint>

namespace eventscript {

inline std::int32_t Arg(const EventCommand& c, std::uint32_t i) { return static_cast<std::int32_t>(c.operands[i]); }
inline std::uint32_t UArg(const EventCommand& c, std::uint32_t i) { return c.operands[i]; }
inline bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }
inline float FloatArg(const EventCommand& c, std::uint32_t i) { return static_cast<float>(Arg(c, i)); }
// Eighths of a turn, wrapped into -pi..pi.
float Direction(std::int32_t eighths);
// -1 means 0, otherwise the low byte.
inline std::uint8_t OptionByte(std::int32_t value) { return value == -1 ? 0 : static_cast<std::uint8_t>(value & 0xFF); }
// -1 means the given default, otherwise the low byte.
inline std::uint8_t FlagByte(std::int32_t value, std::uint8_t whenNone) {
    return value == -1 ? whenNone : static_cast<std::uint8_t>(value & 0xFF);
}
// Selector 1 is colour preset 11, anything else preset 10.
inline std::int32_t FadePreset(std::int32_t selector) { return selector == 1 ? 11 : 10; }
// Stores a spawned slot in a register (0..15) and a named-unit entry (0..99); an index
// outside its range stores nothing.
void StoreSpawnedSlot(CGossipEventMgr& mgr, std::uint32_t slot, std::int32_t reg, std::int32_t named);
// The unit's position as a point, or false without a unit.
bool UnitPoint(const CArmy* unit, Vector4* out);
// Whether a unit is active and its life allows it to act (alive).
bool IsStandingUnit(const CArmy* unit);
// Halt flag 0x2000 set or cleared; nothing without a unit.
void SetHalted(CArmy* unit, bool halted);
// Units on side 0 or 1 within the radius (x, z) of the centre: the actor-less ones get
// their actors; or every one is hidden, the centre unit shown again when asked.
void CreateActorsNear(CGossipEventMgr& mgr, const Vector4& centre, std::int32_t radius);
void HideNear(CGossipEventMgr& mgr, const Vector4& centre, std::int32_t radius, CArmy* centreUnit, bool showCentre);

} // namespace eventscript

void InstallEventCommandsI(EventScriptHandler* table);
void InstallEventCommandsII(EventScriptHandler* table);
void InstallEventScriptTests(EventScriptTest* table);
