#pragma once
// The terrain shaders: they turn the items of a terrain display list into draw calls,
// choosing each item's program, binding its layer textures, blend map and chunk
// textures, and (for the overlay pass) the blend states and a depth-biased projection
// for the opaque first item of every patch.
//
// A terrain shader's "programs" are the parameter sets of its library entry: the first
// word of a set is the program's key, and selecting program i selects set i (and with
// it the set's passes). The keys: 0x10000000 the normal pass, 0x30000000 the shadow
// pass; item keys (16 bits) carry their kind in bits 12-14 (0x1000 overlay, 0x2000 and
// 0x3000 with the draw's two pass textures, 0x3000 and 0x4000 with a chunk texture), bit
// 8 second textures and bit 4 layer B's second texture; the cover terrain's programs are
// 0x70000000 and 0x70000100 (blended).
//
// What the programs make of the parameters (the generated libraries' programs,
// engine/environment/shaders/Terrain*.hlsl):
//   0 "vTerrainChunk"   (layer tiling, chunk height scale, layer tiling, chunk height offset)
//   1 "vTerrainMorph"   morph constants: dot((x, y, z, 1), c) = (depth - S) x k
//   2 "vTerrainLayer01" (layer 0 tiling, layer 0 brightness, layer 1 brightness, layer 1 tiling)
//   3 "vTerrainLayer2"  (layer 2 tiling, layer 2 brightness)
//   4 "vTerrainLight"   the chunk's light: xyz towards the sun, w the ambient share
//   5 "vTerrainTarget"  (0.5, 0.5, -0.5, 0.5): clip space to target coordinates
//   6, 7 "vTerrainLayerA", "vTerrainLayerB"  layer vectors: a tint (rgb) and its weight (a)
//   8 "vTerrainBlendMap" the chunk's blend-map placement: uv = xz x (x, y) + (z, w)
//   9 "mViewToTerrain"  three rows, view space to terrain space
// Texture roles are sampler codes 0x80 (A) .. 0x87 (H); the chunk resource is code 17.
#include "engine/math/MathTypes.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/Shader.h"
#include "engine/shader/SlotUsageTable.h"
#include "engine/shader/StandardTransforms.h"

#include <cstdint>

namespace fzgl {

class CTerrain;
class CDX11TexContext;
class CDX11Texture;
struct S_TERRAIN_LAYER;
struct S_TERRAIN_CHUNK;
struct S_TERRAIN_ITEM;

inline constexpr std::uint32_t kTerrainNormalProgramKey = 0x10000000u;
inline constexpr std::uint32_t kTerrainShadowProgramKey = 0x30000000u;
inline constexpr std::uint32_t kCoverTerrainProgramKey = 0x70000000u;
inline constexpr std::uint32_t kCoverTerrainBlendProgramKey = 0x70000100u;

// Sampler codes of the texture roles and of the chunk resource.
enum E_TERRAIN_TEXTURE_ROLE : std::uint32_t {
    kTexRoleA = 0x80, kTexRoleB, kTexRoleC, kTexRoleD, kTexRoleE, kTexRoleF, kTexRoleG, kTexRoleH,
};
inline constexpr std::uint32_t kTerrainChunkResourceSlot = 17;

// Pass modes of the terrain draw.
enum E_TERRAIN_PASS_MODE : std::uint32_t {
    kTerrainModeNormal = 0, kTerrainModeOverlay = 1, kTerrainModeShadow = 2, kTerrainModeCover = 3,
};
inline constexpr std::uint32_t kTerrainOutsideDraw = 0x7FFFFFFFu;

// What every shader that draws terrain carries; it has no operations of its own.
class ITerrainRenderer {
public:
    virtual ~ITerrainRenderer() = default;
};

// The draw loop's view of a terrain shader: the steps the loop calls in order.
class CTerrainShaderBase : public CShader, public ITerrainRenderer {
public:
    // 1 blend-map, 2 physically based blend-map, 3 cover.
    virtual std::uint32_t GetTerrainShaderKind() const = 0;
    // The parameter sets as programs.
    std::uint32_t GetProgramCount() const;
    std::uint32_t GetProgramKey(std::uint32_t index) const;
    std::int32_t FindProgram(std::uint32_t key) const;
    // Selects program `index` when it is not the current one.
    bool SelectProgram(std::uint32_t index);
    std::uint32_t GetCurrentProgramKey() const;

    virtual void SetupPass(std::uint32_t mode) = 0;
    virtual void SetupPassGeometry(const CTerrain& terrain) = 0;
    // The layer array and base pack for this draw (the loop lends them per pass).
    virtual void LendLayers(const S_TERRAIN_LAYER* layers, CDX11TexContext* basePack) = 0;
    // The draw's other texture sources; each is held until TakeBackTextures.
    virtual void LendTextures(CDX11TexContext* blendMaps, CDX11TexContext* chunkTextures, CDX11Texture* passA,
                              CDX11Texture* passB, CDX11TexContext* chunkResources) = 0;
    virtual void TakeBackTextures() = 0;
    virtual void SetMorph(const Vector4& constants, std::uint32_t level) = 0;
    virtual void SetChunkConstants(const CTerrain& terrain, const S_TERRAIN_CHUNK* chunk, const Matrix44& world) = 0;
    virtual void SetOverlayProjection(const CTerrain& terrain) = 0;
    virtual void SetItemBlendStates(bool firstOfRange) = 0;
    virtual void SetItemTextures(const S_TERRAIN_ITEM& item, const S_TERRAIN_CHUNK* chunk) = 0;

    std::uint32_t m_passMode = kTerrainOutsideDraw;
};

class CBlendMapTerrainShader : public CTerrainShaderBase {
public:
    enum : std::uint32_t {
        kChunk, kMorph, kLayers01, kLayer2, kLight, kTarget, kLayerVectorA, kLayerVectorB, kBlendMapPlace,
        kViewToTerrain, kParameterCount
    };
    static const CShaderConstantTable& ConstantTable();

    ~CBlendMapTerrainShader() override;
    std::uint32_t GetTerrainShaderKind() const override { return 1; }
    bool Setup() override;
    bool Begin() override;
    void End() override;
    void Apply() override;
    // The base test and equal first words (the program keys).
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    void SetupPass(std::uint32_t mode) override;
    void SetupPassGeometry(const CTerrain& terrain) override;
    void LendLayers(const S_TERRAIN_LAYER* layers, CDX11TexContext* basePack) override;
    void LendTextures(CDX11TexContext* blendMaps, CDX11TexContext* chunkTextures, CDX11Texture* passA,
                      CDX11Texture* passB, CDX11TexContext* chunkResources) override;
    void TakeBackTextures() override;
    void SetMorph(const Vector4& constants, std::uint32_t level) override;
    void SetChunkConstants(const CTerrain& terrain, const S_TERRAIN_CHUNK* chunk, const Matrix44& world) override;
    void SetOverlayProjection(const CTerrain& terrain) override;
    void SetItemBlendStates(bool firstOfRange) override;
    void SetItemTextures(const S_TERRAIN_ITEM& item, const S_TERRAIN_CHUNK* chunk) override;

    // Texture bindings of the current item, cleared at End.
    enum : std::uint32_t {
        kBindLayer0, kBindLayer1, kBindLayer2, kBindSecondA, kBindSecondB, kBindBlendMap, kBindPassA, kBindPassB,
        kBindChunkTexture, kBindChunkResource, kBindingCount
    };

    const S_TERRAIN_LAYER* m_layers = nullptr;
    CDX11TexContext* m_basePack = nullptr;
    bool m_inverseWorldCaptured = false;
    bool m_viewToTerrainComputed = false;
    Matrix44 m_inverseWorld{};
    Matrix44 m_biasedViewProjection{};
    Matrix44 m_viewProjection{};
    Matrix44 m_viewToTerrain{};  // its first three rows are parameter 9's storage
    const S_TEXTURE_BINDING* m_bindings[kBindingCount] = {};
    CDX11TexContext* m_blendMapPack = nullptr;
    CDX11TexContext* m_chunkTexturePack = nullptr;
    CDX11Texture* m_passTextureA = nullptr;
    CDX11Texture* m_passTextureB = nullptr;
    CDX11TexContext* m_chunkResourcePack = nullptr;
    float m_layerParams[3][2] = {};
    std::uint32_t m_level = kTerrainOutsideDraw;
    std::int32_t m_forcedProgram = -1;
    bool m_secondTextures = false;
    bool m_twoTargets = false;
    // Saved at Begin.
    std::uint32_t m_savedAlphaFunc = 0, m_savedAlphaRef = 0, m_savedBlendWord = 0;
    bool m_savedBlend0 = false, m_savedBlend1 = false, m_savedAlphaTest = false, m_savedDepthWrite = true;
    bool m_projectionSwapped = false;
    // The slots the normal and the overlay pass read, gathered at Setup.
    S_SLOT_USAGE_TABLE m_normalSlots{};
    S_SLOT_USAGE_TABLE m_overlaySlots{};
    // The standard transforms while a program of the terrain's space draws.
    S_STANDARD_TRANSFORM_BLOCK m_transforms{};
    // The sun's two cascade maps for this draw (taken at Begin from the scene's shadow
    // mapper, null without one), bound after the programs' four textures.
    static constexpr std::uint32_t kShadowMapSlot = 4;
    const S_TEXTURE_BINDING* m_shadowMap = nullptr;
    const S_TEXTURE_BINDING* m_shadowMap2 = nullptr;

private:
    void WriteViewProjection(const Matrix44& m);
    void BuildPassSlotTables();
};

class CPhysicallyBasedBlendMapTerrainShader : public CPhysicallyBasedShaderBase<CBlendMapTerrainShader> {
public:
    // The blend-map terrain's parameters, then the physically based ones from index 10.
    static const CShaderConstantTable& ConstantTable();
    std::uint32_t GetTerrainShaderKind() const override { return 2; }

protected:
    std::uint32_t FirstPbConstant() const override { return kParameterCount; }
};

class CCoverTerrainShader : public CTerrainShaderBase {
public:
    enum : std::uint32_t { kFadeA, kFadeB, kParameterCount };
    // "vCoverFadeA", "vCoverFadeB".
    static const CShaderConstantTable& ConstantTable();

    ~CCoverTerrainShader() override;
    std::uint32_t GetTerrainShaderKind() const override { return 3; }
    bool Setup() override;
    bool Begin() override;
    void End() override;
    void Apply() override;

    void SetupPass(std::uint32_t) override {}
    void SetupPassGeometry(const CTerrain& terrain) override;
    void LendLayers(const S_TERRAIN_LAYER* layers, CDX11TexContext* basePack) override;
    void LendTextures(CDX11TexContext*, CDX11TexContext*, CDX11Texture*, CDX11Texture*,
                      CDX11TexContext* chunkResources) override;
    void TakeBackTextures() override;
    void SetMorph(const Vector4&, std::uint32_t) override {}
    void SetChunkConstants(const CTerrain& terrain, const S_TERRAIN_CHUNK* chunk, const Matrix44& world) override;
    void SetOverlayProjection(const CTerrain&) override {}
    void SetItemBlendStates(bool) override {}
    void SetItemTextures(const S_TERRAIN_ITEM& item, const S_TERRAIN_CHUNK* chunk) override;

    const S_TERRAIN_LAYER* m_layers = nullptr;
    CDX11TexContext* m_basePack = nullptr;
    CDX11TexContext* m_chunkResourcePack = nullptr;
    const S_TEXTURE_BINDING* m_layerBase = nullptr;
    const S_TEXTURE_BINDING* m_layerSecond = nullptr;
    const S_TEXTURE_BINDING* m_chunkResource = nullptr;
    std::int32_t m_program = -1;       // key 0x70000000
    std::int32_t m_blendProgram = -1;  // key 0x70000100
    bool m_lacksBaseProgram = false;
    bool m_savedBlend0 = false, m_savedAlphaTest = false;
    // Made on first need, released with the shader: 0xFF texels, and 0xFF8080FF.
    CDX11Texture* m_white = nullptr;
    CDX11Texture* m_flatSecond = nullptr;
};

}  // namespace fzgl
