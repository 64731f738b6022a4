#include "tools/datagen/HudSheetWriter.h"

#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/fixtures/ChunkedZlibWriter.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace datagen {

namespace {

constexpr std::uint32_t kHudLanguages = 7;

// The glyphs of the strips, cell by cell: digits, then the strip's signs (the small
// strip's 11 is the mini-map clock's colon). The small strip's cells 12 and 14 are twice
// as wide (cells 13 and 15 start inside them): the leader panel's labels before its two
// figures, the game's "HP" and "MP".
constexpr char kSmallStripGlyphs[] = "0123456789+:";
constexpr char kBigStripGlyphs[] = "0123456789:.";
struct StripLabel {
    std::uint32_t cell;
    const char* letters;
};
constexpr StripLabel kSmallStripLabels[] = {{12, "HP"}, {14, "MP"}};
constexpr std::uint32_t kLabelLetterLeft = 2, kLabelLetterWidth = 17;

void HudPut(std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x, std::uint32_t y,
            std::uint8_t alpha) {
    std::uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = alpha;
}

// Shapes in white: the pieces the HUD tints with its colours.
void PaintHudShape(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell) {
    for (std::uint32_t v = 0; v < cell.h; ++v) {
        for (std::uint32_t u = 0; u < cell.w; ++u) {
            std::uint8_t* p = &rgba[(std::size_t{cell.y + v} * width + cell.x + u) * 4];
            p[0] = p[1] = p[2] = p[3] = 0;
            const float fx = (static_cast<float>(u) + 0.5f) / static_cast<float>(cell.w) - 0.5f;
            const float fy = (static_cast<float>(v) + 0.5f) / static_cast<float>(cell.h) - 0.5f;
            const float r = fx * fx + fy * fy;
            bool on = false;
            if (cell.art == "ramp") {
                // Alpha rises texel by texel over the 48 columns; the cut at one half
                // falls between columns 23 and 24.
                HudPut(rgba, width, cell.x + u, cell.y + v,
                       static_cast<std::uint8_t>((u * 255 + 23) / 47 > 255 ? 255 : (u * 255 + 23) / 47));
                continue;
            }
            if (cell.art == "white") on = u > 0 && v > 0 && u + 1 < cell.w && v + 1 < cell.h;
            if (cell.art == "disc") on = r <= 0.24f;
            if (cell.art == "ring") on = r <= 0.24f && r >= 0.14f;
            if (on) HudPut(rgba, width, cell.x + u, cell.y + v, 255);
        }
    }
}

// The name plates' kind icons: a shape a player reads at 40 texels (the plates cut it
// out of the texture's alpha and fill it with the kind's colour). Coordinates are the cell's own, -0.5..0.5 across and down,
// so a wide cell the plate draws narrow keeps the shape's proportions on screen.
bool InSword(float x, float y) {
    if (y >= -0.46f && y <= 0.12f) {
        const float taper = y < -0.36f ? (y + 0.46f) / 0.1f : 1.0f;
        if (std::fabs(x) <= 0.065f * taper) return true;
    }
    if (std::fabs(x) <= 0.22f && y >= 0.12f && y <= 0.19f) return true;
    if (std::fabs(x) <= 0.045f && y >= 0.19f && y <= 0.36f) return true;
    return x * x + (y - 0.4f) * (y - 0.4f) <= 0.055f * 0.055f;
}

bool InPlateIcon(const std::string& art, float x, float y) {
    if (art == "swords") {
        // Two blades crossed: the foe's mark.
        const float c = 0.7071f;
        return InSword((x + y) * c, (y - x) * c) || InSword((x - y) * c, (y + x) * c);
    }
    if (art == "crown") {
        // The leader's crown: three points over a band, a ball on each point.
        if (std::fabs(x) <= 0.36f && y <= 0.3f) {
            const float t = (x + 0.36f) / 0.18f;
            const float d = std::fabs(t - 2.0f * std::round(t / 2.0f));
            if (y >= -0.3f + 0.3f * d) return true;
        }
        for (const float px : {-0.36f, 0.0f, 0.36f})
            if ((x - px) * (x - px) + (y + 0.33f) * (y + 0.33f) <= 0.065f * 0.065f) return true;
        return false;
    }
    if (art == "paw") {
        // An ally monster: a paw's pad and four toes.
        const float ex = x / 0.21f, ey = (y - 0.15f) / 0.17f;
        if (ex * ex + ey * ey <= 1.0f) return true;
        const float toes[4][2] = {{-0.28f, -0.07f}, {-0.1f, -0.25f}, {0.1f, -0.25f}, {0.28f, -0.07f}};
        for (const auto& t : toes)
            if ((x - t[0]) * (x - t[0]) + (y - t[1]) * (y - t[1]) <= 0.09f * 0.09f) return true;
        return false;
    }
    if (art == "flag") {
        // A destination: a pennant on its pole.
        if (std::fabs(x + 0.26f) <= 0.04f && y >= -0.42f && y <= 0.42f) return true;
        const float half = 0.23f, mid = -0.18f;
        return x >= -0.22f && y >= mid - half && y <= mid + half &&
               x + 0.22f <= 0.58f * (1.0f - std::fabs(y - mid) / half);
    }
    if (art == "shield") {
        // A friend the battle marks: a shield with a cross cut through it.
        if (y < -0.38f || y > 0.45f) return false;
        if ((std::fabs(x) <= 0.05f && y >= -0.26f && y <= 0.3f) || (std::fabs(y + 0.06f) <= 0.05f && std::fabs(x) <= 0.22f))
            return false;
        if (y <= 0.05f) return std::fabs(x) <= 0.34f;
        const float k = (y - 0.05f) / 0.4f;
        return std::fabs(x) <= 0.34f * std::sqrt(std::max(0.0f, 1.0f - k * k));
    }
    return false;
}

bool IsPlateIconArt(const std::string& art) {
    return art == "swords" || art == "crown" || art == "paw" || art == "flag" || art == "shield";
}

// The fill: white for the icons the plate tints with a kind's colour, its own colour for
// the ones it draws as they are (the leader's crown, the marked friend's shield).
void PaintPlateIcon(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell) {
    std::uint8_t fill[3] = {255, 255, 255};
    if (cell.art == "crown") fill[0] = 255, fill[1] = 200, fill[2] = 48;
    if (cell.art == "shield") fill[0] = 96, fill[1] = 220, fill[2] = 120;
    const float rim = 0.06f;
    for (std::uint32_t v = 0; v < cell.h; ++v) {
        for (std::uint32_t u = 0; u < cell.w; ++u) {
            std::uint8_t* p = &rgba[(std::size_t{cell.y + v} * width + cell.x + u) * 4];
            p[0] = p[1] = p[2] = p[3] = 0;
            // The cell's outer texel ring stays empty, so filtering never reaches a neighbour.
            if (u == 0 || v == 0 || u + 1 == cell.w || v + 1 == cell.h) continue;
            const float x = (static_cast<float>(u) + 0.5f) / static_cast<float>(cell.w) - 0.5f;
            const float y = (static_cast<float>(v) + 0.5f) / static_cast<float>(cell.h) - 0.5f;
            if (InPlateIcon(cell.art, x, y)) {
                p[0] = fill[0], p[1] = fill[1], p[2] = fill[2], p[3] = 255;
                continue;
            }
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx)
                    edge = InPlateIcon(cell.art, x + static_cast<float>(dx) * rim, y + static_cast<float>(dy) * rim);
            // Under the half the plates' cut-out keeps: a rim for a shader that draws the
            // texture's colours, never a fatter silhouette for the one that cuts.
            if (edge) p[0] = p[1] = p[2] = 24, p[3] = 96;
        }
    }
}

// One glyph, white, centred in the w x h tile at (x, y) of the texture.
bool PaintStripGlyph(std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x, std::uint32_t y,
                     unsigned char glyph, std::uint32_t pixels, std::uint32_t w, std::uint32_t h, std::string& error) {
    std::vector<std::uint8_t> tile;
    if (!LatinGlyphTile(glyph, pixels, w, h, &tile, error)) return false;
    for (std::uint32_t v = 0; v < h; ++v) {
        for (std::uint32_t u = 0; u < w; ++u) {
            const std::uint8_t a = tile[std::size_t{v} * w + u];
            if (a != 0) HudPut(rgba, width, x + u, y + v, a);
        }
    }
    return true;
}

// A strip of equal cells, each its glyph alone in white on clear texels: the HUD tints
// the whole cell with a figure's colour, so the plate the sheet painter lays under every
// cell drew each digit as a block of that colour with the glyph barely showing.
bool PaintHudStrip(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell, std::string& error) {
    for (std::uint32_t v = 0; v < cell.h; ++v)
        std::fill_n(&rgba[(std::size_t{cell.y + v} * width + cell.x) * 4], std::size_t{cell.w} * 4, std::uint8_t{0});
    const bool small = cell.art == "smalldigits";
    const char* glyphs = small ? kSmallStripGlyphs : kBigStripGlyphs;
    const std::uint32_t step = small ? 24 : 72, pixels = small ? 28 : 84;
    for (std::uint32_t c = 0; glyphs[c] != 0 && (c + 1) * step <= cell.w; ++c) {
        if (!PaintStripGlyph(rgba, width, cell.x + c * step, cell.y, static_cast<unsigned char>(glyphs[c]), pixels, step,
                             cell.h, error))
            return false;
    }
    if (!small) return true;
    // The labels' two letters a little smaller and close together at the wide cell's
    // left, clear of the figure's first digit, which the panel lays over the cell's right.
    for (const StripLabel& label : kSmallStripLabels) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            const std::uint32_t x = label.cell * step + kLabelLetterLeft + i * kLabelLetterWidth;
            if (x + kLabelLetterWidth > cell.w) continue;
            if (!PaintStripGlyph(rgba, width, cell.x + x, cell.y, static_cast<unsigned char>(label.letters[i]), 22,
                                 kLabelLetterWidth, cell.h, error))
                return false;
        }
    }
    return true;
}

} // namespace

bool HudSheetPixels(const SheetLayout& layout, std::uint32_t index, std::vector<std::uint8_t>* pixels,
                    std::string& error) {
    *pixels = CommonSheetPixels(layout, index);
    for (const SheetCell& cell : layout.cells) {
        if (cell.texture != index) continue;
        if (cell.art == "smalldigits" || cell.art == "bigdigits") {
            if (!PaintHudStrip(*pixels, layout.width[index], cell, error)) return false;
        } else if (cell.art == "ramp" || cell.art == "white" || cell.art == "disc" || cell.art == "ring") {
            PaintHudShape(*pixels, layout.width[index], cell);
        } else if (IsPlateIconArt(cell.art)) {
            PaintPlateIcon(*pixels, layout.width[index], cell);
        } else if (cell.art == "face") {
            // The party member pictures: a person, not an empty frame.
            DrawMenuFace(*pixels, layout.width[index], cell);
        }
    }
    return true;
}

bool HudSheetFile(const SheetLayout& layout, bool srgb, std::vector<std::uint8_t>* file, std::string& error) {
    std::vector<std::uint8_t> pixels[7];
    for (std::uint32_t t = 0; t < 7 && layout.width[t] != 0; ++t) {
        if (!HudSheetPixels(layout, t, &pixels[t], error)) return false;
    }
    *file = SheetFileOf(layout, pixels, srgb);
    return true;
}

bool WriteHudSheets(const std::string& sourceFolder, EntrySink& sink) {
    struct Sheet {
        const char* name;
        std::uint32_t firstId, count;
        bool perScript;
    } sheets[] = {{"hud_gauge.txt", kHudGaugeSheetFirstId, kHudLanguages, false},
                  {"hud.txt", kHudSheetFirstId, kHudLanguages, true},
                  {"ally_icons.txt", kAllyIconSheetId, 1, false},
                  {"faces.txt", kFaceIconSheetId, 1, false},
                  {"monster_icons.txt", kMonsterIconSheetId, 1, false},
                  {"guest_icons.txt", kGuestIconSheetId, 1, false}};
    // Painted and compressed once per process and source folder: programs and tests
    // that build the archive again and again pay for the 19 MB HUD sheet once.
    struct Stored {
        std::string folder;
        std::vector<std::uint8_t> bytes;
        std::uint32_t size = 0;
    };
    static std::mutex lock;
    static Stored stored[sizeof sheets / sizeof sheets[0]][2];
    for (std::uint32_t k = 0; k < std::size(sheets); ++k) {
        const Sheet& sheet = sheets[k];
        for (int asian = 0; asian < (sheet.perScript ? 2 : 1); ++asian) {
            std::lock_guard<std::mutex> guard(lock);
            Stored& entry = stored[k][asian];
            if (entry.folder == sourceFolder && !entry.bytes.empty()) continue;
            SheetLayout layout;
            std::string error;
            std::vector<std::uint8_t> file;
            if (!ReadSheetLayout(sourceFolder + "/sheets/" + sheet.name, asian != 0, &layout, error) ||
                !HudSheetFile(layout, true, &file, error))
                return sink.Fail(error);
            entry.folder = sourceFolder;
            entry.size = static_cast<std::uint32_t>(file.size());
            entry.bytes = fixtures::BuildChunkedZlib(file.data(), file.size(), kEntryChunkSize);
        }
        for (std::uint32_t language = 0; language < sheet.count; ++language) {
            const bool asian = sheet.perScript && (language == 4 || language == 6);
            std::vector<std::uint8_t> bytes;
            std::uint32_t size = 0;
            {
                std::lock_guard<std::mutex> guard(lock);
                bytes = stored[k][asian ? 1 : 0].bytes;
                size = stored[k][asian ? 1 : 0].size;
            }
            if (!sink.PutStored(Writer::HudSheets, sheet.firstId + language, std::move(bytes), size)) return false;
        }
    }
    return true;
}

} // namespace datagen
