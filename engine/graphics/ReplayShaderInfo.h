#pragma once
// What replay reads of a bound shader object: the device shader, the constant
// buffers it uploads to, and where the constants that replay writes itself live.
// Replay reads shader objects only through this record. The default source reads the
// shader classes; tests may install their own.
#include "engine/graphics/Shader.h"

#include <cstddef>
#include <cstdint>

namespace fzgl {

// A packed constant location: bits 28-31 the slot, bits 0-15 the byte offset.
constexpr std::uint32_t kNoConstantLocation = 0xFFFFFFFFu;

struct S_REPLAY_SHADER_INFO {
    // The counted object the record was read from, which the mirror holds while it names
    // the shader; null when the source's shaders are not counted.
    CResource* object = nullptr;
    plat::GpuShader* shader = nullptr;
    const S_SHADER_CONSTANT_BUFFER* constantBuffers = nullptr;
    std::uint32_t constantBufferCount = 0;
    CDX11InputLayoutSet* layoutSet = nullptr;                // vertex shaders
    const std::uint8_t* bytecode = nullptr;                  // vertex shaders; else the device shader's
    std::size_t bytecodeSize = 0;
    // Vertex shaders that read no vertex stream, only system values (the vertex number):
    // they draw without a declaration.
    bool streamless = false;
    std::uint32_t clipPlaneLocation = kNoConstantLocation;
    std::uint32_t clipPlaneCount = 0;
    std::uint32_t alphaTestLocation = kNoConstantLocation;   // pixel shaders
    std::uint32_t pointSizeLocation = kNoConstantLocation;   // geometry shaders
    std::uint32_t pointScaleLocation = kNoConstantLocation;
    std::uint32_t pointSpriteLocation = kNoConstantLocation;
    std::uint32_t controlPoints = 0;                         // hull shaders
};

// Fills `out` for a non-null shader of `stage`; false when it cannot.
using ReplayShaderInfoSource = bool (*)(const void* shader, std::uint32_t stage, S_REPLAY_SHADER_INFO* out);
// Installed before any replay runs; null restores the shader classes' reading.
void SetReplayShaderInfoSource(ReplayShaderInfoSource source);
// `out` filled for the shader, or null for a null shader.
const S_REPLAY_SHADER_INFO* ReplayShaderInfo(const void* shader, std::uint32_t stage, S_REPLAY_SHADER_INFO* out);
// The location of the 2D vertex program's "fzglViewport", or kNoConstantLocation.
std::uint32_t ReplayViewportLocation(const void* vertexShader);

} // namespace fzgl
