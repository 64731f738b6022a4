#pragma once
// The physically based forms of the grass and tree shaders: the ambient constants of the
// physically based template follow the class's own user parameters, the template's
// parameter upload runs before the class's Apply, and the parameter-set key compares two
// (grass: words 4 and 5) or three (tree: words 1-3) more selector words.
#include "engine/environment/GrassShader.h"
#include "engine/environment/TreeShader.h"
#include "engine/shader/PhysicallyBasedShader.h"

namespace fzgl {

class CPhysicallyBasedGrassShader : public CPhysicallyBasedShaderBase<CGrassShader> {
public:
    static const CShaderConstantTable& ConstantTable();
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;
    // Words 0-5.
    void SetSelector(std::uint32_t word, std::uint32_t value);

protected:
    std::uint32_t FirstPbConstant() const override { return CGrassShader::kParameterCount; }
};

class CPhysicallyBasedTreeShader : public CPhysicallyBasedShaderBase<CTreeShader> {
public:
    static const CShaderConstantTable& ConstantTable();
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

protected:
    std::uint32_t FirstPbConstant() const override { return kTreeParameterCount; }
};

} // namespace fzgl
