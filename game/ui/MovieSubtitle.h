#pragma once
// The subtitles of a full-screen movie: the caption cues of the movie being played
// (from the caption table of the current language), the caption whose time window
// holds the playback time, laid out by the text drawer as one centred block around
// line 930 into its glyph sprites and queued on the UI draw list. Caption texts are rows of the language's caption text file.
#include "game/main/PackedContainer.h"
#include "game/main/XLSBinary.h"
#include "game/ui/prim/Prim.h"

#include <cstdint>

class CMovieSubtitle {
public:
    static constexpr std::uint32_t kMaxCues = 128;
    static constexpr std::uint32_t kMaxGlyphs = 576;
    static constexpr std::uint32_t kShown = 3;
    static constexpr std::uint32_t kHidden = 4;
    // The caption text file of language l is archive file 188 + l.
    static constexpr std::int32_t kTextFileBase = 188;

    CMovieSubtitle();
    ~CMovieSubtitle() { Term(); }
    CMovieSubtitle(const CMovieSubtitle&) = delete;
    CMovieSubtitle& operator=(const CMovieSubtitle&) = delete;

    // False when the caption text does not load; numbers above 69 load the text but
    // take no cues.
    bool Load(std::uint32_t movie);
    // time and advance in sixtieths of playback.
    void Update(std::uint32_t time, std::uint32_t advance);
    void Draw();
    void Term();
    // The shared empty text when the text is not loaded or the row is outside it.
    const char* GetCaptionText(std::uint32_t row) const;

    std::uint32_t GetState() const { return m_state; }
    std::uint32_t GetGlyphCount() const { return m_glyphCount; }
    std::uint32_t GetCueCount() const { return m_cueCount; }
    std::int32_t GetCue(std::uint32_t i) const { return i < kMaxCues ? m_cues[i] : -1; }
    // The caption record shown, -1 for none.
    std::int32_t GetShownRow() const { return m_shownRow; }
    // The laid-out block: left edge (or centre for the Latin-script languages) and top.
    float GetBlockX() const { return m_blockX; }
    float GetBlockY() const { return m_blockY; }
    bool IsTextLoaded() const { return m_textLoaded; }
    const CPrimSprt& GetGlyph(std::uint32_t i) const { return m_glyphs[i < kMaxGlyphs ? i : 0]; }

private:
    bool LoadText();
    void CollectCues(std::uint32_t movie);
    void Layout(const char* text);

    CPrimSprt m_glyphs[kMaxGlyphs];
    std::uint32_t m_glyphCount = 0;
    std::uint32_t m_state = kHidden;
    std::int32_t m_nextCue = 0;
    std::int32_t m_cues[kMaxCues];
    std::uint32_t m_cueCount = 0;
    std::int32_t m_shownRow = -1;
    float m_blockX = 0.0f;
    float m_blockY = 0.0f;
    CPackedContainer m_container;
    CXLSBinary m_table;
    bool m_textLoaded = false;
};

// One block of text centred on the screen that grows upwards around line 930, in
// glyphs of 48 (scaled as the drawer scales its language), wrapped at 1632 in the
// Latin-script languages: the movie subtitles' layout, which the battle caption shares.
// Answers the glyphs used; 0 without a text drawer.
std::uint32_t LayoutCentredCaption(CPrimSprt* glyphs, std::uint32_t count, const char* text, float* blockX,
                                   float* blockY);
