#pragma once
// The render states a context has set, with the state keys they feed. The recording
// context and the replay context keep the same record and change it through the same
// functions, so that the recorder's cache ends where replay's mirror will; each
// answers whether the value changed.
#include <cstdint>

namespace fzgl {

struct S_RENDER_STATE_MIRROR {
    std::uint32_t cullMode;
    std::uint32_t fillMode;
    // Bit 31 of target 0's word marks targets that differ from each other.
    std::uint32_t blendWord[8];
    std::uint32_t stencilFunc, stencilRef, stencilReadMask;
    std::uint32_t stencilFail, stencilDepthFail, stencilPass;
    std::uint32_t stencilWriteMask;
    std::uint32_t alphaFunc, alphaRef;
    std::uint32_t depthFunc;
    float depthMin, depthMax;
    std::uint8_t multisample, stencilTest, alphaTest, depthTest;
    std::uint8_t blendEnable[8];
    std::uint8_t colorWrite[8]; // bit 0 red, 1 green, 2 blue
    std::uint8_t alphaWrite[8];
    std::uint8_t depthWrite, scissorEnable, depthBiasEnable;
    std::uint32_t pixelShader2DIndex;
    float slopeBias, depthBias;
    std::uint32_t clipPlaneMask;
    float clipPlanes[8][4];
    std::uint32_t pointSprite;
    float pointSize;

    // Keys: rasterizer words, blend head and per-target words, depth-stencil word and faces.
    std::uint32_t rasterizerKey[2];
    std::uint32_t blendMask;
    std::uint32_t blendHead;
    std::uint32_t blendTargets[7];
    std::uint32_t depthStencilKey;
    std::uint16_t stencilFaces[2];
    std::uint32_t dirty; // 1 rasterizer, 2 blend, 4 depth-stencil, 8 input layout

    void Reset();

    bool SetCullMode(std::uint32_t mode);
    bool SetFillMode(std::uint32_t mode);
    bool SetScissorEnable(bool on);
    bool SetMultisample(bool on);
    bool SetLineAntialias(bool on);
    bool SetAlphaToCoverage(bool on);
    bool SetDepthBiasEnable(bool on);
    bool SetDepthBias(float slope, float bias);
    // target 0xFF: all targets.
    bool SetBlendFunc(std::uint32_t target, std::uint32_t word);
    bool SetBlendEnable(std::uint32_t target, bool on);
    bool SetColorWriteMask(std::uint32_t target, std::uint32_t rgbBits, bool alpha);
    bool SetDepthTest(bool on);
    bool SetDepthWrite(bool on);
    bool SetDepthFunc(std::uint32_t func);
    bool SetStencilTest(bool on);
    bool SetStencilFunc(std::uint32_t func, std::uint32_t ref, std::uint32_t readMask);
    bool SetStencilOps(std::uint32_t fail, std::uint32_t depthFail, std::uint32_t pass);
    bool SetStencilWriteMask(std::uint32_t mask);
    bool SetAlphaTest(bool on);
    bool SetAlphaFunc(std::uint32_t func, std::uint32_t ref);
    bool SetClipPlaneMask(std::uint32_t mask);
    bool SetClipPlane(std::uint32_t index, const float plane[4]);
    bool SetPointSprite(std::uint32_t value);
    bool SetPointSize(float size);

    // Word layouts of the commands that carry these values.
    static std::uint32_t ColorWriteWord(std::uint32_t target, std::uint32_t rgbBits, bool alpha);
};

} // namespace fzgl
