/*
 * Tests a capsule against a placed mesh in the mesh's own space: the inverse matrix carries the
 * capsule in, a tree walk gathers triangles into a hit list, and the record matrix carries
 * directions back out. The contact query runs its exact test during the walk and stores the points
 * it finds. The sweep only gathers candidates in InitMeshSweepQuery and leaves the exact test to
 * GetMeshSweepResult, so the two must run in that order, with the mesh record still alive and
 * unmoved between them.
 */
#include "engine/collision/MeshCapsuleQueries.h"

#include <cmath>

#include "engine/collision/BoxTriangle.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/InstanceTransform.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/MeshShapeKinds.h"
#include "engine/collision/MeshTrianglePenetration.h"
#include "engine/collision/MeshWalk.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"

namespace fzgl {

namespace {

// With w 0 the matrix's translation drops out, but its scale stays in the length, which
// GetCapsuleMeshContactPlanes later reads back.
Vector4 MeshCarryDirection(const S_SHAPE_INSTANCE& mesh, const Vector4& d) {
    Vector4 in = WithW(d, 0.0f), out;
    Vector4Transform(&out, &mesh.matrix, &in);
    return WithW(out, 0.0f);
}

Vector4 MeshUnit3(const Vector4& v) {
    const float length = Length3(v);
    return length > 0.0f ? Vector4{v.x / length, v.y / length, v.z / length, 0.0f} : Vector4{0, 0, 0, 0};
}

}  // namespace

void AppendTriangleContact(S_MESH_HIT_LIST* list, const S_TRIANGLE& triangle, const Vector4& pointShape,
                           const Vector4& pointTriangle) {
    const uint32_t at = list->count < kMeshHitCapacity ? list->count++ : kMeshHitCapacity - 1;
    list->hits[at] = S_MESH_HIT{triangle, WithW(pointShape, 0.0f), WithW(pointTriangle, 0.0f)};
}

void InitMeshSweepDirection(S_MESH_SWEEP_DIRECTION* out, const S_SHAPE_INSTANCE& mesh, const Vector4& direction) {
    out->direction = MeshUnit3(DirectionToMeshLocal(mesh, direction));
    out->mesh = &mesh;
}

int CollideMeshCapsuleContacts(const S_SHAPE_INSTANCE& mesh, S_MESH_CONTACT out[kMeshCapsuleContactCapacity],
                               const S_CAPSULE& capsule) {
    const S_CAPSULE local = MoveShapeBy(capsule, GetInstanceInverse(mesh));
    S_AABB box;
    GetCapsuleAabb(local, &box);
    S_MESH_HIT_LIST list;
    list.count = 0;
    auto enter = [&](const S_AABB& node) { return MeshAabbsOverlap(node, box); };
    WalkMeshTree(MeshOf(mesh), mesh.mirrored != 0, enter, enter,
                 [&](const S_TRIANGLE& triangle, uint32_t, const uint16_t*) {
                     // The exact test only for triangles whose box meets the capsule's.
                     S_AABB bounds;
                     GetTriangleAabb(triangle, &bounds);
                     Vector4 pc, pt;
                     if (MeshAabbsOverlap(bounds, box) && PenetrateMeshTriangle(local, triangle, &pc, &pt)) {
                         AppendTriangleContact(&list, triangle, pc, pt);
                     }
                     return false;
                 });
    S_SEGMENT core;
    GetCapsuleSegment(local, &core);
    // The hits come in walk order, not by depth: with 20 in the list the first 15 are answered and
    // the other 5 dropped, even if deeper.
    const uint32_t n = list.count < kMeshCapsuleContactCapacity ? list.count : kMeshCapsuleContactCapacity;
    for (uint32_t i = 0; i < n; ++i) {
        const S_MESH_HIT& hit = list.hits[i];
        Vector4 q;
        // The parameter is clamped to the core's ends, so a contact on a cap gets its direction
        // from the cap's centre.
        GetSegmentPointClamped(core, &q, GetSegmentParameter(core, hit.pointShape));
        const Vector4 towardCore = WithW(q - hit.pointShape, 0.0f);
        const float length = Length3(towardCore);
        // A contact on the core itself has no direction toward it: the triangle's own.
        const Vector4 unit = length > COLLISION_FINE_EPSILON ? towardCore * (1.0f / length)
                                                             : WithW(hit.triangle.plane.nd, 0.0f);
        const Vector4 world = MeshCarryDirection(mesh, unit);
        // The depth is still a mesh-space length here, while x, y, z already carry the record's
        // scale.
        out[i].normalDepth = Vector4{world.x, world.y, world.z, -Length3(hit.pointShape - hit.pointTriangle)};
    }
    return int(n);
}

void InitMeshSweepQuery(S_MESH_CAPSULE_SWEEP* out, const S_CAPSULE& capsule, const Vector4& displacement,
                        const S_SHAPE_INSTANCE& mesh) {
    // Capsule and displacement enter mesh space together, so the fraction found there is used for
    // the world without conversion.
    InitCapsuleSweep(&out->sweep, MoveShapeBy(capsule, GetInstanceInverse(mesh)), DirectionToMeshLocal(mesh, displacement));
    out->hits.count = 0;
    out->mesh = &mesh;
    const S_AABB swept = out->sweep.sweptBox;
    auto enter = [&](const S_AABB& node) { return MeshAabbsOverlap(node, swept); };
    WalkMeshTree(MeshOf(mesh), mesh.mirrored != 0, enter, enter,
                 [&](const S_TRIANGLE& triangle, uint32_t, const uint16_t*) {
                     // The points stay zero because GetMeshSweepResult reads just the triangle of
                     // each hit.
                     if (OverlapIntervalBoxTriangle(swept, triangle)) AppendTriangleContact(&out->hits, triangle, {}, {});
                     return false;
                 });
}

bool GetMeshSweepResult(const S_MESH_CAPSULE_SWEEP& sweep, float* fraction, Vector4* normal) {
    float best = 2.0f;
    bool found = false;
    Vector4 kept{};
    const Vector4& m = sweep.sweep.motion;
    for (uint32_t i = 0; i < sweep.hits.count; ++i) {
        // Both values start afresh for each triangle. A normal left equal to the motion would fail
        // the facing test below, since its dot with the motion is not negative.
        float f = 1.0f;
        Vector4 n = m;
        if (!AdvanceCapsuleToTriangle(sweep.sweep, &f, &n, sweep.hits.hits[i].triangle)) continue;
        // Of equal fractions the first in walk order stays. A zero displacement makes the dot 0,
        // so it finds no contact.
        if (f < best && Dot3V(n, m) < -COLLISION_EPSILON) {
            best = f;
            kept = n;
            found = true;
        }
    }
    *fraction = best > 1.0f ? 1.0f : best;
    // On a miss the caller's normal is left as it was.
    if (found) *normal = MeshUnit3(MeshCarryDirection(*sweep.mesh, kept));
    return found;
}

bool SweepCapsuleMesh(const S_SHAPE_INSTANCE& mesh, float* fraction, Vector4* normal, const S_CAPSULE& capsule,
                      const Vector4& displacement) {
    S_MESH_CAPSULE_SWEEP sweep;
    InitMeshSweepQuery(&sweep, capsule, displacement, mesh);
    return GetMeshSweepResult(sweep, fraction, normal);
}

int GetCapsuleMeshContactPlanes(const S_SHAPE_INSTANCE& mesh, S_MESH_CONTACT out[kMeshCapsuleContactCapacity],
                                const S_CAPSULE& capsule) {
    const int n = CollideMeshCapsuleContacts(mesh, out, capsule);
    for (int i = 0; i < n; ++i) {
        const Vector4 v = out[i].normalDepth;
        // The length of x, y, z is the record's scale, which turns the mesh depth into a world
        // depth: at scale 2, (0, 2, 0, -0.1) becomes (0, 1, 0, -0.2).
        const float scale = Length3(v);
        const Vector4 unit = MeshUnit3(v);
        out[i].normalDepth = Vector4{unit.x, unit.y, unit.z, v.w * scale};
    }
    return n;
}

}  // namespace fzgl
