#pragma once
// The directional light's shadow as up to four cascades, one depth slice of the camera
// each, in the cells of one atlas or in one texture per cascade. The mapper lays out the
// cells, re-packs them when the set of cascades with casters changes, opens each cascade
// pass on its cell (one push can span every pass) and publishes the per-cascade
// matrices, cell offsets and selection data to the receivers.
#include <cstdint>

#include "engine/shadow/CascadeCells.h"
#include "engine/shadow/ShadowMapper.h"
#include "engine/shadow/ShadowReceiver.h"

namespace fzgl {

class CCascadeShadowMapper : public CShadowMapper {
public:
    CCascadeShadowMapper(CShaderConstantSet* biasConstants, ShadowMapperFits* fits, IMemoryAllocator* allocator);

    bool SetTarget(CDX11Texture* atlas, CDX11Surface* partner, std::uint32_t flag) override;
    bool SetTargetSlice(CDX11Texture* texture, std::int32_t slice, CDX11Surface* partner,
                        std::uint32_t flag) override;
    bool Focus() override;
    void Fit() override;
    bool BeginPass(CDX11SynergisticGraphicsContext* context, std::uint32_t cascade) override;
    void EndPass(CDX11SynergisticGraphicsContext* context) override;
    bool ResetFit() override;
    void ApplyToReceiver(CShader* shader) override;

    bool SetCascadeTargets(CDX11Texture* const* textures, CDX11Surface* const* partners, std::uint32_t count);
    // Clamped to 1..4 (four matrices, cells and records); masks reset, cells laid out anew.
    void SetCascadeCount(std::uint32_t count);
    // `count` cells into rects; false when there is nothing to lay them out in.
    bool LayoutCascadeRects(std::uint32_t count, CascadeRect* rects) const;
    // Re-packs the cells of the drawn cascades when that set changed since the last frame.
    void CompactCascadeRects();
    void ApplyCascadeLayout();
    void UpdateCascadeAtlasOffsets();
    const Matrix44& GetCascadeMatrix(std::uint32_t i) const;
    // The caster test bound to this mapper: the mask of cascades that take the caster
    // (grown into hitMask). The probe tests the same and changes nothing.
    std::uint32_t AcceptCaster(const OrientedBox& box);
    std::uint32_t ProbeCaster(const OrientedBox& box) const;
    // False (no test) unless casterCount is non-zero and the light is directional; with
    // no cascade holding receivers the fit is run at once.
    bool WantsCasterTest(std::uint32_t kind, std::uint32_t casterCount);
    void ApplyCascadeReceiver(const ShadowReceiverTarget& target);

    Matrix44 m_cascadeMatrices[kMaxCascades];
    CascadeSelectConstants m_selectConstants{};
    Vector4 m_atlasOffsets[kMaxCascades] = {};
    Vector4 m_cascadeTexelSizes[kMaxCascades] = {};
    Vector4 m_cascadeTexelSteps[kMaxCascades] = {};
    Vector4 m_cascadePlanes[3 * kMaxCascades] = {};
    ShadowDepthParams m_cascadeDepthParams[kMaxCascades];
    CascadeShadowFit m_cascadeFit;
    CascadeRect m_cascadeRects[kMaxCascades] = {};
    std::uint8_t m_keepTargetPushed = 0;
    std::int16_t m_currentCascade = -1;
    std::uint8_t m_perCascadeTextures = 0;
    std::uint8_t m_manualLayout = 0;

private:
    void ResetLayout();
    bool TestCascade(std::uint32_t i, const OrientedBox& box, BoundingBox* bounds) const;
};

}  // namespace fzgl
