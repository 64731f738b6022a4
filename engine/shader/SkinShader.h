#pragma once
// Skin lit through the surface: the first pass draws the skin's lighting into an
// off-screen target, which is then blurred twice by a separable kernel (across into the
// second target, down into the third) with a full-screen quad; the second pass draws the
// skin again over the blurred light. Each colour channel has its own kernel width, so red
// light spreads further than green and blue.
#include "engine/shader/NormalMapShader.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;
class CDX11VertexDeclaration;
class CDX11VertexStream;

class CSkinShader : public CShader {
public:
    enum : std::uint32_t { kGbDis, kGbPix, kGbOff, kGbW, kVLMOf, kSkinConstantCount };
    static constexpr std::uint32_t kTaps = 8;
    static const CShaderConstantTable& ConstantTable();

    CSkinShader();
    ~CSkinShader() override;
    std::uint32_t GetPassCount() override;
    bool BeginPass(std::uint32_t pass) override;
    void ResetPass() override;
    void Apply() override;
    bool Setup() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    // Refused when the second target is the first or the third.
    bool SetRenderTargets(CDX11Texture* first, CDX11Texture* second, CDX11Texture* third);
    void SetBilinearTaps(bool on);
    // Taps per side, 1-7 (parameter word 0).
    void SetTapCount(std::int32_t n);
    void SetSkinWord1(bool on);
    void SetSkinWord2(bool on);

    // Offsets and weights for the cached source size and the active tap count.
    void UpdateBlurOffsets();
    void ComputeBlurWeights();
    void SetChannelWeights(float variance, std::uint32_t channel);

    CDX11Texture* m_targets[3] = {};
    std::uint8_t m_bilinearTaps = 0;
    std::uint32_t m_cachedWidth = 0, m_cachedHeight = 0;
    float m_weights[kTaps][4] = {};
    float m_offsets[2 * kTaps][2] = {}; // horizontal, then vertical
    std::uint8_t m_savedDepthWrite = 0, m_savedDepthTest = 0, m_savedBlend = 0, m_savedAlphaTest = 0;
    std::uint32_t m_savedCullMode = 0;
    std::uint8_t m_savedColorWrite = 0, m_savedAlphaWrite = 0;
    CDX11VertexDeclaration* m_quadDeclaration = nullptr;
    CDX11VertexStream* m_quadStream = nullptr;

protected:
    // Taps per side of the active set, kept within the eight the fields hold.
    std::uint32_t ActiveTapWord() const;

private:
    bool BeginLightingPass();
    void RunBlur();
    void BlurPass(std::uint32_t pass, CDX11Texture* source, CDX11Texture* destination);
    void SaveAndClearStates();
    void ClearStates();
    void RestoreStates();
};

template <>
struct NormalMapWords<CSkinShader> {
    static constexpr std::uint32_t kCoordinateSet = 4, kCode = 5, kExact = 3;
};

class CSkinNormalMapShader : public CNormalMapShaderTemplate<CSkinShader> {
public:
    ~CSkinNormalMapShader() override = default;
};

} // namespace fzgl
