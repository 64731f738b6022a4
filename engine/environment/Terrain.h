#pragma once
// A stage's ground: a quadtree of boxes over pre-built mesh patches, read from one
// terrain file. Two kinds share the layout: the blend-map terrain ("FFZF"), whose items
// blend up to three layers, and the cover terrain ("CFZF"). The object and its five
// arrays are one allocation; the streams, packs and heightfield are counted references.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class IInputStream;
class IMemoryAllocator;
class CDX11GraphicsDevice;
class CDX11VertexStream;
class CDX11IndexStream;
class CDX11VertexDeclaration;
class CDX11TexContext;
class CHeightField;
class CTerrainDisplayList;
class CTerrainShaderBase;
class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class COccluder;
struct S_CAMERA;
struct S_TERRAIN_NODE;

// What a shadow caster's selection hands its renderer: each node's world box is first
// tested (0 culls the branch; with cascade filtering the answer's bits are the cascades
// it reaches), and each selected leaf's world box is then added.
struct S_TERRAIN_WORLD_BOX {
    Vector4 centre, halfExtents;
};
struct S_TERRAIN_SHADOW_RENDERER {
    const Matrix44* world = nullptr;
    S_TERRAIN_WORLD_BOX* boxes = nullptr;  // capacity boxes
    std::uint32_t boxCount = 0, boxCapacity = 0;
    std::uint32_t (*testBox)(void* user, const S_TERRAIN_WORLD_BOX& box) = nullptr;
    void (*addBox)(void* user, const S_TERRAIN_WORLD_BOX& box) = nullptr;
    void* user = nullptr;
};

inline constexpr std::uint32_t kTerrainAllocTag = 21;
inline constexpr std::uint32_t kBlendMapTerrainMagic = 0x465A4646u;  // "FFZF"
inline constexpr std::uint32_t kCoverTerrainMagic = 0x465A4643u;     // "CFZF"
// Versions are the four ASCII bytes read as one little-endian word.
constexpr std::uint32_t TerrainVersionWord(const char (&v)[5]) {
    return std::uint32_t(std::uint8_t(v[0])) | std::uint32_t(std::uint8_t(v[1])) << 8 |
           std::uint32_t(std::uint8_t(v[2])) << 16 | std::uint32_t(std::uint8_t(v[3])) << 24;
}

// The loader slot of an embedded heightfield: the stage installs the collision reader
// before it loads a stage. Empty, the reader skips the heightfield's bytes.
using HeightfieldLoader = CHeightField* (*)(IInputStream* stream, IMemoryAllocator* allocator,
                                            IMemoryAllocator* scratch, std::uint64_t byteSize);
void SetHeightfieldLoaderHook(HeightfieldLoader loader);
bool IsHeightfieldLoaderInstalled();

// The count block, in file order.
struct S_TERRAIN_COUNTS {
    std::uint32_t layerCount, chunkCount, nodeCount, leafCount, patchCount, itemCount;
    std::uint32_t vertexBytes, indexBytes;
};

// The header record, kept whole; the engine reads only the fields with accessors.
struct S_TERRAIN_HEADER {
    std::uint8_t bytes[80];
    std::uint32_t VertexFormat() const;
    float TexScale() const;
    float PatchSize() const;
    float DetailFactor() const;
    std::uint16_t LevelCount() const;
    std::uint8_t IndexSize() const { return bytes[78]; }
    bool IsPhysicallyBased() const { return bytes[79] != 0; }
};

struct S_TERRAIN_LAYER {
    std::int16_t texture, secondTexture;  // base pack, -1 none
    std::uint8_t flags, fadeRow, unused[2];
    float params[2];
    Vector4 vector;
};
static_assert(sizeof(S_TERRAIN_LAYER) == 32);

struct S_TERRAIN_CHUNK {
    float heightScale, heightOffset;
    std::int16_t texture;       // chunk texture and chunk resource packs, -1 none
    std::int16_t blendMapBase;  // blend-map pack, -1 none
    std::uint8_t unused[4];
    Vector4 vectors[2];
};
static_assert(sizeof(S_TERRAIN_CHUNK) == 48);

inline constexpr std::uint8_t kTerrainNodeInner = 1;
inline constexpr std::uint8_t kTerrainNodeNoPatch = 4;

// Children 0 (-x, -z), 1 (+x, -z), 2 (-x, +z), 3 (+x, +z); every node keeps the slots.
struct S_TERRAIN_NODE {
    Vector4 centre, halfExtents;
    std::int32_t patch;
    std::uint8_t carried, flags, unused[2];
    S_TERRAIN_NODE* children[4];
};

inline constexpr std::uint8_t kTerrainPatchOverlay = 1;
inline constexpr std::uint8_t kTerrainPatchNear = 2;
inline constexpr std::uint8_t kTerrainPatchFar = 4;

// Group bounds relative to `first`: base [0, 1), overlay [1, overlayEnd), near
// [overlayEnd, nearEnd), morphing [nearEnd, morphEnd), far [morphEnd, itemsEnd).
struct S_TERRAIN_PATCH {
    std::uint32_t first;
    std::uint16_t itemsEnd, overlayEnd, nearEnd, morphEnd;
    std::int16_t chunk;
    std::uint8_t level, flags;
    std::uint32_t vertexOffset, baseIndex;
};
static_assert(sizeof(S_TERRAIN_PATCH) == 24);

struct S_TERRAIN_ITEM {
    std::uint16_t program;  // the program key; its index while a shader is attached
    std::uint8_t flags, blendMapOffset, layerCount;
    std::uint8_t layers[11];
    std::uint32_t firstIndex, indexCount;
};
static_assert(sizeof(S_TERRAIN_ITEM) == 24);

class CTerrain : public CResource {
public:
    // Either kind by its magic; null for another magic, a version out of range, a
    // missing stream or device, or any damaged byte. A null allocator is the system's.
    static CTerrain* Load(IInputStream* stream, CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
                          IMemoryAllocator* scratch);

    void Release();
    void Destroy() override;

    virtual std::uint32_t GetTerrainKind() const = 0;
    virtual bool IsBlendMapKind() const = 0;
    virtual bool UsesMorphing() const = 0;
    virtual std::uint32_t IsCoverKind() const = 0;
    // The program keys the terrain's items need, for the shader system to load, in at
    // most byteCapacity / 4 words; answers the count written.
    virtual std::uint32_t CollectProgramKeys(std::uint32_t* keys, std::uint32_t byteCapacity) const = 0;

    std::uint32_t GetLeafCount() const { return m_counts.leafCount; }
    // The level-of-detail parameter of a view: morph ratio x detail factor / tan(fov / 2).
    float GetLodParameter(const CTerrainDisplayList& list, float fieldOfView) const;
    // The finest patch's range for the parameter (largest float for a non-positive one).
    float GetFinestRange(float fieldOfView, float parameter) const;
    // Clears the list and records the view's patches front to back: the largest float
    // as parameter selects the root alone, a non-positive one leaves only.
    void SelectPatches(CTerrainDisplayList* list, const S_CAMERA& camera, const Matrix44& world,
                       float parameter) const;
    // A shadow caster's patches: the source list's view and depth plane copied into the
    // target, every visible leaf appended and its world box handed to the renderer.
    void SelectShadowPatches(CTerrainDisplayList* target, const CTerrainDisplayList& source, float parameter,
                             S_TERRAIN_SHADOW_RENDERER* renderer) const;
    // The same for up to six cascades (masks 1, 2, 4 .. 32), ending at the first
    // cascade without a target list.
    void SelectShadowPatchesCascaded(CTerrainDisplayList* const targets[6], const CTerrainDisplayList& source,
                                     float parameter, S_TERRAIN_SHADOW_RENDERER* renderer);
    // Appends the world box of every entry of the list to the renderer's boxes.
    void CollectShadowBoxes(const CTerrainDisplayList& list, S_TERRAIN_SHADOW_RENDERER* renderer) const;
    const S_TERRAIN_NODE* Root() const { return m_counts.nodeCount ? m_nodes : nullptr; }

    // The shader for the next draws, taken as given (a reference on the new one).
    void SetShaderUnchecked(CTerrainShaderBase* shader);
    void SetShadowShader(CTerrainShaderBase* shader);
    CTerrainShaderBase* GetShader() const { return m_shader; }
    // The list's patches with the terrain shader: the normal pass (the cover pass for a
    // cover terrain), lending the draw's two pass textures.
    void Draw(CDX11SynergisticGraphicsContext* context, const CTerrainDisplayList& list,
                      CDX11Texture* passTextureA, CDX11Texture* passTextureB);
    void DrawShadow(CDX11SynergisticGraphicsContext* context, const CTerrainDisplayList& list);
    // The overlay pass (blend-map terrain only).
    void DrawOverlay(CDX11SynergisticGraphicsContext* context, const CTerrainDisplayList& list);
    // Draw calls the last draw recorded.
    std::uint32_t GetLastDrawCalls() const { return m_lastDrawCalls; }
    bool IsDepthBiasEnabled() const { return (m_flags & 1u) != 0; }
    void SetDepthBias(float bias) { m_depthBias = bias; }
    void EnableDepthBias(bool on) { m_flags = on ? (m_flags | 1u) : (m_flags & ~1u); }

    IMemoryAllocator* m_allocator = nullptr;
    S_TERRAIN_COUNTS m_counts{};
    S_TERRAIN_HEADER m_header{};
    S_TERRAIN_LAYER* m_layers = nullptr;
    S_TERRAIN_CHUNK* m_chunks = nullptr;
    S_TERRAIN_NODE* m_nodes = nullptr;
    S_TERRAIN_PATCH* m_patches = nullptr;
    S_TERRAIN_ITEM* m_items = nullptr;
    CDX11TexContext* m_basePack = nullptr;
    CDX11TexContext* m_chunkResourcePack = nullptr;
    CHeightField* m_heightField = nullptr;
    CDX11VertexDeclaration* m_declaration = nullptr;
    CDX11VertexStream* m_vertices = nullptr;
    CDX11IndexStream* m_indices = nullptr;
    std::uint32_t m_vertexStride = 0;
    float m_depthBias = 0.0f;
    std::uint32_t m_cascadeMask = 0;
    std::uint32_t m_flags = 0;  // bit 0 depth bias on, bit 1 cascade filtering
    CTerrainShaderBase* m_shader = nullptr;
    CTerrainShaderBase* m_shadowShader = nullptr;
    std::uint32_t m_lastDrawCalls = 0;

    // Sets the depth bias for the device's depth format and enables it (blend-map kind).
    void OnLoaded(CDX11GraphicsDevice* device);

protected:
    CTerrain() = default;
    ~CTerrain() override;
    // The shared loop: lends what the mode needs, draws every entry's item range.
    void DrawList(CDX11SynergisticGraphicsContext* context, const CTerrainDisplayList& list,
                  CTerrainShaderBase* shader, std::uint32_t mode, CDX11Texture* passA, CDX11Texture* passB);
};

class CBlendMapTerrain final : public CTerrain {
public:
    // The stage's entry point: "FFZF" only.
    static CBlendMapTerrain* Load(IInputStream* stream, CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
                                  IMemoryAllocator* scratch);

    std::uint32_t GetTerrainKind() const override { return 549; }
    bool IsBlendMapKind() const override { return true; }
    bool UsesMorphing() const override { return true; }
    std::uint32_t IsCoverKind() const override { return 0; }
    // The two pass programs, then the items' keys in ascending order, each once.
    std::uint32_t CollectProgramKeys(std::uint32_t* keys, std::uint32_t byteCapacity) const override;
    // Attaches a blend-map terrain shader (null detaches): refused for a shader of the
    // other kind (physically based or not, as the file asks) or one lacking a program of
    // some item, after which the terrain has no shader and its items hold their keys.
    bool SetShader(CTerrainShaderBase* shader);

    CDX11TexContext* m_blendMapPack = nullptr;
    CDX11TexContext* m_chunkTexturePack = nullptr;

    ~CBlendMapTerrain() override;
};

class CCoverTerrain final : public CTerrain {
public:
    std::uint32_t GetTerrainKind() const override { return 3; }
    bool IsBlendMapKind() const override { return false; }
    bool UsesMorphing() const override { return false; }
    std::uint32_t IsCoverKind() const override { return 1; }
    // The cover program alone, or with the two pass programs when three fit; room for
    // exactly two answers 0.
    std::uint32_t CollectProgramKeys(std::uint32_t* keys, std::uint32_t byteCapacity) const override;

    ~CCoverTerrain() override = default;
};

}  // namespace fzgl
