#pragma once
// What the shaders read of the model, scene and shadow code above them: the camera, the
// scene context of the current view, a bound material's texture list and the shadow
// mapper's receiver side. They sit here, below the folders that fill them in, because
// the shader system reads their fields while those folders draw through the shaders.
#include "engine/core/Resource.h"
#include "engine/math/Math.h"

#include <atomic>
#include <cstdint>

namespace fzgl {

class CShader;
class CShaderConstantSet;
struct S_TEXTURE_BINDING;

// The camera record that scenes copy whole and the shaders read: eye, target and up,
// the view, the view turned by the roll, the projection and view-projection (rolled
// view x projection), then the projection parameters. The camera object above fills it.
struct S_CAMERA {
    static constexpr std::uint32_t kOrthographic = 1;
    static constexpr std::uint32_t kReversedDepth = 2;

    Vector4 eye{0, 0, 0, 1};
    Vector4 target{0, 0, 1, 1};
    Vector4 up{0, 1, 0, 0};
    Matrix44 view{};
    Matrix44 rolledView{};
    Matrix44 projection{};
    Matrix44 viewProjection{};
    float nearDistance = 0.01f;
    float farDistance = 1.0f;
    float fieldOfView = 0.7853982f;
    float aspect = 1.0f;
    float roll = 0.0f;
    float zoom = 1.0f;
    std::uint32_t flags = 0;
    std::uint32_t extra = 0;
};
static_assert(sizeof(S_CAMERA) == 336);

// Light records: vectors of four floats.
struct S_DIRECTIONAL_LIGHT {
    Vector4 direction, color;
};
struct S_POINT_LIGHT {
    Vector4 position, color, ambient, attenuation;
};
struct S_SPOT_LIGHT {
    Vector4 position, direction, color, ambient, attenuation, cone;
};
struct S_HEMISPHERE_LIGHT {
    Vector4 direction, color, ambient;
};
static_assert(sizeof(S_DIRECTIONAL_LIGHT) == 32 && sizeof(S_POINT_LIGHT) == 64 && sizeof(S_SPOT_LIGHT) == 96 &&
              sizeof(S_HEMISPHERE_LIGHT) == 48);

enum E_LIGHT_TYPE : std::uint32_t { kLightDirectional = 0, kLightPoint, kLightSpot, kLightHemisphere, kLightTypeCount };

// The view record: fog and the scattering inputs.
struct S_VIEW_RECORD {
    Vector4 fogColor{0, 0, 0, 1};
    std::uint32_t fogMode = 0; // 0 none, 1 linear, 2 exponential, 3 squared, 4 scattering, 6 three-point
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    float middleDistance = 0.5f;
    float middleDensity = 0.5f;
    Vector4 secondColor{0, 0, 0, 1};
    Vector4 rayleigh{0, 0, 0, 1}; // w the scale
    Vector4 mie{0, 0, 0, 0};
    float asymmetry = 0.0f;
    float intensity = 1.0f;
    float scatterW = 0.0f;
};

class CShadowMapper;
class ISceneCoordinator;

// The view block a scene fills from its light set and hands the state manager: light
// counts and arrays of the four kinds, the ambient colour, the view record, the scene's
// camera copy, the shadow mapper and coordinator, and the light sets' extra floats.
class S_SCENE_VIEW_BLOCK {
public:
    std::uint32_t m_lightCounts[kLightTypeCount] = {};
    const void* m_lights[kLightTypeCount] = {};
    Vector4 m_ambient{0, 0, 0, 0};
    S_VIEW_RECORD m_view{};
    const S_CAMERA* m_camera = nullptr;
    CShadowMapper* m_shadowMapper = nullptr;
    ISceneCoordinator* m_coordinator = nullptr;
    // Per light, directional, point and spot; null reads 1.0.
    const float* m_lightOcclusion[3] = {};

    const S_DIRECTIONAL_LIGHT* Directional() const { return static_cast<const S_DIRECTIONAL_LIGHT*>(m_lights[0]); }
    const S_POINT_LIGHT* Point() const { return static_cast<const S_POINT_LIGHT*>(m_lights[1]); }
    const S_SPOT_LIGHT* Spot() const { return static_cast<const S_SPOT_LIGHT*>(m_lights[2]); }
    const S_HEMISPHERE_LIGHT* Hemisphere() const { return static_cast<const S_HEMISPHERE_LIGHT*>(m_lights[3]); }
};

// A bound material's textures: a count, then the texture records. The shader holds one
// reference from SetMaterial to End.
class MaterialTextureList {
public:
    static constexpr std::uint32_t kCapacity = 16;
    void AddRef() { ++m_refCount; }
    // The list belongs to its material: the last release only counts down.
    void Release() {
        if (m_refCount) --m_refCount;
    }
    std::uint32_t m_count = 0;
    const S_TEXTURE_BINDING* m_textures[kCapacity] = {};
    std::uint32_t m_refCount = 0;
};

class CDX11SynergisticGraphicsContext;
class CDX11Surface;
class CDX11Texture;
class CDX11VolumeTexture;
class IMemoryAllocator;
struct OrientedBox;
struct ShadowMapperFits;

class CShadowMapper;

// The base mapper's bodies, one operation each, as the shadow library installs them.
class IShadowMapperBodies {
public:
    virtual void Release(CShadowMapper* mapper) = 0;
    virtual void Destroy(CShadowMapper* mapper) = 0;
    virtual bool SetTarget(CShadowMapper* mapper, CDX11Texture* texture, CDX11Surface* partner,
                           std::uint32_t flag) = 0;
    virtual bool SetTargetKeepMasks(CShadowMapper* mapper, CDX11Texture* texture, CDX11Surface* partner) = 0;
    virtual bool SetTargetSlice(CShadowMapper* mapper, CDX11Texture* texture, std::int32_t slice,
                                CDX11Surface* partner, std::uint32_t flag) = 0;
    virtual bool SetTargetSliceKeepMasks(CShadowMapper* mapper, CDX11Texture* texture, std::int32_t slice,
                                         CDX11Surface* partner, std::uint32_t flag) = 0;
    virtual void SetCompareSampling(CShadowMapper* mapper, bool enable) = 0;
    virtual bool Focus(CShadowMapper* mapper) = 0;
    virtual void Fit(CShadowMapper* mapper) = 0;
    virtual bool BeginPass(CShadowMapper* mapper, CDX11SynergisticGraphicsContext* context, std::uint32_t pass) = 0;
    virtual void EndPass(CShadowMapper* mapper, CDX11SynergisticGraphicsContext* context) = 0;
    virtual bool ResetFit(CShadowMapper* mapper) = 0;
    virtual void SelectAlternateViews(CShadowMapper* mapper) = 0;
    virtual void RestoreDefaultViews(CShadowMapper* mapper) = 0;
    virtual void ApplyToReceiver(CShadowMapper* mapper, CShader* shader) = 0;

protected:
    ~IShadowMapperBodies() = default;
};

// One shadow-map set-up: its targets, the per-pass render-state protocol used while
// casters are drawn, and the constants casting and receiving shaders read. It is the
// base of every mapper kind; used alone it draws one map. The class is declared here,
// below the model and shadow folders, because the shaders read its receiver side; its
// operations live with the shadow code, and the fit records (typed there) are reached
// through m_fits, laid in the same block by whoever creates the mapper.
class CShadowMapper : public CResource {
public:
    static constexpr std::uint32_t kMaxMaps = 4;
    static constexpr std::uint32_t kMaxExtraTargets = 8;
    static constexpr std::uint32_t kNoMapKind = 0x7FFFFFFFu;

    CShadowMapper();
    // The mapper's own constant set (constant 0 "sbias") and fit records.
    CShadowMapper(CShaderConstantSet* biasConstants, ShadowMapperFits* fits, IMemoryAllocator* allocator);
    // Every virtual operation is defined here and reaches its body in the shadow library
    // through the bodies that library installs when it makes a mapper (every constructor
    // is its), so the class has no key function and nothing below the shadow library
    // links against it: the shaders read the receiver side and call through the table.
    ~CShadowMapper() override { s_bodies->Release(this); }
    // Frees through the allocator it was made from (nothing for one made in place).
    void Destroy() override { s_bodies->Destroy(this); }

    virtual bool SetTarget(CDX11Texture* texture, CDX11Surface* partner, std::uint32_t flag) {
        return s_bodies->SetTarget(this, texture, partner, flag);
    }
    virtual bool SetTargetKeepMasks(CDX11Texture* texture, CDX11Surface* partner) {
        return s_bodies->SetTargetKeepMasks(this, texture, partner);
    }
    virtual bool SetTargetSlice(CDX11Texture* texture, std::int32_t slice, CDX11Surface* partner, std::uint32_t flag) {
        return s_bodies->SetTargetSlice(this, texture, slice, partner, flag);
    }
    virtual bool SetTargetSliceKeepMasks(CDX11Texture* texture, std::int32_t slice, CDX11Surface* partner,
                                         std::uint32_t flag) {
        return s_bodies->SetTargetSliceKeepMasks(this, texture, slice, partner, flag);
    }
    virtual void SetCompareSampling(bool enable) { s_bodies->SetCompareSampling(this, enable); }
    virtual bool Focus() { return s_bodies->Focus(this); }
    virtual void Fit() { s_bodies->Fit(this); }
    // True when casters are to be drawn in the pass.
    virtual bool BeginPass(CDX11SynergisticGraphicsContext* context, std::uint32_t pass) {
        return s_bodies->BeginPass(this, context, pass);
    }
    virtual void EndPass(CDX11SynergisticGraphicsContext* context) { s_bodies->EndPass(this, context); }
    virtual bool ResetFit() { return s_bodies->ResetFit(this); }
    virtual void SelectAlternateViews() { s_bodies->SelectAlternateViews(this); }
    virtual void RestoreDefaultViews() { s_bodies->RestoreDefaultViews(this); }
    // Writes the shadow constants of the state manager for the receiving shader.
    virtual void ApplyToReceiver(CShader* shader) { s_bodies->ApplyToReceiver(this, shader); }

    // The base mapper's bodies (engine/shadow), which the kinds also call for their own
    // single-map steps.
    void BaseRelease();
    void BaseDestroy();
    bool BaseSetTarget(CDX11Texture* texture, CDX11Surface* partner, std::uint32_t flag);
    bool BaseSetTargetKeepMasks(CDX11Texture* texture, CDX11Surface* partner);
    bool BaseSetTargetSlice(CDX11Texture* texture, std::int32_t slice, CDX11Surface* partner, std::uint32_t flag);
    bool BaseSetTargetSliceKeepMasks(CDX11Texture* texture, std::int32_t slice, CDX11Surface* partner,
                                     std::uint32_t flag);
    void BaseSetCompareSampling(bool enable);
    bool BaseFocus();
    void BaseFit();
    bool BaseBeginPass(CDX11SynergisticGraphicsContext* context, std::uint32_t pass);
    void BaseEndPass(CDX11SynergisticGraphicsContext* context);
    bool BaseResetFit();
    void BaseSelectAlternateViews();
    void BaseRestoreDefaultViews();
    void BaseApplyToReceiver(CShader* shader);
    // Set by the shadow library's constructors before the first mapper exists.
    static IShadowMapperBodies* s_bodies;

    // Receiver side, read by the shaders: the kind of the map format (5 depth), the
    // "sbias" set, the slot naming the mapper whose pass is open, the maps' sampling
    // records and the jitter volume's.
    std::uint32_t m_kind = kNoMapKind;
    CShaderConstantSet* m_constantSet = nullptr;
    CShadowMapper** m_activeMapper = nullptr;
    const S_TEXTURE_BINDING* m_maps[kMaxMaps] = {};
    const S_TEXTURE_BINDING* m_jitter = nullptr;

    // Passes and targets.
    std::uint32_t m_clearFlags = 63;
    std::uint32_t m_beginCount = 0;
    std::uint32_t m_passCount = 1;
    std::uint32_t m_popFlags = 0;
    Matrix44 m_viewProjection{{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}};
    Vector4 m_lightPlanes[3] = {};
    Vector4 m_lightAxisU{1, 0, 0, 0};
    Vector4 m_lightAxisV{0, 0, 1, 0};
    Vector4 m_lightVector{0, 1, 0, 0};
    float m_lightSize = 1.0f;
    float m_jitterScale = 1.0f;
    float m_planeDistance = 1000.0f;
    std::uint32_t m_sampleLoopCount = 12;
    // Depth reconstruction rows ("vS2LZ"), rewritten by the fit.
    Vector4 m_depthParams[2] = {{0, 0, -1, 0}, {0, 0, 0, 1}};
    std::uint8_t m_depthParamsDirty = 0;
    const OrientedBox* m_pendingReceivers = nullptr;
    CDX11VolumeTexture* m_jitterVolume = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CDX11Texture* m_auxiliaryTexture = nullptr;
    CDX11Surface* m_partnerTargets[kMaxMaps] = {};
    CDX11Texture* m_targets[kMaxMaps] = {};
    std::int32_t m_arraySlice = -1;
    CDX11Texture* m_boundTargets[kMaxMaps] = {};
    CDX11Texture* m_extraTargets[kMaxExtraTargets] = {};
    std::uint32_t m_extraTargetCount = 0;
    std::uint32_t m_clearMask = 1;
    std::uint32_t m_renderMask = 0;
    ShadowMapperFits* m_fits = nullptr;
    // What BeginPass changed and EndPass puts back.
    float m_savedDepthBias[2] = {};
    std::uint32_t m_savedAlphaFunc[2] = {};
    std::uint8_t m_savedDepthBiasEnable = 0;
    std::uint8_t m_savedColorWrites[2] = {};
    std::uint8_t m_depthMap = 0;
    float m_constantBias = 1.0f;
    float m_minSlopeBias = 0.0f;
    float m_slopeBiasScale = -1.0f;
    std::uint8_t m_negateBias = 0;
    std::uint8_t m_forceCompare = 0;
    std::uint32_t m_defaultWidth = 0;
    std::uint32_t m_defaultHeight = 0;
    // The thread inside the mapper's operations, and how deeply (the debug check that
    // the update and draw sides never use one mapper at once).
    std::atomic<std::uintptr_t> m_insideThread{0};
    std::uint32_t m_insideDepth = 0;
};

} // namespace fzgl
