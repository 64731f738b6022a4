/*
 * Paints shapes into a zeroed, so fully transparent, RGBA8 buffer and packs it as a texture file.
 * Fill and Disc overwrite texels through Put, which drops whatever lies off the canvas; Ink blends
 * with the texels already there, so the background must be painted first. FlatTextureFile comes
 * last, because it moves the pixels out of the canvas.
 */
#include "tools/datagen/FlatCanvas.h"

#include "tools/fixtures/G1tWriter.h"

#include <algorithm>

namespace datagen {

namespace {

constexpr std::uint32_t kFlatRgba8Code = 0;

std::uint32_t FlatLog2(std::uint32_t v) {
    std::uint32_t n = 0;
    while ((1u << n) < v) ++n;
    return n;
}

} // namespace

FlatCanvas::FlatCanvas(std::uint32_t width, std::uint32_t height)
    : w(width), h(height), rgba(std::size_t{width} * height * 4, 0) {}

void FlatCanvas::Put(std::uint32_t x, std::uint32_t y, const std::uint8_t c[4]) {
    if (x >= w || y >= h) return;
    std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
    for (int i = 0; i < 4; ++i) p[i] = c[i];
}

void FlatCanvas::Fill(std::uint32_t x, std::uint32_t y, std::uint32_t cw, std::uint32_t ch, const std::uint8_t c[4]) {
    for (std::uint32_t v = 0; v < ch; ++v)
        for (std::uint32_t u = 0; u < cw; ++u) Put(x + u, y + v, c);
}

void FlatCanvas::Ink(std::uint32_t x, std::uint32_t y, std::uint32_t cw, std::uint32_t ch,
                     const std::vector<std::uint8_t>& alpha, const std::uint8_t c[4]) {
    for (std::uint32_t v = 0; v < ch; ++v) {
        for (std::uint32_t u = 0; u < cw; ++u) {
            // Colour is mixed by coverage alone: 200 laid over 100 at coverage 128 gives (200 *
            // 128 + 100 * 127) / 255 = 150. The texel's alpha takes the larger of old and new, so
            // ink never makes an opaque background see-through.
            const std::size_t k = std::size_t{v} * cw + u;
            if (k >= alpha.size() || x + u >= w || y + v >= h) continue;
            const std::uint32_t a = alpha[k];
            std::uint8_t* p = &rgba[(std::size_t{y + v} * w + x + u) * 4];
            for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>((c[i] * a + p[i] * (255 - a)) / 255);
            p[3] = static_cast<std::uint8_t>(std::max<std::uint32_t>(p[3], a * c[3] / 255));
        }
    }
}

void FlatCanvas::Disc(std::uint32_t x, std::uint32_t y, std::uint32_t cw, std::uint32_t ch, float r,
                      const std::uint8_t c[4]) {
    const float cx = static_cast<float>(cw) / 2.0f, cy = static_cast<float>(ch) / 2.0f;
    for (std::uint32_t v = 0; v < ch; ++v) {
        for (std::uint32_t u = 0; u < cw; ++u) {
            // Distances run from texel centres: in a 4 x 4 box with r = 2 the corner (1.5, 1.5)
            // gives 4.5 > 4 and stays out.
            const float dx = static_cast<float>(u) + 0.5f - cx, dy = static_cast<float>(v) + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r) Put(x + u, y + v, c);
        }
    }
}

std::vector<std::uint8_t> FlatTextureFile(FlatCanvas& canvas) {
    fixtures::G1tFile file;
    fixtures::G1tTexture texture = fixtures::G1tPlainTexture(kFlatRgba8Code, FlatLog2(canvas.w), FlatLog2(canvas.h), 1);
    texture.pixels = std::move(canvas.rgba);
    texture.extended = true;
    texture.srgb = true;
    file.textures.push_back(std::move(texture));
    return fixtures::WriteG1t(file);
}

} // namespace datagen
