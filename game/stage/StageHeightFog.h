#pragma once
// The stage's height fog: per view a coloured fog that grows with the distance from the
// eye and is confined to a band of heights around it, drawn as one full-screen pass over
// every pixel the stage drew (stencil & 3 at least 1), so the sky behind stays clear.
// The shader is the engine's height fog with one added constant: the reconstruction of
// a view-space point from a depth value, scaled to the viewport's depth range.
#include "engine/shader/HeightFogShader.h"

#include <cstdint>

namespace fzgl {
class CDX11GraphicsDevice;
class CDX11Texture;
class CFigurePlane;
class IMemoryAllocator;
struct S_CAMERA;
} // namespace fzgl

class CHeightFogShaderEx : public fzgl::CHeightFogShader {
public:
    // The base's eight names, then "vDepthToView": (tanX, tanY, A, B), with the view depth
    // of a depth value d being B / (d + A).
    enum : std::uint32_t { kDepthToView = kViewInfo + 1 };
    static const fzgl::CShaderConstantTable& ConstantTable();

    void Apply() override;

    float m_depthToView[4] = {};
    bool m_depthToViewValid = false;
    // Times the added constant was written (a change of camera or viewport).
    std::uint32_t m_depthToViewWrites = 0;
};

// The stage shader slots' creator of kind 11: the library's bytes made into the fog
// shader, or null.
fzgl::CShader* CreateStageHeightFogShader(const void* bytes, std::uint64_t size);

// One view's fog, as the environment parameter set holds it at 272.
struct HeightFogParams {
    float colour[3] = {};
    float density = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    // The band's edges as offsets from the eye's height.
    float bottom = 0.0f;
    float top = 0.0f;
};

class StageHeightFog {
public:
    StageHeightFog() = default;
    ~StageHeightFog() { Release(); }
    StageHeightFog(const StageHeightFog&) = delete;
    StageHeightFog& operator=(const StageHeightFog&) = delete;

    // The full-screen quad made with `allocator`; false when it cannot be made.
    bool Create(fzgl::CDX11GraphicsDevice* device, fzgl::IMemoryAllocator* allocator);
    void Release();

    // Whether `p` draws anything at all: a density, a band and a colour.
    static bool Draws(const HeightFogParams& p);
    // The fog of view `view` over what the stage drew, seen by `camera`, through `shader`
    // (the common set's slot 36; null draws nothing), reading the depth of `depth` (the
    // device's main depth texture). The context's render states are as they were
    // afterwards on every path. True when a pass was drawn.
    bool Draw(std::uint32_t view, const fzgl::S_CAMERA& camera, CHeightFogShaderEx* shader, fzgl::CDX11Texture* depth);

    // A depth texture is drawn into its own resource and read from a copy that a pop of its
    // targets refreshes. Drawn forward, the stage's frame is still on the depth when the fog
    // comes, so nothing has refreshed the copy: this brings it up to the depth drawn so far.
    // Nothing for a texture with no such copy.
    static void RefreshDepthCopy(fzgl::CDX11GraphicsDevice* device, fzgl::CDX11Texture* depth);

    HeightFogParams params[2];

private:
    fzgl::IMemoryAllocator* m_allocator = nullptr;
    fzgl::CFigurePlane* m_quad = nullptr;
};
