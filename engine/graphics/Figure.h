#pragma once
// Debug figures: small reference-counted meshes that own their streams and declaration
// and record themselves into their graphics context with one call. They carry no
// transform and no shader: the caller binds both before Draw.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11IndexStream;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class IMemoryAllocator;

// What a figure's mesh is built from; counts are clamped by the builder.
struct S_FIGURE_SHAPE {
    enum EKind : std::uint32_t { kBox, kPlane, kCylinder, kSphere, kHemisphere, kSpot };
    EKind kind;
    float a, b, c;         // box sizes; plane width, height; radius and height or length
    std::uint32_t n1, n2;  // segments/slices, rings/stacks/segments along
};

class CFigureBase : public CResource {
public:
    // Topology code of every figure's draw: triangle list.
    static constexpr std::uint32_t kTriangleList = 3;

    explicit CFigureBase(std::uint32_t color = 0xFF000000u) : m_color(color) {}
    ~CFigureBase() override;
    // Runs the destructor, then returns the memory to the allocator recorded at creation.
    void Destroy() override;
    virtual bool Draw() = 0;
    virtual std::uint32_t GetKind() const { return kTriangleList; }

    // Builds the clamped shape's streams and declaration through `context`; with a
    // scratch allocator the data goes in as initial contents, else through locks.
    bool BuildMesh(CDX11GraphicsDevice* context, const S_FIGURE_SHAPE& shape, IMemoryAllocator* scratch,
                   std::uint32_t tag);
    // Binds index stream (when there is one), declaration and stream 0, then records
    // a draw of `count` vertices or indices from 0 and one countdown step.
    void RecordDraw(std::uint32_t stride, std::uint32_t count);
    // Second half of Create: holds the context and keeps the allocator.
    void Adopt(CDX11GraphicsDevice* context, IMemoryAllocator* allocator);

    CDX11GraphicsDevice* m_context = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_vertexStream = nullptr;
    CDX11IndexStream* m_indexStream = nullptr;
    std::uint32_t m_color;
    // Counts as built (clamped): segments/slices and rings/stacks.
    std::uint32_t m_count0 = 0, m_count1 = 0;
};

class CFigureBox final : public CFigureBase {
public:
    static CFigureBox* Create(CDX11GraphicsDevice* context, IMemoryAllocator* allocator, std::uint32_t color,
                              float sx, float sy, float sz, IMemoryAllocator* scratch);
    bool Draw() override;
};

class CFigurePlane final : public CFigureBase {
public:
    static CFigurePlane* Create(CDX11GraphicsDevice* context, IMemoryAllocator* allocator, std::uint32_t color,
                                float width, float height, IMemoryAllocator* scratch);
    bool Draw() override;
};

class CFigureCylinder final : public CFigureBase {
public:
    static CFigureCylinder* Create(CDX11GraphicsDevice* context, IMemoryAllocator* allocator, std::uint32_t color,
                                   float radius, float height, std::uint32_t segments, std::uint32_t rings,
                                   IMemoryAllocator* scratch);
    bool Draw() override;
};

class CFigureSphere final : public CFigureBase {
public:
    static CFigureSphere* Create(CDX11GraphicsDevice* context, IMemoryAllocator* allocator, std::uint32_t color,
                                 float radius, std::uint32_t slices, std::uint32_t stacks,
                                 IMemoryAllocator* scratch);
    bool Draw() override;
    void DrawInstanced(std::uint32_t instances);
};

class CFigureHemisphere final : public CFigureBase {
public:
    static CFigureHemisphere* Create(CDX11GraphicsDevice* context, IMemoryAllocator* allocator, std::uint32_t color,
                                     float radius, std::uint32_t slices, std::uint32_t stacks,
                                     IMemoryAllocator* scratch);
    bool Draw() override;
    void DrawInstanced(std::uint32_t instances);
};

// The spot-light cone: apex at the origin, opening along -Y, closed by a flat base.
class CFigureSpot final : public CFigureBase {
public:
    static CFigureSpot* Create(CDX11GraphicsDevice* context, IMemoryAllocator* allocator, std::uint32_t color,
                               float radius, float length, std::uint32_t slices, std::uint32_t segments);
    static Vector4 GetAxis() { return Vector4{0.0f, -1.0f, 0.0f, 0.0f}; }
    bool Draw() override;
};

} // namespace fzgl
