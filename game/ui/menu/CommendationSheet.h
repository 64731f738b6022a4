#pragma once
// The commendation sheet: one 240 x 240 medal picture per trophy (trophy n in cell
// n - 1, eight to a row) and the blank medal in cell 49, on one 2048 x 2048 texture.
// Latin-script languages read file 5655, the others 5654. The counter's texture job
// loads it on the back-read thread, so the handle is swapped atomically.
#include "game/ui/prim/Prim.h"

#include <cstdint>

constexpr std::uint32_t kCommendationSheetFileId = 5654;
constexpr std::uint32_t kCommendationSheetLatinFileId = 5655;
constexpr std::uint32_t kCommendationBlankCell = 49;
constexpr std::uint32_t kCommendationCells = 50;
constexpr std::uint32_t kCommendationCellSize = 240;
constexpr std::uint32_t kCommendationCellsPerRow = 8;
constexpr std::uint32_t kCommendationSheetSize = 2048;
// Under the medals, row 7: the board's cursor frame (128 x 120) and the claim's two
// banners (168 x 72).
constexpr std::uint32_t kCommendationCursorFrameCell = 50;
constexpr std::uint32_t kCommendationBannerCells[2] = {51, 52};
constexpr std::uint32_t kCommendationExtraCells = 3;

std::uint32_t CommendationSheetFileId();
// Cell n (0..49) of the sheet; n outside that is a caller's mistake.
SpriteDef CommendationCell(std::uint32_t n);
// Cell 50, 51 or 52 of row 7.
SpriteDef CommendationExtraCell(std::uint32_t n);

// A loaded sheet is not loaded again; null while not loaded.
void LoadCommendationSheet();
void ReleaseCommendationSheet();
TextureList* GetCommendationSheet();
// A sheet made from memory put in the empty slot (the release frees it); false when a
// sheet is loaded already.
bool UseCommendationSheet(TextureList* texture);
