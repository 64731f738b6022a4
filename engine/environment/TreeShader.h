#pragma once
// The trees' shaders: their own constants are the tree user parameters (the wind's
// direction and power, the box and height offsets, the four output phases, the bend, sway
// and leaf-layer amplitudes, the leaf-card direction, the shader scale and the
// detail-enable vector). The plain tree shader needs a library of at least version "3000";
// the shadow-map form bends the same trees into shadow maps.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShadowMapShader.h"

#include <cstdint>

namespace fzgl {

namespace tree {
class CWind;
}
struct S_TREE_WIND;

// The detail textures a tree material may carry.
constexpr std::uint32_t kTreeDetailResources[3] = {128, 129, 130};

enum E_TREE_PARAMETER : std::uint32_t {
    kTreeWindDir, kTreeWindPower, kTreeBoxOffset, kTreeHeightOffset, kTreePhase, kTreeAttribute1, kTreeAttribute2,
    kTreeLeafCardDir, kTreeScale, kTreeEnableDetail, kTreeParameterCount
};
const CShaderConstantTable& TreeConstantTable();
// The tree defaults into a shader's own set.
void WriteTreeDefaults(CShaderConstantSet* set);
// x for a detail texture of id 128, y for 129 and z for 130, y and z only with x.
void TreeDetailEnable(bool has128, bool has129, bool has130, float out[4]);

class CTreeShader : public CShader {
public:
    static const CShaderConstantTable& ConstantTable() { return TreeConstantTable(); }
    // False for a library older than "3000".
    bool Setup() override;
    // The detail-enable vector from the material's textures, then the base.
    void Apply() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;
    void SetSelector(std::uint32_t word, std::uint32_t value);
    S_FLOAT4 GetParameter(std::uint32_t i) const { return SlotFloat4(m_constantSet, i); }
};

class CTreeShadowMapShader : public CShadowMapShader {
public:
    static const CShaderConstantTable& ConstantTable() { return TreeConstantTable(); }
    bool Setup() override;
    S_FLOAT4 GetParameter(std::uint32_t i) const { return SlotFloat4(m_constantSet, i); }
};

// Parameters 0-8 of a tree shader (either form) from the tree wind; the shader scale p3.
void BindTreeWind(CShader* shader, const tree::CWind& wind);
// The same from the plain record, the scale 100.
void BindTreeWindRecord(CShader* shader, const S_TREE_WIND& wind);
// Parameters 0-8 copied from another tree shader.
void CopyTreeParameters(CShader* shader, const CShader& source);

} // namespace fzgl
