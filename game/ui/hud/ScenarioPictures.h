#pragma once
// The scenario pictures the HUD shows (titles, subtitles, help pictures, location name
// plates): 330 slots, each a texture with its picture size once loaded.
#include "game/ui/prim/Prim.h"

#include <cstdint>

struct SScenarioPicture {
    TextureHandle texture = nullptr;
    std::uint16_t width = 0, height = 0;
};
constexpr std::uint32_t kScenarioPictures = 330;
constexpr std::int32_t kTitlePictureBase = 50, kSubtitlePictureBase = 150;

void SetScenarioPicture(std::uint32_t index, TextureHandle texture, std::uint16_t width, std::uint16_t height);
void ClearScenarioPictures();
// Null while the slot holds no texture or lies outside the 330.
const SScenarioPicture* GetScenarioPicture(std::int32_t index);
