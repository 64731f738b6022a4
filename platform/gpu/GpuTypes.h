#pragma once
// Plain records and codes of the graphics device layer. The numbers are those the
// engine's resource code passes through unchanged (bind bits, usages, map types,
// comparison and blend codes), so a description built by the engine reads the same
// here.
#include "platform/gpu/GpuFormat.h"
#include "platform/gpu/ShaderStage.h"

#include <cstdint>

namespace plat {

// Results: 0 success, 1 "not ready yet" (a query), negative values failures.
using GpuResult = std::int32_t;
constexpr GpuResult kGpuOk = 0;
constexpr GpuResult kGpuFalse = 1;
constexpr GpuResult kGpuFail = static_cast<GpuResult>(0x80004005u);
constexpr GpuResult kGpuInvalidArg = static_cast<GpuResult>(0x80070057u);
constexpr GpuResult kGpuOutOfMemory = static_cast<GpuResult>(0x8007000Eu);
constexpr GpuResult kGpuInvalidCall = static_cast<GpuResult>(0x887A0001u);
constexpr GpuResult kGpuNotFound = static_cast<GpuResult>(0x887A0002u);
constexpr GpuResult kGpuUnsupported = static_cast<GpuResult>(0x887A0004u);
constexpr GpuResult kGpuWasStillDrawing = static_cast<GpuResult>(0x887A000Au);
constexpr GpuResult kGpuTooManyStateObjects = static_cast<GpuResult>(0x887C0001u);
constexpr GpuResult kGpuDeferredNeedsDiscard = static_cast<GpuResult>(0x887C0004u);
inline bool GpuFailed(GpuResult r) { return r < 0; }

enum GpuUsage : std::uint32_t { kUsageDefault = 0, kUsageImmutable = 1, kUsageDynamic = 2, kUsageStaging = 3 };

enum GpuBind : std::uint32_t {
    kBindVertexBuffer = 0x1,
    kBindIndexBuffer = 0x2,
    kBindConstantBuffer = 0x4,
    kBindShaderResource = 0x8,
    kBindStreamOutput = 0x10,
    kBindRenderTarget = 0x20,
    kBindDepthStencil = 0x40,
    kBindUnorderedAccess = 0x80,
};

enum GpuCpuAccess : std::uint32_t { kCpuWrite = 0x10000, kCpuRead = 0x20000 };

enum GpuMisc : std::uint32_t {
    kMiscGenerateMips = 0x1,
    kMiscTextureCube = 0x4,
    kMiscDrawIndirectArgs = 0x10,
    kMiscAllowRawViews = 0x20,
    kMiscStructured = 0x40,
};

enum class GpuMap : std::uint32_t { Read = 1, Write = 2, ReadWrite = 3, WriteDiscard = 4, WriteNoOverwrite = 5 };
constexpr std::uint32_t kMapDoNotWait = 0x100000;


constexpr int kMaxShaderViews = 128;
constexpr int kMaxSamplers = 16;
constexpr int kMaxConstantBuffers = 14;
constexpr int kMaxVertexBuffers = 32;
constexpr int kMaxRenderTargets = 8;
constexpr int kMaxUnorderedViews = 8;
constexpr int kMaxStreamOutTargets = 4;
constexpr int kMaxViewports = 16;

struct GpuSubresourceData {
    const void* data;
    std::uint32_t rowPitch;
    std::uint32_t slicePitch;
};

struct GpuBufferDesc {
    std::uint32_t byteWidth;
    std::uint32_t usage;
    std::uint32_t bindFlags;
    std::uint32_t cpuAccess;
    std::uint32_t miscFlags;
    std::uint32_t structureStride;
};

struct GpuSampleDesc {
    std::uint32_t count;
    std::uint32_t quality;
};

struct GpuTexture2DDesc {
    std::uint32_t width, height, mipLevels, arraySize;
    GpuFormat format;
    GpuSampleDesc sample;
    std::uint32_t usage, bindFlags, cpuAccess, miscFlags;
};

struct GpuTexture3DDesc {
    std::uint32_t width, height, depth, mipLevels;
    GpuFormat format;
    std::uint32_t usage, bindFlags, cpuAccess, miscFlags;
};

struct GpuBox {
    std::uint32_t left, top, front, right, bottom, back;
};

// View dimensions carry the numbers of their Direct3D-shaped descriptions.
enum class GpuShaderViewDim : std::uint32_t {
    Buffer = 1, Texture2D = 4, Texture2DArray = 5, Texture2DMs = 6, Texture2DMsArray = 7,
    Texture3D = 8, TextureCube = 9, TextureCubeArray = 10, BufferEx = 11,
};
enum class GpuTargetViewDim : std::uint32_t {
    Buffer = 1, Texture2D = 4, Texture2DArray = 5, Texture2DMs = 6, Texture2DMsArray = 7, Texture3D = 8,
};
enum class GpuDepthViewDim : std::uint32_t {
    Texture2D = 3, Texture2DArray = 4, Texture2DMs = 5, Texture2DMsArray = 6,
};
enum class GpuUnorderedViewDim : std::uint32_t { Buffer = 1, Texture2D = 4, Texture2DArray = 5, Texture3D = 8 };
constexpr std::uint32_t kBufferExRaw = 0x1;
constexpr std::uint32_t kBufferUavRaw = 0x1;
constexpr std::uint32_t kAllMips = 0xFFFFFFFFu;

// One record for the shape of every view kind. Buffers use firstElement and
// elementCount; textures the mip and slice ranges (for a cube array, firstSlice is
// the first face and arraySize the number of cubes); flags are the raw flags.
struct GpuViewDesc {
    GpuFormat format;
    std::uint32_t dimension;
    std::uint32_t mostDetailedMip; // shader views; the mip slice for the other kinds
    std::uint32_t mipLevels;       // shader views; kAllMips = to the last level
    std::uint32_t firstSlice;      // also the first depth slice of a 3D target
    std::uint32_t arraySize;       // also the depth extent of a 3D target
    std::uint32_t firstElement;
    std::uint32_t elementCount;
    std::uint32_t flags;
};

// --- state descriptions --------------------------------------------------------------
enum GpuCull : std::uint32_t { kCullNone = 1, kCullFront = 2, kCullBack = 3 };
enum GpuFill : std::uint32_t { kFillWireframe = 2, kFillSolid = 3 };
enum GpuComparison : std::uint32_t {
    kCmpNever = 1, kCmpLess, kCmpEqual, kCmpLessEqual, kCmpGreater, kCmpNotEqual, kCmpGreaterEqual, kCmpAlways,
};
enum GpuBlend : std::uint32_t {
    kBlendZero = 1, kBlendOne, kBlendSrcColor, kBlendInvSrcColor, kBlendSrcAlpha, kBlendInvSrcAlpha,
    kBlendDestAlpha, kBlendInvDestAlpha, kBlendDestColor, kBlendInvDestColor, kBlendSrcAlphaSat,
    kBlendFactor = 14, kBlendInvFactor, kBlendSrc1Color, kBlendInvSrc1Color, kBlendSrc1Alpha, kBlendInvSrc1Alpha,
};
enum GpuBlendOp : std::uint32_t { kBlendOpAdd = 1, kBlendOpSubtract, kBlendOpRevSubtract, kBlendOpMin, kBlendOpMax };
enum GpuStencilOp : std::uint32_t {
    kStencilKeep = 1, kStencilZero, kStencilReplace, kStencilIncrSat, kStencilDecrSat, kStencilInvert,
    kStencilIncr, kStencilDecr,
};
enum GpuAddress : std::uint32_t { kAddressWrap = 1, kAddressMirror, kAddressClamp, kAddressBorder, kAddressMirrorOnce };

struct GpuRasterizerDesc {
    std::uint32_t fillMode;
    std::uint32_t cullMode;
    bool frontCounterClockwise;
    std::int32_t depthBias;
    float depthBiasClamp;
    float slopeScaledDepthBias;
    bool depthClipEnable;
    bool scissorEnable;
    bool multisampleEnable;
    bool antialiasedLineEnable;
};

struct GpuTargetBlendDesc {
    bool blendEnable;
    std::uint32_t srcBlend, destBlend, blendOp;
    std::uint32_t srcBlendAlpha, destBlendAlpha, blendOpAlpha;
    std::uint8_t writeMask;
};

struct GpuBlendDesc {
    bool alphaToCoverage;
    bool independentBlend;
    GpuTargetBlendDesc target[kMaxRenderTargets];
};

struct GpuStencilFaceDesc {
    std::uint32_t failOp, depthFailOp, passOp, func;
};

struct GpuDepthStencilDesc {
    bool depthEnable;
    bool depthWriteAll;
    std::uint32_t depthFunc;
    bool stencilEnable;
    std::uint8_t stencilReadMask, stencilWriteMask;
    GpuStencilFaceDesc front, back;
};

// Filter words in the Direct3D-shaped encoding: bits 0-1 mip, 2-3 magnification,
// 4-5 minification (0 point, 1 linear), 0x55 anisotropic, +0x80 comparison.
constexpr std::uint32_t kFilterMinMagMipPoint = 0x00;
constexpr std::uint32_t kFilterMinMagMipLinear = 0x15;
constexpr std::uint32_t kFilterAnisotropic = 0x55;
constexpr std::uint32_t kFilterComparison = 0x80;

struct GpuSamplerDesc {
    std::uint32_t filter;
    std::uint32_t addressU, addressV, addressW;
    float mipLodBias;
    std::uint32_t maxAnisotropy;
    std::uint32_t comparison;
    float borderColor[4];
    float minLod, maxLod;
};

enum class GpuQueryType : std::uint32_t { Event = 0, Occlusion = 1, Timestamp = 2, TimestampDisjoint = 3 };
constexpr std::uint32_t kGetDataDoNotFlush = 0x1;

// The answer of a disjoint query: 16 bytes, as callers size it.
struct GpuTimestampDisjoint {
    std::uint64_t frequency;
    std::int32_t disjoint;
    std::int32_t reserved;
};

enum GpuClearFlag : std::uint32_t { kClearDepth = 1, kClearStencil = 2 };

enum GpuTopology : std::uint32_t {
    kTopologyUndefined = 0, kTopologyPointList = 1, kTopologyLineList, kTopologyLineStrip,
    kTopologyTriangleList, kTopologyTriangleStrip,
    kTopologyPatchList1 = 33, kTopologyPatchList32 = 64,
};

struct GpuViewport {
    float x, y, width, height, minDepth, maxDepth;
};
struct GpuRect {
    std::int32_t left, top, right, bottom;
};

constexpr std::uint32_t kAppendAlignedElement = 0xFFFFFFFFu;
struct GpuInputElement {
    const char* semanticName;
    std::uint32_t semanticIndex;
    GpuFormat format;
    std::uint32_t inputSlot;
    std::uint32_t alignedByteOffset;
    std::uint32_t perInstance; // 0 per vertex, 1 per instance
    std::uint32_t instanceStepRate;
};

struct GpuStreamOutEntry {
    std::uint32_t stream;
    const char* semanticName; // null: a gap of componentCount components
    std::uint32_t semanticIndex;
    std::uint8_t startComponent, componentCount, outputSlot;
};
constexpr std::uint32_t kNoRasterizedStream = 0xFFFFFFFFu;

struct GpuMapped {
    void* data;
    std::uint32_t rowPitch;
    std::uint32_t depthPitch;
};

} // namespace plat
