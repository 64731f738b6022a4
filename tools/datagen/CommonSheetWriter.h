#pragma once
// The common UI sheet of every language (archive files 65..71): seven RGBA8 textures
// painted from the sheet layout (data/sheets/common.txt), the Latin-script languages
// with the Latin cells, Korean and Traditional Chinese with their own cells 146..241
// on a wider language texture.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kCommonSheetFirstId = 65;
constexpr std::uint32_t kCommonSheetLanguages = 7;

struct SheetCell {
    std::uint32_t number, texture, x, y, w, h;
    std::string art;
    std::string words; // lettering written over the art, empty for none
};
struct SheetLayout {
    std::uint32_t width[7] = {}, height[7] = {};
    std::vector<SheetCell> cells; // in file order
};

// The layout one script class sees (asian: Korean and Traditional Chinese); false with
// the reason when the file is unreadable or a cell lies outside its texture.
bool ReadSheetLayout(const std::string& path, bool asian, SheetLayout* layout, std::string& error);
// The RGBA8 pixels of texture `index` of a layout, rows from the top; a cell with words
// has them lettered over its art in the language (0..6).
std::vector<std::uint8_t> CommonSheetPixels(const SheetLayout& layout, std::uint32_t index, std::uint32_t language = 0);
// The texture file of a layout: seven textures, every cell painted inside its rectangle.
// The textures carry the sRGB bit: their colours are authored, and the game draws
// into sRGB targets.
std::vector<std::uint8_t> CommonSheetFile(const SheetLayout& layout, bool srgb = true, std::uint32_t language = 0);

// The texture file of a layout's textures (as many as it sizes) from given pixels.
std::vector<std::uint8_t> SheetFileOf(const SheetLayout& layout, std::vector<std::uint8_t>* pixels, bool srgb);

bool WriteCommonSheets(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
