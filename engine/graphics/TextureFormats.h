#pragma once
// The engine's texture format codes (0-110) with the formats each is created, targeted
// and viewed in, and the buffer element and index formats. Texture files, factories,
// alternate views and replay all read these one tables.
#include "platform/gpu/GpuFormat.h"

#include <cstdint>

namespace fzgl {

constexpr std::uint32_t kTextureFormatCodeCount = 111;

struct S_TEXTURE_FORMAT {
    plat::GpuFormat resource;  // typeless where linear and sRGB forms exist
    plat::GpuFormat target[2]; // render-target and depth views: linear, sRGB
    plat::GpuFormat view[2];   // shader and unordered views: linear, sRGB
    std::uint8_t bits;         // per pixel
    bool block;                // 4 x 4 block compressed
};

// The entry of a code; codes above 110 read as an entry without formats.
const S_TEXTURE_FORMAT& GetTextureFormat(std::uint32_t code);
// Codes that make depth-stencil targets rather than render targets.
bool IsDepthFormatCode(std::uint32_t code);

// Typed buffer views: element format and its bytes, by element index (0-38).
constexpr std::uint32_t kBufferElementFormatCount = 39;
plat::GpuFormat BufferElementFormat(std::uint32_t index);
std::uint32_t BufferElementBytes(std::uint32_t index);

// Index kinds 1 (16-bit) and 2 (32-bit); any other kind answers Unknown and 0.
plat::GpuFormat IndexKindFormat(std::uint32_t kind);
std::uint32_t IndexKindBytes(std::uint32_t kind);

} // namespace fzgl
