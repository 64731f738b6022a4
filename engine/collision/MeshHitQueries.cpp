/*
 * Answers queries against a placed mesh by moving the query into mesh space, walking the tree
 * there and carrying the results back to the world. The shape queries share one template that
 * gathers hits in a local list, and only the hits that fit the caller's array are transformed.
 * Bounds and centre come from the root node's box alone, and orientation from the instance matrix.
 */
#include "engine/collision/MeshHitQueries.h"

#include "engine/collision/Geometry.h"
#include "engine/collision/InstanceTransform.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/MeshShapeKinds.h"
#include "engine/collision/MeshTrianglePenetration.h"
#include "engine/collision/MeshWalk.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

namespace {

// Inner nodes are entered by box; every leaf met is scanned whole and each triangle
// decides by the exact test, so the list is the one a loop over the reached triangles
// would give.
template <typename Shape>
int CollideMeshOf(const S_SHAPE_INSTANCE& mesh, S_MESH_HIT* out, const Shape& world, uint64_t capacity) {
    // Moving the shape once is cheaper than moving each triangle met, and it lets the stored node
    // boxes be tested as they are.
    const Shape shape = MoveShapeBy(world, GetInstanceInverse(mesh));
    const S_AABB box = MeshShapeBox(shape);
    S_MESH_HIT_LIST list;
    list.count = 0;
    WalkMeshTree(
        MeshOf(mesh), mesh.mirrored != 0, [&](const S_AABB& node) { return MeshAabbsOverlap(box, node); },
        MeshWalkAlways, [&](const S_TRIANGLE& t, uint32_t, const uint16_t*) {
            Vector4 p, q;
            // Returning false even after a hit keeps the walk going; true would end it at the
            // first penetrated triangle.
            if (PenetrateMeshTriangle(shape, t, &p, &q)) AppendTriangleContact(&list, t, p, q);
            return false;
        });
    return CopyMeshHitsToWorld(mesh, list, out, capacity);
}

}  // namespace

int CopyMeshHitsToWorld(const S_SHAPE_INSTANCE& mesh, const S_MESH_HIT_LIST& hits, S_MESH_HIT* out,
                        uint64_t capacity) {
    // The comparison is made in 64 bits, and capacity is narrowed only when it is the smaller
    // value, so a huge capacity cannot wrap to a small one. Capacity 10 with 3 hits copies 3;
    // capacity 0 leaves out untouched.
    const uint32_t n = capacity < hits.count ? uint32_t(capacity) : hits.count;
    for (uint32_t i = 0; i < n; ++i) {
        const S_MESH_HIT& h = hits.hits[i];
        S_MESH_HIT& o = out[i];
        for (int k = 0; k < 3; ++k) o.triangle.vertex[k] = TransformInstancePoint(mesh.matrix, h.triangle.vertex[k], 0.0f);
        // Needs the three moved vertices in place: the mesh-space plane would not fit them once
        // the instance is turned, shifted or scaled.
        UpdateTrianglePlane(&o.triangle);
        o.pointShape = TransformInstancePoint(mesh.matrix, h.pointShape, 0.0f);
        o.pointTriangle = TransformInstancePoint(mesh.matrix, h.pointTriangle, 0.0f);
    }
    return int(n);
}

// A world box turned into mesh space stops being axis-aligned: it is carried as the
// oriented box it is, so a turned mesh still sees the whole box.
int CollideMeshAabb(const S_SHAPE_INSTANCE& mesh, S_MESH_HIT* out, const S_AABB& shape, uint64_t capacity) {
    S_ORIENTED_BOX box;
    AabbToOrientedBox(&box, shape);
    return CollideMeshOf(mesh, out, box, capacity);
}
#define OVT_MESH_HIT_QUERY(Kind, Record)                                                                     \
    int CollideMesh##Kind(const S_SHAPE_INSTANCE& mesh, S_MESH_HIT* out, const Record& shape, uint64_t capacity) { \
        return CollideMeshOf(mesh, out, shape, capacity);                                                       \
    }
// Declarations and definitions expand from the same list, so a kind added there gets both, but it
// also needs overloads of the helpers that CollideMeshOf calls.
OVT_MESH_HIT_KINDS(OVT_MESH_HIT_QUERY)
#undef OVT_MESH_HIT_QUERY

bool IsPointInFrontOfMeshLeaf(const S_SHAPE_INSTANCE& mesh, const S_MESH_NODE& leaf, const Vector4& p) {
    // A point exactly on a plane does not count as in front: for normal (0, 1, 0) and w -2, y = 2
    // gives 0 and fails, while y = 3 gives 1 and passes.
    auto inFront = [&](const S_TRIANGLE& t, uint32_t, const uint16_t*) { return Dot3V(t.plane.nd, p) + t.plane.nd.w > 0.0f; };
    return ScanMeshLeaf(MeshOf(mesh), leaf, mesh.mirrored != 0, inFront);
}

bool IsPointInsideTriangleMesh(const S_SHAPE_INSTANCE& instance, const Vector4& point) {
    const S_MESH_VIEW& mesh = MeshOf(instance);
    const Vector4 p = TransformInstancePoint(GetInstanceInverse(instance), point, 1.0f);
    const S_MESH_NODE root = ReadMeshNode(mesh, mesh.root);
    // Spares the walk for points outside the whole mesh. A root that is itself a leaf is not
    // tested here and goes on to the walk.
    if (root.childCount != 0 && !IsPointInAabb(root.box, p)) return false;
    return WalkMeshTreeForPoint(mesh, p, [&](const S_MESH_NODE& leaf) {
        return IsPointInFrontOfMeshLeaf(instance, leaf, p);
    });
}

void GetTriangleMeshAabb(const S_SHAPE_INSTANCE& instance, S_AABB* out) {
    const S_MESH_VIEW& mesh = MeshOf(instance);
    S_ORIENTED_BOX box;
    // Turning the root box costs the same for a mesh of any size, but the result can be looser
    // than the bounds of the moved vertices: a cube of half extent 1 turned 45 degrees about z
    // reaches about 1.414 in x and y.
    AabbToOrientedBox(&box, ReadMeshNode(mesh, mesh.root).box);
    TransformOrientedBox(&box, instance.matrix);
    GetOrientedBoxAabb(box, out);
}

// The midpoint of the world bounds, which need not be the instance's origin or the average of its
// vertices.
void GetTriangleMeshCenter(const S_SHAPE_INSTANCE& mesh, Vector4* out) {
    S_AABB box;
    GetTriangleMeshAabb(mesh, &box);
    *out = (box.maximum + box.minimum) * 0.5f;
}

void GetMeshOrientation(const S_SHAPE_INSTANCE& mesh, Quaternion* out) {
    // Divides the scale out of the matrix so that a pure rotation is left for the quaternion; with
    // scale 2, a row (0, 2, 0) becomes (0, 1, 0). The scale must not be zero.
    const float s = 1.0f / mesh.scale;
    const Vector4 columns{s, s, s, 1.0f};
    Matrix44 rotation;
    Matrix44ScaleColumns(&rotation, &mesh.matrix, &columns);
    QuaternionFromMatrix(out, &rotation);
}

bool SweepCapsuleAgainstTriangleMesh(const S_SHAPE_INSTANCE& mesh, float* time, Vector4* normal,
                                     const S_CAPSULE& capsule, const Vector4& motion) {
    return SweepCapsuleMesh(mesh, time, normal, capsule, motion);
}

}  // namespace fzgl
