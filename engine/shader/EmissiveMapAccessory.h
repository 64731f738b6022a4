#pragma once
// Emissive scale: "emScl" swings between the two ends of "emRange" once per 1 / "emFrq"
// seconds of the engine timer, from "emStart"'s phase, times "emGScl".
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

namespace fzgl {

class CEmissiveMapAccessory final : public CShaderAccessory {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override;

    S_ACCESSORY_CONSTANTS m_constants;
};

class CEmissiveMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CEmissiveMapAccessoryCreator() : CShaderAccessoryCreator("EmiMap") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 5; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CEmissiveMapAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override { return new (memory) CEmissiveMapAccessory(); }
};

void RegisterEmissiveMapCreator();

} // namespace fzgl
