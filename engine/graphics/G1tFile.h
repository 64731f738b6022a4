#pragma once
// The texture file layout: the file header, the texture header words and the sizes of
// their mip levels. One definition for the stream reader and the in-memory pack view.
#include <cstdint>

namespace fzgl {

constexpr std::uint32_t kG1tMagic = 0x47315447u;        // "GT1G"
constexpr std::uint32_t kG1tVersionExtended = 0x30303630u; // "0600": 28-byte header, extended texture headers
constexpr std::uint32_t kG1tShortHeaderBytes = 20;
constexpr std::uint32_t kG1tLongHeaderBytes = 28;
constexpr std::uint32_t kG1tExtendedHeaderBytes = 12;
// Limits on what sizes allocations: a larger count or extra block is refused.
constexpr std::uint32_t kG1tMaxTextures = 65536;
constexpr std::uint32_t kG1tMaxExtraBytes = 16u << 20;

struct S_G1T_HEADER {
    std::uint32_t version = 0;
    std::uint32_t tableOffset = 0;
    std::uint32_t count = 0;
    std::uint32_t platform = 0;
    std::uint32_t extraBytes = 0;
};

bool IsG1tVersion(std::uint32_t version);

// Word 0 of a texture header, split into its fields.
struct S_G1T_SHAPE {
    std::uint32_t kind;
    std::uint32_t mips;
    std::uint32_t code;
    std::uint32_t log2Width, log2Height, log2Depth;
    std::uint32_t chunks;
};

inline S_G1T_SHAPE G1tShapeOf(std::uint32_t word0) {
    return {word0 & 0xFu,         (word0 >> 4) & 0xFu,  (word0 >> 8) & 0xFFu, (word0 >> 16) & 0xFu,
            (word0 >> 20) & 0xFu, (word0 >> 24) & 0xFu, word0 >> 28};
}
inline std::uint32_t G1tWordOf(const S_G1T_SHAPE& s) {
    return (s.kind & 0xFu) | ((s.mips & 0xFu) << 4) | ((s.code & 0xFFu) << 8) | ((s.log2Width & 0xFu) << 16) |
           ((s.log2Height & 0xFu) << 20) | ((s.log2Depth & 0xFu) << 24) | ((s.chunks & 0xFu) << 28);
}

// Drops `levels` top levels (each log2 size one lower where above 0).
void G1tDropLevels(S_G1T_SHAPE& shape, std::uint32_t levels);

// One image of a level: the bytes the file holds for it, and the bytes and row pitch
// the device is given (block-compressed levels below one block are padded to a block).
struct S_G1T_IMAGE {
    std::uint64_t fileBytes;
    std::uint64_t deviceBytes;
    std::uint32_t rowPitch;
};
S_G1T_IMAGE G1tImageSize(std::uint32_t width, std::uint32_t height, std::uint32_t bits, bool block);

// The images the file holds per level: array slices, six faces per cube, or (for a
// volume) the depth slices of that level.
std::uint32_t G1tImagesAtLevel(std::uint32_t kind, std::uint32_t layers, std::uint32_t log2Depth,
                               std::uint32_t level);

// Refuses shapes the device cannot hold or whose level count does not fit the sizes:
// kinds 0-4 only; see the reader for the limits.
bool G1tShapeIsSound(const S_G1T_SHAPE& shape, std::uint32_t layers);

} // namespace fzgl
