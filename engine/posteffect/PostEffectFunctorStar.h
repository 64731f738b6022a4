#pragma once
// Streaks of light drawn out of a source image: a star of evenly spread lines, or one
// horizontal streak both ways. Every line is three directional blurs of eight taps at
// spacings of 1, 8 and 64 steps, the last one added into the pass's output.
#include "engine/posteffect/PostEffectFunctor.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;

class CPostEffectFunctorRenderStarBase : public CPostEffectFunctor {
public:
    // A package may ask for any line count; each line is three draws.
    static constexpr std::uint32_t kLineLimit = 64;

    ~CPostEffectFunctorRenderStarBase() override;
    bool Execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* shader) override;
    // Pooled work targets of the source's size; false when one cannot be had.
    bool Prepare(CPostEffect* postEffect, CPostEffectShader* shader, IPostEffectTextureCreator* creator,
                 CDX11GraphicsDevice* device) override;
    // Argument 0 (when not 0): the line count and its bound; argument 1: the source id.
    void Configure(const float* arguments) override;
    virtual bool Finish(CDX11SynergisticGraphicsContext*, CPostEffectShader*) { return true; }
    virtual CDX11Texture* GetOutputTexture(std::uint32_t line, CPostEffectShader* shader);
    virtual std::uint32_t GetWorkTextureCount() const { return 2; }
    virtual void SetPassBlend(CPostEffectShader* shader, bool enable, std::uint32_t word);
    // The "STAR_PARAM_*" values by semantic; false for a wrong type or a value out of range.
    bool ReadStarParameters(CPostEffectParamContainer* container);

    CDX11Texture* m_work[8] = {};
    std::uint32_t m_maxLines = 4;
    std::uint32_t m_lineCount = 4;
    float m_length = 1.0f;
    float m_attenuation = 0.95f;
    float m_inclination = 25.0f;
    std::uint32_t m_sourceId = 0;
    std::uint32_t m_pingPong = 0;
};

class CPostEffectFunctorRenderAnamorphicStarBase : public CPostEffectFunctor {
public:
    ~CPostEffectFunctorRenderAnamorphicStarBase() override;
    bool Execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* shader) override;
    bool Prepare(CPostEffect* postEffect, CPostEffectShader* shader, IPostEffectTextureCreator* creator,
                 CDX11GraphicsDevice* device) override;
    // Argument 0: the source id.
    void Configure(const float* arguments) override;
    virtual bool Finish(CDX11SynergisticGraphicsContext*, CPostEffectShader*) { return true; }
    virtual CDX11Texture* GetOutputTexture(std::uint32_t line, CPostEffectShader* shader);
    virtual std::uint32_t GetWorkTextureCount() const { return 2; }
    virtual void SetPassBlend(CPostEffectShader* shader, bool enable, std::uint32_t word);
    bool ReadAnamorphicParameters(CPostEffectParamContainer* container);

    CDX11Texture* m_work[4] = {};
    float m_length = 1.0f;
    float m_attenuation[4] = {0.95f, 0.95f, 0.95f, 1.0f};
    std::uint32_t m_sourceId = 0;
    std::uint32_t m_pingPong = 0;
};

} // namespace fzgl
