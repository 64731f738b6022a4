#pragma once
// Convex-hull data ("HLP_") as loaded or built: one allocation holding the object and
// the image, checked whole before anything reads it. The builder turns vertices and
// triangles into an image with the per-octant support-vertex and face tables.

#include <cstdint>

#include "engine/collision/HullImage.h"
#include "engine/core/Resource.h"

namespace fzgl {

class CCollisionContext;
class CCollisionShape;
class IInputStream;
class IMemoryAllocator;

// A growable u16 list of the builder (tag 28, 64 entries at a time).
struct S_HULL_BUILD_LIST {
    IMemoryAllocator* allocator;
    uint32_t count;
    uint32_t capacity;
    uint16_t* data;
};

// What one build works on.
struct S_HULL_BUILD_STATE {
    IMemoryAllocator* allocator;
    Vector4* vertices;
    uint32_t vertexCount;
    uint16_t* indices;
    uint32_t indexCount;
    S_HULL_BUILD_LIST lists[16];  // support-vertex lists of octants 0-7, then face lists
    Vector4 centre;
};

class CConvexHullResource final : public CResource {
public:
    // Null allocator: the engine system's.
    static CConvexHullResource* Load(IInputStream* stream, IMemoryAllocator* allocator);
    static CConvexHullResource* Load(IInputStream* stream, CCollisionContext* context);
    static CConvexHullResource* CreateFromImage(const uint8_t* image, uint64_t length, IMemoryAllocator* allocator);
    // Header checks of 80 bytes: size, magic and version; magic and version; writing both.
    static bool IsValidImage(const uint8_t* header);
    static bool IsHeader(const uint8_t* header);
    static void InitHeader(uint8_t* header);

    // Vertices are four floats each (x, y, z used), indices three u16 a face. Refuses no
    // vertices or faces, an index count not a multiple of 3, an index past the vertices
    // and an image over 65535 bytes (its u16 offsets would wrap).
    static CConvexHullResource* Build(IMemoryAllocator* allocator, const Vector4* vertices, uint32_t vertexCount,
                                      const uint16_t* indices, uint32_t indexCount, bool buildTables);
    // n segments around Y: 2n vertices, 12n - 12 indices; fewer than 3 segments is refused.
    static CConvexHullResource* MakeCylinder(uint32_t segments, float radius, float halfHeight,
                                             IMemoryAllocator* allocator, bool buildTables);
    // A hull shape holding the only reference to its new cylinder.
    static CCollisionShape* CreateCylinderShape(CCollisionContext* context, uint32_t segments, float radius,
                                                float halfHeight, bool buildTables);
    // Largest dot product (x, y, z); the first of equal maxima wins.
    static uint32_t FindSupportVertex(const S_HULL_BUILD_STATE& state, const Vector4& direction);

    void Destroy() override;
    bool IsThreadSafe() override { return true; }

    const S_HULL_VIEW& GetView() const { return m_view; }
    const uint8_t* GetImage() const { return m_view.image; }
    uint32_t GetImageSize() const { return m_view.length; }
    void GetLocalBounds(S_AABB* out) const;

    static uint64_t GetHeadSize() { return (sizeof(CConvexHullResource) + 15u) & ~uint64_t(15); }

private:
    CConvexHullResource() = default;
    ~CConvexHullResource() override = default;
    static CConvexHullResource* Adopt(uint8_t* block, uint64_t length, IMemoryAllocator* allocator);

    IMemoryAllocator* m_allocator = nullptr;
    uint64_t m_reserved = 0;
    S_HULL_VIEW m_view;
};

}  // namespace fzgl
