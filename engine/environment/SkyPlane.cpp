/*
 * Draws the sky as one screen-covering strip, with the look computed in the shader from ten
 * constants. Setup creates the quad and gives the constants their starting values, and the setters
 * change them between draws. Draw then refreshes what depends on the camera (ray matrix, far depth
 * and planet vector) and issues the strip once for each pass that begins. Two flags and a number
 * form the key by which a parameter set is matched. The setters that write constants need the
 * constant set, so they have no effect on them before it exists.
 */
#include "engine/environment/SkyPlane.h"

#include "engine/environment/SkyPlaneValues.h"
#include "engine/environment/StarField.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/model/Camera.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderFile.h"

#include <cmath>

namespace fzgl {

namespace {

// Stage bits: both is 1 | 2 = 3, used for the sun direction, which the two stages share.
constexpr std::uint8_t kSkyVertex = 1, kSkyPixel = 2, kSkyBoth = 3;
const S_SHADER_CONSTANT_DESC kSkyNames[10] = {
    {"mSkyRay", kSkyVertex, kShaderMatrix, 0, 0},       {"vSkyHalfTexel", kSkyPixel, kShaderFloat4, 0, 0},
    {"vSkyFarDepth", kSkyVertex, kShaderFloat4, 0, 0},  {"vSkyPlanet", kSkyPixel, kShaderFloat4, 0, 0},
    {"vSkyColour1", kSkyPixel, kShaderFloat4, 0, 0},    {"vSkyColour2", kSkyPixel, kShaderFloat4, 0, 0},
    {"vSkyFactors", kSkyPixel, kShaderFloat4, 0, 0},    {"vSunDirection", kSkyBoth, kShaderFloat4, 0, 0},
    {"vSunColour", kSkyPixel, kShaderFloat4, 0, 0},     {"vSunRamp", kSkyPixel, kShaderFloat4, 0, 0},
};
const CShaderConstantTable kSkyTable{nullptr, 0, 10, kSkyNames};

// A strip covering the screen in clip space.
constexpr float kSkyQuad[8] = {-1, 1, -1, -1, 1, 1, 1, -1};
constexpr std::uint32_t kSkyStrip = 4;

// Size in bytes of one parameter set, or 0 without a shader file, which also turns SetSkyNumber
// into a no-op.
std::uint32_t SkySetStride(const CShader* s) { return s->m_shaderFile ? s->m_shaderFile->GetParameterSetSize() : 0; }

} // namespace

const CShaderConstantTable& CSkyPlane::ConstantTable() { return kSkyTable; }

// The quad objects and the two textures hold counted references; null entries are skipped, so a
// Setup that stopped halfway is handled. The texture records are plain pointers and are not
// released here.
CSkyPlane::~CSkyPlane() {
    CResource* owned[4] = {m_quadDeclaration, m_quadVertices, m_textureA, m_textureB};
    for (CResource* r : owned)
        if (r) ReleaseRefLocked(r);
    m_quadDeclaration = nullptr;
    m_quadVertices = nullptr;
    m_textureA = m_textureB = nullptr;
}

bool CSkyPlane::Setup() {
    if (!CShader::Setup()) return false;
    m_textureA = m_textureB = nullptr;
    m_recordA = m_recordB = nullptr;
    PlanetRadius = kSkyPlanetRadius;
    AtmosphereHeight = kSkyAtmosphereHeight;
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device) return false;
    const S_VERTEX_ELEMENT position[1] = {{0, 0, 1, 0, 0, 0}};
    m_quadDeclaration = device->CreateVertexDeclaration(position, 1);
    if (!m_quadDeclaration) return false;
    m_quadVertices = device->CreateVertexStream(kSkyQuad, sizeof kSkyQuad, 0);
    if (!m_quadVertices) return false;
    CShaderConstantSet* set = m_constantSet;
    // Without a constant set the quad is still usable, so this counts as success, but Draw will
    // then issue nothing.
    if (!set) return true;
    Matrix44Identity(&m_ray);
    // The set is bound to m_ray itself, so the matrix must live as long as the binding, and Draw
    // rewrites it in place.
    set->BindExternalStatic(kRay, &m_ray, sizeof m_ray);
    const float zero[4] = {0, 0, 0, 0}, one[4] = {1, 1, 1, 1}, factors[4] = {-0.2f, 1.0f, 0, 0};
    SetConstantVectorCached(set, kHalfTexels, zero);
    SetConstantVectorCached(set, kColour1, one);
    SetConstantVectorCached(set, kColour2, zero);
    SetConstantVectorCached(set, kFactors, factors);
    const float degree = 3.1415927f / 180.0f;
    // The default sun stands straight up; the ramp angles are turned from degrees to radians here,
    // so SetSun's callers pass radians.
    SetSun(Vector4{0, 1, 0, 0}, Vector4{1, 0, 0, 1}, kSkyRampStartDegrees * degree, kSkyRampEndDegrees * degree);
    return true;
}

// The set size goes along with the three words because the third exists only in sets of at least
// 12 bytes (3 words of 4).
bool CSkyPlane::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    const std::uint32_t c[3] = {ParameterBlockWord(this, candidate, 0), ParameterBlockWord(this, candidate, 1),
                                ParameterBlockWord(this, candidate, 2)};
    const std::uint32_t d[3] = {ParameterBlockWord(this, desired, 0), ParameterBlockWord(this, desired, 1),
                                ParameterBlockWord(this, desired, 2)};
    return SkyParameterSetsMatch(c, d, SkySetStride(this));
}

void CSkyPlane::SetSkyFlag0(bool on) { SetDesiredParameterWord(this, 0, on ? 1u : 0u); }
void CSkyPlane::SetSkyFlag1(bool on) { SetDesiredParameterWord(this, 1, on ? 1u : 0u); }
void CSkyPlane::SetSkyNumber(std::uint32_t n) {
    // A shorter set has no third word, so the number is dropped.
    if (SkySetStride(this) >= 12) SetDesiredParameterWord(this, 2, n);
}
// The getters read the parameter block, and any nonzero word counts as set.
bool CSkyPlane::IsSkyFlag0Set() const { return ParameterBlockWord(this, m_parameterBlock, 0) != 0; }
bool CSkyPlane::IsSkyFlag1Set() const { return ParameterBlockWord(this, m_parameterBlock, 1) != 0; }

// Swaps one texture and its record, then updates that texture's two components of the shared
// half-texel vector: `half` 0 writes x and y, 1 writes z and w.
void CSkyPlane::SetSkyTexture(CDX11Texture** texture, const S_TEXTURE_BINDING** record, CDX11Texture* newTexture,
                              const S_TEXTURE_BINDING* newRecord, std::uint32_t half) {
    // The new reference is taken before the old one is dropped, so setting the same texture again
    // can't free it in between.
    if (newTexture) AddRefLocked(newTexture);
    if (*texture) ReleaseRefLocked(*texture);
    *texture = newTexture;
    *record = newRecord;
    if (!m_constantSet) return;
    // Both textures share this vector, so the current value is read back first to keep the other
    // one's half.
    const S_FLOAT4 now = SlotFloat4(m_constantSet, kHalfTexels);
    float v[4] = {now.x, now.y, now.z, now.w};
    // A null record is passed on as a size of 0 by 0.
    SkyHalfTexel(v + 2 * half, newRecord ? newRecord->m_width : 0, newRecord ? newRecord->m_height : 0);
    SetConstantVectorCached(m_constantSet, kHalfTexels, v);
}

void CSkyPlane::SetTextureA(const S_TEXTURE_BINDING* record, CDX11Texture* texture) {
    SetSkyTexture(&m_textureA, &m_recordA, texture, record, 1);
}

void CSkyPlane::SetTextureB(const S_TEXTURE_BINDING* record, CDX11Texture* texture) {
    SetSkyTexture(&m_textureB, &m_recordB, texture, record, 0);
}

// The direction needn't be unit length: (0, 2, 0) has length 2 and is scaled by 0.5 to (0, 1, 0).
// A zero vector stays zero instead of dividing by zero.
void CSkyPlane::SetSun(const Vector4& direction, const Vector4& colour, float e0, float e1) {
    if (!m_constantSet) return;
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    const float inv = len > 0.0f ? 1.0f / len : 0.0f;
    const float d[4] = {direction.x * inv, direction.y * inv, direction.z * inv, 0.0f};
    SetConstantVectorCached(m_constantSet, kSunDirection, d);
    SetConstantVectorCached(m_constantSet, kSunColour, &colour.x);
    const Vector4 ramp = SkyElevationRamp(e0, e1);
    SetConstantVectorCached(m_constantSet, kSunRamp, &ramp.x);
}

// Without a constant set the colours are dropped, not kept for later.
void CSkyPlane::SetColours(const Vector4& c1, const Vector4& c2) {
    if (!m_constantSet) return;
    SetConstantVectorCached(m_constantSet, kColour1, &c1.x);
    SetConstantVectorCached(m_constantSet, kColour2, &c2.x);
}

void CSkyPlane::SetSkyFactors(float f0, float f1) {
    if (!m_constantSet) return;
    const float f[4] = {f0, f1, 0.0f, 0.0f};
    SetConstantVectorCached(m_constantSet, kFactors, f);
}

// Once Begin succeeds, End runs even when the context, constant set or state manager is missing
// and nothing is drawn.
void CSkyPlane::Draw() {
    if (!Begin()) return;
    CDX11SynergisticGraphicsContext* context = m_context;
    if (context && m_constantSet && m_stateManager) {
        // All slots are cleared first, so no texture left pending from earlier use is bound along
        // with the two set below.
        for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
        const S_CAMERA& camera = CurrentViewCamera(this);
        BuildSkyRayMatrix(&m_ray, camera.view, camera.projection);
        // m_ray was changed behind the set's back, so it has to be marked or the new matrix might
        // not be uploaded.
        m_constantSet->MarkDirty(kRay);
        const bool reversed = (camera.flags & S_CAMERA::kReversedDepth) != 0;
        const float far[4] = {SkyFarDepth(reversed, GetDepthConvention()), 0.0f, 0.0f, 0.0f};
        SetConstantVectorCached(m_constantSet, kFarDepth, far);
        Vector4 planet;
        // Depends on the camera's height, and picks up any change to the radius or atmosphere
        // height since the last draw.
        PlanetConstants(&planet, PlanetRadius, AtmosphereHeight, camera.eye.y);
        SetConstantVectorCached(m_constantSet, kPlanet, &planet.x);
        context->SetVertexDeclaration(m_quadDeclaration);
        // The stride of 8 bytes is two floats, matching the x, y pairs of kSkyQuad.
        context->SetVertexStream(0, m_quadVertices, 8, 0);
        // B goes to slot 0 and A to slot 1, the same order as their halves of the half-texel
        // vector.
        m_pendingTextures[0] = m_recordB;
        m_pendingTextures[1] = m_recordA;
        const std::uint32_t passes = GetPassCount();
        for (std::uint32_t pass = 0; pass < passes; ++pass) {
            // A pass that doesn't begin is skipped whole, without a ResetPass.
            if (!BeginPass(pass)) continue;
            Apply();
            // If no room can be reserved, the draw is left out but the pass is still reset. Commit
            // takes the address just past the three words written.
            if (std::uint32_t* p = context->Reserve(3)) {
                p[0] = GfxWord(kGfxDraw, kSkyStrip);
                p[1] = 0;
                p[2] = 4;
                context->Commit(p + 3);
                context->EndCommand();
            }
            ResetPass();
        }
        // Called once after the loop, whereas ResetPass closes each pass that began.
        EndPass();
    }
    End();
}

} // namespace fzgl
