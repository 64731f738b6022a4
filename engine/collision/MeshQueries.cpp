#include "engine/collision/MeshQueries.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "engine/collision/BoxBox.h"
#include "engine/collision/BoxTriangle.h"
#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/InstanceTransform.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/HullSupport.h"
#include "engine/collision/MeshShapeKinds.h"
#include "engine/collision/MeshWalk.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/SphereQueries.h"
#include "engine/collision/TrianglePairs.h"
#include "engine/math/Math.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

namespace {

Vector4 MeshPointToWorld(const S_SHAPE_INSTANCE& mesh, const Vector4& local) {
    return TransformInstancePoint(mesh.matrix, local, 1.0f);
}

float MeshBoxGap(float loA, float hiA, float loB, float hiB) {
    const float g = loB > hiA ? loB - hiA : (loA > hiB ? loA - hiB : 0.0f);
    return g * g;
}

// Bounds are taken a little short (0.1 %), so that rounding in a triangle's answer
// never lets a pruned leaf hold a nearer one than the best found.
template <typename Shape>
float MeshClosestBound(const Shape& s, const S_AABB& node) {
    const S_AABB b = MeshShapeBox(s);
    return 0.999f * (MeshBoxGap(b.minimum.x, b.maximum.x, node.minimum.x, node.maximum.x) +
                     MeshBoxGap(b.minimum.y, b.maximum.y, node.minimum.y, node.maximum.y) +
                     MeshBoxGap(b.minimum.z, b.maximum.z, node.minimum.z, node.maximum.z));
}
float MeshClosestBound(const S_SPHERE& s, const S_AABB& node) {
    Vector4 p, q;
    if (!ClosestPointsSphereAabb(&p, &q, s, node)) return 0.0f;
    const Vector4 d = WithW(p - q, 0.0f);
    return Dot3V(d, d) * 0.999f;
}

bool MeshClosestTriangle(Vector4* p, Vector4* q, const S_SPHERE& s, const S_TRIANGLE& t) { return ClosestPointsSphereTriangle(p, q, s, t); }
bool MeshClosestTriangle(Vector4* p, Vector4* q, const S_CAPSULE& s, const S_TRIANGLE& t) { return ClosestPointsCapsuleTriangle(p, q, s, t); }
bool MeshClosestTriangle(Vector4* p, Vector4* q, const S_CYLINDER& s, const S_TRIANGLE& t) { return ClosestPointsCylinderTriangle(p, q, s, t); }
bool MeshClosestTriangle(Vector4* p, Vector4* q, const S_ORIENTED_BOX& s, const S_TRIANGLE& t) { return ClosestPointsBoxTriangle(p, q, s, t); }
bool MeshClosestTriangle(Vector4* p, Vector4* q, const S_SEGMENT& s, const S_TRIANGLE& t) { return ClosestPointsSegmentTriangle(p, q, s, t); }
bool MeshClosestTriangle(Vector4* p, Vector4* q, const S_TRIANGLE& s, const S_TRIANGLE& t) { return ClosestPointsTriangleTriangle(p, q, s, t); }
bool MeshClosestTriangle(Vector4* p, Vector4* q, const S_SHAPE_INSTANCE& s, const S_TRIANGLE& t) {
    return ClosestPointsConvexShape(p, q, s, t);
}

template <typename Shape>
bool OverlapShapeMeshOf(const Shape& world, const S_SHAPE_INSTANCE& instance) {
    const S_MESH_VIEW& mesh = MeshOf(instance);
    const Shape shape = MoveShapeBy(world, GetInstanceInverse(instance));
    // A triangle whose box misses the shape's, widened by COLLISION_EPSILON, cannot
    // overlap it: the exact test is spared without changing any answer.
    const S_AABB reach = MeshShapeReach(shape);
    return WalkMeshTree(
        mesh, instance.mirrored != 0, [&](const S_AABB& box) { return MeshOverlapBound(shape, box); },
        [&](const S_AABB& box) { return MeshLeafMayReach(mesh, box, reach); },
        [&](const S_TRIANGLE& t, uint32_t, const uint16_t*) {
            return MeshTriangleMayReach(t, reach) && MeshOverlapTriangle(shape, t);
        });
}

// The best of one subtree (or leaf): squared distance and the two points.
struct MeshClosestCandidate {
    float key;
    uint32_t node;  // 0 once visited (no node lies at offset 0: the header does)
    bool leaf;
    Vector4 onShape, onMesh;
};

template <typename Shape>
bool ScanMeshLeafClosest(const S_MESH_VIEW& mesh, const S_MESH_NODE& leaf, bool mirrored, const Shape& shape,
                         MeshClosestCandidate* out) {
    float best = FLT_MAX;
    Vector4 bestP{}, bestQ{};
    auto step = [&](const S_TRIANGLE& t, uint32_t, const uint16_t*) {
        Vector4 p, q;
        if (!MeshClosestTriangle(&p, &q, shape, t)) return true;
        const Vector4 d = WithW(p - q, 0.0f);
        const float dd = Dot3V(d, d);
        if (dd < best) {
            best = dd;
            bestP = p;
            bestQ = q;
        }
        return false;
    };
    if (ScanMeshLeaf(mesh, leaf, mirrored, step)) return false;
    out->key = best;
    out->onShape = bestP;
    out->onMesh = bestQ;
    return true;
}

// Stable insertion sort by key: equal keys keep their order.
void SortMeshCandidates(MeshClosestCandidate* c, uint32_t n) {
    for (uint32_t i = 1; i < n; ++i) {
        const MeshClosestCandidate x = c[i];
        uint32_t j = i;
        while (j > 0 && c[j - 1].key > x.key) {
            c[j] = c[j - 1];
            --j;
        }
        c[j] = x;
    }
}

template <typename Shape>
bool TraverseMeshClosest(const S_MESH_VIEW& mesh, uint32_t offset, const S_MESH_NODE& node, bool mirrored,
                         const Shape& shape, MeshClosestCandidate* out) {
    MeshClosestCandidate c[kMeshMaxChildren];
    const uint32_t first = offset + node.firstChild * kMeshNodeSize;
    uint32_t n = node.childCount;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t at = first + i * kMeshNodeSize;
        const S_MESH_NODE child = ReadMeshNode(mesh, at);
        c[i].node = at;
        c[i].leaf = child.childCount == 0;
        c[i].key = MeshClosestBound(shape, child.box);
    }
    SortMeshCandidates(c, n);
    while (n > 0 && c[0].node != 0) {
        const S_MESH_NODE child = ReadMeshNode(mesh, c[0].node);
        const bool ok = c[0].leaf ? ScanMeshLeafClosest(mesh, child, mirrored, shape, &c[0])
                                  : TraverseMeshClosest(mesh, c[0].node, child, mirrored, shape, &c[0]);
        if (!ok) return false;
        c[0].node = 0;
        uint32_t keep = 1;
        while (keep < n && c[keep].key <= c[0].key) ++keep;
        n = keep;
        SortMeshCandidates(c, n);
    }
    out->key = c[0].key;
    out->onShape = c[0].onShape;
    out->onMesh = c[0].onMesh;
    return true;
}

template <typename Shape>
bool ClosestPointsShapeMeshOf(Vector4* pointShape, Vector4* pointMesh, const Shape& world,
                              const S_SHAPE_INSTANCE& instance) {
    const S_MESH_VIEW& mesh = MeshOf(instance);
    const bool mirrored = instance.mirrored != 0;
    const Shape shape = MoveShapeBy(world, GetInstanceInverse(instance));
    const S_MESH_NODE root = ReadMeshNode(mesh, mesh.root);
    MeshClosestCandidate best{FLT_MAX, 0, false, {}, {}};
    const bool apart = root.childCount == 0 ? ScanMeshLeafClosest(mesh, root, mirrored, shape, &best)
                                            : TraverseMeshClosest(mesh, mesh.root, root, mirrored, shape, &best);
    if (!apart) return false;
    *pointShape = MeshPointToWorld(instance, best.onShape);
    *pointMesh = MeshPointToWorld(instance, best.onMesh);
    return true;
}

// The best score of the leaf reached by always taking the child of highest bound.
template <typename Bound>
float DiveForMeshSupport(const S_MESH_VIEW& mesh, const Vector4& d, Bound& bound) {
    uint32_t at = mesh.root;
    S_MESH_NODE node = ReadMeshNode(mesh, at);
    while (node.childCount != 0) {
        const uint32_t first = at + node.firstChild * kMeshNodeSize;
        uint32_t bestAt = first;
        float bestBound = -FLT_MAX;
        for (uint32_t c = 0; c < node.childCount; ++c) {
            const uint32_t childAt = first + c * kMeshNodeSize;
            const float b = bound(ReadMeshNode(mesh, childAt).box);
            if (b > bestBound) {
                bestBound = b;
                bestAt = childAt;
            }
        }
        at = bestAt;
        node = ReadMeshNode(mesh, at);
    }
    float score = -FLT_MAX;
    for (uint32_t i = 0; i < node.triangleCount; ++i) {
        uint16_t idx[3];
        ReadMeshTriangleIndices(mesh, node.firstTriangle + i, idx);
        for (uint16_t v : idx) score = std::fmax(score, Dot3V(ReadMeshVertex(mesh, v), d));
    }
    return score;
}

// The node test of the mesh rays. The general slab test treats a direction within
// COLLISION_EPSILON of a slab as parallel to it, which over a long ray loses boxes the
// ray does cross (a ray drifting 1 mm per metre across a grid line of a terrain missed
// the cell it hit); node culling must never lose a triangle, so this one divides by
// every non-zero component and widens the box by COLLISION_EPSILON.
class MeshRaySlabs {
public:
    explicit MeshRaySlabs(const S_RAY& ray) : m_origin(ray.origin) {
        const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
        for (int k = 0; k < 3; ++k) m_inverse[k] = d[k] != 0.0f ? 1.0f / d[k] : 0.0f;
    }
    // Entry distance (0 from inside) when the ray meets the widened box.
    bool Meets(const S_AABB& box, float* entry) const {
        const float o[3] = {m_origin.x, m_origin.y, m_origin.z};
        const float lo[3] = {box.minimum.x - COLLISION_EPSILON, box.minimum.y - COLLISION_EPSILON,
                             box.minimum.z - COLLISION_EPSILON};
        const float hi[3] = {box.maximum.x + COLLISION_EPSILON, box.maximum.y + COLLISION_EPSILON,
                             box.maximum.z + COLLISION_EPSILON};
        float tNear = 0.0f, tFar = FLT_MAX;
        for (int k = 0; k < 3; ++k) {
            if (m_inverse[k] == 0.0f) {
                if (o[k] < lo[k] || o[k] > hi[k]) return false;
                continue;
            }
            float t1 = (lo[k] - o[k]) * m_inverse[k], t2 = (hi[k] - o[k]) * m_inverse[k];
            if (t1 > t2) std::swap(t1, t2);
            // fmax and fmin as comparisons (a NaN side keeps the other, as they do), so
            // that no library call sits in the innermost loop.
            tNear = t1 > tNear ? t1 : tNear;
            tFar = t2 < tFar ? t2 : tFar;
            if (!(tNear <= tFar)) return false;
        }
        *entry = tNear;
        return true;
    }

private:
    Vector4 m_origin;
    float m_inverse[3];
};

struct MeshRayBest {
    bool hit = false;
    float best = FLT_MAX;
    Vector4 point{}, normal{};
    uint32_t leaf = 0, slot = 0;  // where the best lies, for ties
};

// 1 when leaf a's triangle comes first in the walk order of the mesh descent, 2 when
// leaf b's does, 0 when neither lies below this node (leaves are scanned before the
// inner children are descended, each in slot order).
template <typename Meets>
int MeshLeafFirstBelow(const S_MESH_VIEW& mesh, uint32_t offset, const S_MESH_NODE& node, uint32_t a, uint32_t b,
                       Meets& meets) {
    const uint32_t first = offset + node.firstChild * kMeshNodeSize;
    uint32_t noted[kMeshMaxChildren];
    uint32_t count = 0;
    for (uint32_t c = 0; c < node.childCount; ++c) {
        const uint32_t at = first + c * kMeshNodeSize;
        const S_MESH_NODE child = ReadMeshNode(mesh, at);
        if (child.childCount != 0) {
            if (meets(child.box)) noted[count++] = at;
        } else if (at == a || at == b) {
            return at == a ? 1 : 2;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (const int r = MeshLeafFirstBelow(mesh, noted[i], ReadMeshNode(mesh, noted[i]), a, b, meets)) return r;
    }
    return 0;
}

// The closest hit, nearest boxes first: a box entered farther than the best hit so far
// cannot hold a nearer one (a small margin covers the rounding of the two distances).
// The answer is the one of the plain walk in its own order: a hit at exactly the best
// distance replaces it only when it comes first in that order, so equal distances still
// go to the first triangle the plain walk meets.
class MeshRayClosestSearch {
public:
    // reachSquared: no hit or box farther (squared, mesh space) is looked at; infinity
    // for none.
    MeshRayClosestSearch(const S_MESH_VIEW& mesh, bool mirrored, const S_RAY& local, bool cull, float reachSquared)
        : m_mesh(mesh), m_mirrored(mirrored), m_ray(local), m_cull(cull), m_slabs(local), m_limit(reachSquared),
          m_reach(reachSquared) {}

    void Run(MeshRayBest* best) {
        m_best = best;
        const S_MESH_NODE root = ReadMeshNode(m_mesh, m_mesh.root);
        float entry;
        if (!m_slabs.Meets(root.box, &entry)) return;
        if (root.childCount == 0) {
            ScanLeaf(m_mesh.root, root);
            return;
        }
        if (Beyond(entry)) return;
        uint32_t depth = 0;
        m_pending[depth++] = {m_mesh.root, entry};
        while (depth > 0) {
            const Pending p = m_pending[--depth];
            if (Beyond(p.entry)) continue;
            // The box was tested when the node was pushed: only its links are read now.
            const S_MESH_NODE node = ReadMeshNodeLinks(m_mesh, p.node);
            if (node.childCount == 0) {
                ScanLeaf(p.node, node);
                continue;
            }
            // Children are pushed farthest first, so the nearest is taken next.
            const uint32_t first = p.node + node.firstChild * kMeshNodeSize;
            Pending met[kMeshMaxChildren];
            uint32_t n = 0;
            for (uint32_t c = 0; c < node.childCount; ++c) {
                const uint32_t at = first + c * kMeshNodeSize;
                float t;
                if (!m_slabs.Meets(ReadMeshNodeBox(m_mesh, at), &t) || Beyond(t)) continue;
                uint32_t j = n++;
                while (j > 0 && met[j - 1].entry < t) {
                    met[j] = met[j - 1];
                    --j;
                }
                met[j] = {at, t};
                // The child's own children (or triangles) are read when it is taken: ask
                // for their first bytes now, while its siblings are still tested.
                const S_MESH_NODE links = ReadMeshNodeLinks(m_mesh, at);
                if (links.childCount != 0) {
                    const uint8_t* children = m_mesh.image + at + links.firstChild * kMeshNodeSize;
                    for (uint32_t b = 0; b < links.childCount * kMeshNodeSize; b += 64) __builtin_prefetch(children + b);
                } else {
                    __builtin_prefetch(m_mesh.image + m_mesh.indexOffset + 6u * links.firstTriangle);
                }
            }
            for (uint32_t i = 0; i < n; ++i) m_pending[depth++] = met[i];
        }
    }

private:
    struct Pending {
        uint32_t node;
        float entry;
    };

    // A box entered farther than the reach cannot hold a hit the search keeps.
    bool Beyond(float entry) const { return entry * entry > m_reach; }

    void ScanLeaf(uint32_t offset, const S_MESH_NODE& leaf) {
        for (uint32_t i = 0; i < leaf.triangleCount; ++i) {
            // The plane is read only when culling or for a new best: the hit test needs
            // the corners alone, and the planes are another array to miss in the cache.
            const uint32_t index = leaf.firstTriangle + i;
            S_TRIANGLE t;
            GetMeshTriangleCorners(m_mesh, index, m_mirrored, &t);
            if (m_cull) {
                SetMeshTrianglePlane(m_mesh, index, m_mirrored, &t);
                if (Dot3V(t.plane.nd, m_ray.direction) > 0.0f) continue;
            }
            Vector4 hit;
            if (!IntersectRayTriangle(&hit, t, m_ray)) continue;
            const Vector4 d = WithW(hit - m_ray.origin, 0.0f);
            const float dd = Dot3V(d, d);
            if (dd > m_limit || dd > m_best->best || (dd == m_best->best && !ComesFirst(offset, i))) continue;
            if (!m_cull) SetMeshTrianglePlane(m_mesh, index, m_mirrored, &t);
            m_best->best = dd;
            m_best->hit = true;
            m_best->point = hit;
            m_best->normal = t.plane.nd;
            m_best->leaf = offset;
            m_best->slot = i;
            m_reach = std::fmin(m_limit, dd * 1.0001f + 1e-6f);
        }
    }

    // Whether slot `slot` of the leaf at `offset` comes before the best in walk order.
    bool ComesFirst(uint32_t offset, uint32_t slot) const {
        if (!m_best->hit) return true;
        if (offset == m_best->leaf) return slot < m_best->slot;
        auto meets = [this](const S_AABB& box) {
            float entry;
            return m_slabs.Meets(box, &entry);
        };
        return MeshLeafFirstBelow(m_mesh, m_mesh.root, ReadMeshNode(m_mesh, m_mesh.root), offset, m_best->leaf, meets) ==
               1;
    }

    const S_MESH_VIEW& m_mesh;
    bool m_mirrored;
    S_RAY m_ray;
    bool m_cull;
    MeshRaySlabs m_slabs;
    float m_limit;  // the caller's bound, squared
    float m_reach;  // the bound or, once there is a best, a hair past it
    MeshRayBest* m_best = nullptr;
    // Each level leaves at most seven siblings waiting beside the node it descends.
    Pending m_pending[kMeshMaxDepth * kMeshMaxChildren];
};

}  // namespace

bool OverlapShapeMesh(const S_SPHERE& s, const S_SHAPE_INSTANCE& m) { return OverlapShapeMeshOf(s, m); }
bool OverlapShapeMesh(const S_CAPSULE& s, const S_SHAPE_INSTANCE& m) { return OverlapShapeMeshOf(s, m); }
bool OverlapShapeMesh(const S_CYLINDER& s, const S_SHAPE_INSTANCE& m) { return OverlapShapeMeshOf(s, m); }
bool OverlapShapeMesh(const S_ORIENTED_BOX& s, const S_SHAPE_INSTANCE& m) { return OverlapShapeMeshOf(s, m); }
bool OverlapShapeMesh(const S_AABB& s, const S_SHAPE_INSTANCE& m) {
    S_ORIENTED_BOX box;
    AabbToOrientedBox(&box, s);
    return OverlapShapeMeshOf(box, m);
}
bool OverlapShapeMesh(const S_SEGMENT& s, const S_SHAPE_INSTANCE& m) { return OverlapShapeMeshOf(s, m); }
bool OverlapShapeMesh(const S_TRIANGLE& s, const S_SHAPE_INSTANCE& m) { return OverlapShapeMeshOf(s, m); }
bool OverlapMeshShape(const S_SHAPE_INSTANCE& m, const S_TRIANGLE& s) { return OverlapShapeMeshOf(s, m); }
bool OverlapConvexMesh(const S_SHAPE_INSTANCE& hull, const S_SHAPE_INSTANCE& m) { return OverlapShapeMeshOf(hull, m); }

bool ClosestPointsShapeMesh(Vector4* a, Vector4* b, const S_SPHERE& s, const S_SHAPE_INSTANCE& m) {
    return ClosestPointsShapeMeshOf(a, b, s, m);
}
bool ClosestPointsShapeMesh(Vector4* a, Vector4* b, const S_CAPSULE& s, const S_SHAPE_INSTANCE& m) {
    return ClosestPointsShapeMeshOf(a, b, s, m);
}
bool ClosestPointsShapeMesh(Vector4* a, Vector4* b, const S_CYLINDER& s, const S_SHAPE_INSTANCE& m) {
    return ClosestPointsShapeMeshOf(a, b, s, m);
}
bool ClosestPointsShapeMesh(Vector4* a, Vector4* b, const S_ORIENTED_BOX& s, const S_SHAPE_INSTANCE& m) {
    return ClosestPointsShapeMeshOf(a, b, s, m);
}
bool ClosestPointsShapeMesh(Vector4* a, Vector4* b, const S_SEGMENT& s, const S_SHAPE_INSTANCE& m) {
    return ClosestPointsShapeMeshOf(a, b, s, m);
}
bool ClosestPointsShapeMesh(Vector4* a, Vector4* b, const S_TRIANGLE& s, const S_SHAPE_INSTANCE& m) {
    return ClosestPointsShapeMeshOf(a, b, s, m);
}
bool ClosestPointsConvexMesh(Vector4* pointHull, Vector4* pointMesh, const S_SHAPE_INSTANCE& hull,
                             const S_SHAPE_INSTANCE& m) {
    return ClosestPointsShapeMeshOf(pointHull, pointMesh, hull, m);
}
bool ClosestPointsMeshShape(Vector4* pointMesh, Vector4* pointShape, const S_SHAPE_INSTANCE& m, const S_TRIANGLE& s) {
    return ClosestPointsShapeMeshOf(pointShape, pointMesh, s, m);
}

bool CastRayTriangleMesh(Vector4* point, Vector4* normal, const S_SHAPE_INSTANCE& instance, const S_RAY& ray,
                         const S_RAY_QUERY_OPTIONS* options) {
    const S_MESH_VIEW& mesh = MeshOf(instance);
    const Matrix44 inverse = GetInstanceInverse(instance);
    S_RAY local = ray;
    TransformRay(&local, inverse);
    const bool cull = options != nullptr && options->cullBackFaces != 0;
    const float bound = options != nullptr ? options->maximumLength : 0.0f;
    // The bound in mesh space (the placement may scale), taken a hair long so that the
    // rounding of the two spaces never drops a hit the world test below keeps.
    float reach = INFINITY;
    if (bound > 0.0f) {
        const Vector4 end = TransformInstancePoint(inverse, ray.origin + ray.direction * bound, 0.0f);
        const Vector4 span = WithW(end - local.origin, 0.0f);
        reach = Dot3V(span, span) * 1.0001f + 1e-6f;
    }
    MeshRayBest best;
    MeshRayClosestSearch search(mesh, instance.mirrored != 0, local, cull, reach);
    search.Run(&best);
    if (!best.hit) return false;
    const Vector4 hit = MeshPointToWorld(instance, best.point);
    if (bound > 0.0f) {
        const Vector4 d = WithW(hit - ray.origin, 0.0f);
        if (Dot3V(d, d) > bound * bound) return false;
    }
    *point = hit;
    Vector4 n = WithW(best.normal, 0.0f), wn;
    Vector4Transform(&wn, &instance.matrix, &n);
    const float len = std::sqrt(Dot3V(wn, wn));
    *normal = len > 0.0f ? WithW(wn * (1.0f / len), 0.0f) : WithW(wn, 0.0f);
    return true;
}

bool RayHitsTriangleMesh(const S_SHAPE_INSTANCE& instance, const S_RAY& ray, const S_RAY_QUERY_OPTIONS* options) {
    const S_MESH_VIEW& mesh = MeshOf(instance);
    S_RAY local = ray;
    TransformRay(&local, GetInstanceInverse(instance));
    const bool cull = options != nullptr && options->cullBackFaces != 0;
    const MeshRaySlabs slabs(local);
    auto meets = [&](const S_AABB& box) {
        float entry;
        return slabs.Meets(box, &entry);
    };
    return WalkMeshTree(mesh, instance.mirrored != 0, meets, meets, [&](const S_TRIANGLE& t, uint32_t, const uint16_t*) {
        if (cull && Dot3V(t.plane.nd, local.direction) > 0.0f) return false;
        Vector4 hit;
        return IntersectRayTriangle(&hit, t, local);
    });
}

void TriangleMeshSupport(const S_SHAPE_INSTANCE& instance, Vector4* point, S_TRIANGLE* triangle,
                         const Vector4& direction) {
    const S_MESH_VIEW& mesh = MeshOf(instance);
    Vector4 d = WithW(DirectionToMeshLocal(instance, direction), 0.0f);
    const float len = std::sqrt(Dot3V(d, d));
    if (len > 0.0f) d = d * (1.0f / len);
    float best = -FLT_MAX;
    Vector4 bestPoint{};
    S_TRIANGLE bestTriangle{};
    auto boxBound = [&](const S_AABB& box) {
        return (d.x > 0.0f ? box.maximum.x : box.minimum.x) * d.x + (d.y > 0.0f ? box.maximum.y : box.minimum.y) * d.y +
               (d.z > 0.0f ? box.maximum.z : box.minimum.z) * d.z;
    };
    // A first dive along the most promising children finds a vertex whose score every
    // node must reach to be entered; the walk itself then keeps its order, so the first
    // vertex met of equal scores wins as in a full scan.
    const float floor = DiveForMeshSupport(mesh, d, boxBound);
    // A node can hold nothing better than the best corner of its box; an equal bound is
    // still entered.
    auto mayHold = [&](const S_AABB& box) {
        const float bound = boxBound(box);
        return !(bound < best) && !(bound < floor);
    };
    WalkMeshTree(mesh, instance.mirrored != 0, mayHold, MeshWalkAlways,
                 [&](const S_TRIANGLE& t, uint32_t, const uint16_t*) {
                     for (const Vector4& v : t.vertex) {
                         const float s = Dot3V(v, d);
                         if (s > best) {
                             best = s;
                             bestPoint = v;
                             bestTriangle = t;
                         }
                     }
                     return false;
                 });
    *point = WithW(MeshPointToWorld(instance, bestPoint), 0.0f);
    if (triangle != nullptr) *triangle = bestTriangle;
}

void TriangleMeshSupportPoint(const S_SHAPE_INSTANCE& mesh, Vector4* point, const Vector4& direction) {
    TriangleMeshSupport(mesh, point, nullptr, direction);
}

}  // namespace fzgl
