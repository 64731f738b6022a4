#pragma once
// The records a loaded model keeps in its one block. Other subsystems (shaders, cloth,
// hair, full-body IK) read them at fixed byte offsets, so every layout is pinned here.
#include "engine/model/MeshMaterialRecord.h"

#include <cstddef>
#include <cstdint>

namespace fzgl {

class CDX11VertexStream;
class CDX11IndexStream;
class CDX11VertexDeclaration;

// Tags and versions as the u32 values of their file bytes.
constexpr std::uint32_t kTagModelFile = 0x47314D5F;    // "_M1G"
constexpr std::uint32_t kTagModelTotals = 0x47314D46;  // "FM1G"
constexpr std::uint32_t kTagSkeleton = 0x47314D53;     // "SM1G"
constexpr std::uint32_t kTagMatrices = 0x47314D4D;     // "MM1G"
constexpr std::uint32_t kTagGeometry = 0x47314D47;     // "GM1G"
constexpr std::uint32_t kTagCollision = 0x434F4C4C;    // "LLOC"
constexpr std::uint32_t kTagExtra = 0x45585452;        // "RTXE"
constexpr std::uint32_t kTagHair = 0x48414952;         // "RIAH"
constexpr std::uint32_t kTagNuno = 0x4E554E4F;         // "ONUN"
constexpr std::uint32_t kTagNuns = 0x4E554E53;         // "SNUN"
constexpr std::uint32_t kTagNunv = 0x4E554E56;         // "VNUN"
constexpr std::uint32_t kModelVersionFirst = 0x30303333; // "3300"
constexpr std::uint32_t kModelVersionLast = 0x30303336;  // "6300"

constexpr std::uint32_t kMaxModelSkeletons = 8;
constexpr std::uint32_t kMaxPaletteEntries = 128; // the shader's palette block
constexpr std::uint32_t kMaxLayoutElements = 32;
constexpr std::uint32_t kExternalBit = 0x80000000u;
constexpr std::uint16_t kNoShaderIndex = 0xFFFF;

// Bind transform of one joint relative to its parent.
struct S_MODEL_JOINT {
    float scale[3];
    std::int32_t parent;
    float rotation[4];
    float translation[3];
    float w;
};
static_assert(sizeof(S_MODEL_JOINT) == 48 && offsetof(S_MODEL_JOINT, parent) == 12 &&
              offsetof(S_MODEL_JOINT, rotation) == 16 && offsetof(S_MODEL_JOINT, translation) == 32);

// Skeleton header as the file holds it from the flags word on; the joint-id map
// (mapLength entries) and the segment table follow it.
struct S_MODEL_SKELETON {
    std::uint32_t flags; // bit 0 joints carry scale; bits 1-15 segment count - 1
    std::uint16_t jointCount;
    std::uint16_t mapLength;
    std::uint16_t segmentLength;
    std::uint16_t posedCount;

    const std::uint16_t* IdMap() const { return reinterpret_cast<const std::uint16_t*>(this + 1); }
    const std::uint16_t* SegmentTable() const { return IdMap() + mapLength; }
    std::uint32_t SegmentCount() const { return ((flags >> 1) & 0x7FFF) + 1; }
    bool HasScale() const { return (flags & 1) != 0; }
    // The joint index of an id, or -1 when the id is beyond the map or absent.
    std::int32_t JointOfId(std::uint32_t id) const {
        if (id >= mapLength) return -1;
        const std::int16_t entry = static_cast<std::int16_t>(IdMap()[id]);
        return entry < 0 ? -1 : entry;
    }
};
static_assert(sizeof(S_MODEL_SKELETON) == 12 && offsetof(S_MODEL_SKELETON, jointCount) == 4 &&
              offsetof(S_MODEL_SKELETON, mapLength) == 6 && offsetof(S_MODEL_SKELETON, posedCount) == 10);

struct S_MODEL_VERTEX_FORMAT {
    std::uint8_t bytes[64]; // the shader reads the format word at 28
};

struct S_MODEL_SHADER_PARAM {
    std::uint32_t valueSize;
    std::uint32_t nameLength;
    std::uint16_t bindingKind; // 0 constant, 1 resource, 2 overridable constant
    std::uint16_t bindingSlot; // 0xFFFF until the scene binds it
    std::uint16_t valueType;   // 4 and 7: 16-byte vectors, 16-byte aligned
    std::uint16_t elementCount;
    const char* name;
    void* value;
};
static_assert(sizeof(S_MODEL_SHADER_PARAM) == 32);

struct S_MODEL_PARAM_SET {
    std::uint32_t count;
    S_MODEL_SHADER_PARAM* params;
};

struct S_MODEL_VERTEX_BUFFER {
    std::uint32_t stride;
    std::uint32_t offset; // byte offset of the data within its stream
    CDX11VertexStream* stream;
};
static_assert(sizeof(S_MODEL_VERTEX_BUFFER) == 16);

struct S_MODEL_INDEX_BUFFER {
    std::uint32_t firstIndex;
    CDX11IndexStream* stream;
};

struct S_MODEL_VERTEX_LAYOUT {
    CDX11VertexDeclaration* declaration;
    std::uint32_t bufferCount;
    std::uint32_t* buffers;
};

struct S_MODEL_PALETTE_ENTRY {
    std::uint32_t matrix; // bit 31: the external model's matrices
    std::uint32_t source;
    std::uint32_t target;
};
static_assert(sizeof(S_MODEL_PALETTE_ENTRY) == 12);

struct S_MODEL_PALETTE {
    std::uint32_t count;
    S_MODEL_PALETTE_ENTRY* entries;
};

struct S_MODEL_DRAW_RANGE {
    std::int32_t primitiveKind;
    std::int32_t reserved0;
    std::int32_t reserved1;
    std::int32_t firstIndex; // the index buffer's first index added
    std::int32_t indexCount;
};
static_assert(sizeof(S_MODEL_DRAW_RANGE) == 20);

constexpr std::uint32_t kSubmeshOwnFormat = 1;
constexpr std::uint32_t kSubmeshNoPalette = 2;

struct S_MODEL_SUBMESH {
    std::uint32_t flags;
    std::uint32_t layout;
    std::uint32_t palette;
    std::uint32_t format;
    std::uint32_t highestBone;
    std::uint32_t paramSet;
    std::uint32_t material;
    std::uint32_t indexBuffer;
    std::uint32_t rangeCount;
    S_MODEL_DRAW_RANGE* ranges;
};
static_assert(offsetof(S_MODEL_SUBMESH, rangeCount) == 32);

// A mesh; its submesh indices follow the record.
struct S_MODEL_MESH {
    std::uint32_t nameHash;
    std::uint16_t shaderIndex;
    std::uint16_t kind; // 0, 2 skinned; 1 cloth; 3 tessellated
    std::uint8_t value;
    std::uint8_t position;
    std::uint16_t recordIndex;
    std::uint32_t paletteBase;
    std::uint32_t submeshCount;

    const std::uint32_t* Submeshes() const { return reinterpret_cast<const std::uint32_t*>(this + 1); }
    std::uint32_t* Submeshes() { return reinterpret_cast<std::uint32_t*>(this + 1); }
};
static_assert(sizeof(S_MODEL_MESH) == 20 && offsetof(S_MODEL_MESH, kind) == 6 &&
              offsetof(S_MODEL_MESH, recordIndex) == 10);

// A group of meshes over one skeleton; the mesh pointers follow the record.
struct S_MODEL_MESH_GROUP {
    S_MODEL_SKELETON* skeleton;
    S_MODEL_JOINT* joints;
    std::uint32_t flagWord; // bit 31 kept; bits 0-30 the category
    std::uint32_t meshCountA;
    std::uint32_t meshCountB;
    std::uint32_t paletteTotal;
    std::uint32_t firstMatrix;
    std::uint32_t matrixSpan;
    std::uint32_t firstExternalMatrix;
    std::uint32_t externalSpan;

    std::uint32_t Category() const { return flagWord & 0x7FFFFFFF; }
    std::uint32_t MeshCount() const { return meshCountA + meshCountB; }
    S_MODEL_MESH* const* Meshes() const { return reinterpret_cast<S_MODEL_MESH* const*>(this + 1); }
    S_MODEL_MESH** Meshes() { return reinterpret_cast<S_MODEL_MESH**>(this + 1); }
};
static_assert(sizeof(S_MODEL_MESH_GROUP) == 48 && offsetof(S_MODEL_MESH_GROUP, joints) == 8 &&
              offsetof(S_MODEL_MESH_GROUP, meshCountA) == 20 && offsetof(S_MODEL_MESH_GROUP, meshCountB) == 24);

struct S_MODEL_COLL_SHAPE {
    float values[24];
};
static_assert(sizeof(S_MODEL_COLL_SHAPE) == 96);

struct S_MODEL_COLL_GROUP {
    std::uint32_t kind;
    std::uint32_t shapeCount;
    S_MODEL_COLL_SHAPE* shapes;
};
static_assert(sizeof(S_MODEL_COLL_GROUP) == 16);

// The head of every table the cloth code reads: a count, 4 spare bytes, the records.
struct S_MODEL_TABLE {
    std::uint32_t count;
    std::uint32_t reserved;
    template <class T> T* Records() { return reinterpret_cast<T*>(this + 1); }
    template <class T> const T* Records() const { return reinterpret_cast<const T*>(this + 1); }
};
static_assert(sizeof(S_MODEL_TABLE) == 8);

struct S_MODEL_EXTR {
    std::int32_t jointA;
    std::int32_t jointB;
    float pointA[3];
    float pointB[3];
    float farDistance;
    float nearDistance;
    float unused[2];
};
static_assert(sizeof(S_MODEL_EXTR) == 48);

struct S_MODEL_EXTR_SET {
    std::uint32_t count;
    std::uint32_t external; // an item names a negative joint
    S_MODEL_EXTR* items;
};

// Cloth and hair objects: the file header kept whole, then the addresses of its arrays.
struct S_MODEL_NUNO1 {
    std::uint8_t header[100];
    std::uint8_t pad[4];
    std::uint8_t* arrays[5];
};
struct S_MODEL_NUNO2 {
    std::uint8_t header[80];
    std::uint8_t* arrays[2];
};
struct S_MODEL_NUNV {
    std::uint8_t header[100];
    std::uint8_t pad[4];
    std::uint8_t* arrays[4];
};
struct S_MODEL_NUNS {
    std::uint8_t header[192];
    std::uint8_t* arrays[8];
};
struct S_MODEL_HAIR {
    std::uint8_t header[52];
    std::uint8_t pad[4];
    std::uint8_t* arrays[3];
};
static_assert(sizeof(S_MODEL_NUNO1) == 144 && sizeof(S_MODEL_NUNO2) == 96 && sizeof(S_MODEL_NUNV) == 136 &&
              sizeof(S_MODEL_NUNS) == 256 && sizeof(S_MODEL_HAIR) == 80);

} // namespace fzgl
