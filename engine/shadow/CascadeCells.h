#pragma once
// What the two cascaded mappers share: the size of a cascade's target, the cell grid of
// an atlas, and the cascade form of the receiver constants. Templates over the mapper,
// because both carry the same cascade fields without one deriving from the other.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/graphics/Texture.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shadow/CascadeShadow.h"
#include "engine/shadow/ShadowReceiver.h"

namespace fzgl {

inline constexpr Matrix44 kUndrawnCascadeMatrix{{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}};

struct CascadeRect {
    std::uint32_t x, y, width, height;
};

// Columns x rows of an atlas of `count` cells.
inline void CascadeGrid(std::uint32_t count, std::uint32_t w, std::uint32_t h, std::uint32_t* columns,
                        std::uint32_t* rows) {
    *columns = *rows = 1;
    if (count == 2 || count == 3) {
        (w > h ? *columns : *rows) = count;
    } else if (count == 4) {
        const std::uint32_t a = std::min(w / 4, h), b = std::min(h / 4, w), c = std::min(w / 2, h / 2);
        if (a < b && b > c) *rows = 4;
        else if (a <= b || a <= c) *columns = *rows = 2;
        else *columns = 4;
    }
}

// A cascade's own texture (per-cascade textures) or the atlas; the defaults without one.
template <class Mapper>
void CascadeTargetSize(const Mapper& m, std::uint32_t i, std::uint32_t* w, std::uint32_t* h) {
    const CDX11Texture* t = m.m_targets[m.m_perCascadeTextures ? i : 0];
    *w = t ? t->m_binding.m_width : m.m_defaultWidth;
    *h = t ? t->m_binding.m_height : m.m_defaultHeight;
}

// `count` cells into rects; false when there is nothing to lay them out in.
template <class Mapper>
bool LayoutCascadeCells(const Mapper& m, std::uint32_t count, CascadeRect* rects) {
    if (m.m_perCascadeTextures) {
        std::uint32_t k = 0;
        for (std::uint32_t i = 0; i < m.m_passCount && k < count; ++i) {
            if (count != m.m_passCount && !(m.m_renderMask & (1u << i))) continue;
            std::uint32_t w, h;
            CascadeTargetSize(m, i, &w, &h);
            rects[k++] = CascadeRect{1, 1, w - 2, h - 2};
        }
        return true;
    }
    std::uint32_t w, h;
    CascadeTargetSize(m, 0, &w, &h);
    if (w < 2 || h < 2) return false;
    std::uint32_t columns, rows;
    CascadeGrid(count, w, h, &columns, &rows);
    const std::uint32_t cw = w / columns, ch = h / rows;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t k = 0; k < columns; ++k)
            rects[r * columns + k] = CascadeRect{1 + k * cw, 1 + r * ch, cw - 2, ch - 2};
    return true;
}

// The drawn cascades (renderMask) take the cells of a layout of their number; the others
// the empty cell. False when there was nothing to lay out in.
template <class Mapper>
bool PackDrawnCascades(Mapper* m) {
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < m->m_passCount; ++i) k += (m->m_renderMask >> i) & 1u;
    CascadeRect packed[kMaxCascades] = {};
    if (!LayoutCascadeCells(*m, k ? k : 1, packed)) return false;
    for (std::uint32_t i = 0, n = 0; i < m->m_passCount; ++i)
        m->m_cascadeRects[i] = (m->m_renderMask >> i) & 1u ? packed[n++] : CascadeRect{0, 0, 1, 1};
    return true;
}

template <class Mapper>
void ApplyCascadeReceiverForm(Mapper* m, const ShadowReceiverTarget& target, bool recomputeDepthParams) {
    CShaderStateManager* state = target.state;
    if (!state) return;
    CShaderConstantSet* set = state->Set(kSetGlobal);
    const std::uint32_t n = m->m_passCount;
    if (m->m_perCascadeTextures) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const CDX11Texture* t = m->m_targets[i];
            const float w = t ? t->m_binding.m_width : 0.0f, h = t ? t->m_binding.m_height : 0.0f;
            m->m_cascadeTexelSizes[i] = t ? Vector4{1.0f / w, 1.0f / h, w, h} : Vector4{0, 0, 0, 0};
            m->m_cascadeTexelSteps[i] = t ? Vector4{-1.5f / w, -1.5f / h, 2.0f / w, 2.0f / h} : Vector4{0, 0, 0, 0};
        }
        BindReceiverArray(state, kScSMD, m->m_cascadeTexelSizes, 64, n);
        BindReceiverArray(state, kScSM2D, m->m_cascadeTexelSteps, 64, n);
    } else if (const CDX11Texture* atlas = m->m_boundTargets[0]) {
        WriteShadowMapSize(state, atlas->m_binding.m_width, atlas->m_binding.m_height);
    }
    Matrix44 textures[kMaxCascades];
    for (std::uint32_t i = 0; i < n; ++i)
        textures[i] = i > 0 && !((m->m_renderMask >> i) & 1u) ? kUndrawnCascadeMatrix
                                                           : MakeShadowTextureMatrix(m->m_cascadeMatrices[i]);
    WriteShadowMatrices(state, textures, n);
    SetConstantVectorCached(set, kS2VZ, &m->m_selectConstants.value[0]);
    const ShadowReceiveRecord* record = target.record;
    if (!record) return;
    const std::uint32_t c = CascadeCountOfVariant(record->cascadeVariant);
    if (c > 2) SetConstantVectorCached(set, kSMDF, &m->m_selectConstants.value[4]);
    BindReceiverArray(state, kSMOf, m->m_atlasOffsets, 64, n);
    const std::int32_t technique = record->shadowTechnique;
    if (technique == 9) {
        if (recomputeDepthParams && m->m_depthParamsDirty) {
            // The warped cascades' matrices changed: their depth rows follow from the same
            // light view as the single map's.
            for (std::uint32_t i = 0; i < n; ++i) {
                Vector4 rows[2];
                ComputeDepthParamsInTexture(*m, rows, textures[i]);
                m->m_cascadeDepthParams[i] = ShadowDepthParams{rows[0], rows[1]};
            }
            m->m_depthParamsDirty = 0;
        }
        BindReceiverArray(state, kS2LZ, m->m_cascadeDepthParams, 128, 2 * n);
        SetShaderParamFloat(set, kLSize, m->m_lightSize * 0.003f);
    } else if (technique >= 4) {
        for (std::uint32_t i = 0; i < n; ++i) {
            Vector4Transform(&m->m_cascadePlanes[2 * i], &textures[i], &m->m_lightAxisU);
            Vector4Transform(&m->m_cascadePlanes[2 * i + 1], &textures[i], &m->m_lightAxisV);
        }
        BindReceiverArray(state, kLPlane, m->m_cascadePlanes, 192, 2 * c);
        if (technique & 4) {
            Vector4 jitter;
            std::memcpy(&jitter, set->Slot(kJitter)->value.bytes, sizeof jitter);
            jitter = Vector4{m->m_jitterScale / 32.0f, m->m_jitterScale / 32.0f, jitter.z, 1.0f};
            SetConstantVectorCached(set, kJitter, &jitter.x);
        } else if (technique == 8) {
            // Only as many planes as both the shader and the mapper have cascades, so the
            // planes never run into the axes of a cascade the shader does not read; an
            // undrawn cascade's matrix has no inverse and gets no plane.
            for (std::uint32_t i = 0; i < std::min(c, n); ++i) {
                const bool drawn = i == 0 || (m->m_renderMask >> i) & 1u;
                m->m_cascadePlanes[2 * c + i] =
                    drawn ? ShadowPlaneOfTexture(m->m_lightVector, textures[i], m->m_planeDistance) : Vector4{0, 0, 0, 0};
            }
            set->WidenDirty(kLPlane, 2 * c, c);
            SetSampleLoopConstant(state, m->m_sampleLoopCount);
            if (record->shadowSampling == 2) BindAuxiliaryTexture(*m, target.context);
        }
    }
    if (record->receiveFlags & kReceiveFadePlane) state->ComputeShadowFadePlane();
}

}  // namespace fzgl
