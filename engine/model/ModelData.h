#pragma once
// One loaded model file: skeletons, inverse bind matrices, geometry with its GPU
// buffers, materials, shader parameters, collision, cloth, hair and extra records, all
// in one block sized in advance from the file's totals. Shared by reference count;
// a clone shares every record and GPU object of its source.
#include "engine/core/NameHash.h"
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"
#include "engine/model/ModelRecords.h"

#include <cstdint>

namespace fzgl {

class IInputStream;
class IMemoryAllocator;
class CDX11GraphicsDevice;
struct S_VERTEX_ELEMENT;

constexpr std::uint16_t kModelAllocTag = 7;

// Vertex and index buffer headers as the callback receives them.
struct S_MODEL_VERTEX_BUFFER_HEADER {
    std::uint32_t unused;
    std::uint32_t stride;
    std::uint32_t vertexCount;
    std::uint32_t usage;
};
struct S_MODEL_INDEX_BUFFER_HEADER {
    std::uint32_t indexCount;
    std::uint32_t width; // bits
    std::uint32_t usage;
};

class ICreateModelDataCallBack {
public:
    virtual ~ICreateModelDataCallBack() = default;
    virtual bool CreateVertexBuffer(S_MODEL_VERTEX_BUFFER* record, std::uint32_t* bytesRead,
                                    const S_MODEL_VERTEX_BUFFER_HEADER& header, IInputStream* stream,
                                    CDX11GraphicsDevice* device);
    virtual bool CreateIndexBuffer(S_MODEL_INDEX_BUFFER* record, std::uint32_t* bytesRead,
                                   const S_MODEL_INDEX_BUFFER_HEADER& header, IInputStream* stream,
                                   CDX11GraphicsDevice* device);
    virtual void LockVertexBuffer(void** data, std::uint32_t flags, CDX11VertexStream* stream);
    virtual void UnlockVertexBuffer(CDX11VertexStream* stream);
    virtual std::uint32_t HashName(const char* name, std::uint32_t limit);
    virtual bool NamesEqual(const char* a, const char* b);
};

// The callback the game uses: every buffer its own stream.
class CCreateModelDataCallBack final : public ICreateModelDataCallBack {};

class CModelData final : public CResource {
public:
    // A model from a G1M stream with one reference, or null with nothing left
    // allocated. Null allocator: the system's; null callback: the default one.
    static CModelData* CreateModelData(IInputStream* stream, CDX11GraphicsDevice* device,
                                       IMemoryAllocator* allocator, ICreateModelDataCallBack* callback);
    static CModelData* CreateEmpty(IMemoryAllocator* allocator);
    static CModelData* Clone(CModelData* source);

    // The fewest instances any index stream can address; 0xFFFFFFFF without one.
    std::uint32_t GetMaxInstanceCount() const;
    // Extends every vertex layout with the per-instance elements (8-byte form, at most
    // four streams none of the model's own elements use) and replicates the index
    // streams for `capacity` instances. Once per model; false leaves instancing unset.
    bool SetUpInstancing(const S_VERTEX_ELEMENT* elements, std::uint32_t count, std::uint32_t capacity,
                         std::uint32_t usage);

    void Destroy() override;

    // Lists by category: groups of one category are stored together.
    S_MODEL_MESH_GROUP* Group(std::uint32_t category, std::uint32_t index) const {
        return m_meshGroups[m_firstGroup[category] + index];
    }
    // The skeleton of a category-0 group (the object's skeleton index), or null.
    const S_MODEL_MESH_GROUP* SkeletonGroup(std::uint32_t index) const {
        return index < m_groupCount[0] ? Group(0, index) : nullptr;
    }

    IMemoryAllocator* m_allocator = nullptr;
    CModelData* m_source = nullptr;
    Vector4 m_boxMin{0, 0, 0, 1};
    Vector4 m_boxMax{0, 0, 0, 1};

    std::uint32_t m_meshGroupCount = 0;
    S_MODEL_MESH_GROUP** m_meshGroups = nullptr;
    std::uint32_t m_groupCount[2] = {};
    std::uint32_t m_firstGroup[2] = {};
    std::uint32_t m_indexBufferCount = 0;
    S_MODEL_INDEX_BUFFER* m_indexBuffers = nullptr;
    std::uint32_t m_vertexBufferCount = 0;
    S_MODEL_VERTEX_BUFFER* m_vertexBuffers = nullptr;
    std::uint32_t m_layoutCount = 0;
    S_MODEL_VERTEX_LAYOUT* m_layouts = nullptr;
    std::uint32_t m_matrixCount = 0;
    Matrix44* m_matrices = nullptr;
    std::uint32_t m_paletteCount = 0;
    S_MODEL_PALETTE* m_palettes = nullptr;
    std::uint32_t m_formatCount = 0;
    S_MODEL_VERTEX_FORMAT* m_formats = nullptr;
    std::uint32_t m_paramSetCount = 0;
    S_MODEL_PARAM_SET* m_paramSets = nullptr;
    std::uint32_t m_materialCount = 0;
    MeshMaterialRecord* m_materials = nullptr;
    std::uint32_t m_submeshCount = 0;
    S_MODEL_SUBMESH* m_submeshes = nullptr;
    S_MODEL_TABLE* m_collision = nullptr; // S_MODEL_COLL_GROUP records
    S_MODEL_TABLE* m_nuno2 = nullptr;     // S_MODEL_NUNO2
    S_MODEL_TABLE* m_nuno1 = nullptr;     // S_MODEL_NUNO1
    S_MODEL_TABLE* m_nunv = nullptr;      // S_MODEL_NUNV
    S_MODEL_EXTR_SET* m_extra = nullptr;
    S_MODEL_VERTEX_LAYOUT* m_extraLayouts = nullptr;
    std::uint8_t m_instanceStreams[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    std::uint16_t m_instanceStrides[4] = {};
    std::uint16_t m_instanceCapacity = 1;
    std::uint8_t m_instanceStreamCount = 0;
    S_MODEL_TABLE* m_nuns = nullptr; // S_MODEL_NUNS
    S_MODEL_TABLE* m_hair = nullptr; // S_MODEL_HAIR

    // Version of the last geometry chunk (0 without one): palettes pass over
    // tessellated meshes from "2400" on.
    std::uint32_t m_geometryVersion = 0;
    std::uint32_t m_skeletonCount = 0;
    S_MODEL_SKELETON* m_skeletons[kMaxModelSkeletons] = {};
    S_MODEL_JOINT* m_skeletonJoints[kMaxModelSkeletons] = {};

private:
    friend class CModelReader;
    CModelData() = default;
    ~CModelData() override;
    void ReleaseGpuObjects();
    void UnsetInstancing();
};

} // namespace fzgl
