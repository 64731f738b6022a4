// The hull builder: centre the vertices, sample 144 x 144 directions for the per-octant
// support-vertex and face lists, lay the image out and check it like any loaded one.

#include <cstring>
#include <new>

#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/math/Math.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionDataImage.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ConvexHullResource.h"

namespace fzgl {

namespace {

constexpr S_ALLOC_INFO kHullBuildInfo{kCollisionDataTag, 0, 0};
// 2.5 degrees in radians, a 144th of a full turn.
constexpr float kHullAngleStep = 0.043633234f;
constexpr float kHullFullTurn = 6.2831855f;
constexpr uint32_t kHullListGrowth = 64;

// Sorted insertion without duplicates; false when the list cannot grow.
bool HullListInsert(S_HULL_BUILD_LIST* list, uint16_t value) {
    // Lower-bound search over the half-open range lo to hi; lo ends at the first entry not below
    // value. In {2, 5, 9}, 7 gives lo = 2 and is inserted before 9, while 5 gives lo = 1 and is
    // found to be present.
    uint32_t lo = 0, hi = list->count;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (list->data[mid] < value) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo < list->count && list->data[lo] == value) return true;
    if (list->count == list->capacity) {
        const uint32_t capacity = list->capacity + kHullListGrowth;
        void* grown = list->allocator->Realloc(list->data, uint64_t(capacity) * sizeof(uint16_t), kHullBuildInfo);
        // The list is changed only after this test, so on failure it still holds its old pointer
        // for HullBuildFree.
        if (grown == nullptr) return false;
        list->data = static_cast<uint16_t*>(grown);
        list->capacity = capacity;
    }
    // The two ranges overlap, which memmove allows. The growth step above has made sure of one
    // spare slot.
    std::memmove(list->data + lo + 1, list->data + lo, (list->count - lo) * sizeof(uint16_t));
    list->data[lo] = value;
    ++list->count;
    return true;
}

// Works on a partly filled state, because Build zeroes it first and null pointers are skipped. The
// pointers are not cleared, so call it once per state.
void HullBuildFree(S_HULL_BUILD_STATE* s) {
    if (s->vertices != nullptr) s->allocator->Free(s->vertices);
    if (s->indices != nullptr) s->allocator->Free(s->indices);
    for (S_HULL_BUILD_LIST& list : s->lists) {
        if (list.data != nullptr) s->allocator->Free(list.data);
    }
}

// Bit 0 is set for positive x, bit 1 for y and bit 2 for z, and a zero component counts as
// negative. The direction (0.5, -0.2, 0.7) falls in octant 4 + 0 + 1 = 5.
uint32_t HullOctant(const Vector4& d) { return (d.z > 0.0f ? 4u : 0u) + (d.y > 0.0f ? 2u : 0u) + (d.x > 0.0f ? 1u : 0u); }

// The vertices must already be centred, because the rays start at the origin. False means that a
// list could not grow; the caller then frees the whole state.
bool HullBuildTables(S_HULL_BUILD_STATE* s) {
    const uint32_t faces = s->indexCount / 3;
    const S_RAY fromCentreBase{Vector4{0.0f, 0.0f, 0.0f, 0.0f}, Vector4{}};
    // Here a turns around Y and b is the elevation. Since both run a full turn, the sphere is
    // covered twice, but the lists stay the same because insertion drops duplicates.
    for (float a = 0.0f; a < kHullFullTurn; a += kHullAngleStep) {
        for (float b = 0.0f; b < kHullFullTurn; b += kHullAngleStep) {
            float sa, ca, sb, cb;
            SinCos(a, &sa, &ca);
            SinCos(b, &sb, &cb);
            const Vector4 d{ca * cb, sb, sa * cb, 0.0f};
            const uint32_t k = HullOctant(d);
            // The narrowing keeps the value: at 16 bytes a vertex, the image size limit leaves
            // fewer than 4096 vertices.
            if (!HullListInsert(&s->lists[k], uint16_t(CConvexHullResource::FindSupportVertex(*s, d)))) return false;
            S_RAY ray = fromCentreBase;
            ray.direction = d;
            for (uint32_t f = 0; f < faces; ++f) {
                S_TRIANGLE t{};
                for (int j = 0; j < 3; ++j) t.vertex[j] = s->vertices[s->indices[3 * f + j]];
                UpdateTrianglePlane(&t);
                const Vector4& n = t.plane.nd;
                // A ray from inside leaves through a face whose normal points along it, so faces
                // turned the other way are skipped. This needs triangles wound so that their
                // normals point outward.
                if (n.x * d.x + n.y * d.y + n.z * d.z >= 0.0f && RayHitsTriangle(t, ray)) {
                    if (!HullListInsert(&s->lists[8 + k], uint16_t(f))) return false;
                }
            }
        }
    }
    return true;
}

}  // namespace

uint32_t CConvexHullResource::FindSupportVertex(const S_HULL_BUILD_STATE& s, const Vector4& d) {
    uint32_t best = 0;
    // A dot product that is not a number never wins the comparison, so index 0 is returned if no
    // vertex compares greater.
    float bestDot = -3.4028235e38f;
    for (uint32_t i = 0; i < s.vertexCount; ++i) {
        const Vector4& v = s.vertices[i];
        const float dot = v.x * d.x + v.y * d.y + v.z * d.z;
        if (dot > bestDot) {
            bestDot = dot;
            best = i;
        }
    }
    return best;
}

// The image is laid out as an 80-byte header, the indices, the vertices, eight vertex lists, a
// 32-byte face table and eight face lists. The offsets are worked out before the block is
// allocated, then used again for writing. The inputs are copied and stay the caller's.
CConvexHullResource* CConvexHullResource::Build(IMemoryAllocator* allocator, const Vector4* vertices,
                                                uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                                bool buildTables) {
    allocator = ChooseCollisionAllocator(allocator);
    if (allocator == nullptr || vertices == nullptr || indices == nullptr || vertexCount == 0 || indexCount == 0 ||
        indexCount % 3 != 0) {
        return nullptr;
    }
    // Past these the u16 offsets of the image cannot address the arrays in any case.
    const uint64_t faces = indexCount / 3;
    // Rounds the end of the indices up to 16 bytes. With 12 faces they end at 80 + 72 = 152, so
    // the vertices start at 160; 8 vertices then end at 288.
    const uint64_t vertexAt = (80u + 15u + 6u * faces) & ~uint64_t(15);
    if (vertexAt + 16u * uint64_t(vertexCount) > kHullImageMaxSize) return nullptr;
    for (uint32_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) return nullptr;
    }

    // Zeroing gives null pointers and empty lists, which the early exits through HullBuildFree
    // depend on.
    S_HULL_BUILD_STATE s{};
    s.allocator = allocator;
    for (S_HULL_BUILD_LIST& list : s.lists) list.allocator = allocator;
    s.vertices = static_cast<Vector4*>(allocator->AllocAligned(sizeof(Vector4) * vertexCount, 16, kHullBuildInfo));
    s.indices = static_cast<uint16_t*>(allocator->Alloc(sizeof(uint16_t) * indexCount, kHullBuildInfo));
    if (s.vertices == nullptr || s.indices == nullptr) {
        HullBuildFree(&s);
        return nullptr;
    }
    s.vertexCount = vertexCount;
    s.indexCount = indexCount;
    std::memcpy(s.indices, indices, sizeof(uint16_t) * indexCount);
    Vector4 sum{0.0f, 0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < vertexCount; ++i) {
        // The fourth component of the input is dropped.
        s.vertices[i] = Vector4{vertices[i].x, vertices[i].y, vertices[i].z, 0.0f};
        sum = Vector4{sum.x + vertices[i].x, sum.y + vertices[i].y, sum.z + vertices[i].z, 0.0f};
    }
    const float inverse = 1.0f / float(vertexCount);
    // This is the average of the vertices, not the centre of volume, so many vertices on one side
    // pull it that way.
    s.centre = Vector4{sum.x * inverse, sum.y * inverse, sum.z * inverse, 0.0f};
    const float e = COLLISION_EPSILON;
    const Vector4& c = s.centre;
    // Vertices whose average is already within COLLISION_EPSILON of zero on each axis keep their
    // exact values. An average that is not a number fails the comparisons and takes the
    // subtraction.
    if (!(c.x > -e && c.x < e && c.y > -e && c.y < e && c.z > -e && c.z < e)) {
        for (uint32_t i = 0; i < vertexCount; ++i) {
            s.vertices[i] = Vector4{s.vertices[i].x - c.x, s.vertices[i].y - c.y, s.vertices[i].z - c.z, 0.0f};
        }
    }
    if (buildTables && !HullBuildTables(&s)) {
        HullBuildFree(&s);
        return nullptr;
    }

    // Without tables the lists are empty, so the eight offsets are equal and the counts are 0.
    // Otherwise each list follows the previous one: starting at 288 with 3 and 1 entries, the
    // offsets run 288, 294, 296.
    uint64_t listAt = vertexAt + 16u * uint64_t(vertexCount);
    uint64_t vertexListAt[8];
    for (uint32_t k = 0; k < 8; ++k) {
        vertexListAt[k] = listAt;
        listAt += 2u * s.lists[k].count;
    }
    const uint64_t tableAt = (listAt + 15u) & ~uint64_t(15);
    uint64_t total = tableAt + 32u;
    for (uint32_t k = 0; k < 8; ++k) total += 2u * s.lists[8 + k].count;
    // The earlier size check could not include the lists, whose lengths are known only now.
    if (total > kHullImageMaxSize) {
        HullBuildFree(&s);
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(allocator->AllocAligned(GetHeadSize() + total, 16, kHullBuildInfo));
    if (block == nullptr) {
        HullBuildFree(&s);
        return nullptr;
    }
    uint8_t* image = block + GetHeadSize();
    // Padding and the fourth component of each vertex are not written below and rely on this fill.
    std::memset(image, 0, total);
    InitHeader(image);
    WriteImageU32(image + 12, uint32_t(total));
    WriteImageU32(image + 16, uint32_t(faces));
    WriteImageU32(image + 20, 80);
    WriteImageU32(image + 24, vertexCount);
    WriteImageU16(image + 28, uint32_t(vertexAt));
    // The offset is 0 when octant 0 has no faces, as in a build without tables; the 32 table bytes
    // are still part of the image.
    WriteImageU16(image + 30, s.lists[8].count == 0 ? 0u : uint32_t(tableAt));
    for (uint32_t k = 0; k < 8; ++k) {
        WriteImageU16(image + 32 + 4 * k, uint32_t(vertexListAt[k]));
        WriteImageU16(image + 34 + 4 * k, s.lists[k].count);
        for (uint32_t i = 0; i < s.lists[k].count; ++i) WriteImageU16(image + vertexListAt[k] + 2 * i, s.lists[k].data[i]);
    }
    // Adding the centre to a stored vertex gives back the input position, apart from rounding, or
    // to within COLLISION_EPSILON where the shift was skipped.
    WriteImageF32(image + 64, c.x);
    WriteImageF32(image + 68, c.y);
    WriteImageF32(image + 72, c.z);
    WriteImageF32(image + 76, c.w);
    for (uint32_t i = 0; i < indexCount; ++i) WriteImageU16(image + 80 + 2 * i, s.indices[i]);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        WriteImageF32(image + vertexAt + 16 * i, s.vertices[i].x);
        WriteImageF32(image + vertexAt + 16 * i + 4, s.vertices[i].y);
        WriteImageF32(image + vertexAt + 16 * i + 8, s.vertices[i].z);
    }
    uint64_t faceListAt = tableAt + 32u;
    for (uint32_t k = 0; k < 8; ++k) {
        const S_HULL_BUILD_LIST& list = s.lists[8 + k];
        // Face list offsets count from the table, while vertex list offsets count from the image.
        // The first is always 32; with 5 faces in octant 0, the second is 42.
        WriteImageU16(image + tableAt + 4 * k, uint32_t(faceListAt - tableAt));
        WriteImageU16(image + tableAt + 4 * k + 2, list.count);
        for (uint32_t i = 0; i < list.count; ++i) WriteImageU16(image + faceListAt + 2 * i, list.data[i]);
        faceListAt += 2u * list.count;
    }
    // The image holds its own copies by now, and Adopt frees the block itself if it refuses it.
    HullBuildFree(&s);
    // The built image passes the loaders' check or is not handed out (a vertex that is
    // not finite, a table with an empty octant of a flat hull).
    return Adopt(block, total, allocator);
}

CConvexHullResource* CConvexHullResource::MakeCylinder(uint32_t segments, float radius, float halfHeight,
                                                       IMemoryAllocator* allocator, bool buildTables) {
    // 12n - 12 indices; 2n vertices must stay addressable by u16 indices.
    if (segments < 3 || segments > 32767) return nullptr;
    allocator = ChooseCollisionAllocator(allocator);
    if (allocator == nullptr) return nullptr;
    // The side has 2n triangles and the two caps n - 2 each, which makes 4n - 4. For 8 segments
    // that is 28 triangles, or 84 indices, and 16 vertices.
    const uint32_t vertexCount = 2 * segments, indexCount = 12 * segments - 12;
    auto* v = static_cast<Vector4*>(allocator->AllocAligned(sizeof(Vector4) * vertexCount, 16, kHullBuildInfo));
    auto* idx = static_cast<uint16_t*>(allocator->Alloc(sizeof(uint16_t) * indexCount, kHullBuildInfo));
    CConvexHullResource* hull = nullptr;
    if (v != nullptr && idx != nullptr) {
        const float step = kHullFullTurn / float(segments);
        for (uint32_t i = 0; i < segments; ++i) {
            float sine, cosine;
            SinCos(float(i) * step, &sine, &cosine);
            // Even indices are the top ring and odd ones the bottom ring, so 2i and 2i + 1 lie on
            // one vertical edge.
            v[2 * i] = Vector4{cosine * radius, halfHeight, sine * radius, 0.0f};
            v[2 * i + 1] = Vector4{cosine * radius, -halfHeight, sine * radius, 0.0f};
        }
        uint32_t n = 0;
        auto face = [&](uint32_t a, uint32_t b, uint32_t c) {
            idx[n++] = uint16_t(a);
            idx[n++] = uint16_t(b);
            idx[n++] = uint16_t(c);
        };
        for (uint32_t i = 0; i < segments; ++i) {
            // The last segment joins back to vertex 0. With 8 segments, i = 7 gives next = 0, and
            // next + 1 is the bottom vertex below it.
            const uint32_t next = i + 1 < segments ? 2 * i + 2 : 0;
            face(2 * i, next + 1, 2 * i + 1);
            face(next + 1, 2 * i, next);
        }
        // Each cap is a fan from its first vertex; for 4 segments the top is (0, 4, 2) and (0, 6,
        // 4). The bottom runs in the opposite order so that both caps face outward.
        for (uint32_t k = 1; k + 1 < segments; ++k) face(0, 2 * k + 2, 2 * k);
        for (uint32_t k = 1; k + 1 < segments; ++k) face(1, 2 * k + 1, 2 * k + 3);
        // The image limit of 65535 bytes is reached long before the segment limit above. Without
        // tables 1168 segments still fit: the vertices end at 65472 and the face table brings the
        // total to 65504.
        hull = Build(allocator, v, vertexCount, idx, indexCount, buildTables);
    }
    // Build works on copies, so the scratch arrays are freed whether it succeeded or not.
    if (v != nullptr) allocator->Free(v);
    if (idx != nullptr) allocator->Free(idx);
    return hull;
}

CCollisionShape* CConvexHullResource::CreateCylinderShape(CCollisionContext* context, uint32_t segments, float radius,
                                                          float halfHeight, bool buildTables) {
    if (context == nullptr) return nullptr;
    CConvexHullResource* hull = MakeCylinder(segments, radius, halfHeight, context->GetAllocator(), buildTables);
    if (hull == nullptr) return nullptr;
    CCollisionShape* shape = CCollisionShape::CreateHullShape(context, hull);
    // The shape holds the only reference now (or, on failure, the hull goes).
    ReleaseRefLocked(hull);
    return shape;
}

}  // namespace fzgl
