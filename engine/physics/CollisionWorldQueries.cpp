#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeRecords.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/CollisionBroadPhase.h"
#include "engine/physics/CollisionQueryRecords.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/PairDispatch.h"

namespace fzgl {

namespace {

constexpr float kQueryHuge = 3.4028235e38f;
constexpr float kQueryTolerance = 0.0011920929f;
constexpr uint64_t kQueryScratchWords = kBroadPhaseMaxObjects / 32;

// Queries without scratch of their own never share the broad phase's candidate bitsets:
// every thread has a pair of its own, large enough for the largest world.
thread_local uint32_t t_queryBitsX[kQueryScratchWords];
thread_local uint32_t t_queryBitsY[kQueryScratchWords];

struct QueryBitsets {
    S_BP_BITSET x, y;
};

QueryBitsets QueryCandidateSets(void* scratch, uint64_t count) {
    QueryBitsets sets{};
    if (scratch == nullptr) {
        sets.x.words = t_queryBitsX;
        sets.y.words = t_queryBitsY;
        return sets;
    }
    const uint64_t first = ((count + 31) / 32 * 4 + 15) / 16 * 16;
    sets.x.words = static_cast<uint32_t*>(scratch);
    sets.y.words = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(scratch) + first);
    return sets;
}

bool QueryPasses(CCollisionShape* object, uint64_t mask, uint32_t maskMode, ICollisionObjectVisitor* filter) {
    if (mask != 0) {
        const bool shares = (object->m_categoryBits & mask) != 0;
        if (shares != (maskMode != 0)) return false;
    }
    return filter == nullptr || filter->Visit(object);
}

// Parameters of the line start + t direction where it is inside the box; false when the
// line misses it.
bool QueryClipToGrid(const float* gridMax, const float* gridMin, const Vector4& start, const Vector4& direction,
                     float* enter, float* exit) {
    const float s[3] = {start.x, start.y, start.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    float t0 = -kQueryHuge, t1 = kQueryHuge;
    for (int a = 0; a < 3; ++a) {
        if (d[a] == 0.0f) {
            if (s[a] < gridMin[a] || s[a] > gridMax[a]) return false;
            continue;
        }
        float near = (gridMin[a] - s[a]) / d[a], far = (gridMax[a] - s[a]) / d[a];
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
    }
    *enter = t0;
    *exit = t1;
    return t0 <= t1 && t1 >= 0.0f;
}

bool QueryStartInGrid(const float* gridMax, const float* gridMin, const Vector4& start) {
    const float s[3] = {start.x, start.y, start.z};
    for (int a = 0; a < 3; ++a) {
        if (!(s[a] >= gridMin[a] - kQueryTolerance && s[a] <= gridMax[a] + kQueryTolerance)) return false;
    }
    return true;
}

// Calls visit(index) for each candidate in index order whose box slot strictly overlaps
// the box, until visit answers false.
template <typename Visit>
void QueryEachCandidate(const CCollisionBroadPhase& bp, const S_BP_BITSET& candidates, uint64_t count,
                        const S_BP_BOX& box, Visit visit) {
    const uint64_t words = (count + 31) / 32;
    for (uint64_t w = 0; w < words; ++w) {
        uint32_t bits = candidates.words[w];
        while (bits != 0) {
            const uint64_t index = w * 32 + uint64_t(__builtin_ctz(bits));
            bits &= bits - 1;
            const S_BP_BOX* slot = bp.GetBox(index);
            if (slot != nullptr && BoxSlotsOverlap(*slot, box) && !visit(index)) return;
        }
    }
}

bool QueryFinite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

CCollisionShape* CCollisionWorld::RayCast(S_COLLISION_RAY_QUERY* query) {
    const CCollisionBroadPhase& bp = *m_broadPhase;
    const Vector4 dir = query->direction;
    const float length = query->length;
    if (!QueryFinite(query->start) || !QueryFinite(dir) || !(length > 0.0f) || !std::isfinite(length)) return nullptr;
    float enter = 0, exit = 0;
    if (!QueryClipToGrid(bp.m_gridMax, bp.m_gridMin, query->start, dir, &enter, &exit)) return nullptr;

    // The march starts at the ray's start inside the grid, else one unit before the entry
    // point, but never before the start: every step and every hit ends at the ray's end.
    float offset = 0.0f;
    if (!QueryStartInGrid(bp.m_gridMax, bp.m_gridMin, query->start)) offset = std::max(enter - 1.0f, 0.0f);
    if (offset > length) return nullptr;
    const float reach = length - offset;  // from the march start to the ray's end
    const float march = std::min(reach, exit - offset);
    if (!(march > 0.0f)) return nullptr;
    const Vector4 origin = WithW(query->start + dir * offset, 0.0f);

    // A slab width of zero would step for ever and one not finite never moves: such a
    // grid is crossed in one step.
    float step = bp.m_slabWidthA;
    uint64_t steps = 0;
    if (std::isfinite(step) && step > 0.0f) {
        const float count = std::ceil(march / step);
        steps = count < 1.0f ? 1 : uint64_t(count);
    } else {
        step = march;
        steps = 1;
    }

    const uint64_t count = std::min<uint64_t>(m_count, bp.m_slabBitsA[0].count);
    QueryBitsets sets = QueryCandidateSets(query->scratch, count);
    const S_RAY ray{origin, WithW(dir, 0.0f)};
    // The shapes look no farther than the ray reaches (a little beyond, for rounding):
    // a hit past its end is refused below anyway, and an unbounded cast of a ray that
    // runs along a heightfield marches the whole field. The bound is in the ray's own
    // parameter, so a short direction widens it to the same distance.
    const float dirLength = std::sqrt(Dot3V(dir, dir));
    const float bound = dirLength > 0.0f && std::isfinite(dirLength) ? reach / std::min(dirLength, 1.0f) : 0.0f;
    const S_RAY_QUERY_OPTIONS options{uint8_t(query->rayOptions), std::isfinite(bound) ? bound * 1.0001f + 0.01f : 0.0f};
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {dir.x, dir.y, dir.z};
    for (uint64_t i = 0; i < steps; ++i) {
        const float near = float(i) * step, far = float(i + 1) * step;
        S_BP_BOX piece{};
        for (int a = 0; a < 3; ++a) {
            const float p0 = o[a] + near * d[a], p1 = o[a] + far * d[a];
            piece.max[a] = std::max(p0, p1);
            piece.min[a] = std::min(p0, p1);
            if (p0 == p1) piece.max[a] = p0 + 0.001f * step;
        }
        const S_BP_RECT rect{piece.min[bp.m_axisA], piece.max[bp.m_axisA], piece.min[bp.m_axisB],
                             piece.max[bp.m_axisB]};
        bp.CollectCandidates(rect, &sets.x, &sets.y);
        const float limit = std::min(far, reach);
        float best = limit * limit;
        CCollisionShape* hit = nullptr;
        Vector4 hitPoint{}, hitNormal{};
        QueryEachCandidate(bp, sets.x, count, piece, [&](uint64_t index) {
            CCollisionShape* object = m_objects[index];
            if (!QueryPasses(object, query->mask, query->maskMode, query->filter)) return true;
            Vector4 point{}, normal{};
            if (!object->RayCast(&point, &normal, ray, &options)) return true;
            const Vector4 to = point - origin;
            const float distance = Dot3V(to, to);
            // Strictly nearer: at equal distance the lower index stays.
            if (distance < best) {
                best = distance;
                hit = object;
                hitPoint = WithW(point, 0.0f);
                hitNormal = WithW(normal, 0.0f);
            }
            return true;
        });
        if (hit != nullptr) {
            query->hitPoint = hitPoint;
            query->hitNormal = hitNormal;
            query->hitObject = hit;
            return hit;
        }
    }
    return nullptr;
}

CCollisionShape* CCollisionWorld::RayCast(Vector4* hitPoint, Vector4* hitNormal, const S_RAY& ray, float length) {
    S_COLLISION_RAY_QUERY query;
    std::memset(&query, 0, sizeof(query));
    query.start = ray.origin;
    query.direction = ray.direction;
    query.length = length;
    query.maskMode = 1;
    CCollisionShape* hit = RayCast(&query);
    if (hit != nullptr) {
        *hitPoint = query.hitPoint;
        *hitNormal = query.hitNormal;
    }
    return hit;
}

float CCollisionWorld::HeightAt(float x, float z, uint64_t mask, float bottom, float top, void* scratch) {
    if (!(top - bottom > 0.0f)) return kQueryHuge;
    S_COLLISION_RAY_QUERY query;
    std::memset(&query, 0, sizeof(query));
    query.start = Vector4{x, top, z, 0.0f};
    query.direction = Vector4{0.0f, -1.0f, 0.0f, 0.0f};
    query.length = top - bottom;
    query.mask = mask;
    query.maskMode = 0;
    query.scratch = scratch;
    return RayCast(&query) != nullptr ? query.hitPoint.y : kQueryHuge;
}

float CCollisionWorld::HeightAt(const S_COLLISION_HEIGHT_QUERY* query) {
    return HeightAt(query->x, query->z, query->mask, query->bottom, query->top, query->scratch);
}

uint64_t CCollisionWorld::OverlapShape(S_COLLISION_OVERLAP_QUERY* query) {
    if (query->shape == nullptr || query->results == nullptr) return 0;
    const CCollisionBroadPhase& bp = *m_broadPhase;
    S_AABB box;
    query->shape->GetAabb(&box);
    S_BP_BOX slot{};
    if (!BoxSlotFromBox(&slot, box)) return 0;
    S_BP_BOX grid{};
    for (int a = 0; a < 3; ++a) grid.max[a] = bp.m_gridMax[a], grid.min[a] = bp.m_gridMin[a];
    for (int a = 0; a < 3; ++a) {
        if (slot.min[a] > grid.max[a] || grid.min[a] > slot.max[a]) return 0;
    }
    const uint64_t count = std::min<uint64_t>(m_count, bp.m_slabBitsA[0].count);
    QueryBitsets sets = QueryCandidateSets(query->scratch, count);
    const S_BP_RECT rect{slot.min[bp.m_axisA], slot.max[bp.m_axisA], slot.min[bp.m_axisB], slot.max[bp.m_axisB]};
    bp.CollectCandidates(rect, &sets.x, &sets.y);
    uint64_t found = 0;
    QueryEachCandidate(bp, sets.x, count, slot, [&](uint64_t index) {
        CCollisionShape* object = m_objects[index];
        if (QueryPasses(object, query->mask, query->maskMode, query->filter) && found < query->capacity &&
            OverlapObjects(object, query->shape)) {
            query->results[found++] = object;
        }
        return found < query->capacity;
    });
    return found;
}

uint64_t CCollisionWorld::OverlapShape(CCollisionShape* shape, uint64_t capacity, CCollisionShape** results) {
    S_COLLISION_OVERLAP_QUERY query{shape, capacity, results, nullptr, 0, 1, nullptr};
    return OverlapShape(&query);
}

}  // namespace fzgl
