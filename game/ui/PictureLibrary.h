#pragma once
// The picture library: the pictures the menus and screens show beside the common UI
// sheet. The picture set is 330 slots, item i of archive container 5656 + language in
// slot i (each item a chunked-zlib texture file): title pictures 0..49, A pictures
// 50..149, B pictures 150..249, large pictures 250..299, alternate title pictures
// 300..329 (title kinds 13..36). Beside it the single-texture sheets: accessory (5651),
// guard (5652) and 120-pixel (5653) pictures, which load with the portraits. Slots are
// only ever filled when empty; a release empties its whole range, whoever filled it.
#include "game/ui/prim/Prim.h"

#include <cstdint>

struct SScenarioPicture {
    TextureHandle texture = nullptr;
    std::uint16_t width = 0, height = 0;
    // The texture's size: the picture lies in its top-left corner.
    std::uint16_t sheetWidth = 0, sheetHeight = 0;
    TextureList* list = nullptr; // owned while loaded from the archive
};
constexpr std::uint32_t kScenarioPictures = 330;
constexpr std::int32_t kPictureABase = 50, kPictureBBase = 150, kLargePictureBase = 250, kAltTitlePictureBase = 300;
constexpr std::uint32_t kLargePictures = 50;
constexpr std::uint32_t kScenarioPictureFileId = 5656;

struct SPictureSize {
    std::uint16_t width, height;
};
// The size picture `index` is drawn at (the generator paints it so): Latin-script
// languages and the others differ in the widths of the title pictures 2..49, 300..329.
SPictureSize ScenarioPictureSize(std::uint32_t index, bool latin);
// The slot title kind `kind` shows: kinds 13..36 their alternate; -1 outside 0..49.
std::int32_t TitlePictureItem(std::int32_t kind);
// The definition's pixel size from the size table of the current language and its
// sheet size the smallest power of two from 32 up that holds it; an index outside the
// set gives 16 x 16 on 32 x 32. Texture index, cell and origin are left as they are.
void SetPortraitPictureSprite(SpriteDef& def, std::uint32_t index);

// A slot filled by hand (tests): the sheet size is the picture's rounded up.
void SetScenarioPicture(std::uint32_t index, TextureHandle texture, std::uint16_t width, std::uint16_t height);
void ClearScenarioPictures();
// Null while the slot holds no texture or lies outside the 330.
const SScenarioPicture* GetScenarioPicture(std::int32_t index);
// The picture over a screen rectangle of its own size scaled by `scale`, top-left at
// (x, y); hidden while the slot is empty.
void SetScenarioPictureSprite(CPrimSprt& sprite, std::int32_t index, float x, float y, float scale,
                              std::uint8_t alpha);

// Loads the listed items of the language's container whose slots are empty; an item
// that is missing, empty, undecodable or no texture leaves its slot empty. Answers how
// many slots hold a texture afterwards among those asked for.
std::uint32_t LoadScenarioPictures(const std::int32_t* indices, std::uint32_t count);
void ReleaseScenarioPicture(std::int32_t index);

// The pictures a battle or a quest list needs: the scenario record's title picture
// and its A and B pictures, or those of the lists; a group with neither loads whole.
// Then the accessory, guard and 120-pixel sheets when absent.
void LoadPortraitPictures(std::int32_t scenarioId, const std::int32_t* listA, std::uint32_t countA,
                          const std::int32_t* listB, std::uint32_t countB);
// The three sheets and every one of the 330 slots.
void ReleasePortraitPictures();
void LoadAllTitlePictures();
void ReleaseAllTitlePictures();
void LoadLargePicture(std::int32_t n);
void ReleaseLargePictures();

// One shared definition per group, valid until the next call for the same group; null
// for an index outside the group.
const SpriteDef* GetTitlePictureSprite(std::int32_t kind);
const SpriteDef* GetPictureASprite(std::int32_t id);
const SpriteDef* GetPictureBSprite(std::int32_t id);
const SpriteDef* GetLargePictureSprite(std::int32_t n);
const SpriteDef* GetScenarioPictureASprite(std::int32_t scenarioId);
const SpriteDef* GetScenarioPictureBSprite(std::int32_t scenarioId);
TextureHandle GetTitlePictureTexture(std::int32_t kind);
TextureHandle GetPictureATexture(std::int32_t id);
TextureHandle GetPictureBTexture(std::int32_t id);
TextureHandle GetLargePictureTexture(std::int32_t n);
TextureHandle GetScenarioPictureATexture(std::int32_t scenarioId);
TextureHandle GetScenarioPictureBTexture(std::int32_t scenarioId);

// The sheets that load with the portraits.
constexpr std::uint32_t kAccessoryPictureSheetFileId = 5651, kAccessoryPictureCount = 52;
constexpr std::uint32_t kGuardPictureSheetFileId = 5652, kGuardPictureCount = 7;
constexpr std::uint32_t kSmallPictureSheetFileId = 5653, kSmallPictureCount = 68;
const SpriteDef* AccessoryPictureSpriteTable();
const SpriteDef* GuardPictureSpriteTable();
const SpriteDef* SmallPictureSpriteTable();
// The three item-picture sheets at once, accessories, guards and the 120-pixel cells,
// as the battle head-up display's set-up wants them.
void LoadItemPictureSheets();
void LoadAccessoryPictureSheet();
void ReleaseAccessoryPictureSheet();
void LoadGuardPictureSheet();
void ReleaseGuardPictureSheet();
void LoadSmallPictureSheet();
void ReleaseSmallPictureSheet();
TextureList* GetAccessoryPictureSheet();
TextureList* GetGuardPictureSheet();
TextureList* GetSmallPictureSheet();
// Cell id 0..51; the guard record's picture kind (guard ids 0..49); index 0..67.
const SpriteDef* GetAccessoryPictureSprite(std::int32_t id);
const SpriteDef* GetGuardPictureSprite(std::int32_t guardId);
const SpriteDef* GetSmallPictureSprite(std::int32_t index);
// Sheets put in by hand (tests): a null one empties its slot without releasing it.
void SetGoodsPictureSheets(TextureList* accessory, TextureList* guard, TextureList* small);

// The goods sheets one owner filled. Loading fills only the empty ones and remembers
// those; releasing drops only them, so a sheet another owner (the battle HUD) loaded
// first stays for it.
class CGoodsPictureHold {
public:
    void Load(bool accessory, bool guard, bool small);
    void Release();

private:
    bool m_accessory = false, m_guard = false, m_small = false;
};

// A goods picture over the screen rectangle at `pos` of `size`; hidden (and false)
// when the definition is null or the sheet lacks it or its texture.
bool SetGoodsPicture(CPrimSprt& sprite, const SpriteDef* def, const TextureList* sheet, PrimVec2 pos, PrimVec2 size);
