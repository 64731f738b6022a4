#pragma once
// The per-kind computation a shadow-map channel runs on its thread for each request. A
// worker fits on its own copy of the mapper's set-up and its own fit records, so the
// mapper is never touched while the worker runs; the kind record of the request's result
// carries the mapper's inputs in and the fitted matrices out.
#include <cstdint>

#include "engine/shadow/CascadeShadow.h"
#include "engine/shadow/CubeShadow.h"
#include "engine/shadow/DualParaboloidShadow.h"
#include "engine/shadow/LspShadow.h"
#include "engine/shadow/ShadowFit.h"

namespace fzgl {

// The light part of a set-up, as a request carries it.
struct alignas(16) ShadowLightRecord {
    Vector4 lightPosition;
    Vector4 lightDirection;
    float lightRangeSq;
    float spotRangeSq;
    float spotAngle;
};
ShadowLightRecord GetShadowLightRecord(const ShadowSetup& setup);
void SetShadowLightRecord(ShadowSetup* setup, const ShadowLightRecord& light);

// Kind records. Inputs are written by the channel's BindResult from the mapper, outputs
// by the worker's StoreResult and read by ApplyResult.
struct alignas(16) UniformShadowResult {
    // In: the mapper's spot-fit minNear, its directional fit's stabilise flag and map size
    // (so a stabilised map snaps to the same texels as the mapper's own fit would).
    float spotMinNear;
    std::uint32_t stabilise;
    std::int32_t resolution[2];
    // Out.
    std::uint32_t lightKind;
    ShadowLightRecord light;
    Matrix44 viewProjection;
    Matrix44 lightView;
    ShadowDepthParams depthParams;
    std::uint32_t casterFlag;
};

struct alignas(16) CascadeShadowResult {
    // In: the mapper's pass count, stabilise flag, split distances and each cascade cell's
    // resolution.
    std::uint32_t cascadeCount;
    std::uint32_t stabilise;
    float splits[kMaxCascades];
    std::int32_t resolution[kMaxCascades][2];
    // Out.
    std::uint32_t lightKind;
    ShadowLightRecord light;
    Matrix44 viewProjection[kMaxCascades];
    CascadeSelectConstants selectConstants;
    std::uint32_t fittedCount;
    std::uint32_t cascadeMask;
    ShadowDepthParams depthParams[kMaxCascades];
};

struct alignas(16) CubeShadowResult {
    float minNear;  // in
    Matrix44 distanceMatrix;
    Vector4 distanceParams[2];
    Matrix44 faceViewProjection[6];
    std::uint32_t hitMask;
};

struct alignas(16) LspShadowResult {
    LspShadowParams params;  // in: the mapper's warp settings
    std::uint32_t lightKind;
    ShadowLightRecord light;
    Matrix44 viewProjection;
    Matrix44 second;  // identity: the single warped map has no second matrix
    std::uint32_t casterFlag;
};

struct alignas(16) CascadeLspShadowResult {
    // In: the mapper's warp settings, pass count and split distances.
    LspShadowParams params;
    std::uint32_t cascadeCount;
    float splits[kMaxCascades];
    // Out.
    std::uint32_t lightKind;
    ShadowLightRecord light;
    Matrix44 viewProjection[kMaxCascades];
    CascadeSelectConstants selectConstants;
    std::uint32_t fittedCount;
    std::uint32_t cascadeMask;
};

struct alignas(16) DualParaboloidShadowResult {
    float minNear;  // in: the mapper's point-fit minNear
    Matrix44 views[2];
    Matrix44 viewProjection[2];
    float depthRange[2];
    float distanceParams[6];
    std::uint32_t hitMask;
};

class CShadowMapWorkerBase;
// Called per caster box of one sub-map: true accepts it, writing its sort key (nearest
// light-space depth) and growing the worker's caster bounds.
using ShadowCullTest = bool (*)(CShadowMapWorkerBase* worker, const OrientedBox& box, float* key,
                                std::uint32_t subMap);

class CShadowMapWorkerBase {
public:
    virtual ~CShadowMapWorkerBase() = default;
    // Copies the request's set-up; the kinds refuse lights they do not fit and a missing
    // kind record.
    virtual bool Setup(const ShadowSetup& request, void* kindRecord);
    // Resets the fit records and focuses on the receivers (the result's first boxes).
    virtual void ComputeProjection(const OrientedBox* boxes) = 0;
    virtual void EndSubMap(std::uint32_t index) { (void)index; }
    virtual void EndRequest() = 0;
    virtual void StoreResult(void* kindRecord) = 0;
    virtual ShadowCullTest GetCullTest(std::uint32_t lightKind, std::uint32_t subMap) = 0;

    ShadowCullTest m_cullTest = nullptr;
    std::uint32_t m_subMapCount = 1;
    ShadowSetup m_setup{};
};

class CUniformShadowMapWorker final : public CShadowMapWorkerBase {
public:
    CUniformShadowMapWorker();
    bool Setup(const ShadowSetup& request, void* kindRecord) override;
    void ComputeProjection(const OrientedBox* boxes) override;
    void EndRequest() override;
    void StoreResult(void* kindRecord) override;
    ShadowCullTest GetCullTest(std::uint32_t lightKind, std::uint32_t subMap) override;

    Matrix44 m_viewProjection{};
    Matrix44 m_lightView{};
    ShadowDepthParams m_depthParams{};
    DirectionalShadowFit m_directionalFit{};
    PointShadowFit m_pointFit{};
    SpotShadowFit m_spotFit{};
    std::uint32_t m_casterFlag = 0;
};

class CCubeShadowMapWorker final : public CShadowMapWorkerBase {
public:
    CCubeShadowMapWorker();
    bool Setup(const ShadowSetup& request, void* kindRecord) override;
    void ComputeProjection(const OrientedBox* boxes) override;
    void EndRequest() override;
    void StoreResult(void* kindRecord) override;
    ShadowCullTest GetCullTest(std::uint32_t lightKind, std::uint32_t face) override;

    CubeShadowFit m_cubeFit{};
    Matrix44 m_distanceMatrix{};
    Matrix44 m_faceViewProjection[6] = {};
    float m_distanceParams[5] = {};
};

class CCascadedShadowMapWorker final : public CShadowMapWorkerBase {
public:
    CCascadedShadowMapWorker();
    bool Setup(const ShadowSetup& request, void* kindRecord) override;
    void ComputeProjection(const OrientedBox* boxes) override;
    void EndSubMap(std::uint32_t index) override;
    void EndRequest() override;
    void StoreResult(void* kindRecord) override;
    ShadowCullTest GetCullTest(std::uint32_t lightKind, std::uint32_t cascade) override;

    CascadeShadowFit m_cascadeFit{};
    Matrix44 m_viewProjection[kMaxCascades] = {};
    ShadowDepthParams m_depthParams[kMaxCascades] = {};
    CascadeSelectConstants m_selectConstants{};
};

// The directional light's map through a light-space perspective warp. The channel lends
// it room for the clipped points of its casters (48 a caster).
class CLSPShadowMapWorker final : public CShadowMapWorkerBase {
public:
    CLSPShadowMapWorker();
    bool Setup(const ShadowSetup& request, void* kindRecord) override;
    void ComputeProjection(const OrientedBox* boxes) override;
    void EndRequest() override;
    void StoreResult(void* kindRecord) override;
    ShadowCullTest GetCullTest(std::uint32_t lightKind, std::uint32_t subMap) override;

    LspShadowFit m_fit{};
    LspShadowParams m_params{};
    Matrix44 m_viewProjection{};
    std::uint32_t m_casterFlag = 0;
    std::uint8_t m_casterTest = 0;  // ELspCasterTest of the frame
};

// Up to four warped cascades; each cascade keeps its casters' points in its own quarter of
// the room the channel lends.
class CCascadedLSPShadowMapWorker final : public CShadowMapWorkerBase {
public:
    CCascadedLSPShadowMapWorker();
    bool Setup(const ShadowSetup& request, void* kindRecord) override;
    void ComputeProjection(const OrientedBox* boxes) override;
    void EndSubMap(std::uint32_t index) override;
    void EndRequest() override;
    void StoreResult(void* kindRecord) override;
    ShadowCullTest GetCullTest(std::uint32_t lightKind, std::uint32_t cascade) override;

    CascadeLspShadowFit m_cascadeFit{};
    Matrix44 m_viewProjection[kMaxCascades] = {};
    CascadeSelectConstants m_selectConstants{};
    std::uint32_t m_hitMask = 0;
    std::uint8_t m_casterTest = 0;
};

// A point light in two hemispherical maps, one sub-map each.
class CDualParaboloidShadowMapWorker final : public CShadowMapWorkerBase {
public:
    CDualParaboloidShadowMapWorker();
    bool Setup(const ShadowSetup& request, void* kindRecord) override;
    void ComputeProjection(const OrientedBox* boxes) override;
    void EndRequest() override;
    void StoreResult(void* kindRecord) override;
    ShadowCullTest GetCullTest(std::uint32_t lightKind, std::uint32_t hemisphere) override;

    DualParaboloidShadowFit m_fit{};
    Matrix44 m_views[2] = {};
    Matrix44 m_viewProjection[2] = {};
    Matrix44 m_firstViewProjection{};
    float m_depthRange[2] = {};
    float m_distanceParams[6] = {};
};

// Split distances as a running maximum, the entries after the count repeating the last;
// the count clamped to 1..4.
void SetCascadeSplits(CascadeShadowFit* fit, std::uint32_t count, const float* splits);
void SetCascadeSplits(CascadeLspShadowFit* fit, std::uint32_t count, const float* splits);

}  // namespace fzgl
