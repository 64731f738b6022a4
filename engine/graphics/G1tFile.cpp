/*
 * Computes the shapes and sizes of a texture file's mip levels without touching a stream, a device
 * or shared state. The reader checks version and shape first, then combines the size of one image
 * with the images per level to skip or read data. Trimming top levels changes only the shape
 * passed in.
 */
#include "engine/graphics/G1tFile.h"

namespace fzgl {

namespace {

constexpr std::uint32_t kG1tMaxLog2Side = 14;
constexpr std::uint32_t kG1tMaxLog2Depth = 11;
constexpr std::uint32_t kG1tMaxArray = 2048;
constexpr std::uint32_t kG1tMaxCubes = 341; // six faces each within the array limit

std::uint32_t G1tMax(std::uint32_t a, std::uint32_t b) { return a > b ? a : b; }

} // namespace

bool IsG1tVersion(std::uint32_t version) {
    // Codes are matched one by one, as a range test would also accept the values between them.
    switch (version) {
    case 0x30303230u: case 0x30303330u: case 0x30303430u: case 0x30303530u:
    case 0x30303630u: case 0x30303631u: case 0x30303632u: case 0x30303633u: return true;
    default: return false;
    }
}

void G1tDropLevels(S_G1T_SHAPE& shape, std::uint32_t levels) {
    if (levels == 0) return;
    // Requires levels <= mips, or the unsigned count wraps; the reader keeps one level. Dropping 2
    // from log2 sizes 5 and 1 leaves 3 and 0.
    shape.mips -= levels;
    shape.log2Width = shape.log2Width > levels ? shape.log2Width - levels : 0;
    shape.log2Height = shape.log2Height > levels ? shape.log2Height - levels : 0;
    shape.log2Depth = shape.log2Depth > levels ? shape.log2Depth - levels : 0;
}

S_G1T_IMAGE G1tImageSize(std::uint32_t width, std::uint32_t height, std::uint32_t bits, bool block) {
    const std::uint64_t w = width, h = height;
    if (!block) {
        const std::uint64_t pitch = w * bits / 8;
        return {pitch * h, pitch * h, static_cast<std::uint32_t>(pitch)};
    }
    const std::uint64_t blockBytes = std::uint64_t{bits} * 2; // 16 pixels
    const std::uint64_t across = (w + 3) / 4, down = (h + 3) / 4;
    // At 4 bits a 2x2 level has 2 bytes in the file, but the device gets one whole 8-byte block.
    return {(bits / 2) * w * h / 4, across * down * blockBytes, static_cast<std::uint32_t>(across * blockBytes)};
}

std::uint32_t G1tImagesAtLevel(std::uint32_t kind, std::uint32_t layers, std::uint32_t log2Depth,
                               std::uint32_t level) {
    switch (kind) {
    case 1: return 6;
    // Only a volume's count shrinks by level: log2Depth 2 gives 4, 2, 1, then stays at 1.
    case 2: return G1tMax((1u << log2Depth) >> level, 1);
    case 3: return layers;
    case 4: return 6 * layers;
    default: return 1;
    }
}

bool G1tShapeIsSound(const S_G1T_SHAPE& shape, std::uint32_t layers) {
    if (shape.kind > 4 || shape.log2Width > kG1tMaxLog2Side || shape.log2Height > kG1tMaxLog2Side) return false;
    // The largest side bounds the chain: log2 size 4 allows 5 levels, 16 down to 1.
    std::uint32_t largest = G1tMax(shape.log2Width, shape.log2Height);
    if (shape.kind == 2) {
        if (shape.log2Depth > kG1tMaxLog2Depth) return false;
        largest = G1tMax(largest, shape.log2Depth);
    }
    if (shape.kind == 3 && layers > kG1tMaxArray) return false;
    if (shape.kind == 4 && layers > kG1tMaxCubes) return false;
    // No levels would mean "the whole chain" to the device: entries the file lacks.
    return shape.mips >= 1 && shape.mips <= largest + 1;
}

} // namespace fzgl
