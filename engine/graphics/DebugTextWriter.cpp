// Character cells of the debug text writer.
#include "engine/graphics/DebugTextWriter.h"

#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/TextureContext.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace fzgl {

// Turns text into textured rectangles: PutString binds the font and feeds PutChar, which moves a
// row and column cursor and has DrawGlyph send a rectangle for each code in the visible range. An
// Init call must set the grid first; InitGrid leaves the font and context as they were, and
// without a context the cursor moves but nothing is drawn. The same cursor prints an editable line
// held in the caller's buffer, which SetLine attaches, EditLine changes and DrawLine shows with
// its caret.
void CDebugTextWriter::InitGrid(std::int32_t originX, std::int32_t originY, std::int32_t columns,
                                std::int32_t cellWidth, std::int32_t cellHeight) {
    m_originX = originX;
    m_originY = originY;
    m_columns = columns;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_row = 0;
    m_column = 0;
}

// Cells are half as wide as high, rounded down: height 16 gives width 8, height 15 gives 7.
void CDebugTextWriter::InitGrid(std::int32_t originX, std::int32_t originY, std::int32_t columns,
                                std::int32_t cellHeight) {
    InitGrid(originX, originY, columns, cellHeight / 2, cellHeight);
}

void CDebugTextWriter::InitDefaultFont(CDX11SynergisticGraphicsContext* context, std::int32_t originX,
                                       std::int32_t originY, std::int32_t columns, std::int32_t cellHeight,
                                       CDX11TexContext* font, std::int32_t fontIndex) {
    InitGrid(originX, originY, columns, cellHeight);
    // One sixteenth and one eighth: the share of the texture that one glyph takes in a 16 x 8
    // font, whatever the texture's size.
    m_glyphU = 0.0625f;
    m_glyphV = 0.125f;
    m_context = context;
    m_font = font;
    m_fontIndex = fontIndex;
}

void CDebugTextWriter::InitFont(CDX11SynergisticGraphicsContext* context, std::int32_t originX, std::int32_t originY,
                                std::int32_t columns, std::int32_t textureWidth, std::int32_t textureHeight,
                                std::int32_t cellWidth, std::int32_t cellHeight, CDX11TexContext* font,
                                std::int32_t fontIndex) {
    InitGrid(originX, originY, columns, cellWidth, cellHeight);
    // Divided as floats, since integers would give 0. Cells of 8 x 16 on a 128 x 128 texture give
    // 0.0625 and 0.125, the default font's values. Both texture sizes must be nonzero.
    m_glyphU = static_cast<float>(cellWidth) / static_cast<float>(textureWidth);
    m_glyphV = static_cast<float>(cellHeight) / static_cast<float>(textureHeight);
    m_context = context;
    m_font = font;
    m_fontIndex = fontIndex;
}

// A negative index binds a null texture instead of asking the font for a slot. PutChar and
// DrawBlockAt don't call this, so their direct callers bind the font first.
void CDebugTextWriter::BindFont() {
    if (!m_font || !m_context) return;
    const S_TEXTURE_BINDING* texture =
        m_fontIndex >= 0 ? m_font->Slot(static_cast<std::uint32_t>(m_fontIndex)) : nullptr;
    m_context->BindTextureCached(kGfxPixelStage, 0, texture);
}

void CDebugTextWriter::DrawGlyph(std::int32_t x, std::int32_t y, std::uint8_t code, std::uint32_t color) {
    if (!m_context) return;
    const std::int32_t screen[4] = {x, y, x + m_cellWidth, y + m_cellHeight};
    // The low four bits choose the column and the rest the row: code 65 is column 1, row 4, so the
    // default font starts it at u 0.0625, v 0.5.
    const float left = static_cast<float>(code % 16) * m_glyphU, top = static_cast<float>(code / 16) * m_glyphV;
    const float uv[4] = {left, top, left + m_glyphU, top + m_glyphV};
    m_context->DrawRect2DInt(screen, uv, color, 0.0f);
}

void CDebugTextWriter::PutChar(std::uint8_t code) {
    if (code == 10) {
        ++m_row;
        m_column = 0;
        return;
    }
    // Wrapping waits for the next character, so text that exactly fills a row followed by a line
    // feed leaves no blank row.
    if (m_column >= m_columns) {
        ++m_row;
        m_column = 0;
    }
    // The range compares as signed bytes: codes 128-255 sort below 0.
    const auto s = [](std::uint8_t v) { return static_cast<std::int8_t>(v); };
    // With the default range 32 to 127, codes from 128 up are not drawn. A range of 0 to 255 draws
    // nothing, as 255 compares as -1; 128 to 127 admits every code.
    if (s(m_firstChar) <= s(code) && s(code) <= s(m_lastChar)) {
        DrawGlyph(m_originX + m_column * m_cellWidth, m_originY + m_row * m_cellHeight, code,
                  code < 32 || code > 126 ? m_controlColor : m_color);
    }
    // Codes outside the range still take up a cell, which keeps columns aligned.
    ++m_column;
}

void CDebugTextWriter::PutString(const char* text) {
    BindFont();
    for (; *text; ++text) PutChar(static_cast<std::uint8_t>(*text));
}

void CDebugTextWriter::Printf(const char* format, ...) {
    char buffer[kFormatBytes];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 1023 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    PutString(buffer);
}

void CDebugTextWriter::PutLine(const char* text) {
    PutString(text);
    ++m_row;
    m_column = 0;
}

// There is one save slot, so a second push before the pop is refused and changes nothing. The
// cursor is saved too, because the new origin starts at row 0, column 0.
bool CDebugTextWriter::PushOrigin(std::int32_t x, std::int32_t y) {
    if (m_originSaved) return false;
    m_pushed[0] = m_originX;
    m_pushed[1] = m_originY;
    m_pushed[2] = m_row;
    m_pushed[3] = m_column;
    m_originSaved = 1;
    m_originX = x;
    m_originY = y;
    m_row = 0;
    m_column = 0;
    return true;
}

bool CDebugTextWriter::PopOrigin() {
    if (!m_originSaved) return false;
    m_originX = m_pushed[0];
    m_originY = m_pushed[1];
    m_row = m_pushed[2];
    m_column = m_pushed[3];
    m_originSaved = 0;
    return true;
}

// Uses its own slot, so it can be mixed with PushOrigin in any order, but it nests no deeper.
bool CDebugTextWriter::PushCharRange(std::uint8_t first, std::uint8_t last) {
    if (m_rangeSaved) return false;
    m_savedRange[0] = m_firstChar;
    m_savedRange[1] = m_lastChar;
    m_rangeSaved = 1;
    m_firstChar = first;
    m_lastChar = last;
    return true;
}

bool CDebugTextWriter::PopCharRange() {
    if (!m_rangeSaved) return false;
    m_firstChar = m_savedRange[0];
    m_lastChar = m_savedRange[1];
    m_rangeSaved = 0;
    return true;
}

// Keeps the pointer without copying, so the buffer must outlive its use here. With capacity 16, a
// length of 20 and a caret of 30 both become 16; a caret equal to the length is the append
// position. No terminator is stored, so the text may fill the whole buffer.
void CDebugTextWriter::SetLine(char* buffer, std::int32_t capacity, std::int32_t caret, std::int32_t length) {
    m_line = buffer;
    m_lineCapacity = capacity > 0 ? capacity : 0;
    m_length = length < 0 ? 0 : (length > m_lineCapacity ? m_lineCapacity : length);
    m_caret = caret < 0 ? 0 : (caret < m_length ? caret : m_length);
}

void CDebugTextWriter::EditLine(const S_TEXT_INPUT& input) {
    // Set before the early return, so the caret's shape follows the flag even with no line or no
    // events.
    m_overwrite = (input.flags & 0x20u) ? 1 : 0;
    if (!m_line || !input.events) return;
    for (std::uint32_t e = 0; e < input.eventCount; ++e) {
        const S_TEXT_EVENT& event = input.events[e];
        if (event.key & kSpecialKey) {
            const std::uint16_t key = event.key & 0x7FFFu;
            if (key == kKeyDelete && m_caret < m_length) {
                // The regions overlap, hence memmove. With length 5 and caret 2, the two bytes
                // after the caret move down by one.
                std::memmove(m_line + m_caret, m_line + m_caret + 1, static_cast<std::size_t>(m_length - m_caret - 1));
                --m_length;
            } else if (key == kKeyRight && m_caret < m_length) {
                ++m_caret;
            } else if (key == kKeyLeft && m_caret > 0) {
                --m_caret;
            }
            // A special key never reaches the character handling, whatever its character field
            // holds.
            continue;
        }
        const std::uint8_t c = event.character;
        if (c == 8) {
            if (m_caret > 0) {
                std::memmove(m_line + m_caret - 1, m_line + m_caret, static_cast<std::size_t>(m_length - m_caret));
                --m_caret;
                --m_length;
            }
            continue;
        }
        if (c != 10 && (c < 32 || c > 126)) continue;
        // A line feed is inserted even in overwrite mode, so it doesn't replace a character. At
        // the end of the line overwriting turns into appending, which needs room.
        if (m_overwrite && m_caret < m_length && c != 10) {
            m_line[m_caret++] = static_cast<char>(c);
            continue;
        }
        if (m_length >= m_lineCapacity) continue; // no room: dropped
        std::memmove(m_line + m_caret + 1, m_line + m_caret, static_cast<std::size_t>(m_length - m_caret));
        m_line[m_caret++] = static_cast<char>(c);
        ++m_length;
        // A line feed dropped for lack of room doesn't get this far, so the callback isn't called
        // for it.
        if (c != 10 || m_lineCallbackMode != 1 || !m_lineCallback) continue;
        std::int32_t start = m_caret - 1;
        while (start > 0 && m_line[start - 1] != 10) --start;
        // Passes a pointer into the buffer, without a terminator, and a length that leaves out the
        // line feed. If "ab", a line feed and "cd" are followed by a new line feed, start is 3,
        // the caret is 6 and the length is 2: "cd".
        m_lineCallback(m_line + start, m_caret - 1 - start, m_lineCallbackData);
    }
}

namespace {
// Shared by every writer's caret; belongs to the drawing thread.
std::uint8_t g_textBlink = 0;
} // namespace

void CDebugTextWriter::DrawLine(float frameRate) {
    BindFont();
    for (std::int32_t i = 0; i < m_caret; ++i) PutChar(static_cast<std::uint8_t>(m_line[i]));
    // The upper bound keeps the cast within range, and NaN fails the comparisons and becomes 60.
    // The result is at least 1, so the division below can't be by zero.
    const std::int32_t rate = frameRate >= 1.0f && frameRate < 1.0e6f ? static_cast<std::int32_t>(frameRate) : 60;
    // The byte wraps at 256 to form the cycle. At rate 60 the step is 188 / 60 + 1 = 4, so a cycle
    // lasts 64 frames, 26 of them at 100 or below. Above 188 the step is 1.
    g_textBlink = static_cast<std::uint8_t>(g_textBlink + 188 / rate + 1);
    const bool lit = g_textBlink <= 100;
    // During the low part the caret's alpha climbs with the counter from 0 to 100; for the rest it
    // is opaque.
    const std::uint32_t caretColor = (m_color & 0x00FFFFFFu) | (std::uint32_t{lit ? g_textBlink : 0xFFu} << 24);
    // PutChar would wrap only at the next character, leaving the caret outside the grid and apart
    // from the character it stands on.
    if (m_column >= m_columns) { // the caret ends a full line: one cell on
        ++m_row;
        m_column = 0;
    }
    const std::int32_t x = m_originX + m_column * m_cellWidth, y = m_originY + m_row * m_cellHeight;
    if (m_context) {
        // The overwrite caret is a filled cell drawn before its character, which then lands on
        // top. Shader 0 is used for the block alone, and the earlier index is selected again for
        // the glyphs.
        if (m_overwrite) {
            const std::uint32_t previous = m_context->m_states.pixelShader2DIndex;
            const std::int32_t screen[4] = {x, y, x + m_cellWidth, y + m_cellHeight};
            const float uv[4] = {0, 0, 0, 0};
            SelectPixelShader2D(0);
            m_context->DrawRect2DInt(screen, uv, caretColor, 0.0f);
            SelectPixelShader2D(previous);
        } else {
            m_context->DrawLine2DInt(x, y, x, y + m_cellHeight, caretColor, 0.0f);
        }
    }
    std::int32_t next = m_caret;
    if (m_caret < m_length) {
        const std::uint32_t saved = m_color;
        // While the block is opaque its character is drawn with inverted RGB, since both would
        // otherwise have the same colour.
        if (m_overwrite && !lit) m_color ^= 0x00FFFFFFu;
        PutChar(static_cast<std::uint8_t>(m_line[m_caret]));
        m_color = saved;
        ++next;
    }
    for (std::int32_t i = next; i < m_length; ++i) PutChar(static_cast<std::uint8_t>(m_line[i]));
}

void CDebugTextWriter::SelectPixelShader2D(std::uint32_t index) {
    // A custom shader forces the command even when the index matches, because the index alone
    // doesn't tell what is bound then.
    if (!m_context || (m_context->m_states.pixelShader2DIndex == index && !m_context->m_customPixelShader2D)) return;
    std::uint32_t* p = m_context->Reserve(3);
    // The cached state is changed only after the commit, so a failed reservation leaves it as it
    // was and a later call tries again.
    if (!p) return;
    p[0] = GfxWord(kGfxSet2DPixelShader, index);
    GfxPut64(p + 1, 0);
    m_context->Commit(p + 3);
    m_context->m_states.pixelShader2DIndex = index;
    m_context->m_customPixelShader2D = nullptr;
}

// Bypasses the cursor, the character range and the control colour that PutChar would use for code
// 127.
void CDebugTextWriter::DrawBlockAt(const std::int32_t position[2]) { DrawGlyph(position[0], position[1], 127, m_color); }

} // namespace fzgl
