#pragma once
// The graphics command words: one 32-bit word per command (opcode in bits 0-15,
// small operands in bits 16-31) followed by its operand words. 64-bit operands take
// two words, low first, at any word position. A segment carries no terminator: replay
// stops at the segment's end, so the only way to step over a command is its length.
#include <cstdint>
#include <cstring>

namespace fzgl {

enum EGfxOp : std::uint32_t {
    kGfxBeginScene = 0x00, kGfxEndScene, kGfxPushRenderTargets, kGfxPopRenderTargets, kGfxClear,
    kGfxSetViewport, kGfxSetDepthWrite, kGfxSetColorWriteMask, kGfxSetMultisample, kGfxSetLineAntialias,
    kGfxSetBlendFunc, kGfxSetBlendEnable, kGfxSetFillMode, kGfxSetVertexShader, kGfxSetPixelShader,
    kGfxSetGeometryShader, kGfxSetHullShader, kGfxSetDomainShader, kGfxSetComputeShader,
    kGfxSetScissorEnable, kGfxSetScissorRect, kGfxSetDepthTest, kGfxSetDepthFunc, kGfxSetAlphaTest,
    kGfxSetAlphaFunc, kGfxSetStencilTest, kGfxSetStencilFunc, kGfxSetStencilOps, kGfxSetStencilWriteMask,
    kGfxSetCullMode, kGfxSetTexture, kGfxSetPixelUav, kGfxSetComputeUav, kGfxSetBufferResource,
    kGfxSetDepthBiasEnable, kGfxSetDepthBias, kGfxSetClipPlaneMask, kGfxSetClipPlane,
    kGfxSetPointSpriteEnable, kGfxSetPointSize, kGfxSetVertexStream, kGfxSetIndexStream,
    kGfxSetVertexDeclaration, kGfxSetStreamOutput, kGfxSetConstantBuffer, kGfxDraw, kGfxDrawIndexed,
    kGfxDrawIndexedInstancedAll, kGfxDrawIndexedInstanced, kGfxDrawInstanced, kGfxDrawInstancedIndirect,
    kGfxDrawAuto, kGfxDrawInlineVertices, kGfxSetPassFlag, kGfxClearPassFlag, kGfxDispatch,
    kGfxSetVsConstants, kGfxSetPsConstants, kGfxSetGsConstants, kGfxSetHsConstants, kGfxSetDsConstants,
    kGfxSetCsConstants, kGfxSetVsConstantArray, kGfxSetPsConstantArray, kGfxSetGsConstantArray,
    kGfxSetHsConstantArray, kGfxSetDsConstantArray, kGfxSetCsConstantArray, kGfxBegin2D, kGfxEnd2D,
    kGfxSet2DPixelShader, kGfxSet2DVertexShader, kGfxDraw2DStream, kGfxDrawRect2D, kGfxDrawQuad2D,
    kGfxDrawQuad2DColors, kGfxDrawTriangle2D, kGfxDrawTriangle2DColors, kGfxDrawLine2D,
    kGfxCopySurfaceRect, kGfxCopyResource, kGfxEnableMarkers, kGfxBeginEvent, kGfxEndEvent, kGfxFence,
    kGfxRestoreState, kGfxCallback, kGfxSkip, kGfxSetAlphaToCoverage, kGfxBeginSamplerEdit,
    kGfxEndSamplerEdit, kGfxSetSamplerAddress, kGfxSetSamplerFilter, kGfxSetSamplerLodBias,
    kGfxSetSamplerMinLod, kGfxSetSamplerMaxAnisotropy,
    kGfxOpCount
};
static_assert(kGfxOpCount == 0x60, "96 opcodes");

constexpr std::uint32_t kFenceRecorded = 0xAAAAAAAAu;
constexpr std::uint32_t kFenceReplayed = 0xBBBBBBBBu;
// All bits set: no sampler is known for the slot.
constexpr std::uint64_t kNoSamplerKey = ~0ull;
constexpr std::uint32_t kDefaultBlendWord = 0x00554400u;
// Engine primitive kind "none".
constexpr std::uint32_t kTopologyNone = 9;

inline std::uint32_t GfxOpOf(std::uint32_t word) { return word & 0xFFFFu; }
inline std::uint32_t GfxHighOf(std::uint32_t word) { return word >> 16; }
inline std::uint32_t GfxWord(std::uint32_t op, std::uint32_t high) { return op | (high << 16); }

inline std::uint32_t GfxFloatBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}
inline float GfxBitsFloat(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// 64-bit operands: low word first, no alignment.
inline void GfxPut64(std::uint32_t* at, std::uint64_t value) {
    at[0] = static_cast<std::uint32_t>(value);
    at[1] = static_cast<std::uint32_t>(value >> 32);
}
inline std::uint64_t GfxGet64(const std::uint32_t* at) {
    return static_cast<std::uint64_t>(at[0]) | (static_cast<std::uint64_t>(at[1]) << 32);
}
template <class T>
inline void GfxPutPointer(std::uint32_t* at, const T* pointer) {
    GfxPut64(at, reinterpret_cast<std::uintptr_t>(pointer));
}
template <class T>
inline T* GfxGetPointer(const std::uint32_t* at) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(GfxGet64(at)));
}

// Words of the command at `command`, read from its word and operands; 0 for a word
// whose opcode is not one of the 96. `available` words may be read from `command`:
// a command whose own length fields point past them answers 0 too.
std::uint32_t GfxCommandLength(const std::uint32_t* command, std::uint64_t available);

// Words of a marker text with its terminating zero, rounded up.
inline std::uint32_t GfxTextWords(std::uint64_t length) { return static_cast<std::uint32_t>((length + 4) / 4); }

} // namespace fzgl
