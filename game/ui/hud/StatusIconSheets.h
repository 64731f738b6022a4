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
inline bool IsMemberPictureSheetLoaded() { return FaceIconSheet != nullptr; }
inline bool IsMonsterIconSheetALoaded() { return MonsterIconSheet != nullptr; }
inline bool IsFamilyIconSheetLoaded() { return GuestIconSheet != nullptr; }

const SpriteDef* FaceIconSpriteTable();
const SpriteDef* MonsterIconSpriteTable();
const SpriteDef* GuestIconSpriteTable();

// A family's party member picture, small (cells 0..12) or large (13..25): families
// 0, 2..9, 11..13 and 43 have them; null for the others.
const SpriteDef* GetMemberPictureSmallSprite(std::int32_t familyId);
const SpriteDef* GetMemberPictureLargeSprite(std::int32_t familyId);
// A family's icon by its record's icon kind: kind 0 for a missing record or an id above
// 99; null for a negative kind or one past the sheet.
const SpriteDef* GetFamilyIconSprite(std::int32_t familyId);

void LoadMemberPictureSheet();
void ReleaseMemberPictureSheet();
// Sheet A's icon of a monster for tier 0, 1 or 2 (by its base id): null for a base id
// past the tier's table, an entry outside the sheet or another tier.
const SpriteDef* GetMonsterIconSpriteA(std::int32_t monsterId, std::int32_t tier);

void LoadMonsterIconSheetA();
void ReleaseMonsterIconSheetA();
void LoadFamilyIconSheet();
void ReleaseFamilyIconSheet();
