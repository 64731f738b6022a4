#pragma once
// The one text drawer (it may be absent): measures a string and lays it out into glyph
// sprites on the virtual screen, with word wrap and shrink-to-fit in the Latin-script
// languages, forbidden line starts and ends in Korean and Traditional Chinese, the
// inline tags (colours, pad and mark icons, the protagonists' names, Korean particles)
// and the grammar passes that expand a text's conditions and insertions before layout.
// Settings persist between callers: every caller starts with Begin. While it exists it
// lends the system layer's name collation its decoder.
#include "game/ui/prim/Prim.h"
#include "source/system/Collation.h"

#include <cstdint>

// Appends src to dst (capacity bytes, terminated), a cut UTF-8 character dropped whole.
void AppendBoundedText(char* dst, std::uint32_t capacity, const char* src);
// The length at most `length` that ends on a whole UTF-8 character.
std::uint32_t Utf8CutLength(const char* text, std::uint32_t length);

// One decoded character; callers zero it first.
struct DecodedChar {
    std::uint64_t code;      // the character's bytes packed big-endian
    std::uint32_t byteCount; // 0 when the byte does not start a character
    std::uint32_t glyph;
    float advance;           // at size 32
};

// A caller's parameter block for the grammar tags: slots 1..9 (index 0 unused).
struct TagParams {
    static constexpr std::uint32_t kSlots = 10;
    static constexpr std::uint32_t kKinds = 16;
    std::int16_t ids[kKinds][kSlots];
    const char* texts[kSlots];
    std::int32_t counts[kSlots];
    std::int32_t levels[kSlots];
    const char* suffixes[kSlots];
    std::int32_t itemTypes[kSlots];
    std::int32_t nameSources[kSlots];
    // Every id, count, level, type and source -1, every text null.
    void Clear();
};

struct ItemRef;
// Puts an item reference into slot 1..9 for the word tags: weapons, guards,
// accessories and items as a kind-7 id with their type, a stored piece as what it
// resolves to, stones, recipes and costumes under their own kinds. A null reference,
// a negative id or a slot outside 1..9 changes nothing.
void SetTagParamItem(TagParams& params, const ItemRef* item, std::uint32_t slot);

class CTextDrawer final : public ICollationText {
public:
    static constexpr std::uint32_t kWorkBytes = 1536;
    static constexpr std::uint32_t kReplacementBytes = 512;
    static constexpr std::uint32_t kListEntries = 11;
    static constexpr std::uint32_t kIfLevels = 11;
    static constexpr std::uint32_t kNameGlyphs = 10;

    static CTextDrawer* Create(); // the existing drawer when there is one
    static void Destroy();
    static CTextDrawer* Get();
    void Initialize();

    // Layout.
    void Begin(const float pos[2], const float size[2], std::int32_t color, std::int32_t outlineColor);
    std::uint32_t Draw(CPrimSprt* sprites, const char* text, std::uint32_t count, bool pad = false, float fitWidth = 0.0f,
                       float maxLines = 0.0f, bool raw = false);
    std::uint32_t Measure(const char* text, const float size[2], float lineGap, float extent[2], float maxWidth,
                          bool raw = false, bool capitalize = true, bool firstLineOnly = false);
    std::uint32_t FitLength(float maxWidth, const char* text, const float size[2]);
    void SetProtagonistNames(std::uint8_t selected);
    bool IsSpaceGlyphSprite(const CPrimSprt& sprite) const;
    bool ContainsLatinLetter(const char* text, std::uint32_t maxBytes) const;
    // Glyph sprites take this texture (tests and the generator's check; Initialize loads
    // the language's font).
    void UseFontTexture(TextureHandle texture) { fontTextureHandle = texture; }
    void SetKoreanAltStyle(std::uint8_t on);
    void SetCapitalizeFirst(std::uint8_t on) { capitalizeFirst = on; }
    void SetCapitalizeNext(std::uint8_t on) { m_tags.capitalizeNext = on; }
    bool HasFont() const { return fontTextureHandle != nullptr; }
    std::uint32_t GetLanguage() const { return language; }

    // Decoding. DecodeChar never capitalises; the layout's own decoding spends the
    // capitalise-next flag on whatever character comes first.
    const char* DecodeChar(const char* p, DecodedChar& out) const;
    // The length comes from the first byte alone (1 to 6 bytes); the following bytes
    // are packed unchecked, but never past the terminating zero. Code and byte count only.
    static const char* DecodeUtf8Char(const char* p, DecodedChar& out);
    std::uint32_t GetGlyphIndex(std::uint64_t code) const;
    float GetHalfWidthAdvance(std::uint32_t h) const;
    bool Capitalize(DecodedChar& c) const;
    bool StartsWithVowel(const char* text) const;
    std::uint32_t DecodeNameGlyphs(std::uint32_t glyphs[kNameGlyphs], std::uint8_t half[kNameGlyphs], std::uint32_t max,
                                   const char* name) const;
    std::uint32_t CountChars(const char* text);
    static void RemoveLastChar(char* text);
    // Top-left texel of a glyph's cell and the cell's size, both in UV.
    void GetFullGlyphCell(std::uint32_t glyph, float uv[4]) const;
    void GetHalfGlyphCell(std::uint32_t glyph, float uv[4]) const;
    std::uint32_t FinalClassOf(std::uint32_t glyph) const;

    // Tags.
    std::uint32_t MapPadIcon(std::uint32_t code) const;
    bool IsGlyphSkipped() const;
    void ParticleTag(std::uint8_t x);
    void ResetTagState();

    // Grammar passes, Latin-script languages only; in place on a buffer of `size` bytes.
    bool PreprocessTags(char* text, std::uint32_t size, const TagParams* params);
    bool PreprocessTags(char* text, std::uint32_t capacity) override;
    bool StripTags(char* text, std::uint32_t size, const TagParams* params);
    bool CollectTagParams(const char* text, std::uint32_t size);
    bool ExpandTags(char* text, std::uint32_t size, const TagParams* params);
    bool RunCondition(std::uint32_t a, std::uint32_t b, std::uint32_t c, const TagParams* params);
    bool InsertWord(std::uint32_t kind, std::uint32_t slot, std::uint32_t form, const TagParams* params);
    bool InsertNumber(std::uint32_t slot, const TagParams* params);
    static const char* GetGermanArticle(std::uint32_t x, std::int32_t articleCase, std::int32_t form);
    const char* Replacement() const { return m_tags.replacement; }

    // The glyph cache lives in a buffer its first user lends; that user tears it down.
    static constexpr std::uint32_t kGlyphCacheEntryBytes = 64;
    bool IsGlyphCacheSetUp() const { return m_glyphCache != nullptr; }
    void SetupGlyphCache(void* buffer, std::uint32_t entries);
    void TeardownGlyphCache();
    std::uint32_t GetGlyphCacheEntries() const { return m_glyphCacheEntries; }
    const char* DecodeCharacter(const char* p, std::uint64_t* code, bool* decoded) const override;

    // Settings callers set after Begin.
    float pen[2] = {0, 0};
    float origin[2] = {0, 0};
    float glyphSize[2] = {32, 32};
    float halfGlyphSize[2] = {32, 32};
    float advanceScale = 1.0f;
    float lineGap = 0.0f;
    float wrapWidth = 1920.0f;
    float depth = 0.0f;
    std::int32_t baseColor = 0, color = 0;
    std::int32_t baseOutlineColor = 15, outlineColor = 15;
    std::uint32_t outlineMode = 1;
    std::uint32_t align = 0;
    std::uint8_t wrapGlyphs = 0;
    float spaceWidth = 12.0f;
    std::uint8_t swapPadIcons = 0;
    std::uint8_t koreanAltStyle = 0;
    std::uint8_t capitalizeFirst = 1;
    std::uint8_t centerEachLine = 0;
    float beginPos[2] = {0, 0};
    float beginSize[2] = {32, 32};

private:
    CTextDrawer() = default;
    ~CTextDrawer();

    struct ParamList {
        std::uint32_t readPos;
        std::uint32_t count;
        std::uint16_t slot[kListEntries];
        std::uint32_t kind[kListEntries];
    };
    struct IfResult {
        std::uint8_t result, inverse;
    };
    // Everything a look-ahead may change and must give back.
    struct TagState {
        char replacement[kReplacementBytes + 1];
        ParamList listA, listB;
        std::uint32_t ifDepth;
        std::int32_t failedDepth;
        std::uint8_t skipping;
        IfResult ifResults[kIfLevels];
        std::uint8_t replacementPending;
        std::uint8_t capitalizeNext;
        std::uint8_t noBreakWord;
        std::int32_t articleCase;
        std::uint8_t wordInserted, numberInserted, articleInserted;
        // Korean particles.
        std::int32_t particleGroup, particlePhase, particleVowelForm, lastFinalClass;
        std::uint32_t lastGlyph;
    };

    enum class ItemKind : std::uint8_t { kEnd, kLineFeed, kGlyph, kBadByte, kPad, kMark, kName, kParticle, kPending, kNothing };
    struct Item {
        ItemKind kind;
        bool full;           // glyph: a full-width cell
        bool frenchSpace;    // glyph: a blank advance goes before it
        std::uint32_t glyph; // glyph; pad and mark: the code; name: the list
        std::uint64_t code;
        float advance;       // at size 32
    };

    bool IsLatin() const;
    const char* DecodeText(const char* p, DecodedChar& out);
    // One step of the layout at p: hidden characters are passed over, tags run.
    const char* NextItem(const char* p, Item& item);
    const char* RunDrawTag(const char* at);
    bool IsFrenchPunct(std::uint64_t code) const;
    bool FrenchSpaceJoins(const char* p) const;
    float ItemWidth(const Item& item, float scale, float glyphW, bool measure) const;
    std::uint32_t ItemSlots(const Item& item) const;
    float PendingWidth(float scale) const;
    float WordWidth(const char* from, float scale);
    float NextGlyphWidth(const char* from, float scale);
    void ApplyDrawingControl(std::uint32_t x);
    void RecordFinalClass(std::uint32_t glyph);
    const std::uint32_t* NameList(std::uint32_t x, std::uint32_t* length, const std::uint8_t** half) const;
    void RecomputeHalfWidth();
    float MeasureLineWidth(const char* text);

    void PutGlyph(CPrimSprt& s, std::uint32_t glyph, bool full, float x, float y) const;
    void PutPadIcon(CPrimSprt& s, std::uint32_t code) const;
    void PutMarkIcon(CPrimSprt& s, std::uint32_t code, float basis) const;
    void NewLine();
    void CenterNextLine(const char* p, float* rightLimit);

    bool ExpandGermanText(const char* source, char* out, std::uint32_t size, std::int32_t form) const;
    bool ConditionOnWord(std::uint32_t a, std::uint32_t b, std::uint32_t c, const TagParams* params) const;

    std::uint32_t language = 0xFFFFFFFFu;
    TextureList* fontTexture = nullptr;
    TextureHandle fontTextureHandle = nullptr;
    std::uint32_t decideIcon = 1, cancelIcon = 0;
    std::uint16_t spaceGlyph = 0;
    std::uint16_t fallbackGlyph = 0;
    std::uint32_t protagonistNameLength[2] = {0, 0};
    std::uint32_t protagonistNameGlyphs[2][kNameGlyphs] = {};
    std::uint8_t protagonistNameHalf[2][kNameGlyphs] = {};
    std::uint8_t selectedProtagonist = 0;
    std::uint8_t firstNameStartsWithVowel = 0, secondNameStartsWithVowel = 0;
    TagState m_tags{};
    bool m_noFontLogged = false;
    bool m_measuring = false; // colour tags change nothing while measuring or looking ahead
    // The look-ahead over a word of plain glyphs, kept so that each later position of
    // the same word answers from it instead of walking the rest again. Emptied at the
    // start of every Measure and Draw.
    struct WordCache {
        const char* start;
        const char* end;
        float scale;
        float total;
        std::uint8_t capital; // measured with a capital pending
        float prefix[kWorkBytes + 1]; // width before each byte offset of a character
    };
    WordCache m_word{};

    void* m_glyphCache = nullptr;
    std::uint32_t m_glyphCacheEntries = 0;
};
