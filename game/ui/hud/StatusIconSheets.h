#pragma once
// The status panels' icon sheets beside the HUD sheets: the character faces (file 184:
// 13 small faces, then 13 large), the monster icons (5649: 57 small, 63 medium and 26
// large) and the guest icons (5646). Loaded and released with the battle HUD like the
// HUD sheets; the same for every language.
#include "game/ui/prim/Prim.h"

#include <cstdint>

constexpr std::uint32_t kFaceIconSheetFileId = 184;
constexpr std::uint32_t kFaceIconCount = 26;
constexpr std::uint32_t kMonsterIconSheetFileId = 5649;
constexpr std::uint32_t kMonsterIconCount = 146;
constexpr std::uint32_t kGuestIconSheetFileId = 5646;
constexpr std::uint32_t kGuestIconCount = 34;

extern TextureList* FaceIconSheet;
extern TextureList* MonsterIconSheet;
extern TextureList* GuestIconSheet;

const SpriteDef* FaceIconSpriteTable();
const SpriteDef* MonsterIconSpriteTable();
const SpriteDef* GuestIconSpriteTable();

void LoadFaceIconSheet();
void ReleaseFaceIconSheet();
void LoadMonsterIconSheet();
void ReleaseMonsterIconSheet();
void LoadGuestIconSheet();
void ReleaseGuestIconSheet();
