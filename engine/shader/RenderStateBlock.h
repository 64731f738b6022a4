#pragma once
// A whole group of render states captured from a context's mirror and put back in one
// call, each state recorded only where the context's mirror differs; and the scope
// object that captures on construction and puts back on destruction.
#include <cstdint>

namespace fzgl {

class CDX11SynergisticGraphicsContext;
struct S_RENDER_STATE_MIRROR;

struct S_RENDER_STATE_BLOCK {
    std::uint32_t cullMode;
    std::uint32_t fillMode;
    // Kept with the block; no command carries it.
    std::uint32_t thirdState;
    std::uint32_t blendWord;
    std::uint32_t stencilFunc, stencilRef, stencilReadMask;
    std::uint32_t stencilFail, stencilDepthFail, stencilPass;
    std::uint32_t stencilWriteMask;
    std::uint32_t alphaFunc, alphaRef;
    std::uint32_t depthFunc;
    std::uint8_t blendEnable[8];
    // Positive: red, green and blue written.
    std::uint8_t colorWrite[8];
    std::uint8_t alphaWrite[8];
    std::uint8_t stencilEnable, alphaTestEnable, depthTestEnable;
    std::uint8_t depthWrite;
    // Copied with the block; the mirror has no such state to apply it to.
    std::uint8_t rasterFlag;
    std::uint8_t spare;

    S_RENDER_STATE_BLOCK() { InitRenderStateBlockFields(); }
    void InitRenderStateBlockFields();
};

// Cull 1, fill 3, blend word 0x554400 for every target, stencil function 7 with read and
// write masks 255, alpha function 7, depth function 3, target 0 writing colour and
// alpha, depth write on, every test off.
void InitRenderStateBlock(S_RENDER_STATE_BLOCK* block);
void CopyRenderStateDesc(S_RENDER_STATE_BLOCK* block, const S_RENDER_STATE_MIRROR& states);
// Cull, fill, blend word (also when the targets differ from each other), stencil
// function, operations and write mask, alpha function, depth function, blend enables and
// colour writes of targets 0-7, stencil, alpha and depth tests, depth write: each only
// where the mirror differs. A null context: nothing.
void ApplyRenderStateBlock(const S_RENDER_STATE_BLOCK& block, CDX11SynergisticGraphicsContext* context);

class CRenderStateSaver {
public:
    explicit CRenderStateSaver(CDX11SynergisticGraphicsContext* context);
    ~CRenderStateSaver();
    CRenderStateSaver(const CRenderStateSaver&) = delete;
    CRenderStateSaver& operator=(const CRenderStateSaver&) = delete;

private:
    CDX11SynergisticGraphicsContext* m_context;
    S_RENDER_STATE_BLOCK m_block;
};

} // namespace fzgl
