#pragma once
// The two sheets the battle head-up display draws from beside the common sheet: the
// gauge sheet (archive file 5631 + language: gauges, frames, digit strips, pointers,
// bubbles; one table for every language) and the HUD sheet (5638 + language: plates,
// icons, labels, large effect sprites; a table per script class). Also the allied
// monsters' icon table (file 5650) and the two full-screen targets the banner pattern is
// drawn into, which exist only while the HUD sheet is loaded.
#include "game/ui/prim/Prim.h"

#include <cstdint>

namespace fzgl {
class CDX11Texture;
}

constexpr std::uint32_t kHudGaugeSheetFileId = 5631;
constexpr std::uint32_t kHudSheetFileId = 5638;
constexpr std::uint32_t kAllyIconSheetFileId = 5650;
constexpr std::uint32_t kHudGaugeSpriteCount = 31;
constexpr std::uint32_t kHudSpriteCount = 179;
constexpr std::uint32_t kAllyIconCount = 70;

// The loaded sheets, or null. Written only while the battle HUD starts or ends.
extern TextureList* HudGaugeSheet;
extern TextureList* HudSheet;
extern TextureList* AllyMonsterIconSheet;
inline bool IsHudGaugeSheetLoaded() { return HudGaugeSheet != nullptr; }
inline bool IsHudSheetLoaded() { return HudSheet != nullptr; }
inline bool IsMonsterIconSheetBLoaded() { return AllyMonsterIconSheet != nullptr; }
extern fzgl::CDX11Texture* BannerPatternTexture;
extern fzgl::CDX11Texture* BannerPatternSurface;

// Gauge-sheet definitions are addressed by index directly.
const SpriteDef& HudGaugeSpriteDef(std::uint32_t index);
// Definition `index` (0..178) of the current script class's HUD table.
const SpriteDef& GetHudSheetSprite(std::int32_t index);
// The tables themselves, for the generator's check and tests.
const SpriteDef* HudGaugeSpriteTable();
const SpriteDef* HudSpriteTable(bool latin);
const SpriteDef* AllyIconSpriteTable();

// Loading a loaded sheet does nothing: a language change shows only after a release.
// The language is the text language while the program object exists, else English.
void LoadHudGaugeSheet();
void ReleaseHudGaugeSheet();
void LoadHudSheet();
void ReleaseHudSheet();
// The icon sheet is the same for every language.
// Sheet B's icon of a monster (by its base id), or null.
const SpriteDef* GetMonsterIconSpriteB(std::int32_t monsterId);
void LoadMonsterIconSheetB();
void ReleaseMonsterIconSheetB();

// A HUD-sheet sprite at its definition's size times `scale`, centred on a point; shown.
void SetHudSpriteCentred(CPrimSprt& sprite, std::int32_t def, PrimVec2 centre, float scale);

// The unit-mark frame of a size class (0 small, 1 medium, 2 large; others small).
std::uint32_t SelectUnitFrameSprite(std::uint32_t sizeClass, bool emphasised);

// The targets at the Resolution setting's size; nothing while the HUD sheet is absent
// or the targets exist.
void CreateBannerPatternTargets();
void ReleaseBannerPatternTargets();
