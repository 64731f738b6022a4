#pragma once
// Shape sets ("OC1G"): the collision description of one object of the world, a list of
// primitives or one embedded mesh or hull image. Loading creates the shapes (one
// reference each, owned by the set) and the shared data.

#include <cstdint>

#include "engine/core/Resource.h"

namespace fzgl {

class CCollisionContext;
class CCollisionShape;
class CConvexHullResource;
class CMeshBvhResource;
class IInputStream;
class IMemoryAllocator;

inline constexpr uint32_t kShapeSetHeaderSize = 16;
inline constexpr uint32_t kShapeSetVersion = 50;

class CShapeSetResource final : public CResource {
public:
    static CShapeSetResource* Load(CCollisionContext* context, IInputStream* stream);
    // reserve + the total size bytes with the image at block + reserve; null on a bad
    // header, a total below 16, a short read or a failed allocation.
    static uint8_t* ReadImage(IInputStream* stream, IMemoryAllocator* allocator, uint64_t reserve, uint64_t* length);
    // The image is not referenced afterwards. Null when the total size exceeds length or
    // the body, a primitive or an embedded image lies outside the image.
    static CShapeSetResource* Build(CCollisionContext* context, const uint8_t* image, uint64_t length);
    static bool IsValidImage(const uint8_t* header);
    static bool IsHeader(const uint8_t* header);
    static void InitHeader(uint8_t* header);

    void Destroy() override;
    bool IsThreadSafe() override { return true; }

    uint32_t GetShapeCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    // Null for an entry whose shape could not be created.
    CCollisionShape* GetShape(uint32_t index) const { return index < m_count ? m_shapes[index] : nullptr; }
    CMeshBvhResource* GetMesh() const { return m_mesh; }
    CConvexHullResource* GetHull() const { return m_hull; }

private:
    CShapeSetResource() = default;
    ~CShapeSetResource() override;
    bool BuildPrimitives(CCollisionContext* context, const uint8_t* image, uint64_t total, uint64_t body);
    bool BuildEmbedded(CCollisionContext* context, uint8_t form, const uint8_t* image, uint64_t total, uint64_t body);

    IMemoryAllocator* m_allocator = nullptr;
    uint64_t m_reserved = 0;
    CCollisionShape** m_shapes = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    CMeshBvhResource* m_mesh = nullptr;
    CConvexHullResource* m_hull = nullptr;
};

}  // namespace fzgl
