#pragma once
// A capsule against a placed triangle mesh, as the mover uses it: the contact planes of
// the triangles it overlaps (at most 15) and the first time of contact of a capsule
// moving by a displacement. Work is done in mesh space; answers return to the world.

#include <cstdint>

#include "engine/collision/CapsuleSweep.h"
#include "engine/collision/CollisionData.h"

namespace fzgl {

inline constexpr uint32_t kMeshHitCapacity = 64;
inline constexpr uint32_t kMeshCapsuleContactCapacity = 15;

// Triangles a query met, in walk order. Past the capacity the last entry is overwritten,
// so the list holds the first 63 and the latest.
struct alignas(16) S_MESH_HIT {
    S_TRIANGLE triangle;  // mesh space
    Vector4 pointShape, pointTriangle;
};
struct alignas(16) S_MESH_HIT_LIST {
    S_MESH_HIT hits[kMeshHitCapacity];
    uint32_t count;
};
void AppendTriangleContact(S_MESH_HIT_LIST* list, const S_TRIANGLE& triangle, const Vector4& pointShape,
                           const Vector4& pointTriangle);
// The latest entry written (entry 63 once the list is full); null while it is empty.
inline S_MESH_HIT* GetLastMeshHit(S_MESH_HIT_LIST* list) {
    return list->count != 0 ? &list->hits[list->count - 1] : nullptr;
}

// A world direction as a mesh sees it: the inverse matrix's rotation, made unit (zero
// stays zero), with the mesh it was taken for.
struct alignas(16) S_MESH_SWEEP_DIRECTION {
    Vector4 direction;
    const S_SHAPE_INSTANCE* mesh;
};
void InitMeshSweepDirection(S_MESH_SWEEP_DIRECTION* out, const S_SHAPE_INSTANCE& mesh, const Vector4& direction);

// Normal x, y, z: mesh-space unit normal from the contact toward the capsule's core,
// carried by the record matrix (its length is the record's scale); w: minus the depth.
struct alignas(16) S_MESH_CONTACT {
    Vector4 normalDepth;
};

struct alignas(16) S_MESH_CAPSULE_SWEEP {
    S_CAPSULE_SWEEP sweep;  // capsule, displacement and swept box in mesh space, limit 5
    S_MESH_HIT_LIST hits;
    const S_SHAPE_INSTANCE* mesh;
};

int CollideMeshCapsuleContacts(const S_SHAPE_INSTANCE& mesh, S_MESH_CONTACT out[kMeshCapsuleContactCapacity],
                               const S_CAPSULE& capsule);
void InitMeshSweepQuery(S_MESH_CAPSULE_SWEEP* out, const S_CAPSULE& capsule, const Vector4& displacement,
                        const S_SHAPE_INSTANCE& mesh);
// True with the fraction of the displacement and the unit world normal of the first
// contact facing the motion; false with fraction 1.
bool GetMeshSweepResult(const S_MESH_CAPSULE_SWEEP& sweep, float* fraction, Vector4* normal);

// The mover's names: the sweep in one call, and contact planes with unit normals and
// world depths.
bool SweepCapsuleMesh(const S_SHAPE_INSTANCE& mesh, float* fraction, Vector4* normal, const S_CAPSULE& capsule,
                      const Vector4& displacement);
int GetCapsuleMeshContactPlanes(const S_SHAPE_INSTANCE& mesh, S_MESH_CONTACT out[kMeshCapsuleContactCapacity],
                                const S_CAPSULE& capsule);

}  // namespace fzgl
