#pragma once
// The world map's sheet (archive file 5617 + language: the map picture in four tiles,
// the icons, cursor, name plates, badges, arrows, frame and boxes; one layout for every
// language) and its sprite definitions by sprite number.
#include "game/ui/prim/Prim.h"

#include <cstdint>

constexpr std::uint32_t kWorldMapSheetFileId = 5617;
constexpr std::uint32_t kWorldMapBannerFileId = 5624;
constexpr std::int32_t kWorldMapCursorSprite = 4;
constexpr std::int32_t kWorldMapArrowSprite = 27;
constexpr std::int32_t kWorldMapMarkedBadge = 40, kWorldMapKind1Badge = 41, kWorldMapKind2Badge = 42;
constexpr std::int32_t kWorldMapKind1Arrow = 43, kWorldMapNoticeSprite = 44;
// The screen frame's eight pieces, each its own cell: the corners top left, top right,
// bottom left, bottom right, then the edges top, bottom, left, right.
constexpr std::int32_t kWorldMapFrameSprites[8] = {91, 92, 93, 94, 95, 96, 97, 98};
constexpr std::int32_t kWorldMapHintBarSprite = 88, kWorldMapKind1Icon = 90;
// The hint bar's ends, in texels of its cell, which keep their size as its middle
// stretches to the bar's length.
constexpr float kWorldMapHintBarCap = 24.0f;

// The loaded sheet, or null; set by the map's picture load (or a test).
extern TextureList* WorldMapSheet;
inline bool IsWorldMapSheetLoaded() { return WorldMapSheet != nullptr; }

// Sprite n's definition; null for a number the sheet does not hold.
const SpriteDef* GetWorldMapSprite(std::int32_t n);
// Every definition with its number, for the generator's layout check.
struct SWorldMapSpriteEntry {
    std::int32_t number;
    SpriteDef def;
};
const SWorldMapSpriteEntry* WorldMapSpriteTable(std::uint32_t* count);

// Loading a loaded sheet does nothing.
void LoadWorldMapSheet(std::uint32_t language);
void ReleaseWorldMapSheet();

// The preview's banner sheet (archive file 5624 + language): the banner behind the
// location's name, its only sprite. Null while not loaded.
extern TextureList* WorldMapBannerSheet;
inline bool IsWorldMapBannerSheetLoaded() { return WorldMapBannerSheet != nullptr; }
const SpriteDef& GetWorldMapBannerSprite();
void LoadWorldMapBannerSheet(std::uint32_t language);
void ReleaseWorldMapBannerSheet();
