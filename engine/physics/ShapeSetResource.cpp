/*
 * Turns a packed shape-set image into live collision shapes. Load reads the image into a temporary
 * block; Build checks the header, creates the set and fills it in one of two ways chosen by the
 * form byte at offset 11: one shape around an embedded mesh or hull, or a run of type bytes
 * followed by packed primitives. The set takes its first reference before it is filled, so a
 * failed build is undone by releasing it, and the destructor has to accept a partly filled set.
 */
#include "engine/physics/ShapeSetResource.h"

#include <new>

#include "engine/collision/CollisionData.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionDataImage.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ConvexHullResource.h"
#include "engine/physics/MeshBvhResource.h"

namespace fzgl {

namespace {

constexpr uint8_t kShapeSetMeshForm = 1;
constexpr uint8_t kShapeSetHullForm = 2;

// Bytes of a packed primitive of a type byte; 0 for a type that creates nothing.
uint32_t ShapeSetEntrySize(int8_t type) {
    // Packed sizes have no padding: a box is five 4-float vectors (80 bytes), a sphere a vector
    // and a float (20), a cylinder or capsule two vectors and two floats (40). The type is signed,
    // so a byte of 0xFF arrives as -1 and gives 0.
    switch (type) {
        case 0: return 80;
        case 1: return 20;
        case 2: return 40;
        case 3: return 40;
        default: return 0;
    }
}

// Reads float by float, because a packed record can start at any byte offset.
Vector4 ShapeSetFloat4(const uint8_t* p) {
    return Vector4{ReadImageF32(p), ReadImageF32(p + 4), ReadImageF32(p + 8), ReadImageF32(p + 12)};
}

// The packed bytes into an aligned record, then the shape.
CCollisionShape* ShapeSetCreatePrimitive(CCollisionContext* context, int8_t type, const uint8_t* p) {
    // The default case takes type 3 and whatever else arrives, so the caller must first drop types
    // whose ShapeSetEntrySize is 0 and check that the record ends inside the image.
    switch (type) {
        case 0: {
            S_ORIENTED_BOX r{};
            r.centre = ShapeSetFloat4(p);
            for (int i = 0; i < 3; ++i) r.axis[i] = ShapeSetFloat4(p + 16 + 16 * i);
            r.halfExtents = ShapeSetFloat4(p + 64);
            return CCollisionShape::CreateBox(context, r);
        }
        case 1: {
            S_SPHERE r{};
            r.centre = ShapeSetFloat4(p);
            r.radius = ReadImageF32(p + 16);
            return CCollisionShape::CreateSphere(context, r);
        }
        case 2: {
            S_CYLINDER r{};
            r.centre = ShapeSetFloat4(p);
            r.axis = ShapeSetFloat4(p + 16);
            r.halfHeight = ReadImageF32(p + 32);
            r.radius = ReadImageF32(p + 36);
            return CCollisionShape::CreateCylinder(context, r);
        }
        default: {
            S_CAPSULE r{};
            r.centre = ShapeSetFloat4(p);
            r.axis = ShapeSetFloat4(p + 16);
            r.halfLength = ReadImageF32(p + 32);
            r.radius = ReadImageF32(p + 36);
            return CCollisionShape::CreateCapsule(context, r);
        }
    }
}

}  // namespace

// Versions above kShapeSetVersion pass too; only older ones are turned away.
bool CShapeSetResource::IsHeader(const uint8_t* h) {
    return h[0] == 'O' && h[1] == 'C' && h[2] == '1' && h[3] == 'G' && ReadImageU32(h + 4) >= kShapeSetVersion;
}

// The count byte is signed, so a usable set has 1 to 127 entries; 0 and 0x80 upwards are refused.
bool CShapeSetResource::IsValidImage(const uint8_t* h) { return IsHeader(h) && int8_t(h[10]) > 0; }

// Leaves byte 8 as the caller had it. The count at byte 10 becomes 0, so the header passes
// IsHeader but not IsValidImage until a count is written.
void CShapeSetResource::InitHeader(uint8_t* h) {
    h[0] = 'O';
    h[1] = 'C';
    h[2] = '1';
    h[3] = 'G';
    h[4] = uint8_t(kShapeSetVersion);
    h[5] = h[6] = h[7] = 0;
    for (int i = 9; i < 16; ++i) h[i] = 0;
}

uint8_t* CShapeSetResource::ReadImage(IInputStream* stream, IMemoryAllocator* allocator, uint64_t reserve,
                                      uint64_t* length) {
    // The total size is a signed field: a negative one is far above any limit here.
    return ReadCollisionImage(stream, ChooseCollisionAllocator(allocator), reserve, kShapeSetHeaderSize, 12,
                              0x7FFFFFFFu, &CShapeSetResource::IsValidImage, length);
}

CShapeSetResource* CShapeSetResource::Load(CCollisionContext* context, IInputStream* stream) {
    IMemoryAllocator* allocator = ContextAllocator(context);
    if (allocator == nullptr) return nullptr;
    uint64_t length = 0;
    uint8_t* block = ReadImage(stream, allocator, 0, &length);
    if (block == nullptr) return nullptr;
    CShapeSetResource* set = Build(context, block, length);
    allocator->Free(block);
    return set;
}

// Works on the image in place and allocates nothing until the header, total size and body offset
// have been checked.
CShapeSetResource* CShapeSetResource::Build(CCollisionContext* context, const uint8_t* image, uint64_t length) {
    IMemoryAllocator* allocator = ContextAllocator(context);
    if (allocator == nullptr || image == nullptr || length < kShapeSetHeaderSize || !IsValidImage(image)) {
        return nullptr;
    }
    const int64_t total = int32_t(ReadImageU32(image + 12));
    // The byte at 9 is a signed shift of the body from the end of the header: 4 puts the body at
    // 20, -16 puts it at 0, and -20 gives -4, which the next check refuses. That check also keeps
    // total - body from wrapping in BuildEmbedded.
    const int64_t body = int64_t(kShapeSetHeaderSize) + int8_t(image[9]);
    if (total < int64_t(kShapeSetHeaderSize) || uint64_t(total) > length || body < 0 || body > total) return nullptr;
    const uint32_t count = uint32_t(int8_t(image[10]));

    const S_ALLOC_INFO info{kCollisionRuntimeTag, 0, 0};
    void* memory = allocator->AllocAligned(sizeof(CShapeSetResource), 16, info);
    if (memory == nullptr) return nullptr;
    auto* set = new (memory) CShapeSetResource();
    // The reference count and allocator must be set before the first step that can fail, because
    // the release below runs through Destroy, which frees with m_allocator.
    set->m_refCount = 1;
    set->m_allocator = allocator;
    // The slots are not cleared. That holds because m_count rises only as a slot is written, and
    // readers stop at m_count.
    set->m_shapes = static_cast<CCollisionShape**>(allocator->Alloc(sizeof(CCollisionShape*) * count, info));
    bool built = set->m_shapes != nullptr;
    if (built) {
        set->m_capacity = count;
        const uint8_t form = image[11];
        built = form == kShapeSetMeshForm || form == kShapeSetHullForm
                    ? set->BuildEmbedded(context, form, image, uint64_t(total), uint64_t(body))
                    : set->BuildPrimitives(context, image, uint64_t(total), uint64_t(body));
    }
    if (!built) {
        // Whatever was made so far goes with the set.
        ReleaseRefLocked(set);
        return nullptr;
    }
    return set;
}

// The shared data is stored in a member before the shape is made, so the destructor releases it if
// a later step fails. One slot is used whatever the header's count says; that slot exists because
// the count is at least 1.
bool CShapeSetResource::BuildEmbedded(CCollisionContext* context, uint8_t form, const uint8_t* image, uint64_t total,
                                      uint64_t body) {
    CCollisionShape* shape = nullptr;
    if (form == kShapeSetMeshForm) {
        m_mesh = CMeshBvhResource::CreateFromImage(image + body, total - body, m_allocator, context->GetMeshPlanes());
        if (m_mesh == nullptr) return false;
        shape = CCollisionShape::CreateMeshShape(context, m_mesh);
    } else {
        m_hull = CConvexHullResource::CreateFromImage(image + body, total - body, m_allocator);
        if (m_hull == nullptr) return false;
        shape = CCollisionShape::CreateHullShape(context, m_hull);
    }
    m_shapes[m_count++] = shape;
    return true;
}

bool CShapeSetResource::BuildPrimitives(CCollisionContext* context, const uint8_t* image, uint64_t total,
                                        uint64_t body) {
    if (body + m_capacity > total) return false;
    // Records start right behind the type bytes. With body 16 and types 0, 1, 2 the types lie at
    // 16 to 18, the box at 19, the sphere at 99 and the cylinder at 119, so total must be at least
    // 159.
    uint64_t cursor = body + m_capacity;
    for (uint32_t i = 0; i < m_capacity; ++i) {
        const int8_t type = int8_t(image[body + i]);
        const uint32_t size = ShapeSetEntrySize(type);
        // An unknown type uses up no bytes and no slot, so later shapes move down and m_count ends
        // below m_capacity. A shape that could not be created does keep its slot, as null.
        if (size == 0) continue;
        if (cursor + size > total) return false;
        m_shapes[m_count++] = ShapeSetCreatePrimitive(context, type, image + cursor);
        cursor += size;
    }
    return true;
}

CShapeSetResource::~CShapeSetResource() {
    if (m_shapes != nullptr) {
        for (uint32_t i = 0; i < m_count; ++i) {
            if (m_shapes[i] != nullptr) ReleaseRefLocked(m_shapes[i]);
            m_shapes[i] = nullptr;
        }
        m_allocator->Free(m_shapes);
    }
    // The mesh and hull go after the shapes that were created from them.
    if (m_mesh != nullptr) ReleaseRefLocked(m_mesh);
    if (m_hull != nullptr) ReleaseRefLocked(m_hull);
}

void CShapeSetResource::Destroy() {
    // The allocator is copied first because m_allocator may not be read once the destructor has
    // run. The object was built by placement new, so it is destroyed and freed in two steps.
    IMemoryAllocator* allocator = m_allocator;
    this->~CShapeSetResource();
    allocator->Free(this);
}

}  // namespace fzgl
