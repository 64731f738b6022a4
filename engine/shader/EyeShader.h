#pragma once
// Eyes with a view-dependent highlight: the current view's world-to-view matrix, a
// specular maximum the users write ("spMax", never uploaded) carried into its pixel
// copy ("prvSpMax", 0 read as the largest float), and for translucent eyes two colour
// scales.
#include "engine/math/MathTypes.h"
#include "engine/shader/Shader.h"

namespace fzgl {

enum E_TWINKLE_EYE_CONSTANT : std::uint32_t {
    kTwinkleW2V = 0, kTwinkleSpMax, kTwinklePrvSpMax, kTwinkleRGBScale, kTwinkleAlphaScale
};

class CTwinkleEyeShader : public CShader {
public:
    static const CShaderConstantTable* ConstantTable();
    bool Setup() override;
    void Apply() override;

    Matrix44 m_worldToView{};

protected:
    bool SetupEye();
    void UpdateEye();
};

class CTwinkleEyeTranslucenceShader : public CTwinkleEyeShader {
public:
    static const CShaderConstantTable* ConstantTable();
    bool Setup() override;
    void SetTwinkleRGBScale(float scale);
    void SetTwinkleAlphaScale(float scale);
};

} // namespace fzgl
