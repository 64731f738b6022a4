#pragma once
// Texture animation: per animated texture role a scroll vector (u, v speed; u, v
// phase) and a flip-book vector (columns, rows, seconds per frame, start frame), set by
// name like any material constant, combined with the engine timer into the UV offset
// of the role's texture stage in the global "txTrs01".."txTrs67".
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

constexpr std::uint32_t kTexAnimationRoles = 12;

// Writes stage s's offset from the scroll constant `first` and the flip-book constant
// first + 1; false when the stage's "txTrs" constant is not read by the bound
// programs, or the stage is outside -1..7.
bool WriteTexAnimationTransform(CShader* shader, std::uint32_t first, std::int32_t stage);

class CTexAnimationAccessoryBase : public CShaderAccessory {
public:
    S_ACCESSORY_CONSTANTS m_constants;
};

template <std::uint32_t N>
class CColorTexAnimationAccTemplate final : public CTexAnimationAccessoryBase {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override { WriteTexAnimationTransform(shader, m_constants.First(), static_cast<std::int32_t>(N)); }
};

template <std::uint32_t K>
class CShaderTexAnimationAccTemplate final : public CTexAnimationAccessoryBase {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override { WriteTexAnimationTransform(shader, m_constants.First(), m_stage); }
    std::uint32_t ResolveSamplerSlots(CShader* shader) override;
    std::int32_t m_stage = 0;
};

class CGeneralTexAnimationAccessory final : public CTexAnimationAccessoryBase {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override;
    std::uint32_t ResolveSamplerSlots(CShader* shader) override;
    std::int32_t m_stage[kTexAnimationRoles] = {};
};

class CTextureAnimationAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CTextureAnimationAccessoryCreator(const char* name, std::uint32_t kind) : CShaderAccessoryCreator(name), m_kind(kind) {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 2; }
    std::uint32_t GetAccessorySize(const std::uint8_t* record) override;
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
    std::uint32_t m_kind;
};

class CGeneralTextureAnimationAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CGeneralTextureAnimationAccessoryCreator() : CShaderAccessoryCreator("TexAnimationAll") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 2 * kTexAnimationRoles; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CGeneralTexAnimationAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return new (memory) CGeneralTexAnimationAccessory();
    }
};

// The twelve role kinds, in kind order; start-up calls it.
void RegisterTexAnimationCreators();
// "TexAnimationAll": start-up never calls it.
void RegisterGeneralTexAnimationCreator();

} // namespace fzgl
