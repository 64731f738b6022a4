/*
 * Draws debug shapes, at once or from a queue, and feeds a timing graph, all through one global
 * visualiser. Initialize creates it, and without it the drawing, queueing and timer calls do
 * nothing. Simple shapes scale, turn and move shared unit figures; meshes and height fields are
 * built on first use and cached by the address of their data. Segments and triangles append to one
 * shared primitive until ResetPrimitive empties it. DrawWrappers sets the colour and fill mode for
 * each queued shape, draws it, and afterwards removes the one-shot ones.
 */
#include "engine/graphics/debug/Visualizer.h"

#include "engine/collision/HeightField.h"
#include "engine/collision/MeshImage.h"
#include "engine/collision/ShapeOps.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/Figure.h"
#include "engine/graphics/GraphTiming.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/InlineMath.h"
#include "engine/graphics/debug/DrawWrapper.h"
#include "engine/graphics/debug/FigurePrimitive.h"
#include "engine/math/Math.h"
#include "engine/shader/Shader.h"

#include <cmath>
#include <new>

namespace FzglUT {


namespace {

constexpr std::uint32_t kVisualizerTag = 44;
constexpr std::uint32_t kVisualizerScratchTag = 28;
constexpr float kVisualizerRayLength = 20000.0f;
constexpr float kVisualizerPlaneSize = 40000.0f;

CVisualizer* g_visualizer = nullptr;

// The records are static so that the returned reference outlives the call. A tag other than
// kVisualizerTag gets the scratch record.
const fzgl::S_ALLOC_INFO& VisualizerInfo(std::uint32_t tag) {
    static const fzgl::S_ALLOC_INFO infos[2] = {{kVisualizerTag, 0, 0}, {kVisualizerScratchTag, 0, 0}};
    return tag == kVisualizerTag ? infos[0] : infos[1];
}

// The visualiser owns its figures alone: no lock around their counts.
template <class T>
void VisualizerDrop(T*& figure) {
    // A figure somebody else still references survives this. The pointer is cleared in either
    // case, so a second drop finds null and does nothing.
    if (figure && --figure->m_refCount == 0) figure->Destroy();
    figure = nullptr;
}

// The world matrix travels as bone 0 of the shader's palette. It has to be in place before Apply
// takes the palette's block, and Apply has to come before the figure draws.
void VisualizerDrawFigure(fzgl::CFigureBase* figure, const Matrix44& world, fzgl::CShader* shader) {
    if (!figure || !shader) return;
    fzgl::S_SKINNING_PALETTE& palette = shader->GetSkinningPalette();
    fzgl::CommitBonePalette(palette, 0, 1);
    fzgl::SetBonePaletteMatrix(palette, 0, world);
    shader->Apply(palette.block);
    figure->Draw();
}

void VisualizerDrawShape(fzgl::CFigureBase* figure, const Vector4& scale, const Quaternion& rotation,
                         const Vector4& translation, fzgl::CShader* shader) {
    Matrix44 world;
    Matrix44FromScaleRotationTranslation(&world, &scale, &rotation, &translation);
    VisualizerDrawFigure(figure, world, shader);
}

Quaternion VisualizerIdentity() { return Quaternion{0.0f, 0.0f, 0.0f, 1.0f}; }

// Looks at x, y and z only. A NaN component compares false and so does not count as near zero,
// which is why the callers test VisualizerFinite as well.
bool VisualizerNearZero(const Vector4& v) {
    return std::fabs(v.x) < fzgl::COLLISION_EPSILON && std::fabs(v.y) < fzgl::COLLISION_EPSILON &&
           std::fabs(v.z) < fzgl::COLLISION_EPSILON;
}

bool VisualizerFinite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Compares addresses and never reads through the key. The figure returned is borrowed: the cache
// keeps its reference until Terminate, and the figure shows the data as it was when built.
CFigurePrimitive* VisualizerCached(const void* key) {
    for (std::uint64_t i = 0; i < g_visualizer->m_meshCount; ++i) {
        if (g_visualizer->m_meshes[i].key == key) return g_visualizer->m_meshes[i].figure;
    }
    return nullptr;
}

// Keeps a new figure under its key; a figure the cache cannot take is dropped.
CFigurePrimitive* VisualizerRemember(const void* key, CFigurePrimitive* figure) {
    if (!figure) return nullptr;
    CVisualizer& v = *g_visualizer;
    // The array grows by one entry for each new figure. m_meshes is replaced only on success, so
    // after a failure the entries already cached can still be found.
    void* grown = v.m_allocator->Realloc(v.m_meshes, (v.m_meshCount + 1) * sizeof(S_MESH_CACHE_ENTRY),
                                         VisualizerInfo(kVisualizerTag));
    if (!grown) {
        VisualizerDrop(figure);
        return nullptr;
    }
    v.m_meshes = static_cast<S_MESH_CACHE_ENTRY*>(grown);
    v.m_meshes[v.m_meshCount++] = {figure, key};
    return figure;
}

// Three vertices per triangle, each with the triangle's plane normal.
template <class Corners>
CFigurePrimitive* VisualizerBuildTriangles(std::uint32_t triangleCount, Corners corners) {
    CVisualizer& v = *g_visualizer;
    // The limit keeps 3 * triangleCount within 32 bits: 1431655765 triangles give exactly
    // 0xFFFFFFFF vertices, and one more would wrap to 2.
    if (triangleCount == 0 || triangleCount > 0xFFFFFFFFu / 3) return nullptr;
    CFigurePrimitive* figure = CFigurePrimitive::Create(v.m_context, v.m_allocator, 3 * triangleCount, 0, 3);
    if (!figure) return nullptr;
    if (!figure->BeginVertices(true)) {
        VisualizerDrop(figure);
        return nullptr;
    }
    for (std::uint32_t t = 0; t < triangleCount; ++t) {
        fzgl::S_TRIANGLE triangle{};
        // The caller's function fills in the three corners of triangle t; the plane has to be
        // worked out from them before its normal is read.
        corners(t, triangle.vertex);
        fzgl::UpdateTrianglePlane(&triangle);
        const Vector4 n{triangle.plane.nd.x, triangle.plane.nd.y, triangle.plane.nd.z, 0.0f};
        for (const Vector4& corner : triangle.vertex) {
            // Repeated for each corner, because a normal belongs to one vertex and is not carried
            // to the next.
            figure->SetNormal(n);
            figure->AddVertex(corner);
        }
    }
    figure->EndVertices();
    return figure;
}

// Takes ownership of the wrapper. When the list cannot grow, the wrapper is destroyed and freed
// here and its shape is simply not drawn.
void VisualizerAppend(CDrawWrapper* wrapper, std::uint32_t color, bool wireframe, bool oneShot) {
    wrapper->m_color = color;
    wrapper->m_wireframe = wireframe ? 1 : 0;
    wrapper->m_oneShot = oneShot ? 1 : 0;
    if (!g_visualizer->m_wrappers->PushBack(wrapper)) {
        wrapper->~CDrawWrapper();
        g_visualizer->m_allocator->Free(wrapper);
    }
}

// The adaptor stores a copy of the shape, so the caller's own may go away before the drawing pass.
// Without a visualiser or memory the request is dropped silently.
template <class Shape>
void VisualizerAdd(const Shape& shape, std::uint32_t color, bool wireframe, bool oneShot) {
    if (!g_visualizer) return;
    void* memory = g_visualizer->m_allocator->AllocAligned(sizeof(CDrawWrapperAdaptor<Shape>), 16,
                                                           VisualizerInfo(kVisualizerTag));
    if (!memory) return;
    VisualizerAppend(new (memory) CDrawWrapperAdaptor<Shape>(shape), color, wireframe, oneShot);
}

void VisualizerFillMode(fzgl::CDX11SynergisticGraphicsContext* context, std::uint32_t mode) {
    // No command is recorded for a mode already in force. The remembered mode changes only after
    // the command is committed, so when Reserve gives no room the next call tries again.
    if (context->m_states.fillMode == mode) return;
    std::uint32_t* p = context->Reserve(1);
    if (!p) return;
    p[0] = fzgl::GfxWord(fzgl::kGfxSetFillMode, mode);
    context->Commit(p + 1);
    context->m_states.SetFillMode(mode);
}

} // namespace

CVisualizer* GetInstance() { return g_visualizer; }

bool Initialize(fzgl::CDX11GraphicsDevice* context, fzgl::IMemoryAllocator* allocator, std::uint32_t slices,
                std::uint32_t stacks) {
    // A second call succeeds without looking at its arguments: the first visualiser keeps its
    // context, allocator and tessellation.
    if (g_visualizer) return true;
    if (!context) context = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!allocator) allocator = fzgl::GetSystem() ? fzgl::GetSystem()->m_allocator : nullptr;
    if (!context || !allocator) return false;
    void* memory = allocator->AllocAligned(sizeof(CVisualizer), 16, VisualizerInfo(kVisualizerTag));
    if (!memory) return false;
    g_visualizer = new (memory) CVisualizer();
    CVisualizer& v = *g_visualizer;
    v.m_context = context;
    v.m_allocator = allocator;
    constexpr std::uint32_t white = 0xFFFFFFFFu;
    // Each step runs only if the one before it succeeded, so a non-null m_wrappers at the end
    // proves that the whole chain exists. The other functions rely on this and do not test single
    // figures.
    v.m_primitive = CFigurePrimitive::Create(context, allocator, CVisualizer::kPrimitiveVertices, 0, 3);
    if (v.m_primitive) v.m_plane = fzgl::CFigurePlane::Create(context, allocator, white, kVisualizerPlaneSize,
                                                             kVisualizerPlaneSize, nullptr);
    // The unit figures reach 1 from their centre: the box has sides of 2, the sphere radius 1, the
    // cylinder radius 1 and height 2. Half extents and radii can therefore serve directly as
    // scales.
    if (v.m_plane) v.m_box = fzgl::CFigureBox::Create(context, allocator, white, 2.0f, 2.0f, 2.0f, nullptr);
    if (v.m_box) v.m_sphere = fzgl::CFigureSphere::Create(context, allocator, white, 1.0f, slices, stacks, nullptr);
    if (v.m_sphere)
        v.m_cylinder = fzgl::CFigureCylinder::Create(context, allocator, white, 1.0f, 2.0f, slices, stacks, nullptr);
    if (v.m_cylinder)
        v.m_hemisphere = fzgl::CFigureHemisphere::Create(context, allocator, white, 1.0f, slices, stacks, nullptr);
    if (v.m_hemisphere) v.m_graph = CTimingGraph::Construct(allocator);
    if (v.m_graph) {
        if (void* list = allocator->AllocAligned(sizeof(CDrawWrapperList), 16, VisualizerInfo(kVisualizerTag)))
            v.m_wrappers = new (list) CDrawWrapperList(allocator);
    }
    if (!v.m_wrappers) {
        // Terminate tests each pointer, so it can also take down a visualiser whose creation
        // stopped halfway.
        Terminate();
        return false;
    }
    return true;
}

void Terminate() {
    if (!g_visualizer) return;
    CVisualizer& v = *g_visualizer;
    // Held in a local because it is still needed to free the visualiser's block after the
    // visualiser itself has been destroyed.
    fzgl::IMemoryAllocator* allocator = v.m_allocator;
    if (v.m_wrappers) {
        // The list frees only its pointer array, so the wrappers still queued go first, one-shot
        // or not.
        for (std::uint64_t i = 0; i < v.m_wrappers->Count(); ++i) {
            CDrawWrapper* wrapper = v.m_wrappers->At(i);
            wrapper->~CDrawWrapper();
            allocator->Free(wrapper);
        }
        v.m_wrappers->~CDrawWrapperList();
        allocator->Free(v.m_wrappers);
    }
    if (v.m_graph) v.m_graph->Destroy();
    for (std::uint64_t i = 0; i < v.m_meshCount; ++i) VisualizerDrop(v.m_meshes[i].figure);
    if (v.m_meshes) allocator->Free(v.m_meshes);
    VisualizerDrop(v.m_hemisphere);
    VisualizerDrop(v.m_cylinder);
    VisualizerDrop(v.m_sphere);
    VisualizerDrop(v.m_box);
    VisualizerDrop(v.m_plane);
    VisualizerDrop(v.m_primitive);
    g_visualizer->~CVisualizer();
    allocator->Free(g_visualizer);
    // Cleared last; from here on the other calls see no visualiser and Initialize can create a new
    // one.
    g_visualizer = nullptr;
}

void AddIntervalBox(const fzgl::S_INTERVAL_BOX& box, std::uint32_t color, bool wireframe, bool oneShot) {
    VisualizerAdd(box, color, wireframe, oneShot);
}

void AddSphere(const fzgl::S_SPHERE& sphere, std::uint32_t color, bool wireframe, bool oneShot) {
    VisualizerAdd(sphere, color, wireframe, oneShot);
}

void AddSphere(const Vector4& centre, float radius, std::uint32_t color, bool oneShot) {
    fzgl::S_SPHERE sphere{};
    sphere.centre = Vector4{centre.x, centre.y, centre.z, 0.0f};
    sphere.radius = radius;
    AddSphere(sphere, color, false, oneShot);
}

// Draws the queue in the order it was filled and removes wrappers only when the whole pass is
// over. Wrappers that are not one-shot stay for the next pass.
void DrawWrappers(fzgl::CShader* shader) {
    if (!g_visualizer || !shader) return;
    CVisualizer& v = *g_visualizer;
    fzgl::CDX11SynergisticGraphicsContext* context = v.m_context;
    CDrawWrapperList& list = *v.m_wrappers;
    for (std::uint64_t i = 0; i < list.Count(); ++i) {
        CDrawWrapper* wrapper = list.At(i);
        if (wrapper->m_wireframe) VisualizerFillMode(context, 2);
        const std::uint32_t c = wrapper->m_color;
        // Takes one byte of the colour, lowest first, as a value from 0 to 1. For 0x80FF4020,
        // bytes 0 to 2 give about 0.125, 0.251 and 1.0 for the second vector, and byte 3 gives
        // about 0.502 for the w of the first.
        const auto channel = [c](int byte) { return static_cast<float>((c >> (8 * byte)) & 0xFFu) / 255.0f; };
        const Vector4 block[4] = {{1.0f, 1.0f, 1.0f, channel(3)},
                                  {channel(0), channel(1), channel(2), 1.0f},
                                  {0.0f, 0.0f, 0.0f, 1.0f},
                                  {0.0f, 0.0f, 0.0f, 1.0f}};
        shader->SetVertexFormat(0x333, block);
        // DrawSegment and DrawTriangle take their colour from this member, so it is set before the
        // wrapper draws.
        v.m_color = c;
        wrapper->Draw(shader);
        // Put back after each wrapper so that a wireframe shape does not affect the next one.
        // After a filled shape already drawn in mode 3 this records nothing.
        VisualizerFillMode(context, 3);
    }
    // Runs backwards because EraseAt moves later elements down. With A, B, C, D and one-shot B and
    // D, erasing B moves C into slot 1, but C has been visited already; counting upwards would
    // skip it. An empty list ends the loop at once.
    for (std::uint64_t i = list.Count(); i-- > 0;) {
        CDrawWrapper* wrapper = list.At(i);
        if (!wrapper->m_oneShot) continue;
        list.EraseAt(i);
        wrapper->~CDrawWrapper();
        v.m_allocator->Free(wrapper);
    }
}

void ResetPrimitive() {
    if (!g_visualizer) return;
    CFigurePrimitive* p = g_visualizer->m_primitive;
    // Segments and triangles share this primitive and its single kind, so vertices left from one
    // would be read as the other. The reset empties it and also repaints the whole capacity with
    // the figure's current colour.
    if (p->BeginVertices(true)) p->EndVertices();
}

void DrawIntervalBox(const fzgl::S_INTERVAL_BOX& box, fzgl::CShader* shader) {
    if (!g_visualizer) return;
    // On an axis where the box runs from -1 to 5, the half extent is 3 and the centre 2, so the
    // unit box's faces at -1 and 1 land on -1 and 5.
    VisualizerDrawShape(g_visualizer->m_box, fzgl::IntervalBoxHalfExtents(box), VisualizerIdentity(),
                        fzgl::IntervalBoxCentre(box), shader);
}

void DrawOrientedBox(const fzgl::S_ORIENTED_BOX& box, fzgl::CShader* shader) {
    if (!g_visualizer) return;
    Quaternion q;
    fzgl::GetBoxOrientation(box, &q);
    VisualizerDrawShape(g_visualizer->m_box, box.halfExtents, q, box.centre, shader);
}

void DrawSphere(const fzgl::S_SPHERE& sphere, fzgl::CShader* shader, const Quaternion* rotation) {
    if (!g_visualizer) return;
    Quaternion q = VisualizerIdentity();
    if (rotation) {
        const Quaternion identity = VisualizerIdentity();
        QuaternionMultiply(&q, rotation, &identity);
    }
    const float r = sphere.radius;
    VisualizerDrawShape(g_visualizer->m_sphere, Vector4{r, r, r, 0.0f}, q, sphere.centre, shader);
}

void DrawCylinder(const fzgl::S_CYLINDER& cylinder, fzgl::CShader* shader, const Quaternion* rotation) {
    if (!g_visualizer) return;
    Quaternion q;
    // A rotation passed in replaces the one derived from the cylinder's axis; the two are not
    // combined.
    if (rotation) q = *rotation;
    else fzgl::GetAxisOrientation(cylinder, &q);
    const float r = cylinder.radius;
    // The cylinder figure stands along y, so the half height scales y and the radius scales x and
    // z: radius 2 and half height 5 give a width of 4 and a height of 10.
    VisualizerDrawShape(g_visualizer->m_cylinder, Vector4{r, cylinder.halfHeight, r, 0.0f}, q, cylinder.centre,
                        shader);
}

// Put together from the unit cylinder and two hemispheres. With radius 1, half length 2 and no
// turn, the cylinder covers y from -2 to 2 and the caps add 1 at each end, 6 in all.
void DrawCapsule(const fzgl::S_CAPSULE& capsule, fzgl::CShader* shader, const Quaternion* rotation) {
    if (!g_visualizer) return;
    Quaternion q;
    if (rotation) q = *rotation;
    else fzgl::GetAxisOrientation(capsule, &q);
    const float r = capsule.radius, h = capsule.halfLength;
    VisualizerDrawShape(g_visualizer->m_cylinder, Vector4{r, h, r, 0.0f}, q, capsule.centre, shader);
    const Vector4 up{0.0f, h, 0.0f, 0.0f};
    Vector4 offset;
    // The caps sit at the ends of the turned axis, so the local offset along y needs the same
    // rotation as the cylinder.
    QuaternionRotateVector(&offset, &q, &up);
    const Vector4& c = capsule.centre;
    VisualizerDrawShape(g_visualizer->m_hemisphere, Vector4{r, r, r, 0.0f}, q,
                        Vector4{c.x + offset.x, c.y + offset.y, c.z + offset.z, 0.0f}, shader);
    // Negative scales on all three axes mirror the hemisphere through its centre, so one figure
    // serves as both the upper and the lower cap.
    VisualizerDrawShape(g_visualizer->m_hemisphere, Vector4{-r, -r, -r, 0.0f}, q,
                        Vector4{c.x - offset.x, c.y - offset.y, c.z - offset.z, 0.0f}, shader);
}

void DrawPlane(const fzgl::S_PLANE& plane, fzgl::CShader* shader) {
    if (!g_visualizer) return;
    // The plane figure faces this way before it is turned; the rotation carries this direction
    // onto the plane's normal.
    const Vector4 from{0.0f, 0.0f, -1.0f, 0.0f};
    const Vector4 n{plane.nd.x, plane.nd.y, plane.nd.z, 0.0f};
    Quaternion q;
    QuaternionFromTwoVectors(&q, &from, &n);
    const float d = std::fabs(plane.nd.w);
    VisualizerDrawShape(g_visualizer->m_plane, Vector4{1.0f, 1.0f, 1.0f, 0.0f}, q, Vector4{n.x * d, n.y * d, n.z * d, 0.0f},
                        shader);
}

// Appends two vertices to the shared primitive and draws it from its first vertex, so segments
// added since the last reset are drawn again with the new one.
void DrawSegment(const Vector4& p0, const Vector4& p1, fzgl::CShader* shader) {
    if (!g_visualizer) return;
    CFigurePrimitive* p = g_visualizer->m_primitive;
    p->SetFigureColor(g_visualizer->m_color);
    p->SetKind(CFigurePrimitive::kLineList);
    if (!p->BeginVertices(false)) return;
    // A line has no surface to take a normal from, so a unit vector perpendicular to it stands in
    // for one.
    const Vector4 normal = fzgl::PerpendicularUnit(Vector4{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, 0.0f});
    // Both ends go in or neither does. With one free place AddVertex would accept p0 and refuse
    // p1, leaving half a line in the list.
    if (p->m_vertexCount + 2 <= p->m_vertexCapacity) {
        p->SetNormal(normal);
        p->AddVertex(p0);
        p->SetNormal(normal);
        p->AddVertex(p1);
    }
    p->EndVertices();
    VisualizerDrawShape(p, Vector4{1.0f, 1.0f, 1.0f, 0.0f}, VisualizerIdentity(), Vector4{0.0f, 0.0f, 0.0f, 0.0f},
                        shader);
}

void DrawRay(const Vector4& origin, const Vector4& direction, fzgl::CShader* shader) {
    // The direction is used at its own length: a unit vector gives a segment 20000 long, (2, 0, 0)
    // one of 40000.
    const Vector4 end{origin.x + direction.x * kVisualizerRayLength, origin.y + direction.y * kVisualizerRayLength,
                      origin.z + direction.z * kVisualizerRayLength, 0.0f};
    DrawSegment(origin, end, shader);
}

// Takes the normal from the plane stored in the triangle and does not compute it, so the caller
// must have filled the plane in.
void DrawTriangle(const fzgl::S_TRIANGLE& triangle, fzgl::CShader* shader) {
    if (!g_visualizer) return;
    CFigurePrimitive* p = g_visualizer->m_primitive;
    p->SetFigureColor(g_visualizer->m_color);
    p->SetKind(3);
    if (!p->BeginVertices(false)) return;
    if (p->m_vertexCount + 3 <= p->m_vertexCapacity) {
        for (const Vector4& corner : triangle.vertex) {
            p->SetNormal(triangle.plane.nd.x, triangle.plane.nd.y, triangle.plane.nd.z);
            p->AddVertex(corner);
        }
    }
    p->EndVertices();
    Matrix44 identity;
    // The corners are used as world positions, so no further transform applies.
    Matrix44Identity(&identity);
    VisualizerDrawFigure(p, identity, shader);
}

// The figure is built in the mesh's own space and cached under its image. The world matrix is
// applied at each draw, so one figure serves several placements of the same mesh.
void DrawMesh16(const fzgl::S_MESH_VIEW& mesh, const Matrix44& world, fzgl::CShader* shader) {
    if (!g_visualizer || !shader) return;
    CFigurePrimitive* figure = VisualizerCached(mesh.image);
    if (!figure) {
        figure = VisualizerRemember(mesh.image, VisualizerBuildTriangles(mesh.triangleCount, [&](std::uint32_t t, Vector4* out) {
                                        std::uint16_t index[3];
                                        fzgl::ReadMeshTriangleIndices(mesh, t, index);
                                        for (int k = 0; k < 3; ++k) out[k] = fzgl::ReadMeshVertex(mesh, index[k]);
                                    }));
    }
    if (!figure) return;
    VisualizerDrawFigure(figure, world, shader);
}

void DrawMesh32(const Vector4* vertices, const std::uint32_t* triangles, std::uint32_t triangleCount,
                fzgl::CShader* shader) {
    if (!g_visualizer || !shader) return;
    // The address of the index array alone is the key, so the vertices and the triangle count are
    // used only when the figure is first built.
    CFigurePrimitive* figure = VisualizerCached(triangles);
    if (!figure) {
        figure = VisualizerRemember(triangles, VisualizerBuildTriangles(triangleCount, [&](std::uint32_t t, Vector4* out) {
                                        for (int k = 0; k < 3; ++k) out[k] = vertices[triangles[3 * t + k]];
                                    }));
    }
    if (!figure) return;
    // The world transform is the shader's as it stands.
    shader->Apply(shader->GetSkinningPalette().block);
    figure->Draw();
}

// Gives each vertex the normalised sum of the plane normals of the triangles that use it. The
// normals array needs room for vertexCount entries and may hold anything on entry.
void ComputeHeightFieldNormals(const Vector4* positions, std::uint32_t vertexCount, const std::uint32_t* indices,
                               std::uint32_t indexCount, Vector4* normals) {
    for (std::uint32_t i = 0; i < vertexCount; ++i) normals[i] = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    // One or two indices left over at the end are ignored: 8 indices make two triangles. The test
    // adds on the left because indexCount - 3 would wrap for counts below 3.
    for (std::uint32_t t = 0; t + 3 <= indexCount; t += 3) {
        if (indices[t] >= vertexCount || indices[t + 1] >= vertexCount || indices[t + 2] >= vertexCount) continue;
        fzgl::S_TRIANGLE triangle{};
        for (int k = 0; k < 3; ++k) triangle.vertex[k] = positions[indices[t + k]];
        fzgl::UpdateTrianglePlane(&triangle);
        const Vector4 n{triangle.plane.nd.x, triangle.plane.nd.y, triangle.plane.nd.z, 0.0f};
        // A triangle without area has no usable normal, and a single NaN added to a sum would
        // spoil that vertex for good.
        if (!VisualizerFinite(n) || VisualizerNearZero(n)) continue;
        for (int k = 0; k < 3; ++k) {
            Vector4& sum = normals[indices[t + k]];
            const Vector4 next{sum.x + n.x, sum.y + n.y, sum.z + n.z, 0.0f};
            // A sum that would cancel out is refused and the earlier one kept: (0, 1, 0) followed
            // by (0, -1, 0) stays (0, 1, 0), so there is still a direction to normalise.
            if (VisualizerFinite(next) && !VisualizerNearZero(next)) sum = next;
        }
    }
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        Vector4& n = normals[i];
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A vertex that no usable triangle touched still has length 0 and gets the upward normal
        // instead of a division by zero.
        n = length > 0.0f ? Vector4{n.x / length, n.y / length, n.z / length, 0.0f} : Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    }
}

namespace {

Vector4 VisualizerHalfExtents(const fzgl::S_HEIGHTFIELD_PLACEMENT& p) {
    return {p.xExtent * 0.5f, (p.maximumHeight - p.minimumHeight) * 0.5f, p.zExtent * 0.5f, 0.0f};
}

CFigurePrimitive* VisualizerBuildHeightField(const fzgl::S_HEIGHTFIELD_PLACEMENT& placement) {
    CVisualizer& v = *g_visualizer;
    const fzgl::CHeightField& field = *placement.heightField;
    const std::uint64_t columns = field.GetWidth(), rows = field.GetHeight();
    // Samples lie on the cell corners, hence one more per direction: 2 by 3 cells have 3 * 4 = 12
    // vertices and 2 * 3 * 6 = 36 indices. The arithmetic is in 64 bits so that the check below
    // sees the true counts.
    const std::uint64_t vertexCount = (columns + 1) * (rows + 1), indexCount = columns * rows * 6;
    if (vertexCount > 0xFFFFFFFFu || indexCount > 0xFFFFFFFFu) return nullptr;
    fzgl::IMemoryAllocator* a = v.m_allocator;
    auto* positions = static_cast<Vector4*>(a->AllocAligned(vertexCount * sizeof(Vector4), 16, VisualizerInfo(28)));
    auto* indices = static_cast<std::uint32_t*>(a->Alloc(indexCount * 4, VisualizerInfo(28)));
    auto* normals = static_cast<Vector4*>(a->AllocAligned(vertexCount * sizeof(Vector4), 16, VisualizerInfo(44)));
    CFigurePrimitive* figure = nullptr;
    if (positions && indices && normals) {
        // Each vertex is stored at the field's own sample index, the numbering that the cell
        // indices fetched below have to match.
        for (std::uint32_t r = 0; r <= rows; ++r)
            for (std::uint32_t c = 0; c <= columns; ++c) positions[field.GetSampleIndex(c, r)] = field.GetVertex(c, r);
        std::uint32_t* out = indices;
        for (std::uint32_t r = 0; r < rows; ++r) {
            for (std::uint32_t c = 0; c < columns; ++c) {
                // Each cell gives two triangles, three indices for each.
                field.GetCellTriangleIndices(out, c, r, true);
                field.GetCellTriangleIndices(out + 3, c, r, false);
                out += 6;
            }
        }
        ComputeHeightFieldNormals(positions, static_cast<std::uint32_t>(vertexCount), indices,
                                  static_cast<std::uint32_t>(indexCount), normals);
        figure = CFigurePrimitive::Create(v.m_context, a, static_cast<std::uint32_t>(vertexCount),
                                          static_cast<std::uint32_t>(indexCount), 3);
        // Both streams must be mapped before anything is written. A field without cells ends in
        // the other branch, as a figure with no index stream fails BeginIndices. The drop there
        // also accepts the null of a failed Create.
        if (figure && figure->BeginVertices(true) && figure->BeginIndices(true)) {
            for (std::uint64_t i = 0; i < vertexCount; ++i) {
                figure->SetNormal(normals[i]);
                figure->AddVertex(positions[i]);
            }
            for (std::uint64_t i = 0; i < indexCount; ++i) figure->AddIndex(indices[i]);
            // Remembers the size the vertices were built for; DrawHeightField scales against it.
            figure->m_buildExtents = VisualizerHalfExtents(placement);
        } else {
            VisualizerDrop(figure);
        }
        if (figure) {
            figure->EndVertices();
            figure->EndIndices();
        }
    }
    // The figure holds its own copies, so the work arrays go whether or not it was built,
    // including when only some of them could be allocated.
    if (positions) a->Free(positions);
    if (indices) a->Free(indices);
    if (normals) a->Free(normals);
    return figure;
}

// A field built flat has a height extent of 0; a ratio of 1 leaves that axis unscaled instead of
// dividing by zero.
float VisualizerRatio(float now, float built) { return built != 0.0f ? now / built : 1.0f; }

} // namespace

void DrawHeightField(const fzgl::S_HEIGHTFIELD_PLACEMENT& placement, fzgl::CShader* shader) {
    if (!g_visualizer || !shader || !placement.heightField) return;
    CFigurePrimitive* figure = VisualizerCached(placement.heightField);
    if (!figure) figure = VisualizerRemember(placement.heightField, VisualizerBuildHeightField(placement));
    if (!figure) return;
    // The cached figure keeps the size of the placement it was built from, so another placement of
    // the same field is drawn by scaling: built with a half extent of 50 and now 100, x is scaled
    // by 2.
    const Vector4 now = VisualizerHalfExtents(placement), built = figure->m_buildExtents;
    Matrix44 scale;
    fzgl::Matrix44Scale(&scale, Vector4{VisualizerRatio(now.x, built.x), VisualizerRatio(now.y, built.y),
                                        VisualizerRatio(now.z, built.z), 0.0f});
    const Vector4 shift{-placement.xShift, 0.0f, -placement.zShift, 0.0f};
    Matrix44 world;
    Matrix44Translate(&world, &scale, &shift);
    VisualizerDrawFigure(figure, world, shader);
}

// The timer and graph calls from here on pass straight to the graph. Testing the visualiser is
// enough, because Initialize does not leave one behind without a graph.
void BeginTimer(std::uint32_t series) {
    if (g_visualizer) g_visualizer->m_graph->BeginTimer(series);
}
void EndTimer(std::uint32_t series) {
    if (g_visualizer) g_visualizer->m_graph->EndTimer(series);
}
void ClearTimer(std::uint32_t series) {
    if (g_visualizer) g_visualizer->m_graph->ClearTimer(series);
}
void AddTimerTicks(std::uint32_t series, std::uint64_t ticks) {
    if (g_visualizer) g_visualizer->m_graph->AddTimerTicks(series, ticks);
}
void SetSeries(std::uint32_t series, const char* name, std::uint32_t color) {
    if (g_visualizer) g_visualizer->m_graph->SetSeries(series, name, color);
}
void SetGraphLayout(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, float scaleStep,
                    std::uint64_t historyLength) {
    if (g_visualizer) g_visualizer->m_graph->SetLayout(x, y, width, height, scaleStep, historyLength);
}
void SetScaleStep(float step) {
    if (g_visualizer) g_visualizer->m_graph->SetScaleStep(step);
}
void UpdateGraph() {
    if (g_visualizer) g_visualizer->m_graph->Update();
}
void DrawGraph(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CDebugTextWriter* writer) {
    if (g_visualizer) g_visualizer->m_graph->Draw(context, writer);
}
// The graph still belongs to the visualiser, so the pointer must not be used after Terminate.
CTimingGraph* GetGraph() { return g_visualizer ? g_visualizer->m_graph : nullptr; }

} // namespace FzglUT
