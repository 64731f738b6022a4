#pragma once
// The battle HUD's sheets: the gauge sheet (files 5631..5637) and the HUD sheet
// (5638..5644) per language, the allied monsters' icons (5650) and the status panels'
// faces (184), monster icons (5649) and guest icons (5646), painted from their layouts
// (data/sheets/hud_gauge.txt, hud.txt, ally_icons.txt, faces.txt, monster_icons.txt,
// guest_icons.txt) as the common sheet is,
// with the digit strips drawn from the Latin font and the gauge mask's alpha ramp.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;
struct SheetLayout;

constexpr std::uint32_t kHudGaugeSheetFirstId = 5631;
constexpr std::uint32_t kHudSheetFirstId = 5638;
constexpr std::uint32_t kAllyIconSheetId = 5650;
constexpr std::uint32_t kFaceIconSheetId = 184;
constexpr std::uint32_t kMonsterIconSheetId = 5649;
constexpr std::uint32_t kGuestIconSheetId = 5646;

// The RGBA8 pixels of texture `index` of a HUD layout, with the HUD's own art; false
// with the reason when a glyph cannot be drawn.
bool HudSheetPixels(const SheetLayout& layout, std::uint32_t index, std::vector<std::uint8_t>* pixels,
                    std::string& error);
// The texture file of a HUD layout.
bool HudSheetFile(const SheetLayout& layout, bool srgb, std::vector<std::uint8_t>* file, std::string& error);

bool WriteHudSheets(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
