#pragma once
// The debug visualiser: one process-wide object that draws collision shapes and simple
// geometry through an ordinary skinning shader (each shape's world transform goes into
// palette entry 0, then the matching unit figure is drawn), queues shapes as wrappers
// for a later drawing pass, caches figures built from collision meshes and height
// fields, and carries the timing graph. Nothing of the game starts it; it is meant for
// the thread that records the device's commands and takes no lock.
#include "engine/collision/ShapeRecords.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {
class CDX11GraphicsDevice;
class CDX11SynergisticGraphicsContext;
class CDebugTextWriter;
class CFigurePlane;
class CFigureBox;
class CFigureSphere;
class CFigureCylinder;
class CFigureHemisphere;
class CShader;
class IMemoryAllocator;
struct S_MESH_VIEW;
struct S_HEIGHTFIELD_PLACEMENT;
} // namespace fzgl

namespace FzglUT {

class CFigurePrimitive;
class CDrawWrapperList;
class CTimingGraph;

struct S_MESH_CACHE_ENTRY {
    CFigurePrimitive* figure;
    const void* key; // the collision data the figure was built from
};

class CVisualizer {
public:
    static constexpr std::uint32_t kPrimitiveVertices = 1024;

    fzgl::CDX11GraphicsDevice* m_context = nullptr;
    CFigurePrimitive* m_primitive = nullptr;
    fzgl::CFigurePlane* m_plane = nullptr;
    fzgl::CFigureBox* m_box = nullptr;
    fzgl::CFigureSphere* m_sphere = nullptr;
    fzgl::CFigureCylinder* m_cylinder = nullptr;
    fzgl::CFigureHemisphere* m_hemisphere = nullptr;
    S_MESH_CACHE_ENTRY* m_meshes = nullptr;
    std::uint64_t m_meshCount = 0;
    CTimingGraph* m_graph = nullptr;
    CDrawWrapperList* m_wrappers = nullptr;
    fzgl::IMemoryAllocator* m_allocator = nullptr;
    std::uint32_t m_color = 0xFFA8A8A8u;
};

// Null context: the graphics device; null allocator: the system allocator. True at
// once when the visualiser exists; on any failure nothing stays and false.
bool Initialize(fzgl::CDX11GraphicsDevice* context, fzgl::IMemoryAllocator* allocator, std::uint32_t slices,
                std::uint32_t stacks);
void Terminate();
CVisualizer* GetInstance();

// Queued shapes; a wrapper that cannot be made or kept is dropped.
void AddIntervalBox(const fzgl::S_INTERVAL_BOX& box, std::uint32_t color, bool wireframe, bool oneShot);
void AddSphere(const fzgl::S_SPHERE& sphere, std::uint32_t color, bool wireframe, bool oneShot);
void AddSphere(const Vector4& centre, float radius, std::uint32_t color, bool oneShot);
// Draws every queued wrapper in order with its colour and fill mode, then drops the
// one-shot ones.
void DrawWrappers(fzgl::CShader* shader);
// Empties the line and triangle figure.
void ResetPrimitive();

void DrawIntervalBox(const fzgl::S_INTERVAL_BOX& box, fzgl::CShader* shader);
void DrawOrientedBox(const fzgl::S_ORIENTED_BOX& box, fzgl::CShader* shader);
void DrawSphere(const fzgl::S_SPHERE& sphere, fzgl::CShader* shader, const Quaternion* rotation);
void DrawCylinder(const fzgl::S_CYLINDER& cylinder, fzgl::CShader* shader, const Quaternion* rotation);
void DrawCapsule(const fzgl::S_CAPSULE& capsule, fzgl::CShader* shader, const Quaternion* rotation);
void DrawPlane(const fzgl::S_PLANE& plane, fzgl::CShader* shader);
// Lines and triangles stay in the primitive figure, drawn again with every later
// one, until ResetPrimitive; beyond its 1,024 vertices appends are refused.
void DrawSegment(const Vector4& p0, const Vector4& p1, fzgl::CShader* shader);
void DrawRay(const Vector4& origin, const Vector4& direction, fzgl::CShader* shader);
void DrawTriangle(const fzgl::S_TRIANGLE& triangle, fzgl::CShader* shader);
// Meshes are built once per data pointer; later changes of the data are not seen.
void DrawMesh16(const fzgl::S_MESH_VIEW& mesh, const Matrix44& world, fzgl::CShader* shader);
void DrawMesh32(const Vector4* vertices, const std::uint32_t* triangles, std::uint32_t triangleCount,
                fzgl::CShader* shader);
void DrawHeightField(const fzgl::S_HEIGHTFIELD_PLACEMENT& placement, fzgl::CShader* shader);

// The timing graph's entries.
void BeginTimer(std::uint32_t series);
void EndTimer(std::uint32_t series);
void ClearTimer(std::uint32_t series);
void AddTimerTicks(std::uint32_t series, std::uint64_t ticks);
void SetSeries(std::uint32_t series, const char* name, std::uint32_t color);
void SetGraphLayout(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, float scaleStep,
                    std::uint64_t historyLength);
void SetScaleStep(float step);
void UpdateGraph();
void DrawGraph(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CDebugTextWriter* writer);
CTimingGraph* GetGraph();

// Vertex normals of a height field built in one pass over its triangles in index
// order: each non-degenerate triangle's unit normal is added to its three vertices
// while the sum stays finite and not near zero; (0, 1, 0) where nothing was added.
void ComputeHeightFieldNormals(const Vector4* positions, std::uint32_t vertexCount, const std::uint32_t* indices,
                               std::uint32_t indexCount, Vector4* normals);

} // namespace FzglUT
