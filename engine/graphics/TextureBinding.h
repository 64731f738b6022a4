#pragma once
// The texture binding record that texture objects embed and texture sets hold in
// arrays: shaders and the binding commands take its address.
#include "platform/gpu/GpuResource.h"

#include <cstdint>

namespace fzgl {

// Format kind of an alternate view that does not exist.
constexpr std::uint8_t kNoFormatKind = 111;

struct S_TEXTURE_BINDING {
    plat::GpuResource* m_resource = nullptr;
    plat::GpuShaderView* m_views[2] = {};  // linear, sRGB
    plat::GpuShaderView* m_altView = nullptr;
    plat::GpuUnorderedView* m_uav = nullptr;
    const std::uint32_t* m_userChunks = nullptr;
    std::uint64_t m_samplerWord = 0;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint16_t m_depth = 1;
    // Bits 0-6 format kind, 7-9 texture type, 10-14 mip count, 15 active variant.
    std::uint16_t m_packed = 0;
    std::uint8_t m_altKind = kNoFormatKind;
    // Top mip levels left out when the texture was read (mip limits of a texture file or
    // a texture pack): its level 0 is the file's level m_droppedMips.
    std::uint8_t m_droppedMips = 0;

    std::uint32_t FormatKind() const { return m_packed & 0x7Fu; }
    std::uint32_t MipCount() const { return (m_packed >> 10) & 0x1Fu; }
    std::uint32_t Variant() const { return m_packed >> 15; }
    // The view bound for sampling.
    plat::GpuShaderView* ActiveView() const { return m_views[Variant()]; }
};

// Clamped addressing, linear filters; linear mip filtering only with mip levels.
inline std::uint64_t DefaultSamplerWord(std::uint32_t mipCount) {
    return mipCount >= 2 ? 0x02110111ull : 0x00110111ull;
}

} // namespace fzgl
