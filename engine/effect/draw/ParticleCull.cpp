#include "engine/effect/draw/ParticleCull.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectEngine.h"
#include "engine/effect/draw/PrimitiveRecorder.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"

#include <algorithm>
#include <cmath>

namespace fzgl {

namespace {

namespace el = element;

constexpr std::uint32_t kWidth = 52;
constexpr std::uint32_t kHeight = 56;
constexpr std::uint32_t kSpritePosition = 80;
constexpr std::uint32_t kPlaneFirstAxis = 80;
constexpr std::uint32_t kPlaneSecondAxis = 96;
constexpr std::uint32_t kPlaneCentre = 128;

void ReadFloats(const std::uint8_t* at, float* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = EffectF32(at + 4 * i);
}

// The particles' draw records are the template's material state: its record kind
// must be one a particle's own bytes can carry, and the record must lie inside the
// particle. Anything else (kinds that hold pointers, a record past the particle) is
// never offered, so the recorder reads only the particle's bytes.
bool RecordsFit(std::uint8_t* element) {
    const std::uint32_t kind = EffectU16(ElementTemplate(element) + kParticleDrawPart);
    const std::uint32_t need = kind < kPrimitiveKindCount ? PrimitiveRecordBytes(kind) : 0;
    return need != 0 && std::uint64_t{need} + kParticleDrawPart <= ElementParticleSize(element);
}

// The walk of every live particle; the successor is read first, as the test may free.
template <typename Inside>
void CullParticles(std::uint8_t* element, IEffectEngine* collector, Inside inside) {
    const bool freeOutside = (element[el::kLifeFlags] & el::kLifeFreeOutsideView) != 0;
    const bool offer = RecordsFit(element);
    for (SPoolBlock* block = ElementFirstBlock(element); block;) {
        SPoolBlock* nextBlock = block->next;
        SetElementPointer(element, el::kBlockCursor, block);
        for (std::uint8_t* particle = block->firstLive; particle;) {
            std::uint8_t* following = ParticleLinks(particle)->next;
            float depth = 0.0f;
            if (inside(particle, &depth)) {
                if (offer && (ParticleLinks(particle)->state & kParticleStateDrawable)) collector->Register(particle + kParticleDrawPart, depth);
            } else if (freeOutside) {
                FreeParticle(element, particle, block);
            }
            particle = following;
        }
        block = nextBlock;
    }
}

// Kinds 0 and 1: the position's clip point against the frustum widened by the extents;
// all comparisons strict, so a point on a plane is outside.
template <bool kSumExtents>
void SpriteCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera) {
    const float sx = camera->m_depthProjection.m[0][0] * 0.5f, sy = camera->m_depthProjection.m[1][1] * 0.5f;
    const Matrix44 m = camera->m_depthViewProjection;
    CullParticles(element, collector, [&](std::uint8_t* particle, float* depth) {
        float p[4];
        ReadFloats(particle + kSpritePosition, p, 4);
        const SClip c = ToClip(m, p);
        const float a = std::fabs(c.w);
        const float w = EffectF32(particle + kWidth), h = EffectF32(particle + kHeight);
        const float ex = kSumExtents ? w + h : w, ey = kSumExtents ? w + h : h;
        const float rx = std::fabs(sx * ex), ry = std::fabs(sy * ey);
        *depth = a;
        return -a < c.z && c.z < a && c.x + rx > -a && c.x - rx < a && c.y + ry > -a && c.y - ry < a;
    });
}

} // namespace

void SharedCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera) {
    if (ElementFlags(element) & el::kFlagGpu) return;
    SpriteCull<false>(element, collector, camera);
}

void FreeSpriteCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera) {
    SpriteCull<true>(element, collector, camera);
}

void PlaneCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera) {
    if (ElementFlags(element) & el::kFlagGpu) return;
    const Matrix44 m = camera->m_depthViewProjection;
    CullParticles(element, collector, [&](std::uint8_t* particle, float* depth) {
        float centre[4], a1[3], a2[3];
        ReadFloats(particle + kPlaneCentre, centre, 4);
        ReadFloats(particle + kPlaneFirstAxis, a1, 3);
        ReadFloats(particle + kPlaneSecondAxis, a2, 3);
        const float hw = EffectF32(particle + kWidth) * 0.5f, hh = EffectF32(particle + kHeight) * 0.5f;
        // Clip component r of a direction d is d . column r.
        float e[4];
        for (int r = 0; r < 4; ++r) {
            const float d1 = a1[0] * m.m[0][r] + a1[1] * m.m[1][r] + a1[2] * m.m[2][r];
            const float d2 = a2[0] * m.m[0][r] + a2[1] * m.m[1][r] + a2[2] * m.m[2][r];
            e[r] = std::fabs(d1 * hw) + std::fabs(d2) * hh;
        }
        const SClip c = ToClip(m, centre);
        const float W = std::fabs(c.w) + e[3];
        *depth = std::min(W, kPlaneDepthKeyLimit);
        return c.z + e[2] > -std::fabs(c.w - e[3]) && W > c.z - e[2] && -(e[0] + W) < c.x && c.x < e[0] + W &&
               -(e[1] + W) < c.y && c.y < e[1] + W;
    });
}

} // namespace fzgl
