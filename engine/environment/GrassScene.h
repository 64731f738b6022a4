#pragma once
// Grass scenes: a rectangle of ground cut into cells (rows along Z, columns along X), each
// holding a grass kind (0 = none). A kind owns a list of elements, each a blade type (an
// atlas cell, width and height ranges, a density, two edge scales). Every visible cell
// with grass near the camera gets a block whose blades grow from the cell's own seed, so a
// cell always grows the same grass. In the GPU mode a block's blades are quads written to
// a vertex buffer taken from a fixed table of slots, all blocks sharing one index buffer
// and one declaration; the CPU mode writes blade positions and scales to plain arrays.
//
// The generators and the frustum's corner table are process-wide: scenes are updated from
// one thread, each SetCamera followed by the same scene's Update.
#include "engine/collision/Frustum.h"
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"
#include "engine/model/Camera.h"

#include <cstdint>
#include <thread>

namespace fzgl {

struct S_VERTEX_ELEMENT;
class CDX11GraphicsDevice;
class CDX11IndexStream;
class CDX11SynergisticGraphicsContext;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class IMemoryAllocator;

namespace grass {

class CBlock;
class CGrassResource;
class CScene;

constexpr std::uint32_t kGrassKinds = 32;
constexpr std::uint32_t kGrassElementsPerKind = 32;
constexpr std::uint32_t kGrassNewCells = 4096;
// Blade i uses indices 4i .. 4i + 3 of a 16-bit index buffer.
constexpr std::uint32_t kGrassMaxBladesPerBlock = 16384;
constexpr std::uint32_t kGrassVertexBytes = 64;
constexpr std::uint32_t kGrassBladeBytes = 4 * kGrassVertexBytes;
constexpr std::uint32_t kGrassIndicesPerBlade = 6;

struct S_GRASS_SCENE_PARAM {
    float extentXFactor;
    float extentZFactor;
    float unitScale;
    std::uint32_t rows;
    std::uint32_t columns;
    std::uint32_t maxBlocks;
    float maxDistance;
    // Bytes of vertex buffers; negative read as signed: no limit.
    std::uint32_t vertexBudget;
    std::uint8_t cpuMode;
};

struct S_GRASS_ELEMENT_PARAM {
    std::uint32_t atlasRow;
    std::uint32_t atlasColumn;
    float widthBase;
    float widthRange;
    float heightBase;
    float heightRange;
    // Blades per 10000 square units.
    float density;
    float edgeWidthScale;
    float edgeHeightScale;
};

enum E_GRASS_SLOT_STATE : std::uint32_t { kGrassSlotInUse = 0, kGrassSlotRetiring = 1, kGrassSlotFree = 2 };

struct S_GRASS_VERTEX_SLOT {
    CDX11VertexStream* buffer;
    std::uint32_t vertexCount;
    std::uint32_t byteSize;
    std::uint32_t state;
    std::uint32_t countdown;
};

// One blade corner; every corner of a blade shares its root and fade distance (whose
// sign carries the blade's flip).
struct S_GRASS_VERTEX {
    float root[3];
    float fade;
    float offset[3];
    float normal[3];
    float up[3];
    float uv[2];
    std::uint32_t colour;
};
static_assert(sizeof(S_GRASS_VERTEX) == kGrassVertexBytes);

struct S_GRASS_LEVEL {
    float fraction;
    float distanceFactor;
};

using GrassHeightFunction = float (*)(float x, float z, void* user);

// The process-wide states of the blade and flip generators.
struct S_GRASS_RANDOM {
    std::uint32_t blade;
    std::uint32_t flip;
};
S_GRASS_RANDOM& GrassRandom();

// The seven elements of the grass vertex in the engine's declaration form.
extern const S_VERTEX_ELEMENT kGrassVertexElements[7];
// The four corners of template 0 (up normals), 1 (normals leaning out) or 2 (any other).
const S_GRASS_VERTEX* GrassVertexTemplate(std::uint32_t index);
// Level 0 when its distance covers d (or is negative), else level 1 when its does, else 0.
std::uint32_t ChooseGrassLevel(const S_GRASS_LEVEL levels[2], float maxDistance, float distance);

class CGrassElement : public CResource {
public:
    void Destroy() override;

    // Each marks the element's kind changed.
    void SetAtlasCell(std::uint32_t row, std::uint32_t column);
    bool SetWidthRange(float base, float range);
    bool SetHeightRange(float base, float range);
    bool SetDensity(float density);
    void SetParameters(const S_GRASS_ELEMENT_PARAM& parameters) { m_parameters = parameters; }
    const S_GRASS_ELEMENT_PARAM& GetParameters() const { return m_parameters; }

    IMemoryAllocator* m_allocator = nullptr;
    CScene* m_scene = nullptr;
    CGrassResource* m_resource = nullptr;
    S_GRASS_ELEMENT_PARAM m_parameters{};
};

class CGrassResource : public CResource {
public:
    void Destroy() override;

    // Null when the allocation fails or the kind already holds 32 elements (a block keeps
    // 32 blade counts).
    CGrassElement* AddElement(const S_GRASS_ELEMENT_PARAM& parameters);
    bool RemoveElement(CGrassElement* element);
    bool SetAtlasSize(std::uint32_t rows, std::uint32_t columns);
    void SetAtlasSizeRaw(std::uint32_t rows, std::uint32_t columns) { m_atlasRows = rows, m_atlasColumns = columns; }
    std::uint32_t GetElementCount() const { return m_elementCount; }
    CGrassElement* GetElement(std::uint32_t i) const { return i < m_elementCount ? m_elements[i] : nullptr; }
    void RecomputeMaxBladeHeight();

    IMemoryAllocator* m_allocator = nullptr;
    IMemoryAllocator* m_elementAllocator = nullptr;
    std::uint32_t m_elementCount = 0;
    CGrassElement* m_elements[kGrassElementsPerKind] = {};
    CScene* m_scene = nullptr;
    std::uint32_t m_atlasRows = 1;
    std::uint32_t m_atlasColumns = 1;
    float m_maxBladeHeight = 0.0f;
    std::uint8_t m_kind = 0;
};

struct S_GRASS_BLOCK_PARAM {
    CGrassResource* resource;
    Vector4 origin;
    float bladeScale;
    float cellWidth;
    float cellDepth;
    std::uint32_t row;
    std::uint32_t column;
    std::uint32_t seed;
    std::uint32_t neighbourMask;
    float edgeSoftness;
    S_GRASS_VERTEX_SLOT* slots;
    std::uint32_t slotCount;
    std::uint32_t normalTemplate;
    std::uint8_t edgeTreatment;
};

// What a build needs of the scene.
struct S_GRASS_BUILD {
    CDX11GraphicsDevice* device;
    GrassHeightFunction height;
    void* user;
    const S_GRASS_LEVEL* levels;
    float maxDistance;
    float flipProbability;
    std::uint32_t maxBlades;
    // Negative: no limit.
    std::int64_t remainingBudget;
    std::uint64_t* bytesInUse;
    bool keepSameLevel;
};

class CBlock : public CResource {
public:
    static CBlock* Create(IMemoryAllocator* allocator, const S_GRASS_BLOCK_PARAM& parameters);
    void Destroy() override;

    bool BuildGpu(const S_GRASS_BUILD& build);
    bool BuildCpu(const S_GRASS_BUILD& build);
    // Unbuilt; a held slot retires for two updates and the block lets go of it.
    void ReleaseData();

    IMemoryAllocator* m_allocator = nullptr;
    CGrassResource* m_resource = nullptr;
    Vector4* m_positions = nullptr;
    float* m_widthScales = nullptr;
    float* m_heightScales = nullptr;
    float* m_fades = nullptr;
    float m_bladeScale = 1.0f;
    Vector4 m_origin{0, 0, 0, 0};
    float m_cellWidth = 0.0f;
    float m_cellDepth = 0.0f;
    std::uint32_t m_row = 0;
    std::uint32_t m_column = 0;
    std::uint32_t m_bladeCount = 0;
    std::uint32_t m_elementBlades[kGrassElementsPerKind] = {};
    std::uint8_t m_built = 0;
    float m_distance = 0.0f;
    std::uint32_t m_seed = 0;
    std::uint32_t m_neighbourMask = 0;
    float m_edgeSoftness = 0.0f;
    S_GRASS_VERTEX_SLOT* m_slot = nullptr;
    S_GRASS_VERTEX_SLOT* m_slots = nullptr;
    std::uint32_t m_slotCount = 0;
    std::uint32_t m_normalTemplate = 1;
    std::uint32_t m_level = 0;
    std::uint8_t m_edgeTreatment = 0;

private:
    // The blade counts of this build: per-element candidates and far counts; the total.
    std::uint32_t CountBlades(const S_GRASS_BUILD& build, std::uint32_t candidates[], std::uint32_t farCounts[]) const;
    template <class Emit>
    void Generate(const S_GRASS_BUILD& build, const std::uint32_t candidates[], const std::uint32_t farCounts[],
                  std::uint32_t total, bool flips, Emit&& emit);
    void FreeCpuArrays();
};

// Takes the first free slot the budget allows, after letting go of what it held.
S_GRASS_VERTEX_SLOT* AcquireVertexSlot(S_GRASS_VERTEX_SLOT* slots, std::uint32_t count, std::uint64_t bytes,
                                       std::int64_t remainingBudget, std::uint64_t* bytesInUse);

class CScene : public CResource {
public:
    // Null on any failure, and for more than 16384 blades per block.
    static CScene* Create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator, const S_GRASS_SCENE_PARAM& parameters,
                          std::uint32_t maxBladesPerBlock);
    void Destroy() override;
    void Release() {
        if (m_refCount && --m_refCount == 0) Destroy();
    }

    void SetCamera(const S_CAMERA& camera);
    void Update(CDX11GraphicsDevice* device);

    // Kinds: the first free slot s gives kind 31 - s; 0 when kinds 31 down to 1 are all used.
    std::uint8_t AddResource(std::uint32_t atlasRows, std::uint32_t atlasColumns);
    CGrassResource* GetResource(std::uint32_t kind) const;
    bool RemoveResource(std::uint32_t kind);

    bool SetCellKind(std::uint32_t row, std::uint32_t column, std::uint8_t kind);
    void SetCellKindUnchecked(std::uint32_t row, std::uint32_t column, std::uint8_t kind);
    void MergeCellKinds(const std::uint8_t* map);
    std::uint8_t GetCellKind(std::uint32_t row, std::uint32_t column) const;
    void SetCellHeight(std::uint32_t row, std::uint32_t column, std::int16_t height);
    std::int16_t GetCellHeight(std::uint32_t row, std::uint32_t column) const;
    bool SetCellKindAndRebuild(CDX11GraphicsDevice* device, std::uint32_t row, std::uint32_t column, std::uint8_t kind);

    void SetHeightCallback(GrassHeightFunction function, void* user);
    bool SetLodLevel(std::uint32_t index, float fraction, float distanceFactor);
    void SetFixedHeight(float bottom, float top);
    void SetMaxDistance(float distance, bool releaseBlocks);
    void SetOrigin(const Vector4& origin);
    void SetExtent(float x, float z);
    void SetEdgeSoftness(float softness);
    bool SetMaxBlocks(std::uint32_t n);

    void RebuildAll(CDX11GraphicsDevice* device);
    void RebuildBlockAt(CDX11GraphicsDevice* device, std::uint32_t row, std::uint32_t column, bool reseed);
    bool Reset();
    void ReleaseBlocks();
    void MarkKindChanged(CGrassResource* resource);

    // Drawing accessors.
    std::uint32_t GetBlockCount() const { return m_blockCount; }
    CBlock* GetBlock(std::uint32_t i) const { return i < m_blockCount ? m_blocks[i] : nullptr; }
    CBlock* FindBlock(std::uint32_t row, std::uint32_t column) const;
    CDX11VertexDeclaration* GetVertexDeclaration() const { return m_declaration; }
    CDX11IndexStream* GetIndexBuffer() const { return m_indices; }
    std::uint32_t GetLodIndex(const CBlock& block, const S_GRASS_LEVEL levels[2], float maxDistance) const {
        return ChooseGrassLevel(levels, maxDistance, block.m_distance);
    }
    std::uint32_t GetNeighbourMask(std::uint32_t row, std::uint32_t column) const;
    std::uint32_t GetCellSeed(std::uint32_t row, std::uint32_t column) const;
    std::uint32_t GetCellIndex(std::uint32_t row, std::uint32_t column) const { return row * m_columns + column; }
    // Cell box in scene space (origin not added); false for kind 0.
    bool GetCellBounds(std::uint32_t row, std::uint32_t column, S_AABB* box) const;
    bool IsBoxInFrustum(const S_AABB& box) const;
    const S_GRASS_VERTEX_SLOT* GetVertexSlots() const { return m_slots; }
    float GetCellWidth() const { return m_extentX / static_cast<float>(m_columns); }
    float GetCellDepth() const { return m_extentZ / static_cast<float>(m_rows); }

    IMemoryAllocator* m_blockAllocator = nullptr;
    std::uint32_t m_blockCount = 0;
    std::uint32_t m_blockCapacity = 0;
    CBlock** m_blocks = nullptr;
    CGrassResource* m_resources[kGrassKinds] = {};
    CGrassResource* m_changedKinds[kGrassKinds] = {};
    IMemoryAllocator* m_allocator = nullptr;
    std::uint8_t* m_cellKinds = nullptr;
    // floor(height / 100) per cell, signed, clamped.
    std::int16_t* m_cellHeights = nullptr;
    S_GRASS_VERTEX_SLOT* m_slots = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11IndexStream* m_indices = nullptr;
    GrassHeightFunction m_heightFunction = nullptr;
    void* m_heightUser = nullptr;
    std::uint8_t* m_visible = nullptr;
    S_FRUSTUM m_frustum{};
    CCamera m_camera;
    Vector4 m_origin{0, 0, 0, 0};
    float m_extentX = 0.0f;
    float m_extentZ = 0.0f;
    float m_bladeScale = 1.0f;
    float m_maxDistance = 0.0f;
    float m_fixedBottom = 0.0f;
    float m_fixedTop = 0.0f;
    float m_edgeSoftness = 0.0f;
    float m_flipProbability = 0.0f;
    std::uint32_t m_rows = 0;
    std::uint32_t m_columns = 0;
    std::uint32_t m_maxBlocks = 0;
    std::uint32_t m_maxBlades = 0;
    std::uint32_t m_seedBase = 0;
    std::uint32_t m_vertexBudget = 0;
    std::uint64_t m_fixedBytes = 0;
    std::uint64_t m_bytesInUse = 0;
    std::uint32_t m_normalTemplate = 1;
    std::uint8_t m_cpuMode = 0;
    std::uint8_t m_needsUpdate = 1;
    std::uint8_t m_keepNearest = 0;
    std::uint8_t m_edgeTreatment = 0;
    std::uint8_t m_fixedBounds = 0;
    S_GRASS_LEVEL m_levels[2] = {{1.0f, -1.0f}, {1.0f, -1.0f}};
    std::int32_t m_newCells[kGrassNewCells] = {};
    std::uint32_t m_newCellCount = 0;

private:
    bool Initialize(CDX11GraphicsDevice* device);
    bool CreateVertexSlots();
    void ReleaseVertexSlots();
    void RebuildHeights();
    void ReleaseBlockAt(std::uint32_t i);
    bool BuildBlock(CBlock* block, CDX11GraphicsDevice* device, bool keepSameLevel);
    void RebuildChangedKinds(CDX11GraphicsDevice* device, CGrassResource* const* kinds, std::uint32_t count);
    void CreateVisibleBlocks();
    std::thread::id m_stepper{};
};

// One indexed draw per block holding a vertex buffer, six indices per blade, over the
// scene's index buffer and declaration; the number of draws recorded.
std::uint32_t DrawSceneBlocks(CDX11SynergisticGraphicsContext* context, const CScene& scene);
// The same for the blocks a map drawn with `worldToClip` (row vectors) may show: a block
// is left out when its cell's box, grown on every side by the larger of its kind's blade
// height and the cell's size (a bent blade leans, the ground rises and falls within the
// cell), lies wholly beyond the map's left, right, top or bottom edge.
std::uint32_t DrawSceneBlocksWithin(CDX11SynergisticGraphicsContext* context, const CScene& scene,
                                    const Matrix44& worldToClip);

} // namespace grass
} // namespace fzgl
