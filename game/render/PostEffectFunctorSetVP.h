#pragma once
// The game's own post-effect pass: its quad drawn into a sub-rectangle of the render
// target, given as fractions of it, and a mode saying whether the pass binds its output
// and whether it resolves it, so that several passes can share one bound target.
#include "engine/graphics/GraphicsContext.h"
#include "engine/posteffect/PostEffectFunctorDefault.h"

#include <cstdint>

namespace fzgl {
class CPostEffectSystem;
}

class CPostEffectFunctorSetVP final : public fzgl::CPostEffectFunctorDefault {
public:
    // The package's arguments: p[0] / 10 (truncated) is the mode; modes 0-3 take the four
    // fractions as p[i] - 10 x mode, other modes keep the fractions they had.
    void Configure(const float* arguments) override;
    // Mode 0: bind, draw, resolve; 1: bind and draw, left bound; 2: draw into what is
    // bound; 3: draw into what is bound and resolve; others draw into what is bound. The
    // viewport in force before is put back only when the pass succeeded.
    bool Execute(fzgl::CPostEffectParamContainer* container, fzgl::CDX11SynergisticGraphicsContext* context,
                 fzgl::CPostEffectShader* shader) override;

    // Width, height, x and y, as fractions of render target 0.
    float m_fractions[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    fzgl::S_VIEWPORT m_savedViewport{};
    std::uint32_t m_mode = 0;
};

// The creator of "PostEffectFunctorSetVP" linked into the system's list once, however
// often it is asked.
void RegisterPostEffectFunctorSetVP(fzgl::CPostEffectSystem* system);
