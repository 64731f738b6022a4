#pragma once
// Small routines of the render unit other parts call: the nested frame-step hold the
// motion camera keeps, the row count of a shader parameter type, and the placement
// kind of a shadow coordinator.
#include <cstdint>

// The hold word: the nesting count in bits 0-3 and the frame step saved by the first
// push in bits 4-31. A push sets the frame step; the pop that ends the outermost hold
// (or any pop with `immediate`) puts the saved step back and clears the word. Fifteen
// holds at most: a sixteenth would wrap the count to 0 and the next push would save
// the held step over the real one, so it is refused (false, nothing changed).
bool PushFrameStep(std::uint32_t* holder, std::uint32_t step);
void PopFrameStep(std::uint32_t* holder, bool immediate);
inline std::uint32_t GetFrameStepHolds(std::uint32_t holder) { return holder & 0xFu; }

// Rows of four 32-bit values a parameter of the type code takes: 1, 2, 3 or 4; 0 for
// a code that is not a vector or matrix type.
std::uint32_t GetShaderParamRowCount(std::uint32_t typeCode);

// 0 and 1 stay, 2 gives 0, 3 gives 1, anything else 0.
std::uint32_t ToCoordinatorKind(std::uint32_t kind);
