#pragma once
// The status panels' icon sheets beside the HUD sheets: the character faces (file 184:
// 13 small faces, then 13 large) and, later beside it, the monster and guest icons.
// Loaded and released with the battle HUD like the HUD sheets.
#include "game/ui/prim/Prim.h"

#include <cstdint>

constexpr std::uint32_t kFaceIconSheetFileId = 184;
constexpr std::uint32_t kFaceIconCount = 26;

extern TextureList* FaceIconSheet;

const SpriteDef* FaceIconSpriteTable();

void LoadFaceIconSheet();
void ReleaseFaceIconSheet();
