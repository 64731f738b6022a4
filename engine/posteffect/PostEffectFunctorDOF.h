#pragma once
// Depth of field in two passes: the merge writes a blur amount into the scene's alpha
// through a small CPU table from depth value to signed blur (two tables alternate, so
// the one a pass reads is never the one being written), and the hexagonal blur draws
// three groups of two skewed directional blurs 120 degrees apart.
#include "engine/posteffect/PostEffectFunctorDefault.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;

// The camera a weight table is worked out for.
struct S_DOF_CAMERA {
    float focus;    // eye-to-target distance
    float fov;      // radians, vertical
    float aperture;
    float nearZ, farZ;
};

class CPostEffectFunctorDOFMerge final : public CPostEffectFunctorDefault {
public:
    ~CPostEffectFunctorDOFMerge() override;
    // The two tables of the package's "texWeight" size; true without one.
    bool Prepare(CPostEffect* postEffect, CPostEffectShader* shader, IPostEffectTextureCreator* creator,
                 CDX11GraphicsDevice* device) override;
    // The table, then the pass into the scene's alpha; the other table next run.
    bool Execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* shader) override;
    bool Render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                CPostEffectShader* shader) override;
    bool PrepareWeights(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                        CPostEffectShader* shader);
    // One row of `count` texels, every byte of texel i the blur at depth i / (count - 1):
    // 127 in focus, 255 far behind, 0 far in front. A value that is not finite is 127.
    static void FillWeightTable(std::uint8_t* texels, std::uint32_t count, std::uint32_t bytesPerTexel,
                                const S_DOF_CAMERA& camera, float height, float z0, float z1);

    std::uint32_t m_currentTable = 0;
    CDX11Texture* m_tables[2] = {};
    std::uint8_t m_savedColourBits = 7;
    std::uint8_t m_savedAlpha = 1;
};

class CPostEffectFunctorRenderHexDOFBase : public CPostEffectFunctorDefault {
public:
    ~CPostEffectFunctorRenderHexDOFBase() override;
    bool Prepare(CPostEffect* postEffect, CPostEffectShader* shader, IPostEffectTextureCreator* creator,
                 CDX11GraphicsDevice* device) override;
    // Arguments: second output id, source A id, source B id.
    void Configure(const float* arguments) override;
    bool Render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                CPostEffectShader* shader) override;
    // Refuses without its textures; else target 1 writes what target 0 does.
    bool ShouldRun(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                   CPostEffectShader* shader) override;
    bool AfterRun(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                  CPostEffectShader* shader) override;
    virtual bool Finish(CDX11SynergisticGraphicsContext*, CPostEffectShader*) { return true; }
    virtual CDX11Texture* GetOutputTexture(std::uint32_t group, CPostEffectShader* shader);
    virtual CDX11Texture* GetSecondOutputTexture(std::uint32_t group, CPostEffectShader* shader);
    virtual std::uint32_t GetWorkTextureCount() const { return 2; }
    virtual void SetPassBlend(CPostEffectShader* shader, bool enable, std::uint32_t word);
    bool ReadHexDofParameters(CPostEffectParamContainer* container);

    CDX11Texture* m_work[8] = {};
    float m_inclination = 0.0f;
    float m_scale = 1.0f;
    std::uint32_t m_sourceA = 0;
    std::uint32_t m_sourceB = 0;
    std::uint32_t m_secondOutput = kPostEffectNone;
    std::uint8_t m_savedWrites[4] = {7, 1, 7, 1}; // colour bits and alpha of targets 0, 1

private:
    void RestoreTarget1(CDX11SynergisticGraphicsContext* context);
    void RestoreSources(CPostEffectShader* shader, CDX11Texture* a, CDX11Texture* b);
};

} // namespace fzgl
