#pragma once
// A cursor over a grid of fixed-size character cells that prints ASCII text with a
// 16 x 8 glyph font texture through the 2D rectangle commands. Owned by its user; the
// statistics display and the timing graph print through one.
#include <cstdint>

namespace fzgl {

class CDX11SynergisticGraphicsContext;
class CDX11TexContext;

// One key event of the input line: bit 15 of the key marks a special key.
struct S_TEXT_EVENT {
    std::uint16_t key;
    std::uint8_t character;
};
struct S_TEXT_INPUT {
    std::uint32_t eventCount;
    std::uint32_t flags; // bit 5: overwrite mode
    const S_TEXT_EVENT* events;
};

class CDebugTextWriter {
public:
    using LineCallback = void (*)(const char* line, std::int32_t length, std::uint64_t data);
    static constexpr std::uint16_t kSpecialKey = 0x8000;
    static constexpr std::uint16_t kKeyDelete = 76, kKeyRight = 79, kKeyLeft = 80;

    static constexpr std::uint32_t kFormatBytes = 1024;

    void InitDefaultFont(CDX11SynergisticGraphicsContext* context, std::int32_t originX, std::int32_t originY,
                         std::int32_t columns, std::int32_t cellHeight, CDX11TexContext* font,
                         std::int32_t fontIndex);
    void InitFont(CDX11SynergisticGraphicsContext* context, std::int32_t originX, std::int32_t originY,
                  std::int32_t columns, std::int32_t textureWidth, std::int32_t textureHeight, std::int32_t cellWidth,
                  std::int32_t cellHeight, CDX11TexContext* font, std::int32_t fontIndex);
    void InitGrid(std::int32_t originX, std::int32_t originY, std::int32_t columns, std::int32_t cellHeight);
    void InitGrid(std::int32_t originX, std::int32_t originY, std::int32_t columns, std::int32_t cellWidth,
                  std::int32_t cellHeight);

    void PutChar(std::uint8_t code);
    void PutString(const char* text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PutLine(const char* text);
    void SetColor(std::uint32_t color) { m_color = color; }
    void SetColors(std::uint32_t color, std::uint32_t controlColor) {
        m_color = color;
        m_controlColor = controlColor;
    }
    bool PushOrigin(std::int32_t x, std::int32_t y);
    bool PopOrigin();
    bool PushCharRange(std::uint8_t first, std::uint8_t last);
    bool PopCharRange();
    void SaveCursor() {
        m_savedRow = m_row;
        m_savedColumn = m_column;
    }
    void RestoreCursor() {
        m_row = m_savedRow;
        m_column = m_savedColumn;
    }
    // Glyph 127 in m_color, one cell in size, at a pixel position.
    void DrawBlockAt(const std::int32_t position[2]);
    // Binds the font texture to pixel-shader slot 0 when a font is set.
    void BindFont();

    // The editable input line; the caret is clamped to the length.
    void SetLine(char* buffer, std::int32_t capacity, std::int32_t caret, std::int32_t length);
    const char* GetLine(std::int32_t* length) const {
        *length = m_length;
        return m_line;
    }
    void SetLineCallback(std::uint8_t mode, std::uint64_t data, LineCallback callback) {
        m_lineCallbackMode = mode;
        m_lineCallbackData = data;
        m_lineCallback = callback;
    }
    // Applies the input's events to the line: printable characters go in at the caret
    // while there is room (replacing inside the line in overwrite mode), backspace
    // deletes before the caret, delete at it, the arrows move it; a line feed goes in
    // too and, in callback mode 1, hands the completed line to the callback.
    void EditLine(const S_TEXT_INPUT& input);
    // Draws the line with a blinking caret. The blink speed follows the display's frame
    // rate; a rate below 1 Hz (as virtual displays report) counts as 60.
    void DrawLine(float frameRate);

    std::int32_t m_row = 0, m_column = 0;
    std::int32_t m_columns = 0;
    std::int32_t m_originX = 0, m_originY = 0;
    std::int32_t m_cellWidth = 0, m_cellHeight = 0;
    float m_glyphU = 0.0f, m_glyphV = 0.0f;
    std::int32_t m_savedRow = 0, m_savedColumn = 0;
    std::uint32_t m_color = 0xFFFFFFFFu;
    std::uint32_t m_controlColor = 0xFFFFFFFFu;
    CDX11TexContext* m_font = nullptr;
    std::int32_t m_fontIndex = 0;
    CDX11SynergisticGraphicsContext* m_context = nullptr;
    std::int32_t m_pushed[4] = {}; // origin x, origin y, row, column
    std::uint8_t m_originSaved = 0;
    std::uint8_t m_rangeSaved = 0;
    std::uint8_t m_savedRange[2] = {};
    std::uint8_t m_firstChar = 32, m_lastChar = 127;
    char* m_line = nullptr;
    std::int32_t m_lineCapacity = 0;
    std::int32_t m_caret = 0;
    std::int32_t m_length = 0;
    std::uint8_t m_overwrite = 0;
    std::uint64_t m_lineCallbackData = 0;
    LineCallback m_lineCallback = nullptr;
    std::uint8_t m_lineCallbackMode = 0;

    // Selects built-in 2D pixel shader `index` unless the context already has it.
    void SelectPixelShader2D(std::uint32_t index);

private:
    void DrawGlyph(std::int32_t x, std::int32_t y, std::uint8_t code, std::uint32_t color);
};

} // namespace fzgl
