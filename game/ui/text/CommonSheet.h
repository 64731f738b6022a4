#pragma once
// The common UI sheet: one texture list per language (archive file 65 + language)
// that most UI pieces are cut from, addressed by a number 0..258 through two tables of
// sprite definitions (Latin-script languages; Korean and Traditional Chinese), which
// differ only in numbers 146..241. Number 258 is the alchemist's emblem, a fixed
// 160 x 160 cell of the first texture that its windows and cards wear on their corner. Also the nine- and three-slice styles frames take
// their borders from, and the list scroll bar made of two sheet sprites.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

constexpr std::uint32_t kCommonSheetFileId = 65;
constexpr std::uint32_t kCommonSpriteCount = 259;
constexpr std::int32_t kAlchemistEmblemSprite = 258;
constexpr std::uint32_t kCommonSheetTextures = 7;
constexpr std::uint32_t kNineSliceStyles = 22;
constexpr std::uint32_t kThreeSliceStyles = 43;
// A style outside the table's run: the destination choice's name plates.
constexpr std::uint32_t kDestinationPlateStyle = 62;

// The loaded sheet, or null.
extern TextureList* CommonSheet;

// Definition `number` of the current script class's table; numbers outside 0..258 are
// a caller's mistake.
const SpriteDef& GetCommonSpriteDef(std::int32_t number);
// The common definition icon number n (0..24, the pad buttons and sticks) stands for:
// none for 21 and 22 (the decide and cancel buttons, which callers map to their button
// first) and for any number outside the map, since icon numbers come from texts.
const SpriteDef* GetCommonIconSprite(std::int32_t icon);
// The table of one script class, for the generator and tests.
const SpriteDef* CommonSpriteTable(bool latin);

// Start-up: marks the common UI resources initialised (a one-byte system-heap block)
// and loads the sheet of the text language (language 0 before the program object
// exists) when none is loaded. Again while marked: nothing.
void InitCommonUIResources();
// Shutdown: while marked, drops the sheet and the mark; unmarked, nothing (a sheet set
// by other means stays).
void TermCommonUIResources();

struct NineSliceStyle {
    float left, center, right, top, middle, bottom, scale;
};
struct ThreeSliceStyle {
    float capA, middle, capB, scale;
    std::uint32_t horizontal;
};

const NineSliceStyle& GetNineSliceStyle(std::uint32_t i);
// Styles 0..42 and kDestinationPlateStyle; any other is a caller's mistake.
const ThreeSliceStyle& GetThreeSliceStyle(std::uint32_t i);
void ApplyNineSliceStyle(CPrimStretch9& prim, std::uint32_t i, const SpriteDef& def);
void ApplyThreeSliceStyle(CPrimStretch3& prim, std::uint32_t i, const SpriteDef& def);

// The list's scroll bar: a track and a thumb, queued as one block.
struct ListScrollBar {
    CPrimStretch3 track;
    CPrimStretch3 thumb;
};
static_assert(sizeof(ListScrollBar) == 2 * sizeof(CPrimStretch3), "the bar is one block");

void SetupScrollBar(ListScrollBar& bar, const float pos[2], float length, std::uint32_t total, std::uint32_t visible,
                    float top);
