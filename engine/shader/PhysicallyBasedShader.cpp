/*
 * Feeds ambient maps, their blend weights and scaling factors to physically based shaders. Setup
 * binds the weight array to the constants, after the library record has set how many specular maps
 * are used. SetTexture, SetAmbientMap and SetParameter only store state; Update, run from the
 * template's Apply before the base Apply, moves it into pending textures and constants. Because
 * weights are bound storage, a change also raises weightsChanged, which Update turns into a dirty
 * range.
 */
#include "engine/shader/PhysicallyBasedShader.h"

#include "engine/graphics/TextureBinding.h"
#include "engine/shader/ShaderAccessory.h"

namespace fzgl {

namespace {

constexpr S_SHADER_CONSTANT_DESC kPbNames[kPbConstantCount] = {
    {"vAmbParam", 2, kShaderFloat4, 0, 0},  {"vAmbOccRat", 2, kShaderFloat4, 0, 0}, {"vAmbSpcWgt", 2, kShaderFloat4, 2, 0},
    {"nAmbSpcNum", 2, kShaderInt, 0, 0},    {"vAmbDifScl", 2, kShaderFloat4, 0, 0}, {"vAmbSpcScl", 2, kShaderFloat4, 0, 0}};
constexpr CShaderConstantTable kPbTable{nullptr, 0, kPbConstantCount, kPbNames};
constexpr S_SHADER_CONSTANT_DESC kAnisotropicNames[1] = {{"vASp", 2, kShaderFloat2, 0, 0}};
// Chained behind the six ambient constants, so the one added name has index 6, which
// SetAnisotropicSpecular uses as kPbConstantCount.
constexpr CShaderConstantTable kAnisotropicTable{&kPbTable, kPbConstantCount, 1, kAnisotropicNames};

// Returns the first record with the name, or null when the file is null or holds no such record.
const std::uint8_t* FindAccessoryRecordByName(const CShaderFile* file, const char* name) {
    if (!file) return nullptr;
    for (std::uint32_t i = 0; i < file->GetAccessoryCount(); ++i) {
        const std::uint8_t* record = file->GetAccessoryRecord(i);
        if (record && std::strcmp(accessory_record::Name(record), name) == 0) return record;
    }
    return nullptr;
}

} // namespace

const S_SHADER_CONSTANT_DESC* PhysicallyBasedConstantNames() { return kPbNames; }

CPhysicallyBasedShaderParameter* CPhysicallyBasedShaderParameter::Create(IMemoryAllocator* allocator) {
    return CreateParameterObject<CPhysicallyBasedShaderParameter>(allocator);
}

bool CPhysicallyBasedShaderParameter::Initialize(IMemoryAllocator* allocator) {
    m_allocator = AccessoryAllocator(allocator);
    m_factor0 = m_factor1 = m_occlusionRatioA = m_occlusionRatioB = 1.0f;
    for (int i = 0; i < 4; ++i) m_ambientDiffuseScale[i] = m_ambientSpecularScale[i] = 1.0f;
    return true;
}

void CPhysicallyBasedShaderParameter::Destroy() { DestroyParameterObject(this); }

void S_PB_AMBIENT_STATE::Setup(CShader* shader, std::uint32_t firstConstant) {
    first = firstConstant;
    // Binds the array in place, so this state must stay at its address while the constant set
    // refers to it.
    if (shader->m_constantSet) shader->m_constantSet->BindExternal(first + kPbAmbSpcWgt, weights, sizeof weights);
}

void S_PB_AMBIENT_STATE::ParseMultiAmbientSpecularMap(const CShaderFile* file) {
    if (const std::uint8_t* record = FindAccessoryRecordByName(file, "MultiAmbientSpecularMap")) {
        std::uint32_t count = 0, on = 0;
        // The count indexes eight maps and a 32-byte weight binding: kept to 0-8.
        if (AccessoryKey(record, "Count", &count)) {
            specularCount = static_cast<std::int32_t>(std::min<std::uint32_t>(count, kPbMaxSpecularMaps));
            // Four weights fit one register, rounded up: 5 maps need (5 + 3) / 4 = 2 registers,
            // and 0 maps need none.
            registerCount = (specularCount + 3) / 4;
        }
        if (AccessoryKey(record, "Branch", &on)) branch = on != 0;
    }
}

void S_PB_AMBIENT_STATE::Update(CShader* shader) {
    const std::uint32_t ambientSlot = PendingSlotOfResource(shader, kPbAmbientMapResource);
    if (ambientSlot < kShaderTextureSlots) shader->m_pendingTextures[ambientSlot] = ambientMap;
    const std::uint32_t specularSlot = PendingSlotOfResource(shader, kPbAmbientSpecularResource);
    if (specularSlot < kShaderTextureSlots) {
        // Specular maps take consecutive slots from the first one, and those that would run past
        // the last pending slot are dropped. Null maps are written as well, which clears their
        // slots.
        for (std::int32_t i = 0; i < specularCount && specularSlot + i < kShaderTextureSlots; ++i)
            shader->m_pendingTextures[specularSlot + i] = specularMaps[i];
    }
    CShaderConstantSet* set = shader->m_constantSet;
    // A set without the ambient constants (one not built from the physically based
    // table) has no slots to write them to.
    if (!set || first + kPbConstantCount > set->GetConstantCount()) return;
    // A default object stands in when no parameter is attached; its factors and scales are all 1,
    // so the source values pass through unscaled.
    CPhysicallyBasedShaderParameter standard;
    const CPhysicallyBasedShaderParameter& p = parameter ? *parameter : standard;
    const float ambParam[4] = {source[0] * p.m_factor0, source[1] * p.m_factor1, source[2], source[3]};
    // Each ratio travels with its complement: 0.75 is sent as 0.75 and 0.25.
    const float occRat[4] = {p.m_occlusionRatioA, 1.0f - p.m_occlusionRatioA, p.m_occlusionRatioB,
                             1.0f - p.m_occlusionRatioB};
    SetConstantVectorCached(set, first + kPbAmbParam, ambParam);
    SetConstantVectorCached(set, first + kPbAmbOccRat, occRat);
    SetConstantVectorCached(set, first + kPbAmbDifScl, p.m_ambientDiffuseScale);
    SetConstantVectorCached(set, first + kPbAmbSpcScl, p.m_ambientSpecularScale);
    S_SHADER_CONSTANT_SLOT* weightSlot = set->Slot(first + kPbAmbSpcWgt);
    if (weightsChanged && weightSlot->storage == kStorageExternal) {
        set->MarkDirty(first + kPbAmbSpcWgt);
        // The range is restarted at register 0 and reaches the further of the old end and the
        // registers in use. First 1 with count 1 and registerCount 1 becomes first 0 with count 2,
        // so nothing already dirty is lost.
        const std::uint32_t end = std::max<std::uint32_t>(weightSlot->dirtyFirst + weightSlot->dirtyCount,
                                                          static_cast<std::uint32_t>(registerCount));
        weightSlot->dirtyFirst = 0;
        weightSlot->dirtyCount = static_cast<std::uint16_t>(end);
        // Cleared only once the range is marked; if the set is missing or the slot is not
        // external, the change stays pending for a later Update.
        weightsChanged = 0;
    }
    if (branch) {
        // Counts up to the last map present, gaps included: maps at 0 and 2 give 3, since the
        // count must still reach index 2.
        std::int32_t last = 0;
        for (std::int32_t i = 0; i < specularCount; ++i)
            if (specularMaps[i]) last = i + 1;
        SetShaderParamInt(set, first + kPbAmbSpcNum, last);
    }
}

std::uint32_t S_PB_AMBIENT_STATE::SetTexture(std::uint32_t index, const S_TEXTURE_BINDING* texture, CResource* holder,
                                              float weight) {
    if (index >= kPbMaxSpecularMaps) return 0;
    // Only map 0 supplies the mip and texel-size values. A 256-wide texture with 9 mips gives 8
    // and 1/256; no texture gives 0 for both.
    if (index == 0 && texture != specularMaps[0]) {
        source[2] = texture ? static_cast<float>(texture->MipCount()) - 1.0f : 0.0f;
        source[3] = texture && texture->m_width ? 1.0f / static_cast<float>(texture->m_width) : 0.0f;
    }
    specularMaps[index] = texture;
    ReplaceHeldResource(&specularHolders[index], holder);
    // The texture and holder are already replaced here, so a result of 0 speaks only for the
    // weight, or for an index out of range.
    if (weights[index] == weight) return 0;
    weights[index] = weight;
    weightsChanged = 1;
    return 1;
}

void S_PB_AMBIENT_STATE::SetAmbientMap(const S_TEXTURE_BINDING* texture, CResource* holder) {
    ambientMap = texture;
    ReplaceHeldResource(&ambientHolder, holder);
    // The first source value acts as a switch: without an ambient map it is 0, and so is its
    // product with m_factor0.
    source[0] = texture ? 1.0f : 0.0f;
}

void S_PB_AMBIENT_STATE::NormalizeAmbientSpecularWeights() {
    const std::int32_t count = std::clamp<std::int32_t>(specularCount, 0, kPbMaxSpecularMaps);
    float sum = 0.0f;
    for (std::int32_t i = 0; i < count; ++i) sum += weights[i];
    // Also avoids dividing by zero. Otherwise weights 1 and 3 become 0.25 and 0.75; those beyond
    // the map count are neither summed nor changed.
    if (sum == 0.0f) return;
    for (std::int32_t i = 0; i < count; ++i) {
        const float weight = weights[i] / sum;
        // The weights are bound storage: a change reaches the programs only when marked.
        if (weight != weights[i]) weightsChanged = 1;
        weights[i] = weight;
    }
}

void S_PB_AMBIENT_STATE::SetParameter(CPhysicallyBasedShaderParameter* p) {
    if (p == parameter) return;
    // The new object gains its reference before the old one is released, and passing the current
    // object again changes no count.
    if (p) AddRefLocked(p);
    CPhysicallyBasedShaderParameter* old = parameter;
    parameter = p;
    if (old) ReleaseRefLocked(old);
}

// Goes through the setters so that the held references are given back and the source values and
// change flag follow.
void S_PB_AMBIENT_STATE::Clear() {
    SetAmbientMap(nullptr, nullptr);
    for (std::uint32_t i = 0; i < kPbMaxSpecularMaps; ++i) SetTexture(i, nullptr, nullptr, 0.0f);
    SetParameter(nullptr);
}

bool ParameterWordsEqual(const CShader* shader, const std::uint8_t* a, const std::uint8_t* b, std::uint32_t words) {
    // With a block or the library absent there is nothing to compare, and the result is a match.
    if (!a || !b || !shader->m_shaderFile) return true;
    // A block shorter than the words compared is compared as far as it reaches.
    const std::uint32_t reach = std::min(words, shader->m_shaderFile->GetParameterSetSize() / 4);
    // Asking for 5 words of a 12-byte block compares min(5, 3) = 3 words, so memcmp stays inside
    // both blocks.
    return std::memcmp(a, b, 4ull * reach) == 0;
}

const CShaderConstantTable* CPhysicallyBasedStandardShader::ConstantTable() { return &kPbTable; }

bool CPhysicallyBasedStandardShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    // Word 4 only where the library's blocks hold it.
    return CShader::MatchesParameterSet(candidate, desired) && ParameterWordsEqual(this, candidate, desired, 5);
}

const CShaderConstantTable* CPhysicallyBasedAnisotropicShader::ConstantTable() { return &kAnisotropicTable; }

// Has no effect before the constant set exists, and the values are not kept for later.
void CPhysicallyBasedAnisotropicShader::SetAnisotropicSpecular(float x, float y) {
    if (!m_constantSet) return;
    const float v[2] = {x, y};
    SetShaderParamFloat2(m_constantSet, kPbConstantCount, v);
}

} // namespace fzgl
