#pragma once
// A cloud layer: a grid over the camera curved down towards the horizon, with up to two
// texture layers scrolling over the density texture the cloud-height pass renders each
// frame. The stage makes one per view and buffer and keeps it centred on the eye.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class IMemoryAllocator;
class CDX11GraphicsDevice;
class CDX11Texture;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class CDX11IndexStream;

struct S_CLOUD_PLANE_RECORD {
    std::uint32_t cellsX, cellsZ, layerCount;
    float planeSize, originX, originZ, cellSizeX, cellSizeZ;
};

struct S_CLOUD_LAYER {
    float tilingX = 1.0f, tilingZ = 1.0f;
    float offsetU = 0.0f, offsetV = 0.0f;
    float velocityU = 0.0f, velocityV = 0.0f;
    std::uint32_t streamCodeA = 0, streamCodeB = 128;
};

// The sampler word of the density target the planes read: wrapped addressing (the layers
// tile it over the plane) and linear filters.
constexpr std::uint64_t kCloudDensitySamplerWord = 0x00110000u;

// The grid's strip: 2 x (cells x + 2) x cells z - 2 indices over (cells x + 1) x
// (cells z + 1) vertices.
constexpr std::uint32_t CloudGridIndexCount(std::uint32_t cellsX, std::uint32_t cellsZ) {
    return 2 * (cellsX + 2) * cellsZ - 2;
}
constexpr std::uint32_t CloudGridVertexCount(std::uint32_t cellsX, std::uint32_t cellsZ) {
    return (cellsX + 1) * (cellsZ + 1);
}
// Texture coordinates (i / cells x, j / cells z), row by row in z.
void BuildCloudGridVertices(float* out, std::uint32_t cellsX, std::uint32_t cellsZ);
// One triangle strip over the rows, each row walked from its last vertex to its first,
// rows joined by a repeated pair.
void BuildCloudGridIndices(std::uint16_t* out, std::uint32_t cellsX, std::uint32_t cellsZ);
// A scroll offset outside [-1, 1] brought back by one whole turn.
float WrapCloudOffset(float v);

class CCloudPlane final : public CResource {
public:
    // Null without a cell in each direction, for a layer count other than 1 or 2, a grid
    // past 16-bit indices, or when a GPU object cannot be made. The allocator defaults to
    // the system's; the plane comes with one reference.
    static CCloudPlane* Create(const S_CLOUD_PLANE_RECORD& record, CDX11Texture* densityTexture,
                               CDX11GraphicsDevice* device, IMemoryAllocator* allocator);
    // A plane sharing this one's GPU objects (references taken) with all its values.
    CCloudPlane* Clone() const;
    void Destroy() override;

    // The curve through h at the centre that reaches 0 at PlaneSize x sqrt 1.2.
    void SetHeight(float h);
    float HeightAt(float x, float z) const { return (x * x + z * z) * m_curveFactor + m_curveConstant; }
    void SetLayer(std::uint32_t i, float tilingX, float tilingZ, std::uint32_t codeA, std::uint32_t codeB);
    // Coverage towards its target, then (while there is cover) the scrolls.
    void Update(float dt);
    // box[0] = (max x, y, z, 0), box[1] = (min x, y, z, 0), the top lowered to the curve at
    // the position's horizontal distance from the box; true when the position lies within
    // the box in x and z.
    bool GetBounds(const Vector4& position, Vector4 box[2]) const;

    std::uint32_t GetIndexCount() const { return CloudGridIndexCount(m_cellsX, m_cellsZ); }
    std::uint32_t GetVertexCount() const { return CloudGridVertexCount(m_cellsX, m_cellsZ); }

    IMemoryAllocator* m_allocator = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_vertices = nullptr;
    CDX11IndexStream* m_indices = nullptr;
    CDX11Texture* m_densityTexture = nullptr;
    std::uint32_t m_cellsX = 0, m_cellsZ = 0;
    std::uint32_t m_layerWord = 0;
    float m_planeSize = 0.0f;
    float m_originX = 0.0f, m_originZ = 0.0f;
    float m_cellSizeX = 0.0f, m_cellSizeZ = 0.0f;
    Vector4 m_colour{1.0f, 1.0f, 1.0f, 1.0f};
    float m_cloudHeight = 0.0f;
    float m_coverage = 1.0f, m_targetCoverage = 1.0f, m_coverageRate = 0.2f;
    float m_curveConstant = 1.0f, m_curveFactor = 0.1f;
    float m_scalars[2] = {1.0f, 0.0f};
    float m_fade[4] = {10000.0f, 0.02f, 5000.0f, 1.0f};
    float m_octaveFactors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_scrollOffsets[4][2] = {};
    std::uint32_t m_layerCount = 1;
    S_CLOUD_LAYER m_layers[2];

private:
    void CopyValuesFrom(const CCloudPlane& other);
};

} // namespace fzgl
