/*
 * Turns a cloud plane's values into shader constants and records one indexed strip draw for it.
 * BeginClouds must succeed before Draw, and EndClouds closes the pass afterwards; several planes
 * can be drawn in between. Draw calls Prepare, which fills the constants and texture slots and
 * applies them, and then binds the grid and writes the command. The tilings and offsets travel
 * through m_layerBlock, an array registered once in Setup and rewritten in place for each plane.
 */
#include "engine/environment/CloudPlaneShader.h"

#include "engine/environment/CloudPlane.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/AccessoryConstants.h"

namespace fzgl {

namespace {

constexpr std::uint8_t kCloudPlaneVertex = 1, kCloudPlaneBoth = 3;
// The order must follow the enum from kExtent to kLayerScale, since constants are addressed by
// their position in this table.
const S_SHADER_CONSTANT_DESC kCloudPlaneNames[8] = {
    {"vCloudExtent", kCloudPlaneVertex, kShaderFloat4, 0, 0}, {"vCloudLayers", kCloudPlaneVertex, kShaderFloat4, 2, 0},
    {"vCloudCurve", kCloudPlaneBoth, kShaderFloat4, 0, 0},    {"vCloudColour", kCloudPlaneBoth, kShaderFloat4, 0, 0},
    {"fCloudScalar0", kCloudPlaneBoth, kShaderFloat, 0, 0},   {"fCloudScalar1", kCloudPlaneBoth, kShaderFloat, 0, 0},
    {"vCloudFade", kCloudPlaneBoth, kShaderFloat4, 0, 0},     {"vCloudLayerScale", kCloudPlaneBoth, kShaderFloat4, 0, 0},
};
const CShaderConstantTable kCloudPlaneTable{nullptr, 0, 8, kCloudPlaneNames};

constexpr std::uint32_t kCloudPlaneStrip = 4;

} // namespace

const CShaderConstantTable& CCloudPlaneShader::ConstantTable() { return kCloudPlaneTable; }

bool CCloudPlaneShader::Setup() {
    if (!CShader::Setup()) return false;
    if (m_constantSet) {
        const float white[4] = {1, 1, 1, 1};
        SetConstantVectorCached(m_constantSet, kColour, white);
        const float defaults[8] = {1, 1, 1, 1, 0, 0, 0, 0};
        for (int i = 0; i < 8; ++i) m_layerBlock[i] = defaults[i];
        // The set is given the member array itself. Prepare later writes to the array and flags
        // it, without passing the values again.
        m_constantSet->BindExternalStatic(kLayers, m_layerBlock, sizeof m_layerBlock);
    }
    SetDesiredParameterWord(this, 0, 1);
    return true;
}

bool CCloudPlaneShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    for (std::uint32_t i = 0; i < 4; ++i)
        if (ParameterBlockWord(this, candidate, i) != ParameterBlockWord(this, desired, i)) return false;
    return true;
}

void CCloudPlaneShader::SetCloudWord(std::uint32_t word, std::uint32_t value) {
    if (word < 4) SetDesiredParameterWord(this, word, value);
}

// A word index of 4 or more gives 0, which a caller cannot tell from a stored 0.
std::uint32_t CCloudPlaneShader::GetCloudWord(std::uint32_t word) const {
    return word < 4 ? ParameterBlockWord(this, m_parameterBlock, word) : 0;
}

bool CCloudPlaneShader::BeginClouds() {
    if (!Begin()) return false;
    GetPassCount();
    return BeginPass(0);
}

void CCloudPlaneShader::Prepare(const CCloudPlane& plane) {
    CShaderConstantSet* set = m_constantSet;
    if (!set) return;
    const float extentX = static_cast<float>(plane.m_cellsX) * plane.m_cellSizeX;
    const float extentZ = static_cast<float>(plane.m_cellsZ) * plane.m_cellSizeZ;
    const float extent[4] = {extentX, extentZ, plane.m_originX, plane.m_originZ};
    SetConstantVectorCached(set, kExtent, extent);

    // A one-layer plane writes only layer 0's entries: layer 1's keep what they held.
    for (std::uint32_t i = 0; i < plane.m_layerCount; ++i) {
        const S_CLOUD_LAYER& layer = plane.m_layers[i];
        // Tilings fill the first four floats and offsets the last four: layer 1 uses entries 2 and
        // 3, then 6 and 7.
        m_layerBlock[2 * i] = layer.tilingX;
        m_layerBlock[2 * i + 1] = layer.tilingZ;
        m_layerBlock[4 + 2 * i] = layer.offsetU;
        m_layerBlock[4 + 2 * i + 1] = layer.offsetV;
    }
    // The array was written directly, not through a setter, so the set has to be told that these
    // values changed.
    set->MarkDirty(kLayers);
    set->WidenDirty(kLayers, 0, 2);

    const float size = plane.m_planeSize;
    // A zero size sends 0 instead of dividing by zero; a size of 2000 sends 0.00000025.
    const float curve[4] = {size != 0.0f ? 1.0f / (size * size) : 0.0f, plane.m_coverage, plane.m_curveFactor,
                            plane.m_curveConstant};
    SetConstantVectorCached(set, kCurve, curve);
    SetConstantVectorCached(set, kColour, &plane.m_colour.x);
    SetShaderParamFloat(set, kScalar0, plane.m_scalars[0]);
    SetShaderParamFloat(set, kScalar1, plane.m_scalars[1]);
    // The third value goes out as a reciprocal, so the default 5000 is sent as 0.0002.
    const float fade[4] = {plane.m_fade[0], plane.m_fade[1], plane.m_fade[2] != 0.0f ? 1.0f / plane.m_fade[2] : 0.0f,
                           plane.m_fade[3]};
    SetConstantVectorCached(set, kFade, fade);
    const float ix = extentX != 0.0f ? 1.0f / extentX : 0.0f, iz = extentZ != 0.0f ? 1.0f / extentZ : 0.0f;
    const S_CLOUD_LAYER& l0 = plane.m_layers[0];
    // A one-layer plane repeats layer 0 in the last two entries, so the constant never carries
    // values from the unused slot. A tiling of 4 over an extent of 1000 gives 0.004 per unit.
    const S_CLOUD_LAYER& l1 = plane.m_layers[plane.m_layerCount > 1 ? 1 : 0];
    const float scale[4] = {l0.tilingX * ix, l0.tilingZ * iz, l1.tilingX * ix, l1.tilingZ * iz};
    SetConstantVectorCached(set, kLayerScale, scale);

    // Slots are emptied first so that a texture chosen for the previous plane does not carry over
    // into this one.
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    for (std::uint32_t i = 0; i < plane.m_layerCount; ++i) {
        const std::uint32_t code = plane.m_layers[i].streamCodeB;
        const std::uint32_t slot = PendingSlotOfResource(this, code);
        // The bound check drops codes for which the program has no slot. Both layers read the same
        // density texture, each through its own slot.
        if (slot < kShaderTextureSlots && plane.m_densityTexture) m_pendingTextures[slot] = &plane.m_densityTexture->m_binding;
    }
    // Comes last, once the constants and pending textures are complete.
    Apply();
}

void CCloudPlaneShader::Draw(const CCloudPlane& plane) {
    CDX11SynergisticGraphicsContext* context = m_context;
    // An exact comparison is enough for a fade-out: CloudStepTowards returns the target itself on
    // its final step, so a target of 0 is reached exactly.
    if (plane.m_coverage == 0.0f || !plane.m_densityTexture || !context) return;
    Prepare(plane);
    context->SetVertexDeclaration(plane.m_declaration);
    context->SetVertexStream(0, plane.m_vertices, 8, 0);
    context->SetIndexStream(plane.m_indices);
    // If no space can be reserved the draw is skipped, but EndCommand still runs. Commit takes the
    // end of the three words written.
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(kGfxDrawIndexed, kCloudPlaneStrip);
        p[1] = 0;
        p[2] = plane.GetIndexCount();
        context->Commit(p + 3);
    }
    context->EndCommand();
}

void CCloudPlaneShader::EndClouds() {
    // The pass is reset while it is still open, then pass and effect are closed in the reverse of
    // the order BeginClouds opened them.
    if (m_currentPass == 0) ResetPass();
    EndPass();
    End();
}

} // namespace fzgl
