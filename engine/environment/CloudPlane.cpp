/*
 * Builds and animates a flat grid of cells that a height curve bends into a cloud layer. Create
 * checks the record, writes the vertices and strip indices once into GPU streams and takes a
 * reference on the density texture. Clone shares those GPU objects under extra references and
 * copies the plain values, so two planes can scroll or change height independently over one grid.
 * After that, SetHeight and SetLayer set shape and tiling, and Update moves coverage and scroll
 * offsets without touching the streams. Destroy gives the references back and returns the block to
 * the allocator it came from.
 */
#include "engine/environment/CloudPlane.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"

#include <new>

namespace fzgl {

namespace {

constexpr std::uint16_t kCloudPlaneAllocTag = 27;

// First step of both Create and Clone. The plane comes back with one reference and with its
// allocator and layer count set; CopyValuesFrom leaves those three alone.
CCloudPlane* NewCloudPlane(IMemoryAllocator* allocator, std::uint32_t layerCount) {
    void* block = allocator->AllocAligned(sizeof(CCloudPlane), alignof(CCloudPlane),
                                          S_ALLOC_INFO{kCloudPlaneAllocTag, 0, 0});
    if (!block) return nullptr;
    CCloudPlane* plane = new (block) CCloudPlane();
    plane->m_refCount = 1;
    plane->m_allocator = allocator;
    plane->m_layerCount = layerCount;
    // Both slots get their codes even on a one-layer plane: A is 0 and 1, B is 128 and 129.
    for (std::uint32_t i = 0; i < 2; ++i) {
        plane->m_layers[i].streamCodeA = i;
        plane->m_layers[i].streamCodeB = i + 128;
    }
    return plane;
}

// Moves v towards target by at most step.
float CloudStepTowards(float v, float target, float step) {
    if (v < target) return v + step < target ? v + step : target;
    if (v > target) return v - step > target ? v - step : target;
    return v;
}

// Distance along one axis from v to the interval [lo, hi].
float CloudOutside(float v, float lo, float hi) { return v < lo ? lo - v : v > hi ? v - hi : 0.0f; }

} // namespace

// The cell counts are divisors, so both must be above zero, as Create ensures. The inclusive
// bounds give one more vertex than cells: 2 cells yield the coordinates 0, 0.5 and 1.
void BuildCloudGridVertices(float* out, std::uint32_t cellsX, std::uint32_t cellsZ) {
    for (std::uint32_t j = 0; j <= cellsZ; ++j)
        for (std::uint32_t i = 0; i <= cellsX; ++i) {
            *out++ = static_cast<float>(i) / static_cast<float>(cellsX);
            *out++ = static_cast<float>(j) / static_cast<float>(cellsZ);
        }
}

// For 2 x 2 cells a row has 3 vertices and the strip is 2 5 1 4 0 3, then the joint 3 5, then 5 8
// 4 7 3 6. That makes 14 indices, the number CloudGridIndexCount returns; the stream is sized by
// that function, so the two must change together.
void BuildCloudGridIndices(std::uint16_t* out, std::uint32_t cellsX, std::uint32_t cellsZ) {
    const std::uint32_t row = cellsX + 1;
    for (std::uint32_t r = 0; r < cellsZ; ++r) {
        // Repeating the last index written and the first of the next row makes zero-area
        // triangles, so the strip jumps back across the grid without drawing anything.
        if (r > 0) {
            *out++ = static_cast<std::uint16_t>(r * row);
            *out++ = static_cast<std::uint16_t>(r * row + cellsX);
        }
        // The counter is unsigned, so the test comes before the decrement: the body sees cellsX
        // down to 0 and the loop ends without a wrapped index.
        for (std::uint32_t i = cellsX + 1; i-- > 0;) {
            *out++ = static_cast<std::uint16_t>(r * row + i);
            *out++ = static_cast<std::uint16_t>((r + 1) * row + i);
        }
    }
}

// Takes off one turn at most: 1.25 becomes 0.25, but 2.5 becomes 1.5. A caller's step therefore
// has to stay below one turn for the result to stay in range. Exactly 1 and -1 pass unchanged.
float WrapCloudOffset(float v) {
    if (v > 1.0f) return v - 1.0f;
    if (v < -1.0f) return v + 1.0f;
    return v;
}

CCloudPlane* CCloudPlane::Create(const S_CLOUD_PLANE_RECORD& record, CDX11Texture* densityTexture,
                                 CDX11GraphicsDevice* device, IMemoryAllocator* allocator) {
    // m_layers has two slots, and later loops run to the layer count without another check.
    if (record.layerCount != 1 && record.layerCount != 2) return nullptr;
    if (record.cellsX == 0 || record.cellsZ == 0 || !device) return nullptr;
    // Indices are 16-bit: the grid's last vertex must be addressable.
    if (std::uint64_t{record.cellsX + 1ull} * (record.cellsZ + 1ull) > 0x10000u) return nullptr;
    if (!allocator) allocator = GetSystem() ? GetSystem()->m_allocator : nullptr;
    if (!allocator) return nullptr;
    CCloudPlane* plane = NewCloudPlane(allocator, record.layerCount);
    if (!plane) return nullptr;
    plane->m_cellsX = record.cellsX;
    plane->m_cellsZ = record.cellsZ;
    plane->m_layerWord = record.layerCount;
    plane->m_planeSize = record.planeSize;
    plane->m_originX = record.originX;
    plane->m_originZ = record.originZ;
    plane->m_cellSizeX = record.cellSizeX;
    plane->m_cellSizeZ = record.cellSizeZ;

    const S_VERTEX_ELEMENT uv[1] = {{0, 0, 1, 0, 0, 0}};
    plane->m_declaration = device->CreateVertexDeclaration(uv, 1);
    // Eight bytes a vertex are the two floats BuildCloudGridVertices writes, and the shader's Draw
    // binds the stream with the same stride.
    plane->m_vertices =
        device->CreateVertexStream(nullptr, std::uint64_t{plane->GetVertexCount()} * 8u, 0);
    plane->m_indices = device->CreateIndexStream(nullptr, std::uint64_t{plane->GetIndexCount()} * 2u, 1, 0);
    bool built = plane->m_declaration && plane->m_vertices && plane->m_indices;
    if (built) {
        void* data = nullptr;
        plane->m_vertices->LockAll(&data, 1);
        if (data) {
            BuildCloudGridVertices(static_cast<float*>(data), record.cellsX, record.cellsZ);
            plane->m_vertices->Unlock();
        }
        // A lock that yields no pointer counts as a failed build, because the stream would hold no
        // grid.
        built = data != nullptr;
    }
    if (built) {
        void* data = nullptr;
        plane->m_indices->LockAll(&data, 1);
        if (data) {
            BuildCloudGridIndices(static_cast<std::uint16_t*>(data), record.cellsX, record.cellsZ);
            plane->m_indices->Unlock();
        }
        built = data != nullptr;
    }
    if (!built) {
        // The plane may hold just some of its GPU objects here; Destroy skips the null ones. The
        // density texture is not attached yet, so the caller's reference count on it is untouched.
        ReleaseRefLocked(plane);
        return nullptr;
    }
    if (densityTexture) {
        AddRefLocked(densityTexture);
        plane->m_densityTexture = densityTexture;
    }
    return plane;
}

// Leaves out the GPU object pointers, because copying those without taking references would make
// Destroy release them once too often. Clone handles them itself.
void CCloudPlane::CopyValuesFrom(const CCloudPlane& o) {
    m_cellsX = o.m_cellsX;
    m_cellsZ = o.m_cellsZ;
    m_layerWord = o.m_layerWord;
    m_planeSize = o.m_planeSize;
    m_originX = o.m_originX;
    m_originZ = o.m_originZ;
    m_cellSizeX = o.m_cellSizeX;
    m_cellSizeZ = o.m_cellSizeZ;
    m_colour = o.m_colour;
    m_cloudHeight = o.m_cloudHeight;
    m_coverage = o.m_coverage;
    m_targetCoverage = o.m_targetCoverage;
    m_coverageRate = o.m_coverageRate;
    m_curveConstant = o.m_curveConstant;
    m_curveFactor = o.m_curveFactor;
    for (int i = 0; i < 2; ++i) m_scalars[i] = o.m_scalars[i];
    for (int i = 0; i < 4; ++i) {
        m_fade[i] = o.m_fade[i];
        m_octaveFactors[i] = o.m_octaveFactors[i];
        m_scrollOffsets[i][0] = o.m_scrollOffsets[i][0];
        m_scrollOffsets[i][1] = o.m_scrollOffsets[i][1];
    }
    for (std::uint32_t i = 0; i < 2; ++i) m_layers[i] = o.m_layers[i];
}

CCloudPlane* CCloudPlane::Clone() const {
    CCloudPlane* plane = NewCloudPlane(m_allocator, m_layerCount);
    if (!plane) return nullptr;
    plane->CopyValuesFrom(*this);
    CResource* shared[4] = {m_declaration, m_vertices, m_indices, m_densityTexture};
    // Each plane releases all four objects in its own Destroy, so the clone needs its own
    // reference on every one that exists.
    for (CResource* r : shared)
        if (r) AddRefLocked(r);
    plane->m_declaration = m_declaration;
    plane->m_vertices = m_vertices;
    plane->m_indices = m_indices;
    plane->m_densityTexture = m_densityTexture;
    return plane;
}

void CCloudPlane::Destroy() {
    CResource* owned[4] = {m_densityTexture, m_declaration, m_vertices, m_indices};
    for (CResource* r : owned)
        if (r) ReleaseRefLocked(r);
    // The allocator pointer lives in the object being destroyed, so it is read before the
    // destructor runs.
    IMemoryAllocator* allocator = m_allocator;
    this->~CCloudPlane();
    allocator->Free(this);
}

// The plane size must not be zero, as it divides here. With size 1000 and h 300, rise is 120, the
// constant 420 and the factor -0.00035; at a squared distance of 1,200,000 the two terms cancel
// and the curve is at 0.
void CCloudPlane::SetHeight(float h) {
    const float rise = 0.12f * m_planeSize;
    m_cloudHeight = h;
    m_curveConstant = h + rise;
    m_curveFactor = -(h / rise + 1.0f) * (0.1f / m_planeSize);
}

void CCloudPlane::SetLayer(std::uint32_t i, float tilingX, float tilingZ, std::uint32_t codeA, std::uint32_t codeB) {
    if (i >= m_layerCount) return;
    S_CLOUD_LAYER& layer = m_layers[i];
    // The reset also clears the scroll offsets and velocities, so velocities have to be set after
    // this call. An index beyond the layer count changes nothing.
    layer = S_CLOUD_LAYER{};
    layer.tilingX = tilingX;
    layer.tilingZ = tilingZ;
    layer.streamCodeA = codeA;
    layer.streamCodeB = codeB;
}

void CCloudPlane::Update(float dt) {
    m_coverage = CloudStepTowards(m_coverage, m_targetCoverage, dt * m_coverageRate);
    // With no cover the scrolls stand still and resume from the same offsets later. The negated
    // test also stops on a NaN coverage.
    if (!(m_coverage > 0.0f)) return;
    const S_CLOUD_LAYER& first = m_layers[0];
    for (int k = 0; k < 4; ++k) {
        // A factor of 1, the default, gives s = 0 and leaves that octave's offset in place. A
        // factor of 3 with dt 0.5 gives s = -1, a shift of minus one velocity.
        const float s = -dt * (m_octaveFactors[k] - 1.0f);
        m_scrollOffsets[k][0] = WrapCloudOffset(m_scrollOffsets[k][0] + s * first.velocityU);
        m_scrollOffsets[k][1] = WrapCloudOffset(m_scrollOffsets[k][1] + s * first.velocityV);
    }
    for (std::uint32_t i = 0; i < m_layerCount; ++i) {
        S_CLOUD_LAYER& layer = m_layers[i];
        layer.offsetU = WrapCloudOffset(layer.offsetU - dt * layer.velocityU);
        layer.offsetV = WrapCloudOffset(layer.offsetV - dt * layer.velocityV);
    }
}

bool CCloudPlane::GetBounds(const Vector4& position, Vector4 box[2]) const {
    const float maxX = m_originX + static_cast<float>(m_cellsX) * m_cellSizeX;
    const float maxZ = m_originZ + static_cast<float>(m_cellsZ) * m_cellSizeZ;
    // These are distances to the box, not to its centre. With x from -500 to 500, a position at
    // 700 gives dx = 200, while positions inside give 0 and so the curve's full height,
    // m_curveConstant.
    const float dx = CloudOutside(position.x, m_originX, maxX);
    const float dz = CloudOutside(position.z, m_originZ, maxZ);
    // Far outside, the curve runs below the ground: the box keeps a top of at least 0.
    const float top = HeightAt(dx, dz);
    box[0] = Vector4{maxX, top > 0.0f ? top : 0.0f, maxZ, 0.0f};
    box[1] = Vector4{m_originX, 0.0f, m_originZ, 0.0f};
    return dx == 0.0f && dz == 0.0f;
}

} // namespace fzgl
