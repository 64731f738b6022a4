/*
 * Turns tagged game text into sprites, one per glyph, icon or mark, placed at a pen that moves
 * along the line. Begin sets position, size and colours and puts the style options back to their
 * defaults, so options are set after it and before Draw. Draw first runs Measure to shrink and
 * align the block, then walks the text again; both passes and the look-ahead for word breaks read
 * through NextItem, so they see the same tags. Progress through the tags lives in m_tags: Measure
 * and Draw reset it, while the look-ahead methods save it and put it back. Korean and Traditional
 * Chinese use two-byte codes and break between characters, the other languages use UTF-8 and break
 * between words.
 */
#include "game/ui/TextDrawer.h"

#include "game/data/NameText.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/text/GlyphTables.h"
#include "game/ui/text/TextHelpers.h"
#include "platform/Assert.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"
#include "source/system/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The one drawer, null until Create succeeds and again after Destroy, so what Get returns can be
// null.
CTextDrawer* g_drawer = nullptr;

constexpr char kEsc = 0x1B;
constexpr std::uint32_t kLatinFontId = 72;
constexpr std::uint32_t kKoreanFontId = 73;
constexpr std::uint32_t kChineseFontId = 74;

// Gives the length of a UTF-8 sequence from its first byte, 1 to 6. Zero marks a byte that cannot
// start one (0x80 to 0xC1, 0xFE, 0xFF); callers then step over that single byte, so a damaged
// string still moves forward.
std::uint32_t DrawerUtf8Length(unsigned char first) {
    if (first < 0x80) return 1;
    if (first >= 0xC2 && first <= 0xDF) return 2;
    if (first >= 0xE0 && first <= 0xEF) return 3;
    if (first >= 0xF0 && first <= 0xF7) return 4;
    if (first >= 0xF8 && first <= 0xFB) return 5;
    if (first >= 0xFC && first <= 0xFD) return 6;
    return 0;
}

// Indexed by the digit of a C tag: digit 3 gives text colour 6. NextItem uses colour 0 for digits
// of 12 and above.
constexpr std::int32_t kTagColours[12] = {0, 2, 3, 6, 4, 5, 8, 1, 10, 11, 12, 13};

// The pad icons' advances by icon number (their pictures: GetCommonIconSprite). Codes 21
// and 22 are mapped to the decide and cancel icons before the table is read.
constexpr std::uint16_t kPadIconAdvances[25] = {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 64, 64,
                                                64, 64, 32, 32, 40, 40, 32, 32, 32, 32, 32, 32};

// The scale multiplies the width basis chosen by the caller and so also sets how far the pen
// moves. With outline set, the mark takes the text's outline colour and mode.
struct MarkDef {
    std::uint16_t sprite;
    std::uint8_t scale;
    bool outline;
};
// The tests rely on their order, as each range starts where the previous one ended. Code 31 falls
// in the 30 to 32 range and gives sprite 186 + 31 - 30 = 187, three bases wide (31 - 28),
// outlined. Codes above 33 give sprite 0 at scale 1 and still take up width.
MarkDef MarkOf(std::uint32_t code) {
    static constexpr std::uint16_t kSprites20[4] = {52, 51, 54, 55};
    static constexpr std::uint16_t kSprites24[4] = {183, 184, 182, 185};
    if (code <= 15) return {static_cast<std::uint16_t>(11 + code), 1, false};
    if (code <= 19) return {static_cast<std::uint16_t>(47 + code - 16), 1, false};
    if (code <= 23) return {kSprites20[code - 20], 1, false};
    if (code <= 27) return {kSprites24[code - 24], 1, true};
    if (code == 28) return {27, 1, false};
    if (code == 29) return {53, 1, false};
    if (code <= 32) return {static_cast<std::uint16_t>(186 + code - 30), static_cast<std::uint8_t>(code - 28), true};
    if (code == 33) return {50, 1, false};
    return {0, 1, false};
}

// In Latin text these three marks are sized from a fixed 12 pixels instead of the glyph width, so
// codes 30, 31 and 32 come out 24, 36 and 48 pixels wide at any text size.
bool IsMarkScaledByTwelve(std::uint32_t code) { return code >= 30 && code <= 32; }

} // namespace

// Shortens a byte length so that it does not end inside a UTF-8 character. It steps back over
// continuation bytes to the last lead byte and compares the length that byte promises: for the
// bytes 61 C3 at length 2, the lead at index 1 needs two bytes, 1 + 2 > 2, so the result is 1. A
// complete last character keeps the full length.
std::uint32_t Utf8CutLength(const char* text, std::uint32_t length) {
    std::uint32_t j = length;
    while (j > 0 && (static_cast<unsigned char>(text[j - 1]) & 0xC0) == 0x80) --j;
    if (j > 0 && static_cast<unsigned char>(text[j - 1]) >= 0xC0 &&
        j - 1 + DrawerUtf8Length(static_cast<unsigned char>(text[j - 1])) > length)
        return j - 1;
    return length;
}

// The capacity counts the terminator, and dst must already be terminated. With capacity 8 and five
// bytes in dst, two more are copied and the terminator goes to index 7. If the copy stops inside a
// character, its leading bytes are dropped too.
void AppendBoundedText(char* dst, std::uint32_t capacity, const char* src) {
    std::uint32_t used = static_cast<std::uint32_t>(std::strlen(dst));
    for (; *src && used + 1 < capacity; ++src) dst[used++] = *src;
    dst[Utf8CutLength(dst, used)] = '\0';
}

namespace {

} // namespace

// Here -1 means "not set"; SetTagParamItem tests for it before a recipe fills an entry, so
// parameters have to be cleared before they are first filled.
void TagParams::Clear() {
    for (auto& kind : ids)
        for (std::int16_t& id : kind) id = -1;
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        texts[i] = nullptr;
        suffixes[i] = nullptr;
        counts[i] = levels[i] = itemTypes[i] = nameSources[i] = -1;
    }
}

// Files an item under the kind that the text tags look up, for one slot. A null item, a negative
// id, slot 0 or a slot past the end changes nothing, and entries of other kinds in the slot are
// kept, so several calls can build up one parameter set.
void SetTagParamItem(TagParams& params, const ItemRef* item, std::uint32_t slot) {
    if (!item || item->id < 0 || slot < 1 || slot >= TagParams::kSlots) return;
    constexpr std::uint32_t kItemKind = 7, kRecipeKind = 9, kStoneKind = 10, kCostumeKind = 8;
    ItemRef ref = *item;
    std::int32_t level = -1;
    // A stored piece is first replaced by the equipment it stands for, along with its level. The
    // rest of the method then works on the resolved reference, and a negative id after resolving
    // leaves the slot as it was.
    if (ref.kind == kItemRefStoredPiece) {
        ItemRef base;
        level = ResolveStoredEquipment(&base, &ref);
        ref = base;
        if (ref.id < 0) return;
    }
    const auto id16 = static_cast<std::int16_t>(ref.id);
    switch (ref.kind) {
    case kItemRefWeapon:
    case kItemRefGuard:
    case kItemRefAccessory:
    case kItemRefItem:
        params.ids[kItemKind][slot] = id16;
        params.itemTypes[slot] = static_cast<std::int32_t>(ref.kind - kItemRefWeapon);
        // By now ref holds the resolved piece, so the caller's item is asked whether it was a
        // stored one. An accessory given directly has no level here and must not overwrite the
        // entry with -1.
        if (ref.kind == kItemRefAccessory && item->kind == kItemRefStoredPiece) params.levels[slot] = level;
        break;
    case kItemRefRecoverStone: params.ids[kStoneKind][slot] = id16; break;
    case kItemRefRecipe:
        // A recipe fills only entries that are still empty. An item already set in this slot
        // therefore keeps its id and type, and the recipe adds just its own id; otherwise the
        // recipe's id also stands in as the item, with type 4.
        if (params.ids[kRecipeKind][slot] == -1) params.ids[kRecipeKind][slot] = id16;
        if (params.itemTypes[slot] == -1 && params.ids[kItemKind][slot] == -1) {
            params.ids[kItemKind][slot] = id16;
            params.itemTypes[slot] = 4;
        }
        break;
    case kItemRefCostume: params.ids[kCostumeKind][slot] = id16; break;
    default: break; // medals and nothing name no word
    }
}

// ---------------------------------------------------------------- lifetime

CTextDrawer* CTextDrawer::Create() {
    // A second call returns the existing drawer without initializing it again. If the allocation
    // fails the result is null and collation is not given a drawer.
    if (!g_drawer) {
        g_drawer = new (std::nothrow) CTextDrawer;
        if (g_drawer) {
            g_drawer->Initialize();
            SetCollationText(g_drawer);
        }
    }
    return g_drawer;
}

void CTextDrawer::Destroy() {
    if (!g_drawer) return;
    // Collation holds a pointer to the drawer, so it is taken away before the object is deleted.
    SetCollationText(nullptr);
    delete g_drawer;
    g_drawer = nullptr;
}

CTextDrawer::~CTextDrawer() { ReleaseTexture(&fontTexture); }

CTextDrawer* CTextDrawer::Get() { return g_drawer; }

// The language is read first because the font choice, IsLatin and the glyph lookups below all
// depend on it. A repeated call is allowed: the old font texture is released before the new one is
// loaded, and the protagonist names are emptied until SetProtagonistNames fills them again.
void CTextDrawer::Initialize() {
    language = GetTextLanguage();
    ReleaseTexture(&fontTexture);
    const std::uint32_t fontId = language == kLanguageKorean ? kKoreanFontId
                                 : language == kLanguageTraditionalChinese ? kChineseFontId
                                                                            : kLatinFontId;
    fontTexture = LoadTextureById(fontId);
    fontTextureHandle = TextureOfList(fontTexture, 0);
    if (!fontTextureHandle && !m_noFontLogged) {
        // The layout still runs so the screens work; the glyph sprites stay hidden.
        LogPrintf(GetLog(), "TextDrawer : font %u cannot be read, text stays hidden\n", static_cast<unsigned>(fontId));
        m_noFontLogged = true;
    }
    const CPadManager* pads = CPadManager::Instance();
    // Codes 21 and 22 in text resolve to these two icons through MapPadIcon. Without a pad manager
    // the test is false, which gives decide icon 1 and cancel icon 0.
    const bool decideIsFirst = pads && pads->GetDecideMask() == 0x200000u;
    decideIcon = decideIsFirst ? 0 : 1;
    cancelIcon = decideIsFirst ? 1 : 0;
    if (IsLatin()) {
        spaceGlyph = static_cast<std::uint16_t>(GetGlyphIndex(' '));
        fallbackGlyph = static_cast<std::uint16_t>(GetGlyphIndex('*'));
    } else {
        // GetGlyphIndex returns this field when a code is not in the table, so it needs a defined
        // value before the lookup of the blank just below; the real fallback replaces it
        // afterwards.
        fallbackGlyph = 0;
        spaceGlyph = static_cast<std::uint16_t>(GetGlyphIndex(text::BlankChar(language)));
        const std::int32_t star = glyphs::FindCode(language == kLanguageKorean ? glyphs::KoreanCodes() : glyphs::ChineseCodes(),
                                                   language == kLanguageKorean ? glyphs::kKoreanCodeCount
                                                                               : glyphs::kChineseCodeCount,
                                                   text::ReplacementChar(language));
        fallbackGlyph = static_cast<std::uint16_t>(star < 0 ? 0 : star);
    }
    selectedProtagonist = 0;
    protagonistNameLength[0] = protagonistNameLength[1] = 0;
    ResetTagState();
    const float size[2] = {32.0f, 32.0f};
    const float zero[2] = {0.0f, 0.0f};
    // Gives the drawer usable settings before its first user calls Begin. Size 32 matches the
    // 32-pixel font cell, so the advances apply unscaled.
    Begin(zero, size, 0, 15);
    pen[0] = pen[1] = 0.0f;
}

// ---------------------------------------------------------------- settings

void CTextDrawer::Begin(const float pos[2], const float size[2], std::int32_t textColor, std::int32_t textOutline) {
    // The begin copies keep what the caller asked for, while Draw changes the working values:
    // alignment moves origin and shrinking narrows glyphSize. The shift of origin stays after
    // Draw, so an aligned text needs its own Begin.
    origin[0] = beginPos[0] = pos[0];
    origin[1] = beginPos[1] = pos[1];
    glyphSize[0] = beginSize[0] = size[0];
    glyphSize[1] = beginSize[1] = size[1];
    RecomputeHalfWidth();
    halfGlyphSize[1] = size[1];
    // Advances in the glyph tables are for a 32-pixel cell. At size 24 the scale is 0.75, and an
    // advance of 20 moves the pen by 15.
    advanceScale = size[0] / 32.0f;
    baseColor = color = textColor;
    baseOutlineColor = outlineColor = textOutline;
    lineGap = 0.0f;
    wrapWidth = 1920.0f;
    depth = 0.0f;
    outlineMode = 1;
    align = 0;
    wrapGlyphs = 0;
    spaceWidth = IsLatin() ? 12.0f : 10.0f;
    swapPadIcons = 0;
    koreanAltStyle = 0;
    capitalizeFirst = 1;
    centerEachLine = 0;
}

// Korean and Chinese single-byte glyphs take half the width of a full one; Latin glyphs have one
// width for both. It depends on glyphSize[0], which is why Draw calls it again after each shrink.
void CTextDrawer::RecomputeHalfWidth() { halfGlyphSize[0] = IsLatin() ? glyphSize[0] : glyphSize[0] * 0.5f; }

void CTextDrawer::SetKoreanAltStyle(std::uint8_t on) { koreanAltStyle = language == kLanguageKorean ? on : 0; }

// Any language other than these two takes the UTF-8 and word-wrapping paths.
bool CTextDrawer::IsLatin() const { return language != kLanguageKorean && language != kLanguageTraditionalChinese; }

// ---------------------------------------------------------------- decoding

const char* CTextDrawer::DecodeUtf8Char(const char* p, DecodedChar& out) {
    // The code is the sequence's raw bytes packed high byte first, not the Unicode number: C3 A9
    // becomes 0xC3A9, and lookups by code use that form. A byte count of 0 reports a bad byte,
    // which is still stepped over. The caller must stop at the terminator itself, because a zero
    // byte decodes as a one-byte character and the result points past it.
    out.code = 0;
    out.advance = 0.0f;
    const std::uint32_t length = DrawerUtf8Length(static_cast<unsigned char>(*p));
    if (length == 0) {
        out.byteCount = 0;
        return p + 1;
    }
    std::uint32_t taken = 0;
    // A sequence cut short by the end of the string stops at the terminator, and byteCount then
    // holds the bytes really read.
    for (; taken < length && (taken == 0 || p[taken] != '\0'); ++taken)
        out.code = (out.code << 8) | static_cast<unsigned char>(p[taken]);
    out.byteCount = taken;
    return p + taken;
}

const char* CTextDrawer::DecodeChar(const char* p, DecodedChar& out) const {
    if (IsLatin()) {
        const char* next = DecodeUtf8Char(p, out);
        if (out.byteCount == 0) return next;
        const std::int32_t glyph = glyphs::FindLatinGlyph(out.code);
        // A character missing from the font takes glyph 0 and that glyph's advance, so the layout
        // goes on with a valid index.
        out.glyph = glyph < 0 ? 0 : static_cast<std::uint32_t>(glyph);
        out.advance = glyphs::LatinGlyphMap()[out.glyph].advance;
        return next;
    }
    const unsigned char first = static_cast<unsigned char>(*p);
    // A lead byte that is the last byte of the string is not taken as a pair, which would step
    // over the terminator; it goes on to the tests below.
    if (text::IsTwoByteLead(language, first) && p[1] != '\0') {
        out.code = static_cast<std::uint64_t>(first) * 256 + static_cast<unsigned char>(p[1]);
        out.byteCount = 2;
        out.glyph = GetGlyphIndex(out.code);
        out.advance = 32.0f;
        return p + 2;
    }
    if (text::IsPrintableAscii(first)) {
        out.code = first;
        out.byteCount = 1;
        // Single-byte glyphs are numbered from the blank, so 'A' (65) is glyph 33 in the
        // half-width cells.
        out.glyph = first - 32u;
        out.advance = GetHalfWidthAdvance(out.glyph);
        return p + 1;
    }
    // Nothing is written to out for such a byte. Callers pass a zeroed DecodedChar, and the byte
    // count that stays 0 tells them the byte was not a character.
    return p + 1;
}

const char* CTextDrawer::DecodeText(const char* p, DecodedChar& out) {
    if (!IsLatin() || !m_tags.capitalizeNext) return DecodeChar(p, out);
    const char* next = DecodeUtf8Char(p, out);
    if (out.byteCount == 0) return next;
    // The flag is spent on whatever character comes first.
    m_tags.capitalizeNext = 0;
    // The capital replaces the code before the lookup, so both the glyph and the advance are the
    // capital's; changing only the glyph would leave the width of the small letter.
    out.code = glyphs::CapitalOf(out.code);
    const std::int32_t glyph = glyphs::FindLatinGlyph(out.code);
    out.glyph = glyph < 0 ? 0 : static_cast<std::uint32_t>(glyph);
    out.advance = glyphs::LatinGlyphMap()[out.glyph].advance;
    return next;
}


// The result is a usable index even for unknown characters: Latin gives 0, Korean and Chinese give
// fallbackGlyph.
std::uint32_t CTextDrawer::GetGlyphIndex(std::uint64_t code) const {
    if (IsLatin()) {
        const std::int32_t glyph = glyphs::FindLatinGlyph(code);
        return glyph < 0 ? 0 : static_cast<std::uint32_t>(glyph);
    }
    const bool korean = language == kLanguageKorean;
    const std::uint16_t* table = korean ? glyphs::KoreanCodes() : glyphs::ChineseCodes();
    const std::uint32_t count = korean ? glyphs::kKoreanCodeCount : glyphs::kChineseCodeCount;
    // The first and last entries bound the table, which relies on its codes being in ascending
    // order. A code outside them is looked up as the replacement character instead.
    if (code < table[0] || code > table[count - 1]) code = text::ReplacementChar(language);
    const std::int32_t glyph = glyphs::FindCode(table, count, static_cast<std::uint32_t>(code));
    return glyph < 0 ? fallbackGlyph : static_cast<std::uint32_t>(glyph);
}

float CTextDrawer::GetHalfWidthAdvance(std::uint32_t h) const {
    if (h == 0) return IsLatin() ? 12.0f : 10.0f;
    return IsLatin() ? glyphs::LatinHalfAdvance(h) : glyphs::CjkHalfAdvance(h);
}

// Returns true only when the code was really changed. The glyph and advance in c still belong to
// the old letter, so the caller has to look them up again.
bool CTextDrawer::Capitalize(DecodedChar& c) const {
    if (!IsLatin() || c.byteCount > 2) return false;
    const std::uint64_t capital = glyphs::CapitalOf(c.code);
    if (capital == c.code) return false;
    c.code = capital;
    return true;
}

bool CTextDrawer::StartsWithVowel(const char* text) const {
    if (!IsLatin() || !text) return false;
    DecodedChar c{};
    DecodeUtf8Char(text, c);
    return c.byteCount != 0 && glyphs::IsVowelInitial(c.code);
}

// Turns a name into glyph numbers once, so that drawing it needs no decoding. The two arrays run
// in parallel: half says whether an entry is drawn from the half-width cells. At most kNameGlyphs
// entries are written whatever max says, and a null name gives 0.
std::uint32_t CTextDrawer::DecodeNameGlyphs(std::uint32_t glyphList[kNameGlyphs], std::uint8_t half[kNameGlyphs],
                                            std::uint32_t max, const char* name) const {
    std::uint32_t n = 0;
    max = std::min(max, kNameGlyphs);
    if (!name) return 0;
    const char* p = name;
    while (*p && n < max) {
        if (IsLatin()) {
            DecodedChar c{};
            p = DecodeChar(p, c);
            glyphList[n] = c.byteCount == 0 ? fallbackGlyph : c.glyph;
            half[n] = c.byteCount <= 1 ? 1 : 0;
        } else {
            const unsigned char b = static_cast<unsigned char>(*p);
            if (text::IsTwoByteLead(language, b) && p[1] != '\0') {
                glyphList[n] = GetGlyphIndex(static_cast<std::uint32_t>(b) * 256 + static_cast<unsigned char>(p[1]));
                half[n] = 0;
                p += 2;
            } else {
                // Bytes outside 0x20 to 0x7F become half-width glyph 10, the same glyph NextItem
                // uses for a bad byte in Korean and Chinese.
                glyphList[n] = b < 0x20 || b > 0x7F ? 10u : b - 32u;
                half[n] = 1;
                ++p;
            }
        }
        ++n;
    }
    return n;
}

// Counts by UTF-8 lead bytes whatever the language is, leaving out bytes that cannot start a
// character. Tags are not interpreted, so an escape byte and its letter count as two. Counting a
// character also clears a pending capital in the tag state.
std::uint32_t CTextDrawer::CountChars(const char* text) {
    if (!text) return 0;
    std::uint32_t n = 0;
    for (const char* p = text; *p;) {
        const std::uint32_t length = DrawerUtf8Length(static_cast<unsigned char>(*p));
        if (length == 0) {
            ++p;
            continue;
        }
        m_tags.capitalizeNext = 0;
        ++n;
        for (std::uint32_t i = 0; i < length && *p; ++i) ++p;
    }
    return n;
}

// Removes bytes from the end until one that starts a character has gone: from 61 C3 A9 first A9
// and then C3 are cut, leaving 61. An empty string stays empty.
void CTextDrawer::RemoveLastChar(char* text) {
    if (!text) return;
    std::size_t i = std::strlen(text);
    while (i > 0) {
        const unsigned char b = static_cast<unsigned char>(text[--i]);
        text[i] = '\0';
        if (text::IsUtf8ValidFirst(b)) break;
    }
}

bool CTextDrawer::ContainsLatinLetter(const char* text, std::uint32_t maxBytes) const {
    if (!text) return false;
    for (std::uint32_t i = 0; i < maxBytes && text[i]; ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (text::IsLetter(b)) return true;
        // The second byte of a two-byte character can have the value of a letter, so it is skipped
        // together with its lead byte.
        if (text::IsTwoByteLead(language, b) && text[i + 1]) ++i;
    }
    return false;
}

// The first two values are the cell's corner and the last two its width and height, as fractions
// of the font page; PutGlyph turns them into a right and a bottom edge.
void CTextDrawer::GetFullGlyphCell(std::uint32_t glyph, float uv[4]) const {
    text::GlyphCellPosition(language, glyph, koreanAltStyle != 0, uv);
    const bool latin = IsLatin();
    uv[2] = 32.0f / (latin ? glyphs::kLatinPageWidth : glyphs::kCjkPageSize);
    uv[3] = 32.0f / (latin ? glyphs::kLatinPageHeight : glyphs::kCjkPageSize);
}

void CTextDrawer::GetHalfGlyphCell(std::uint32_t glyph, float uv[4]) const {
    text::SpecialCellPosition(language, glyph, koreanAltStyle != 0, uv);
    const bool latin = IsLatin();
    // Half-width cells on the Korean and Chinese page are 20 pixels wide. PutGlyph draws them half
    // a glyph wide, so a 20-pixel cell covers 16 pixels at size 32.
    uv[2] = (latin ? 32.0f : 20.0f) / (latin ? glyphs::kLatinPageWidth : glyphs::kCjkPageSize);
    uv[3] = 32.0f / (latin ? glyphs::kLatinPageHeight : glyphs::kCjkPageSize);
}

std::uint32_t CTextDrawer::FinalClassOf(std::uint32_t glyph) const {
    return language == kLanguageKorean ? glyphs::KoreanFinalClass(glyph) : 0;
}

// A sprite does not keep its glyph number, so the blank is recognised by the corner of its cell,
// with a small tolerance for float rounding.
bool CTextDrawer::IsSpaceGlyphSprite(const CPrimSprt& sprite) const {
    float uv[4];
    GetFullGlyphCell(spaceGlyph, uv);
    return std::fabs(sprite.uv[0] - uv[0]) <= 1.1920929e-5f && std::fabs(sprite.uv[1] - uv[1]) <= 1.1920929e-5f;
}

// Caches both names as glyph lists for the S tags. It has to run again after a name changes and
// after Initialize, which sets the cached lengths to 0 and so makes those tags draw nothing.
void CTextDrawer::SetProtagonistNames(std::uint8_t selected) {
    selectedProtagonist = selected ? 1 : 0;
    const char* names[2] = {GetFamilyName(0), GetFamilyName(11)};
    for (std::uint32_t i = 0; i < 2; ++i)
        protagonistNameLength[i] = DecodeNameGlyphs(protagonistNameGlyphs[i], protagonistNameHalf[i], kNameGlyphs, names[i]);
    if (IsLatin()) {
        firstNameStartsWithVowel = StartsWithVowel(names[0]) ? 1 : 0;
        secondNameStartsWithVowel = StartsWithVowel(names[1]) ? 1 : 0;
    }
}

// ---------------------------------------------------------------- tags


std::uint32_t CTextDrawer::MapPadIcon(std::uint32_t code) const {
    // Decide and cancel return before the swap is considered, so swapPadIcons exchanges just codes
    // 12 and 14 written directly in the text.
    if (code == 21) return decideIcon;
    if (code == 22) return cancelIcon;
    if (swapPadIcons && code == 12) return 14;
    if (swapPadIcons && code == 14) return 12;
    return code;
}

// Puts the tag state where a text begins: nothing hidden, no capital waiting, no word or particle
// remembered. Measure and Draw call it and only then set the capital flag, since a reset
// afterwards would lose it.
void CTextDrawer::ResetTagState() {
    TagState& t = m_tags;
    t.replacement[0] = '\0';
    t.replacement[kReplacementBytes] = '\0';
    for (ParamList* list : {&t.listA, &t.listB}) {
        list->readPos = list->count = 0;
        for (std::uint32_t i = 0; i < kListEntries; ++i) {
            list->slot[i] = 0xFFFF;
            list->kind[i] = 0xFFFFFFFFu;
        }
    }
    t.ifDepth = 0;
    t.failedDepth = -1;
    t.skipping = 0;
    for (IfResult& r : t.ifResults) r = {0, 0};
    t.replacementPending = 0;
    t.capitalizeNext = 0;
    t.noBreakWord = 0;
    t.articleCase = -1;
    t.wordInserted = t.numberInserted = t.articleInserted = 0;
    t.particleGroup = t.particlePhase = t.particleVowelForm = t.lastFinalClass = -1;
    t.lastGlyph = 0;
}

// Latin text hides through a condition tag. Korean text hides one of two particle spellings: the
// first (phase 1) when the form is 1, the second (phase 2) when it is 0, so exactly one of them
// shows. While the form is still -1 neither is hidden.
bool CTextDrawer::IsGlyphSkipped() const {
    if (IsLatin()) return m_tags.skipping != 0;
    return (m_tags.particlePhase == 1 && m_tags.particleVowelForm == 1) ||
           (m_tags.particlePhase == 2 && m_tags.particleVowelForm == 0);
}

// Runs the steps of a Korean particle choice. Form 0 opens it and the word follows, form 1 picks
// the spelling from the word's last glyph and starts the first one, form 2 starts the second, and
// other forms end the choice by forgetting it. Groups above 1 are ignored.
void CTextDrawer::ParticleTag(std::uint8_t x) {
    if (language != kLanguageKorean) return;
    std::uint32_t quarter = 0, form = 0;
    text::SplitTagDigit(static_cast<char>(x), &quarter, &form);
    const std::int32_t group = static_cast<std::int32_t>(quarter);
    if (group > 1) return;
    TagState& t = m_tags;
    switch (form) {
    case 0:
        t.particleGroup = group;
        t.particleVowelForm = -1;
        t.particlePhase = 0;
        break;
    case 1:
        t.particlePhase = 1;
        // Group 0 keeps the first spelling for final classes 0 and 2, group 1 for class 0 alone.
        // After a glyph of class 2, group 0 therefore shows the first spelling, while group 1
        // hides it and shows the second.
        if (t.particleGroup == 0) t.particleVowelForm = t.lastFinalClass == 0 || t.lastFinalClass == 2 ? 0 : 1;
        else t.particleVowelForm = t.lastFinalClass == 0 ? 0 : 1;
        break;
    case 2: t.particlePhase = 2; break;
    default:
        t.particleGroup = t.particlePhase = t.particleVowelForm = t.lastFinalClass = -1;
        t.lastGlyph = 0;
        break;
    }
}

void CTextDrawer::RecordFinalClass(std::uint32_t glyph) {
    m_tags.lastGlyph = glyph;
    m_tags.lastFinalClass = static_cast<std::int32_t>(FinalClassOf(glyph));
}

// A control either sets a flag for the characters to come or leaves a short text in replacement.
// That text is never written into the string: replacementPending makes NextItem report it as an
// item, and whoever handles the item clears the flag.
void CTextDrawer::ApplyDrawingControl(std::uint32_t x) {
    TagState& t = m_tags;
    const char* text = nullptr;
    switch (x) {
    case 4: t.capitalizeNext = 1; return;
    case 14: t.capitalizeNext = 0; return;
    case 5: t.noBreakWord = 1; return;
    case 6: text = "-"; break;
    case 7: text = "!"; break;
    case 8: text = "?"; break;
    case 9: text = ":"; break;
    case 10: case 11: text = "\""; break;
    case 12: text = ";"; break;
    case 13: text = " ..."; break;
    case 15: text = " "; break;
    default: t.replacement[0] = '\0'; return;
    }
    std::strcpy(t.replacement, text);
    t.replacementPending = 1;
}

// Takes a pointer to the tag's letter and returns the place after what was consumed. Getting the
// same pointer back means the language does not run these tags, which NextItem uses to draw the
// letter as text. Letters other than E and F are stepped over without effect.
const char* CTextDrawer::RunDrawTag(const char* at) {
    if (!IsLatin()) return at;
    switch (*at) {
    case 'E': {
        std::uint32_t v[3] = {0, 0, 0};
        const char* p = at + 1;
        for (std::uint32_t i = 0; i < 3; ++i) {
            // If the string ends inside the tag, the returned pointer stays on the terminator, so
            // the caller's loop ends there and the condition is not run.
            if (!*p) return p;
            v[i] = text::TagDigitValue(*p++);
        }
        // A third digit of 0 counts as 1.
        RunCondition(v[0], v[1], v[2] == 0 ? 1 : v[2], nullptr);
        return p;
    }
    case 'F':
        if (!at[1]) return at + 1;
        ApplyDrawingControl(text::TagDigitValue(at[1]));
        return at + 2;
    default: return at + 1;
    }
}

// The digit picks a name by role or by position: 0 is the selected protagonist, 1 the other, 2 the
// first name, anything else the second. With the second one selected, digit 0 gives list 1 and
// digit 1 gives list 0.
const std::uint32_t* CTextDrawer::NameList(std::uint32_t x, std::uint32_t* length, const std::uint8_t** half) const {
    std::uint32_t list = x == 0 ? selectedProtagonist : x == 1 ? 1u - selectedProtagonist : x == 2 ? 0u : 1u;
    *length = protagonistNameLength[list];
    *half = protagonistNameHalf[list];
    return protagonistNameGlyphs[list];
}

bool CTextDrawer::IsFrenchPunct(std::uint64_t code) const {
    return language == kLanguageFrench && text::IsFrenchNoBreakPunct(code);
}

// True for a blank at which the line may not break. Such a blank is measured as part of the word
// around it instead of ending it.
bool CTextDrawer::FrenchSpaceJoins(const char* p) const { return p[0] == ' ' && !text::IsBreakOpportunity(p, language); }

// The one reader of text and tags for measuring and drawing. It moves at least one byte forward
// except at the terminator, and a tag that only changes state comes back as kNothing. Because it
// changes m_tags, and the colours too unless m_measuring is set, a look-ahead must save the first
// and set the second.
const char* CTextDrawer::NextItem(const char* p, Item& item) {
    item = Item{ItemKind::kNothing, false, false, 0, 0, 0.0f};
    if (!*p) {
        item.kind = ItemKind::kEnd;
        return p;
    }
    if (IsGlyphSkipped()) {
        // Hidden text: only the tags that can end the hiding run.
        if (*p == kEsc) {
            if (!p[1]) return p + 1;
            if (IsLatin() && p[1] == 'E') return RunDrawTag(p + 1);
            if (!IsLatin() && p[1] == 'K') {
                if (!p[2]) return p + 2;
                ParticleTag(static_cast<std::uint8_t>(p[2]));
                item.kind = ItemKind::kParticle;
                return p + 3;
            }
            // Other tags lose just the escape and the letter here; a parameter after them is
            // passed over as one more hidden character.
            return p + 2;
        }
        DecodedChar c{};
        // Decoding a whole character keeps the second byte of a pair from being read on its own in
        // the next step. The result is dropped and the item stays kNothing.
        return DecodeChar(p, c);
    }
    if (*p == '\n') {
        item.kind = ItemKind::kLineFeed;
        return p + 1;
    }
    if (*p == kEsc) {
        const char letter = p[1];
        if (!letter) return p + 1;
        // A tag whose parameter is cut off by the end of the string has no effect, and the pointer
        // it returns stands on the terminator.
        const bool hasParam = p[2] != '\0';
        switch (letter) {
        case 'C':
            if (!hasParam) return p + 2;
            // Measuring runs over the same tags before the drawing pass, so a colour applied here
            // would carry the text's last colour into its first glyphs.
            if (!m_measuring) {
                const std::uint32_t x = text::TagDigitValue(p[2]);
                color = std::clamp(x < 12 ? kTagColours[x] : 0, 0, 56);
            }
            return p + 3;
        case 'R':
            if (!m_measuring) {
                color = baseColor;
                outlineColor = baseOutlineColor;
            }
            return p + 2;
        case 'P':
            if (!hasParam) return p + 2;
            item.kind = ItemKind::kPad;
            item.glyph = MapPadIcon(text::TagDigitValue(p[2]));
            item.advance = item.glyph < 25 ? kPadIconAdvances[item.glyph] : 32.0f;
            return p + 3;
        case 'M':
            if (!hasParam) return p + 2;
            item.kind = ItemKind::kMark;
            item.glyph = text::TagDigitValue(p[2]);
            return p + 3;
        case 'S':
            if (!hasParam) return p + 2;
            item.kind = ItemKind::kName;
            item.glyph = text::TagDigitValue(p[2]);
            return p + 3;
        case 'K':
            if (!hasParam) return p + 2;
            ParticleTag(static_cast<std::uint8_t>(p[2]));
            item.kind = ItemKind::kParticle;
            return p + 3;
        case 'D': case 'E': case 'F': case 'G': case 'I': {
            const char* next = RunDrawTag(p + 1);
            // Korean and Chinese draw the letter and what follows as text.
            if (next == p + 1) return IsLatin() ? next : p + 1;
            if (m_tags.replacementPending) item.kind = ItemKind::kPending;
            return next;
        }
        default: return p + 2;
        }
    }
    DecodedChar c{};
    const char* next = DecodeText(p, c);
    if (c.byteCount == 0) {
        item.kind = ItemKind::kBadByte;
        // Latin glyph 10 is a digit, not the asterisk the Korean and Chinese pages keep there.
        item.glyph = IsLatin() ? fallbackGlyph : 10u;
        item.advance = GetHalfWidthAdvance(10);
        return next;
    }
    item.kind = ItemKind::kGlyph;
    // Characters of two or more bytes use the full cells, single bytes the half-width ones. This
    // holds for Latin as well, where an accented letter takes two bytes.
    item.full = c.byteCount >= 2;
    item.frenchSpace = IsFrenchPunct(c.code);
    item.glyph = c.glyph;
    item.code = c.code;
    item.advance = c.advance;
    // Phase 0 lies between the tag that opens a particle and the one that picks it, so the last
    // glyph recorded is the end of the word the particle follows. A single-byte character counts
    // as final class 0.
    if (!IsLatin() && m_tags.particlePhase == 0) {
        if (item.full) RecordFinalClass(c.glyph);
        else {
            m_tags.lastGlyph = c.glyph;
            m_tags.lastFinalClass = 0;
        }
    }
    return next;
}

float CTextDrawer::PendingWidth(float scale) const {
    float width = 0.0f;
    for (const char* p = m_tags.replacement; *p;) {
        DecodedChar c{};
        p = DecodeChar(p, c);
        if (c.byteCount) width += c.advance * scale;
    }
    return width;
}

// Gives the pen movement of one item and has to match what Draw adds for it, or lines break in the
// wrong place. A glyph with advance 20 at scale 0.75 gives 15, and a French mark with its 12-pixel
// blank 9 more. With lookAhead set, pad icons are scaled and Latin marks use the width given to
// Begin.
float CTextDrawer::ItemWidth(const Item& item, float scale, float glyphW, bool lookAhead) const {
    switch (item.kind) {
    case ItemKind::kGlyph: return item.advance * scale + (item.frenchSpace ? spaceWidth * scale : 0.0f);
    case ItemKind::kBadByte: return item.advance * scale;
    case ItemKind::kPad: return lookAhead ? item.advance * scale : item.advance;
    case ItemKind::kMark: {
        const float basis = IsLatin() ? (IsMarkScaledByTwelve(item.glyph) ? 12.0f : (lookAhead ? beginSize[0] : glyphW)) : glyphW;
        return MarkOf(item.glyph).scale * basis;
    }
    case ItemKind::kName: {
        std::uint32_t length = 0;
        const std::uint8_t* half = nullptr;
        const std::uint32_t* list = NameList(item.glyph, &length, &half);
        float width = 0.0f;
        // The parts of a name are added without the scale, just as Draw advances over them: a full
        // glyph takes glyphW, a blank spaceWidth, others the advance from their table.
        for (std::uint32_t i = 0; i < length; ++i) {
            if (!half[i]) width += glyphW;
            else if (list[i] == 0) width += spaceWidth;
            else width += IsLatin() ? glyphs::LatinGlyphMap()[list[i]].advance : glyphs::CjkHalfAdvance(list[i]);
        }
        return width;
    }
    case ItemKind::kPending: return PendingWidth(scale);
    default: return 0.0f;
    }
}

// The number of sprites Draw uses up for the item, which makes the result of Measure usable as a
// sprite count. A particle tag takes a slot although it draws nothing, and a French mark takes two
// for its blank and itself.
std::uint32_t CTextDrawer::ItemSlots(const Item& item) const {
    switch (item.kind) {
    case ItemKind::kGlyph: return item.frenchSpace ? 2 : 1;
    case ItemKind::kBadByte: case ItemKind::kPad: case ItemKind::kMark: case ItemKind::kParticle: return 1;
    case ItemKind::kName: {
        std::uint32_t length = 0;
        const std::uint8_t* half = nullptr;
        NameList(item.glyph, &length, &half);
        return length;
    }
    case ItemKind::kPending: {
        std::uint32_t n = 0;
        for (const char* p = m_tags.replacement; *p;) {
            DecodedChar c{};
            p = DecodeChar(p, c);
            n += c.byteCount ? 1 : 0;
        }
        return n;
    }
    default: return 0;
    }
}


// Measures from a place in the text to the next possible line break. Draw asks again at each
// character of a word, so the running widths are kept: for glyphs of 10, 12 and 8 the total is 30
// and the prefixes are 0, 10 and 22, and asking at the third gives 30 - 22 = 8. The cache is keyed
// by address, so Measure and Draw clear it when they start on a text.
float CTextDrawer::WordWidth(const char* from, float scale) {
    if (!*from || *from == '\n') return 0.0f;
    if (*from == ' ' && !FrenchSpaceJoins(from)) return spaceWidth * scale;
    // A pending capital changes the first width: only a look-ahead without one, or one
    // from inside the word that was measured with it spent, reads the cache.
    if (m_word.start && from >= m_word.start && from < m_word.end && scale == m_word.scale && !IsGlyphSkipped() &&
        !m_tags.capitalizeNext && (from != m_word.start || !m_word.capital))
        return m_word.total - m_word.prefix[from - m_word.start];
    const bool cacheable = !IsGlyphSkipped();
    bool plain = cacheable;
    // The look-ahead gives back what it changes; the whole tag state is copied only
    // once a tag is met, as plain characters change the capital flag alone.
    const std::uint8_t capital = m_tags.capitalizeNext;
    const bool measuring = m_measuring;
    m_measuring = true;
    TagState saved;
    bool savedAll = false;
    float width = 0.0f;
    const char* p = from;
    while (*p && *p != '\n') {
        const std::ptrdiff_t offset = p - from;
        // The prefix list is indexed by byte offset from the word's start. A word running past its
        // end is still measured in full but not cached.
        if (plain && offset <= static_cast<std::ptrdiff_t>(kWorkBytes)) m_word.prefix[offset] = width;
        else plain = false;
        if (*p == ' ') {
            if (!FrenchSpaceJoins(p)) break;
            width += IsGlyphSkipped() ? 0.0f : spaceWidth * scale;
            ++p;
            continue;
        }
        // A tag can change how the text after it reads, so a word containing one is measured
        // afresh each time.
        if (*p == kEsc) plain = false;
        if (*p == kEsc && !savedAll) {
            saved = m_tags;
            savedAll = true;
        }
        const std::uint8_t breakable = m_tags.noBreakWord;
        Item item;
        p = NextItem(p, item);
        if (item.kind == ItemKind::kEnd || item.kind == ItemKind::kLineFeed) break;
        width += ItemWidth(item, scale, glyphSize[0], true);
        // Counted once, the replacement is marked as used; left pending, a later tag in the same
        // word would report it again.
        if (item.kind == ItemKind::kPending) m_tags.replacementPending = 0;
        // The tag just read allows the rest of this word to be split between glyphs. What has to
        // fit on the line is then the part before the tag plus one glyph, so the measuring ends
        // here.
        if (!breakable && m_tags.noBreakWord) {
            width += NextGlyphWidth(p, scale);
            break;
        }
    }
    if (savedAll) m_tags = saved;
    // This must follow the restore above: the saved copy is taken at the first tag, and a plain
    // letter before it may already have used up the capital.
    m_tags.capitalizeNext = capital;
    m_measuring = measuring;
    if (plain) {
        m_word.capital = capital;
        m_word.start = from;
        m_word.end = p;
        m_word.scale = scale;
        m_word.total = width;
    } else {
        m_word.start = nullptr;
    }
    return width;
}

// The width needed to place one more item when a word may be split anywhere, with the tag state
// put back afterwards. A name gives 0, which Measure takes as no reason to break.
float CTextDrawer::NextGlyphWidth(const char* from, float scale) {
    if (!*from || *from == '\n' || IsGlyphSkipped()) return 0.0f;
    if (*from == ' ') return spaceWidth * scale;
    const TagState saved = m_tags;
    const bool measuring = m_measuring;
    m_measuring = true;
    Item item;
    NextItem(from, item);
    float width = 0.0f;
    if (item.kind == ItemKind::kMark) width = beginSize[0];
    else if (item.kind != ItemKind::kName) width = ItemWidth(item, scale, glyphSize[0], true);
    m_tags = saved;
    m_measuring = measuring;
    return width;
}

// ---------------------------------------------------------------- measuring

std::uint32_t CTextDrawer::Measure(const char* text, const float size[2], float gap, float extent[2], float maxWidth,
                                   bool raw, bool capitalize, bool firstLineOnly) {
    // Lays the text out without sprites, returning the slots it needs and writing the widest line
    // and the total height to extent, which may be null. With raw set the text is used as it
    // stands; Draw passes its already processed copy that way. A null text returns 0 and leaves
    // extent untouched.
    if (!text) return 0;
    char work[kWorkBytes];
    const bool latin = IsLatin();
    if (latin && !raw) {
        // PreprocessTags writes into the text, so it works on a copy. The zero fill ends the copy
        // even when strncpy fills its limit, and the cut removes a character split by that limit.
        std::memset(work, 0, sizeof work);
        std::strncpy(work, text, kWorkBytes - 1);
        work[Utf8CutLength(work, static_cast<std::uint32_t>(std::strlen(work)))] = '\0';
        PreprocessTags(work, kWorkBytes, nullptr);
        text = work;
    }
    ResetTagState();
    // The work copy may lie at the same stack address as an earlier text, so cached word widths
    // from that address must not be used.
    m_word.start = nullptr;
    if (latin) m_tags.capitalizeNext = capitalize ? 1 : 0;
    const bool measuring = m_measuring;
    m_measuring = true;
    const float scale = size[0] / 32.0f;
    float w = 0.0f, h = 0.0f, widest = 0.0f;
    std::uint32_t count = 0;
    bool stop = false;
    // Adds a height for each finished line; the last line is added when extent is written. Three
    // lines of size 30 with a gap of 4 give 2 * 34 + 30 = 98. When only the first line is wanted,
    // the walk stops here instead.
    const auto breakLine = [&] {
        widest = std::max(widest, w);
        w = 0.0f;
        if (firstLineOnly) stop = true;
        else h += gap + size[1];
    };
    const char* p = text;
    while (*p && !stop) {
        if (!latin) {
            if (!IsGlyphSkipped()) {
                const unsigned char b = static_cast<unsigned char>(*p);
                const std::uint32_t code =
                    text::IsTwoByteLead(language, b) && p[1] ? b * 256u + static_cast<unsigned char>(p[1]) : b;
                // A character that may not end a line moves down while one full glyph would still
                // reach the limit. One that may not start a line is instead allowed to hang past
                // the edge.
                if (w + size[0] >= maxWidth && glyphs::IsNoLineEndChar(code)) breakLine();
                else if (w >= maxWidth && !glyphs::IsNoLineStartChar(code) && b != '\n' && b != kEsc) breakLine();
                if (stop) break;
            }
        } else {
            if (m_tags.noBreakWord && (!*p || *p == '\n' || (*p == ' ' && !FrenchSpaceJoins(p)))) m_tags.noBreakWord = 0;
            if (m_tags.noBreakWord) {
                const float next = NextGlyphWidth(p, scale);
                if (next > 0.0f && w + next >= maxWidth) {
                    breakLine();
                    if (stop) break;
                    p = text::SkipLineStart(p, true);
                    if (!*p) break;
                    // A word split between glyphs continues after a dash at the start of the new
                    // line. The dash counts as width and as a slot, since Draw places a sprite for
                    // it.
                    w = glyphs::LatinGlyphMap()[GetGlyphIndex('-')].advance * scale;
                    ++count;
                }
            } else {
                const float word = WordWidth(p, scale);
                if (word > 0.0f && w + word >= maxWidth + 0.001f) {
                    breakLine();
                    if (stop) break;
                    p = text::SkipLineStart(p, true);
                    if (!*p) break;
                }
            }
        }
        Item item;
        p = NextItem(p, item);
        if (item.kind == ItemKind::kEnd) break;
        if (item.kind == ItemKind::kLineFeed) {
            breakLine();
            continue;
        }
        w += ItemWidth(item, scale, size[0], false);
        count += ItemSlots(item);
        if (item.kind == ItemKind::kPending) m_tags.replacementPending = 0;
    }
    widest = std::max(widest, w);
    if (extent) {
        extent[0] = widest;
        extent[1] = h + size[1];
    }
    if (latin) {
        // Sets the capital flag and the read positions of both parameter lists back to the start,
        // as the walk has used them up.
        m_tags.capitalizeNext = capitalize ? 1 : 0;
        m_tags.listA.readPos = m_tags.listB.readPos = 0;
    }
    m_measuring = measuring;
    return count;
}

// The width of the line that starts at text, up to its first break, at the current size and wrap
// width. Measure resets the whole tag state, so it is saved here for the drawing pass that is in
// the middle of the text.
float CTextDrawer::MeasureLineWidth(const char* text) {
    const TagState saved = m_tags;
    float extent[2] = {0.0f, 0.0f};
    Measure(text, glyphSize, lineGap, extent, wrapWidth, true, m_tags.capitalizeNext != 0, true);
    m_tags = saved;
    return extent[0];
}

// Returns the byte offset of the first item that no longer fits, where the text can be cut. With
// single-byte glyphs 10 wide and a limit of 25, the sum passes the limit at the third and the
// result is 2. A text that fits up to its first line feed gives 0, not its length.
std::uint32_t CTextDrawer::FitLength(float maxWidth, const char* text, const float size[2]) {
    if (!text || !*text) return 0;
    const TagState saved = m_tags;
    const bool measuring = m_measuring;
    m_measuring = true;
    const float scale = size[0] / 32.0f;
    float sum = 0.0f;
    std::uint32_t offset = 0;
    for (const char* p = text; *p && *p != '\n';) {
        const char* at = p;
        Item item;
        p = NextItem(p, item);
        if (item.kind == ItemKind::kEnd) break;
        sum += ItemWidth(item, scale, size[0], false);
        if (item.kind == ItemKind::kPending) m_tags.replacementPending = 0;
        if (sum > maxWidth) {
            offset = static_cast<std::uint32_t>(at - text);
            break;
        }
    }
    m_tags = saved;
    m_measuring = measuring;
    return offset;
}

// ---------------------------------------------------------------- drawing

void CTextDrawer::PutGlyph(CPrimSprt& s, std::uint32_t glyph, bool full, float x, float y) const {
    s.SetHidden(fontTextureHandle == nullptr);
    s.texture = fontTextureHandle;
    float cell[4];
    if (full) GetFullGlyphCell(glyph, cell);
    else GetHalfGlyphCell(glyph, cell);
    // The cell comes as a corner and a size, while the sprite wants two corners.
    s.uv[0] = cell[0];
    s.uv[1] = cell[1];
    s.uv[2] = cell[0] + cell[2];
    s.uv[3] = cell[1] + cell[3];
    s.rect[0] = x;
    s.rect[1] = y;
    s.rect[2] = x + (full ? glyphSize[0] : halfGlyphSize[0]);
    s.rect[3] = y + (full ? glyphSize[1] : halfGlyphSize[1]);
    s.depth = depth;
    s.color = GetTextColor(static_cast<std::uint32_t>(color));
    s.outlineColor = GetTextColor(static_cast<std::uint32_t>(outlineColor));
    s.SetOutlineMode(outlineMode);
}

void CTextDrawer::PutPadIcon(CPrimSprt& s, std::uint32_t code) const {
    const SpriteDef* icon = GetCommonIconSprite(static_cast<std::int32_t>(code));
    if (icon == nullptr) return; // no icon of its own: the advance alone
    const SpriteDef& def = *icon;
    s.texture = TextureOfList(CommonSheet, def.textureIndex);
    s.SetHidden(s.texture == nullptr);
    s.SetUV(&def);
    s.rect[0] = pen[0];
    // The icon keeps its own size and is centred on the line: one 40 high in text of size 32
    // starts 4 pixels above the pen.
    s.rect[1] = pen[1] - (static_cast<float>(def.h) - glyphSize[1]) / 2.0f;
    s.rect[2] = s.rect[0] + def.w;
    s.rect[3] = s.rect[1] + def.h;
    s.depth = depth;
    s.color = GammaColor(255, 255, 255, 255);
    s.SetOutlineMode(0);
}

// The width drawn here is the scale times the basis, so the caller has to move the pen by the same
// product. Unlike pad icons, marks take the current text colour.
void CTextDrawer::PutMarkIcon(CPrimSprt& s, std::uint32_t code, float basis) const {
    const MarkDef mark = MarkOf(code);
    const SpriteDef& def = GetCommonSpriteDef(mark.sprite);
    s.texture = TextureOfList(CommonSheet, def.textureIndex);
    s.SetHidden(s.texture == nullptr);
    s.SetUV(&def);
    s.rect[0] = pen[0];
    s.rect[1] = pen[1];
    s.rect[2] = pen[0] + mark.scale * basis;
    s.rect[3] = pen[1] + glyphSize[1];
    s.depth = depth;
    s.color = GetTextColor(static_cast<std::uint32_t>(color));
    if (mark.outline) {
        s.outlineColor = GetTextColor(static_cast<std::uint32_t>(outlineColor));
        s.SetOutlineMode(outlineMode);
    } else {
        s.SetOutlineMode(0);
    }
}

// Goes back to origin and not to the position given to Begin, which keeps the following lines
// inside a block that alignment has moved.
void CTextDrawer::NewLine() {
    pen[0] = origin[0];
    pen[1] += lineGap + glyphSize[1];
}

void CTextDrawer::CenterNextLine(const char* p, float* rightLimit) {
    const float width = MeasureLineWidth(p);
    pen[0] = beginPos[0] - width / 2.0f;
    *rightLimit = pen[0] + width;
}

// Fills sprites in text order and stops when count is reached. The return value is the number of
// slots used, including slots that stay hidden but not the blanks added by pad.
std::uint32_t CTextDrawer::Draw(CPrimSprt* sprites, const char* text, std::uint32_t count, bool pad, float fitWidth,
                                float maxLines, bool raw) {
    OVT_ASSERT(sprites && count >= 1);
    const bool latin = IsLatin();
    char work[kWorkBytes];
    if (text && latin && !raw) {
        std::memset(work, 0, sizeof work);
        std::strncpy(work, text, kWorkBytes - 1);
        work[Utf8CutLength(work, static_cast<std::uint32_t>(std::strlen(work)))] = '\0';
        PreprocessTags(work, kWorkBytes, nullptr);
        text = work;
    }
    // Hidden first, because some slots are used without being filled: a particle tag and a pad
    // code without an icon rely on the sprite already being hidden.
    for (std::uint32_t i = 0; i < count; ++i) sprites[i].SetHidden(true);
    std::uint32_t used = 0;
    const float savedWidth = glyphSize[0];
    if (text) {
        const float measureWidth = latin ? wrapWidth : 1920.0f;
        const bool capitalize = latin ? capitalizeFirst != 0 : true;
        float extent[2] = {0.0f, 0.0f};
        Measure(text, glyphSize, lineGap, extent, measureWidth, true, capitalize, false);
        // Narrows the glyphs to fit, leaving their height alone: width 32 with a text of 400 and a
        // limit of 300 becomes 24. The second measuring gives alignment the new extent.
        if (!wrapGlyphs && fitWidth > 0.0f && extent[0] > fitWidth) {
            glyphSize[0] = glyphSize[0] * fitWidth / extent[0];
            RecomputeHalfWidth();
            Measure(text, glyphSize, lineGap, extent, measureWidth, true, capitalize, false);
        }
        if (latin && wrapGlyphs && maxLines > 0.0f) {
            const float lineHeight = std::floor(glyphSize[1]);
            // Below one pixel a line count means nothing: no shrink.
            if (lineHeight >= 1.0f) {
                const float lines = std::floor(std::floor(extent[1]) / lineHeight);
                if (lines > maxLines) {
                    // Narrower glyphs put more words on a line and so need fewer lines. Five lines
                    // where four are allowed give a factor of 0.8; ten would give 0.4 and are held
                    // at 0.7. It is done once, so the text can still take more lines than asked.
                    const float factor = std::max(maxLines / lines, 0.7f);
                    glyphSize[0] = savedWidth * factor;
                    RecomputeHalfWidth();
                    Measure(text, glyphSize, lineGap, extent, measureWidth, true, capitalize, false);
                }
            }
        }
        // Measure has walked to the end of the text and left its tag state there, so the drawing
        // pass starts from a fresh one.
        ResetTagState();
        m_word.start = nullptr;
        if (latin) m_tags.capitalizeNext = capitalizeFirst;
        float blockWidth = extent[0];
        // When lines are centred one by one, the first is placed by its own width; CenterNextLine
        // places the later ones.
        if (latin && centerEachLine && align == 1) blockWidth = MeasureLineWidth(text);
        // Value 1 centres across, 2 puts the right edge at the position, 3 centres down, 4 centres
        // both ways and 5 joins 2 and 3. Other values leave the position as the top left corner.
        switch (align) {
        case 1: origin[0] -= blockWidth / 2.0f; break;
        case 2: origin[0] -= blockWidth; break;
        case 3: origin[1] -= extent[1] / 2.0f; break;
        case 4: origin[0] -= blockWidth / 2.0f; origin[1] -= extent[1] / 2.0f; break;
        case 5: origin[0] -= blockWidth; origin[1] -= extent[1] / 2.0f; break;
        default: break;
        }
        pen[0] = origin[0];
        pen[1] = origin[1];
        float rightLimit = origin[0] + wrapWidth;
        advanceScale = glyphSize[0] / 32.0f;
        const bool centreLines = latin && centerEachLine;
        // Set after a break forced behind a glyph. A line feed that comes next is then swallowed,
        // as it would otherwise leave an empty line.
        bool afterGlyphBreak = false;
        const char* p = text;
        while (*p && used < count) {
            // Lets a Korean or Chinese character that began before the limit, or may not start a
            // line, stay past the edge. The break is then decided in front of the next character,
            // which may have to hang as well.
            bool mayHang = false;
            if (!latin) {
                if (!IsGlyphSkipped()) {
                    const unsigned char b = static_cast<unsigned char>(*p);
                    const std::uint32_t code =
                        text::IsTwoByteLead(language, b) && p[1] ? b * 256u + static_cast<unsigned char>(p[1]) : b;
                    if (pen[0] + glyphSize[0] >= rightLimit && glyphs::IsNoLineEndChar(code)) NewLine();
                    else if (pen[0] >= rightLimit) {
                        if (glyphs::IsNoLineStartChar(code)) mayHang = true;
                        else if (b != '\n' && b != kEsc) NewLine();
                    } else {
                        mayHang = true;
                    }
                }
            } else {
                if (m_tags.noBreakWord && (*p == '\n' || (*p == ' ' && !FrenchSpaceJoins(p)))) m_tags.noBreakWord = 0;
                if (!m_tags.noBreakWord) {
                    // At a line feed the word is empty: a pen already past the limit
                    // breaks there and the line feed is dropped.
                    const float word = WordWidth(p, advanceScale);
                    // The tolerance absorbs float rounding, so a word that exactly reaches the
                    // limit by calculation is handled the same way as in Measure.
                    if (pen[0] + word >= rightLimit + 0.001f) {
                        NewLine();
                        p = text::SkipLineStart(p, true);
                        if (!*p) break;
                        if (centreLines) CenterNextLine(p, &rightLimit);
                    }
                }
            }
            Item item;
            p = NextItem(p, item);
            if (item.kind == ItemKind::kEnd) break;
            // Skipping here keeps afterGlyphBreak as it is, so a colour tag between a forced break
            // and a line feed does not bring the empty line back.
            if (item.kind == ItemKind::kNothing) continue;
            if (item.kind == ItemKind::kLineFeed) {
                if (!afterGlyphBreak) {
                    NewLine();
                    if (centreLines) CenterNextLine(p, &rightLimit);
                }
                afterGlyphBreak = false;
                continue;
            }
            afterGlyphBreak = false;
            bool wrapCheck = true;
            switch (item.kind) {
            case ItemKind::kGlyph:
            case ItemKind::kBadByte:
                if (item.frenchSpace) {
                    // The blank and the mark take two slots: with one left, stop.
                    if (used + 2 > count) {
                        p = "";
                        wrapCheck = false;
                        break;
                    }
                    PutGlyph(sprites[used++], 0, false, pen[0], pen[1]);
                    pen[0] += spaceWidth * advanceScale;
                }
                PutGlyph(sprites[used++], item.glyph, item.full, pen[0], pen[1]);
                pen[0] += item.advance * advanceScale;
                break;
            case ItemKind::kPad:
                PutPadIcon(sprites[used++], item.glyph);
                pen[0] += item.advance;
                break;
            case ItemKind::kMark: {
                const float basis = latin ? (IsMarkScaledByTwelve(item.glyph) ? 12.0f : beginSize[0]) : glyphSize[0];
                PutMarkIcon(sprites[used++], item.glyph, basis);
                pen[0] += MarkOf(item.glyph).scale * basis;
                break;
            }
            case ItemKind::kName: {
                wrapCheck = false;
                std::uint32_t length = 0;
                const std::uint8_t* half = nullptr;
                const std::uint32_t* list = NameList(item.glyph, &length, &half);
                for (std::uint32_t i = 0; i < length && used < count; ++i) {
                    PutGlyph(sprites[used++], list[i], !half[i], pen[0], pen[1]);
                    if (!half[i]) pen[0] += glyphSize[0];
                    else if (list[i] == 0) pen[0] += spaceWidth;
                    else pen[0] += latin ? glyphs::LatinGlyphMap()[list[i]].advance : glyphs::CjkHalfAdvance(list[i]);
                }
                // A name inserted before a particle stands for its word, so its last glyph decides
                // the spelling. Half-width glyphs count as final class 0, as in NextItem.
                if (m_tags.particlePhase == 0 && length > 0) {
                    m_tags.lastGlyph = list[length - 1];
                    m_tags.lastFinalClass = latin ? -1 : static_cast<std::int32_t>(half[length - 1] ? 0 : FinalClassOf(list[length - 1]));
                }
                break;
            }
            // Uses up a sprite that stays hidden, in step with the slot ItemSlots counts for the
            // tag.
            case ItemKind::kParticle: ++used; break;
            case ItemKind::kPending: {
                wrapCheck = false;
                for (const char* r = m_tags.replacement; *r && used < count;) {
                    DecodedChar c{};
                    r = DecodeChar(r, c);
                    if (!c.byteCount) continue;
                    PutGlyph(sprites[used++], c.glyph, c.byteCount >= 2, pen[0], pen[1]);
                    pen[0] += c.advance * advanceScale;
                }
                m_tags.replacementPending = 0;
                break;
            }
            default: wrapCheck = false; break;
            }
            // Reached once the item is placed, so this breaks behind it. For Latin text it catches
            // what the word check lets through, such as a word that may be split between glyphs.
            if (!wrapCheck || !wrapGlyphs || pen[0] < origin[0] + wrapWidth) continue;
            if (!latin) {
                if (!mayHang) NewLine();
                continue;
            }
            p = text::SkipLineStart(p, true);
            NewLine();
            afterGlyphBreak = true;
            if (centreLines && *p) CenterNextLine(p, &rightLimit);
            // The split word goes on after a dash on the new line, provided there is text left and
            // a sprite to hold it.
            if (m_tags.noBreakWord && *p && used < count) {
                const std::uint32_t dash = GetGlyphIndex('-');
                PutGlyph(sprites[used++], dash, false, pen[0], pen[1]);
                pen[0] += glyphs::LatinGlyphMap()[dash].advance * advanceScale;
            }
        }
    }
    if (pad) {
        outlineMode = 0;
        // Turns the sprites left over into visible blanks at the final pen position. The outline
        // mode set to 0 for them stays in force until it is set again, for example by Begin.
        for (std::uint32_t i = used; i < count; ++i) PutGlyph(sprites[i], spaceGlyph, !latin, pen[0], pen[1]);
    }
    // Undoes the shrinking, so the next text starts from the width the caller set.
    glyphSize[0] = savedWidth;
    return used;
}

// ---------------------------------------------------------------- the glyph cache and collation

bool CTextDrawer::PreprocessTags(char* text, std::uint32_t capacity) { return PreprocessTags(text, capacity, nullptr); }

const char* CTextDrawer::DecodeCharacter(const char* p, std::uint64_t* code, bool* decoded) const {
    // The zeroed start matters: DecodeChar leaves it untouched for a byte that is no character in
    // Korean or Chinese, and decoded then becomes false with code 0.
    DecodedChar character{};
    const char* next = DecodeChar(p, character);
    *code = character.code;
    *decoded = character.byteCount != 0;
    return next;
}

// The buffer is borrowed, so its owner has to keep it alive until TeardownGlyphCache, which
// forgets it without freeing it. A null buffer gives 0 entries whatever count is passed.
void CTextDrawer::SetupGlyphCache(void* buffer, std::uint32_t entries) {
    m_glyphCache = buffer;
    m_glyphCacheEntries = buffer ? entries : 0;
}

void CTextDrawer::TeardownGlyphCache() {
    m_glyphCache = nullptr;
    m_glyphCacheEntries = 0;
}
