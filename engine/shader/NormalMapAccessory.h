#pragma once
// Normal maps: the plain form carries its record only; the face-robot and blend forms
// place the material's two normal maps (kind 3) around sampler code 3's slot and carry
// blend weights ("fBW") written from outside.
#include "engine/math/MathTypes.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

class CNormalMapAccessory : public CShaderAccessory {
public:
    bool ReadRecord(const std::uint8_t* record);
    std::uint32_t m_mirror = 0, m_texCoord = 0, m_compress = 0;
    std::uint8_t m_specularMap = 0;
};

class CFaceRobotAccessory final : public CNormalMapAccessory {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override;
    S_ACCESSORY_CONSTANTS m_constants;
    float m_blendWeights[9] = {};
};

class CNormalMapBlendAccessory final : public CNormalMapAccessory {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override;
    S_ACCESSORY_CONSTANTS m_constants;
    Vector4 m_blendWeights[16] = {};
};

// The first two kind-3 textures of the material at pending slots s - 1 and s, with s
// sampler code 3's slot; slots outside the sixteen are skipped.
void PlaceNormalMaps(CShader* shader);

template <class T, std::uint32_t Count>
class CNormalMapCreatorOf final : public CShaderAccessoryCreator {
public:
    explicit CNormalMapCreatorOf(const char* name) : CShaderAccessoryCreator(name) {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return Count; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(T); }
    // Refused without "Mirror", "TexCoord", "SpecularMap" or "Compress".
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override {
        if (!memory) return nullptr;
        T* a = new (memory) T();
        if (a->ReadRecord(record)) return a;
        a->~T();
        return nullptr;
    }
};
using CNormalMapAccessoryCreator = CNormalMapCreatorOf<CNormalMapAccessory, 0>;
using CFaceRobotAccessoryCreator = CNormalMapCreatorOf<CFaceRobotAccessory, 1>;
using CNormalMapBlendAccessoryCreator = CNormalMapCreatorOf<CNormalMapBlendAccessory, 2>;

void RegisterNormalMapBlendCreator();
// Start-up calls neither.
void RegisterNormalMapCreator();
void RegisterFaceRobotCreator();

} // namespace fzgl
