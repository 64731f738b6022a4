#pragma once
// The menus' sheets, painted from their layouts (data/sheets/menu_parts.txt,
// letter.txt, portraits.txt, commendation_icons.txt, result.txt, signs.txt,
// accessory_pictures.txt, guard_pictures.txt, small_pictures.txt): every cell one flat
// colour of its sheet and number, the same in each language's file, so a probe of a
// drawn cell tells which cell it is. Menu parts are files 5597..5603, the letter sheet
// 5604..5610, the portraits 5647 (the speakers' cells drawn faces), the commendation icons 5648, the result sheet
// 5670..5676, the signs 5663..5669, the accessory, guard and 120-pixel pictures 5651..5653, the world-map
// sheets 5617..5623 (their four map tiles painted as the world map, WorldMapPicture.h,
// and their icons, marks and plates drawn, WorldMapArt.h)
// with their banner sheets 5624..5630 and the preview stills
// 5700..5722 and 5595 (worldmap.txt, worldmap_banner.txt, preview_still.txt), the
// commendation medals 5654..5655 (commendation_medals.txt) and the theater's movie
// thumbnails 7007 (theater_thumbnails.txt).
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;
struct SheetCell;
struct SheetLayout;

struct MenuSheetFile {
    const char* layout;
    std::uint32_t firstId;
    std::uint32_t files; // 7: one per language, 1: every language
};
inline constexpr MenuSheetFile kMenuSheetFiles[] = {{"menu_parts.txt", 5597, 7},
                                                    {"letter.txt", 5604, 7},
                                                    {"portraits.txt", 5647, 1},
                                                    {"commendation_icons.txt", 5648, 1},
                                                    {"result.txt", 5670, 7},
                                                    {"diary.txt", 177, 7},
                                                    {"signs.txt", 5663, 7},
                                                    {"accessory_pictures.txt", 5651, 1},
                                                    {"worldmap.txt", 5617, 7},
                                                    {"worldmap_banner.txt", 5624, 7},
                                                    {"preview_still.txt", 5700, 23},
                                                    {"preview_still.txt", 5595, 1},
                                                    {"commendation_medals.txt", 5654, 2},
                                                    {"guard_pictures.txt", 5652, 1},
                                                    {"small_pictures.txt", 5653, 1},
                                                    {"theater_thumbnails.txt", 7007, 1}};

// The opaque colour of cell `number` of sheet `sheet` (its index in kMenuSheetFiles).
void MenuSheetColour(std::uint32_t sheet, std::uint32_t number, std::uint8_t out[4]);
// The colour of a cell drawn as "paper": a light page that the dark texts written on
// it read against.
inline constexpr std::uint8_t kMenuSheetPaper[4] = {236, 226, 198, 255};
// The colour of a cell's words (a layout's ninth field), over its dark plate.
inline constexpr std::uint8_t kMenuSheetLettering[4] = {250, 246, 232, 255};
// A "face" cell (the portraits of the persons who speak) is drawn: hair, skin, eyes and a
// mouth over the cell's colour, which the corners keep.
inline constexpr std::uint8_t kMenuFaceSkin[4] = {236, 194, 162, 255};
inline constexpr std::uint8_t kMenuFaceEyes[4] = {36, 28, 30, 255};
inline constexpr std::uint8_t kMenuFaceMouth[4] = {152, 62, 62, 255};
// The colour texel (u, v) of a w x h face takes, or null where the cell's own shows.
const std::uint8_t* MenuFaceTexel(std::uint32_t u, std::uint32_t v, std::uint32_t w, std::uint32_t h,
                                  const std::uint8_t hair[3], const std::uint8_t cloth[3]);
// Draws that face over a cell of an RGBA8 texture `width` texels wide.
void DrawMenuFace(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell);
// A "coins" cell (the result's gold picture) is a heap of three gold coins, each a
// dark rim round a lit face with a shine, on a see-through ground.
inline constexpr std::uint8_t kMenuCoinRim[4] = {150, 102, 24, 255};
inline constexpr std::uint8_t kMenuCoinFace[4] = {232, 184, 56, 255};
inline constexpr std::uint8_t kMenuCoinShine[4] = {252, 236, 160, 255};
// The colour texel (u, v) of a w x h heap of coins takes, or null where it is see-through.
const std::uint8_t* MenuCoinTexel(std::uint32_t u, std::uint32_t v, std::uint32_t w, std::uint32_t h);
void DrawMenuCoins(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell);
// A "banner" cell (the world map's preview title banner) is a ribbon in the cell's
// colour with a light stitched line near its top and bottom, its ends folded under
// (darker) and cut in a swallowtail; clear along its top and bottom edges and in the
// notches. The texel (u, v) of a w x h banner of colour `body`:
void MenuBannerTexel(std::uint32_t u, std::uint32_t v, std::uint32_t w, std::uint32_t h, const std::uint8_t body[4],
                     std::uint8_t out[4]);
// A "scene" cell (the location previews' still) is a plain outdoor picture: a sky
// with a low sun, far hills, the ground with a track up to a stone tower right of the
// middle. The texel (u, v) of a w x h scene:
void MenuSceneTexel(std::uint32_t u, std::uint32_t v, std::uint32_t w, std::uint32_t h, std::uint8_t out[4]);
// The RGBA8 pixels of texture `index` of a layout; outside the cells transparent; a
// "paper" cell takes kMenuSheetPaper, a "dark" one its colour darkened to a quarter; a
// cell with words has them lettered over it.
// Words lettered in the language's script face (`LanguageTextTile`).
std::vector<std::uint8_t> MenuSheetPixels(const SheetLayout& layout, std::uint32_t sheet, std::uint32_t index,
                                          std::uint32_t language = 0);
// Lettering in kMenuSheetLettering centred on a cell of an RGBA8 texture `width` texels
// wide: the cell's words in the language, in its script's face, five eighths of the
// cell high; without the face the cell stays as it is.
void LetterMenuCell(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell, std::uint32_t language);
// A cell's words in a language (0..6): the words field holds the languages' words
// apart by '|', in language order; a missing or empty one reads the first.
std::string MenuCellWords(const std::string& words, std::uint32_t language);

bool WriteMenuSheets(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
