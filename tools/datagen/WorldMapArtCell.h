#pragma once
// A small painter for the world map's sprite cells: ellipses, rings, rounded boxes and
// convex polygons, each with a dark outline and a fill lit from the upper left, drawn
// anti-aliased over a cell of straight-alpha RGBA. Shapes are given in a design box
// (64 x 64 for an icon) that the cell scales to its size, so an icon reads the same in
// any cell; outlines and edge blur are in texels, so they stay crisp at any scale.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace datagen {

struct WmArtColour {
    std::uint8_t r, g, b, a;
};

inline constexpr WmArtColour kWmArtOutline{34, 26, 30, 255};

struct WmArtPaint {
    WmArtColour fill;
    WmArtColour outline = kWmArtOutline;
    float outlineWidth = 2.0f; // texels; 0 draws none
    // The fill is lightened by up to this share at the shape's upper left and darkened as
    // much at its lower right, so a flat part reads as lit from one side.
    float light = 0.18f;
    float soft = 1.0f; // the edge's blur in texels: 1 anti-aliases, more makes a glow
};

inline constexpr float kWmArtPi = 3.14159265f;

// A part's solid colour, lit from its upper left by `light`.
inline WmArtPaint WmArtFill(std::uint8_t r, std::uint8_t g, std::uint8_t b, float light) {
    WmArtPaint p;
    p.fill = {r, g, b, 255};
    p.light = light;
    return p;
}
// A part drawn inside another (a window, a band, a groove): no outline and no light of its own.
inline WmArtPaint WmArtInlay(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    WmArtPaint p = WmArtFill(r, g, b, 0.0f);
    p.fill.a = a;
    p.outlineWidth = 0.0f;
    return p;
}

struct WmArtShape {
    enum Kind : std::uint8_t { kEllipse, kRing, kBox, kPolygon };
    Kind kind = kBox;
    // Ellipse: cx, cy, rx, ry. Ring: cx, cy, radius, half width. Box: x0, y0, x1, y1,
    // corner radius. Polygon: up to six x, y pairs, convex, either winding.
    float p[12] = {};
    std::uint32_t points = 0;
    WmArtPaint paint;
};

WmArtShape WmArtEllipse(float cx, float cy, float rx, float ry, const WmArtPaint& paint);
WmArtShape WmArtRing(float cx, float cy, float radius, float halfWidth, const WmArtPaint& paint);
WmArtShape WmArtBox(float x0, float y0, float x1, float y1, float round, const WmArtPaint& paint);
WmArtShape WmArtPolygon(std::initializer_list<float> xy, const WmArtPaint& paint);

class WmArtCell {
public:
    // A clear w x h cell whose design box (designW x designH) is scaled to fit it whole,
    // centred.
    WmArtCell(std::uint32_t w, std::uint32_t h, float designW, float designH);

    // The shapes laid as one figure: every outline first, then the fills in order, so
    // the parts join without lines between them and the figure keeps one outline.
    void Draw(std::initializer_list<WmArtShape> shapes);
    void Draw(const WmArtShape* shapes, std::uint32_t n);

    // The fills drawn from now on lifted towards white by `lift` (0..1), their outlines
    // kept: the highlighted form of a picture, as bright and as clearly drawn.
    void SetFillLift(float lift) { m_lift = lift; }

    // The cell's texels written over rectangle (x, y) of an RGBA8 texture `width` wide.
    void CopyInto(std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x, std::uint32_t y) const;

    std::uint32_t Width() const { return m_w; }
    std::uint32_t Height() const { return m_h; }

private:
    void Layer(const WmArtShape& s, bool outline);

    std::uint32_t m_w, m_h;
    float m_scale, m_offset[2];
    float m_lift = 0.0f;
    std::vector<float> m_rgba; // straight alpha, 0..1
};

} // namespace datagen
