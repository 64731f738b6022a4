#pragma once
// What the GL thread last set for draws, in GL's own values, so that a draw issues
// only the calls that change something: a frame of small draws differs from one draw
// to the next in a few bindings, while the whole pipeline is hundreds of GL calls.
// Work that sets GL state behind the cache's back (clears, resolves) forgets it, and
// so does any deleted name, since GL may hand the same number to a new object.
#include <cstdint>

namespace plat {

struct GlRasterValues {
    bool known = false;
    bool cull = false;
    std::uint32_t cullFace = 0, frontFace = 0, polygonMode = 0;
    bool offset = false;
    float offsetFactor = 0, offsetUnits = 0;
    bool depthClamp = false, scissor = false;
    bool operator==(const GlRasterValues&) const = default;
};

struct GlTargetBlendValues {
    bool known = false;
    bool enable = false;
    std::uint32_t src = 0, dst = 0, srcAlpha = 0, dstAlpha = 0, op = 0, opAlpha = 0;
    std::uint8_t mask = 0;
    bool operator==(const GlTargetBlendValues&) const = default;
};

struct GlBlendValues {
    bool known = false;
    float colour[4] = {};
    bool alphaToCoverage = false, sampleMaskOn = false;
    std::uint32_t sampleMask = 0;
    bool operator==(const GlBlendValues&) const = default;
};

struct GlStencilFaceValues {
    std::uint32_t func = 0, fail = 0, depthFail = 0, pass = 0;
    bool operator==(const GlStencilFaceValues&) const = default;
};

struct GlDepthValues {
    bool known = false;
    bool depthTest = false, depthWrite = false;
    std::uint32_t depthFunc = 0;
    bool stencil = false;
    std::int32_t ref = 0;
    std::uint32_t readMask = 0, writeMask = 0;
    GlStencilFaceValues front, back;
    bool operator==(const GlDepthValues&) const = default;
};

struct GlRectValues {
    bool known = false;
    float x = 0, y = 0, width = 0, height = 0, nearZ = 0, farZ = 0;
    bool operator==(const GlRectValues&) const = default;
};

// One attachment of the draw framebuffer.
struct GlAttachValues {
    bool known = false;
    std::uint32_t point = 0, texture = 0, target = 0, mip = 0, layer = 0;
    bool own = false;
    bool operator==(const GlAttachValues&) const = default;
};

struct GlAttribValues {
    bool known = false;
    bool enabled = false, normalized = false, integer = false;
    std::int32_t size = 0;
    std::uint32_t type = 0, offset = 0, binding = 0;
    bool operator==(const GlAttribValues&) const = default;
};

struct GlVertexBufferValues {
    bool known = false;
    std::uint32_t name = 0, offset = 0, stride = 0;
    bool operator==(const GlVertexBufferValues&) const = default;
};

// An unordered view's binding: a storage block range, or an image.
struct GlUnorderedValues {
    bool known = false;
    bool buffer = false;
    std::uint32_t name = 0;
    std::int64_t offset = 0, size = 0;
    std::int32_t level = 0;
    bool layered = false;
    std::uint32_t format = 0;
    bool operator==(const GlUnorderedValues&) const = default;
};

struct GlDrawCache {
    static constexpr int kStages = 6;
    static constexpr int kUniformPoints = 84;
    static constexpr int kUnits = 96;
    static constexpr int kTargets = 8;
    static constexpr int kUnordered = 8;
    static constexpr int kRects = 16;
    static constexpr int kVertexSlots = 16;
    static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;

    GlDrawCache() { Forget(); }
    void Forget();
    // Forgets everything when a name was deleted since the last draw.
    void Check(std::uint64_t deletions);

    // Each answers whether GL must be told, and remembers the new value.
    template <class T>
    static bool Differs(T& cached, const T& wanted) {
        if (cached == wanted) return false;
        cached = wanted;
        return true;
    }

    std::uint64_t deletions = 0;
    bool pipelineBound = false, framebufferBound = false, vertexArrayBound = false;
    std::uint32_t programs[kStages];
    std::uint32_t uniforms[kUniformPoints];
    std::uint32_t unitTextures[kUnits], unitSamplers[kUnits];
    GlUnorderedValues unordered[kUnordered];
    GlAttachValues colour[kTargets];
    GlAttachValues depth;
    std::uint32_t drawBuffers[kTargets];
    std::int32_t defaultWidth = 0, defaultHeight = 0;
    GlRasterValues raster;
    GlTargetBlendValues blendTargets[kTargets];
    GlBlendValues blend;
    GlDepthValues depthStencil;
    GlRectValues viewports[kRects], scissors[kRects];
    GlAttribValues attribs[kVertexSlots];
    std::uint32_t divisors[kVertexSlots];
    // The context's storage block bindings, asked at the first dispatch (not state:
    // forgetting keeps it).
    std::int32_t storageBindings = -1;
    GlVertexBufferValues vertexBuffers[kVertexSlots];
    std::uint32_t elements = kUnknown;
    // GL clip distances enabled, 0 .. this count - 1 (kUnknown: not known).
    std::uint32_t clipDistances = kUnknown;
    std::int32_t patchVertices = 0;
};

} // namespace plat
