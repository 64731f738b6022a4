/*
 * Rasterises shapes from their signed distance to each texel centre. The builder functions fill in
 * a shape's parameters, Draw orders the passes, and Layer turns distance into coverage and blends
 * it into the cell's float buffer. Later layers go over earlier ones, so call order matters.
 * Nothing reaches a texture until CopyInto rounds the buffer to bytes.
 */
#include "tools/datagen/WorldMapArtCell.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// The shape's box in design units: x0, y0, x1, y1.
void WmArtBounds(const WmArtShape& s, float out[4]) {
    switch (s.kind) {
    case WmArtShape::kEllipse:
        out[0] = s.p[0] - s.p[2], out[1] = s.p[1] - s.p[3], out[2] = s.p[0] + s.p[2], out[3] = s.p[1] + s.p[3];
        return;
    case WmArtShape::kRing: {
        // The band lies on both sides of the radius: radius 20 and half width 3 cover 17 to 23, so
        // the box reaches 23 from the centre.
        const float r = s.p[2] + s.p[3];
        out[0] = s.p[0] - r, out[1] = s.p[1] - r, out[2] = s.p[0] + r, out[3] = s.p[1] + r;
        return;
    }
    case WmArtShape::kBox:
        out[0] = s.p[0], out[1] = s.p[1], out[2] = s.p[2], out[3] = s.p[3];
        return;
    case WmArtShape::kPolygon:
        out[0] = out[2] = s.p[0], out[1] = out[3] = s.p[1];
        for (std::uint32_t i = 1; i < s.points; ++i) {
            out[0] = std::min(out[0], s.p[2 * i]), out[2] = std::max(out[2], s.p[2 * i]);
            out[1] = std::min(out[1], s.p[2 * i + 1]), out[3] = std::max(out[3], s.p[2 * i + 1]);
        }
        return;
    }
}

// Signed distance from design point (x, y) to the shape's edge, negative inside.
float WmArtDistance(const WmArtShape& s, float x, float y) {
    switch (s.kind) {
    case WmArtShape::kEllipse: {
        // The implicit function over its gradient: near enough a distance by the edge,
        // which is all the anti-aliasing and the outline look at.
        const float qx = (x - s.p[0]) / s.p[2], qy = (y - s.p[1]) / s.p[3];
        const float len = std::sqrt(qx * qx + qy * qy);
        const float gx = qx / s.p[2], gy = qy / s.p[3];
        const float grad = std::sqrt(gx * gx + gy * gy);
        // At the centre the gradient vanishes and the division below would fail, so the depth is
        // given directly as the smaller radius.
        if (len < 1e-6f || grad < 1e-6f) return -std::min(s.p[2], s.p[3]);
        // Exact for a circle: with radius 10 and a point 12 from the centre, len is 1.2 and grad
        // 0.12, giving 2.
        return (len - 1.0f) * len / grad;
    }
    case WmArtShape::kRing: {
        const float dx = x - s.p[0], dy = y - s.p[1];
        return std::fabs(std::sqrt(dx * dx + dy * dy) - s.p[2]) - s.p[3];
    }
    case WmArtShape::kBox: {
        const float r = s.p[4];
        // Half extents of the box shrunk by the corner radius; taking r off the distance at the
        // end grows it back with round corners. A 20 x 10 box with r = 2 has hx = 8 and hy = 3,
        // and a point 1 beyond its right side gives 3 - 2 = 1.
        const float hx = (s.p[2] - s.p[0]) * 0.5f - r, hy = (s.p[3] - s.p[1]) * 0.5f - r;
        const float qx = std::fabs(x - (s.p[0] + s.p[2]) * 0.5f) - hx, qy = std::fabs(y - (s.p[1] + s.p[3]) * 0.5f) - hy;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    }
    case WmArtShape::kPolygon: {
        float area = 0.0f;
        for (std::uint32_t i = 0; i < s.points; ++i) {
            const std::uint32_t j = (i + 1) % s.points;
            // Sums to twice the signed area. Only its sign is used, to make either winding measure
            // negative inside.
            area += s.p[2 * i] * s.p[2 * j + 1] - s.p[2 * j] * s.p[2 * i + 1];
        }
        const float sign = area >= 0.0f ? 1.0f : -1.0f;
        // `inside` keeps the largest signed distance to the edge lines, which is negative only
        // when the point is behind all of them. That holds for convex outlines only.
        float inside = -1e9f, outside = 1e9f;
        for (std::uint32_t i = 0; i < s.points; ++i) {
            const std::uint32_t j = (i + 1) % s.points;
            const float ax = s.p[2 * i], ay = s.p[2 * i + 1];
            const float ex = s.p[2 * j] - ax, ey = s.p[2 * j + 1] - ay;
            const float len2 = ex * ex + ey * ey;
            // A repeated point makes an edge of no length, which would divide by zero.
            if (len2 < 1e-12f) continue;
            const float len = std::sqrt(len2);
            // (ey, -ex) points outwards of an outline of positive area.
            inside = std::max(inside, ((x - ax) * ey - (y - ay) * ex) / len * sign);
            // Clamped to the edge's ends, so beyond a corner the distance is to the corner itself.
            const float t = std::clamp(((x - ax) * ex + (y - ay) * ey) / len2, 0.0f, 1.0f);
            const float dx = x - ax - ex * t, dy = y - ay - ey * t;
            outside = std::min(outside, std::sqrt(dx * dx + dy * dy));
        }
        // Inside: the nearest edge's line. Outside: the nearest point of the outline, so
        // a sharp corner's outline is rounded rather than drawn out into a spike.
        return inside <= 0.0f ? inside : outside;
    }
    }
    // An unknown kind is far from everything and so covers no texel.
    return 1e9f;
}

} // namespace

WmArtShape WmArtEllipse(float cx, float cy, float rx, float ry, const WmArtPaint& paint) {
    WmArtShape s;
    s.kind = WmArtShape::kEllipse;
    s.p[0] = cx, s.p[1] = cy, s.p[2] = rx, s.p[3] = ry;
    s.paint = paint;
    return s;
}

WmArtShape WmArtRing(float cx, float cy, float radius, float halfWidth, const WmArtPaint& paint) {
    WmArtShape s;
    s.kind = WmArtShape::kRing;
    s.p[0] = cx, s.p[1] = cy, s.p[2] = radius, s.p[3] = halfWidth;
    s.paint = paint;
    return s;
}

WmArtShape WmArtBox(float x0, float y0, float x1, float y1, float round, const WmArtPaint& paint) {
    WmArtShape s;
    s.kind = WmArtShape::kBox;
    // The corner radius is capped at half the shorter side, which keeps the half extents in
    // WmArtDistance from going negative: a 20 x 6 box asked for 10 gets 3.
    s.p[0] = x0, s.p[1] = y0, s.p[2] = x1, s.p[3] = y1, s.p[4] = std::min({round, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
    s.paint = paint;
    return s;
}

WmArtShape WmArtPolygon(std::initializer_list<float> xy, const WmArtPaint& paint) {
    WmArtShape s;
    s.kind = WmArtShape::kPolygon;
    std::uint32_t n = 0;
    for (const float v : xy) {
        // `p` has room for six pairs and values past them are dropped. A last value without a
        // partner is not counted, so five floats make two points.
        if (n < 12) s.p[n++] = v;
    }
    s.points = n / 2;
    s.paint = paint;
    return s;
}

WmArtCell::WmArtCell(std::uint32_t w, std::uint32_t h, float designW, float designH)
    : m_w(w), m_h(h), m_rgba(std::size_t{w} * h * 4, 0.0f) {
    // The smaller ratio lets the whole design box fit, and the offset splits the spare room
    // evenly. A 64 x 64 design in a 96 x 64 cell gets scale 1 and offsets 16 and 0.
    m_scale = std::min(static_cast<float>(w) / designW, static_cast<float>(h) / designH);
    m_offset[0] = (static_cast<float>(w) - designW * m_scale) * 0.5f;
    m_offset[1] = (static_cast<float>(h) - designH * m_scale) * 0.5f;
}

void WmArtCell::Draw(std::initializer_list<WmArtShape> shapes) { Draw(shapes.begin(), static_cast<std::uint32_t>(shapes.size())); }

void WmArtCell::Draw(const WmArtShape* shapes, std::uint32_t n) {
    // The outline pass lays down the whole grown shape, not just a rim, and the fills then cover
    // its middle. A fill that is partly transparent therefore shows outline colour through it.
    for (std::uint32_t i = 0; i < n; ++i) {
        if (shapes[i].paint.outlineWidth > 0.0f) Layer(shapes[i], true);
    }
    for (std::uint32_t i = 0; i < n; ++i) Layer(shapes[i], false);
}

void WmArtCell::Layer(const WmArtShape& s, bool outline) {
    const WmArtPaint& paint = s.paint;
    // The floor keeps the division by `soft` finite; a blur of 0 gives a nearly hard edge.
    const float soft = std::max(paint.soft, 0.25f);
    const float grow = outline ? paint.outlineWidth : 0.0f;
    float box[4] = {}; // a shape of no known kind stays an empty box
    WmArtBounds(s, box);
    // Coverage ends half of `soft` beyond the grown edge, so this margin, turned from texels into
    // design units, leaves room for it.
    const float reach = (grow + soft + 1.0f) / m_scale;
    const auto texel = [&](float design, int axis) { return design * m_scale + m_offset[axis]; };
    // Clipping to the cell keeps the buffer index in range for shapes that hang over its sides.
    const std::int32_t x0 = std::max(0, static_cast<std::int32_t>(std::floor(texel(box[0] - reach, 0))));
    const std::int32_t y0 = std::max(0, static_cast<std::int32_t>(std::floor(texel(box[1] - reach, 1))));
    const std::int32_t x1 = std::min(static_cast<std::int32_t>(m_w), static_cast<std::int32_t>(std::ceil(texel(box[2] + reach, 0))));
    const std::int32_t y1 = std::min(static_cast<std::int32_t>(m_h), static_cast<std::int32_t>(std::ceil(texel(box[3] + reach, 1))));
    const float cx = (box[0] + box[2]) * 0.5f, cy = (box[1] + box[3]) * 0.5f;
    const float hx = std::max((box[2] - box[0]) * 0.5f, 1e-3f), hy = std::max((box[3] - box[1]) * 0.5f, 1e-3f);
    const WmArtColour& c = outline ? paint.outline : paint.fill;
    for (std::int32_t ty = y0; ty < y1; ++ty) {
        for (std::int32_t tx = x0; tx < x1; ++tx) {
            // Samples at the texel's centre and undoes `texel`: with scale 1 and offset 16, texel
            // 20 is design 4.5.
            const float x = (static_cast<float>(tx) + 0.5f - m_offset[0]) / m_scale;
            const float y = (static_cast<float>(ty) + 0.5f - m_offset[1]) / m_scale;
            // The distance is scaled to texels before `grow` moves the edge outwards, so both are
            // in the same unit.
            const float d = WmArtDistance(s, x, y) * m_scale - grow;
            // With a blur of 1, coverage is full at d = -0.5, half on the edge and none from 0.5
            // on.
            const float cover = std::clamp(0.5f - d / soft, 0.0f, 1.0f);
            if (cover <= 0.0f) continue;
            float rgb[3] = {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f};
            if (!outline && paint.light != 0.0f) {
                const float side = std::clamp(((x - cx) / hx + (y - cy) / hy) * 0.5f, -1.0f, 1.0f);
                // Positive towards the upper left. With light 0.18 a channel of 0.5 becomes 0.59
                // at that corner and 0.41 at the opposite one.
                const float k = -side * paint.light;
                for (float& v : rgb) v = k >= 0.0f ? v + (1.0f - v) * k : v * (1.0f + k);
            }
            // Applied after the lighting, so a lift of 1 ends in plain white whatever the shading
            // was.
            if (!outline)
                for (float& v : rgb) v += (1.0f - v) * m_lift;
            // Straight-alpha "over".
            float* p = &m_rgba[(static_cast<std::size_t>(ty) * m_w + static_cast<std::size_t>(tx)) * 4];
            const float a = cover * static_cast<float>(c.a) / 255.0f;
            const float out = a + p[3] * (1.0f - a);
            // A fully transparent paint over a clear texel would otherwise divide zero by zero.
            if (out <= 0.0f) continue;
            // The old colour is weighted by its own alpha, so the black of a clear texel does not
            // tint the first shape drawn there.
            for (int i = 0; i < 3; ++i) p[i] = (rgb[i] * a + p[i] * p[3] * (1.0f - a)) / out;
            p[3] = out;
        }
    }
}

void WmArtCell::CopyInto(std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t x, std::uint32_t y) const {
    for (std::uint32_t v = 0; v < m_h; ++v) {
        for (std::uint32_t u = 0; u < m_w; ++u) {
            const float* from = &m_rgba[(std::size_t{v} * m_w + u) * 4];
            // Neither `width` nor the texture's size is checked, so the caller must give a
            // rectangle that fits. Texels are replaced, not blended: clear parts of the cell erase
            // what was there.
            std::uint8_t* to = &rgba[(std::size_t{y + v} * width + x + u) * 4];
            for (int c = 0; c < 4; ++c) to[c] = static_cast<std::uint8_t>(std::clamp(from[c], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
}

} // namespace datagen
