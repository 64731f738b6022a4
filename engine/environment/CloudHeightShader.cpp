/*
 * Draws the cloud density quad and owns the vertex declaration and stream it needs. Setup must
 * succeed first; each use then runs BeginDensity, Draw and EndDensity in that order. Draw gathers
 * the texture, the stage's two vectors and the public tuning arrays into pixel constants, applies
 * them and records the quad. Thresholds and weights are read anew on each Draw, so a change takes
 * effect with the next one.
 */
#include "engine/environment/CloudHeightShader.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderStateCommands.h"

#include <cstring>

namespace fzgl {

namespace {

constexpr std::uint8_t kCloudPixel = 2;
// The order must follow the enum in the class, whose values Draw uses as indices into this table.
const S_SHADER_CONSTANT_DESC kCloudHeightNames[6] = {
    {"vCloudRecordA", kCloudPixel, kShaderFloat4, 0, 0},   {"vCloudRecordB", kCloudPixel, kShaderFloat4, 0, 0},
    {"vThresholds", kCloudPixel, kShaderFloat4, 0, 0},     {"vDensityScale", kCloudPixel, kShaderFloat4, 0, 0},
    {"vDensityVectorA", kCloudPixel, kShaderFloat4, 0, 0}, {"vDensityVectorB", kCloudPixel, kShaderFloat4, 0, 0},
};
const CShaderConstantTable kCloudHeightTable{nullptr, 0, 6, kCloudHeightNames};

// Four x, y corners in strip order, each coordinate running from 0 to 1.
constexpr float kCloudQuad[8] = {0, 0, 1, 0, 0, 1, 1, 1};

} // namespace

void CloudDensityScale(float out[4], const float thresholds[4], const float weights[4]) {
    for (int i = 0; i < 4; ++i) {
        // A threshold of 0.8 with weight 1 gives 1 / 0.2 = 5, as do the other three default pairs.
        // A threshold of 1 or more falls back to 0.001 and scales the weight by 1000, avoiding a
        // zero or negative divisor.
        const float room = 1.0f - thresholds[i];
        out[i] = weights[i] / (room > 0.001f ? room : 0.001f);
    }
}

const CShaderConstantTable& CCloudHeightShader::ConstantTable() { return kCloudHeightTable; }

CCloudHeightShader::~CCloudHeightShader() {
    // Either pointer may still be null when Setup failed or never ran.
    if (m_quadDeclaration) ReleaseRefLocked(m_quadDeclaration);
    if (m_quadVertices) ReleaseRefLocked(m_quadVertices);
    m_quadDeclaration = nullptr;
    m_quadVertices = nullptr;
}

bool CCloudHeightShader::Setup() {
    if (!CShader::Setup()) return false;
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device) return false;
    const S_VERTEX_ELEMENT position[1] = {{0, 0, 1, 0, 0, 0}};
    // If the stream fails after this, the declaration stays held until the destructor releases it.
    m_quadDeclaration = device->CreateVertexDeclaration(position, 1);
    if (!m_quadDeclaration) return false;
    m_quadVertices = device->CreateVertexStream(kCloudQuad, sizeof kCloudQuad, 0);
    return m_quadVertices != nullptr;
}

bool CCloudHeightShader::BeginDensity() {
    const bool begun = Begin();
    GetPassCount();
    const bool passed = BeginPass(0);
    // BeginPass is tried even when Begin failed, but success needs both.
    return begun && passed;
}

void CCloudHeightShader::Draw(const S_TEXTURE_BINDING* texture, const std::uint8_t* parameters) {
    CDX11SynergisticGraphicsContext* context = m_context;
    if (!texture || !context || !m_constantSet) return;
    // Clearing the slots first keeps bindings of an earlier draw out of this one.
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    // Copied before Apply so that the quad recording receives the states as they were on entry.
    const S_RENDER_STATE_MIRROR saved = context->m_states;
    const std::uint32_t slot = PendingSlotOfResource(this, kCloudTextureSampler);
    if (slot < kShaderTextureSlots) m_pendingTextures[slot] = texture;

    float a[4] = {}, b[4] = {};
    if (parameters) {
        // The record must reach at least byte 208, the end of the second vector. Copying bytes
        // asks no alignment of it.
        std::memcpy(a, parameters + 176, sizeof a);
        std::memcpy(b, parameters + 192, sizeof b);
    }
    float scale[4], densityA[4];
    CloudDensityScale(scale, Thresholds, Weights);
    // Negative components become 0, and so does NaN because its comparison fails; vector B is
    // passed unchanged.
    for (int i = 0; i < 4; ++i) densityA[i] = DensityVectorA[i] > 0.0f ? DensityVectorA[i] : 0.0f;
    SetConstantVectorCached(m_constantSet, kRecordA, a);
    SetConstantVectorCached(m_constantSet, kRecordB, b);
    SetConstantVectorCached(m_constantSet, kThresholds, Thresholds);
    SetConstantVectorCached(m_constantSet, kDensityScale, scale);
    SetConstantVectorCached(m_constantSet, kDensityA, densityA);
    SetConstantVectorCached(m_constantSet, kDensityB, DensityVectorB);
    // Comes after the constants and texture are set and before the quad, so that the draw uses
    // them.
    Apply();

    RecordPlainQuadStrip(context, m_quadDeclaration, m_quadVertices, saved);
}

void CCloudHeightShader::EndDensity() {
    // Closes in the reverse order of BeginDensity, resetting the pass only while pass 0 is
    // current.
    if (m_currentPass == 0) ResetPass();
    EndPass();
    End();
}

} // namespace fzgl
