#pragma once
// What every row plate and board shares: the plate's origin (its line's position plus
// the owner's offset), the comparison colour of a stat and a game text by row.
#include "game/ui/list/ListLine.h"
#include "game/ui/window/TextSteps.h"

#include <cstdint>

struct PlateOrigin {
    float x, y;
};
inline PlateOrigin OriginOf(const CListLinePlate& plate) {
    return {plate.position[0] + plate.offset[0], plate.position[1] + plate.offset[1]};
}

// The new value's text colour against the current one: 29 higher, 30 lower, 14 equal.
inline std::int32_t ComparisonColour(std::int32_t current, std::int32_t next) {
    return next > current ? 29 : next < current ? 30 : 14;
}

// A family id names a character when it is 0..99 as an unsigned value (-1 is none).
inline bool IsCharacterId(std::uint32_t familyId) { return familyId <= 99; }

// The second 32-bit word of a row's value record: the id it names.
std::uint32_t SecondWord(const void* data);

STextStyle PlateStyle(float w, float h, std::int32_t colour, std::uint32_t align = 0, std::int32_t outlineMode = -1);

// A number right-aligned at x with its one-glyph unit (game text `unitRow`) after it,
// the number 20 x 32 and the unit 24 x 24; a colour of -1 is 14.
void PlateNumberWithUnit(CPrimSprt* glyphs, std::uint32_t slots, std::int32_t value, CPrimSprt& unit,
                         std::uint32_t unitRow, float x, float y, std::int32_t colour, bool noOutline);
// The result rows' plus sign (text 2872) one digit left of a gain of d digits ending
// at x, 20 x 32 in colour 47 without outline.
void PlatePlusSign(CPrimSprt& plus, float x, float y, std::uint32_t d);
