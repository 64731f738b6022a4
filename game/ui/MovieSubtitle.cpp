/*
 * Turns the playback time of a movie into a laid-out caption. Load reads the caption text of the
 * current language and gathers the record indices of the movie's captions; Update then picks the
 * first cue whose window matches the time and lays its text out into the glyph array, which Draw
 * queues. The index of a caption record is also its row in the text table. Load begins with Term,
 * so one object can go from movie to movie.
 */
#include "game/ui/MovieSubtitle.h"

#include "game/data/MusicFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/TextDrawer.h"
#include "source/system/Settings.h"

namespace {

constexpr float kSubtitleGlyphSize = 48.0f;
constexpr float kSubtitleLine = 930.0f;
constexpr float kSubtitleScreenWidth = 1920.0f;
constexpr float kSubtitleLatinWidth = 1632.0f;
// The drawer's colour list: the caption's top and bottom colours.
constexpr std::int32_t kSubtitleTopColor = 41;
constexpr std::int32_t kSubtitleBottomColor = 42;

} // namespace

CMovieSubtitle::CMovieSubtitle() {
    for (std::int32_t& cue : m_cues) cue = -1;
}

bool CMovieSubtitle::LoadText() {
    const std::int32_t file = kTextFileBase + static_cast<std::int32_t>(GetTextLanguage());
    if (!m_container.LoadFile(0, static_cast<std::uint32_t>(file))) return false;
    // A usable file holds exactly one item. A failure from here on releases the container and
    // leaves m_textLoaded false, so GetCaptionText keeps answering the empty text.
    if (m_container.GetCount() != 1 || !m_container.GetItem(0)) {
        m_container.Release();
        return false;
    }
    if (!m_table.Attach(m_container.GetItem(0), m_container.GetItemSize(0))) {
        m_table.Detach(false);
        m_container.Release();
        return false;
    }
    m_textLoaded = true;
    return true;
}

void CMovieSubtitle::CollectCues(std::uint32_t movie) {
    // The variant of a movie shows the base movie's captions meant for the variant.
    std::uint32_t base = movie;
    bool variant = false;
    if (const CAllMovieFixData* movies = CAllMovieFixData::GetInstance()) {
        for (std::int32_t i = 0; i < 150; ++i) {
            const CMovieFixData* row = movies->GetByIndex(i);
            if (!row) continue;
            // A movie listed as a base ends the search as itself. With a row of movie 5 and
            // variantMovie 40, asking for 40 gives base 5 and variant true, while asking for 5
            // gives base 5 and variant false. A movie found in neither column counts as its own
            // base.
            if (row->movie >= 0 && static_cast<std::uint32_t>(row->movie) == movie) break;
            if (row->variantMovie >= 0 && static_cast<std::uint32_t>(row->variantMovie) == movie && row->movie >= 0) {
                base = static_cast<std::uint32_t>(row->movie);
                variant = true;
                break;
            }
        }
    }
    const IAllDataBase<CMoviecapFixData, std::int32_t, 2000, 2000>* captions = nullptr;
    if (IsLatinScriptLanguage()) captions = CAllMoviecapEngFixData::GetInstance();
    if (!captions) captions = CAllMoviecapFixData::GetInstance();
    if (!captions) return;
    // Cues keep the order of the table, which Update relies on when it takes the first match;
    // matches beyond kMaxCues are dropped.
    for (std::int32_t i = 0; i < 2000 && m_cueCount < kMaxCues; ++i) {
        const CMoviecapFixData* cap = captions->GetByIndex(i);
        if (!cap || cap->movie < 0 || cap->movie > 69 || static_cast<std::uint32_t>(cap->movie) != base) continue;
        // A variant skips the captions with filter 0 and a base movie those with filter 1; other
        // values show in both.
        if (cap->versionFilter == (variant ? 0 : 1)) continue;
        m_cues[m_cueCount++] = i;
    }
}

bool CMovieSubtitle::Load(std::uint32_t movie) {
    Term();
    if (!LoadText()) return false;
    if (movie <= 69) CollectCues(movie);
    return true;
}

void CMovieSubtitle::Update(std::uint32_t time, std::uint32_t advance) {
    const CAllMoviecapFixData* korean = CAllMoviecapFixData::GetInstance();
    const bool latin = IsLatinScriptLanguage();
    const IAllDataBase<CMoviecapFixData, std::int32_t, 2000, 2000>* captions = nullptr;
    if (latin) captions = CAllMoviecapEngFixData::GetInstance();
    if (!captions) captions = korean;
    // Signed 64-bit values let start - w go below zero near the beginning of a movie instead of
    // wrapping.
    const std::int64_t t = time;
    const std::int64_t w = advance;
    std::int32_t chosen = -1;
    // The search starts at the last chosen cue itself, not after it, so a caption stays up over
    // many updates.
    for (std::uint32_t i = static_cast<std::uint32_t>(m_nextCue); captions && i < m_cueCount; ++i) {
        const CMoviecapFixData* cap = captions->GetByIndex(m_cues[i]);
        if (!cap || cap->movie < 0 || cap->movie > 69) continue;
        const std::int64_t start = cap->startTime;
        const std::int64_t end = cap->endTime;
        // A caption may appear less than one step early: with start 600, end 720 and an advance of
        // 2 it shows from time 599 up to and including 720.
        if ((t > start - w && end >= t) || (start >= t && t + w > end)) {
            chosen = static_cast<std::int32_t>(i);
            break;
        }
    }
    if (chosen < 0) {
        // Draw goes by the count, so the old glyphs can stay in the array.
        m_glyphCount = 0;
        m_state = kHidden;
        m_shownRow = -1;
        return;
    }
    m_shownRow = m_cues[chosen];
    Layout(GetCaptionText(static_cast<std::uint32_t>(m_shownRow)));
    // Korean and Traditional Chinese never go back to an earlier cue.
    m_nextCue = latin ? 0 : chosen;
}

std::uint32_t LayoutCentredCaption(CPrimSprt* glyphs, std::uint32_t count, const char* text, float* blockX,
                                   float* blockY) {
    const bool latin = IsLatinScriptLanguage();
    const float maxWidth = latin ? kSubtitleLatinWidth : kSubtitleScreenWidth;
    const float size[2] = {kSubtitleGlyphSize, kSubtitleGlyphSize};
    // The height starts at one line, which puts the top at 930 even without a drawer. A measured
    // height of 96 gives 930 - (96 - 48) * 0.5 = 906.
    float extent[2] = {0.0f, kSubtitleGlyphSize};
    CTextDrawer* drawer = CTextDrawer::Get();
    if (drawer) drawer->Measure(text, size, 0.0f, extent, maxWidth);
    // One block centred on the screen that grows upwards around line 930.
    *blockX = latin ? kSubtitleScreenWidth * 0.5f : (kSubtitleScreenWidth - extent[0]) * 0.5f;
    *blockY = kSubtitleLine - (extent[1] - kSubtitleGlyphSize) * 0.5f;
    if (!drawer) return 0;
    const float at[2] = {*blockX, *blockY};
    drawer->Begin(at, size, kSubtitleTopColor, kSubtitleBottomColor);
    drawer->wrapWidth = maxWidth;
    // In the Latin-script languages blockX is the screen centre, 960, and this alignment goes with
    // it; otherwise it is a left edge already worked out from the measured width.
    if (latin) drawer->align = 1;
    return drawer->Draw(glyphs, text, count);
}

void CMovieSubtitle::Layout(const char* text) {
    m_glyphCount = LayoutCentredCaption(m_glyphs, kMaxGlyphs, text, &m_blockX, &m_blockY);
    m_state = kShown;
}

void CMovieSubtitle::Draw() {
    if (m_state == kHidden || m_glyphCount == 0) return;
    if (CPrimDrawList* list = CPrimDrawList::Get())
        list->Add(m_glyphs, m_glyphCount * static_cast<std::uint32_t>(sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
}

void CMovieSubtitle::Term() {
    m_glyphCount = 0;
    m_nextCue = 0;
    for (std::int32_t& cue : m_cues) cue = -1;
    m_cueCount = 0;
    m_shownRow = -1;
    m_state = kHidden;
    m_textLoaded = false;
    // The table was attached to the container's item, so it is detached before the container goes.
    m_table.Detach(false);
    m_container.Release();
}

const char* CMovieSubtitle::GetCaptionText(std::uint32_t row) const {
    // Static, so the pointer handed out stays valid after Term.
    static const char kEmpty[] = "";
    if (!m_textLoaded || row >= m_table.GetRowCount()) return kEmpty;
    return m_table.GetString(row, 0);
}
