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

const char* SubtitleDecode(const char* p, DecodedChar& out) {
    if (const CTextDrawer* drawer = CTextDrawer::Get()) return drawer->DecodeChar(p, out);
    return CTextDrawer::DecodeUtf8Char(p, out);
}

} // namespace

CMovieSubtitle::CMovieSubtitle() {
    for (std::int32_t& cue : m_cues) cue = -1;
}

bool CMovieSubtitle::LoadText() {
    const std::int32_t file = kTextFileBase + static_cast<std::int32_t>(GetTextLanguage());
    if (!m_container.LoadFile(0, static_cast<std::uint32_t>(file))) return false;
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
    for (std::int32_t i = 0; i < 2000 && m_cueCount < kMaxCues; ++i) {
        const CMoviecapFixData* cap = captions->GetByIndex(i);
        if (!cap || cap->movie < 0 || cap->movie > 69 || static_cast<std::uint32_t>(cap->movie) != base) continue;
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
    const std::int64_t t = time;
    const std::int64_t w = advance;
    std::int32_t chosen = -1;
    for (std::uint32_t i = static_cast<std::uint32_t>(m_nextCue); captions && i < m_cueCount; ++i) {
        const CMoviecapFixData* cap = captions->GetByIndex(m_cues[i]);
        if (!cap || cap->movie < 0 || cap->movie > 69) continue;
        const std::int64_t start = cap->startTime;
        const std::int64_t end = cap->endTime;
        if ((t > start - w && end >= t) || (start >= t && t + w > end)) {
            chosen = static_cast<std::int32_t>(i);
            break;
        }
    }
    if (chosen < 0) {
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

void CMovieSubtitle::Layout(const char* text) {
    const bool latin = IsLatinScriptLanguage();
    const float maxWidth = latin ? 1632.0f : kSubtitleScreenWidth;
    float lineWidth = 0.0f;
    float widest = 0.0f;
    std::uint32_t lines = 1;
    std::uint32_t glyphs = 0;
    for (const char* p = text; p && *p;) {
        DecodedChar c{};
        const char* next = SubtitleDecode(p, c);
        if (c.byteCount == 0 || next == p) {
            ++p;
            continue;
        }
        p = next;
        if (c.code == '\n') {
            widest = lineWidth > widest ? lineWidth : widest;
            lineWidth = 0.0f;
            ++lines;
            continue;
        }
        // Single-byte characters are half-width.
        const float advance = c.byteCount == 1 ? kSubtitleGlyphSize * 0.5f : kSubtitleGlyphSize;
        if (lineWidth + advance > maxWidth) {
            widest = lineWidth > widest ? lineWidth : widest;
            lineWidth = 0.0f;
            ++lines;
        }
        lineWidth += advance;
        if (c.code != ' ' && glyphs < kMaxGlyphs) ++glyphs;
    }
    widest = lineWidth > widest ? lineWidth : widest;
    const float height = static_cast<float>(lines) * kSubtitleGlyphSize;
    m_blockX = latin ? kSubtitleScreenWidth * 0.5f : (kSubtitleScreenWidth - widest) * 0.5f;
    m_blockY = kSubtitleLine - (height - kSubtitleGlyphSize) * 0.5f;
    m_glyphCount = glyphs;
    m_state = kShown;
}

void CMovieSubtitle::Draw() {
    if (m_state == kHidden || m_glyphCount == 0) return;
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->AddPlaceholder(m_glyphCount, CPrimDrawList::kNoLayer);
}

void CMovieSubtitle::Term() {
    m_glyphCount = 0;
    m_nextCue = 0;
    for (std::int32_t& cue : m_cues) cue = -1;
    m_cueCount = 0;
    m_shownRow = -1;
    m_state = kHidden;
    m_textLoaded = false;
    m_table.Detach(false);
    m_container.Release();
}

const char* CMovieSubtitle::GetCaptionText(std::uint32_t row) const {
    static const char kEmpty[] = "";
    if (!m_textLoaded || row >= m_table.GetRowCount()) return kEmpty;
    return m_table.GetString(row, 0);
}
