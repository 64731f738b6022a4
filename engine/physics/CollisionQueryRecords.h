#pragma once
// The records through which callers ask a collision world where a ray stops, how high
// the ground is under a point and which objects a shape overlaps.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

class CCollisionShape;
class ICollisionObjectVisitor;

struct alignas(16) S_COLLISION_RAY_QUERY {
    Vector4 hitPoint;   // out, w 0
    Vector4 hitNormal;  // out, w 0
    Vector4 start;
    Vector4 direction;  // unit
    uint32_t rayOptions;  // low byte: cull back faces of meshes and heightfields
    uint32_t reserved;
    CCollisionShape* hitObject;  // out, null when nothing is hit
    ICollisionObjectVisitor* filter;  // may be null; false excludes an object
    uint64_t mask;  // category mask; 0 disables the test
    float length;
    uint32_t maskMode;  // nonzero: share a bit with mask; 0: share none
    // Optional: two candidate bitsets of the world's object count, the first padded to
    // 16 bytes. Null uses the calling thread's own.
    void* scratch;
};

struct S_COLLISION_OVERLAP_QUERY {
    CCollisionShape* shape;  // need not belong to the world
    uint64_t capacity;
    CCollisionShape** results;
    ICollisionObjectVisitor* filter;
    uint64_t mask;
    uint32_t maskMode;
    void* scratch;
};

struct S_COLLISION_HEIGHT_QUERY {
    float x, z;
    uint64_t mask;
    float bottom, top;
    void* scratch;
};

// Bytes a query's scratch needs for a world of count objects.
inline uint64_t CollisionQueryScratchBytes(uint64_t count) {
    const uint64_t first = ((count + 31) / 32 * 4 + 15) / 16 * 16;
    return first + (count + 31) / 32 * 4;
}

}  // namespace fzgl
