/*
 * Draws a star field as a point list in one pass. Setup fills the twinkle table and binds it and
 * the transform rows to the constant set once; the rows are then rewritten in place for each draw.
 * A caller brackets its Draw calls with BeginStars and EndStars, and Draw gathers constants and
 * texture before Apply, then binds the vertices and writes the draw command.
 */
#include "engine/environment/StarShader.h"

#include "engine/environment/StarField.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/AccessoryConstants.h"

#include <cmath>

namespace fzgl {

namespace {

constexpr std::uint8_t kStarVertex = 1, kStarBoth = 3;
const S_SHADER_CONSTANT_DESC kStarNames[5] = {
    {"mStarTransform", kStarVertex, kShaderFloat4, 3, 0},
    {"vStarIntensity", kStarBoth, kShaderFloat4, 0, 0},
    {"vStarTwinkle", kStarVertex, kShaderFloat4, 0, 0},
    {"vStarTwinkleTable", kStarVertex, kShaderFloat4, kStarTwinkleVectors, 0},
    {"vStarPlanet", kStarVertex, kShaderFloat4, 0, 0},
};
const CShaderConstantTable kStarTable{nullptr, 0, 5, kStarNames};

constexpr std::uint32_t kStarPointList = 0;

} // namespace

// x covers half a turn, so the first octave, sin(2x), completes one full period over the 48
// samples and the table loops without a jump. Sample 0 is 0.8. The amplitudes add up to at most
// about 0.74, which keeps every sample above zero.
void BuildStarTwinkleTable(Vector4 out[kStarTwinkleVectors]) {
    float samples[kStarTwinkleSamples + 1];
    for (std::uint32_t i = 0; i < kStarTwinkleSamples; ++i) {
        float x = static_cast<float>(i) * 3.1415927f / 48.0f;
        float amplitude = (std::sin(x) + 2.0f) * 0.06f;
        float value = 0.8f;
        for (int k = 0; k < 8; ++k) {
            x = 2.0f * x;
            amplitude = 0.85f * amplitude;
            value += std::sin(x) * amplitude;
        }
        samples[i] = value;
    }
    samples[kStarTwinkleSamples] = samples[0];
    // Each vector ends with the first sample of the next, so two neighbouring samples can be read
    // from a single vector. Vector 15 holds samples 45, 46, 47 and 48, which is why the array has
    // one extra entry.
    for (std::uint32_t j = 0; j < kStarTwinkleVectors; ++j)
        out[j] = Vector4{samples[3 * j], samples[3 * j + 1], samples[3 * j + 2], samples[3 * j + 3]};
}

void BuildStarTransform(Vector4 out[3], const Matrix44& orientation, const Vector4& eye,
                        const Matrix44& viewProjection) {
    Matrix44 placed = orientation, clip, t;
    // With the eye as origin the stars move along with the camera and show no parallax.
    placed.m[3][0] = eye.x;
    placed.m[3][1] = eye.y;
    placed.m[3][2] = eye.z;
    placed.m[3][3] = 1.0f;
    Matrix44Product(&clip, &placed, &viewProjection);
    Matrix44Transpose(&t, &clip);
    out[0] = t.Row(0);
    out[1] = t.Row(1);
    // Row 3 stands where z would be, so z equals w and the depth after the divide is 1.
    out[2] = t.Row(3);
}

const CShaderConstantTable& CStarShader::ConstantTable() { return kStarTable; }

bool CStarShader::Setup() {
    if (!CShader::Setup()) return false;
    BuildStarTwinkleTable(m_twinkleTable);
    if (m_constantSet) {
        m_constantSet->BindExternalStatic(kTwinkleTable, m_twinkleTable, sizeof m_twinkleTable);
        m_constantSet->BindExternalStatic(kTransform, m_transform, sizeof m_transform);
    }
    return true;
}

bool CStarShader::BeginStars() {
    if (!Begin()) return false;
    GetPassCount();
    return BeginPass(0);
}

void CStarShader::Draw(const CStarField& field) {
    CDX11SynergisticGraphicsContext* context = m_context;
    if (field.m_intensity == 0.0f || field.GetCount() == 0 || !context || !m_constantSet || !m_stateManager) return;
    const S_CAMERA& camera = CurrentViewCamera(this);
    SetBonePaletteMatrix(GetSkinningPalette(), 0, field.m_orientation);
    CommitBonePalette(GetSkinningPalette(), 0, 1);

    BuildStarTransform(m_transform, field.m_orientation, camera.eye, camera.viewProjection);
    // The rows changed behind the constant set's back, so they have to be marked before Apply.
    m_constantSet->MarkDirty(kTransform);
    m_constantSet->WidenDirty(kTransform, 0, 3);
    const float intensity[4] = {0.0f, 1.0f, field.m_intensity, 0.0005f};
    const float twinkle[4] = {field.m_phase, 16.0f, 3.0f, field.GetScaleValue()};
    SetConstantVectorCached(m_constantSet, kIntensity, intensity);
    SetConstantVectorCached(m_constantSet, kTwinkle, twinkle);

    // Every slot is first set to the no-texture marker, so that an entry left from an earlier draw
    // is not picked up by Apply.
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    const std::uint32_t slot = PendingSlotOfResource(this, kStarTextureSampler);
    if (slot < kShaderTextureSlots && field.m_texture) m_pendingTextures[slot] = field.m_texture->Slot(0);

    Vector4 planet;
    // With both sizes at 0, an eye height of 100 gives (-100, 10000, -10000, 0).
    PlanetConstants(&planet, m_planetRadius, m_atmosphereHeight, camera.eye.y);
    SetConstantVectorCached(m_constantSet, kPlanet, &planet.x);
    Apply();

    context->SetVertexDeclaration(field.m_declaration);
    context->SetVertexStream(0, field.m_stream, kStarVertexBytes, 0);
    // Without room for the three words the draw is skipped; nothing is committed.
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(kGfxDraw, kStarPointList);
        p[1] = 0;
        p[2] = field.GetCount();
        context->Commit(p + 3);
        context->EndCommand();
    }
}

void CStarShader::EndStars() {
    if (m_currentPass == 0) ResetPass();
    EndPass();
    End();
}

} // namespace fzgl
