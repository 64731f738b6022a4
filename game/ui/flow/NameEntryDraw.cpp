// The name keyboard's picture: frames, the character pages or the grid and mode list,
// the pulsing cell cursor, the prompt, the name line and its caret.
#include "game/ui/flow/NameEntryKeyboard.h"

#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/DrawHelpers.h"
#include "source/system/Easing.h"
#include "source/system/FrameStep.h"

#include <cstring>

namespace {

// Each frame is x, y, width, height before the caller's offset is added. Both keyboard frames are
// centred on a 1920-pixel width (356 + 1208 + 356), and each name frame ends 4 pixels above its
// keyboard (552 + 80 = 632 against 636).
constexpr float kLatinFrame[4] = {356.0f, 636.0f, 1208.0f, 392.0f};
constexpr float kWideFrame[4] = {446.0f, 588.0f, 1028.0f, 368.0f};
constexpr float kLatinNameFrame[4] = {766.0f, 552.0f, 384.0f, 80.0f};
constexpr float kWideNameFrame[4] = {830.0f, 504.0f, 256.0f, 80.0f};
// Left edges of the four character pages and, last, the control column. Pages are 264 apart: five
// 48-pixel cells take 240, which leaves a 24-pixel gap.
constexpr float kPageOffsets[5] = {40.0f, 304.0f, 568.0f, 832.0f, 1096.0f};
constexpr float kCellPitch = 48.0f, kGridRowPitch = 44.0f, kGlyph = 32.0f;
// The keyboard writes dark letters, so its frames are a light plate of the lists' plain
// box's size (40 is dark: the lists write light words on it).
constexpr std::int32_t kFrameSprite = 45, kNameBarSprite = 29, kCursorSprite = 142, kModeCursorSprite = 10;
constexpr std::uint32_t kFrameStyle = 0, kNameBarStyle = 10;
constexpr std::uint32_t kTextColour = 0, kOutlineColour = 15;

// Without a draw list, or with zero bytes, nothing is queued, so callers may pass a glyph count of
// 0 unchecked.
void QueueNameBlock(const void* first, std::uint32_t bytes) {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list != nullptr && bytes != 0) list->Add(first, bytes, CPrimDrawList::kNoLayer);
}
// T is deduced as the whole array when an array is passed, so a pair of cursor quads goes out as
// one block. A pointer would compile too, but would queue only the pointer's own bytes.
template <typename T>
void QueueNamePrim(const T& prim) {
    QueueNameBlock(&prim, sizeof prim);
}

// 128 x EaseInOutCosine(0, 0.99, p / 30), p folding the counter modulo 60 to 0..30..0.
std::uint8_t PulseOpacity(std::uint32_t counter) {
    if (!IsRowHighlightPulseOn()) return 128;
    // The fold makes the pulse rise and fall evenly: counter 15 gives p = 15, and counter 45 gives
    // 60 - 45 = 15 as well.
    const std::uint32_t m = counter % 60;
    const float p = static_cast<float>(m <= 30 ? m : 60 - m);
    return static_cast<std::uint8_t>(128.0f * EaseInOutCosine(0.0f, 0.99f, p / 30.0f));
}

void AdvanceCounter(std::uint32_t& counter) {
    counter += static_cast<std::uint32_t>(GetFrameStep());
    if (counter > 65535) counter = 0;
}

// Blend mode and opacity are left to the caller, which sets them after this call.
void SetCursorQuad(CPrimQuad& quad, std::int32_t sprite, float x, float y, float w, float h) {
    const SpriteDef& def = GetCommonSpriteDef(sprite);
    quad.SetSpriteRect(&def, CommonSheet, {x, y}, {w, h});
    quad.SetHidden(false);
}

void SetQuadOpacity(CPrimQuad& quad, std::uint8_t alpha) {
    for (Rgba8& c : quad.colors) c.a = alpha;
}

// Returns the number of sprites written and hides the rest of the count, so a caller may queue
// either the first n sprites or the whole array without showing glyphs left from an earlier frame.
std::uint32_t DrawNameText(CPrimSprt* sprites, std::uint32_t count, const char* text, float x, float y, float size,
                           bool raw) {
    CTextDrawer* drawer = CTextDrawer::Get();
    if (drawer == nullptr || text == nullptr) {
        HideSprites(sprites, count);
        return 0;
    }
    const float at[2] = {x, y}, glyph[2] = {size, size};
    drawer->Begin(at, glyph, static_cast<std::int32_t>(kTextColour), static_cast<std::int32_t>(kOutlineColour));
    // Keys and names show as typed: no capital for the first character.
    const std::uint8_t capitalize = drawer->capitalizeFirst;
    drawer->SetCapitalizeFirst(raw ? 0 : capitalize);
    const std::uint32_t n = drawer->Draw(sprites, text, count, false, 0.0f, 0.0f, raw);
    // The drawer is shared, so its previous setting goes back before anything else draws through
    // it.
    drawer->SetCapitalizeFirst(capitalize);
    if (n < count) HideSprites(sprites + n, count - n);
    return n;
}

// Gives the width used to centre the prompt and to place the Latin caret. Size and raw must be the
// same as in the matching DrawNameText call, or the width belongs to a different layout. No
// drawer, null and empty text all give 0.
float MeasureNameText(const char* text, float size, bool raw) {
    CTextDrawer* drawer = CTextDrawer::Get();
    if (drawer == nullptr || text == nullptr || text[0] == '\0') return 0.0f;
    const float glyph[2] = {size, size};
    float extent[2] = {0.0f, 0.0f};
    drawer->Measure(text, glyph, 0.0f, extent, 1920.0f, raw, !raw);
    return extent[0];
}

} // namespace

// Takes the cell's own rectangle and grows it by 8 pixels on each side: a 48 x 48 cell gets a 64 x
// 64 cursor.
void CNameEntryKeyboard::DrawCellCursor(float x, float y, float w, float h) {
    SetCursorQuad(cellCursor[0], kCursorSprite, x - 8.0f, y - 8.0f, w + 16.0f, h + 16.0f);
    SetCursorQuad(cellCursor[1], kCursorSprite, x - 8.0f, y - 8.0f, w + 16.0f, h + 16.0f);
    // The second quad covers the first exactly, and it alone carries the pulse.
    cellCursor[1].SetBlendMode(1);
    SetQuadOpacity(cellCursor[1], PulseOpacity(m_cursorCounter));
    cellCursorMark.SetHidden(true);
    QueueNamePrim(cellCursor);
}

// Runs even while the keyboard is hidden, so the name stays on screen and only the caret goes
// away.
void CNameEntryKeyboard::DrawNameLine(const float at[2]) {
    const bool latin = m_script == Script::kLatin;
    const float* frame = latin ? kLatinNameFrame : kWideNameFrame;
    const float framePos[2] = {frame[0] + at[0], frame[1] + at[1]}, frameSize[2] = {frame[2], frame[3]};
    nameFrame.SetFrame(framePos, frameSize, kFrameSprite, kFrameStyle, 1.0f);
    QueueNamePrim(nameFrame);
    const float textX = framePos[0] + 34.0f, textY = framePos[1] + 24.0f;
    float caretX = textX;
    float caretWidth = 32.0f;
    if (latin) {
        const std::uint32_t n = DrawNameText(nameGlyphs, 10, name, textX, textY, kGlyph, true);
        QueueNameBlock(nameGlyphs, n * static_cast<std::uint32_t>(sizeof(CPrimSprt)));
        // Latin letters differ in width, so the caret's place is measured from the text rather
        // than counted in cells.
        caretX += MeasureNameText(name, kGlyph, true);
        caretWidth = 20.0f;
    } else {
        // Six cells of 32 pixels; a position past the name shows the full-width asterisk.
        char cells[kWideMaxChars * 2 + 1] = {};
        const std::uint16_t asterisk = m_script == Script::kChinese ? 0xA1AFu : 0xA3AAu;
        for (std::int32_t i = 0; i < kWideMaxChars; ++i) {
            // Each cell is tested by itself, not up to the first terminator, so the bytes of name
            // after its end must be zero or old characters would reappear. Both bytes must be set:
            // half a pair shows as an asterisk. A two-character name fills cells 0 and 1 and
            // leaves four asterisks.
            const bool held = name[i * 2] != '\0' && name[i * 2 + 1] != '\0';
            cells[i * 2] = held ? name[i * 2] : static_cast<char>(asterisk >> 8);
            cells[i * 2 + 1] = held ? name[i * 2 + 1] : static_cast<char>(asterisk & 0xFFu);
        }
        const std::uint32_t n = DrawNameText(nameGlyphs, kWideMaxChars, cells, textX, textY, kGlyph, true);
        QueueNameBlock(nameGlyphs, n * static_cast<std::uint32_t>(sizeof(CPrimSprt)));
        // Here length counts two-byte characters, not bytes: with three typed, the caret stands 96
        // pixels right of the text's start, under the first asterisk.
        caretX += static_cast<float>(length) * kGlyph;
    }
    if (hidden != 0) {
        caret.SetHidden(true);
        return;
    }
    // The text starts 24 pixels below the frame's top and is 32 high, so a caret at 60 leaves a
    // 4-pixel gap under the glyphs.
    caret.SetSpriteRect(&GetCommonSpriteDef(kModeCursorSprite), CommonSheet, {caretX, framePos[1] + 60.0f},
                        {caretWidth, 4.0f});
    caret.SetHidden(false);
    QueueNamePrim(caret);
}

// A null framePos means no offset. Both pulse counters advance whether or not the keyboard is
// hidden, and the name line is queued after the keyboard.
void CNameEntryKeyboard::Draw(const float framePos[2]) {
    const float at[2] = {framePos != nullptr ? framePos[0] : 0.0f, framePos != nullptr ? framePos[1] : 0.0f};
    AdvanceCounter(m_cursorCounter);
    AdvanceCounter(m_modeCounter);
    if (hidden == 0) {
        if (m_script == Script::kLatin) {
            DrawLatin(at);
        } else {
            DrawWide(at);
        }
    }
    DrawNameLine(at);
}

void CNameEntryKeyboard::DrawFrameAndPrompt(float x, float y, float width, float height) {
    const float pos[2] = {x, y}, size[2] = {width, height};
    keyboardFrame.SetFrame(pos, size, kFrameSprite, kFrameStyle, 1.0f);
    // The prompt takes 24 to 56 pixels below the top, the bar starts at 64 and the cells of both
    // keyboards at 88. Moving one of these means checking the others.
    const float barAt[2] = {x, y + 64.0f};
    nameBar.SetFrame(barAt, width, kNameBarSprite, kNameBarStyle, 1.0f);
    QueueNamePrim(keyboardFrame);
    QueueNamePrim(nameBar);
    // The prompt centred 24 pixels below the frame's top.
    const float promptWidth = MeasureNameText(prompt, kGlyph, false);
    const std::uint32_t n = DrawNameText(promptGlyphs, 120, prompt, x + (width - promptWidth) / 2.0f, y + 24.0f, kGlyph, false);
    QueueNameBlock(promptGlyphs, n * static_cast<std::uint32_t>(sizeof(CPrimSprt)));
}

void CNameEntryKeyboard::DrawLatin(const float at[2]) {
    const float x = kLatinFrame[0] + at[0], y = kLatinFrame[1] + at[1];
    DrawFrameAndPrompt(x, y, kLatinFrame[2], kLatinFrame[3]);
    for (std::int32_t p = 0; p < 4; ++p) {
        for (std::int32_t r = 0; r < 6; ++r) {
            for (std::int32_t c = 0; c < 5; ++c) {
                // Sprites are stored by page, row and column: page 2, row 1, column 3 is 60 + 5 +
                // 3 = 68.
                CPrimSprt& glyph = pageGlyphs[p * 30 + r * 5 + c];
                const char* cell = LatinKeyboardCell(p, r, c);
                // A cell without a character, or one that draws nothing, has to be hidden
                // explicitly, because the whole array is queued below. The 8-pixel shift centres a
                // 32-pixel glyph in its 48-pixel cell.
                if (cell == nullptr || DrawNameText(&glyph, 1, cell, x + kPageOffsets[p] + kCellPitch * static_cast<float>(c) + 8.0f,
                                                    y + 88.0f + kCellPitch * static_cast<float>(r) + 8.0f, kGlyph, true) == 0)
                    glyph.SetHidden(true);
            }
        }
    }
    constexpr std::uint32_t used = 4 * 30;
    static const char* const kControlLabels[2] = {"\u2190", "OK"};
    for (std::int32_t r = 0; r < 2; ++r) {
        // The control labels follow the 120 page glyphs, two sprites each: 120 and 121 for the
        // first, 122 and 123 for the second.
        CPrimSprt* glyph = &pageGlyphs[used + static_cast<std::uint32_t>(r) * 2];
        const float labelX = x + kPageOffsets[4] + 8.0f, labelY = y + 88.0f + kCellPitch * static_cast<float>(r) + 8.0f;
        const std::uint32_t n = DrawNameText(glyph, 2, kControlLabels[r], labelX, labelY, kGlyph, true);
        if (n < 2) HideSprites(glyph + n, 2 - n);
    }
    QueueNameBlock(pageGlyphs, static_cast<std::uint32_t>(sizeof pageGlyphs));
    // The control column uses the fifth offset and a cursor 64 pixels wide, since its labels may
    // hold two glyphs. For the other pages, page itself picks the offset and must be 0 to 3.
    const bool control = page == kControlPage;
    const float cellX = x + kPageOffsets[control ? 4 : page] + kCellPitch * static_cast<float>(column);
    const float cellY = y + 88.0f + kCellPitch * static_cast<float>(row);
    DrawCellCursor(cellX, cellY, control ? 64.0f : kCellPitch, kCellPitch);
}

void CNameEntryKeyboard::DrawWide(const float at[2]) {
    const float x = kWideFrame[0] + at[0], y = kWideFrame[1] + at[1];
    DrawFrameAndPrompt(x, y, kWideFrame[2], kWideFrame[3]);
    // The grid through the text drawer, then each glyph placed on its cell.
    char cells[kGridCells * 2 + 1];
    BuildVisibleGrid(cells);
    const float gridX = x + 42.0f, gridY = y + 88.0f;
    const std::uint32_t n = DrawNameText(gridGlyphs, kGridCells, cells, gridX, gridY, kGlyph, true);
    // The drawer lays the string out its own way, so sprite k is moved to column k % 20 and row k
    // / 20: sprite 45 goes to column 5, row 2. This holds only if every cell, empty ones included,
    // yields exactly one sprite; a skipped one would shift all later glyphs.
    for (std::uint32_t k = 0; k < n; ++k) {
        CPrimSprt& g = gridGlyphs[k];
        // Width and height are read before the corner moves, so each glyph keeps the size the
        // drawer gave it.
        const float w = g.rect[2] - g.rect[0], h = g.rect[3] - g.rect[1];
        g.rect[0] = gridX + kCellPitch * static_cast<float>(k % 20);
        g.rect[1] = gridY + kGridRowPitch * static_cast<float>(k / 20);
        g.rect[2] = g.rect[0] + w;
        g.rect[3] = g.rect[1] + h;
    }
    QueueNameBlock(gridGlyphs, n * static_cast<std::uint32_t>(sizeof(CPrimSprt)));
    // State 0 is choosing a mode, when the cursor belongs to the mode list and the grid shows
    // none.
    if (inputState != 0) {
        DrawCellCursor(gridX + kCellPitch * static_cast<float>(column), gridY + kGridRowPitch * static_cast<float>(row),
                       kCellPitch, kGridRowPitch);
    }
    if (scrollBar.shown) {
        // The offset goes into a local copy; adding it to the stored position would move the bar
        // further on each frame.
        const float barPos[2] = {scrollBar.position[0] + at[0], scrollBar.position[1] + at[1]};
        SetupScrollBar(scrollBar.bar, barPos, scrollBar.height, scrollBar.totalRows, scrollBar.visibleRows,
                       static_cast<float>(scrollBar.firstRow));
        QueueNamePrim(scrollBar.bar);
    }
    // The mode list: its frame, the cursor on the mode in use, the labels.
    const std::int32_t modes = ModeCount();
    const float listPos[2] = {220.0f + at[0], 650.0f + at[1]};
    // Each mode takes a 44-pixel row plus 42 for the borders: four modes give 218, five give 262.
    const float listSize[2] = {216.0f, 44.0f * static_cast<float>(modes) + 42.0f};
    modeListFrame.SetFrame(listPos, listSize, kFrameSprite, kFrameStyle, 1.0f);
    QueueNamePrim(modeListFrame);
    // The cursor's quads lie under the labels, which stay legible through it.
    const float cursorY = 670.0f + 44.0f * static_cast<float>(mode < 0 ? 0 : mode) + at[1];
    SetCursorQuad(modeCursor[0], kModeCursorSprite, 228.0f + at[0], cursorY, 200.0f, 44.0f);
    modeCursorMark.SetHidden(true);
    const bool choosing = inputState == 0;
    if (choosing) {
        SetQuadOpacity(modeCursor[0], 255);
        SetCursorQuad(modeCursor[1], kModeCursorSprite, 228.0f + at[0], cursorY, 200.0f, 44.0f);
        modeCursor[1].SetBlendMode(1);
        SetQuadOpacity(modeCursor[1], PulseOpacity(m_modeCounter));
        QueueNamePrim(modeCursor);
    } else {
        // Once the player is in the grid, the mode in use stays marked by one dim, steady quad,
        // and the pulsing second quad is not queued.
        SetQuadOpacity(modeCursor[0], 96);
        QueueNamePrim(modeCursor[0]);
    }
    // Labels are bytes in each script's own two-byte encoding, indexed by mode. ModeCount() must
    // not exceed the table of the current script, four or five entries.
    static const char* const kKoreanLabels[4] = {"\xC7\xD1\xB1\xDB", "\xB1\xE2\xC5\xB8", "\xBB\xE8\xC1\xA6",
                                                 "\xB0\xE1\xC1\xA4"};
    static const char* const kChineseLabels[5] = {"\xAA\x60\xAD\xB5", "\xBA\x7E\xA6\x72", "\xA8\xE4\xA5\x4C",
                                                  "\xA7\x52\xB0\xA3", "\xBD\x54\xA9\x77"};
    std::uint32_t labelGlyphs = 0;
    for (std::int32_t m = 0; m < modes; ++m) {
        const char* label = m_script == Script::kChinese ? kChineseLabels[m] : kKoreanLabels[m];
        CPrimSprt* glyphs = &modeLabels[m * 4];
        const std::uint32_t g = DrawNameText(glyphs, 4, label, 252.0f + at[0], 676.0f + 44.0f * static_cast<float>(m) + at[1], 20.0f, true);
        if (g < 4) HideSprites(glyphs + g, 4 - g);
        // Counts the full four sprites of each label, not the glyphs drawn, because hidden ones
        // lie between labels in the queued block. Five modes give 20; counting drawn glyphs would
        // cut off the last labels.
        labelGlyphs += 4;
    }
    QueueNameBlock(modeLabels, labelGlyphs * static_cast<std::uint32_t>(sizeof(CPrimSprt)));
    if (choosing) {
        const float promptAt[2] = {252.0f + at[0], 692.0f + 44.0f * static_cast<float>(mode < 0 ? 0 : mode) + at[1]};
        SetupPromptCursor(modePromptCursor, promptAt);
        QueueNamePrim(modePromptCursor);
    }
}
