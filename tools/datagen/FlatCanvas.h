#pragma once
// An RGBA8 canvas for the generated screens' art: flat-coloured rectangles and discs,
// written as a texture file of one power-of-two texture (the canvas's size rounded up).
#include <cstdint>
#include <vector>

namespace datagen {

struct FlatCanvas {
    std::uint32_t w, h;
    std::vector<std::uint8_t> rgba;
    FlatCanvas(std::uint32_t width, std::uint32_t height);
    void Put(std::uint32_t x, std::uint32_t y, const std::uint8_t c[4]);
    void Fill(std::uint32_t x, std::uint32_t y, std::uint32_t cw, std::uint32_t ch, const std::uint8_t c[4]);
    // A disc of radius r (texels) centred in the box.
    // Colour c laid over the box with the coverage of `alpha` (cw x ch, rows from the top).
    void Ink(std::uint32_t x, std::uint32_t y, std::uint32_t cw, std::uint32_t ch, const std::vector<std::uint8_t>& alpha,
             const std::uint8_t c[4]);
    void Disc(std::uint32_t x, std::uint32_t y, std::uint32_t cw, std::uint32_t ch, float r, const std::uint8_t c[4]);
};

// The canvas as a texture file with one sRGB RGBA8 texture; its width and height must
// be powers of two.
std::vector<std::uint8_t> FlatTextureFile(FlatCanvas& canvas);

} // namespace datagen
