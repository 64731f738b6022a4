#pragma once
// A figure whose vertices and indices are written at run time: the visualiser's lines
// and triangles and the meshes it builds from collision shapes. Vertices are 48
// bytes: position float4, normal float4, colour word, texture coordinate float2.
#include "engine/graphics/Figure.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace FzglUT {

class CFigurePrimitive final : public fzgl::CFigureBase {
public:
    static constexpr std::uint32_t kStride = 48;
    static constexpr std::uint32_t kLineList = 1;

    // Null on failure (nothing kept). No indices when indexCapacity is 0.
    static CFigurePrimitive* Create(fzgl::CDX11GraphicsDevice* context, fzgl::IMemoryAllocator* allocator,
                                    std::uint32_t vertexCapacity, std::uint32_t indexCapacity, std::uint32_t kind);
    ~CFigurePrimitive() override;

    bool Draw() override;
    std::uint32_t GetKind() const override { return m_kind; }
    void SetKind(std::uint32_t kind) { m_kind = kind; }
    void SetFigureColor(std::uint32_t color) { m_color = color; }

    // Maps the vertices once; with reset the count goes to 0 and every vertex takes
    // the figure's colour. False when the map fails.
    bool BeginVertices(bool reset);
    // False (nothing written) beyond the capacity or while not mapped.
    bool AddVertex(float x, float y, float z);
    bool AddVertex(const Vector4& p) { return AddVertex(p.x, p.y, p.z); }
    // These describe the vertex the next AddVertex writes.
    void SetNormal(float x, float y, float z);
    void SetNormal(const Vector4& n) { SetNormal(n.x, n.y, n.z); }
    void SetColor(std::uint32_t color);
    void SetTexCoord(float u, float v);
    void EndVertices();

    bool BeginIndices(bool reset);
    bool AddIndex(std::uint32_t index);
    bool AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    void EndIndices();

    std::uint64_t m_vertexCapacity = 0;
    std::uint64_t m_vertexCount = 0;
    std::uint8_t* m_vertices = nullptr; // mapped
    std::uint8_t* m_vertexCursor = nullptr;
    std::uint64_t m_indexCapacity = 0;
    std::uint64_t m_indexCount = 0;
    std::uint32_t* m_indices = nullptr; // mapped
    std::uint32_t* m_indexCursor = nullptr;
    Vector4 m_buildExtents{};
    std::uint32_t m_kind = 3;

private:
    CFigurePrimitive() : CFigureBase(0xFFA8A8A8u) {}
};

} // namespace FzglUT
