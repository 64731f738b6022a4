#pragma once
// The functor most passes use (the pass's quad into its output with its own program,
// constants and textures) and three variants of when or where that happens: once until
// reset, with two private targets exchanged after each run, into several targets.
#include "engine/posteffect/PostEffectFunctor.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;

// The blend override for the next pass begun (it lasts that one pass).
void PostEffectSetPassBlend(CPostEffectShader* shader, bool enable, std::uint32_t word);
// `count` pooled work targets of the size, format and creation flag of the list's
// texture `sourceId`, each dropping the one held before; false when one cannot be had.
bool PostEffectCreateWorkTargets(CPostEffect* postEffect, IPostEffectTextureCreator* creator, std::uint32_t sourceId,
                                 CDX11Texture** work, std::uint32_t count);

// A pass argument as an id or count: truncated; negative, non-finite or huge: none.
std::uint32_t PostEffectArgumentWord(float value);

class CPostEffectFunctorDefault : public CPostEffectFunctor {
public:
    // ShouldRun, then Render, then AfterRun; false as soon as one refuses.
    bool Execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* shader) override;
    virtual bool Render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                        CPostEffectShader* shader);
    virtual bool ShouldRun(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext*, CPostEffectShader*) {
        return true;
    }
    virtual bool AfterRun(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext*, CPostEffectShader*) {
        return true;
    }
    // The pass's sampling offsets in texture units of its output (else the back
    // buffer's, or the shader's override size).
    void ScaleSamplingOffsets(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                              CPostEffectShader* shader);

protected:
    // Render's steps after the begin: offsets, parameters, textures, rectangles. The
    // answer is the texture binding's.
    bool PrepareBegunPass(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                          CPostEffectShader* shader);
    // Constants and samplers, the quad, the end; `ok` and the end's answer.
    bool FinishBegunPass(CPostEffectShader* shader, bool ok);
};

class CPostEffectFunctorOnce final : public CPostEffectFunctorDefault {
public:
    void Reset() override { m_done = 0; }
    bool ShouldRun(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext*, CPostEffectShader*) override {
        return m_done == 0;
    }
    bool AfterRun(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext*, CPostEffectShader*) override {
        m_done = 1;
        return true;
    }
    std::uint32_t m_done = 0;
};

class CPostEffectFunctorSwitchTex final : public CPostEffectFunctorDefault {
public:
    void Configure(const float* arguments) override;
    // The container's private targets of the two ids trade places for the next run.
    bool AfterRun(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                  CPostEffectShader* shader) override;
    std::uint32_t m_idA = kPostEffectNone;
    std::uint32_t m_idB = kPostEffectNone;
};

class CPostEffectFunctorMRT final : public CPostEffectFunctorDefault {
public:
    // Four targets is what the ids and saved masks hold.
    static constexpr std::uint32_t kMaxTargets = 4;
    void Configure(const float* arguments) override;
    // Saves the targets' write masks and gives targets 1.. target 0's.
    bool ShouldRun(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                   CPostEffectShader* shader) override;
    bool Render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                CPostEffectShader* shader) override;
    // Targets 1.. get their own masks back.
    bool AfterRun(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                  CPostEffectShader* shader) override;

    struct S_WRITE_MASK {
        std::uint8_t colourBits, alpha;
    };
    std::uint32_t m_targetCount = 0;
    std::uint32_t m_extraIds[kMaxTargets - 1] = {kPostEffectNone, 0, 0};
    S_WRITE_MASK m_savedMasks[kMaxTargets] = {};

private:
    void GiveWriteMasks(CDX11SynergisticGraphicsContext* context, bool restore);
};

} // namespace fzgl
