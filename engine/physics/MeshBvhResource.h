#pragma once
// Triangle-mesh data ("HVB_") as loaded: one allocation holding the object, the image as
// stored and, when asked for, one plane per triangle after it. Every load path checks
// the whole image before anything reads it; planes are never taken from a file.

#include <cstdint>

#include "engine/collision/MeshImage.h"
#include "engine/core/Resource.h"

namespace fzgl {

class CCollisionContext;
class IInputStream;
class IMemoryAllocator;

class CMeshBvhResource final : public CResource {
public:
    // Null allocator: the engine system's.
    static CMeshBvhResource* Load(IInputStream* stream, IMemoryAllocator* allocator);
    static CMeshBvhResource* Load(IInputStream* stream, CCollisionContext* context);
    static CMeshBvhResource* CreateFromImage(const uint8_t* image, uint64_t length, IMemoryAllocator* allocator,
                                             bool computePlanes);
    // Magic and version of a header of at least 48 bytes.
    static bool IsHeader(const uint8_t* header);

    void Destroy() override;
    bool IsThreadSafe() override { return true; }

    const S_MESH_VIEW& GetView() const { return m_view; }
    const uint8_t* GetImage() const { return m_view.image; }
    uint32_t GetImageSize() const { return m_view.length; }
    uint32_t GetPlaneOffset() const;
    // The root node's box.
    void GetLocalBounds(S_AABB* out) const;
    // Triangle i as a mirrored or plain instance sees it, plane included.
    void GetTriangle(uint32_t triangle, bool mirrored, S_TRIANGLE* out) const;

    static uint64_t GetHeadSize() { return (sizeof(CMeshBvhResource) + 15u) & ~uint64_t(15); }

private:
    CMeshBvhResource() = default;
    ~CMeshBvhResource() override = default;
    // Over a block whose image lies at GetHeadSize(); null (block freed) when the image
    // does not validate.
    static CMeshBvhResource* Adopt(uint8_t* block, uint64_t length, IMemoryAllocator* allocator, bool computePlanes);

    IMemoryAllocator* m_allocator = nullptr;
    uint64_t m_reserved = 0;
    S_MESH_VIEW m_view;
};

}  // namespace fzgl
