/*
 * Culls the oriented boxes of mesh particles against the camera and gives each drawable survivor a
 * mesh before registering it with the collector. MeshCull projects a box into clip space, tests it
 * there, then picks an entry of the element's index list by distance, by a stored phase or by
 * looping time. The meshes come from the counted container set through MeshSetMeshContainer;
 * without one, or with an empty level list, culling does nothing.
 */
#include "engine/effect/element/MeshElement.h"

#include "engine/core/Resource.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectMesh.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectEngine.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

namespace mk = meshkind;
namespace el = element;

constexpr float kMeshDepthKeyLimit = 0.99998808f;

float Threshold(const std::uint8_t* list, std::uint32_t i) { return EffectF32(list + 4ull * i); }

// Modes 2 to 5: the first level whose threshold the looping time is below.
bool TimeLevel(const std::uint8_t* thresholds, std::uint32_t count, float time, std::uint32_t* level) {
    // The last threshold doubles as the loop length, so count must be at least 1. With thresholds
    // 0.1, 0.3 and 0.6, a time of 0.75 wraps to 0.15 and gives level 1.
    const float period = Threshold(thresholds, count - 1);
    const float r = std::fmod(time, period);
    for (std::uint32_t i = 0; i < count; ++i)
        if (r < Threshold(thresholds, i)) {
            *level = i;
            return true;
        }
    // Reached when r is NaN, as with a period of 0 or an infinite time: no comparison holds, and
    // *level stays unwritten.
    return false;
}

// A missing attribute reads as 0. As the divisor in modes 4 and 5 that makes the time infinite or
// NaN, so TimeLevel fails and the previous mesh stays.
float Attribute(const std::uint8_t* element, const std::uint8_t* particle, std::uint32_t id) {
    const std::int32_t at = ElementAttributeOffset(element, id);
    return at < 0 ? 0.0f : EffectF32(particle + at);
}

} // namespace

// Expects ascending thresholds and o below count. With thresholds 10, 20 and 30, a depth of 25
// moves level 0 up to 2, and a depth of 5 then moves it back down to 0.
std::uint32_t MeshDistanceLevel(const std::uint8_t* t, std::uint32_t count, std::uint32_t o, float d) {
    while (o > 0 && d < Threshold(t, o - 1)) --o;
    // A NaN depth fails this test and keeps its level; the negated comparison in the loop alone
    // would carry it to the last one.
    if (d >= Threshold(t, o))
        while (o < count - 1 && !(d < Threshold(t, o))) ++o;
    return o;
}

CEffectMeshContainer* ElementMeshContainer(const std::uint8_t* element) {
    return ElementPointer<CEffectMeshContainer>(element, mk::kContainer);
}

void MeshSetMeshContainer(std::uint8_t* element, CEffectMeshContainer* meshes) {
    CEffectMeshContainer* old = ElementMeshContainer(element);
    // Taken first: handing the element its own container must not release it.
    if (meshes) AddRefLocked(meshes);
    if (old) ReleaseRefLocked(old);
    SetElementPointer(element, mk::kContainer, meshes);
}

void MeshCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera) {
    const std::uint32_t count = EffectU16(element + mk::kLevelCount);
    CEffectMeshContainer* meshes = ElementMeshContainer(element);
    if (count == 0 || meshes == nullptr) return;
    const std::uint8_t* thresholds = EffectLinkTarget(element + mk::kThresholds);
    const std::uint8_t* indices = EffectLinkTarget(element + mk::kMeshIndices);
    const std::uint32_t mode = EffectU16(element + mk::kMode);
    const Matrix44 vp = camera->m_depthViewProjection;
    const float far = camera->farDistance;
    float scale[3];
    for (int k = 0; k < 3; ++k) scale[k] = EffectF32(element + mk::kAxisScales + 4 * k);
    const bool freeOutside = (element[el::kLifeFlags] & el::kLifeFreeOutsideView) != 0;
    // Both carry over from one particle to the next.
    std::int32_t index = EffectI32(indices);
    std::uint32_t level = 0;
    for (SPoolBlock* block = ElementFirstBlock(element); block;) {
        SPoolBlock* nextBlock = block->next;
        SetElementPointer(element, el::kBlockCursor, block);
        for (std::uint8_t* particle = block->firstLive; particle;) {
            // Read before the body runs, since FreeParticle may take this particle out of the
            // list.
            std::uint8_t* following = ParticleLinks(particle)->next;
            // Per clip component, the farthest any corner lies from the centre: the absolute
            // projections of the three axes, each times its scaled half extent, added up. Axes are
            // directions, so the matrix's translation row is left out here and used for the
            // centre.
            float e[4] = {};
            for (int a = 0; a < 3; ++a) {
                const std::uint8_t* axis = particle + mk::kAxes + 16 * a;
                const float h = EffectF32(particle + mk::kHalfExtents + 4 * a) * scale[a];
                for (int r = 0; r < 4; ++r) {
                    const float d = EffectF32(axis) * vp.m[0][r] + EffectF32(axis + 4) * vp.m[1][r] +
                                    EffectF32(axis + 8) * vp.m[2][r];
                    e[r] += std::fabs(d) * h;
                }
            }
            float c[4];
            const std::uint8_t* centre = particle + mk::kCentre;
            for (int r = 0; r < 4; ++r)
                c[r] = EffectF32(centre) * vp.m[0][r] + EffectF32(centre + 4) * vp.m[1][r] +
                       EffectF32(centre + 8) * vp.m[2][r] + EffectF32(centre + 12) * vp.m[3][r];
            // The largest |w| a point of the box can have, which keeps the side tests
            // conservative. With W 10 and e[0] 2, a centre at x 11 still passes and one at 13
            // fails. A NaN centre fails too, and so counts as outside.
            const float W = std::fabs(c[3]) + e[3];
            const bool visible = c[2] + e[2] > -std::fabs(c[3] - e[3]) && W > c[2] - e[2] && -(e[0] + W) < c[0] &&
                                 c[0] < e[0] + W && -(e[1] + W) < c[1] && c[1] < e[1] + W;
            if (!visible) {
                if (freeOutside) FreeParticle(element, particle, block);
            } else if (ParticleLinks(particle)->state & kParticleStateDrawable) {
                std::uint32_t pick = level;
                bool picked = false;
                switch (mode) {
                case 0:
                    if (count > 1) {
                        // Storing the level lets the next particle start its search from here.
                        // With a single level nothing is picked, and index stays at the first
                        // entry.
                        pick = level = MeshDistanceLevel(thresholds, count, level, c[3] * far);
                        picked = true;
                    }
                    break;
                case 1: {
                    // A phase past the list keeps the previous mesh.
                    const std::uint32_t phase = EffectU32(particle + mk::kPhase);
                    if (phase < count) pick = phase, picked = true;
                    break;
                }
                // Modes 2 and 3 use attribute 3 as it is, 4 and 5 divide it by attribute 4; 3 and
                // 5 then add the particle's phase, read here as a float where mode 1 reads an
                // integer.
                default: {
                    const float p = (mode == 3 || mode == 5) ? EffectF32(particle + mk::kPhase) : 0.0f;
                    float time = Attribute(element, particle, 3);
                    if (mode >= 4) time = time / Attribute(element, particle, 4);
                    picked = TimeLevel(thresholds, count, time + p, &pick);
                    break;
                }
                }
                if (picked) index = EffectI32(indices + 4ull * pick);
                // Compared unsigned: a negative index selects nothing.
                const S_EFFECT_MESH_PART* selected =
                    static_cast<std::uint32_t>(index) < meshes->m_meshCount ? meshes->m_meshes + index : nullptr;
                // Null is stored too, so no mesh from an earlier cull stays behind.
                std::memcpy(particle + mk::kSelected, &selected, sizeof(selected));
                // The key is held just under 1: a W of 1.4 registers as 0.99998808.
                collector->Register(particle + 32, std::min(W, kMeshDepthKeyLimit));
            }
            particle = following;
        }
        block = nextBlock;
    }
}

} // namespace fzgl
