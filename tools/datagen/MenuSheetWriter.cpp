#include "tools/datagen/MenuSheetWriter.h"

#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/datagen/WorldMapArt.h"
#include "tools/datagen/WorldMapPicture.h"
#include "tools/fixtures/ChunkedZlibWriter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>

namespace datagen {

void MenuSheetColour(std::uint32_t sheet, std::uint32_t number, std::uint8_t out[4]) {
    // Cells differ in red and green, sheets in blue.
    out[0] = static_cast<std::uint8_t>(16 + (number % 16) * 15);
    out[1] = static_cast<std::uint8_t>(16 + (number / 16) * 30);
    out[2] = static_cast<std::uint8_t>(40 + sheet * 40);
    out[3] = 255;
}

std::string MenuCellWords(const std::string& words, std::uint32_t language) {
    std::size_t begin = 0;
    std::string first;
    for (std::uint32_t i = 0;; ++i) {
        const std::size_t end = words.find('|', begin);
        const std::string part = words.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (i == 0) first = part;
        if (i == language) return part.empty() ? first : part;
        if (end == std::string::npos) return first;
        begin = end + 1;
    }
}

namespace {

// The words of every lettered cell in a language: two languages whose keys match share
// one painted file.
std::string MenuSheetWordsKey(const SheetLayout& layout, std::uint32_t language) {
    std::string key;
    for (const SheetCell& cell : layout.cells) {
        if (!cell.words.empty()) key += MenuCellWords(cell.words, language) + '\n';
    }
    return key;
}

} // namespace

// Light lettering centred on a cell, for the pictures that name a page. The Latin face
// is the one the font pages are drawn from, so a generator run that gets here has it;
// without it the plate stays plain.
void LetterMenuCell(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell, std::uint32_t language) {
    std::vector<std::uint8_t> alpha;
    std::string error;
    const std::string words = MenuCellWords(cell.words, language);
    if (!LanguageTextTile(language, words.c_str(), cell.h * 5 / 8, cell.w, cell.h, &alpha, error)) return;
    for (std::uint32_t v = 0; v < cell.h; ++v) {
        for (std::uint32_t u = 0; u < cell.w; ++u) {
            const std::uint32_t a = alpha[std::size_t{v} * cell.w + u];
            std::uint8_t* p = &rgba[(std::size_t{cell.y + v} * width + cell.x + u) * 4];
            for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>((kMenuSheetLettering[i] * a + p[i] * (255 - a)) / 255);
        }
    }
}


// A drawn face over the cell's own colour, for the portraits of the persons who speak
// and the party member pictures: hair, a face with eyes and a mouth, shoulders. The
// corners keep the cell's colour, so a probe there still tells the cell; the hair and
// the clothes differ by cell.
void DrawMenuFace(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell) {
    static constexpr std::uint8_t kHair[3][3] = {{112, 68, 38}, {214, 172, 86}, {150, 150, 164}};
    static constexpr std::uint8_t kCloth[3][3] = {{176, 48, 52}, {52, 120, 184}, {92, 140, 72}};
    const std::uint8_t* hair = kHair[cell.number % 3];
    const std::uint8_t* cloth = kCloth[cell.number % 3];
    for (std::uint32_t v = 0; v < cell.h; ++v) {
        for (std::uint32_t u = 0; u < cell.w; ++u) {
            const std::uint8_t* c = MenuFaceTexel(u, v, cell.w, cell.h, hair, cloth);
            if (!c) continue;
            std::uint8_t* p = &rgba[(std::size_t{cell.y + v} * width + cell.x + u) * 4];
            for (int i = 0; i < 3; ++i) p[i] = c[i];
        }
    }
}

const std::uint8_t* MenuCoinTexel(std::uint32_t u, std::uint32_t v, std::uint32_t w, std::uint32_t h) {
    const float x = (static_cast<float>(u) + 0.5f) / static_cast<float>(w);
    const float y = (static_cast<float>(v) + 0.5f) / static_cast<float>(h);
    // Three coins, the front one lowest and drawn last, so it lies over the two behind.
    static constexpr float kCoins[3][2] = {{0.36f, 0.36f}, {0.64f, 0.42f}, {0.46f, 0.64f}};
    const std::uint8_t* texel = nullptr;
    for (const auto& c : kCoins) {
        const float dx = (x - c[0]) / 0.27f, dy = (y - c[1]) / 0.3f;
        const float d = dx * dx + dy * dy;
        if (d > 1.0f) continue;
        if (d > 0.62f) texel = kMenuCoinRim;
        else if (dx > -0.55f && dx < -0.2f && dy > -0.55f && dy < -0.1f) texel = kMenuCoinShine;
        else texel = kMenuCoinFace;
    }
    return texel;
}

void DrawMenuCoins(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell) {
    for (std::uint32_t v = 0; v < cell.h; ++v) {
        for (std::uint32_t u = 0; u < cell.w; ++u) {
            const std::uint8_t* c = MenuCoinTexel(u, v, cell.w, cell.h);
            std::uint8_t* p = &rgba[(std::size_t{cell.y + v} * width + cell.x + u) * 4];
            for (int i = 0; i < 4; ++i) p[i] = c != nullptr ? c[i] : 0;
        }
    }
}

void MenuBannerTexel(std::uint32_t u, std::uint32_t v, std::uint32_t w, std::uint32_t h, const std::uint8_t body[4],
                     std::uint8_t out[4]) {
    const float fu = static_cast<float>(u) + 0.5f, fv = static_cast<float>(v) + 0.5f;
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    const float end = H * 0.45f;                        // each folded end's length
    const float fromEnd = std::min(fu, W - fu);         // distance to the nearer end
    const float fromMiddle = std::fabs(fv - H * 0.5f);  // distance to the middle row
    for (int i = 0; i < 4; ++i) out[i] = 0;
    // A clear band along the top and the bottom, and the ends' swallowtail notches.
    if (fv < H * 0.05f || fv > H * 0.95f) return;
    if (fromEnd < end && fromMiddle < (end - fromEnd) * 0.9f) return;
    // The ends fold under the ribbon: a darker cloth; the ribbon itself carries a light
    // stitched line near its top and bottom.
    const bool folded = fromEnd < end;
    const bool stitch = !folded && std::fabs(fromMiddle - H * 0.36f) < H * 0.025f;
    for (int i = 0; i < 3; ++i) {
        const int c = body[i];
        out[i] = static_cast<std::uint8_t>(stitch ? std::min(255, c + 120) : folded ? c * 2 / 3 : c);
    }
    out[3] = 255;
}

void MenuSceneTexel(std::uint32_t u, std::uint32_t v, std::uint32_t w, std::uint32_t h, std::uint8_t out[4]) {
    const float x = (static_cast<float>(u) + 0.5f) / static_cast<float>(w);
    const float y = (static_cast<float>(v) + 0.5f) / static_cast<float>(h);
    const auto mix = [&](const float a[3], const float b[3], float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>(a[i] + (b[i] - a[i]) * t + 0.5f);
        out[3] = 255;
    };
    const auto put = [&](int r, int g, int b) {
        out[0] = static_cast<std::uint8_t>(r), out[1] = static_cast<std::uint8_t>(g), out[2] = static_cast<std::uint8_t>(b);
        out[3] = 255;
    };
    static constexpr float kSkyTop[3] = {78, 130, 200}, kSkyLow[3] = {192, 212, 230};
    static constexpr float kGroundNear[3] = {66, 94, 46}, kGroundFar[3] = {108, 142, 74};
    const float horizon = 0.62f + 0.025f * std::sin(x * 5.0f + 1.0f);
    // The landmark: a stone tower with a pointed roof and a dark window, right of the
    // middle, standing on the ground.
    const float towerLeft = 0.64f, towerRight = 0.72f, towerTop = 0.32f, roofTop = 0.2f;
    const float towerMiddle = (towerLeft + towerRight) * 0.5f;
    if (x >= towerLeft && x <= towerRight && y >= towerTop && y <= horizon + 0.02f) {
        if (std::fabs(x - towerMiddle) <= 0.01f && y >= 0.38f && y <= 0.45f) return put(36, 30, 44);
        return put(x < towerMiddle ? 118 : 88, x < towerMiddle ? 108 : 80, x < towerMiddle ? 120 : 94);
    }
    if (y >= roofTop && y < towerTop &&
        std::fabs(x - towerMiddle) <= (towerRight - towerLeft) * 0.62f * (y - roofTop) / (towerTop - roofTop))
        return put(128, 52, 46);
    if (y >= horizon) {
        // A light track from the near ground up to the tower's foot.
        const float t = (y - horizon) / (1.0f - horizon);
        const float track = towerMiddle + (0.46f - towerMiddle) * t;
        if (std::fabs(x - track) <= 0.012f + 0.07f * t) return put(172, 156, 114);
        return mix(kGroundFar, kGroundNear, t);
    }
    // Far hills along the horizon, then the sky with a low sun at the upper left.
    if (y >= 0.5f + 0.05f * std::sin(x * 9.0f) + 0.03f * std::sin(x * 23.0f + 2.0f)) return put(98, 130, 142);
    const float sx = (x - 0.2f) * static_cast<float>(w) / static_cast<float>(h), sy = y - 0.22f;
    if (sx * sx + sy * sy <= 0.0036f) return put(250, 238, 184);
    mix(kSkyTop, kSkyLow, y / horizon);
}

const std::uint8_t* MenuFaceTexel(std::uint32_t u, std::uint32_t v, std::uint32_t w, std::uint32_t h,
                                  const std::uint8_t hair[3], const std::uint8_t cloth[3]) {
    const float x = (static_cast<float>(u) + 0.5f) / static_cast<float>(w) - 0.5f;
    const float y = (static_cast<float>(v) + 0.5f) / static_cast<float>(h) - 0.5f;
    const auto inside = [&](float cx, float cy, float rx, float ry) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
    const bool face = inside(0.0f, 0.04f, 0.25f, 0.3f);
    if (face) {
        if (y < -0.14f) return hair; // the fringe
        if (inside(-0.1f, -0.01f, 0.035f, 0.045f) || inside(0.1f, -0.01f, 0.035f, 0.045f)) return kMenuFaceEyes;
        if (std::fabs(y - 0.16f) < 0.014f && std::fabs(x) < 0.08f) return kMenuFaceMouth;
        return kMenuFaceSkin;
    }
    if (inside(0.0f, -0.06f, 0.32f, 0.34f)) return hair;
    if (y > 0.3f && inside(0.0f, 0.64f, 0.42f, 0.3f)) return cloth;
    return nullptr;
}

namespace {

// A "map" cell holds one quarter of the world map's picture, the picture twice the
// cell's size each way: cell 0 its upper left, 1 upper right, 2 lower left, 3 lower
// right. Cut from one painting, the four tiles meet without a seam.
void DrawMenuMapQuarter(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell) {
    const bool sheetSize = cell.w * 2 == kWorldMapPictureWidth && cell.h * 2 == kWorldMapPictureHeight;
    WorldMapPicture other;
    if (!sheetSize) other = PaintWorldMap(cell.w * 2, cell.h * 2);
    const WorldMapPicture& picture = sheetSize ? SheetWorldMapPicture() : other;
    const std::uint32_t quarter = cell.number % 4;
    const std::uint32_t left = quarter % 2 * cell.w, top = quarter / 2 * cell.h;
    for (std::uint32_t v = 0; v < cell.h && top + v < picture.height; ++v) {
        const std::uint8_t* from = &picture.rgba[(std::size_t{top + v} * picture.width + left) * 4];
        std::copy(from, from + std::size_t{std::min(cell.w, picture.width - left)} * 4,
                  &rgba[(std::size_t{cell.y + v} * width + cell.x) * 4]);
    }
}

} // namespace

std::vector<std::uint8_t> MenuSheetPixels(const SheetLayout& layout, std::uint32_t sheet, std::uint32_t index,
                                          std::uint32_t language) {
    const std::uint32_t width = layout.width[index];
    std::vector<std::uint8_t> rgba(std::size_t{width} * layout.height[index] * 4, 0);
    for (const SheetCell& cell : layout.cells) {
        if (cell.texture != index) continue;
        // The world map's icons, marks and plates are drawn pictures, lettered by
        // their own painter inside their borders.
        if (IsWorldMapArt(cell.art)) {
            PaintWorldMapArt(rgba, width, cell, language);
            continue;
        }
        std::uint8_t c[4];
        MenuSheetColour(sheet, cell.number, c);
        if (cell.art == "paper") std::copy(std::begin(kMenuSheetPaper), std::end(kMenuSheetPaper), c);
        // A plate light lettering or light words stand on: the cell's colour darkened, as
        // the common sheet's dark plates are.
        if (cell.art == "dark")
            for (int i = 0; i < 3; ++i) c[i] = static_cast<std::uint8_t>(c[i] / 4);
        for (std::uint32_t v = 0; v < cell.h; ++v) {
            for (std::uint32_t u = 0; u < cell.w; ++u) {
                std::uint8_t* p = &rgba[(std::size_t{cell.y + v} * width + cell.x + u) * 4];
                for (int i = 0; i < 4; ++i) p[i] = c[i];
            }
        }
        if (cell.art == "banner" || cell.art == "scene") {
            for (std::uint32_t v = 0; v < cell.h; ++v) {
                for (std::uint32_t u = 0; u < cell.w; ++u) {
                    std::uint8_t* p = &rgba[(std::size_t{cell.y + v} * width + cell.x + u) * 4];
                    std::uint8_t texel[4];
                    if (cell.art == "banner") MenuBannerTexel(u, v, cell.w, cell.h, c, texel);
                    else MenuSceneTexel(u, v, cell.w, cell.h, texel);
                    for (int i = 0; i < 4; ++i) p[i] = texel[i];
                }
            }
        }
        if (cell.art == "face") DrawMenuFace(rgba, width, cell);
        if (cell.art == "coins") DrawMenuCoins(rgba, width, cell);
        if (cell.art == "map") DrawMenuMapQuarter(rgba, width, cell);
        if (!cell.words.empty()) LetterMenuCell(rgba, width, cell, language);
    }
    return rgba;
}

bool WriteMenuSheets(const std::string& sourceFolder, EntrySink& sink) {
    // Painted and compressed once per process and source folder, as the HUD sheets are:
    // the portrait and result textures are large.
    struct Stored {
        std::string folder;
        std::string keys[7];
        std::vector<std::uint8_t> bytes[7];
        std::uint32_t size[7] = {};
    };
    static std::mutex lock;
    static Stored stored[std::size(kMenuSheetFiles)];
    for (std::uint32_t k = 0; k < std::size(kMenuSheetFiles); ++k) {
        const MenuSheetFile& sheet = kMenuSheetFiles[k];
        // A file per language holds that language's words; a shared file the first.
        const std::uint32_t languages = sheet.files == 7 ? 7 : 1;
        std::vector<std::uint8_t> bytes[7];
        std::uint32_t size[7] = {};
        {
            std::lock_guard<std::mutex> guard(lock);
            Stored& entry = stored[k];
            if (entry.folder != sourceFolder || entry.bytes[0].empty()) {
                SheetLayout layout;
                std::string error;
                if (!ReadSheetLayout(sourceFolder + "/sheets/" + sheet.layout, false, &layout, error))
                    return sink.Fail(error);
                for (std::uint32_t language = 0; language < languages; ++language) {
                    entry.keys[language] = MenuSheetWordsKey(layout, language);
                    std::uint32_t same = 0;
                    while (same < language && entry.keys[same] != entry.keys[language]) ++same;
                    if (same < language) {
                        entry.bytes[language] = entry.bytes[same];
                        entry.size[language] = entry.size[same];
                        continue;
                    }
                    std::vector<std::uint8_t> pixels[7];
                    for (std::uint32_t t = 0; t < 7 && layout.width[t] != 0; ++t)
                        pixels[t] = MenuSheetPixels(layout, k, t, language);
                    const std::vector<std::uint8_t> file = SheetFileOf(layout, pixels, true);
                    entry.size[language] = static_cast<std::uint32_t>(file.size());
                    entry.bytes[language] = fixtures::BuildChunkedZlib(file.data(), file.size(), kEntryChunkSize);
                }
                entry.folder = sourceFolder;
            }
            for (std::uint32_t language = 0; language < languages; ++language) {
                bytes[language] = entry.bytes[language];
                size[language] = entry.size[language];
            }
        }
        for (std::uint32_t f = 0; f < sheet.files; ++f) {
            const std::uint32_t language = f < languages ? f : 0;
            if (!sink.PutStored(Writer::MenuSheets, sheet.firstId + f, bytes[language], size[language])) return false;
        }
    }
    return true;
}

} // namespace datagen
