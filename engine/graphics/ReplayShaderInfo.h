#pragma once
// What replay reads of a bound shader object: the device shader, the constant
// buffers it uploads to, and where the constants that replay writes itself live.
// Replay sees shader objects only through this record, so the shader classes decide
// how they keep it; until a source is installed, a shader pointer is taken to point
// at its record.
#include <cstdint>

namespace plat {
class GpuShader;
class GpuBuffer;
} // namespace plat

namespace fzgl {

class CDX11InputLayoutSet;

// A packed constant location: bits 28-31 the slot, bits 0-15 the byte offset.
constexpr std::uint32_t kNoConstantLocation = 0xFFFFFFFFu;

struct S_SHADER_CONSTANT_BUFFER {
    plat::GpuBuffer* buffer;
    std::uint32_t size;
    std::uint32_t slot;
};

struct S_REPLAY_SHADER_INFO {
    plat::GpuShader* shader = nullptr;
    const S_SHADER_CONSTANT_BUFFER* constantBuffers = nullptr;
    std::uint32_t constantBufferCount = 0;
    CDX11InputLayoutSet* layoutSet = nullptr; // vertex shaders
    std::uint32_t clipPlaneLocation = kNoConstantLocation;
    std::uint32_t clipPlaneCount = 0;
    std::uint32_t alphaTestLocation = kNoConstantLocation;   // pixel shaders
    std::uint32_t viewportLocation = kNoConstantLocation;    // the 2D vertex shader
    std::uint32_t pointSizeLocation = kNoConstantLocation;   // geometry shaders
    std::uint32_t pointScaleLocation = kNoConstantLocation;
    std::uint32_t pointSpriteLocation = kNoConstantLocation;
    std::uint32_t controlPoints = 0;                         // hull shaders
};

using ReplayShaderInfoSource = const S_REPLAY_SHADER_INFO* (*)(const void* shader, std::uint32_t stage);
// Installed once, before any replay runs; null restores the default reading.
void SetReplayShaderInfoSource(ReplayShaderInfoSource source);
// Null for a null shader.
const S_REPLAY_SHADER_INFO* ReplayShaderInfo(const void* shader, std::uint32_t stage);

} // namespace fzgl
