// Creation, release and drawing of the debug figures.
#include "engine/graphics/Figure.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/FigureMesh.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"

#include <algorithm>
#include <new>

namespace fzgl {
namespace {

constexpr std::uint32_t kFigureTag = 13;
constexpr std::uint32_t kFigureSpotTag = 44;

// Position float3, normal float3, colour R8G8B8A8, then (plane) a texture coordinate.
constexpr S_VERTEX_ELEMENT kFigureElements[4] = {
    {0, 0, 2, 0, 0, 0}, {0, 12, 2, 0, 3, 0}, {0, 24, 13, 0, 10, 0}, {0, 28, 1, 0, 5, 0}};

// Element counts and vertex size in bytes. An index count of 0 marks a figure that is drawn
// straight from its vertices.
struct FigureSizes {
    std::uint32_t vertices, indices, stride;
};

// Raises the subdivision counts to the smallest that still form a solid: a cylinder asked for with
// 0 and 0 becomes 3 and 1, a sphere with 2 and 1 becomes 3 and 2. Box and plane do not use the
// counts.
S_FIGURE_SHAPE FigureClamp(S_FIGURE_SHAPE shape) {
    switch (shape.kind) {
    case S_FIGURE_SHAPE::kCylinder:
    case S_FIGURE_SHAPE::kSpot:
        shape.n1 = std::max(shape.n1, 3u);
        shape.n2 = std::max(shape.n2, 1u);
        break;
    case S_FIGURE_SHAPE::kSphere:
    case S_FIGURE_SHAPE::kHemisphere:
        shape.n1 = std::max(shape.n1, 3u);
        shape.n2 = std::max(shape.n2, 2u);
        break;
    default: break;
    }
    return shape;
}

// Expects clamped counts. The sizes must match what FigureWrite produces for the same shape, since
// the buffers are sized from them.
FigureSizes FigureSizesOf(const S_FIGURE_SHAPE& s) {
    switch (s.kind) {
    case S_FIGURE_SHAPE::kBox: return {kFigureBoxVertices, 0, 28};
    // 36 bytes are the common 28 plus a texture coordinate of two floats.
    case S_FIGURE_SHAPE::kPlane: return {kFigurePlaneVertices, 0, 36};
    case S_FIGURE_SHAPE::kCylinder:
        return {FigureCylinderVertexCount(s.n1, s.n2), FigureCylinderIndexCount(s.n1, s.n2), 28};
    case S_FIGURE_SHAPE::kSphere:
        return {FigureSphereVertexCount(s.n1, s.n2), FigureSphereIndexCount(s.n1, s.n2), 28};
    case S_FIGURE_SHAPE::kHemisphere:
        return {FigureHemisphereVertexCount(s.n1, s.n2), FigureHemisphereIndexCount(s.n1, s.n2), 28};
    case S_FIGURE_SHAPE::kSpot: return {FigureSpotVertexCount(s.n1, s.n2), FigureSpotIndexCount(s.n1, s.n2), 28};
    }
    return {0, 0, 28};
}

// Writes the mesh straight into the given memory. Box and plane never touch indices, so it may be
// null for them.
void FigureWrite(const S_FIGURE_SHAPE& s, std::uint32_t color, void* vertices, std::uint32_t* indices) {
    auto* v = static_cast<S_FIGURE_VERTEX*>(vertices);
    switch (s.kind) {
    case S_FIGURE_SHAPE::kBox: WriteFigureBox(v, s.a, s.b, s.c, color); break;
    case S_FIGURE_SHAPE::kPlane:
        WriteFigurePlane(static_cast<S_FIGURE_TEX_VERTEX*>(vertices), s.a, s.b, color);
        break;
    case S_FIGURE_SHAPE::kCylinder: WriteFigureCylinder(v, indices, s.a, s.b, s.n1, s.n2, color); break;
    case S_FIGURE_SHAPE::kSphere: WriteFigureSphere(v, indices, s.a, s.n1, s.n2, false, color); break;
    // Sphere and hemisphere share one writer; the flag selects the half.
    case S_FIGURE_SHAPE::kHemisphere: WriteFigureSphere(v, indices, s.a, s.n1, s.n2, true, color); break;
    case S_FIGURE_SHAPE::kSpot: WriteFigureSpot(v, indices, s.a, s.b, s.n1, s.n2, color); break;
    }
}

// The replay mirror holds the streams it names on the dispatcher thread: one atomic step.
template <class T>
void FigureDropStream(T*& stream) {
    if (stream) ReleaseRefLocked(stream);
    stream = nullptr;
}

template <class T>
T* FigureAllocate(IMemoryAllocator*& allocator, std::uint32_t tag) {
    // The allocator is passed by reference so that the caller also sees the fallback chosen here:
    // the same one must free the figure later.
    if (!allocator) allocator = GetSystem() ? GetSystem()->m_allocator : nullptr;
    if (!allocator) return nullptr;
    void* memory = allocator->AllocAlignedZeroed(sizeof(T), 16, S_ALLOC_INFO{tag, 0, 0});
    if (!memory) return nullptr;
    T* figure = new (memory) T();
    // The creator starts out owning the only reference.
    figure->m_refCount = 1;
    return figure;
}

// Create's common tail: on a failed build the partial figure is undone and freed.
template <class T>
T* FigureFinish(T* figure, bool built, CDX11GraphicsDevice* context, IMemoryAllocator* allocator) {
    // The destructor releases whatever streams were already made. Adopt has not run yet, so no
    // device reference is dropped, and the memory goes back to the allocator by hand.
    if (!built) {
        figure->~T();
        allocator->Free(figure);
        return nullptr;
    }
    figure->Adopt(context, allocator);
    return figure;
}

template <class T>
T* FigureCreate(CDX11GraphicsDevice* context, IMemoryAllocator* allocator, std::uint32_t color,
                const S_FIGURE_SHAPE& shape, IMemoryAllocator* scratch, std::uint32_t tag) {
    // Shared by all the Create functions: allocate, set the colour, build the mesh, then adopt the
    // device or undo it all. Null means that some step failed.
    if (!context) return nullptr;
    T* figure = FigureAllocate<T>(allocator, tag);
    if (!figure) return nullptr;
    // Set before BuildMesh, which writes the colour into every vertex.
    figure->m_color = color;
    return FigureFinish(figure, figure->BuildMesh(context, shape, scratch, tag), context, allocator);
}

} // namespace

CFigureBase::~CFigureBase() {
    FigureDropStream(m_vertexStream);
    FigureDropStream(m_indexStream);
    if (m_declaration) ReleaseRefLocked(m_declaration);
    m_declaration = nullptr;
    // The device goes last, after the objects that were made through it.
    if (m_context) ReleaseRefLocked(m_context);
    m_context = nullptr;
}

void CFigureBase::Destroy() {
    // Copied out first, because members may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CFigureBase();
    if (allocator) allocator->Free(this);
}

void CFigureBase::Adopt(CDX11GraphicsDevice* context, IMemoryAllocator* allocator) {
    // The new device is referenced before the old one is released, so adopting the same device
    // again cannot drop its last reference.
    AddRefLocked(context);
    if (m_context) ReleaseRefLocked(m_context);
    m_context = context;
    m_allocator = allocator;
}

// Fills the streams in one of two ways. With a scratch allocator, the mesh is written to a
// temporary block and the streams are created from it; without one, empty streams are created,
// locked and written in place. On failure the streams made so far stay in the members for the
// destructor to release.
bool CFigureBase::BuildMesh(CDX11GraphicsDevice* context, const S_FIGURE_SHAPE& requested,
                            IMemoryAllocator* scratch, std::uint32_t tag) {
    const S_FIGURE_SHAPE shape = FigureClamp(requested);
    const FigureSizes sizes = FigureSizesOf(shape);
    // The clamped counts are stored, not the requested ones, because Draw works out its index
    // count from them again.
    m_count0 = shape.n1;
    m_count1 = shape.n2;
    // Widened to 64 bits before multiplying, so large subdivision counts do not overflow the byte
    // size.
    const std::uint64_t vertexBytes = std::uint64_t{sizes.vertices} * sizes.stride;
    const std::uint64_t indexBytes = std::uint64_t{sizes.indices} * 4;
    if (scratch) {
        void* block = scratch->Alloc(vertexBytes + indexBytes, S_ALLOC_INFO{tag, 0, 0});
        if (!block) return false;
        auto* bytes = static_cast<std::uint8_t*>(block);
        // Vertices come first and indices follow directly. Both strides, 28 and 36, are multiples
        // of four, so the 32-bit indices keep the alignment of the block.
        FigureWrite(shape, m_color, bytes, reinterpret_cast<std::uint32_t*>(bytes + vertexBytes));
        m_vertexStream = context->CreateVertexStream(bytes, vertexBytes, 0);
        if (sizes.indices) m_indexStream = context->CreateIndexStream(bytes + vertexBytes, indexBytes, 2, 0);
        // Freed before the streams are checked, so a failed creation does not leave the block
        // behind.
        scratch->Free(block);
    } else {
        m_vertexStream = context->CreateVertexStream(nullptr, vertexBytes, 0);
        if (sizes.indices) m_indexStream = context->CreateIndexStream(nullptr, indexBytes, 2, 0);
        void* vertices = nullptr;
        void* indices = nullptr;
        if (m_vertexStream) m_vertexStream->LockAll(&vertices, 1);
        if (m_indexStream) m_indexStream->LockAll(&indices, 1);
        // Missing indices are fine only for a figure that has none.
        const bool locked = vertices && (!sizes.indices || indices);
        if (locked) FigureWrite(shape, m_color, vertices, static_cast<std::uint32_t*>(indices));
        // Each stream is unlocked if its own lock succeeded, even when the other one failed and
        // the mesh was not written.
        if (vertices) m_vertexStream->Unlock();
        if (indices) m_indexStream->Unlock();
        if (!locked) return false;
    }
    if (!m_vertexStream || (sizes.indices && !m_indexStream)) return false;
    // The first three elements are common to all figures; the plane adds the fourth, its texture
    // coordinate.
    m_declaration = context->CreateVertexDeclaration(kFigureElements, sizes.stride == 36 ? 4 : 3);
    return m_declaration != nullptr;
}

// Binds the figure's streams and records a three-word draw. The count means indices when there is
// an index stream and vertices otherwise, so each Draw must pass the one that fits. The stride
// must be the one the mesh was built with.
void CFigureBase::RecordDraw(std::uint32_t stride, std::uint32_t count) {
    CDX11GraphicsDevice* context = m_context;
    if (m_indexStream) context->SetIndexStream(m_indexStream);
    context->SetVertexDeclaration(m_declaration);
    context->SetVertexStream(0, m_vertexStream, stride, 0);
    // If no room can be reserved, the draw is skipped, but the command is still ended below.
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(m_indexStream ? kGfxDrawIndexed : kGfxDraw, GetKind());
        p[1] = 0;
        p[2] = count;
        context->Commit(p + 3);
    }
    context->EndCommand();
}

CFigureBox* CFigureBox::Create(CDX11GraphicsDevice* context, IMemoryAllocator* allocator, std::uint32_t color,
                               float sx, float sy, float sz, IMemoryAllocator* scratch) {
    // The three sizes fill a, b and c of the shape; the counts stay 0 because a box has no
    // subdivisions.
    return FigureCreate<CFigureBox>(context, allocator, color, {S_FIGURE_SHAPE::kBox, sx, sy, sz, 0, 0}, scratch,
                                    kFigureTag);
}

bool CFigureBox::Draw() {
    // A box has no index stream, so the count is in vertices.
    RecordDraw(28, kFigureBoxVertices);
    return true;
}

CFigurePlane* CFigurePlane::Create(CDX11GraphicsDevice* context, IMemoryAllocator* allocator, std::uint32_t color,
                                   float width, float height, IMemoryAllocator* scratch) {
    return FigureCreate<CFigurePlane>(context, allocator, color, {S_FIGURE_SHAPE::kPlane, width, height, 0, 0, 0},
                                      scratch, kFigureTag);
}

bool CFigurePlane::Draw() {
    // The stride is 36 here, as plane vertices carry a texture coordinate.
    RecordDraw(36, kFigurePlaneVertices);
    return true;
}

CFigureCylinder* CFigureCylinder::Create(CDX11GraphicsDevice* context, IMemoryAllocator* allocator,
                                         std::uint32_t color, float radius, float height, std::uint32_t segments,
                                         std::uint32_t rings, IMemoryAllocator* scratch) {
    // Radius and height travel as a and b, segments and rings as n1 and n2. Fewer than 3 segments
    // or 1 ring are raised to those minimums.
    return FigureCreate<CFigureCylinder>(context, allocator, color,
                                         {S_FIGURE_SHAPE::kCylinder, radius, height, 0, segments, rings}, scratch,
                                         kFigureTag);
}

bool CFigureCylinder::Draw() {
    // Taken from the stored clamped counts, so it matches the index stream that was built even if
    // the caller asked for fewer segments.
    RecordDraw(28, FigureCylinderIndexCount(m_count0, m_count1));
    return true;
}

CFigureSphere* CFigureSphere::Create(CDX11GraphicsDevice* context, IMemoryAllocator* allocator, std::uint32_t color,
                                     float radius, std::uint32_t slices, std::uint32_t stacks,
                                     IMemoryAllocator* scratch) {
    // At least 3 slices and 2 stacks are built, whatever was asked for.
    return FigureCreate<CFigureSphere>(context, allocator, color,
                                       {S_FIGURE_SHAPE::kSphere, radius, 0, 0, slices, stacks}, scratch, kFigureTag);
}

bool CFigureSphere::Draw() {
    RecordDraw(28, FigureSphereIndexCount(m_count0, m_count1));
    return true;
}

CFigureHemisphere* CFigureHemisphere::Create(CDX11GraphicsDevice* context, IMemoryAllocator* allocator,
                                             std::uint32_t color, float radius, std::uint32_t slices,
                                             std::uint32_t stacks, IMemoryAllocator* scratch) {
    return FigureCreate<CFigureHemisphere>(context, allocator, color,
                                           {S_FIGURE_SHAPE::kHemisphere, radius, 0, 0, slices, stacks}, scratch,
                                           kFigureTag);
}

bool CFigureHemisphere::Draw() {
    RecordDraw(28, FigureHemisphereIndexCount(m_count0, m_count1));
    return true;
}

namespace {
// Whole bound index stream per instance.
void FigureDrawInstanced(CFigureBase& figure, std::uint32_t instances) {
    // Fits only figures with 28-byte vertices and an index stream, as the stride is fixed and the
    // index stream is bound without a check. The plane and the box cannot be drawn this way.
    CDX11GraphicsDevice* context = figure.m_context;
    context->SetVertexDeclaration(figure.m_declaration);
    context->SetVertexStream(0, figure.m_vertexStream, 28, 0);
    context->SetIndexStream(figure.m_indexStream);
    if (std::uint32_t* p = context->Reserve(2)) {
        // Only the instance count is recorded, so this command takes two words instead of the
        // three of a plain draw.
        p[0] = GfxWord(kGfxDrawIndexedInstancedAll, figure.GetKind());
        p[1] = instances;
        context->Commit(p + 2);
    }
    context->EndCommand();
}
} // namespace

void CFigureSphere::DrawInstanced(std::uint32_t instances) { FigureDrawInstanced(*this, instances); }
void CFigureHemisphere::DrawInstanced(std::uint32_t instances) { FigureDrawInstanced(*this, instances); }

CFigureSpot* CFigureSpot::Create(CDX11GraphicsDevice* context, IMemoryAllocator* allocator, std::uint32_t color,
                                 float radius, float length, std::uint32_t slices, std::uint32_t segments) {
    // Passes no scratch allocator, so a spot is always written into its locked streams. Its memory
    // is counted under a tag of its own.
    return FigureCreate<CFigureSpot>(context, allocator, color,
                                     {S_FIGURE_SHAPE::kSpot, radius, length, 0, slices, segments}, nullptr,
                                     kFigureSpotTag);
}

bool CFigureSpot::Draw() {
    RecordDraw(28, FigureSpotIndexCount(m_count0, m_count1));
    return true;
}

} // namespace fzgl
