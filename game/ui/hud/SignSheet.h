#pragma once
// The message panel's large signs (results and the like): twelve pictures on the sign
// sheet (archive file 5663 + language), loaded by the HUD for the scenarios that show
// them. The sheet is a global texture list, null while not loaded.
#include "game/ui/prim/Prim.h"

#include <cstdint>

constexpr std::uint32_t kSignSheetFileId = 5663;
constexpr std::uint32_t kSignCount = 12;

extern TextureList* SignSheet;

// Sign n (0..11); n outside the table is a caller's mistake.
const SpriteDef& GetSignSprite(std::uint32_t n);
// The table whole, for the generator's check and tests.
const SpriteDef* SignSpriteTable();

void LoadSignSheet();
void ReleaseSignSheet();

// Sign n centred at x 960 with its top at y 788; in Latin-script languages a sign 96,
// 128 or 168 high sits higher, its top at 747, 731 or 711.
void LayoutSign(CPrimSprt& sprite, std::uint32_t n);
