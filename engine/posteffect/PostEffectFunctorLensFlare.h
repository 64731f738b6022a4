#pragma once
// Lens ghosts: the source image scaled about the output's centre (negative scales turn
// it through the centre), tinted and added into the pass's output with the 2D path.
#include "engine/posteffect/PostEffectFunctor.h"

#include <cstdint>

namespace fzgl {

class CPostEffectFunctorRenderLensFlare final : public CPostEffectFunctor {
public:
    static constexpr std::uint32_t kGhostCount = 13;
    struct S_GHOST {
        float scale;
        std::uint32_t colour;
    };
    static const S_GHOST kGhosts[kGhostCount];

    void Configure(const float* arguments) override;
    // False with nothing recorded when the source or output is missing or the output
    // cannot be entered.
    bool Execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* shader) override;

    std::uint32_t m_sourceId = 0;
};

} // namespace fzgl
