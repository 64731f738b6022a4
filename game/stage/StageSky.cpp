/*
 * Draws a stage's sky in two steps, a dome first and then stars and clouds, from objects that Load
 * builds out of one package. Per-view setters write to the planes or domes of both buffers, so a
 * flip never brings back an older value. AddTime only gathers seconds; the cloud draw of view 0
 * spends them, flips the buffer index and advances the newly current planes and stars. Cloud
 * images pass through a chain: the cloud texture is summed into the noise target, the noise is
 * drawn with drift into the cloud-height target, and the planes are created with that last target.
 * View 0 therefore has to be drawn before view 1 in a frame.
 */
#include "game/stage/StageSky.h"

#include "engine/core/System.h"
#include "engine/environment/CloudHeightShader.h"
#include "engine/environment/CloudPlane.h"
#include "engine/environment/CloudPlaneShader.h"
#include "engine/environment/SkyPlane.h"
#include "engine/environment/StarField.h"
#include "engine/environment/StarShader.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/RenderStateBlock.h"
#include "engine/shader/ShaderStateCommands.h"
#include "game/main/PackedContainer.h"
#include "game/stage/StageEnvDrawHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kDegree = 3.14159265f / 180.0f;
// The sky's items.
enum : std::uint32_t { kCloudTextureItem, kStarItem, kStarTextureItem, kDomeItem, kCloudShaderItem, kStarShaderItem,
                       kNoiseShaderItem, kCloudHeightShaderItem };
// Multiplied by Load's draw-distance factor: a factor of 0.5 gives 40,000.
constexpr float kCloudFarDistance = 80000.0f;
// A blend command's word: the colour's source factor ONE (bits 8-11) plus its destination
// factor ONE (bits 16-19), the alpha's source ZERO (12-15) and destination ONE (20-23),
// both operations an add: light added over the target that leaves its alpha as it was.
constexpr std::uint32_t kStarBlendWord = 0x110100u;

// Clears the caller's pointer as well as releasing it, so a second drop of the same member does
// nothing.
template <class T>
void Drop(T*& p) {
    if (p != nullptr) p->Release();
    p = nullptr;
}
// The same for objects whose reference is given up through ReleaseRefLocked: the planes, the
// textures and the render targets.
template <class T>
void DropLocked(T*& p) {
    if (p != nullptr) fzgl::ReleaseRefLocked(p);
    p = nullptr;
}

} // namespace

// Overwrites the pointers without releasing them, because the constructor calls it on members that
// hold no values yet. On a sky that holds objects, Release has to run first or their references
// are lost.
void CStageSky::Reset() {
    for (std::uint32_t v = 0; v < kViews; ++v) {
        for (std::uint32_t b = 0; b < kBuffers; ++b) m_skyDomes[v][b] = nullptr, m_cloudPlanes[v][b] = nullptr;
        m_cloudColour[v] = Vector4{1, 1, 1, 1};
        m_cloudHeightOffset[v] = 0.0f;
        m_cloudAmount[v] = 0.0f;
    }
    m_cloudPlaneShader = nullptr;
    m_cloudTexture = nullptr;
    m_noiseShader = m_cloudHeightShader = nullptr;
    m_noiseTexture = m_cloudHeightTexture = nullptr;
    // Set so that the first cloud draw with everything in place renders the noise.
    m_noiseDirty = 1;
    m_totalTime = 0.0f;
    m_starFields[0] = m_starFields[1] = nullptr;
    m_starTexture = nullptr;
    m_starShader = nullptr;
    m_previousStepTime = 0.0f;
    m_starAmount = 0.0f;
    m_bufferIndex = 0;
    m_stepTime = 0.0f;
    m_starsEnabled = 0;
    m_heightPasses = 0;
    m_device = nullptr;
}

// Works on a sky that is empty, partly built or complete, since each drop skips null and leaves
// null behind. Load relies on this at its start and the destructor at the end. Only the objects
// go: the times, colours, amounts and device pointer keep their values.
void CStageSky::Release() {
    for (std::uint32_t v = 0; v < kViews; ++v)
        for (std::uint32_t b = 0; b < kBuffers; ++b) {
            Drop(m_skyDomes[v][b]);
            DropLocked(m_cloudPlanes[v][b]);
        }
    Drop(m_cloudPlaneShader);
    Drop(m_noiseShader);
    Drop(m_cloudHeightShader);
    Drop(m_starShader);
    for (fzgl::CStarField*& field : m_starFields) Drop(field);
    DropLocked(m_cloudTexture);
    DropLocked(m_starTexture);
    DropLocked(m_noiseTexture);
    DropLocked(m_cloudHeightTexture);
}

// Builds in the order the parts depend on each other and returns at the first failure. Objects are
// stored in members as they are made, so an early return leaks nothing: the next Release finds
// them.
bool CStageSky::Load(const std::uint8_t* bytes, std::uint32_t size, fzgl::CDX11GraphicsDevice* device,
                     float drawDistanceFactor) {
    using namespace fzgl;
    // Comes before the argument checks, so even a call with a null device or null bytes drops the
    // sky that was loaded.
    Release();
    m_device = device;
    if (device == nullptr || bytes == nullptr) return false;
    // The container only reads the bytes (its answer is its byte order, not success).
    CPackedContainer package;
    (void)package.Attach(0, const_cast<std::uint8_t*>(bytes), size);
    if (package.GetCountHeld() != kPackageItems) return false;
    // Checked for all items up front, because the code below fetches them by index without looking
    // again.
    for (std::uint32_t i = 0; i < kPackageItems; ++i)
        if (package.GetItem(i) == nullptr || package.GetItemSize(i) == 0) return false;
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    // 1. The domes: four library files one after another, each starting on 16 bytes.
    {
        CByteArrayInputStream stream;
        stream.Attach(package.GetItem(kDomeItem), 0, package.GetItemSize(kDomeItem));
        // Each dome is read from where the last one left the stream, so the position is rounded up
        // to the next multiple of 16 in between: 1001 becomes 1016 and then 1008, while 1008 stays
        // 1008.
        for (std::uint32_t i = 0; i < kViews * kBuffers; ++i) {
            CSkyPlane* dome = stage_env::MakeShader<CSkyPlane>(&stream, device, heap);
            if (dome == nullptr) return false;
            // The files are ordered by view and then by buffer: file 2 goes to view 1, buffer 0.
            m_skyDomes[i / kBuffers][i % kBuffers] = dome;
            (void)stream.SetPosition((stream.m_position + 15u) & ~std::uint64_t{15});
        }
    }
    // 2. The clouds: the noise source, the plane shader and the four planes.
    m_cloudTexture = stage_env::MakeTextures(package.GetItem(kCloudTextureItem), package.GetItemSize(kCloudTextureItem), device);
    m_cloudPlaneShader = stage_env::MakeShader<CCloudPlaneShader>(package.GetItem(kCloudShaderItem),
                                                                 package.GetItemSize(kCloudShaderItem), device, heap);
    m_noiseShader = stage_env::MakeShader<CCloudHeightShader>(package.GetItem(kNoiseShaderItem),
                                                             package.GetItemSize(kNoiseShaderItem), device, heap);
    m_cloudHeightShader = stage_env::MakeShader<CCloudHeightShader>(
        package.GetItem(kCloudHeightShaderItem), package.GetItemSize(kCloudHeightShaderItem), device, heap);
    // Slot 0 is tested too because the noise pass draws from it without a check of its own.
    if (m_cloudTexture == nullptr || m_cloudTexture->Slot(0) == nullptr || m_cloudPlaneShader == nullptr ||
        m_noiseShader == nullptr || m_cloudHeightShader == nullptr)
        return false;
    // Both targets must exist before the planes, which are created with the cloud-height one.
    m_noiseTexture = device->CreateRenderTexture(kPassSize, kPassSize, 1, 0, 0, 0);
    m_cloudHeightTexture = device->CreateRenderTexture(kPassSize, kPassSize, 1, 0, 0, 0);
    if (m_noiseTexture == nullptr || m_cloudHeightTexture == nullptr) return false;
    // The planes tile the cloud-height target: it wraps.
    m_noiseTexture->m_binding.m_samplerWord = kCloudDensitySamplerWord;
    m_cloudHeightTexture->m_binding.m_samplerWord = kCloudDensitySamplerWord;
    // Half the plane's width: 0.5 x 16 x 4,000 = 32,000. Taken from the stage centre of 32,000 it
    // puts the first corner at 0, so the plane spans 0 to 64,000 until a draw moves it under the
    // camera.
    const float half = 0.5f * static_cast<float>(kCloudCells) * kCloudCellSize;
    const S_CLOUD_PLANE_RECORD record{kCloudCells, kCloudCells, 2, kCloudFarDistance * drawDistanceFactor,
                                      kStageCentre - half, kStageCentre - half, kCloudCellSize, kCloudCellSize};
    for (std::uint32_t v = 0; v < kViews; ++v)
        for (std::uint32_t b = 0; b < kBuffers; ++b) {
            CCloudPlane* plane = CCloudPlane::Create(record, m_cloudHeightTexture, device, heap);
            if (plane == nullptr) return false;
            plane->SetHeight(kCloudStartHeight);
            plane->SetLayer(0, 3.0f, 3.0f, 0, 128);
            plane->SetLayer(1, 7.0f, 7.0f, 0, 128);
            // Full clouds out to 20,000, gone by the plane's edge; thinned towards the horizon.
            plane->m_fade[0] = 20000.0f;
            plane->m_fade[1] = 0.02f;
            plane->m_fade[2] = 1.0f / 150000.0f;
            plane->m_fade[3] = 1.0f;
            m_cloudPlanes[v][b] = plane;
        }
    // 3. The stars: their texture, the catalogue read once per buffer, their shader.
    m_starTexture = stage_env::MakeTextures(package.GetItem(kStarTextureItem), package.GetItemSize(kStarTextureItem), device);
    if (m_starTexture == nullptr) return false;
    for (CStarField*& field : m_starFields) {
        // A new stream for each buffer starts at the item's first byte again, so both fields read
        // the same stars.
        CByteArrayInputStream stream;
        stream.Attach(package.GetItem(kStarItem), 0, package.GetItemSize(kStarItem));
        field = CStarField::Create(&stream, package.GetItemSize(kStarItem), nullptr, device, heap);
        if (field == nullptr) return false;
        ComputeSkyRotation(&field->m_orientation, 35.0f * kDegree, 2.9333334f, 0.0f);
        field->m_intensity = 1.0f;
        field->m_scaleValue = 2.0f;
    }
    m_starShader = stage_env::MakeShader<CStarShader>(package.GetItem(kStarShaderItem), package.GetItemSize(kStarShaderItem),
                                                     device, heap);
    if (m_starShader == nullptr) return false;
    // The domes take the star texture's two images: the heading detail (B) and the tint by
    // height (A).
    for (auto& view : m_skyDomes)
        for (CSkyPlane* dome : view) {
            // No null test is needed, as a missing dome has already ended the load. With fewer
            // than two images the flag is off and neither texture is set, so slot 1 is never asked
            // for when it is not there.
            dome->SetSkyFlag0(m_starTexture->m_count >= 2);
            if (m_starTexture->m_count >= 2) {
                dome->SetTextureB(m_starTexture->Slot(0), nullptr);
                dome->SetTextureA(m_starTexture->Slot(1), nullptr);
            }
            dome->SetSkyFactors(-0.05f, 2.5f);
        }
    return true;
}

void CStageSky::AddTime(float seconds) {
    // A single NaN or infinity would stay in both sums for good, and a negative step would run the
    // sky backwards.
    if (!std::isfinite(seconds) || seconds < 0.0f) return;
    m_totalTime += seconds;
    // Grows until view 0's next cloud draw takes it: two steps of 0.016 and 0.017 before one draw
    // count as 0.033.
    m_stepTime += seconds;
}

// With keepCurrent the planes get a new target only and their present coverage stands; without it
// both are set, so there is nothing left to approach. The view wraps, so 3 means view 1.
void CStageSky::SetCloudAmount(std::uint32_t view, float x, bool keepCurrent) {
    view %= kViews;
    m_cloudAmount[view] = std::clamp(x, 0.0f, 1.0f);
    for (fzgl::CCloudPlane* plane : m_cloudPlanes[view]) {
        if (plane == nullptr) continue;
        plane->m_targetCoverage = x;
        if (!keepCurrent) plane->m_coverage = x;
    }
}

void CStageSky::SetCloudColour(std::uint32_t view, const Vector4& rgba) { m_cloudColour[view % kViews] = rgba; }

void CStageSky::SetCloudCoverA(std::uint32_t view, float x) {
    for (fzgl::CCloudPlane* plane : m_cloudPlanes[view % kViews])
        if (plane != nullptr) plane->m_scalars[0] = std::clamp(x, 0.0f, 1.0f);
}

void CStageSky::SetCloudCoverB(std::uint32_t view, float x) {
    for (fzgl::CCloudPlane* plane : m_cloudPlanes[view % kViews])
        if (plane != nullptr) plane->m_scalars[1] = std::clamp(x, 0.0f, 1.0f);
}

// Offsets are scaled by the same ratio as the tiling: an offset of 0.6 at tiling 3 becomes 1.2 at
// tiling 6, a fifth of the plane either way. An old tiling of zero has no ratio, so the offset is
// left alone. The layer is not wrapped; the public callers pass 0 or 1.
void CStageSky::SetLayerScale(std::uint32_t view, std::uint32_t layer, float sx, float sz) {
    for (fzgl::CCloudPlane* plane : m_cloudPlanes[view % kViews]) {
        if (plane == nullptr) continue;
        fzgl::S_CLOUD_LAYER& l = plane->m_layers[layer];
        // The scroll offset keeps its place in the pattern.
        if (l.tilingX != 0.0f) l.offsetU *= sx / l.tilingX;
        if (l.tilingZ != 0.0f) l.offsetV *= sz / l.tilingZ;
        // Stored last, because the ratios above need the old tiling.
        l.tilingX = sx;
        l.tilingZ = sz;
    }
}

// Turns a world distance into pattern units: 16,000 on a plane 64,000 wide is a quarter, which at
// tiling 3 gives 0.75. The result replaces any scroll so far. A later change of a nonzero tiling
// rescales it, so offset and scale can be set in either order. A plane of no width or depth gets
// 0.
void CStageSky::SetLayerOffset(std::uint32_t view, std::uint32_t layer, const Vector4& pos) {
    for (fzgl::CCloudPlane* plane : m_cloudPlanes[view % kViews]) {
        if (plane == nullptr) continue;
        fzgl::S_CLOUD_LAYER& l = plane->m_layers[layer];
        const float w = static_cast<float>(plane->m_cellsX) * plane->m_cellSizeX;
        const float d = static_cast<float>(plane->m_cellsZ) * plane->m_cellSizeZ;
        l.offsetU = w != 0.0f ? pos.x / w * l.tilingX : 0.0f;
        l.offsetV = d != 0.0f ? pos.z / d * l.tilingZ : 0.0f;
    }
}

void CStageSky::SetCloudValue(std::uint32_t view, std::uint32_t index, float x) {
    for (fzgl::CCloudPlane* plane : m_cloudPlanes[view % kViews])
        if (plane != nullptr) plane->m_octaveFactors[index % 4] = x;
}

void CStageSky::SetCloudPlaneHeight(std::uint32_t view, float h) {
    for (fzgl::CCloudPlane* plane : m_cloudPlanes[view % kViews])
        if (plane != nullptr) plane->SetHeight(h);
}

void CStageSky::SetSkyColours(std::uint32_t view, const Vector4& zenith, const Vector4& horizon) {
    for (fzgl::CSkyPlane* dome : m_skyDomes[view % kViews])
        if (dome != nullptr) dome->SetColours(zenith, horizon);
}

void CStageSky::SetSun(std::uint32_t view, const Vector4& direction, const Vector4& colour) {
    for (fzgl::CSkyPlane* dome : m_skyDomes[view % kViews])
        if (dome != nullptr) dome->SetSun(direction, colour, 15.0f * kDegree, -15.0f * kDegree);
}

// Reads the buffer index without flipping it. The stage draws this before the clouds, so view 0's
// dome comes from the buffer of the previous flip; it looks the same because the setters write
// both domes.
void CStageSky::DrawBackground(std::uint32_t view, const fzgl::S_CAMERA& camera) {
    fzgl::CSkyPlane* dome = m_skyDomes[view % kViews][m_bufferIndex];
    if (dome == nullptr || m_device == nullptr) return;
    // The dome lies at the far depth behind everything drawn: it is tested, never written.
    fzgl::RecordDepthTest(m_device, true);
    fzgl::RecordDepthWrite(m_device, false);
    fzgl::RecordCullMode(m_device, 1);
    fzgl::RecordBlendEnable(m_device, 0, false);
    stage_env::UseCamera(dome, camera);
    dome->Draw();
    // Turned back on because later passes record their draws on the same device and need their
    // depth kept.
    fzgl::RecordDepthWrite(m_device, true);
}

// Tests none of its pointers; DrawClouds checks the device, target, shader and cloud texture
// before calling.
void CStageSky::RenderNoise() {
    // The noise: the cloud texture's octaves, summed once.
    fzgl::CDX11Surface* surface = m_noiseTexture->m_surfaces;
    // A failed push returns with the dirty flag still set, so the next cloud draw tries again.
    if (!m_device->PushRenderTargets(&surface, 1, 1, 0, 0)) return;
    for (float& t : m_noiseShader->Thresholds) t = 0.0f;
    for (float& w : m_noiseShader->Weights) w = 1.0f;
    // The four factors add up to 1.
    const float octaves[4] = {0.45f, 0.3f, 0.15f, 0.1f};
    std::copy(octaves, octaves + 4, m_noiseShader->DensityVectorA);
    if (m_noiseShader->BeginDensity()) {
        m_noiseShader->Draw(m_cloudTexture->Slot(0), nullptr);
        m_noiseShader->EndDensity();
    }
    m_device->PopRenderTargets(0);
    m_noiseDirty = 0;
}

// Runs for each view's cloud draw, unlike the noise, since the drift changes with time. It reads
// the noise target, so the noise pass has to come first.
void CStageSky::RenderCloudHeight() {
    fzgl::CDX11Surface* surface = m_cloudHeightTexture->m_surfaces;
    if (!m_device->PushRenderTargets(&surface, 1, 1, 0, 0)) return;
    // The noise drifts with time and gains contrast: the planes thin it by their coverage.
    for (std::uint32_t i = 0; i < 4; ++i) {
        m_cloudHeightShader->Thresholds[i] = 0.15f;
        m_cloudHeightShader->Weights[i] = 1.0f;
    }
    alignas(16) std::uint8_t record[208] = {};
    // Only the fraction is kept: after 600 seconds the first offset is 1.2 and becomes 0.2. The
    // noise target wraps, so dropping whole turns does not show, and the offsets stay small
    // however long the stage runs.
    const float drift[4] = {std::fmod(m_totalTime * 0.002f, 1.0f), std::fmod(m_totalTime * 0.001f, 1.0f), 0.0f, 0.0f};
    std::memcpy(record + 176, drift, sizeof drift);
    if (m_cloudHeightShader->BeginDensity()) {
        m_cloudHeightShader->Draw(&m_noiseTexture->m_binding, record);
        m_cloudHeightShader->EndDensity();
    }
    m_device->PopRenderTargets(0);
    ++m_heightPasses;
}

// Steps the sky if this is view 0, brings the two targets up to date, then draws stars before
// clouds so that the clouds blend over them.
void CStageSky::DrawClouds(std::uint32_t view, const fzgl::S_CAMERA& camera, const bool viewsEnabled[kViews]) {
    view %= kViews;
    if (view == 0) {
        m_bufferIndex ^= 1u;
        // A buffer comes up only on every second flip, so it must catch up on two frames. With
        // frames of 16, 17 and 18 ms, buffer 1 advances by 16 and later by 17 + 18, reaching 51;
        // buffer 0 advances by 16 + 17 in between.
        const float step = m_stepTime + m_previousStepTime;
        // Every view's planes advance, whether or not the view is drawn.
        for (std::uint32_t v = 0; v < kViews; ++v)
            if (m_cloudPlanes[v][m_bufferIndex] != nullptr) m_cloudPlanes[v][m_bufferIndex]->Update(step);
        if (m_starFields[m_bufferIndex] != nullptr) m_starFields[m_bufferIndex]->Advance(step);
        // Kept for the other buffer, which has not seen this frame's time yet.
        m_previousStepTime = m_stepTime;
        m_stepTime = 0.0f;
    }
    (void)viewsEnabled;
    // Placed after the step, so time is still spent when there is nothing to draw with.
    if (m_device == nullptr || m_noiseTexture == nullptr || m_cloudHeightTexture == nullptr) return;
    if (m_noiseDirty == 1 && m_noiseShader != nullptr && m_cloudTexture != nullptr) RenderNoise();
    if (m_cloudHeightShader != nullptr) RenderCloudHeight();
    fzgl::RecordDepthTest(m_device, true);
    fzgl::RecordDepthWrite(m_device, false);
    fzgl::RecordCullMode(m_device, 1);
    fzgl::CStarField* stars = m_starFields[m_bufferIndex];
    if (m_starsEnabled != 0 && m_starShader != nullptr && stars != nullptr) {
        // Replaces the intensity of 1 given at load: a star amount of 1 or more gives 0.5, and 0
        // or less gives none.
        stars->m_intensity = 0.5f * std::clamp(m_starAmount, 0.0f, 1.0f);
        stage_env::UseCamera(m_starShader, camera);
        // The stars are light added over the dome (their colour ONE, the sky's ONE, the
        // target's alpha kept); the states before them are put back after.
        fzgl::CRenderStateSaver saved(m_device);
        fzgl::RecordBlendWordAllTargets(m_device, kStarBlendWord);
        fzgl::RecordBlendEnable(m_device, 0, true);
        if (m_starShader->BeginStars()) {
            m_starShader->Draw(*stars);
            m_starShader->EndStars();
        }
    }
    fzgl::CCloudPlane* plane = m_cloudPlanes[view][m_bufferIndex];
    if (m_cloudPlaneShader != nullptr && plane != nullptr) {
        plane->m_colour = m_cloudColour[view];
        // Centres the plane on the eye at every draw, so the camera never nears its edge: with a
        // width of 64,000 and the eye at x 10,000 it starts at -22,000.
        plane->m_originX = camera.eye.x - 0.5f * static_cast<float>(plane->m_cellsX) * plane->m_cellSizeX;
        plane->m_originZ = camera.eye.z - 0.5f * static_cast<float>(plane->m_cellsZ) * plane->m_cellSizeZ;
        // Measured from the eye, so this takes the place of the start height from Load.
        plane->SetHeight(camera.eye.y + m_cloudHeightOffset[view]);
        stage_env::UseCamera(m_cloudPlaneShader, camera);
        if (m_cloudPlaneShader->BeginClouds()) {
            fzgl::RecordBlendEnable(m_device, 0, true);
            m_cloudPlaneShader->Draw(*plane);
            m_cloudPlaneShader->EndClouds();
            // Inside the branch because blending is switched on only when the shader began.
            fzgl::RecordBlendEnable(m_device, 0, false);
        }
    }
    fzgl::RecordDepthWrite(m_device, true);
    // Every target writes all its channels again, as the following stage passes expect.
    for (std::uint32_t target = 0; target < 8; ++target) fzgl::RecordColorWrite(m_device, target, 7u, true);
}
