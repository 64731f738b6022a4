#pragma once
// Indirect light through light propagation volumes: grids of 3D textures that move with the
// camera. Each frame the sun's reflective shadow maps are injected into the grid, one point
// a map texel, and the light is spread through it by propagation steps whose last one
// writes the "Propagate" volume the lighting passes read. The system holds the injection
// and propagation shaders the clustered shading manager makes and hands over, and drives
// them over a cascaded volume it creates.
#include "engine/math/MathTypes.h"
#include "engine/graphics/Surface.h"

#include <cstdint>
#include <memory>

namespace fzgl {
class CDX11SynergisticGraphicsContext;
class CDX11VolumeTexture;
class CLPVInjectionShader;
class CLPVPropagationShader;
class CShadowMapper;
struct S_TEXTURE_BINDING;
struct S_CAMERA;
} // namespace fzgl

// What owns textures of the volumes: its one operation lets go of them.
class CLPVResource {
public:
    virtual ~CLPVResource() = default;
    virtual void ReleaseTextures() {}
};

// One volume: up to two buffers of one or three textures (buffer b, texture t at 3b + t).
// With separate textures each holds one colour's coefficients; otherwise one texture holds
// the three sets stacked along its depth.
class CCombinedPropagationVolume final : public CLPVResource {
public:
    ~CCombinedPropagationVolume() override { ReleaseTextures(); }
    // False (what was made kept) when a texture or its target view cannot be made, or a
    // slot is already filled (that slot's texture is let go of).
    bool Create(std::uint32_t width, std::uint32_t height, std::uint32_t depth, bool separate, bool doubleBuffered);
    void ReleaseTextures() override;
    // Texture t of the current buffer, or of the other one (the current one when single).
    fzgl::CDX11VolumeTexture* Current(std::uint32_t t) const { return m_textures[m_current + t]; }
    fzgl::CDX11VolumeTexture* Other(std::uint32_t t) const { return m_textures[OtherIndex() + t]; }
    fzgl::CDX11Surface* CurrentTarget(std::uint32_t t) { return &m_targets[m_current + t]; }
    fzgl::CDX11Surface* OtherTarget(std::uint32_t t) { return &m_targets[OtherIndex() + t]; }
    fzgl::CDX11VolumeTexture* Texture(std::uint32_t i) const { return i < 6 ? m_textures[i] : nullptr; }
    fzgl::CDX11Surface* Target(std::uint32_t i) { return i < 6 ? &m_targets[i] : nullptr; }
    std::uint32_t OtherIndex() const { return m_doubleBuffered != 0 ? 3u - m_current : m_current; }
    // Between 0 and 3 when double-buffered, else stays 0.
    void Flip() { m_current = m_doubleBuffered != 0 ? 3u - m_current : 0u; }

    fzgl::CDX11VolumeTexture* m_textures[6] = {};
    // Each texture's target view over all of its slices (layered), for clears and the
    // injection's draws.
    fzgl::CDX11Surface m_targets[6];
    std::uint8_t m_doubleBuffered = 0;
    std::uint32_t m_current = 0;
    std::uint8_t m_separate = 0;
    std::uint32_t m_perBuffer = 0;
};

// The cascaded grid: five volumes and the cascades' placement.
class CCascadeLightPropagationVolume final : public CLPVResource {
public:
    enum EVolume : std::uint32_t { kInjection, kAccumulate, kPropagate, kGeometry, kReflect, kVolumes };
    static constexpr const char* kNames[kVolumes] = {"Injection", "Accumulate", "Propagate", "Geometry", "Reflect"};
    ~CCascadeLightPropagationVolume() override { ReleaseTextures(); }
    void ReleaseTextures() override;
    CCombinedPropagationVolume* Volume(std::uint32_t i) const { return i < kVolumes ? m_volumes[i].get() : nullptr; }

    std::unique_ptr<CCombinedPropagationVolume> m_volumes[kVolumes];
    std::uint32_t m_cascadeCount = 1;
    float m_cascadeScale = 1.0f;
    Vector4 m_cascadeOffset{};
    // Per cascade: the snapped grid matrix (world to 0 .. 1 on each axis), its previous
    // frame's copy, the unsnapped one and its copy, and the extent.
    std::unique_ptr<Matrix44[]> m_snapped, m_snappedPrevious, m_unsnapped, m_unsnappedPrevious;
    std::unique_ptr<Vector4[]> m_extent;
    std::uint32_t m_height = 0, m_width = 0, m_depth = 0;
};

class CLightPropagationVolumeSystem {
public:
    // Clear flags: the volumes whose textures the clear step clears.
    enum : std::uint32_t { kClearInjection = 1, kClearAccumulate = 2, kClearGeometry = 8, kClearReflect = 16 };
    // One frame's light, filled by the caller.
    struct SLightDescription {
        std::uint32_t clearFlags = 0;
        Matrix44 lightMatrix{};       // world to the light's clip space
        float fluxScale = 1.0f;
        float displacement = 0.0f;
        std::uint8_t geometry = 0;    // also inject the occluders
        std::uint8_t weighting = 0;
        float scatter = 0.0f;
        fzgl::CShadowMapper* lightObject = nullptr;
    };
    struct SPropagationDescription {
        std::uint32_t baseSteps = 0;
        float fluxAmplifier = 1.0f;
        std::uint8_t occlusionA = 0, occlusionB = 0;
        float occlusionAmplifier = 0.0f, reflectAmplifier = 0.0f;
        std::uint32_t stepsPerCascade = 0;
        float interpolation = 0.0f;
    };

    CLightPropagationVolumeSystem() = default;
    ~CLightPropagationVolumeSystem();
    CLightPropagationVolumeSystem(const CLightPropagationVolumeSystem&) = delete;
    CLightPropagationVolumeSystem& operator=(const CLightPropagationVolumeSystem&) = delete;

    void AddRef() { ++m_refCount; }
    // The count the owner keeps; the last release gives the shaders back.
    std::uint32_t Release();

    // The new shader's reference is taken before the old one's is dropped, so that the
    // same shader set again stays alive; null clears the role.
    void SetInjectionShader(fzgl::CLPVInjectionShader* shader);
    void SetPropagationShader(fzgl::CLPVPropagationShader* shader);
    fzgl::CLPVInjectionShader* GetInjectionShader() const { return m_injection; }
    fzgl::CLPVPropagationShader* GetPropagationShader() const { return m_propagation; }

    // The volumes (flags as the clear flags: 8 adds "Geometry", 16 "Reflect") and the
    // per-cascade arrays. Null only when the volume itself cannot be allocated; `complete`
    // says whether every texture and array was made.
    static std::unique_ptr<CCascadeLightPropagationVolume> CreateCascadeVolume(
        std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t cascades, float scale,
        const Vector4& offset, std::uint32_t flags, bool* complete = nullptr);
    // Every cascade placed around the camera (its view matrix) for this frame.
    static void UpdateCascades(CCascadeLightPropagationVolume& volume, const Matrix44& view, const Vector4& baseExtent);
    // The textures the description's clear flags select, cleared in groups of equal size.
    // Answers the number of clears pushed.
    std::uint32_t ClearVolumes(fzgl::CDX11SynergisticGraphicsContext* context, CCascadeLightPropagationVolume& volume,
                               const SLightDescription& light, std::uint32_t clearColour);
    // The flux, normal and depth maps (and the colour map for the occluders) injected into
    // every cascade: one point a flux-map texel. Answers the cascades drawn into.
    std::uint32_t Inject(fzgl::CDX11SynergisticGraphicsContext* context, CCascadeLightPropagationVolume& volume,
                         fzgl::S_TEXTURE_BINDING* flux, fzgl::S_TEXTURE_BINDING* normal,
                         fzgl::S_TEXTURE_BINDING* depth, fzgl::S_TEXTURE_BINDING* colour,
                         const SLightDescription& light);
    // The propagation steps of every cascade; the last writes "Propagate", whose buffer
    // index then flips once. Answers the dispatches recorded.
    std::uint32_t Propagate(fzgl::CDX11SynergisticGraphicsContext* context, CCascadeLightPropagationVolume& volume,
                            const SPropagationDescription& propagation);
    // The flux scale of the injection (steps 2 and 4), before the description's own scale.
    static float InjectionFluxScale(const CCascadeLightPropagationVolume& volume, std::uint32_t cascade,
                                    const SLightDescription& light, std::uint32_t mapWidth, std::uint32_t mapHeight);

    // One frame of the drive on the drawing side: the system's cascaded volume (32 cells a
    // side, one cascade, scale 1.75, all five volumes; made by the first frame) placed
    // around the camera (its view matrix) with the base extent, cleared, the reflective
    // shadow map renderer's maps injected and the light propagated. False (nothing done)
    // without a device, shaders, maps or an extent.
    bool RunFrame(const Matrix44& view, const Vector4& baseExtent, const SLightDescription& light,
                  const SPropagationDescription& propagation);
    // The cascaded volume the frames run over (null before the first), whose "Propagate"
    // current buffer the lighting passes read.
    CCascadeLightPropagationVolume* GetCascadeVolume() const { return m_cascade.get(); }
    // The cascaded volume, made by the first call (one try: null when it cannot be made
    // whole); the frames run over it.
    CCascadeLightPropagationVolume* EnsureCascadeVolume();
    std::uint64_t FramesRun() const { return m_framesRun; }

    std::uint32_t m_refCount = 1;

private:
    std::unique_ptr<CCascadeLightPropagationVolume> m_cascade;
    std::uint8_t m_cascadeTried = 0;
    std::uint64_t m_framesRun = 0;
    fzgl::CLPVInjectionShader* m_injection = nullptr;
    fzgl::CLPVPropagationShader* m_propagation = nullptr;
};

// The drive's frame as the clustered shading manager computes it from the stage's
// values: the base extent, the step count, the two propagation scales and the last value;
// the displacement of the injected points (cells along their normals, the stage's
// injection parameter); and the view record's three injection values: the flux scale of
// the injection, and two values whose being positive weights the injection by the area a
// map texel covers and has the propagation read the occluders (the first one also
// amplifies their occlusion).
struct SPropagationDrive {
    float extent[4] = {};
    std::uint32_t steps = 0;
    float scaleA = 0.0f, scaleB = 0.0f, lastValue = 0.0f;
    float displacement = 0.0f;
    float injectionScale = 0.0f, injectionFirst = 0.0f, injectionSecond = 0.0f;
};
// The frame's light and propagation descriptions of a drive: the volumes flagged 25
// cleared; the light's world to clip matrix and the mapper it was drawn with (null: the
// weighting takes no texel area); the occluders injected only while the propagation reads
// them, so that a frame without occlusion draws no pass nothing reads.
void DescribePropagationDrive(const SPropagationDrive& drive, const Matrix44& lightMatrix,
                              fzgl::CShadowMapper* lightObject, CLightPropagationVolumeSystem::SLightDescription* light,
                              CLightPropagationVolumeSystem::SPropagationDescription* propagation);
// The drive's frame over the reflective shadow map renderer's maps (its light matrix and
// mapper), the camera the one the drawn frame holds for the view (the view manager's own
// is the step thread's, which moves on meanwhile).
bool RunPropagationFrame(CLightPropagationVolumeSystem* system, const fzgl::S_CAMERA* camera,
                         const SPropagationDrive& drive);
