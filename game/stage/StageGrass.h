#pragma once
// The stage's grass: a layout of grass types placed on a grid of cells and the blades'
// atlas, from the stage package's grass item. Two engine grass scenes grow from it (one
// for the views, one for the shadow pass); the views draw theirs with the grass shader in
// the wind of the view, marking grass pixels with stencil 129 so that the height fog
// (read mask 3) still covers them.
#include "engine/math/MathTypes.h"
#include "engine/shader/SceneInputs.h"

#include <cstdint>

namespace fzgl {
class CDX11GraphicsDevice;
class CDX11TexContext;
class CGrassShader;
class IMemoryAllocator;
struct S_CAMERA;
namespace grass {
class CScene;
class CWind;
} // namespace grass
} // namespace fzgl

// True while the battle asks for the reduced stage detail (its state byte holds 4 without 2;
// both is the battle's hold on the ships, IsStageMotionHeldByBattle).
bool IsReducedStageDetail();

// The layout's header, read byte by byte and checked: every count, range and index lies
// within the bytes and the tables.
struct SGrassLayout {
    static constexpr std::uint32_t kHeaderBytes = 144;
    static constexpr std::uint32_t kVariationBytes = 32, kTypeBytes = 16, kPlacementBytes = 16;
    static constexpr float kMaxFar = 24000.0f;
    std::uint32_t extentX = 0, extentZ = 0, far = 0, columns = 0, rows = 0, drawWord = 0;
    float value96 = 0, value100 = 0, weight108 = 0, weight112 = 0, distance116 = 0, distance120 = 0, value124 = 0;
    std::uint32_t word128 = 0;
    std::uint32_t variationCount = 0, typeCount = 0, placementCount = 0;
    const std::uint8_t* variations = nullptr;
    const std::uint8_t* types = nullptr;
    const std::uint8_t* placements = nullptr;
    const std::uint8_t* cells = nullptr;
    // The far distance the scenes use: the layout's, at most 24,000.
    float UsedFar() const { return static_cast<float>(far) < kMaxFar ? static_cast<float>(far) : kMaxFar; }
};
// False for bytes too short for what the counts say, a type whose placements leave the
// table, or a placement whose variation index lies outside the variations.
bool ReadGrassLayout(const std::uint8_t* bytes, std::uint64_t size, SGrassLayout* out);

class CStageGrass {
public:
    // The blades a block holds.
    static constexpr std::uint32_t kBladesPerBlock = 1024;
    // The draw values copied from the layout.
    struct SDrawValues {
        float value96 = 0, far = 0;
        std::int32_t value100 = 0;
        std::uint32_t drawWord = 0;
        float extentX = 0, extentZ = 0, farBegin = 0, farEnd = 0, value124 = 0;
        std::uint32_t word128 = 0;
    };

    CStageGrass() = default;
    ~CStageGrass() { Release(); }
    CStageGrass(const CStageGrass&) = delete;
    CStageGrass& operator=(const CStageGrass&) = delete;

    // The grass package: sub-file 0 the layout, 1 the atlas container. False on a bad
    // layout, a failed scene or placement, or no atlas (what was made stays until Release).
    bool Load(const std::uint8_t* package, std::uint32_t size, fzgl::CDX11GraphicsDevice* device);
    void Release();
    bool IsLoaded() const { return m_viewScene != nullptr; }

    // Draw side, each nothing in the reduced stage detail (read on the step side:
    // `reduced`) and each returning the blocks drawn. The view pass: the view scene grown
    // around `camera` and drawn with `shader` in `wind`, its pixels marking stencil 129
    // (the stage's 1 again after it).
    std::uint32_t DrawView(std::uint32_t view, fzgl::CGrassShader* shader, const fzgl::S_CAMERA& camera,
                           const fzgl::grass::CWind* wind, bool reduced);
    // The second pass of the view (the reflective shadow maps'): the view scene as its view
    // pass grew it (not grown again), drawn with the second shader in the pass its caller
    // began, under that pass's transform, the stencil left alone. With `within` (that
    // transform) only the blocks its map may show are drawn.
    std::uint32_t DrawSecondPass(std::uint32_t view, fzgl::CGrassShader* shader, const fzgl::S_CAMERA& camera,
                                 const fzgl::grass::CWind* wind, bool reduced, const Matrix44* within = nullptr);
    // The shadow pass: the shadow scene grown around the shadow camera and drawn with the
    // shadow shader in the scene its caller (the shadow map's pass) began. Every cascade of
    // a frame passes the same camera: the scene grows once for it, not once a cascade.
    std::uint32_t DrawShadow(std::uint32_t view, fzgl::CGrassShader* shader, const fzgl::S_CAMERA& shadowCamera,
                             const fzgl::grass::CWind* wind, bool reduced);
    // The atlas the shader binds.
    fzgl::CDX11TexContext* GetTextures() const { return m_textures; }
    fzgl::grass::CScene* GetViewScene() const { return m_viewScene; }
    fzgl::grass::CScene* GetShadowScene() const { return m_shadowScene; }
    const SDrawValues& GetDrawValues() const { return m_values; }
    std::uint32_t GetPlacedCells() const { return m_placedCells; }

private:
    bool BuildScene(const SGrassLayout& layout, fzgl::grass::CScene** out);
    // One scene through one shader: the blades' cut-out, the shader's distances and wind,
    // then every pass of the shader over the scene's blocks. The view pass begins the
    // shader's scene with `camera`; the shadow and second passes (`callersPass`) draw in
    // the one their caller began, `camera` only facing the blades. `within`: only the
    // blocks that transform's map may show.
    std::uint32_t DrawScene(fzgl::grass::CScene& scene, fzgl::CGrassShader* shader, const fzgl::S_CAMERA& camera,
                            const fzgl::grass::CWind* wind, bool callersPass, const Matrix44* within = nullptr);

    fzgl::CDX11GraphicsDevice* m_device = nullptr;
    fzgl::grass::CScene* m_viewScene = nullptr;
    fzgl::grass::CScene* m_shadowScene = nullptr;
    // The camera the shadow scene last grew around (valid once `m_shadowGrown`).
    fzgl::S_CAMERA m_shadowCamera{};
    bool m_shadowGrown = false;
    fzgl::CDX11TexContext* m_textures = nullptr;
    SDrawValues m_values;
    std::uint32_t m_placedCells = 0;
};
