#pragma once
// One 2D sprite of the staff roll: a screen rectangle with a colour, an alpha, a hidden
// bit and the cell of its sheet it shows. Colours are
// given as authored and stored after the 2.2 gamma curve, like every UI colour.
#include <cstdint>

class CMovieSprite {
public:
    static constexpr float kScreenWidth = 1920.0f;
    static constexpr float kScreenHeight = 1080.0f;
    static constexpr std::int32_t kNoImage = -1;

    // A full-screen 1920 x 1080 sprite at (0, 0) of colour 0xRRGGBB.
    void SetupFullScreen(std::uint32_t rgb, std::uint8_t alpha, bool hidden);
    void SetRect(float x, float y, float w, float h);
    void SetCell(std::int32_t cell) { m_cell = cell; }
    void SetAlpha(std::uint8_t alpha) { m_alpha = alpha; }
    void SetHidden(bool hidden) { m_hidden = hidden; }

    float X() const { return m_x; }
    float Y() const { return m_y; }
    float W() const { return m_w; }
    float H() const { return m_h; }
    std::uint32_t Rgb() const { return m_rgb; }
    std::uint8_t Alpha() const { return m_alpha; }
    bool IsHidden() const { return m_hidden; }
    std::int32_t Cell() const { return m_cell; }

    // Records the rectangle through the virtual screen's 2D drawing (nothing while
    // hidden); the colour word is alpha in bits 24-31 over the stored RGB.
    void Draw() const;

    // A colour byte after the 2.2 gamma curve.
    static std::uint8_t GammaByte(std::uint8_t value);

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_w = 0.0f;
    float m_h = 0.0f;
    std::uint32_t m_rgb = 0;
    std::uint8_t m_alpha = 255;
    bool m_hidden = true;
    std::int32_t m_cell = kNoImage;
};
