// The Latin font page: every glyph keeps its whole height inside its cell, accents on
// capitals and descenders alike.
#include "game/ui/text/GlyphTables.h"
#include "tools/datagen/FontPageWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The inked rows of a glyph: the first and the count (rows with any coverage).
struct InkRows {
    std::int32_t first = -1;
    std::int32_t count = 0;
};

InkRows CellInk(const std::vector<std::uint8_t>& rgba, std::uint32_t cp) {
    const std::int32_t index = glyphs::FindLatinGlyph(glyphs::PackUtf8(cp));
    InkRows ink;
    if (index < 0) return ink;
    const std::uint32_t x0 = static_cast<std::uint32_t>(index) % 16 * glyphs::kCell;
    const std::uint32_t y0 = static_cast<std::uint32_t>(index) / 16 * glyphs::kCell;
    for (std::uint32_t row = 0; row < glyphs::kCell; ++row) {
        bool inked = false;
        for (std::uint32_t col = 0; col < glyphs::kCell; ++col)
            inked = inked || rgba[((y0 + row) * glyphs::kLatinPageWidth + x0 + col) * 4 + 3] != 0;
        if (!inked) continue;
        if (ink.first < 0) ink.first = static_cast<std::int32_t>(row);
        ++ink.count;
    }
    return ink;
}

// The glyph as the face draws it, in a tile tall enough for any of them.
std::int32_t FaceInkRowCount(std::uint32_t cp) {
    std::vector<std::uint8_t> tile;
    std::string error;
    if (!datagen::LatinGlyphTile(cp, 26, 48, 64, &tile, error)) return -1;
    std::int32_t rows = 0;
    for (std::uint32_t row = 0; row < 64; ++row) {
        bool inked = false;
        for (std::uint32_t col = 0; col < 48; ++col) inked = inked || tile[row * 48 + col] != 0;
        rows += inked ? 1 : 0;
    }
    return rows;
}

TEST(FontPageWriter, AccentedCapitalsAndDescendersKeepTheirWholeHeightInTheirCells) {
    std::vector<std::uint8_t> file;
    std::string error;
    ASSERT_TRUE(datagen::BuildFontPage(datagen::kLatinFontPageId, &file, error)) << error;
    const std::size_t pixelBytes = std::size_t{glyphs::kLatinPageWidth} * glyphs::kLatinPageHeight * 4;
    ASSERT_GT(file.size(), pixelBytes);
    // One plain RGBA8 level: the texels end the file.
    const std::vector<std::uint8_t> rgba(file.end() - static_cast<std::ptrdiff_t>(pixelBytes), file.end());

    struct Case {
        std::uint32_t base;
        std::vector<std::uint32_t> accented;
    };
    const Case cases[] = {
        {'A', {0xC0, 0xC1, 0xC2, 0xC4}},       {'E', {0xC8, 0xC9, 0xCA, 0xCB}}, {'I', {0xCC, 0xCD, 0xCE, 0xCF}},
        {'N', {0xD1}},                        {'O', {0xD2, 0xD3, 0xD4, 0xD6}}, {'U', {0xD9, 0xDA, 0xDB, 0xDC}},
        {'a', {0xE0, 0xE4}},                  {'g', {}},                       {'y', {}},
        {'J', {}},                            {'|', {}},
    };
    for (const Case& c : cases) {
        const InkRows base = CellInk(rgba, c.base);
        ASSERT_GE(base.first, 0) << "U+" << std::hex << c.base << " is in the map";
        EXPECT_EQ(base.count, FaceInkRowCount(c.base)) << "U+" << std::hex << c.base;
        EXPECT_GE(base.first, 1) << "the cell's first row stays empty";
        EXPECT_LE(base.first + base.count, 31) << "and its last";
        for (std::uint32_t cp : c.accented) {
            const InkRows ink = CellInk(rgba, cp);
            ASSERT_GE(ink.first, 0) << "U+" << std::hex << cp << " is in the map";
            EXPECT_EQ(ink.count, FaceInkRowCount(cp)) << "U+" << std::hex << cp << ": no row of ink lost";
            EXPECT_LE(ink.first + 3, base.first) << "U+" << std::hex << cp << ": the accent rises above the letter";
            EXPECT_GE(ink.first, 1) << "U+" << std::hex << cp;
        }
    }
}

// The plus sign's upright stroke, two texels in the face, is drawn at least four texels
// of solid ink wide (the row a quarter down its ink): the result plates draw it about
// 2.4 times smaller than its cell at 1280 x 720, and a narrower stroke fell between the
// samples of the page's one level, so the gain's "+" read "-".
TEST(FontPageWriter, ThePlusSignKeepsAnUprightStrokeWideEnoughToBeDrawnSmall) {
    std::vector<std::uint8_t> file;
    std::string error;
    ASSERT_TRUE(datagen::BuildFontPage(datagen::kLatinFontPageId, &file, error)) << error;
    const std::size_t pixelBytes = std::size_t{glyphs::kLatinPageWidth} * glyphs::kLatinPageHeight * 4;
    ASSERT_GT(file.size(), pixelBytes);
    const std::vector<std::uint8_t> rgba(file.end() - static_cast<std::ptrdiff_t>(pixelBytes), file.end());
    const InkRows ink = CellInk(rgba, '+');
    ASSERT_GE(ink.first, 0);
    ASSERT_GE(ink.count, 12);
    const std::int32_t index = glyphs::FindLatinGlyph(glyphs::PackUtf8('+'));
    const std::uint32_t x0 = static_cast<std::uint32_t>(index) % 16 * glyphs::kCell;
    const std::uint32_t y = static_cast<std::uint32_t>(index) / 16 * glyphs::kCell + static_cast<std::uint32_t>(ink.first + ink.count / 4);
    std::uint32_t solid = 0;
    for (std::uint32_t col = 0; col < glyphs::kCell; ++col)
        solid += rgba[(y * glyphs::kLatinPageWidth + x0 + col) * 4 + 3] >= 128 ? 1u : 0u;
    EXPECT_GE(solid, 4u);
}

} // namespace

// The title's logo and prompt are lettered with a whole line on one baseline: the ink
// is centred in its cell, an "i" and a "p" share the line (no glyph centred on its
// own), and a broken UTF-8 sequence is refused rather than drawn.
TEST(FontPageWriter, ALetteredLineIsCentredOnOneBaseline) {
    std::vector<std::uint8_t> tile;
    std::string error;
    constexpr std::uint32_t w = 640, h = 64;
    ASSERT_TRUE(datagen::LatinTextTile("Press Start", 32, w, h, &tile, error)) << error;
    std::uint32_t box[4] = {w, h, 0, 0};
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            if (tile[y * w + x] < 128) continue;
            box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x + 1), box[3] = std::max(box[3], y + 1);
        }
    }
    ASSERT_LT(box[0], box[2]);
    EXPECT_NEAR((box[0] + box[2]) / 2.0, w / 2.0, 3.0);
    EXPECT_NEAR((box[1] + box[3]) / 2.0, h / 2.0, 3.0);
    EXPECT_GT(box[2] - box[0], 150u) << "eleven letters side by side";
    EXPECT_LT(box[3] - box[1], 32u) << "one line";
    // "ip": the dot of the i sits above the p's bowl, the p's tail below the i's foot.
    std::vector<std::uint8_t> ip;
    ASSERT_TRUE(datagen::LatinTextTile("ip", 32, 64, 64, &ip, error)) << error;
    std::uint32_t top[2] = {64, 64}, bottom[2] = {0, 0};
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            if (ip[y * 64 + x] < 128) continue;
            const int side = x < 26 ? 0 : 1;
            top[side] = std::min(top[side], y);
            bottom[side] = std::max(bottom[side], y);
        }
    }
    EXPECT_LT(top[0], top[1]);
    EXPECT_GT(bottom[1], bottom[0]);
    EXPECT_FALSE(datagen::LatinTextTile("Pr\xC3", 32, w, h, &tile, error));
}
