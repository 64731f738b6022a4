#pragma once
// Up to four warped cascades of the directional light, in an atlas or one texture each.
// It follows the cascade mapper's cells and passes with its own cell arithmetic: cells
// of neighbouring drawn cascades share their border rows, so the offsets carry no
// half-texel term and the passes no derived slope bias.
#include <cstdint>

#include "engine/shadow/CascadeCells.h"
#include "engine/shadow/LspShadowMapper.h"

namespace fzgl {

class CCascadeLSPShadowMapper : public CShadowMapper {
public:
    CCascadeLSPShadowMapper(CShaderConstantSet* biasConstants, ShadowMapperFits* fits, IMemoryAllocator* allocator);

    bool SetTarget(CDX11Texture* atlas, CDX11Surface* partner, std::uint32_t flag) override;
    bool SetTargetSlice(CDX11Texture*, std::int32_t, CDX11Surface*, std::uint32_t) override { return false; }
    bool Focus() override;
    void Fit() override;
    bool BeginPass(CDX11SynergisticGraphicsContext* context, std::uint32_t cascade) override;
    void EndPass(CDX11SynergisticGraphicsContext* context) override;
    bool ResetFit() override;
    void ApplyToReceiver(CShader* shader) override;
    virtual const Matrix44& GetCascadeMatrix(std::uint32_t i) const;

    bool SetCascadeTargets(CDX11Texture* const* textures, CDX11Surface* const* partners, std::uint32_t count);
    // Clamped to 1..4; masks reset, cells laid out anew.
    void SetCascadeCount(std::uint32_t count);
    void ResetLayout();
    bool LayoutLspCascadeRects(std::uint32_t count, CascadeRect* rects) const;
    void CompactLspCascadeRects();
    void UpdateLspCascadeAtlasOffsets();
    // As the single warped mapper, with one point buffer per cascade from one reservation.
    bool GetCasterTest(std::uint32_t kind, ShadowScratchArea* scratch, std::uint32_t casterCount);
    // Masks of the cascades that take (grown into hitMask) or would take the caster.
    std::uint32_t AcceptCaster(const OrientedBox& box);
    std::uint32_t ProbeCaster(const OrientedBox& box) const;
    void ApplyCascadeReceiver(const ShadowReceiverTarget& target) {
        const ShadowMapperThreadCheck check(this);
        ApplyCascadeReceiverForm(this, target, true);
    }

    Matrix44 m_cascadeMatrices[kMaxCascades];
    CascadeSelectConstants m_selectConstants{};
    Vector4 m_atlasOffsets[kMaxCascades] = {};
    Vector4 m_cascadeTexelSizes[kMaxCascades] = {};
    Vector4 m_cascadeTexelSteps[kMaxCascades] = {};
    Vector4 m_cascadePlanes[3 * kMaxCascades] = {};
    ShadowDepthParams m_cascadeDepthParams[kMaxCascades];
    CascadeLspShadowFit m_lspCascadeFit;
    std::uint32_t m_hitMask = 0;
    CascadeRect m_cascadeRects[kMaxCascades] = {};
    std::uint8_t m_keepTargetPushed = 0;
    std::int16_t m_currentCascade = -1;
    std::uint8_t m_perCascadeTextures = 0;
    std::uint8_t m_manualLayout = 0;
    ELspCasterTest m_casterTest = ELspCasterTest::kNone;
};

}  // namespace fzgl
