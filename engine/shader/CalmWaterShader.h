#pragma once
// Calm water over the water base: the first form plays a texture array as a loop at its
// frame rate, the second scrolls two textures by a cycle ("cwCyc": x the tiling, y the
// period in seconds). Both put their textures right after the base's two water slots.
#include "engine/shader/WaterShader.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;
class CTextureArray;

class CCalmWaterShader : public CWaterShaderBase {
public:
    enum : std::uint32_t { kScl = kWaterConstantCount };

    ~CCalmWaterShader() override;
    // The water table with "cwScl" chained after it.
    static const CShaderConstantTable& ConstantTable();

    bool Setup() override;
    void Apply() override;
    void SetTextureArray(CTextureArray* textures);
    // Parameter word 2 is the kind the textures must carry (4: any; a missing texture has
    // kind 0). An empty array fits any kind.
    bool IsTextureArrayCompatible(const CTextureArray* textures) const;
    bool AreTexturesCompatible(const CTextureArray* textures, std::int32_t i, std::int32_t j) const;

    CTextureArray* m_textureArray = nullptr;
    float m_frameRate = 0; // textures a second
};

class CCalmWaterShader2 : public CWaterShaderBase {
public:
    enum : std::uint32_t { kTrs = kWaterConstantCount, kCyc };

    ~CCalmWaterShader2() override;
    // The water table with "cwTrs" and "cwCyc" chained after it.
    static const CShaderConstantTable& ConstantTable();

    bool Setup() override;
    void Apply() override;
    void SetTextures(CDX11Texture* first, CDX11Texture* second);
    // Both given and both of parameter word 2's kind.
    bool AreTexturesCompatible(const CDX11Texture* a, const CDX11Texture* b) const;

    CDX11Texture* m_owners[2] = {};
    const S_TEXTURE_BINDING* m_views[2] = {};
};

} // namespace fzgl
