/*
 * Draws the three font pages with FreeType, packs each as a one-texture file and hands it to the
 * entry sink as a chunked-zlib entry. WriteFontPages asks CachedFontPage for a page, which reads
 * it from the disk cache or has BuildFontPage draw it; there the Latin or CJK builder places
 * glyphs cell by cell through DrawGlyph and PageFile encodes the result. A character that no font
 * can draw fails the page, and the message travels back through the error string to the sink. The
 * tile functions share the fonts but not the pages or the cache: they render one glyph or one line
 * of text as plain coverage for other art.
 */
#include "tools/datagen/FontPageWriter.h"

#include "game/ui/text/GlyphTables.h"
#include "platform/TextCodePage.h"
#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/BlockEncoder.h"
#include "tools/fixtures/ChunkedZlibWriter.h"
#include "tools/fixtures/G1tWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#ifndef OVT_FONT_CACHE_DIR
// Used by FontPageCacheFolder when the environment names no folder; a build may define it
// beforehand.
#define OVT_FONT_CACHE_DIR "/tmp"
#endif

namespace datagen {
namespace {

// Raised whenever the drawing of a page changes, so cached pages are drawn anew.
constexpr const char* kFontPageVersion = "font-pages-5";

// The fonts come from these absolute paths. Both page builders need the DejaVu and regular CJK
// files, while the bold one is opened for the Korean page alone.
constexpr const char* kDejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjkRegularPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kCjkBoldPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";

constexpr std::uint32_t kRgba8Code = 0;
constexpr std::uint32_t kBc3Code = 8;
constexpr std::uint32_t kClampLinearSampler = 0x02110111;

// Must be declared before the FtFace objects opened from it: locals are destroyed in reverse
// order, and FT_Done_FreeType also frees the library's remaining faces, so a face released after
// it would be freed twice.
struct FtLibrary {
    FT_Library library = nullptr;
    ~FtLibrary() {
        if (library) FT_Done_FreeType(library);
    }
};
// Sole owner of one face, hence not copyable: two copies would both call FT_Done_Face on it. A
// face that was never opened stays null and is skipped.
struct FtFace {
    FT_Face face = nullptr;
    FtFace() = default;
    FtFace(const FtFace&) = delete;
    FtFace& operator=(const FtFace&) = delete;
    ~FtFace() {
        if (face) FT_Done_Face(face);
    }
};

// Opens the face of a collection whose family name holds `family` (any face of a plain
// font file when family is empty).
bool OpenFontFace(FT_Library library, const char* path, const char* family, FtFace* out, std::string& error) {
    FT_Face first = nullptr;
    if (FT_New_Face(library, path, 0, &first) != 0) {
        error = std::string("cannot open the font ") + path;
        return false;
    }
    // Read now, since `first` may be released before the loop that needs the count.
    const FT_Long faces = first->num_faces;
    // The first face is kept when no family is asked for, so the search through the other faces of
    // a collection runs only for a named family that face 0 does not match.
    if (!family || !*family || (first->family_name && std::strstr(first->family_name, family))) {
        out->face = first;
        return true;
    }
    FT_Done_Face(first);
    for (FT_Long i = 1; i < faces; ++i) {
        FT_Face face = nullptr;
        // A face that does not open is passed over; the search fails only when no later face
        // matches either.
        if (FT_New_Face(library, path, i, &face) != 0) continue;
        // The monospaced faces of the collection hold the same language tag, as in "Noto Sans Mono
        // CJK JP", so the tag alone would not tell them apart.
        if (face->family_name && std::strstr(face->family_name, family) && !std::strstr(face->family_name, "Mono")) {
            out->face = face;
            return true;
        }
        FT_Done_Face(face);
    }
    error = std::string("no face \"") + family + "\" in " + path;
    return false;
}

// One coverage byte per texel, rows from the top without padding, so texel (x, y) is alpha[y *
// width + x]. The builders size `alpha` to width * height before drawing.
struct Page {
    std::uint32_t width, height;
    std::vector<std::uint8_t> alpha;
};

// kClipped: inked, but rows of ink fell outside the cell's inner rows and were lost.
enum class Drawn { kMissing, kBlank, kInked, kClipped };

// Rows of the em above the baseline. CJK faces: 0.88, the em box centred in the cell's
// 30 inner rows. The Latin page's face needs 0.85 of its 26 texels: its accented
// capitals reach 24 texels above the baseline and its deepest descenders 6 below,
// exactly the 30 inner rows (a higher baseline cut the accents off À, É, Ñ, Ö, Ü).
constexpr float kCjkAbove = 0.88f, kLatinPageAbove = 0.85f, kLatinFallbackAbove = 0.78f;

// Spaces and the Hangul filler are the only characters without ink.
bool BlankByDesign(std::uint32_t cp) { return cp == 0x20 || cp == 0x3000 || cp == 0x3164; }

// The plus signs, which the result plates draw before a gain: their strokes are
// thickened by this much (26.6 fixed point, two texels).
bool IsThinSign(std::uint32_t cp) { return cp == 0x2B || cp == 0xFF0B; }
constexpr FT_Pos kThinSignEmbolden = 2 * 64;

// Draws the code point's glyph into the cell at (x, y), `limit` texels wide (the
// glyph's advance), keeping one empty texel on every side.
Drawn DrawGlyph(FT_Face face, std::uint32_t cp, std::uint32_t pixels, Page& page, std::uint32_t x, std::uint32_t y,
                std::uint32_t limit, float latinAbove = kLatinFallbackAbove) {
    // Index 0 is FreeType's answer for a character the face lacks. The callers take kMissing as
    // the cue to try another font, so it must be told apart from a glyph that is merely empty.
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0) return Drawn::kMissing;
    if (FT_Set_Pixel_Sizes(face, 0, pixels) != 0) return Drawn::kMissing;
    if (IsThinSign(cp)) {
        // Drawn bolder: the result plates draw the sign before a gain some 2.4 times
        // smaller than its cell on a 1280 x 720 screen, and the page has one level, so
        // its upright stroke of two texels fell between the samples and "+" read "-".
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE ||
            FT_Outline_Embolden(&face->glyph->outline, kThinSignEmbolden) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return Drawn::kMissing;
    } else if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
        return Drawn::kMissing;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0) return Drawn::kBlank;
    // The Latin face elsewhere (the big pages' fallback) keeps 0.78, its descenders
    // being deeper than the CJK faces'.
    const bool cjk = face->family_name && std::strstr(face->family_name, "CJK");
    // `latinAbove` counts only for faces without "CJK" in their family name; a CJK face keeps its
    // own share whatever the caller passes.
    const float above = cjk ? kCjkAbove : latinAbove;
    // For a CJK glyph of 28 pixels at y = 0 this is 1 + 1 + 25 = 27; for the Latin page's 26
    // pixels it is 1 + 2 + 22 = 25, so ink 24 texels high starts in row 1 and 6 texels below the
    // baseline end just before row 31.
    const std::int32_t baseline = static_cast<std::int32_t>(y) + 1 + static_cast<std::int32_t>(30 - pixels) / 2 +
                                  static_cast<std::int32_t>(static_cast<float>(pixels) * above + 0.5f);
    const std::int32_t width = static_cast<std::int32_t>(bitmap.width);
    // Centres the bitmap in the advance and ignores the glyph's own side bearing: 20 texels of ink
    // in a limit of 32 start at column 6. A glyph too wide for its limit starts at column 1 and
    // loses its right-hand columns.
    const std::int32_t left = static_cast<std::int32_t>(x) + std::max(1, (static_cast<std::int32_t>(limit) - width) / 2);
    const std::int32_t top = baseline - face->glyph->bitmap_top;
    // The bounds leave one empty texel at each edge, so linear filtering at a cell's border does
    // not pick up ink from the neighbouring cell. xMax and yMax are exclusive.
    const std::int32_t xMin = static_cast<std::int32_t>(x) + 1, xMax = static_cast<std::int32_t>(x + limit) - 1;
    const std::int32_t yMin = static_cast<std::int32_t>(y) + 1, yMax = static_cast<std::int32_t>(y) + 31;
    bool inked = false, clipped = false;
    for (std::int32_t row = 0; row < static_cast<std::int32_t>(bitmap.rows); ++row) {
        const std::int32_t py = top + row;
        if (py < yMin || py >= yMax) {
            // Rows outside the cell matter only if they hold ink; an empty bitmap row there does
            // not make the glyph clipped. Columns cut off at the sides are not reported at all.
            for (std::int32_t col = 0; col < width; ++col) clipped = clipped || bitmap.buffer[row * bitmap.pitch + col] != 0;
            continue;
        }
        for (std::int32_t col = 0; col < width; ++col) {
            const std::int32_t px = left + col;
            if (px < xMin || px >= xMax) continue;
            const std::uint8_t value = bitmap.buffer[row * bitmap.pitch + col];
            std::uint8_t& texel = page.alpha[static_cast<std::size_t>(py) * page.width + static_cast<std::size_t>(px)];
            // Taking the larger value means that drawing over a texel can only add ink, never
            // erase what an earlier glyph left there.
            texel = std::max(texel, value);
            inked = inked || value != 0;
        }
    }
    // Comes before the clipped test, so a glyph whose ink lies wholly outside the cell counts as
    // blank.
    if (!inked) return Drawn::kBlank;
    return clipped ? Drawn::kClipped : Drawn::kInked;
}

// Each texel is white, even where nothing is drawn, and only alpha carries the glyph. Filtering
// between ink and empty texels therefore blends white with white and leaves no dark rim around the
// letters.
std::vector<std::uint8_t> PageRgba(const Page& page) {
    std::vector<std::uint8_t> rgba(page.alpha.size() * 4, 255);
    for (std::size_t i = 0; i < page.alpha.size(); ++i) rgba[i * 4 + 3] = page.alpha[i];
    return rgba;
}

// Rounds up to the next exponent: 1024 gives 10, 1025 gives 11. PageFile does not pad the pixels
// to match, so the page sides have to be powers of two already.
std::uint32_t Log2Of(std::uint32_t v) {
    std::uint32_t n = 0;
    while ((1u << n) < v) ++n;
    return n;
}

// With `blocks` set the page is stored as BC3, which takes 16 bytes per 4 x 4 block, a quarter of
// the plain RGBA8 form.
std::vector<std::uint8_t> PageFile(const Page& page, bool blocks) {
    fixtures::G1tTexture texture =
        fixtures::G1tPlainTexture(blocks ? kBc3Code : kRgba8Code, Log2Of(page.width), Log2Of(page.height), 1);
    texture.sampler = kClampLinearSampler;
    const std::vector<std::uint8_t> rgba = PageRgba(page);
    texture.pixels = blocks ? fixtures::EncodeBc3(rgba.data(), page.width, page.height) : rgba;
    fixtures::G1tFile file;
    file.textures.push_back(std::move(texture));
    return fixtures::WriteG1t(file);
}

// Fills a grid of 16 cells per row in the order of the glyph map. *file is assigned only after the
// last glyph has succeeded, so a failure leaves the caller's bytes as they were.
bool BuildLatinPage(FT_Library library, std::vector<std::uint8_t>* file, std::string& error) {
    FtFace latin, wide;
    if (!OpenFontFace(library, kDejaVuPath, "", &latin, error) ||
        !OpenFontFace(library, kCjkRegularPath, "CJK JP", &wide, error))
        return false;
    Page page{glyphs::kLatinPageWidth, glyphs::kLatinPageHeight, {}};
    page.alpha.assign(std::size_t{page.width} * page.height, 0);
    const glyphs::LatinGlyph* map = glyphs::LatinGlyphMap();
    for (std::uint32_t i = 0; i < glyphs::kLatinGlyphCount; ++i) {
        // Entries without a drawable character keep their empty cell, so the position of the
        // glyphs after them still follows from the index.
        if (map[i].code == 0 || map[i].code == 0x7F) continue;
        const std::uint32_t cp = glyphs::UnpackUtf8(map[i].code);
        // CJK punctuation, kana and the half-width and full-width forms come from the CJK face
        // first; other characters try DejaVu first, with the other face as the fallback in both
        // cases.
        const bool fullWidth = (cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0xFF00 && cp <= 0xFFEF);
        // Entry 33 lands in column 1 of row 2.
        const std::uint32_t x = i % 16 * glyphs::kCell, y = i / 16 * glyphs::kCell;
        // At least 3, because DrawGlyph keeps a margin texel on both sides: a limit of 3 still
        // leaves one column for ink.
        const std::uint32_t limit = std::max<std::uint32_t>(3, static_cast<std::uint32_t>(map[i].advance));
        FT_Face order[2] = {fullWidth ? wide.face : latin.face, fullWidth ? latin.face : wide.face};
        Drawn drawn = Drawn::kMissing;
        for (FT_Face face : order) {
            drawn = DrawGlyph(face, cp, face == latin.face ? 26 : 28, page, x, y, limit, kLatinPageAbove);
            // Only a missing glyph moves on to the second font. A blank or clipped one ends the
            // search and is judged below.
            if (drawn != Drawn::kMissing) break;
        }
        if (drawn == Drawn::kMissing) {
            char message[64];
            std::snprintf(message, sizeof message, "font page 72: no font has U+%04X", static_cast<unsigned>(cp));
            error = message;
            return false;
        }
        // A character that ought to be visible but left no ink would show up as a gap in the text,
        // so it stops the build here.
        if (drawn == Drawn::kBlank && !BlankByDesign(cp)) {
            char message[64];
            std::snprintf(message, sizeof message, "font page 72: U+%04X is blank", static_cast<unsigned>(cp));
            error = message;
            return false;
        }
        // Stricter than BuildCjkPage, which accepts a clipped glyph: here a lost row could be the
        // accent that tells two letters apart.
        if (drawn == Drawn::kClipped) {
            char message[64];
            std::snprintf(message, sizeof message, "font page 72: U+%04X does not fit its cell", static_cast<unsigned>(cp));
            error = message;
            return false;
        }
    }
    *file = PageFile(page, false);
    return true;
}

// Lays out one language's code list at 128 cells per row. The Korean page holds the list twice,
// regular and then bold kCjkAltStyleOffset texels lower; the Chinese page has the regular style
// only. Each style also gets a row of half-width ASCII near the bottom edge.
bool BuildCjkPage(FT_Library library, bool korean, std::vector<std::uint8_t>* file, std::string& error) {
    const char* family = korean ? "CJK KR" : "CJK TC";
    FtFace regular, bold, latin;
    if (!OpenFontFace(library, kCjkRegularPath, family, &regular, error) ||
        !OpenFontFace(library, kDejaVuPath, "", &latin, error))
        return false;
    // For Chinese `bold` stays null, which is fine because the style loop below then ends before
    // it would be used.
    if (korean && !OpenFontFace(library, kCjkBoldPath, family, &bold, error)) return false;
    Page page{glyphs::kCjkPageSize, glyphs::kCjkPageSize, {}};
    page.alpha.assign(std::size_t{page.width} * page.height, 0);
    const std::uint16_t* codes = korean ? glyphs::KoreanCodes() : glyphs::ChineseCodes();
    const std::uint32_t count = korean ? glyphs::kKoreanCodeCount : glyphs::kChineseCodeCount;
    const std::uint32_t codePage = korean ? plat::kCodePageKorean : plat::kCodePageTraditionalChinese;
    const std::uint32_t styles = korean ? 2 : 1;
    for (std::uint32_t style = 0; style < styles; ++style) {
        FT_Face face = style ? bold.face : regular.face;
        const std::uint32_t yOffset = style ? glyphs::kCjkAltStyleOffset : 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint16_t code = codes[i];
            // Korean A1A0 is no character of the code page: the page's blank.
            if (korean && code == 0xA1A0) continue;
            // The list holds double-byte codes with the lead byte on top: Korean 0xB0A1 becomes
            // the bytes B0 A1, which convert to U+AC00.
            const char bytes[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
            char16_t unit[4] = {};
            // Just one UTF-16 unit is accepted, as the code below reads unit[0] alone and has no
            // handling for surrogate pairs.
            if (plat::MultiByteToUtf16(codePage, bytes, unit, 4) != 1) {
                char message[64];
                std::snprintf(message, sizeof message, "font page %u: code %04X does not convert", korean ? 73u : 74u, code);
                error = message;
                return false;
            }
            std::uint32_t cp = unit[0];
            // The code page's user-defined area has no glyphs: the fallback asterisk.
            if (cp >= 0xE000 && cp <= 0xF8FF) cp = 0xFF0A;
            // The cell follows from the list index, skipped codes included: entry 300 sits in
            // column 44 of row 2.
            const std::uint32_t x = i % 128 * glyphs::kCell, y = i / 128 * glyphs::kCell + yOffset;
            Drawn drawn = DrawGlyph(face, cp, 28, page, x, y, glyphs::kCell);
            // The fallback uses the default share of 0.78, so at 26 pixels its baseline is 23
            // texels below the cell's top against 27 for the CJK glyphs, which leaves more room
            // for descenders.
            if (drawn == Drawn::kMissing) drawn = DrawGlyph(latin.face, cp, 26, page, x, y, glyphs::kCell);
            if (drawn == Drawn::kMissing) {
                char message[80];
                std::snprintf(message, sizeof message, "font page %u: no font has U+%04X (code %04X)", korean ? 73u : 74u,
                              static_cast<unsigned>(cp), code);
                error = message;
                return false;
            }
            if (drawn == Drawn::kBlank && !BlankByDesign(cp)) {
                char message[80];
                std::snprintf(message, sizeof message, "font page %u: code %04X is blank", korean ? 73u : 74u, code);
                error = message;
                return false;
            }
        }
        // Half-width ASCII in one row at the bottom of the style.
        const std::uint32_t row = glyphs::kCjkPageSize - (style ? 64u : 32u);
        // The first and last entries are left undrawn; entry 0 would be the space. Otherwise entry
        // h is the character 0x20 + h, so h = 33 draws "A".
        for (std::uint32_t h = 1; h + 1 < glyphs::kHalfWidthCount; ++h) {
            const std::uint32_t limit = static_cast<std::uint32_t>(glyphs::CjkHalfAdvance(h));
            if (DrawGlyph(face, 0x20 + h, 24, page, h * glyphs::kCjkHalfCellWidth, row, std::max<std::uint32_t>(3, limit)) ==
                Drawn::kMissing) {
                error = "font page: no half-width ASCII in the CJK face";
                return false;
            }
        }
    }
    *file = PageFile(page, true);
    return true;
}

// Changes when the font file's size or modification time changes, without reading its contents. A
// file that cannot be examined gives 0.
std::uint64_t FileStamp(const char* path) {
    struct stat st {};
    if (stat(path, &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size) * 1000003u + static_cast<std::uint64_t>(st.st_mtime);
}

// Hashes the drawing version and the stamps of all three fonts into the file name. Nothing deletes
// or compares old cache files: when an input changes the name changes too, the lookup misses and
// the page is drawn anew. Each page's name depends on all the fonts, so replacing one of them
// redraws all three pages.
std::string CacheName(std::uint32_t id) {
    std::uint64_t key = 1469598103934665603ull;
    // Each byte is xored in and then multiplied, so the order of the inputs matters as well as
    // their values.
    const auto mix = [&key](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            key ^= (v >> (i * 8)) & 0xFF;
            key *= 1099511628211ull;
        }
    };
    for (const char* c = kFontPageVersion; *c; ++c) mix(static_cast<unsigned char>(*c));
    mix(FileStamp(kDejaVuPath));
    mix(FileStamp(kCjkRegularPath));
    mix(FileStamp(kCjkBoldPath));
    char name[64];
    // The id stands beside the hash rather than in it, which keeps the three pages apart although
    // their hash is the same.
    std::snprintf(name, sizeof name, "font%u-%016llx.g1t", id, static_cast<unsigned long long>(key));
    return name;
}

// False means "draw it again", whether the file is absent, unreadable or too short. `bytes` may
// then hold part of a file, which does no harm because BuildFontPage assigns the whole vector on
// success.
bool ReadCached(const std::string& path, std::vector<std::uint8_t>* bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
    // A read error also ends the loop above, so it has to be told apart from the end of the file.
    const bool ok = std::ferror(f) == 0 && bytes->size() > 16;
    std::fclose(f);
    return ok;
}

// Written aside and renamed over, so a reader never sees half a page.
void WriteCached(const std::string& folder, const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The result is ignored because the folder usually exists already. Only the last path
    // component is created; if its parent is absent, opening the file below fails and nothing is
    // cached.
    mkdir(folder.c_str(), 0755);
    char suffix[32];
    // The process id gives each process its own temporary file, so two of them drawing the same
    // page do not write into each other's.
    std::snprintf(suffix, sizeof suffix, ".%d.tmp", static_cast<int>(getpid()));
    const std::string temp = path + suffix;
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may reach the disk only then. The temporary file lies in the
    // same folder, which lets rename replace the target in one step.
    if (std::fclose(f) == 0 && ok) std::rename(temp.c_str(), path.c_str());
    else std::remove(temp.c_str());
}

} // namespace

// A variable that is set but empty counts as unset.
std::string FontPageCacheFolder() {
    const char* folder = std::getenv("OVT_FONT_CACHE");
    return folder && *folder ? folder : OVT_FONT_CACHE_DIR;
}

// Draws without looking at the cache. `ft` lives here, outside the two builders, so their faces
// are released before the library is.
bool BuildFontPage(std::uint32_t id, std::vector<std::uint8_t>* file, std::string& error) {
    FtLibrary ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        error = "FreeType does not start";
        return false;
    }
    if (id == kLatinFontPageId) return BuildLatinPage(ft.library, file, error);
    if (id == kKoreanFontPageId || id == kChineseFontPageId) return BuildCjkPage(ft.library, id == kKoreanFontPageId, file, error);
    error = "no font page of that id";
    return false;
}

// On a hit neither FreeType nor a font is opened. Failing to store a new page is not an error: the
// caller still gets it, and the next run simply draws it again.
bool CachedFontPage(std::uint32_t id, std::vector<std::uint8_t>* file, std::string& error) {
    const std::string folder = FontPageCacheFolder();
    const std::string path = folder + "/" + CacheName(id);
    if (ReadCached(path, file)) return true;
    if (!BuildFontPage(id, file, error)) return false;
    WriteCached(folder, path, *file);
    return true;
}

// Renders one DejaVu glyph into a tile of w x h coverage bytes, rows from the top. Ink that would
// touch the outermost texels is dropped, so the tile keeps an empty border even when the glyph is
// too large for it.
bool LatinGlyphTile(std::uint32_t cp, std::uint32_t pixels, std::uint32_t w, std::uint32_t h,
                    std::vector<std::uint8_t>* alpha, std::string& error) {
    FtLibrary ft;
    FtFace face;
    if (FT_Init_FreeType(&ft.library) != 0) {
        error = "FreeType does not start";
        return false;
    }
    if (!OpenFontFace(ft.library, kDejaVuPath, "", &face, error)) return false;
    const FT_UInt index = FT_Get_Char_Index(face.face, cp);
    if (index == 0 || FT_Set_Pixel_Sizes(face.face, 0, pixels) != 0 ||
        FT_Load_Glyph(face.face, index, FT_LOAD_RENDER) != 0) {
        error = "the Latin face has no glyph for a digit-strip character";
        return false;
    }
    alpha->assign(std::size_t{w} * h, 0);
    const FT_Bitmap& bitmap = face.face->glyph->bitmap;
    // Centred on the ink: strip cells hold one glyph each, with no baseline to share.
    const std::int32_t left = (static_cast<std::int32_t>(w) - static_cast<std::int32_t>(bitmap.width)) / 2;
    // A bitmap 20 rows high in a tile of 32 starts at row 6. An oversized one gets a negative
    // start and is cut evenly at both ends.
    const std::int32_t top = (static_cast<std::int32_t>(h) - static_cast<std::int32_t>(bitmap.rows)) / 2;
    for (std::int32_t row = 0; row < static_cast<std::int32_t>(bitmap.rows); ++row) {
        for (std::int32_t col = 0; col < static_cast<std::int32_t>(bitmap.width); ++col) {
            const std::int32_t x = left + col, y = top + row;
            if (x < 1 || y < 1 || x + 1 >= static_cast<std::int32_t>(w) || y + 1 >= static_cast<std::int32_t>(h)) continue;
            (*alpha)[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] =
                bitmap.buffer[row * bitmap.pitch + col];
        }
    }
    return true;
}

namespace {

// The next code point of a UTF-8 string, or 0 at its end or at a broken sequence.
std::uint32_t NextLetteringCodePoint(const char*& p) {
    const auto b = static_cast<std::uint8_t>(*p);
    if (b == 0) return 0;
    // The top bits of the lead byte give the number of bytes that follow; a stray continuation
    // byte matches no pattern and yields -1.
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. For C3 89 that is 3, and (3 << 6) | 9 gives U+00C9.
    std::uint32_t cp = extra == 0 ? b : b & (0x3Fu >> extra);
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
        const auto c = static_cast<std::uint8_t>(*p);
        // The string's terminator is no continuation byte either, so a sequence cut short stops
        // here and the reader never steps past the end.
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    return cp;
}

} // namespace

namespace {

// A line set on one baseline with the face of `path` whose family holds `family`.
bool FaceTextTile(const char* path, const char* family, const char* utf8, std::uint32_t pixels, std::uint32_t w,
                  std::uint32_t h, std::vector<std::uint8_t>* alpha, std::string& error) {
    // `ft` precedes `face` so that the face is released first.
    FtLibrary ft;
    FtFace face;
    if (FT_Init_FreeType(&ft.library) != 0) {
        error = "FreeType does not start";
        return false;
    }
    if (!OpenFontFace(ft.library, path, family, &face, error)) return false;
    if (FT_Set_Pixel_Sizes(face.face, 0, pixels) != 0) {
        error = "the face does not take the lettering's size";
        return false;
    }
    // Two passes: the first measures the ink's box on the baseline, the second paints
    // it shifted so that box is centred in the tile.
    std::int32_t ink[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    alpha->assign(std::size_t{w} * h, 0);
    for (int pass = 0; pass < 2; ++pass) {
        // Ink measured from 2 to 62 in a tile 100 wide gives (100 - 60) / 2 - 2 = 18, which moves
        // it to 20..80.
        const std::int32_t dx = pass == 0 ? 0 : (static_cast<std::int32_t>(w) - (ink[2] - ink[0])) / 2 - ink[0];
        const std::int32_t dy = pass == 0 ? 0 : (static_cast<std::int32_t>(h) - (ink[3] - ink[1])) / 2 - ink[1];
        // The pen starts from 0 in both passes, so the second sets each glyph exactly where the
        // first measured it.
        std::int32_t pen = 0;
        for (const char* p = utf8; *p != '\0';) {
            const std::uint32_t cp = NextLetteringCodePoint(p);
            const FT_UInt index = cp != 0 ? FT_Get_Char_Index(face.face, cp) : 0;
            // A broken UTF-8 sequence arrives here as code point 0 and fails like a missing glyph.
            // The first pass already visits each character, so such a failure comes before
            // anything is painted.
            if (index == 0 || FT_Load_Glyph(face.face, index, FT_LOAD_RENDER) != 0) {
                error = "the face has no glyph for a character of the lettering";
                return false;
            }
            const FT_GlyphSlot g = face.face->glyph;
            // The baseline is y = 0 with y growing downwards, so a glyph reaching 20 texels above
            // it has top = -20.
            const std::int32_t left = pen + g->bitmap_left, top = -g->bitmap_top;
            const auto bw = static_cast<std::int32_t>(g->bitmap.width), bh = static_cast<std::int32_t>(g->bitmap.rows);
            // A space has no bitmap and must not widen the box; it still moves the pen below.
            if (pass == 0 && bw > 0 && bh > 0) {
                ink[0] = std::min(ink[0], left);
                ink[1] = std::min(ink[1], top);
                ink[2] = std::max(ink[2], left + bw);
                ink[3] = std::max(ink[3], top + bh);
            }
            for (std::int32_t row = 0; pass == 1 && row < bh; ++row) {
                for (std::int32_t col = 0; col < bw; ++col) {
                    const std::int32_t x = left + col + dx, y = top + row + dy;
                    if (x < 0 || y < 0 || x >= static_cast<std::int32_t>(w) || y >= static_cast<std::int32_t>(h)) continue;
                    std::uint8_t& a = (*alpha)[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)];
                    // Neighbouring glyph boxes can overlap, and a plain store would let the empty
                    // corner of one erase the ink of the other.
                    a = std::max(a, g->bitmap.buffer[row * g->bitmap.pitch + col]);
                }
            }
            // The advance is in 26.6 fixed point, so 832 moves the pen by 13 texels. No kerning is
            // applied.
            pen += static_cast<std::int32_t>(g->advance.x >> 6);
        }
        // The start values are still in place when nothing was inked, also for an empty string.
        // Returning here keeps them out of the centring sums of the second pass, which would
        // overflow.
        if (ink[0] > ink[2]) return true; // no ink at all: an empty tile
    }
    return true;
}

} // namespace

bool LatinTextTile(const char* utf8, std::uint32_t pixels, std::uint32_t w, std::uint32_t h,
                   std::vector<std::uint8_t>* alpha, std::string& error) {
    return FaceTextTile(kDejaVuPath, "", utf8, pixels, w, h, alpha, error);
}

// Languages 4 and 6 are set in the Korean and Traditional Chinese faces, and each other number in
// DejaVu. There is no fallback between fonts: one character that the chosen face lacks fails the
// whole line.
bool LanguageTextTile(std::uint32_t language, const char* utf8, std::uint32_t pixels, std::uint32_t w, std::uint32_t h,
                      std::vector<std::uint8_t>* alpha, std::string& error) {
    if (language == 4) return FaceTextTile(kCjkRegularPath, "CJK KR", utf8, pixels, w, h, alpha, error);
    if (language == 6) return FaceTextTile(kCjkRegularPath, "CJK TC", utf8, pixels, w, h, alpha, error);
    return LatinTextTile(utf8, pixels, w, h, alpha, error);
}

bool WriteFontPages(EntrySink& sink) {
    // Compressed once per process: programs and tests that build the archive again and
    // again pay for the 36 MB of pages once.
    struct Stored {
        std::vector<std::uint8_t> bytes;
        // The length of the page before compression, which the sink is given along with the blob.
        std::uint32_t size = 0;
    };
    // Guards `stored`. It is held while a page is drawn and compressed, so a second thread asking
    // for the same page waits for the result instead of repeating the work.
    static std::mutex lock;
    static Stored stored[3];
    const std::uint32_t ids[3] = {kLatinFontPageId, kKoreanFontPageId, kChineseFontPageId};
    for (std::uint32_t i = 0; i < 3; ++i) {
        std::vector<std::uint8_t> entry;
        std::uint32_t size = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            // Empty bytes mean "not built yet". A failed build leaves them empty, so a later call
            // tries again.
            if (stored[i].bytes.empty()) {
                std::vector<std::uint8_t> page;
                std::string error;
                if (!CachedFontPage(ids[i], &page, error)) return sink.Fail(error);
                stored[i].size = static_cast<std::uint32_t>(page.size());
                stored[i].bytes = fixtures::BuildChunkedZlib(page.data(), page.size(), kEntryChunkSize);
            }
            // Copied rather than moved, because the stored blob must serve later calls. The copy
            // also lets the sink run after the lock is released.
            entry = stored[i].bytes;
            size = stored[i].size;
        }
        if (!sink.PutStored(Writer::FontPages, ids[i], std::move(entry), size)) return false;
    }
    return true;
}

} // namespace datagen
