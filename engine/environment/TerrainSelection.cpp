// The per-view walk of the terrain quadtree: levels by distance along the horizontal view
// direction, boxes outside the view dropped, children front to back; then the entries
// the occluders hide are dropped in place.
#include "engine/collision/ShapeOps.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainDisplayList.h"
#include "engine/math/Math.h"
#include "engine/model/Occluder.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace fzgl {

namespace {

// Chooses the terrain patches for a view or a shadow pass and records them in a
// CTerrainDisplayList. SelectPatches takes the view planes and the eye into terrain space, stores
// depth plane, quadrant and root range in the list, then walks the quadtree. CullOccluded can thin
// the list afterwards, and GetMorphConstants turns the stored range and plane into blend values
// per entry. Shadow selection copies its view state from such a list, so the view must be selected
// first. Entries point into the terrain's nodes and patches, so the terrain must outlive their
// use.
constexpr float kTerrainTinyLength = 1.1920929e-5f;

// Child order per view quadrant (bit 0 direction x negative, bit 1 direction z negative).
constexpr std::uint8_t kTerrainChildOrder[4][4] = {{0, 1, 2, 3}, {1, 3, 0, 2}, {2, 0, 3, 1}, {3, 2, 1, 0}};

struct STerrainWalk {
    Vector4 planes[6];
    Vector4 absPlanes[6];
    // depth measures horizontal distance from the eye in terrain space; absDepth gives a box's
    // reach along that direction.
    Vector4 depth, absDepth;
    const std::uint8_t* order;
    CTerrainDisplayList* list;
    const S_TERRAIN_PATCH* patches;
};

float TerrainDot4(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Vector4 TerrainAbs(const Vector4& v) { return Vector4{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), std::fabs(v.w)}; }

Vector4 NormalizedTerrainPlane(float a, float b, float c, float d) {
    // Dividing d as well keeps the plane where it was. The normal must not have zero length.
    const float l = std::sqrt(a * a + b * b + c * c);
    return Vector4{a / l, b / l, c / l, d / l};
}

// A plane of view space in terrain space: for x_view = x_terrain M, the plane p becomes M p.
Vector4 TerrainPlaneThrough(const Matrix44& m, const Vector4& p) {
    float out[4];
    for (int i = 0; i < 4; ++i) out[i] = m.m[i][0] * p.x + m.m[i][1] * p.y + m.m[i][2] * p.z + m.m[i][3] * p.w;
    return Vector4{out[0], out[1], out[2], out[3]};
}

// Treats p as a point whatever its w holds: the translation in row 3 is added in full and the
// result has w = 1.
Vector4 TerrainTransformPoint(const Matrix44& m, const Vector4& p) {
    return Vector4{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                   p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                   p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2], 1.0f};
}

// Compares exactly, so a matrix that is off by a rounding error takes the longer path for moved
// terrains.
bool IsTerrainIdentity(const Matrix44& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

void WalkTerrainNode(const STerrainWalk& w, const S_TERRAIN_NODE& node, float range) {
    const bool inner = (node.flags & kTerrainNodeInner) != 0;
    const bool noPatch = (node.flags & kTerrainNodeNoPatch) != 0;
    if (!inner && noPatch) return;
    for (int i = 0; i < 6; ++i) {
        // The sum is the highest value the box reaches against the plane; at 0 or below the whole
        // box is outside. The stored w takes part, so the test relies on 1 in the centre, to add
        // the plane's offset, and 0 in the half extents.
        if (TerrainDot4(w.planes[i], node.centre) + TerrainDot4(w.absPlanes[i], node.halfExtents) <= 0.0f) return;
    }
    const float centreDepth = TerrainDot4(w.depth, node.centre);
    const float reach = w.absDepth.x * node.halfExtents.x + w.absDepth.z * node.halfExtents.z;
    const float minDepth = centreDepth - reach;
    // A node is used whole once its nearest depth is at least the range. At range 128 a box
    // starting at depth 100 is split, and a child starting at 100 is kept because its range is 64.
    // Leaves are taken at any distance, and inner nodes without a patch are passed through.
    if (!noPatch && (!inner || range <= minDepth)) {
        // A full list drops the patch without stopping the walk. As children come front to back,
        // the patches lost tend to be the farther ones.
        w.list->Append(S_TERRAIN_ENTRY{&node, &w.patches[node.patch], minDepth, centreDepth + reach});
        return;
    }
    for (int k = 0; k < 4; ++k) {
        const S_TERRAIN_NODE* child = node.children[w.order[k]];
        if (child != nullptr) WalkTerrainNode(w, *child, range * 0.5f);
    }
}

// The node's box in world space: the centre through the matrix, the half extents through
// the absolute rows, so the box holds the turned one.
S_TERRAIN_WORLD_BOX TerrainWorldBox(const S_TERRAIN_NODE& node, const Matrix44& m) {
    S_TERRAIN_WORLD_BOX box;
    box.centre = TerrainTransformPoint(m, node.centre);
    const Vector4& h = node.halfExtents;
    float out[3];
    // Half extents of 10 and 10, turned by 45 degrees in their plane, give 7.07 + 7.07 = 14.14 on
    // each of the two axes.
    for (int c = 0; c < 3; ++c)
        out[c] = std::fabs(m.m[0][c]) * h.x + std::fabs(m.m[1][c]) * h.y + std::fabs(m.m[2][c]) * h.z;
    box.halfExtents = Vector4{out[0], out[1], out[2], 0};
    return box;
}

struct STerrainShadowWalk {
    Vector4 depth, absDepth;
    const std::uint8_t* order;
    CTerrainDisplayList* list;
    const S_TERRAIN_PATCH* patches;
    const Matrix44* world;
    S_TERRAIN_SHADOW_RENDERER* renderer;
    bool filterCascades;
    std::uint32_t cascadeMask;
};

// Has no range test: it goes down to the leaves, so a shadow list holds the finest patches
// whatever the level parameter was.
void WalkTerrainShadowNode(const STerrainShadowWalk& w, const S_TERRAIN_NODE& node) {
    const bool inner = (node.flags & kTerrainNodeInner) != 0;
    const bool noPatch = (node.flags & kTerrainNodeNoPatch) != 0;
    if (!inner && noPatch) return;
    const S_TERRAIN_WORLD_BOX box = TerrainWorldBox(node, *w.world);
    // Without a testBox the result is 1, so nothing is dropped unless cascades are being filtered.
    const std::uint32_t reach = w.renderer->testBox ? w.renderer->testBox(w.renderer->user, box) : 1u;
    if (reach == 0 || (w.filterCascades && (reach & w.cascadeMask) == 0)) return;
    if (!inner) {
        const float centreDepth = TerrainDot4(w.depth, node.centre);
        const float extent = w.absDepth.x * node.halfExtents.x + w.absDepth.z * node.halfExtents.z;
        // The box is reported only when the entry fitted, so the renderer's boxes stay in step
        // with the list.
        if (w.list->Append(S_TERRAIN_ENTRY{&node, &w.patches[node.patch], centreDepth - extent, centreDepth + extent}) &&
            w.renderer->addBox) {
            w.renderer->addBox(w.renderer->user, box);
        }
        return;
    }
    for (int k = 0; k < 4; ++k) {
        const S_TERRAIN_NODE* child = node.children[w.order[k]];
        if (child != nullptr) WalkTerrainShadowNode(w, *child);
    }
}

}  // namespace

void CTerrain::SelectShadowPatches(CTerrainDisplayList* target, const CTerrainDisplayList& source, float parameter,
                                   S_TERRAIN_SHADOW_RENDERER* renderer) const {
    if (target == nullptr || renderer == nullptr) return;
    target->Clear();
    target->m_camera = source.m_camera;
    target->m_world = source.m_world;
    target->m_flags = source.m_flags;
    target->m_depthPlane = source.m_depthPlane;
    target->m_absDepthPlane = source.m_absDepthPlane;
    target->m_quadrant = source.m_quadrant;
    const S_CAMERA& camera = source.m_camera;
    // The shadow walk does not read this range. It is stored because GetMorphConstants derives the
    // blend distances from it.
    if (parameter == FLT_MAX) {
        target->m_rootRange = -FLT_MAX;
    } else if (parameter <= 0.0f) {
        target->m_rootRange = FLT_MAX;
    } else {
        target->m_rootRange = std::ldexp(m_header.PatchSize(), int(m_header.LevelCount()) - 1) /
                              (std::tan(camera.fieldOfView * 0.5f) * 2.0f * parameter);
    }
    if ((m_counts.vertexBytes == 0 && m_counts.indexBytes == 0) || Root() == nullptr) return;
    const Matrix44* world = renderer->world ? renderer->world : &source.m_world;
    // The mask keeps the quadrant inside the table's four rows.
    const STerrainShadowWalk w{target->m_depthPlane, target->m_absDepthPlane, kTerrainChildOrder[target->m_quadrant & 3],
                               target, m_patches, world, renderer, (m_flags & 2u) != 0, m_cascadeMask};
    WalkTerrainShadowNode(w, *Root());
}

void CTerrain::SelectShadowPatchesCascaded(CTerrainDisplayList* const targets[6], const CTerrainDisplayList& source,
                                           float parameter, S_TERRAIN_SHADOW_RENDERER* renderer) {
    // The cascade filter reaches SelectShadowPatches through members of the terrain, so no other
    // thread may select on the same terrain during this call. Both members are put back at the
    // end.
    const std::uint32_t savedFlags = m_flags, savedMask = m_cascadeMask;
    m_flags |= 2u;
    // The first null target ends the loop, so targets must be filled without gaps. Cascade 2 tests
    // bit value 4.
    for (std::uint32_t c = 0; c < 6 && targets[c] != nullptr; ++c) {
        m_cascadeMask = 1u << c;
        SelectShadowPatches(targets[c], source, parameter, renderer);
    }
    m_flags = savedFlags;
    m_cascadeMask = savedMask;
}

void CTerrain::CollectShadowBoxes(const CTerrainDisplayList& list, S_TERRAIN_SHADOW_RENDERER* renderer) const {
    if (renderer == nullptr || renderer->boxes == nullptr) return;
    const Matrix44* world = renderer->world ? renderer->world : &list.m_world;
    // Appends behind the boxes already present and stops at the capacity; boxCount is not reset
    // here.
    for (std::uint32_t i = 0; i < list.m_count && renderer->boxCount < renderer->boxCapacity; ++i)
        renderer->boxes[renderer->boxCount++] = TerrainWorldBox(*list.m_entries[i].node, *world);
}

// A morph ratio of 0 gives 0, which SelectPatches takes as always subdivide. The tangent of half
// the field of view must not be 0.
float CTerrain::GetLodParameter(const CTerrainDisplayList& list, float fieldOfView) const {
    return list.GetMorphRatio() * m_header.DetailFactor() / std::tan(fieldOfView * 0.5f);
}

float CTerrain::GetFinestRange(float fieldOfView, float parameter) const {
    if (parameter <= 0.0f) return FLT_MAX;
    // The root range halved once per level below the root. With patch size 32, tangent 1,
    // parameter 1 and 4 levels, the root has 256 / 2 = 128, and three halvings give the 16
    // computed here.
    return m_header.PatchSize() / (std::tan(fieldOfView * 0.5f) * 2.0f * parameter);
}

void CTerrain::SelectPatches(CTerrainDisplayList* list, const S_CAMERA& camera, const Matrix44& world,
                             float parameter) const {
    float range;
    if (parameter == FLT_MAX) {
        range = -FLT_MAX;  // never subdivide
    } else if (parameter <= 0.0f) {
        // The walk halves the range per level, but after 23 halvings it is still about 4e31.
        range = FLT_MAX;  // always subdivide
    } else {
        range = std::ldexp(m_header.PatchSize(), int(m_header.LevelCount()) - 1) /
                (std::tan(camera.fieldOfView * 0.5f) * 2.0f * parameter);
    }

    STerrainWalk w;
    const float u = std::tan(camera.fieldOfView * 0.5f);
    const float t = std::fabs(camera.aspect) * u;
    // View space looks down -z; a box is inside a plane on its positive side.
    const Vector4 viewPlanes[6] = {NormalizedTerrainPlane(1, 0, -t, 0),  NormalizedTerrainPlane(-1, 0, -t, 0),
                                   NormalizedTerrainPlane(0, 1, -u, 0),  NormalizedTerrainPlane(0, -1, -u, 0),
                                   Vector4{0, 0, 1, camera.farDistance}, Vector4{0, 0, -1, -camera.nearDistance}};
    Matrix44 toView;
    Matrix44Product(&toView, &world, &camera.rolledView);  // terrain to world, then to view
    for (int i = 0; i < 6; ++i) {
        w.planes[i] = TerrainPlaneThrough(toView, viewPlanes[i]);
        w.absPlanes[i] = TerrainAbs(w.planes[i]);
    }

    list->Clear();
    list->m_camera = camera;
    list->m_world = world;
    const bool identity = IsTerrainIdentity(world);
    // Bit 0 tells CullOccluded that boxes must be taken to world space.
    list->m_flags = identity ? 0u : 1u;
    Vector4 eye = camera.eye;
    if (!identity) {
        Matrix44 inverse;
        Vector4 determinant;
        Matrix44Inverse(&inverse, &determinant, &world);
        // Node boxes are in terrain space, so the eye has to be there as well before depths are
        // measured.
        eye = TerrainTransformPoint(inverse, camera.eye);
    }
    // Plane 5 is the near plane. Its normal points along the view, so x and z give the horizontal
    // view direction.
    const Vector4& n = w.planes[5];
    Vector4 dir{n.x, 0, n.z, 0};
    const float lengthSq = dir.x * dir.x + dir.z * dir.z;
    if (lengthSq > kTerrainTinyLength) {
        const float l = std::sqrt(lengthSq);
        dir = Vector4{dir.x / l, 0, dir.z / l, 0};
    } else {
        // Looking straight up or down leaves no horizontal direction. Depths then come out as 0,
        // and a positive range splits down to the leaves.
        dir = Vector4{0, 0, 0, 0};
    }
    // Makes the depth 0 at the eye. Looking along +z from z = 100, a box centred at z = 160 with
    // half extent 10 spans depths 50 to 70.
    dir.w = -(dir.x * eye.x + dir.z * eye.z);
    list->m_depthPlane = dir;
    list->m_absDepthPlane = TerrainAbs(dir);
    list->m_quadrant = (dir.x < 0.0f ? 1u : 0u) | (dir.z < 0.0f ? 2u : 0u);
    list->m_rootRange = range;
    // The view state is already stored, so a terrain without data still leaves a list that shadow
    // selection can copy from.
    if ((m_counts.vertexBytes == 0 && m_counts.indexBytes == 0) || Root() == nullptr) return;

    w.depth = list->m_depthPlane;
    w.absDepth = list->m_absDepthPlane;
    w.order = kTerrainChildOrder[list->m_quadrant];
    w.list = list;
    w.patches = m_patches;
    WalkTerrainNode(w, *Root(), range);
}

CTerrainDisplayList* CTerrainDisplayList::Create(std::uint32_t capacity, IMemoryAllocator* allocator) {
    if (allocator == nullptr) {
        CDX11System* system = GetSystem();
        allocator = system ? system->m_allocator : nullptr;
        if (allocator == nullptr) return nullptr;
    }
    constexpr std::uint64_t head = (sizeof(CTerrainDisplayList) + 15u) & ~std::uint64_t(15);
    void* block = allocator->AllocAligned(head + std::uint64_t(sizeof(S_TERRAIN_ENTRY)) * capacity, 16,
                                          S_ALLOC_INFO{kTerrainAllocTag, 0, 0});
    if (block == nullptr) return nullptr;
    auto* list = new (block) CTerrainDisplayList();
    list->m_allocator = allocator;
    list->m_capacity = capacity;
    // The entries lie behind the object in the same block and are not constructed here; only those
    // below m_count hold data.
    list->m_entries = reinterpret_cast<S_TERRAIN_ENTRY*>(static_cast<std::uint8_t*>(block) + head);
    list->m_refCount = 1;
    return list;
}

void CTerrainDisplayList::Release() { ReleaseRefLocked(this); }

void CTerrainDisplayList::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CTerrainDisplayList();
    allocator->Free(this);
}

void CTerrainDisplayList::SetMorphRatio(float ratio) {
    // At 0 the morph starts at half the far distance of a level; at 1 it starts at the far
    // distance itself, which leaves no blend zone.
    m_morphRatio = ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
}

bool CTerrainDisplayList::Append(const S_TERRAIN_ENTRY& entry) {
    if (m_count >= m_capacity) return false;
    m_entries[m_count++] = entry;
    return true;
}

std::uint32_t CTerrainDisplayList::GetMorphConstants(std::uint32_t i, Vector4* constants) const {
    const S_TERRAIN_ENTRY& e = m_entries[i];
    // f is where the level's blend ends and s where it starts. With root range 128, level 2 and
    // ratio 0.5, f is 64, h is 32 and s is 48. The constants then give (depth - 48) / 16, so 0.5
    // at depth 56.
    const float f = std::ldexp(2.0f * m_rootRange, -int(e.patch->level));
    const float h = f * 0.5f;
    const float s = h + (f - h) * m_morphRatio;
    // When f equals s there is no blend zone, and k = 0 avoids a division by zero.
    const float k = f > s ? 1.0f / (f - s) : 0.0f;
    const Vector4& d = m_depthPlane;
    *constants = Vector4{k * d.x, 0.0f, k * d.z, k * d.w - s * k};
    // Returns 3 when the whole patch lies at or beyond the blend's end, 1 when it ends before the
    // start, and 2 when it reaches into the zone.
    if (e.minDepth >= f) return 3;
    return s > e.maxDepth ? 1u : 2u;
}

bool CTerrainDisplayList::CullOccluded(const COccluder* occluders) {
    // As at the end, the result only tells whether the list has room left, not whether anything
    // was hidden.
    if (occluders == nullptr) return m_count < m_capacity;
    const bool moved = (m_flags & 1u) != 0;
    Vector4 axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    float scale[3] = {1, 1, 1};
    if (moved) {
        for (int a = 0; a < 3; ++a) {
            const Vector4 r{m_world.m[a][0], m_world.m[a][1], m_world.m[a][2], 0};
            // A row's length is the scale along that axis. The row (0, 0, 2) gives scale 2 and
            // axis (0, 0, 1), and a half extent of 10 becomes 20. A zero row is kept as it is to
            // avoid dividing by zero.
            scale[a] = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
            axes[a] = scale[a] > 0.0f ? Vector4{r.x / scale[a], r.y / scale[a], r.z / scale[a], 0} : r;
        }
    }
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const S_TERRAIN_NODE& node = *m_entries[i].node;
        Vector4 half = node.halfExtents;
        // A flat patch still needs a box with a little height for the occlusion tests.
        if (std::fabs(half.y) < kTerrainTinyLength) half.y = kTerrainTinyLength;
        Vector4 centre{node.centre.x, node.centre.y, node.centre.z, 0};
        if (moved) {
            centre = TerrainTransformPoint(m_world, centre);
            centre.w = 0.0f;
            half = Vector4{half.x * scale[0], half.y * scale[1], half.z * scale[2], 0};
        }
        S_ORIENTED_BOX box;
        SetOrientedBox(&box, centre, axes[0], axes[1], axes[2], Vector4{half.x, half.y, half.z, 0});
        // kept never passes i, so an entry is not overwritten before it has been tested, and the
        // front to back order survives.
        if (!occluders->IsOrientedBoxOccluded(box)) m_entries[kept++] = m_entries[i];
    }
    m_count = kept;
    return m_count < m_capacity;
}

}  // namespace fzgl
