/*
 * Turns the grass item of a stage package into two grass scenes and draws them for the views, the
 * reflective shadow map pass and the shadow cascades. Load unpacks the item, has ReadGrassLayout
 * check the layout bytes, runs BuildScene once per scene and keeps the draw values and the atlas.
 * The draw methods then share DrawScene, which sets the render states and shader values and runs
 * the shader's passes. The view scene is regrown in DrawView and reused as it stands by
 * DrawSecondPass, so that order matters; the shadow scene has its own camera and is regrown only
 * when that changes.
 */
#include "game/stage/StageGrass.h"

#include "engine/core/System.h"
#include "engine/environment/GrassScene.h"
#include "engine/environment/GrassShader.h"
#include "engine/environment/GrassWind.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/ShaderStateCommands.h"
#include "game/battle/BattleEnv.h"
#include "game/main/PackedContainer.h"
#include "game/stage/StageEnvDrawHelpers.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageModelObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Assembled byte by byte, lowest first, so the layout may start at an unaligned address.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
float F32(const std::uint8_t* p) {
    const std::uint32_t u = U32(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The comparison "greater" of the alpha test.
constexpr std::uint32_t kAlphaGreater = 4;

// The grass stands on the stage's ground: the stage manager's terrain, 0 without one.
float GroundHeight(float x, float z, void* /*user*/) {
    const CStageManager* stage = CStageManager::GetInstance();
    return stage != nullptr ? stage->GetTerrainHeight(Vector4{x, 0.0f, z, 1.0f}) : 0.0f;
}

// The battle's state byte (its flag byte after the pending masks).
bool BattleStateByte(std::uint32_t* state) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Without a battle `state` stays untouched, and IsReducedStageDetail answers false.
    if (env == nullptr) return false;
    *state = env->GetFlagByte();
    return true;
}

// Cameras equal to the byte (the record has no padding): a frame's cascades pass one.
bool SameCamera(const fzgl::S_CAMERA& a, const fzgl::S_CAMERA& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// Bit 4 counts only while bit 2 is clear: a state of 4 or 5 reduces the detail, 6 does not.
bool IsReducedStageDetail() {
    std::uint32_t state = 0;
    return BattleStateByte(&state) && (state & 4u) != 0 && (state & 2u) == 0;
}

bool ReadGrassLayout(const std::uint8_t* bytes, std::uint64_t size, SGrassLayout* out) {
    if (bytes == nullptr || out == nullptr || size < SGrassLayout::kHeaderBytes) return false;
    SGrassLayout l;
    l.extentX = U32(bytes + 8);
    l.extentZ = U32(bytes + 12);
    l.far = U32(bytes + 16);
    l.columns = U32(bytes + 20);
    l.rows = U32(bytes + 24);
    l.drawWord = U32(bytes + 28);
    l.value96 = F32(bytes + 96);
    l.value100 = F32(bytes + 100);
    l.weight108 = F32(bytes + 108);
    l.weight112 = F32(bytes + 112);
    l.distance116 = F32(bytes + 116);
    l.distance120 = F32(bytes + 120);
    l.value124 = F32(bytes + 124);
    l.word128 = U32(bytes + 128);
    l.variationCount = U32(bytes + 132);
    l.typeCount = U32(bytes + 136);
    l.placementCount = U32(bytes + 140);
    // Every table and the cell map inside the bytes, counted in 64 bits.
    std::uint64_t at = SGrassLayout::kHeaderBytes;
    // The tables follow the header without gaps, so each start is the sum of the sizes before it.
    // With 2 variations, 1 type and 3 placements the types start at 144 + 64 = 208, the placements
    // at 224 and the cells at 272.
    const std::uint64_t variations = at;
    at += std::uint64_t{l.variationCount} * SGrassLayout::kVariationBytes;
    const std::uint64_t types = at;
    at += std::uint64_t{l.typeCount} * SGrassLayout::kTypeBytes;
    const std::uint64_t placements = at;
    at += std::uint64_t{l.placementCount} * SGrassLayout::kPlacementBytes;
    const std::uint64_t cells = at;
    at += std::uint64_t{l.rows} * l.columns;
    if (at > size || l.rows == 0 || l.columns == 0) return false;
    l.variations = bytes + variations;
    l.types = bytes + types;
    l.placements = bytes + placements;
    l.cells = bytes + cells;
    for (std::uint32_t t = 0; t < l.typeCount; ++t) {
        const std::uint8_t* type = l.types + std::uint64_t{t} * SGrassLayout::kTypeBytes;
        // Added in 64 bits: a first index of 0xFFFFFFFF with a count of 2 would wrap to 1 in 32
        // bits and pass. BuildScene relies on this check when it walks first to first + placed in
        // 32 bits.
        if (std::uint64_t{U32(type + 8)} + U32(type + 12) > l.placementCount) return false;
    }
    // BuildScene indexes the variations with this word without testing it again.
    for (std::uint32_t p = 0; p < l.placementCount; ++p) {
        const std::uint32_t variation = U32(l.placements + std::uint64_t{p} * SGrassLayout::kPlacementBytes + 8);
        if (variation >= l.variationCount) return false;
    }
    *out = l;
    return true;
}

bool CStageGrass::BuildScene(const SGrassLayout& l, fzgl::grass::CScene** out) {
    using namespace fzgl;
    const float far = l.UsedFar();
    // The detail state is read when the scene is made, so a later change does not alter this
    // value; it reaches the draws only through their `reduced` argument.
    const grass::S_GRASS_SCENE_PARAM config{static_cast<float>(l.extentX), static_cast<float>(l.extentZ), 0.01f, l.rows,
                                     l.columns, 256, far, IsReducedStageDetail() ? 0x80000u : 0x2000000u, 0};
    grass::CScene* scene = grass::CScene::Create(m_device, GetSystem()->m_allocator, config, kBladesPerBlock);
    if (scene == nullptr) return false;
    *out = scene;
    // The scene already sits in the caller's member through `out`, so a false return from here on
    // leaks nothing: Release frees it, half filled or not.
    scene->SetHeightCallback(&GroundHeight, nullptr);
    scene->m_keepNearest = 1;
    scene->m_edgeTreatment = 0;
    scene->m_flipProbability = 0.8f;
    (void)scene->SetLodLevel(0, 1.0f, l.weight108);
    (void)scene->SetLodLevel(1, l.weight112, 1.0f);
    // The types' kinds by their index in the layout; a type the scene cannot take fails.
    std::uint8_t kinds[256] = {};
    for (std::uint32_t t = 0; t < l.typeCount; ++t) {
        const std::uint8_t* type = l.types + std::uint64_t{t} * SGrassLayout::kTypeBytes;
        const float rows = F32(type), columns = F32(type + 4);
        // Truncates to a whole count within 1 to 64 (3.7 gives 3); anything outside, NaN included,
        // becomes 1, so a resource is never asked for with zero rows or columns.
        const auto count = [](float v) { return std::isfinite(v) && v >= 1.0f && v <= 64.0f ? static_cast<std::uint32_t>(v) : 1u; };
        const std::uint8_t kind = scene->AddResource(count(rows), count(columns));
        grass::CGrassResource* resource = kind != 0 ? scene->GetResource(kind) : nullptr;
        // `kinds` holds 256 entries, as many as a cell byte can name, so a 257th type fails the
        // whole build before it could be stored.
        if (resource == nullptr || t >= 256) return false;
        kinds[t] = kind;
        // The count comes before the first index in the type's record.
        const std::uint32_t first = U32(type + 12), placed = U32(type + 8);
        for (std::uint32_t p = first; p < first + placed; ++p) {
            const std::uint8_t* placement = l.placements + std::uint64_t{p} * SGrassLayout::kPlacementBytes;
            const std::uint8_t* v = l.variations + std::uint64_t{U32(placement + 8)} * SGrassLayout::kVariationBytes;
            // Unlike the counts above, this is an index: 0 to 63 after truncation, with 0 for
            // anything else.
            const auto cell = [](float f) { return std::isfinite(f) && f >= 0.0f && f < 64.0f ? static_cast<std::uint32_t>(f) : 0u; };
            const grass::S_GRASS_ELEMENT_PARAM blade{cell(F32(placement)), cell(F32(placement + 4)), F32(v),     F32(v + 4),
                                              F32(v + 8),           F32(v + 12),             F32(v + 16), F32(v + 20),
                                              F32(v + 24)};
            if (resource->AddElement(blade) == nullptr) return false;
        }
    }
    // Reset for each scene, since Load builds two from the same layout; otherwise the count would
    // come out doubled.
    m_placedCells = 0;
    for (std::uint32_t r = 0; r < l.rows; ++r)
        for (std::uint32_t c = 0; c < l.columns; ++c) {
            const std::uint8_t value = l.cells[std::uint64_t{r} * l.columns + c];
            // 0 and 255 are bare; a type index the layout does not hold places nothing.
            if (value == 0 || value == 255 || value >= l.typeCount) continue;
            // The cell byte is the layout's type index, while the scene wants the kind AddResource
            // returned for it, hence the lookup.
            if (!scene->SetCellKind(r, c, kinds[value])) return false;
            ++m_placedCells;
        }
    return true;
}

bool CStageGrass::Load(const std::uint8_t* bytes, std::uint32_t size, fzgl::CDX11GraphicsDevice* device) {
    // Loading again starts from nothing: BuildScene overwrites the scene pointers, so scenes still
    // held would be lost.
    Release();
    m_device = device;
    if (device == nullptr || bytes == nullptr) return false;
    CPackedContainer package;
    (void)package.Attach(0, const_cast<std::uint8_t*>(bytes), size);
    if (package.GetCountHeld() < 2) return false;
    SGrassLayout layout;
    if (!ReadGrassLayout(package.GetItem(0), package.GetItemSize(0), &layout)) return false;
    if (!BuildScene(layout, &m_viewScene) || !BuildScene(layout, &m_shadowScene)) return false;
    const float far = layout.UsedFar();
    m_values.value96 = layout.value96;
    m_values.far = far;
    // The bound keeps the conversion within 32 bits: 8.0e6 * 255 is 2.04e9, below 2147483647. A
    // value of 0.5 becomes 127; a non-finite or larger one becomes 0.
    m_values.value100 = std::isfinite(layout.value100) && std::fabs(layout.value100) < 8.0e6f
                            ? static_cast<std::int32_t>(layout.value100 * 255.0f)
                            : 0;
    m_values.drawWord = layout.drawWord;
    m_values.extentX = static_cast<float>(layout.extentX);
    m_values.extentZ = static_cast<float>(layout.extentX);
    // Neither distance passes the capped far: with a layout far of 30000, a distance of 26000
    // becomes 24000.
    m_values.farBegin = std::min(far, layout.distance116);
    m_values.farEnd = std::min(far, layout.distance120);
    m_values.value124 = layout.value124;
    m_values.word128 = layout.word128;
    m_textures = stage_env::MakeTextures(package.GetItem(1), package.GetItemSize(1), device);
    // IsLoaded looks at the view scene alone, so only this result tells the caller that the atlas
    // is missing.
    return m_textures != nullptr && m_textures->Slot(0) != nullptr;
}

// Can be called repeatedly, as the destructor and Load do, because every pointer is cleared after
// its release. The device pointer is kept.
void CStageGrass::Release() {
    if (m_viewScene != nullptr) m_viewScene->Release();
    if (m_shadowScene != nullptr) m_shadowScene->Release();
    if (m_textures != nullptr) fzgl::ReleaseRefLocked(m_textures);
    m_viewScene = m_shadowScene = nullptr;
    // A newly built shadow scene has no blocks for the old camera, so the next DrawShadow must
    // grow it even if the camera is the same.
    m_shadowGrown = false;
    m_textures = nullptr;
    m_values = SDrawValues{};
    m_placedCells = 0;
}

std::uint32_t CStageGrass::DrawScene(fzgl::grass::CScene& scene, fzgl::CGrassShader* shader,
                                     const fzgl::S_CAMERA& camera, const fzgl::grass::CWind* wind, bool callersPass,
                                     const Matrix44* within) {
    fzgl::RecordDepthTest(m_device, true);
    fzgl::RecordDepthWrite(m_device, true);
    fzgl::RecordCullMode(m_device, 1);
    // The blades' cut-out: what the atlas leaves out writes neither colour nor depth.
    fzgl::RecordBlendEnable(m_device, 0, false);
    fzgl::RecordAlphaTest(m_device, true);
    // Strictly greater: an alpha of 128 is cut, 129 is drawn.
    fzgl::RecordAlphaFunc(m_device, kAlphaGreater, 128);
    // In the caller's pass the transform is already set; setting the view camera here would
    // replace it.
    if (!callersPass) stage_env::UseCamera(shader, camera);
    if (wind != nullptr) shader->SetWind(*wind);
    shader->SetEyePosition(camera.eye);
    shader->SetFarClipEnd(m_values.far);
    // At the capped far of 24000 this begins at 19200.
    shader->SetFarClipBegin(0.8f * m_values.far);
    shader->SetNearClip(32.0f);
    shader->SetFarScale(m_values.farBegin, m_values.farEnd, m_values.value124, static_cast<float>(m_values.word128));
    shader->SetSelector(1, 1);
    const float dx = camera.target.x - camera.eye.x, dy = camera.target.y - camera.eye.y, dz = camera.target.z - camera.eye.z;
    // Half the distance from eye to target: a target 20 units away gives 10.
    shader->SetGrassNearThinOut(0.5f * std::sqrt(dx * dx + dy * dy + dz * dz));
    if (m_textures != nullptr && m_textures->Slot(0) != nullptr)
        shader->SetResource(fzgl::kGrassAtlasResource, m_textures->Slot(0), m_textures);
    std::uint32_t draws = 0;
    if (shader->Begin()) {
        for (std::uint32_t pass = 0; pass < shader->GetPassCount(); ++pass) {
            if (!shader->BeginPass(pass)) continue;
            shader->Apply();
            draws += within != nullptr ? fzgl::grass::DrawSceneBlocksWithin(m_device, scene, *within)
                                       : fzgl::grass::DrawSceneBlocks(m_device, scene);
            shader->ResetPass();
            shader->EndPass();
        }
        shader->End();
    }
    // Only the alpha test is put back; the depth, cull and blend states stay as set above for
    // whatever draws next.
    fzgl::RecordAlphaTest(m_device, false);
    return draws;
}

std::uint32_t CStageGrass::DrawView(std::uint32_t /*view*/, fzgl::CGrassShader* shader, const fzgl::S_CAMERA& camera,
                                    const fzgl::grass::CWind* wind, bool reduced) {
    if (reduced || m_viewScene == nullptr || shader == nullptr || m_device == nullptr) return 0;
    m_viewScene->SetCamera(camera);
    m_viewScene->Update(m_device);
    // Under the fog's read mask of 3, 129 reads as 1, the same as the stage's own mark, while the
    // high bit still tells grass apart.
    ApplyStageStencilWrite(m_device, 1, 129);
    const std::uint32_t draws = DrawScene(*m_viewScene, shader, camera, wind, false);
    ApplyStageStencilWrite(m_device, 1, 1);
    return draws;
}

std::uint32_t CStageGrass::DrawSecondPass(std::uint32_t /*view*/, fzgl::CGrassShader* shader,
                                          const fzgl::S_CAMERA& camera, const fzgl::grass::CWind* wind, bool reduced,
                                          const Matrix44* within) {
    // No SetCamera or Update here: the blocks are those of the latest DrawView. Both views share
    // this scene, so the second pass must run before another view's DrawView regrows it.
    if (reduced || m_viewScene == nullptr || shader == nullptr || m_device == nullptr) return 0;
    return DrawScene(*m_viewScene, shader, camera, wind, true, within);
}

std::uint32_t CStageGrass::DrawShadow(std::uint32_t /*view*/, fzgl::CGrassShader* shader,
                                      const fzgl::S_CAMERA& shadowCamera, const fzgl::grass::CWind* wind, bool reduced) {
    if (reduced || m_shadowScene == nullptr || shader == nullptr || m_device == nullptr) return 0;
    // The flag keeps the first call from matching a camera that was never used. The comparison is
    // by bytes, so 0.0 and -0.0 count as different, which only costs one more growth.
    const bool same = m_shadowGrown && SameCamera(m_shadowCamera, shadowCamera);
    if (!same) {
        m_shadowScene->SetCamera(shadowCamera);
        m_shadowCamera = shadowCamera;
        m_shadowGrown = true;
    }
    // Still updated every time: a grass kind changed since gets rebuilt.
    m_shadowScene->Update(m_device);
    return DrawScene(*m_shadowScene, shader, shadowCamera, wind, true);
}
