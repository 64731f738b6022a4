#pragma once
// Multi-level blur: five ever smaller copies of the input, three package passes over
// each, all five added into one output. One package description serves every level:
// before each render the functor puts its own work textures under the ids the pass
// reads and writes, and puts the package's back afterwards.
#include "engine/posteffect/PostEffectFunctorDefault.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;

class CPostEffectFunctorMGF final : public CPostEffectFunctorDefault {
public:
    static constexpr std::uint32_t kLevels = 5;
    static constexpr std::uint32_t kRecords = 4 * kLevels + 1;
    static constexpr std::uint32_t kMergeRecord = 4 * kLevels;

    struct S_LEVEL_RECORD {
        CDX11Texture* textureA; // under id A for the render
        CDX11Texture* textureB; // under id B
        std::uint32_t idA;      // the id the pass reads
        std::uint32_t idB;      // the id it writes
    };

    ~CPostEffectFunctorMGF() override;
    // Fills the records level by level; levels past a halved size of 0 get no textures.
    bool Prepare(CPostEffect* postEffect, CPostEffectShader* shader, IPostEffectTextureCreator* creator,
                 CDX11GraphicsDevice* device) override;
    // Downsample chain, sub-passes, additive merge; false at the first render that fails,
    // with the list's textures and the pass index put back.
    bool Execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* shader) override;
    // Whether every pass of level L has its output (the chain may stop early).
    bool LevelPresent(std::uint32_t level) const;

    S_LEVEL_RECORD m_records[kRecords] = {};

private:
    void DropRecords();
    // Puts the record's textures under its ids, runs the functor's pass `pass`, puts the
    // earlier textures back.
    bool RenderRecord(const S_LEVEL_RECORD& record, std::uint32_t pass, CPostEffectParamContainer* container,
                      CDX11SynergisticGraphicsContext* context, CPostEffectShader* shader);
    bool Merge(CDX11SynergisticGraphicsContext* context);
};

} // namespace fzgl
