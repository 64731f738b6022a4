#include "tools/datagen/CommonSheetWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/datagen/MenuSheetWriter.h"
#include "tools/datagen/SourceFile.h"
#include "tools/fixtures/G1tWriter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace datagen {

namespace {

constexpr std::uint32_t kSheetRgba8Code = 0;
constexpr std::uint32_t kSheetFrameBorder = 8;
// The clear texels right of a pad button's disc (a third of a 640-wide screen's pixel each).
constexpr std::uint32_t kButtonGap = 4;
// Korean (4) and Traditional Chinese (6) take the wide language texture.
bool SheetLanguageIsAsian(std::uint32_t language) { return language == 4 || language == 6; }

std::uint32_t SheetLog2(std::uint32_t v) {
    std::uint32_t n = 0;
    while ((1u << n) < v) ++n;
    return n;
}

struct SheetCanvas {
    std::uint32_t w, h;
    std::vector<std::uint8_t> rgba;
    void Put(std::uint32_t x, std::uint32_t y, const std::uint8_t c[4]) {
        std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
        for (int i = 0; i < 4; ++i) p[i] = c[i];
    }
};

// A colour of its own for every sprite, so each shows which cell was drawn.
void SheetHue(std::uint32_t number, std::uint8_t out[4]) {
    out[0] = static_cast<std::uint8_t>(96 + (number * 53) % 160);
    out[1] = static_cast<std::uint8_t>(96 + (number * 97) % 160);
    out[2] = static_cast<std::uint8_t>(96 + (number * 151) % 160);
    out[3] = 255;
}

// The emblems' own shapes, in a frame where the emblem spans -1..1 on both axes.
// A five-pointed star, one point up.
bool StarCovers(float x, float y) {
    constexpr float kPi = 3.14159265f, kSector = 2.0f * kPi / 5.0f, kInner = 0.42f;
    const float rho = std::sqrt(x * x + y * y);
    if (rho > 1.0f) return false;
    float phi = std::fmod(std::atan2(x, -y) + 2.0f * kPi, kSector);
    if (phi > kSector * 0.5f) phi = kSector - phi;
    // Inside when on the centre's side of the edge from the outer point (1, 0) to the
    // inner corner at half the sector.
    const float ix = kInner * std::cos(kSector * 0.5f) - 1.0f, iy = kInner * std::sin(kSector * 0.5f);
    const float px = rho * std::cos(phi) - 1.0f, py = rho * std::sin(phi);
    return ix * py - iy * px >= 0.0f;
}
// A rolled sheet: the sheet and a roll across each end.
bool ScrollCovers(float x, float y) {
    const bool sheet = std::fabs(x) <= 0.6f && std::fabs(y) <= 0.72f;
    const float ry = std::fabs(y) - 0.74f;
    const bool roll = std::fabs(x) <= 0.84f && std::fabs(ry) <= 0.17f;
    return sheet || roll;
}
// A round-topped arch of a given half width, from y = 0.85 up.
bool ArchCovers(float x, float y, float half) {
    if (y > 0.85f) return false;
    if (y >= -0.15f) return std::fabs(x) <= half;
    return x * x + (y + 0.15f) * (y + 0.15f) <= half * half;
}
bool GateCovers(float x, float y) { return ArchCovers(x, y, 0.82f); }
// Two blades crossed, hilt down on each side.
bool BladesCovers(float x, float y) {
    if (std::fabs(x) > 0.86f || std::fabs(y) > 0.86f) return false;
    const float a = std::fabs(x - y), b = std::fabs(x + y);
    return a <= 0.2f || b <= 0.2f;
}

// What a cell's art name paints, resolved once a cell: its texels are asked one by one.
enum class ESheetArt : std::uint8_t {
    kFrame, kIcon, kGlyphsOnly, kButton, kCursor, kRight, kEmblem, kDigits, kPointer, kMarker, kBalloon, kRow,
    kBar, kPause, kPlate, kRing, kKindStar, kKindScroll, kKindGate, kKindBlades, kKindUnknown, kCoin, kMedal
};
struct SSheetArt {
    ESheetArt kind = ESheetArt::kFrame;
    int frame = 0; // the prompt cursor's, 0..6
};
SSheetArt SheetArtOf(const std::string& art) {
    static const std::pair<const char*, ESheetArt> kNamed[] = {
        {"icon", ESheetArt::kIcon},           {"numbers", ESheetArt::kGlyphsOnly}, {"level", ESheetArt::kGlyphsOnly},
        {"button", ESheetArt::kButton},       {"cursor", ESheetArt::kCursor},      {"right", ESheetArt::kRight},
        {"emblem", ESheetArt::kEmblem},       {"digits", ESheetArt::kDigits},      {"marker", ESheetArt::kMarker},
        {"balloon", ESheetArt::kBalloon},     {"row", ESheetArt::kRow},            {"thumb", ESheetArt::kBar},
        {"track", ESheetArt::kBar},           {"pause", ESheetArt::kPause},        {"plate", ESheetArt::kPlate},
        {"ring", ESheetArt::kRing},           {"kindstar", ESheetArt::kKindStar},  {"kindscroll", ESheetArt::kKindScroll},
        {"kindgate", ESheetArt::kKindGate},   {"kindblades", ESheetArt::kKindBlades}, {"coin", ESheetArt::kCoin},
        {"medal", ESheetArt::kMedal}};
    for (const auto& [name, kind] : kNamed)
        if (art == name) return {kind, 0};
    if (art.size() == 8 && art.compare(0, 7, "pointer") == 0 && art[7] >= '0' && art[7] <= '6') return {ESheetArt::kPointer, art[7] - '0'};
    if (art.compare(0, 4, "kind") == 0) return {ESheetArt::kKindUnknown, 0};
    return {};
}

// A small emblem that stands in the left part of its cell, clear texels round it: the
// world map's battle list stretches the cell over its row's first 60 units and sets the
// battle's name from the 48th, so the emblem keeps left of the name's first letter and
// is centred on the name's line. 1 its body, 2 its light inner rim, 3 its dark outline
// or the dark parts drawn on it.
int SheetEmblemTexel(ESheetArt art, float fx, float fy) {
    constexpr float kCentreX = -0.12f, kCentreY = -0.08f, kHalf = 0.3f;
    const float x = (fx - kCentreX) / kHalf, y = (fy - kCentreY) / kHalf;
    bool (*covers)(float, float) = nullptr;
    if (art == ESheetArt::kKindStar) covers = StarCovers;
    else if (art == ESheetArt::kKindScroll) covers = ScrollCovers;
    else if (art == ESheetArt::kKindGate) covers = GateCovers;
    else if (art == ESheetArt::kKindBlades) covers = BladesCovers;
    if (covers == nullptr) return 0;
    // The outline: the shape grown by an eighth.
    if (!covers(x, y)) return covers(x * 0.88f, y * 0.88f) ? 3 : 0;
    if (art == ESheetArt::kKindScroll) {
        // Lines of writing on the sheet.
        const bool line = std::fabs(x) <= 0.4f && (std::fabs(y + 0.3f) <= 0.06f || std::fabs(y) <= 0.06f ||
                                                   std::fabs(y - 0.3f) <= 0.06f);
        if (line) return 3;
    }
    // The gate's dark doorway.
    if (art == ESheetArt::kKindGate && ArchCovers(x, y, 0.4f)) return 3;
    return covers(x / 0.8f, y / 0.8f) ? 1 : 2;
}

// One gold coin: a darker rim round a lit face, a shine at its upper left and a square
// stamped in its middle; clear outside. 1 face, 2 rim, 3 shine.
int SheetCoinTexel(float fx, float fy) {
    const float x = fx / 0.46f, y = fy / 0.46f, d = x * x + y * y;
    if (d > 1.0f) return 0;
    if (d > 0.7f) return 2;
    if (std::fabs(x) <= 0.22f && std::fabs(y) <= 0.22f && (std::fabs(x) >= 0.1f || std::fabs(y) >= 0.1f)) return 2;
    if (x > -0.6f && x < -0.25f && y > -0.6f && y < -0.25f) return 3;
    return 1;
}

// A medal: a ribbon from the top edge to a disc with its rim and a star on it. 1 the
// disc, 2 its rim and star, 3 the ribbon.
int SheetMedalTexel(float fx, float fy) {
    const float cy = 0.12f, x = fx / 0.3f, y = (fy - cy) / 0.3f, d = x * x + y * y;
    if (d <= 1.0f) {
        if (d > 0.7f || StarCovers(x / 0.6f, y / 0.6f)) return 2;
        return 1;
    }
    // The ribbon's two tails narrow towards the disc.
    if (fy < cy && fy >= -0.46f && std::fabs(fx) <= 0.2f - 0.06f * (fy + 0.46f) / (cy + 0.46f)) return 3;
    return 0;
}

// Whether texel (u, v) of a w x h sprite (inside its empty texel ring) is painted, and
// how: 0 nothing, 1 the sprite's colour, 2 its light edge.
int SheetArtTexel(SSheetArt art, std::uint32_t u, std::uint32_t v, std::uint32_t w, std::uint32_t h) {
    const float fx = (static_cast<float>(u) + 0.5f) / static_cast<float>(w) - 0.5f;
    const float fy = (static_cast<float>(v) + 0.5f) / static_cast<float>(h) - 0.5f;
    const std::uint32_t border = std::min({kSheetFrameBorder, w / 3, h / 3});
    const bool edge = u < border || v < border || u + border >= w || v + border >= h;
    if (art.kind == ESheetArt::kIcon) return fx * fx + fy * fy <= 0.25f ? (fx * fx + fy * fy > 0.16f ? 2 : 1) : 0;
    // Glyphs alone, written by PaintSheetGlyphs after the plates.
    if (art.kind == ESheetArt::kGlyphsOnly) return 0;
    // A pad button written inside a line of text: the line advances by the whole cell and
    // the next glyph's ink may begin at its own cell's edge (the two-byte pages' glyphs
    // fill their cells), so the disc keeps a clear band on its right and stands beside
    // the word it names instead of on it; it is inset as much from the top and bottom.
    if (art.kind == ESheetArt::kButton) {
        if (u + kButtonGap >= w || v < kButtonGap / 2 || v + kButtonGap / 2 >= h) return 0;
        return SheetArtTexel({ESheetArt::kIcon}, u, v - kButtonGap / 2, w - kButtonGap, h - kButtonGap);
    }
    if (art.kind == ESheetArt::kCursor) return fy + 0.5f <= (0.5f - std::fabs(fx)) * 2.0f ? 1 : 0;
    // An arrow pointing right, from a value to what it becomes (a level before and after).
    if (art.kind == ESheetArt::kRight) return fx + 0.5f <= (0.5f - std::fabs(fy)) * 2.0f ? 1 : 0;
    if (art.kind == ESheetArt::kEmblem) {
        const float r = fx * fx + fy * fy;
        if (r <= 0.25f && r >= 0.19f) return 2;
        return std::fabs(fx) + std::fabs(fy) <= 0.3f ? 1 : 0;
    }
    if (art.kind == ESheetArt::kDigits) return (u * 10 / (w ? w : 1)) % 2 == 0 ? 1 : 2;
    // The lists' prompt cursor, pointing right at the row it stands left of: drawn with its
    // right edge on the list frame's edge, so its tip keeps a clear band before that edge
    // and the arrow keeps to the cell's right part, on the list's own frame and off the
    // words of a list it stands over. Its seven frames (pointer0..pointer6) run a light
    // glint from its back to its tip and leave it at rest (frames 0 and 6); the arrow
    // itself stands still, so it never reaches further left while it plays.
    if (art.kind == ESheetArt::kPointer) {
        const int frame = art.frame;
        const float tip = 0.47f, length = 0.22f, halfHeight = 0.2f, rim = 0.04f;
        const float back = tip - fx; // how far behind the tip, along x
        if (back < 0.0f || back > length) return 0;
        const float reach = halfHeight * back / length; // the arrow's half height at that x
        const float ny = std::fabs(fy);
        if (ny > reach) return 0;
        if (back > length - rim || ny > reach - rim) return 2;
        const float glint = length * (1.0f - static_cast<float>(frame) / 6.0f);
        return frame > 0 && frame < 6 && std::fabs(back - glint) <= 0.03f ? 2 : 1;
    }
    // A pin pointing down at what it marks: a ring for its head, narrowing to a point at
    // the bottom edge (the camp's marker over whom or what the leader would speak to).
    if (art.kind == ESheetArt::kMarker) {
        const float hy = fy + 0.18f, r = fx * fx + hy * hy;
        if (r <= 0.09f) return r >= 0.012f ? (r >= 0.06f ? 2 : 1) : 0;
        return hy >= 0.0f && std::fabs(fx) <= 0.26f * (0.5f - fy) / 0.68f ? 1 : 0;
    }
    // A speech balloon with its tail running down to the lower left, where the head it
    // stands beside is, and an exclamation mark (the camp's notice balloons).
    if (art.kind == ESheetArt::kBalloon) {
        const float ex = fx / 0.48f, ey = (fy + 0.1f) / 0.34f, e = ex * ex + ey * ey;
        const bool bar = std::fabs(fx) < 0.06f && fy >= -0.34f && fy <= -0.02f;
        const bool dot = fx * fx + (fy - 0.08f) * (fy - 0.08f) <= 0.0049f;
        if (e <= 1.0f) return bar || dot || e > 0.72f ? 2 : 1;
        const float t = (fy - 0.1f) / 0.38f;
        return t >= 0.0f && t <= 1.0f && fx >= -0.32f - 0.14f * t && fx <= -0.46f * t ? 1 : 0;
    }
    // A list row's box and its pulsing highlight, nine-sliced over the whole row: a clear
    // band round it (the cell's six outer texel rows at the top and the bottom, two
    // columns at the sides) keeps it inside the row, off the rows beside it and off the
    // edge of a plate up to four units shorter than its row, the filtered texels next to
    // the band included; inside, a rim in the hue round a darker body.
    if (art.kind == ESheetArt::kRow) {
        if (u < 1 || u + 1 >= w || v < 5 || v + 5 >= h) return 0;
        return u < 3 || u + 3 >= w || v < 8 || v + 8 >= h ? 2 : 1;
    }
    if (art.kind == ESheetArt::kBar) return edge ? 2 : 1;
    // The pause sign (a movie held by the start button, a battle paused in a motion
    // view): two light upright bars in the middle of a dark plate with its rim; the bars
    // are measured by the cell's height, so they stay upright on a wide plate.
    if (art.kind == ESheetArt::kPause) {
        const float cu = std::fabs(static_cast<float>(u) + 0.5f - static_cast<float>(w) * 0.5f) / static_cast<float>(h);
        const bool bar = cu >= 0.08f && cu <= 0.22f && std::fabs(fy) <= 0.28f;
        return edge || bar ? 2 : 1;
    }
    // A plate stretched along x from its left cap (the name plates): the rim runs along
    // the top, the bottom and the left end only, so the columns right of the cap that
    // the bar stretches are the same body the cap shows and the cap reads as part of it.
    if (art.kind == ESheetArt::kPlate) return u < border || v < border || v + border >= h ? 2 : 1;
    // A cursor drawn over what it picks (the name keyboard's cell): only its rim, so
    // the letter under it shows.
    if (art.kind == ESheetArt::kRing) return edge ? 2 : 0;
    if (art.kind >= ESheetArt::kKindStar && art.kind <= ESheetArt::kKindUnknown) return SheetEmblemTexel(art.kind, fx, fy);
    // Round things stay round in a cell wider than high: x measured in the cell's height.
    const float round = fx * static_cast<float>(w) / static_cast<float>(h);
    if (art.kind == ESheetArt::kCoin) return SheetCoinTexel(round, fy);
    if (art.kind == ESheetArt::kMedal) return SheetMedalTexel(round, fy);
    return edge ? 2 : 1; // frame: a plate with its slice border
}

struct SheetArtColours {
    std::uint8_t body[4], rim[4], third[4];
};
// A battle's kind emblems: a gold star, a parchment scroll with dark writing, a stone
// gate round a dark doorway, steel blades; each with a dark outline so it reads on the
// list's row box. The coin gold, the medal silver on a red ribbon.
const SheetArtColours* SheetArtColoursOf(const std::string& art) {
    static constexpr SheetArtColours kStar{{240, 196, 64, 255}, {252, 234, 150, 255}, {40, 28, 16, 255}};
    static constexpr SheetArtColours kScroll{{228, 212, 172, 255}, {246, 238, 214, 255}, {70, 48, 30, 255}};
    static constexpr SheetArtColours kGate{{150, 148, 160, 255}, {196, 194, 206, 255}, {22, 18, 30, 255}};
    static constexpr SheetArtColours kBlades{{190, 202, 220, 255}, {236, 242, 250, 255}, {28, 30, 40, 255}};
    static constexpr SheetArtColours kCoin{{232, 184, 56, 255}, {150, 102, 24, 255}, {252, 236, 160, 255}};
    static constexpr SheetArtColours kMedal{{200, 204, 214, 255}, {120, 126, 140, 255}, {178, 44, 52, 255}};
    if (art == "kindstar") return &kStar;
    if (art == "kindscroll") return &kScroll;
    if (art == "kindgate") return &kGate;
    if (art == "kindblades") return &kBlades;
    if (art == "coin") return &kCoin;
    if (art == "medal") return &kMedal;
    return nullptr;
}

void PaintSheetCell(SheetCanvas& canvas, const SheetCell& cell) {
    if (cell.w < 3 || cell.h < 3) return;
    std::uint8_t base[4], light[4];
    // The prompt cursor's frames keep one colour, so its animation moves without flashing.
    const bool pointer = cell.art.compare(0, 7, "pointer") == 0;
    SheetHue(pointer ? 146 : cell.number, base);
    for (int i = 0; i < 3; ++i) light[i] = static_cast<std::uint8_t>(std::min(255, base[i] + 64));
    // A plate light text is written on: its hue darkened, the edge too, so the words
    // read against it. The name plates carry the talk's light names.
    if (cell.art == "dark" || cell.art == "plate") {
        for (int i = 0; i < 3; ++i) {
            light[i] = static_cast<std::uint8_t>(base[i] / 3);
            base[i] = static_cast<std::uint8_t>(base[i] / 4);
        }
    }
    // The pause sign's plate is dark under its light bars and rim, so the sign reads over
    // whatever picture it pauses.
    if (cell.art == "pause") {
        for (int i = 0; i < 3; ++i) base[i] = static_cast<std::uint8_t>(base[i] / 4);
    }
    // A row box carries the row's light words: its body is its hue halved (so the pulsing
    // highlight drawn with it, added over it, still leaves them readable), its rim the hue.
    if (cell.art == "row") {
        for (int i = 0; i < 3; ++i) {
            light[i] = base[i];
            base[i] = static_cast<std::uint8_t>(base[i] / 2);
        }
    }
    light[3] = 255;
    // The third colour: the dark outline and marks of the drawn pictures.
    std::uint8_t third[4] = {24, 20, 30, 255};
    // The pictures that show a thing keep its own colours rather than the cell's hue.
    const SheetArtColours* own = SheetArtColoursOf(cell.art);
    if (own != nullptr) {
        std::copy(own->body, own->body + 4, base);
        std::copy(own->rim, own->rim + 4, light);
        std::copy(own->third, own->third + 4, third);
    }
    const std::uint8_t* colours[4] = {nullptr, base, light, third};
    const std::uint32_t w = cell.w - 2, h = cell.h - 2;
    const SSheetArt art = SheetArtOf(cell.art);
    for (std::uint32_t v = 0; v < h; ++v) {
        for (std::uint32_t u = 0; u < w; ++u) {
            const int texel = SheetArtTexel(art, u, v, w, h);
            if (texel > 0 && texel < 4) canvas.Put(cell.x + 1 + u, cell.y + 1 + v, colours[texel]);
        }
    }
}

// One white Latin glyph centred in the w x h tile at (x, y), `drop` texels lower.
void PutSheetGlyph(SheetCanvas& canvas, std::uint32_t x, std::uint32_t y, std::uint32_t cp, std::uint32_t pixels,
                   std::uint32_t w, std::uint32_t h, std::uint32_t drop) {
    std::vector<std::uint8_t> tile;
    std::string error;
    if (!LatinGlyphTile(cp, pixels, w, h, &tile, error)) return;
    for (std::uint32_t v = 0; v + drop < h; ++v) {
        for (std::uint32_t u = 0; u < w; ++u) {
            const std::uint8_t a = tile[std::size_t{v} * w + u];
            if (a == 0) continue;
            std::uint8_t* p = &canvas.rgba[(std::size_t{y + v + drop} * canvas.w + x + u) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = a;
        }
    }
}

// The figures' strip and the level label: white glyphs the screens tint with a figure's
// colour (a plate under them drew every level, count and percentage as a block of bars).
void PaintSheetGlyphs(SheetCanvas& canvas, const SheetCell& cell) {
    if (cell.art == "numbers") {
        constexpr std::uint32_t kCell = 36, kSigns[][2] = {{11, 0xD7}, {12, '%'}};
        for (std::uint32_t d = 0; d < 10 && (d + 1) * kCell <= cell.w; ++d)
            PutSheetGlyph(canvas, cell.x + d * kCell, cell.y, '0' + d, 30, kCell, cell.h, 0);
        for (const auto& sign : kSigns)
            if ((sign[0] + 1) * kCell <= cell.w) PutSheetGlyph(canvas, cell.x + sign[0] * kCell, cell.y, sign[1], 26, kCell, cell.h, 0);
    } else if (cell.art == "level") {
        // Each glyph is centred on its own ink: the small v is set down onto the L's line.
        const std::uint32_t half = cell.w / 2;
        PutSheetGlyph(canvas, cell.x, cell.y, 'L', 26, half, cell.h, 0);
        PutSheetGlyph(canvas, cell.x + half, cell.y, 'v', 26, cell.w - half, cell.h, 4);
    }
}

} // namespace

bool ReadSheetLayout(const std::string& path, bool asian, SheetLayout* layout, std::string& error) {
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines, error)) return false;
    *layout = SheetLayout{};
    for (const SourceLine& line : lines) {
        const std::vector<std::string>& f = line.fields;
        const std::string scope = f.empty() ? "" : f.back();
        const bool scoped = scope == "latin" || scope == "asian";
        if (scoped && (scope == "asian") != asian) continue;
        std::int64_t n[6] = {};
        if (f.size() >= 4 && f[0] == "texture") {
            if (!ParseSourceNumber(f[1], 0, 6, &n[0]) || !ParseSourceNumber(f[2], 1, 4096, &n[1]) ||
                !ParseSourceNumber(f[3], 1, 4096, &n[2])) {
                error = line.where + ": bad texture";
                return false;
            }
            layout->width[n[0]] = static_cast<std::uint32_t>(n[1]);
            layout->height[n[0]] = static_cast<std::uint32_t>(n[2]);
            continue;
        }
        if (f.size() < 8 || f[0] != "cell") {
            error = line.where + ": expected a texture or a cell";
            return false;
        }
        const std::int64_t limits[6] = {65535, 6, 4096, 4096, 4096, 4096};
        for (int i = 0; i < 6; ++i) {
            if (!ParseSourceNumber(f[1 + i], 0, limits[i], &n[i])) {
                error = line.where + ": bad number";
                return false;
            }
        }
        SheetCell cell{static_cast<std::uint32_t>(n[0]), static_cast<std::uint32_t>(n[1]),
                       static_cast<std::uint32_t>(n[2]), static_cast<std::uint32_t>(n[3]),
                       static_cast<std::uint32_t>(n[4]), static_cast<std::uint32_t>(n[5]), f[7],
                       f.size() >= 9 && f[8] != "latin" && f[8] != "asian" ? f[8] : std::string()};
        if (cell.x + cell.w > layout->width[cell.texture] || cell.y + cell.h > layout->height[cell.texture]) {
            error = line.where + ": the cell lies outside its texture";
            return false;
        }
        layout->cells.push_back(cell);
    }
    return true;
}

std::vector<std::uint8_t> CommonSheetPixels(const SheetLayout& layout, std::uint32_t index, std::uint32_t language) {
    SheetCanvas canvas{layout.width[index], layout.height[index], {}};
    canvas.rgba.assign(std::size_t{canvas.w} * canvas.h * 4, 0);
    for (const SheetCell& cell : layout.cells) {
        if (cell.texture != index) continue;
        PaintSheetCell(canvas, cell);
        PaintSheetGlyphs(canvas, cell);
        if (!cell.words.empty()) LetterMenuCell(canvas.rgba, canvas.w, cell, language);
    }
    return std::move(canvas.rgba);
}

std::vector<std::uint8_t> CommonSheetFile(const SheetLayout& layout, bool srgb, std::uint32_t language) {
    std::vector<std::uint8_t> pixels[7];
    for (std::uint32_t t = 0; t < 7 && layout.width[t] != 0; ++t) pixels[t] = CommonSheetPixels(layout, t, language);
    return SheetFileOf(layout, pixels, srgb);
}

std::vector<std::uint8_t> SheetFileOf(const SheetLayout& layout, std::vector<std::uint8_t>* pixels, bool srgb) {
    fixtures::G1tFile file;
    // Layouts of fewer textures leave the rest unsized.
    for (std::uint32_t t = 0; t < 7 && layout.width[t] != 0; ++t) {
        fixtures::G1tTexture texture =
            fixtures::G1tPlainTexture(kSheetRgba8Code, SheetLog2(layout.width[t]), SheetLog2(layout.height[t]), 1);
        texture.pixels = std::move(pixels[t]);
        // The sRGB bit lives in the extended header.
        texture.extended = srgb;
        texture.srgb = srgb;
        file.textures.push_back(std::move(texture));
    }
    return fixtures::WriteG1t(file);
}

bool WriteCommonSheets(const std::string& sourceFolder, EntrySink& sink) {
    SheetLayout layouts[2];
    for (int asian = 0; asian < 2; ++asian) {
        std::string error;
        if (!ReadSheetLayout(sourceFolder + "/sheets/common.txt", asian != 0, &layouts[asian], error))
            return sink.Fail(error);
    }
    // A file per language, painted once for every language whose script and lettered
    // words are the same (the Latin-script languages share one while their words do).
    std::string keys[kCommonSheetLanguages];
    std::vector<std::uint8_t> files[kCommonSheetLanguages];
    for (std::uint32_t language = 0; language < kCommonSheetLanguages; ++language) {
        const bool asian = SheetLanguageIsAsian(language);
        keys[language] = asian ? "asian\n" : "latin\n";
        for (const SheetCell& cell : layouts[asian ? 1 : 0].cells)
            if (!cell.words.empty()) keys[language] += MenuCellWords(cell.words, language) + '\n';
        std::uint32_t same = 0;
        while (same < language && keys[same] != keys[language]) ++same;
        files[language] = same < language ? files[same] : CommonSheetFile(layouts[asian ? 1 : 0], true, language);
        if (!sink.PutCompressed(Writer::CommonSheet, kCommonSheetFirstId + language, files[language])) return false;
    }
    return true;
}

} // namespace datagen
