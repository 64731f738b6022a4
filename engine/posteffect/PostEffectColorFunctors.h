#pragma once
// Passes rendered like the default one that also turn the application's colour
// parameters into the constants their programs read. The derivation follows the
// parameter copy, so what one run derives reaches the program in the next run.
#include "engine/posteffect/PostEffectFunctorDefault.h"

namespace fzgl {

// "cBrightness", "cContrast", "cAverage" into per-channel "ccSc" and "ccOff".
class CBrightnessAndContrastFunctor final : public CPostEffectFunctorDefault {
public:
    bool Render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                CPostEffectShader* shader) override;
    // A contrast of 1 would divide by zero: it stops just short.
    static constexpr float kMaxContrast = 0.999f;
    static void Derive(const float brightness[3], const float contrast[3], const float average[3], float scale[3],
                       float offset[3]);
};

// "NearFar" into the depth-linearising "z2w".
class CImageBasedColorCorrectFunctor final : public CPostEffectFunctorDefault {
public:
    bool Render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                CPostEffectShader* shader) override;
    static void Derive(float nearZ, float farZ, float z2w[4]);
};

} // namespace fzgl
