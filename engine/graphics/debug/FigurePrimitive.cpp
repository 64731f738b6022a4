/*
 * Builds figures from vertices and optional indices written straight into mapped streams, then
 * records the commands that draw them. Writing runs from a Begin call through the Set and Add
 * calls to the matching End call, which unlocks the stream before Draw. The counts outlive the
 * mapping, so a later Begin without reset goes on after the last entry. Draw takes the whole
 * content from the counts, indexed as soon as one index is held.
 */
#include "engine/graphics/debug/FigurePrimitive.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"

#include <cstring>
#include <new>

namespace FzglUT {

namespace {

constexpr std::uint32_t kPrimitiveTag = 13;
// Read and write: a map without reset keeps what earlier draws appended.
constexpr std::uint32_t kPrimitiveLockMode = 2;

// The offsets must agree with the writers below: position at 0, normal at 16, colour at 32,
// texture coordinate at 36. The last ends at byte 44, so 4 bytes of the 48-byte stride belong to
// no element.
constexpr fzgl::S_VERTEX_ELEMENT kPrimitiveElements[4] = {
    {0, 0, 3, 0, 0, 0}, {0, 16, 3, 0, 3, 0}, {0, 32, 13, 0, 10, 0}, {0, 36, 1, 0, 5, 0}};

void PrimitivePutFloats(std::uint8_t* at, float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    std::memcpy(at, v, sizeof v);
}

} // namespace

CFigurePrimitive* CFigurePrimitive::Create(fzgl::CDX11GraphicsDevice* context, fzgl::IMemoryAllocator* allocator,
                                           std::uint32_t vertexCapacity, std::uint32_t indexCapacity,
                                           std::uint32_t kind) {
    if (!context) return nullptr;
    if (!allocator) allocator = fzgl::GetSystem() ? fzgl::GetSystem()->m_allocator : nullptr;
    if (!allocator || vertexCapacity == 0) return nullptr;
    void* memory = allocator->AllocAlignedZeroed(sizeof(CFigurePrimitive), 16, fzgl::S_ALLOC_INFO{kPrimitiveTag, 0, 0});
    if (!memory) return nullptr;
    auto* figure = new (memory) CFigurePrimitive();
    figure->m_refCount = 1;
    figure->m_declaration = context->CreateVertexDeclaration(kPrimitiveElements, 4);
    figure->m_vertexStream = context->CreateVertexStream(nullptr, std::uint64_t{vertexCapacity} * kStride, 0);
    if (indexCapacity) figure->m_indexStream = context->CreateIndexStream(nullptr, std::uint64_t{indexCapacity} * 4, 2, 0);
    // One test covers all three creations. Adopt has not run yet, so the figure is destroyed and
    // its block returned here by hand.
    if (!figure->m_declaration || !figure->m_vertexStream || (indexCapacity && !figure->m_indexStream)) {
        figure->~CFigurePrimitive();
        allocator->Free(memory);
        return nullptr;
    }
    figure->m_vertexCapacity = vertexCapacity;
    figure->m_indexCapacity = indexCapacity;
    figure->m_kind = kind;
    figure->Adopt(context, allocator);
    return figure;
}

CFigurePrimitive::~CFigurePrimitive() {
    // The streams are inherited members, so they are unlocked here, before the base destructor
    // runs.
    if (m_vertices) m_vertexStream->Unlock();
    if (m_indices) m_indexStream->Unlock();
    m_vertices = m_vertexCursor = nullptr;
    m_indices = m_indexCursor = nullptr;
}

bool CFigurePrimitive::BeginVertices(bool reset) {
    if (!m_vertices) {
        void* mapped = nullptr;
        m_vertexStream->LockAll(&mapped, kPrimitiveLockMode);
        if (!mapped) return false;
        m_vertices = static_cast<std::uint8_t*>(mapped);
    }
    if (reset) {
        m_vertexCount = 0;
        // AddVertex writes no colour, so the whole capacity is painted in advance and SetColor
        // overrides single vertices. Normals and texture coordinates keep their old bytes.
        for (std::uint64_t i = 0; i < m_vertexCapacity; ++i) std::memcpy(m_vertices + i * kStride + 32, &m_color, 4);
    }
    // Appending resumes behind the vertices already held: after 2 of them the cursor stands at
    // byte 96.
    m_vertexCursor = m_vertices + m_vertexCount * kStride;
    return true;
}

// Writes the position and moves the cursor on, which closes the vertex: its normal, colour and
// texture coordinate have to be set before this call.
bool CFigurePrimitive::AddVertex(float x, float y, float z) {
    if (!m_vertices || m_vertexCount >= m_vertexCapacity) return false;
    PrimitivePutFloats(m_vertexCursor, x, y, z, 1.0f);
    ++m_vertexCount;
    m_vertexCursor += kStride;
    return true;
}

void CFigurePrimitive::SetNormal(float x, float y, float z) {
    if (m_vertices && m_vertexCount < m_vertexCapacity) PrimitivePutFloats(m_vertexCursor + 16, x, y, z, 0.0f);
}

void CFigurePrimitive::SetColor(std::uint32_t color) {
    if (m_vertices && m_vertexCount < m_vertexCapacity) std::memcpy(m_vertexCursor + 32, &color, 4);
}

void CFigurePrimitive::SetTexCoord(float u, float v) {
    if (!m_vertices || m_vertexCount >= m_vertexCapacity) return;
    const float uv[2] = {u, v};
    std::memcpy(m_vertexCursor + 36, uv, sizeof uv);
}

// Keeps m_vertexCount, which both Draw and an appending BeginVertices need.
void CFigurePrimitive::EndVertices() {
    if (!m_vertices) return;
    m_vertexStream->Unlock();
    m_vertices = m_vertexCursor = nullptr;
}

// Fails for a figure created with an index capacity of 0, as it has no index stream.
bool CFigurePrimitive::BeginIndices(bool reset) {
    if (!m_indexStream) return false;
    if (!m_indices) {
        void* mapped = nullptr;
        m_indexStream->LockAll(&mapped, kPrimitiveLockMode);
        if (!mapped) return false;
        m_indices = static_cast<std::uint32_t*>(mapped);
    }
    if (reset) m_indexCount = 0;
    m_indexCursor = m_indices + m_indexCount;
    return true;
}

bool CFigurePrimitive::AddIndex(std::uint32_t index) {
    if (!m_indices || m_indexCount >= m_indexCapacity) return false;
    *m_indexCursor++ = index;
    ++m_indexCount;
    return true;
}

bool CFigurePrimitive::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Room for all three is checked first, so no part of a triangle is stored: with 6 indices held
    // and a capacity of 8, 9 > 8 refuses it.
    if (!m_indices || m_indexCount + 3 > m_indexCapacity) return false;
    AddIndex(a);
    AddIndex(b);
    return AddIndex(c);
}

void CFigurePrimitive::EndIndices() {
    if (!m_indices) return;
    m_indexStream->Unlock();
    m_indices = m_indexCursor = nullptr;
}

bool CFigurePrimitive::Draw() {
    // An empty figure counts as drawn and records nothing.
    if (m_vertexCount < 1) return true;
    fzgl::CDX11GraphicsDevice* context = m_context;
    context->SetVertexDeclaration(m_declaration);
    context->SetVertexStream(0, m_vertexStream, kStride, 0);
    const bool indexed = m_indexCount != 0;
    if (indexed) context->SetIndexStream(m_indexStream);
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = fzgl::GfxWord(indexed ? fzgl::kGfxDrawIndexed : fzgl::kGfxDraw, m_kind);
        p[1] = 0;
        // The cast loses nothing, since Create takes both capacities as 32-bit values and the
        // counts stay within them.
        p[2] = static_cast<std::uint32_t>(indexed ? m_indexCount : m_vertexCount);
        context->Commit(p + 3);
    }
    context->EndCommand();
    return true;
}

} // namespace FzglUT
