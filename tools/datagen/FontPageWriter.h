#pragma once
// The three font pages of the text drawer, drawn with FreeType from the system's fonts:
// file 72 the Latin page (RGBA8, 512 x 1024, the drawer's 336-entry glyph map), 73 the
// Korean and 74 the Traditional Chinese page (BC3, 4096 x 4096). White texels with the
// coverage in alpha, one empty texel around every cell and the ink inside the glyph's
// advance. The two big pages take seconds, so each page is kept in a cache folder
// under a key of the generator's version and the font files, and read back from there.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kLatinFontPageId = 72;
constexpr std::uint32_t kKoreanFontPageId = 73;
constexpr std::uint32_t kChineseFontPageId = 74;

// Draws one page (72, 73 or 74) into a texture file; false with a message when a font
// is missing, a code does not convert or a glyph is found in no font.
bool BuildFontPage(std::uint32_t id, std::vector<std::uint8_t>* file, std::string& error);
// The page from the cache folder, drawn and kept there first when missing.
bool CachedFontPage(std::uint32_t id, std::vector<std::uint8_t>* file, std::string& error);
// The cache folder: OVT_FONT_CACHE when set, else the build's own.
std::string FontPageCacheFolder();
bool WriteFontPages(EntrySink& sink);
// The Latin face's glyph of `cp` at `pixels`, its coverage centred in a w x h tile
// (alpha, rows from the top); false with a message when the face or glyph is missing.
bool LatinGlyphTile(std::uint32_t cp, std::uint32_t pixels, std::uint32_t w, std::uint32_t h,
                    std::vector<std::uint8_t>* alpha, std::string& error);

// A line of Latin text (UTF-8) set on one baseline with the Latin face at `pixels`,
// its ink centred in a w x h tile (alpha, rows from the top), cut at the tile's edge;
// false with a message when the face or a glyph is missing.
bool LatinTextTile(const char* utf8, std::uint32_t pixels, std::uint32_t w, std::uint32_t h,
                   std::vector<std::uint8_t>* alpha, std::string& error);
// The same in the face of the language's script: the Korean (4) and Traditional Chinese
// (6) faces of the CJK collection, which hold the Latin letters too; the Latin face
// for every other language.
bool LanguageTextTile(std::uint32_t language, const char* utf8, std::uint32_t pixels, std::uint32_t w, std::uint32_t h,
                      std::vector<std::uint8_t>* alpha, std::string& error);

} // namespace datagen
