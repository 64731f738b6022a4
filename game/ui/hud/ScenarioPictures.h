#pragma once
// The scenario pictures the HUD shows (titles, subtitles, help pictures, location name
// plates): 330 slots, picture i of archive container 5656 + language in slot i, each a
// texture with its picture size once loaded. Slots 0..49 hold the scenarios' name
// pictures, 50 + t title t, 150 + u subtitle u, 250 + p help picture p, 300..329 the
// location name plates. Also the three scenario sheets (files 5651..5653) that load and
// go with the portraits.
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
constexpr std::int32_t kTitlePictureBase = 50, kSubtitlePictureBase = 150, kHelpPictureBase = 250,
                       kLocationPlateBase = 300;
constexpr std::uint32_t kHelpPictures = 50;
constexpr std::uint32_t kScenarioPictureFileId = 5656;
constexpr std::uint32_t kScenarioSheetFileId = 5651, kScenarioSheets = 3;

struct SPictureSize {
    std::uint16_t width, height;
};
// The size picture `index` is drawn at (the generator paints it so): Latin-script
// languages and the others differ in the widths of the lettered pictures.
SPictureSize ScenarioPictureSize(std::uint32_t index, bool latin);
// The definition's size from the size table of the current language and its sheet size
// the smallest power of two from 32 up that holds it; nothing for an index of 330 up.
void SetNameTextureSprite(SpriteDef& def, std::uint32_t index);

// A slot filled by hand (tests): the sheet size is the picture's rounded up.
void SetScenarioPicture(std::uint32_t index, TextureHandle texture, std::uint16_t width, std::uint16_t height);
void ClearScenarioPictures();
// Null while the slot holds no texture or lies outside the 330.
const SScenarioPicture* GetScenarioPicture(std::int32_t index);
// The picture over a screen rectangle of its own size scaled by `scale`, top-left at
// (x, y); hidden while the slot is empty.
void SetScenarioPictureSprite(CPrimSprt& sprite, std::int32_t index, float x, float y, float scale,
                              std::uint8_t alpha);

// Loads the listed pictures of the language's container that are not loaded yet; an
// entry that is missing, empty or no texture leaves its slot empty. Answers how many
// slots hold a texture afterwards among those asked for.
std::uint32_t LoadScenarioPictures(const std::int32_t* indices, std::uint32_t count);
void ReleaseScenarioPicture(std::int32_t index);

// The pictures a scenario shows: its title and subtitle pictures, and those the battle
// paragraphs' title and subtitle lists name; then the scenario sheets.
void LoadScenarioPortraits(std::int32_t scenarioId, const std::int32_t* titleIds, std::uint32_t titleCount,
                           const std::int32_t* subtitleIds, std::uint32_t subtitleCount);
// Sheets 5651..5653 and all 330 slots.
void ReleaseScenarioPortraits();
// The loaded scenario sheet k (0..2), or null.
TextureList* GetScenarioSheet(std::uint32_t k);
