/*
 * Puts a material's normal maps into the shader's pending textures and exposes blend weights as
 * shader constants. ReadRecord must accept the library record before a creator hands the object
 * out. ReserveConstants links the constant names into the chain and Initialize binds the weight
 * arrays at the resulting index, so it has to come second. Apply only places textures; weight
 * changes travel through the bound arrays.
 */
#include "engine/shader/NormalMapAccessory.h"

namespace fzgl {

namespace {

constexpr S_SHADER_CONSTANT_DESC kFaceRobotNames[1] = {{"fBW", 3, kShaderFloat3, 3, 0}};
constexpr S_SHADER_CONSTANT_DESC kBlendNames[2] = {{"fBW", 3, kShaderFloat4, 16, 0}, {"fBlendRatio", 3, kShaderFloat, 0, 0}};
constexpr std::uint32_t kNormalKind = 3;
constexpr std::uint32_t kBlendNormalKind = 21;

} // namespace

// Reading stops at the first missing key and the creator then destroys the object, so a half-read
// accessory is never handed out.
bool CNormalMapAccessory::ReadRecord(const std::uint8_t* record) {
    std::uint32_t specular = 0;
    if (!AccessoryKey(record, "Mirror", &m_mirror) || !AccessoryKey(record, "TexCoord", &m_texCoord) ||
        !AccessoryKey(record, "SpecularMap", &specular) || !AccessoryKey(record, "Compress", &m_compress)) {
        return false;
    }
    m_specularMap = specular != 0;
    return true;
}

void PlaceNormalMaps(CShader* shader) {
    const S_TEXTURE_BINDING* found[2] = {};
    const std::uint32_t n = MaterialTexturesOfKind(shader, kNormalKind, found, 2);
    if (n == 0) return;
    const std::uint32_t place = SamplerPlace(kNormalKind);
    // With s = 5 the first map goes to slot 4 and the second to slot 5. At s = 0 only a second map
    // can be placed, at s = 16 only the first.
    const std::int64_t s = shader->m_samplerBlock.banks[0][place].textureSlot;
    // Slot 16 (not sampled) or slot 0 would put a map outside the pending slots.
    if (s - 1 >= 0 && s - 1 < kShaderTextureSlots) shader->m_pendingTextures[s - 1] = found[0];
    if (n > 1 && s >= 0 && s < kShaderTextureSlots) shader->m_pendingTextures[s] = found[1];
}

const CShaderConstantTable* CFaceRobotAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kFaceRobotNames, 1);
}

bool CFaceRobotAccessory::Initialize(CShader* shader) {
    for (float& w : m_blendWeights) w = 0.0f;
    if (shader->m_constantSet) {
        shader->m_constantSet->BindExternalStatic(m_constants.First(), m_blendWeights, sizeof m_blendWeights);
    }
    return true;
}

void CFaceRobotAccessory::Apply(CShader* shader) { PlaceNormalMaps(shader); }

const CShaderConstantTable* CNormalMapBlendAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kBlendNames, 2);
}

bool CNormalMapBlendAccessory::Initialize(CShader* shader) {
    for (Vector4& w : m_blendWeights) w = Vector4{0, 0, 0, 0};
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return true;
    set->BindExternalStatic(m_constants.First(), m_blendWeights, sizeof m_blendWeights);
    // The mark is widened over the whole array so that the zeroed weights count as changed in all
    // 16 vectors.
    set->MarkDirty(m_constants.First());
    set->WidenDirty(m_constants.First(), 0, 16);
    return true;
}

void CNormalMapBlendAccessory::Apply(CShader* shader) {
    const S_TEXTURE_BINDING* blend = nullptr;
    // When the material has a kind-21 texture, its normal maps are not placed and the pending
    // slots stay as they are.
    if (MaterialTexturesOfKind(shader, kBlendNormalKind, &blend, 1)) return;
    PlaceNormalMaps(shader);
}

void RegisterNormalMapBlendCreator() { RegisterCreatorOnce<CNormalMapBlendAccessoryCreator>("NormalMapBlend"); }
void RegisterNormalMapCreator() { RegisterCreatorOnce<CNormalMapAccessoryCreator>("NormalMap"); }
void RegisterFaceRobotCreator() { RegisterCreatorOnce<CFaceRobotAccessoryCreator>("FaceRobot"); }

} // namespace fzgl
