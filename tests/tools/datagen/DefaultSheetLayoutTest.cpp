// The generator's sheet layouts: every cell of every layout file is inside its texture
// and not empty; the picture sheets follow their given geometry exactly; the picture
// set holds 330 chunked-zlib textures of its groups' sizes for each script.
#include "game/main/ChunkedZlib.h"
#include "game/main/PackedContainer.h"
#include "tests/game/main/ArchiveFixture.h"
#include "game/ui/menu/ProtagonistCards.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/datagen/ScenarioPictureWriter.h"
#include "tools/datagen/TextSetWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

datagen::SheetLayout Layout(const std::string& name, bool asian = false) {
    datagen::SheetLayout layout;
    std::string error;
    EXPECT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/" + name, asian, &layout, error))
        << name << ": " << error;
    return layout;
}

// The first `channels` bytes of the texel at (fu, fv) of a cell, each a fraction of its size,
// in texture 0 of the layout's painted pixels.
std::vector<std::uint8_t> CellTexel(const datagen::SheetLayout& layout, const std::vector<std::uint8_t>& pixels,
                                    const datagen::SheetCell& cell, float fu, float fv, std::size_t channels) {
    const std::uint32_t u = static_cast<std::uint32_t>(fu * static_cast<float>(cell.w));
    const std::uint32_t v = static_cast<std::uint32_t>(fv * static_cast<float>(cell.h));
    const std::uint8_t* p = &pixels[(std::size_t{cell.y + v} * layout.width[cell.texture] + cell.x + u) * 4];
    return std::vector<std::uint8_t>(p, p + channels);
}

TEST(DefaultSheetLayouts, EveryCellIsInsideItsTextureAndNotEmpty) {
    std::uint32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(OVT_DATAGEN_SOURCES) + "/sheets")) {
        const std::string name = entry.path().filename().string();
        for (bool asian : {false, true}) {
            const datagen::SheetLayout layout = Layout(name, asian);
            EXPECT_FALSE(layout.cells.empty()) << name;
            for (const datagen::SheetCell& c : layout.cells) {
                SCOPED_TRACE(name + " cell " + std::to_string(c.number));
                ASSERT_LT(c.texture, 7u);
                EXPECT_GT(c.w, 0u);
                EXPECT_GT(c.h, 0u);
                EXPECT_LE(c.x + c.w, layout.width[c.texture]);
                EXPECT_LE(c.y + c.h, layout.height[c.texture]);
            }
        }
        ++files;
    }
    EXPECT_GE(files, 20u);
}

// The cursors drawn over what they pick, painted as their rim alone so what is under
// them shows: the name keyboard's cell cursor (common sprite 142: a plate there hid the
// letter), and the highlight frame (65) queued over the action type's cards, the world
// map's and alchemy lists' cursor rows and the diary slot (a filled light frame hid the
// card's title and description).
TEST(DefaultSheetLayouts, TheCursorsDrawnOverWhatTheyPickAreRimsThatShowIt) {
    const datagen::SheetLayout layout = Layout("common.txt");
    for (const std::uint32_t number : {142u, 65u}) {
        SCOPED_TRACE("common sprite " + std::to_string(number));
        const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(),
                                       [&](const datagen::SheetCell& c) { return c.number == number; });
        ASSERT_NE(cell, layout.cells.end());
        const std::vector<std::uint8_t> pixels = datagen::CommonSheetPixels(layout, cell->texture);
        const std::uint32_t width = layout.width[cell->texture];
        const auto alpha = [&](std::uint32_t u, std::uint32_t v) {
            return pixels[(std::size_t{cell->y + v} * width + cell->x + u) * 4 + 3];
        };
        EXPECT_EQ(alpha(cell->w / 2, cell->h / 2), 0) << "the middle";
        EXPECT_EQ(alpha(cell->w / 4, cell->h / 2), 0) << "inside the rim";
        EXPECT_EQ(alpha(2, cell->h / 2), 255) << "the rim";
        EXPECT_EQ(alpha(cell->w / 2, cell->h - 3), 255) << "the rim";
    }
}

// The lists' prompt cursor (common sprites 146..152, the seven frames of its animation,
// drawn with the cell's right edge on the list frame's left edge): an arrow pointing
// right, its tip near that edge but clear of it, its ink within the cell's right 30 per cent
// (a ring over the whole cell read as a loading spinner and, on the diary's settings
// pages, covered the diary menu's words left of the settings frame); one shape in every
// frame, so it never reaches further left while it plays, and frames that differ, so the
// animation shows, coming back to rest.
TEST(DefaultSheetLayouts, TheListsPromptCursorIsAnArrowPointingRightInEveryFrame) {
    for (const bool asian : {false, true}) {
        const datagen::SheetLayout layout = Layout("common.txt", asian);
        std::vector<std::vector<std::uint8_t>> frames, shapes;
        for (std::uint32_t number = 146; number <= 152; ++number) {
            SCOPED_TRACE(std::string(asian ? "wide" : "Latin") + " sprite " + std::to_string(number));
            const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(),
                                           [&](const datagen::SheetCell& c) { return c.number == number; });
            ASSERT_NE(cell, layout.cells.end());
            const std::vector<std::uint8_t> pixels = datagen::CommonSheetPixels(layout, cell->texture);
            const auto at = [&](std::uint32_t u, std::uint32_t v) {
                return &pixels[(std::size_t{cell->y + v} * layout.width[cell->texture] + cell->x + u) * 4];
            };
            // The painted extent per column; the whole cell's texels and its alpha alone.
            std::uint32_t left = cell->w, right = 0, tipRows = 0, baseRows = 0;
            std::vector<std::uint8_t> texels, shape;
            for (std::uint32_t u = 0; u < cell->w; ++u) {
                std::uint32_t rows = 0;
                for (std::uint32_t v = 0; v < cell->h; ++v) {
                    const std::uint8_t* p = at(u, v);
                    texels.insert(texels.end(), p, p + 4);
                    shape.push_back(p[3]);
                    if (p[3] == 0) continue;
                    ++rows;
                    left = std::min(left, u);
                    right = std::max(right, u);
                }
                if (rows != 0 && u == right) tipRows = rows;
                if (rows != 0 && u == left) baseRows = rows;
            }
            ASSERT_LT(left, right) << "painted";
            EXPECT_GE(left * 10, cell->w * 7) << "the arrow keeps to the cell's right 30 per cent";
            EXPECT_LE(right + 3, cell->w) << "the tip stands clear of the frame's edge";
            EXPECT_GE(right + 6, cell->w) << "the tip points at the row";
            EXPECT_LT(tipRows * 4, baseRows) << "narrow at the tip, broad at the back: pointing right";
            frames.push_back(std::move(texels));
            shapes.push_back(std::move(shape));
        }
        ASSERT_EQ(frames.size(), 7u);
        for (std::size_t f = 1; f < 7; ++f) EXPECT_EQ(shapes[f], shapes[0]) << "frame " << f << " keeps the shape";
        EXPECT_NE(frames[0], frames[3]) << "the animation shows";
        EXPECT_EQ(frames[0], frames[6]) << "it comes back to rest";
    }
}

// The lists' row box and cursor highlight (common sprite 10, nine-sliced over the row by
// style 7: rows 12, 8, 12 texels kept at their size): painted as an arrow, the slices cut it
// into an uneven lower edge, and a row taller than the plate over it (the action type's
// 184-unit rows under 180-unit cards) showed a strip of it below the card. Its six outer
// texel rows are clear, top and bottom (the four units and the texels the filter blends in
// next to them); its body under the row's light words (224) still
// lets them read with the highlight added over it at its brightest (alpha 128).
TEST(DefaultSheetLayouts, TheListRowBoxKeepsInsideItsRowAndLetsItsWordsRead) {
    const datagen::SheetLayout layout = Layout("common.txt");
    const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(),
                                   [](const datagen::SheetCell& c) { return c.number == 10; });
    ASSERT_NE(cell, layout.cells.end());
    const std::vector<std::uint8_t> pixels = datagen::CommonSheetPixels(layout, cell->texture);
    const auto texel = [&](std::uint32_t u, std::uint32_t v) {
        return &pixels[(std::size_t{cell->y + v} * layout.width[cell->texture] + cell->x + u) * 4];
    };
    for (std::uint32_t u = 0; u < cell->w; ++u) {
        for (std::uint32_t v : {0u, 1u, 2u, 3u, 4u, 5u, cell->h - 6, cell->h - 5, cell->h - 4, cell->h - 3, cell->h - 2,
                                cell->h - 1})
            EXPECT_EQ(texel(u, v)[3], 0) << "texel " << u << ", " << v;
        EXPECT_EQ(texel(u, cell->h / 2)[3], u < 2 || u + 2 >= cell->w ? 0 : 255) << "column " << u;
    }
    const auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const std::uint8_t* body = texel(cell->w / 2, cell->h / 2);
    double lit[3];
    for (int i = 0; i < 3; ++i) lit[i] = std::min(255.0, body[i] * (1.0 + 128.0 / 255.0));
    const double plate = 0.2126 * linear(lit[0]) + 0.7152 * linear(lit[1]) + 0.0722 * linear(lit[2]);
    const double words = linear(224);
    EXPECT_GE((words + 0.05) / (plate + 0.05), 4.5);
}

// The figures' strip (common sprite 72: the level on the HUD and the menu cards, the
// collection's percentages, the bag's counts) and the level label (71) are white glyphs
// on clear texels that the screens tint: painted as plates, every figure drew as a block
// of bars in its colour and the label as an empty box. Each digit cell is its digit in
// the Latin face (the multiplication sign and the per-cent sign in cells 11 and 12).
TEST(DefaultSheetLayouts, TheFiguresStripAndTheLevelLabelAreTheirGlyphsAlone) {
    const datagen::SheetLayout layout = Layout("common.txt");
    const auto find = [&](std::uint32_t number) {
        return std::find_if(layout.cells.begin(), layout.cells.end(),
                            [&](const datagen::SheetCell& c) { return c.number == number; });
    };
    const auto strip = find(72), label = find(71);
    ASSERT_NE(strip, layout.cells.end());
    ASSERT_NE(label, layout.cells.end());
    ASSERT_EQ(strip->texture, 0u);
    ASSERT_EQ(label->texture, 0u);
    const std::vector<std::uint8_t> pixels = datagen::CommonSheetPixels(layout, 0);
    const std::uint32_t width = layout.width[0];
    const auto alpha = [&](std::uint32_t x, std::uint32_t y) { return pixels[(std::size_t{y} * width + x) * 4 + 3]; };
    struct Glyph {
        std::uint32_t cell, cp, pixels;
    } const glyphs[] = {{0, '0', 30}, {1, '1', 30}, {5, '5', 30}, {9, '9', 30}, {11, 0xD7, 26}, {12, '%', 26}};
    for (const Glyph& g : glyphs) {
        std::vector<std::uint8_t> tile;
        std::string error;
        ASSERT_TRUE(datagen::LatinGlyphTile(g.cp, g.pixels, 36, 40, &tile, error)) << error;
        std::uint32_t differing = 0, inked = 0;
        for (std::uint32_t v = 0; v < 40; ++v) {
            for (std::uint32_t u = 0; u < 36; ++u) {
                const bool on = alpha(strip->x + 36 * g.cell + u, strip->y + v) > 128;
                differing += on != (tile[std::size_t{v} * 36 + u] > 128);
                inked += on;
            }
        }
        EXPECT_GT(inked, 20u) << "cell " << g.cell;
        EXPECT_EQ(differing, 0u) << "cell " << g.cell;
    }
    std::uint32_t labelInk = 0;
    for (std::uint32_t v = 0; v < label->h; ++v)
        for (std::uint32_t u = 0; u < label->w; ++u) labelInk += alpha(label->x + u, label->y + v) > 128;
    EXPECT_GT(labelInk, 40u) << "the label's letters";
    EXPECT_LT(labelInk, label->w * label->h / 3) << "a plate under the letters";
    EXPECT_EQ(alpha(label->x + 1, label->y + 1), 0) << "the label's corner";
}

// The talk boxes' name plate (common sprite 56, three-slice style 0 along x): the name
// is written over the left cap and on into the stretched middle, so every row of the cap
// carries the same colour as the middle there. Painted as a framed box, the cap's body
// showed as a square against the border columns the middle stretched.
TEST(DefaultSheetLayouts, TheNamePlatesCapIsTheBodyItsMiddleStretches) {
    const datagen::SheetLayout layout = Layout("common.txt");
    const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(),
                                   [](const datagen::SheetCell& c) { return c.number == 56; });
    ASSERT_NE(cell, layout.cells.end());
    const ThreeSliceStyle& style = GetThreeSliceStyle(0);
    ASSERT_EQ(style.horizontal, 1u);
    ASSERT_EQ(static_cast<std::uint32_t>(style.capA + style.middle + style.capB), cell->w);
    const std::vector<std::uint8_t> pixels = datagen::CommonSheetPixels(layout, cell->texture);
    const auto texel = [&](std::uint32_t u, std::uint32_t v) {
        const std::uint8_t* p = &pixels[(std::size_t{cell->y + v} * layout.width[cell->texture] + cell->x + u) * 4];
        return std::vector<std::uint8_t>(p, p + 4);
    };
    const std::uint32_t underName = 40, middle = static_cast<std::uint32_t>(style.capA + style.middle / 2);
    for (std::uint32_t v = 1; v + 1 < cell->h; ++v) {
        SCOPED_TRACE("row " + std::to_string(v));
        EXPECT_EQ(texel(underName, v), texel(middle, v));
        EXPECT_EQ(texel(middle, v)[3], 255);
    }
}

// The boxes the menus write their light words on (text colour 14, (224, 224, 224), over a
// dark outline): the lists' plain box (40: the diary's main menu, the collection, the
// count and summary panels), the title bars (41), the box of the diary's controls help
// and of the pause pages' notes (42), the rows of the diary's slot list and the alchemy
// lists (9), the talk box, the battle's notice box and the monster memo card (43, whose
// words are colour 1, (200, 200, 200), or 14), the panels' heading bars (57), the panels
// and cards of the alchemy, world and party screens (63) and the menus' title boxes (144,
// alone on its own small texture); the lists' help board under the settings (5, colour
// 36, (208, 220, 160)); the HUD's headline strip across the battle and the town event
// (gauge sheet 15, colour 14); the diary's continue-type panel and its lettered labels
// (diary sheet 11, 13, 14, lettered in (250, 246, 232)). In the cells' own light hues
// (9 salmon, 57 light pink, 40 lavender, 43 violet, 5 and the diary's magenta, the strip's
// salmon) the box left the words a faint rim.
TEST(DefaultSheetLayouts, TheBoxesUnderLightWordsLetThemRead) {
    const auto luminance = [](double r, double g, double b) {
        const auto linear = [](double c) {
            c /= 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    // The contrast of words of luminance `words` on the middle of a cell, painted by the
    // sheet's own painter; 4.5 to 1 is what body text on a screen asks.
    const auto contrast = [&](const std::string& sheet, std::uint32_t number, double words) {
        const datagen::SheetLayout layout = Layout(sheet);
        const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(),
                                       [&](const datagen::SheetCell& c) { return c.number == number; });
        if (cell == layout.cells.end()) return 0.0;
        const std::vector<std::uint8_t> pixels = sheet == "diary.txt"
                                                     ? datagen::MenuSheetPixels(layout, 5, cell->texture)
                                                     : datagen::CommonSheetPixels(layout, cell->texture);
        // A lettered label's ground: its top row, clear of the words.
        const std::vector<std::uint8_t> body = CellTexel(layout, pixels, *cell, 0.5f, cell->words.empty() ? 0.5f : 0.02f, 3);
        const double plate = luminance(body[0], body[1], body[2]);
        return (std::max(words, plate) + 0.05) / (std::min(words, plate) + 0.05);
    };
    const struct {
        const char* sheet;
        std::uint32_t number;
        double words;
    } boxes[] = {
        {"common.txt", 9, luminance(224, 224, 224)},     {"common.txt", 40, luminance(224, 224, 224)},
        {"common.txt", 41, luminance(224, 224, 224)},    {"common.txt", 42, luminance(224, 224, 224)},
        {"common.txt", 57, luminance(224, 224, 224)},    {"common.txt", 63, luminance(224, 224, 224)},
        {"common.txt", 144, luminance(224, 224, 224)},   {"common.txt", 43, luminance(200, 200, 200)},
        {"common.txt", 5, luminance(208, 220, 160)},     {"hud_gauge.txt", 15, luminance(224, 224, 224)},
        {"diary.txt", 11, luminance(250, 246, 232)},     {"diary.txt", 13, luminance(250, 246, 232)},
        {"diary.txt", 14, luminance(250, 246, 232)},
        // The box that carries dark words (text colour 0, (8, 8, 8), and 39, (64, 48, 12)):
        // the name keyboard's frames (45).
        {"common.txt", 45, luminance(64, 48, 12)},
    };
    for (const auto& box : boxes)
        EXPECT_GE(contrast(box.sheet, box.number, box.words), 4.5) << box.sheet << " sprite " << box.number;
}

// The action types' title plates (common sprites 237..240) carry their names, lettered
// in each language's own words and script (a plain strip reads as nothing), and the
// words stand whole on the plate: the lettering is centred and cut at the cell's
// edge, so words too long for it would run into both ends.
TEST(DefaultSheetLayouts, TheActionTypesTitlePlatesAreLetteredInEachLanguage) {
    const auto lettered = [](const datagen::SheetLayout& layout, std::uint32_t number, std::uint32_t language,
                             std::vector<std::uint8_t>* cellTexels) {
        const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(),
                                       [&](const datagen::SheetCell& c) { return c.number == number; });
        if (cell == layout.cells.end()) return 0u;
        const std::vector<std::uint8_t> pixels = datagen::CommonSheetPixels(layout, cell->texture, language);
        std::uint32_t light = 0;
        cellTexels->clear();
        for (std::uint32_t v = 0; v < cell->h; ++v) {
            for (std::uint32_t u = 0; u < cell->w; ++u) {
                const std::uint8_t* p = &pixels[(std::size_t{cell->y + v} * layout.width[cell->texture] + cell->x + u) * 4];
                cellTexels->insert(cellTexels->end(), p, p + 4);
                light += p[3] == 255 && p[0] > 200 && p[1] > 200 && p[2] > 180 ? 1u : 0u;
            }
        }
        return light;
    };
    // The columns of the words' ink, as the sheet letters them.
    const auto inkColumns = [](const datagen::SheetLayout& layout, std::uint32_t number, std::uint32_t language,
                               std::uint32_t* first, std::uint32_t* last) {
        const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(),
                                       [&](const datagen::SheetCell& c) { return c.number == number; });
        ASSERT_NE(cell, layout.cells.end());
        std::vector<std::uint8_t> alpha;
        std::string error;
        ASSERT_TRUE(datagen::LanguageTextTile(language, datagen::MenuCellWords(cell->words, language).c_str(),
                                              cell->h * 5 / 8, cell->w, cell->h, &alpha, error))
            << error;
        *first = cell->w, *last = 0;
        for (std::uint32_t v = 0; v < cell->h; ++v)
            for (std::uint32_t u = 0; u < cell->w; ++u)
                if (alpha[std::size_t{v} * cell->w + u] > 32) *first = std::min(*first, u), *last = std::max(*last, u);
    };
    const datagen::SheetLayout latin = Layout("common.txt"), asian = Layout("common.txt", true);
    const char* const names[7] = {"English", "French", "German", "Italian", "Korean", "Spanish", "Traditional Chinese"};
    for (std::uint32_t number = 237; number <= 240; ++number) {
        SCOPED_TRACE("common sprite " + std::to_string(number));
        std::vector<std::uint8_t> texels[7];
        for (std::uint32_t language = 0; language < 7; ++language) {
            SCOPED_TRACE(names[language]);
            const bool wide = language == 4 || language == 6;
            const datagen::SheetLayout& layout = wide ? asian : latin;
            EXPECT_GT(lettered(layout, number, language, &texels[language]), 200u);
            std::uint32_t first = 0, last = 0;
            inkColumns(layout, number, language, &first, &last);
            // Clear of the plate's rim (its border is 8 texels) at both ends.
            EXPECT_GE(first, 10u);
            EXPECT_LE(last, 240u - 11u);
            for (std::uint32_t other = 0; other < language; ++other) {
                const bool otherWide = other == 4 || other == 6;
                if (otherWide != wide) continue;
                EXPECT_NE(texels[language], texels[other]) << "its own words, not " << names[other] << "'s";
            }
        }
    }
}

// The portraits of the persons who speak (the twins' portrait kinds 0 and 1 and the
// guide's 2, from the actor table) are drawn faces, not flat squares: skin at the
// middle, dark eyes either side above it, hair above the forehead, and the cell's own
// colour in the corners, which the menus' probes read.
TEST(DefaultSheetLayouts, TheSpeakersPortraitsAreDrawnFaces) {
    const datagen::SheetLayout layout = Layout("portraits.txt");
    const std::vector<std::uint8_t> pixels = datagen::MenuSheetPixels(layout, 2, 0);
    for (std::uint32_t number : {0u, 1u, 2u}) {
        SCOPED_TRACE("portrait " + std::to_string(number));
        const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(),
                                       [&](const datagen::SheetCell& c) { return c.number == number; });
        ASSERT_NE(cell, layout.cells.end());
        const auto rgb = [&](float fu, float fv) { return CellTexel(layout, pixels, *cell, fu, fv, 3); };
        std::uint8_t own[4];
        datagen::MenuSheetColour(2, number, own);
        const std::vector<std::uint8_t> skin(datagen::kMenuFaceSkin, datagen::kMenuFaceSkin + 3);
        const std::vector<std::uint8_t> eyes(datagen::kMenuFaceEyes, datagen::kMenuFaceEyes + 3);
        EXPECT_EQ(rgb(0.02f, 0.02f), std::vector<std::uint8_t>(own, own + 3)) << "the corner";
        EXPECT_EQ(rgb(0.5f, 0.6f), skin) << "the cheeks";
        EXPECT_EQ(rgb(0.4f, 0.49f), eyes) << "the left eye";
        EXPECT_EQ(rgb(0.6f, 0.49f), eyes) << "the right eye";
        EXPECT_NE(rgb(0.5f, 0.3f), skin) << "the hair";
        EXPECT_NE(rgb(0.5f, 0.3f), std::vector<std::uint8_t>(own, own + 3)) << "the hair";
    }
}

// The result's gold picture (result sheet cell 1) is a heap of gold coins on a
// see-through ground, not a flat square of the cell's colour: the page's paper shows
// at its corners, each coin a dark rim round a gold face.
TEST(DefaultSheetLayouts, TheResultsGoldPictureIsAHeapOfCoins) {
    const datagen::SheetLayout layout = Layout("result.txt");
    const std::vector<std::uint8_t> pixels = datagen::MenuSheetPixels(layout, 4, 0);
    const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(), [](const datagen::SheetCell& c) { return c.number == 1; });
    ASSERT_NE(cell, layout.cells.end());
    const auto rgba = [&](float fu, float fv) { return CellTexel(layout, pixels, *cell, fu, fv, 4); };
    const std::vector<std::uint8_t> face(datagen::kMenuCoinFace, datagen::kMenuCoinFace + 4);
    const std::vector<std::uint8_t> rim(datagen::kMenuCoinRim, datagen::kMenuCoinRim + 4);
    for (const auto& corner : {std::pair{0.02f, 0.02f}, std::pair{0.97f, 0.02f}, std::pair{0.02f, 0.97f}, std::pair{0.97f, 0.97f}})
        EXPECT_EQ(rgba(corner.first, corner.second)[3], 0u) << "see-through at " << corner.first << ", " << corner.second;
    EXPECT_EQ(rgba(0.46f, 0.7f), face) << "the front coin's face";
    EXPECT_EQ(rgba(0.46f, 0.9f), rim) << "the front coin's rim";
    EXPECT_EQ(rgba(0.72f, 0.36f), face) << "the coin behind, on the right";
    std::uint32_t gold = 0;
    for (std::uint32_t v = 0; v < cell->h; ++v)
        for (std::uint32_t u = 0; u < cell->w; ++u)
            gold += rgba((static_cast<float>(u) + 0.5f) / static_cast<float>(cell->w), (static_cast<float>(v) + 0.5f) / static_cast<float>(cell->h)) == face ? 1u : 0u;
    EXPECT_GT(gold, cell->w * cell->h / 4) << "a heap, not a dot";
}

// The world map's battle list stretches a battle's kind sprite (common 73..76) over the
// row's first 60 units and sets the name from the 48th: each is a small emblem in the
// cell's left part, clear right of 0.8 of its width (a filled square there hid the
// name's first letter) and round its edges, opaque at its own middle; the four kinds
// differ in shape. The gold and medal pictures (156, 189) are round things on clear
// corners, the coin gold.
TEST(DefaultSheetLayouts, TheBattleKindsEmblemsStandLeftOfTheNameAndTheCoinIsACoin) {
    for (const bool asian : {false, true}) {
        const datagen::SheetLayout layout = Layout("common.txt", asian);
        const auto cellOf = [&](std::uint32_t number) {
            return std::find_if(layout.cells.begin(), layout.cells.end(),
                                [&](const datagen::SheetCell& c) { return c.number == number; });
        };
        std::vector<std::vector<std::uint8_t>> shapes;
        for (std::uint32_t number = 73; number <= 76; ++number) {
            SCOPED_TRACE("common sprite " + std::to_string(number));
            const auto cell = cellOf(number);
            ASSERT_NE(cell, layout.cells.end());
            const std::vector<std::uint8_t> pixels = datagen::CommonSheetPixels(layout, cell->texture);
            const auto alpha = [&](std::uint32_t u, std::uint32_t v) {
                return pixels[(std::size_t{cell->y + v} * layout.width[cell->texture] + cell->x + u) * 4 + 3];
            };
            std::uint32_t inkRight = 0, inkTop = cell->h, inkBottom = 0, ink = 0;
            for (std::uint32_t v = 0; v < cell->h; ++v) {
                for (std::uint32_t u = 0; u < cell->w; ++u) {
                    if (alpha(u, v) == 0) continue;
                    ++ink;
                    inkRight = std::max(inkRight, u);
                    inkTop = std::min(inkTop, v);
                    inkBottom = std::max(inkBottom, v);
                }
            }
            EXPECT_LT(inkRight * 10, cell->w * 8) << "clear right of 0.8 of the cell";
            EXPECT_GT(inkTop, 0u);
            EXPECT_LT(inkBottom + 1, cell->h);
            EXPECT_GT(ink, cell->w * cell->h / 10) << "an emblem, not a speck";
            EXPECT_EQ(alpha(cell->w * 38 / 100, cell->h * 42 / 100), 255) << "its middle";
            // Its shape on a 24 x 24 grid of the cell, for the kinds to be told apart.
            std::vector<std::uint8_t> shape;
            for (std::uint32_t gv = 0; gv < 24; ++gv)
                for (std::uint32_t gu = 0; gu < 24; ++gu)
                    shape.push_back(alpha((gu * 2 + 1) * cell->w / 48, (gv * 2 + 1) * cell->h / 48) != 0);
            for (const auto& other : shapes) EXPECT_NE(shape, other) << "a shape of its own";
            shapes.push_back(shape);
        }
        for (const std::uint32_t number : {156u, 189u}) {
            SCOPED_TRACE("common sprite " + std::to_string(number));
            const auto cell = cellOf(number);
            ASSERT_NE(cell, layout.cells.end());
            const std::vector<std::uint8_t> pixels = datagen::CommonSheetPixels(layout, cell->texture);
            const auto rgba = [&](float fu, float fv) { return CellTexel(layout, pixels, *cell, fu, fv, 4); };
            for (const auto& corner : {std::pair{0.03f, 0.03f}, std::pair{0.96f, 0.03f}, std::pair{0.03f, 0.96f}, std::pair{0.96f, 0.96f}})
                EXPECT_EQ(rgba(corner.first, corner.second)[3], 0u) << corner.first << ", " << corner.second;
            const std::vector<std::uint8_t> middle = rgba(0.5f, number == 156 ? 0.4f : 0.62f);
            EXPECT_EQ(middle[3], 255u);
            if (number == 156) {
                EXPECT_TRUE(middle[0] > middle[1] && middle[1] > middle[2] + 60) << "gold";
            }
        }
    }
}

// The preview title's banner is a ribbon in the sheet cell's colour with clear notches
// at its ends and a clear band along its edges; the preview still is a picture, not one
// flat colour: a sky above, the ground below, something standing between them.
TEST(DefaultSheetLayouts, ThePreviewBannerIsARibbonAndItsStillAScene) {
    const std::uint8_t body[4] = {16, 16, 144, 255};
    std::uint8_t t[4];
    datagen::MenuBannerTexel(480, 30, 960, 120, body, t);
    EXPECT_EQ(std::vector<std::uint8_t>(t, t + 4), std::vector<std::uint8_t>(body, body + 4)) << "the ribbon";
    for (const auto& clear : {std::pair{2u, 60u}, std::pair{957u, 60u}, std::pair{480u, 1u}, std::pair{480u, 118u}}) {
        datagen::MenuBannerTexel(clear.first, clear.second, 960, 120, body, t);
        EXPECT_EQ(t[3], 0u) << clear.first << ", " << clear.second;
    }
    datagen::MenuBannerTexel(4, 10, 960, 120, body, t);
    EXPECT_EQ(t[3], 255u) << "the end's tail above its notch";
    EXPECT_LT(t[2], body[2]) << "the folded end darker";

    std::uint8_t sky[4], ground[4];
    datagen::MenuSceneTexel(100, 20, 480, 270, sky);
    datagen::MenuSceneTexel(100, 260, 480, 270, ground);
    EXPECT_GT(sky[2], sky[1]) << "blue above";
    EXPECT_GT(ground[1], ground[2] + 20) << "green below";
    std::vector<std::uint32_t> colours;
    for (std::uint32_t v = 0; v < 270; v += 6) {
        for (std::uint32_t u = 0; u < 480; u += 6) {
            datagen::MenuSceneTexel(u, v, 480, 270, t);
            EXPECT_EQ(t[3], 255u);
            const std::uint32_t c = t[0] << 16 | t[1] << 8 | t[2];
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
        }
    }
    EXPECT_GT(colours.size(), 20u);
}

// Plates light words are written on are dark under them: the guide bars (common sprite
// 8, whatever slices of it a bar stretches) under text colour 14, the title bars (7)
// under 25, the talk boxes' name plates (56) under the names' 14, and the twins' cards in either shade under their names' colours. Light
// words on the light plates hardly read.
TEST(DefaultSheetLayouts, PlatesUnderLightWordsAreDarkUnderThem) {
    struct Case {
        const char* what;
        std::uint32_t sprite;
        std::uint32_t textColour;
        std::uint8_t shade; // the tint the plate is drawn with
    };
    const Case cases[] = {
        {"guide bar", 8, 14, 255},
        {"title bar", 7, 25, 255},
        {"talk name plate", 56, 14, 255},
        {"chosen twin's card", CProtagonistCard::kSprite, CProtagonistCard::kTextColour[1], CProtagonistCard::kShade[1]},
        {"other twin's card", CProtagonistCard::kSprite, CProtagonistCard::kTextColour[0], CProtagonistCard::kShade[0]},
    };
    const datagen::SheetLayout layout = Layout("common.txt");
    // Relative luminance: the text colour is stored linear, the texels as painted (sRGB).
    const auto decode = [](double c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(),
                                       [&](const datagen::SheetCell& s) { return s.number == c.sprite; });
        ASSERT_NE(cell, layout.cells.end());
        const std::vector<std::uint8_t> pixels = datagen::CommonSheetPixels(layout, cell->texture);
        const Rgba8& words = GetTextColor(c.textColour);
        const double text = 0.2126 * words.r / 255.0 + 0.7152 * words.g / 255.0 + 0.0722 * words.b / 255.0;
        const double tint = c.shade / 255.0;
        std::uint32_t painted = 0;
        double worst = 100.0;
        for (std::uint32_t v = 1; v + 1 < cell->h; ++v) {
            for (std::uint32_t u = 1; u + 1 < cell->w; ++u) {
                const std::uint8_t* p = &pixels[(std::size_t{cell->y + v} * layout.width[cell->texture] + cell->x + u) * 4];
                if (p[3] == 0) continue;
                ++painted;
                const double plate =
                    0.2126 * decode(p[0] * tint) + 0.7152 * decode(p[1] * tint) + 0.0722 * decode(p[2] * tint);
                worst = std::min(worst, (text + 0.05) / (plate + 0.05));
            }
        }
        EXPECT_GT(painted, (cell->w - 2) * (cell->h - 2) / 2);
        EXPECT_GE(worst, 4.5) << "the light words' contrast against the plate";
    }
}

// The letter sheet's paper (cell 0) is light under the dark words written on it: the
// letters' text (colour 50) and the quest detail's heading (44, dark red), its name (50)
// and its description (15).
TEST(DefaultSheetLayouts, TheLetterPaperIsLightUnderItsDarkWords) {
    const datagen::SheetLayout layout = Layout("letter.txt");
    const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(),
                                   [](const datagen::SheetCell& s) { return s.number == 0; });
    ASSERT_NE(cell, layout.cells.end());
    const std::vector<std::uint8_t> pixels = datagen::MenuSheetPixels(layout, 1, cell->texture);
    const std::uint8_t* p = &pixels[(std::size_t{cell->y + cell->h / 2} * layout.width[cell->texture] + cell->x +
                                     cell->w / 2) * 4];
    const auto decode = [](double c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double paper = 0.2126 * decode(p[0]) + 0.7152 * decode(p[1]) + 0.0722 * decode(p[2]);
    for (const std::int32_t colour : {50, 44, 15}) {
        const Rgba8& words = GetTextColor(colour);
        const double text = 0.2126 * words.r / 255.0 + 0.7152 * words.g / 255.0 + 0.0722 * words.b / 255.0;
        EXPECT_GE((paper + 0.05) / (text + 0.05), 4.5) << "text colour " << colour << " against the paper";
    }
}

// The result pages' headers (cells 2..5) name their page: light words over the plate,
// not a plate alone, in the words of the file's language (Korean and Traditional
// Chinese in their own script, not the English words).
TEST(DefaultSheetLayouts, TheResultPageHeadersAreLetteredWithTheirPagesNamesInEachLanguage) {
    const datagen::SheetLayout layout = Layout("result.txt");
    std::uint32_t english[6] = {};
    for (const std::uint32_t language : {0u, 4u, 6u}) {
        SCOPED_TRACE(language);
        const std::vector<std::uint8_t> pixels = datagen::MenuSheetPixels(layout, 4, 0, language);
        std::uint32_t previous = 0;
        for (std::uint32_t number = 2; number <= 5; ++number) {
            const auto cell = std::find_if(layout.cells.begin(), layout.cells.end(),
                                           [&](const datagen::SheetCell& c) { return c.number == number; });
            ASSERT_NE(cell, layout.cells.end());
            const std::string words = datagen::MenuCellWords(cell->words, language);
            EXPECT_FALSE(words.empty()) << number;
            std::uint32_t light = 0;
            for (std::uint32_t v = 0; v < cell->h; ++v) {
                for (std::uint32_t u = 0; u < cell->w; ++u) {
                    const std::uint8_t* p = &pixels[(std::size_t{cell->y + v} * layout.width[0] + cell->x + u) * 4];
                    if (p[0] > 200 && p[1] > 200) ++light;
                }
            }
            EXPECT_GT(light, 150u) << "header " << number << " (" << words << ")";
            EXPECT_LT(light, cell->w * cell->h / 3) << number;
            EXPECT_NE(light, previous) << "each page its own words";
            previous = light;
            if (language == 0) english[number] = light;
            else EXPECT_NE(light, english[number]) << "header " << number << " kept the English words";
        }
    }
}

// The words field holds the languages' words apart by '|'; a missing or empty one
// reads the first.
TEST(DefaultSheetLayouts, ACellsWordsInALanguage) {
    struct Case {
        const char* words;
        std::uint32_t language;
        const char* expected;
    };
    for (const Case& c : {Case{"Gold", 4, "Gold"}, Case{"Gold||||G4||G6", 0, "Gold"}, Case{"Gold||||G4||G6", 4, "G4"},
                          Case{"Gold||||G4||G6", 6, "G6"}, Case{"Gold||||G4||G6", 1, "Gold"},
                          Case{"Gold||||G4", 6, "Gold"}, Case{"", 3, ""}}) {
        EXPECT_EQ(datagen::MenuCellWords(c.words, c.language), c.expected) << c.words << " " << c.language;
    }
}

struct Rect {
    std::uint32_t texture, x, y, w, h;
};

// Cells row by row from each texture's top-left corner: `perTexture` to a texture.
std::vector<Rect> Grid(std::uint32_t count, std::uint32_t side, const std::vector<std::uint32_t>& texWidths,
                       std::uint32_t perTexture) {
    std::vector<Rect> cells;
    for (std::uint32_t c = 0; c < count; ++c) {
        const std::uint32_t t = c / perTexture, k = c % perTexture, perRow = texWidths[t] / side;
        cells.push_back({t, k % perRow * side, k / perRow * side, side, side});
    }
    return cells;
}

void ExpectExact(const char* name, const std::vector<Rect>& want,
                 const std::vector<std::pair<std::uint32_t, std::uint32_t>>& textures) {
    SCOPED_TRACE(name);
    const datagen::SheetLayout layout = Layout(name);
    for (std::uint32_t t = 0; t < 7; ++t) {
        EXPECT_EQ(layout.width[t], t < textures.size() ? textures[t].first : 0u) << "texture " << t;
        EXPECT_EQ(layout.height[t], t < textures.size() ? textures[t].second : 0u) << "texture " << t;
    }
    ASSERT_EQ(layout.cells.size(), want.size());
    for (const datagen::SheetCell& c : layout.cells) {
        ASSERT_LT(c.number, want.size());
        const Rect& r = want[c.number];
        EXPECT_EQ(c.texture, r.texture) << c.number;
        EXPECT_EQ(c.x, r.x) << c.number;
        EXPECT_EQ(c.y, r.y) << c.number;
        EXPECT_EQ(c.w, r.w) << c.number;
        EXPECT_EQ(c.h, r.h) << c.number;
    }
}

TEST(DefaultSheetLayouts, ThePictureSheetsFollowTheirGivenLayouts) {
    // 184: small cells 0..7 on a 512 x 256 texture, 8..12 next to and under the large
    // 13..21 of a 1024 x 512 one, 22..25 on a 512 x 512 one.
    std::vector<Rect> members;
    for (std::uint32_t c = 0; c < 8; ++c) members.push_back({0, c % 4 * 128, c / 4 * 112, 128, 112});
    const Rect beside[5] = {{1, 896, 192, 128, 112}, {1, 768, 304, 128, 112}, {1, 896, 304, 128, 112},
                            {1, 0, 384, 128, 112},   {1, 768, 192, 128, 112}};
    members.insert(members.end(), std::begin(beside), std::end(beside));
    for (std::uint32_t k = 0; k < 9; ++k) members.push_back({1, k % 5 * 192, k / 5 * 192, 192, 192});
    for (std::uint32_t k = 0; k < 4; ++k) members.push_back({2, k % 2 * 192, k / 2 * 192, 192, 192});
    ExpectExact("faces.txt", members, {{512, 256}, {1024, 512}, {512, 512}});

    ExpectExact("guest_icons.txt", Grid(34, 72, {512, 512}, 21), {{512, 256}, {512, 256}});
    ExpectExact("portraits.txt", Grid(37, 288, {2048}, 37), {{2048, 2048}});
    ExpectExact("accessory_pictures.txt", Grid(52, 240, {1024, 1024, 1024, 512}, 16),
                {{1024, 1024}, {1024, 1024}, {1024, 1024}, {512, 512}});
    ExpectExact("guard_pictures.txt", Grid(7, 240, {1024}, 7), {{1024, 512}});
    ExpectExact("small_pictures.txt", Grid(68, 120, {1024, 1024, 256}, 32), {{1024, 512}, {1024, 512}, {256, 256}});
}

// A texture file's first texture: its size from the header's log2 byte.
void FirstTextureSize(const std::vector<std::uint8_t>& file, std::uint32_t* w, std::uint32_t* h) {
    ASSERT_GE(file.size(), 0x20u);
    const std::uint32_t tableAt = file[0x0C] | file[0x0D] << 8 | file[0x0E] << 16 | std::uint32_t{file[0x0F]} << 24;
    const std::uint32_t first = file[tableAt] | file[tableAt + 1] << 8 | file[tableAt + 2] << 16 |
                                std::uint32_t{file[tableAt + 3]} << 24;
    const std::uint8_t dims = file[tableAt + first + 2];
    *w = 1u << (dims & 0xF);
    *h = 1u << (dims >> 4);
}

// The decoder is the archive's pipeline: an archive is opened for it.
class DefaultPictureSet : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        WriteArchive(fixtures::LinkDataWriter{});
        ASSERT_TRUE(OpenDataArchive());
    }
};

TEST_F(DefaultPictureSet, ThreeHundredThirtyChunkedTexturesAtTheirGroupsSizesPerScript) {
    struct Group {
        std::uint32_t first, last, w, h, asianW;
    } groups[] = {{0, 1, 448, 96, 448},     {2, 49, 512, 96, 480},    {50, 149, 1152, 108, 1152},
                  {150, 249, 780, 84, 780}, {250, 299, 960, 540, 960}, {300, 329, 512, 96, 480}};
    for (std::uint32_t language : {0u, 4u, 6u}) {
        const bool latin = language == 0;
        std::vector<std::uint8_t> bytes = datagen::ScenarioPictureContainer(language);
        CPackedContainer container;
        container.Attach(0, bytes.data(), bytes.size());
        ASSERT_EQ(container.GetCount(), 330u);
        for (const Group& g : groups) {
            for (std::uint32_t i : {g.first, g.last}) {
                SCOPED_TRACE(std::to_string(i) + " in language " + std::to_string(language));
                const std::uint8_t* item = container.GetItem(i);
                ASSERT_NE(item, nullptr);
                const std::uint32_t total = GetChunkedZlibSize(item);
                ASSERT_GT(total, 0u);
                std::vector<std::uint8_t> file(total);
                ASSERT_TRUE(DecodeChunkedZlibSized(item, container.GetItemSize(i), file.data(), total));
                EXPECT_EQ(file, datagen::ScenarioPictureFile(i, language));
                std::uint32_t w = 0, h = 0;
                FirstTextureSize(file, &w, &h);
                std::uint32_t side = 32, want = latin ? g.w : g.asianW;
                while (side < want) side *= 2;
                EXPECT_EQ(w, side);
                side = 32;
                while (side < g.h) side *= 2;
                EXPECT_EQ(h, side);
            }
        }
    }
}

// The title card shows the pictures the scenarios name as they are: those carry their
// words, in the language's own (Korean and Chinese pictures of one size differ by their
// words alone), the items nothing names stay the plain block of their group.
TEST(DefaultScenarioPictures, TheTitleCardsPicturesCarryTheirWords) {
    for (std::uint32_t language : {0u, 4u, 6u}) {
        SCOPED_TRACE(language);
        const std::vector<std::uint8_t> plainA = datagen::ScenarioPictureFile(60, language);
        const std::vector<std::uint8_t> plainB = datagen::ScenarioPictureFile(160, language);
        EXPECT_EQ(plainA, datagen::ScenarioPictureFile(61, language));
        for (std::uint32_t title : {50u, 51u, 52u})
            EXPECT_NE(datagen::ScenarioPictureFile(title, language), plainA) << title;
        for (std::uint32_t subtitle : {150u, 151u, 152u})
            EXPECT_NE(datagen::ScenarioPictureFile(subtitle, language), plainB) << subtitle;
    }
    EXPECT_EQ(datagen::ScenarioPictureFile(60, 4), datagen::ScenarioPictureFile(60, 6)) << "one size, one plain block";
    for (std::uint32_t item : {51u, 151u})
        EXPECT_NE(datagen::ScenarioPictureFile(item, 4), datagen::ScenarioPictureFile(item, 6)) << item;
    EXPECT_EQ(datagen::ScenarioPictureFile(51, 0), datagen::ScenarioPictureFile(51, 2)) << "French reads the English";
}

// The RGBA8 texels of a one-texture picture file (its pixels end it) and their count
// that are clear and that are opaque.
void ClearAndOpaque(const std::vector<std::uint8_t>& file, std::uint32_t* clear, std::uint32_t* opaque) {
    std::uint32_t w = 0, h = 0;
    FirstTextureSize(file, &w, &h);
    ASSERT_GE(file.size(), std::size_t{w} * h * 4);
    *clear = *opaque = 0;
    for (std::size_t i = file.size() - std::size_t{w} * h * 4 + 3; i < file.size(); i += 4) {
        *clear += file[i] == 0 ? 1u : 0u;
        *opaque += file[i] == 255 ? 1u : 0u;
    }
}

// The map's preview title and the title card show a location's name texture: the set's
// items for the locations (0..12 at their own number, 13..36 from item 300) carry the
// game text's names (row 2230 + location) lettered on clear texels, in each language's
// own names and script; a location without a name keeps the plain block.
TEST_F(DefaultPictureSet, TheLocationsNamePicturesCarryTheirNames) {
    EXPECT_EQ(datagen::LocationNamePictureItem(3), 3);
    EXPECT_EQ(datagen::LocationNamePictureItem(12), 12);
    EXPECT_EQ(datagen::LocationNamePictureItem(13), 300);
    EXPECT_EQ(datagen::LocationNamePictureItem(36), 323);
    EXPECT_EQ(datagen::LocationNamePictureItem(37), -1);
    std::vector<std::string> names[7];
    for (std::uint32_t language : {0u, 1u, 4u, 6u}) {
        std::string error;
        ASSERT_TRUE(datagen::ReadMainTextColumn(OVT_DATAGEN_SOURCES, language, datagen::kLocationNameTextRow,
                                                datagen::kLocationNamePictures, 0, &names[language], error))
            << error;
        ASSERT_EQ(names[language].size(), 37u);
    }
    EXPECT_EQ(names[0][3], "Stone Circle");
    EXPECT_EQ(names[1][3], "Stone Circle") << "French reads the English where it gives none";
    EXPECT_NE(names[4][3], names[0][3]);
    EXPECT_EQ(names[0][20], "") << "no name given";
    for (std::uint32_t language : {0u, 4u, 6u}) {
        SCOPED_TRACE(language);
        const std::vector<std::uint8_t> file = datagen::ScenarioPictureFile(3, language, names[language][3].c_str());
        EXPECT_NE(file, datagen::ScenarioPictureFile(3, language));
        std::uint32_t clear = 0, opaque = 0;
        ASSERT_NO_FATAL_FAILURE(ClearAndOpaque(file, &clear, &opaque));
        EXPECT_GT(opaque, 512u * 96u / 20u) << "the name's letters";
        EXPECT_GT(clear, 512u * 96u / 3u) << "clear round them";
        // The container letters the item of each named location only.
        std::vector<std::uint8_t> bytes = datagen::ScenarioPictureContainer(language, names[language]);
        CPackedContainer container;
        container.Attach(0, bytes.data(), bytes.size());
        ASSERT_EQ(container.GetCount(), 330u);
        // Locations 3 and 4 lettered with their own names; location 20 (item 307), named
        // nowhere, keeps its group's plain block.
        ASSERT_FALSE(names[language][4].empty());
        for (const std::uint32_t item : {3u, 4u, 307u}) {
            const std::uint8_t* at = container.GetItem(item);
            ASSERT_NE(at, nullptr);
            std::vector<std::uint8_t> stored(GetChunkedZlibSize(at));
            ASSERT_TRUE(DecodeChunkedZlibSized(at, container.GetItemSize(item), stored.data(), stored.size()));
            const std::vector<std::uint8_t> expected =
                item == 3 ? file
                          : item == 4 ? datagen::ScenarioPictureFile(4, language, names[language][4].c_str())
                                      : datagen::ScenarioPictureFile(300, language);
            EXPECT_EQ(stored, expected) << item;
        }
    }
    EXPECT_NE(datagen::ScenarioPictureFile(3, 4, names[4][3].c_str()), datagen::ScenarioPictureFile(3, 6, names[6][3].c_str()));
    // The map's own name plates of those locations (world-map sheet cells 28 and its
    // variant 39 for location 2, 29 for location 3) are lettered with the same names.
    const datagen::SheetLayout map = Layout("worldmap.txt");
    for (const auto& plate : {std::pair{28u, 2u}, std::pair{39u, 2u}, std::pair{29u, 3u}}) {
        const auto cell = std::find_if(map.cells.begin(), map.cells.end(),
                                       [&](const datagen::SheetCell& c) { return c.number == plate.first; });
        ASSERT_NE(cell, map.cells.end());
        for (std::uint32_t language : {0u, 1u, 4u, 6u})
            EXPECT_EQ(datagen::MenuCellWords(cell->words, language), names[language][plate.second])
                << "plate " << plate.first << " in language " << language;
    }
}

} // namespace
