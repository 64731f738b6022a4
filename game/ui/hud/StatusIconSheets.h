#pragma once
// The status panels' icon sheets beside the HUD sheets: the party member pictures
// (file 184: 13 small, then 13 large, on three textures), the monster icons (5649: 57
// small, 63 medium and 26 large) and the family icons (5646, on two textures). Loaded and released with the battle HUD like the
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
// Sheet A's icon of a monster for tier 0, 1 or 2 (by its base id): null for a base id
// past the tier's table, an entry outside the sheet or another tier.
const SpriteDef* GetMonsterIconSpriteA(std::int32_t monsterId, std::int32_t tier);

void LoadMonsterIconSheetA();
void ReleaseMonsterIconSheetA();
void LoadGuestIconSheet();
void ReleaseGuestIconSheet();
