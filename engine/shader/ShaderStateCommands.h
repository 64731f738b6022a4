#pragma once
// Render-state commands that shaders record themselves: each only when the context's
// mirrored value differs, which the mirror then takes.
#include <cstdint>

namespace fzgl {

class CDX11SynergisticGraphicsContext;
class CDX11VertexDeclaration;
class CDX11VertexStream;
struct S_RENDER_STATE_MIRROR;

void RecordBlendEnable(CDX11SynergisticGraphicsContext* context, std::uint32_t target, bool on);
void RecordDepthWrite(CDX11SynergisticGraphicsContext* context, bool on);
void RecordStencilWriteMask(CDX11SynergisticGraphicsContext* context, std::uint32_t mask);
void RecordDepthTest(CDX11SynergisticGraphicsContext* context, bool on);
void RecordAlphaTest(CDX11SynergisticGraphicsContext* context, bool on);
void RecordCullMode(CDX11SynergisticGraphicsContext* context, std::uint32_t mode);
void RecordAlphaFunc(CDX11SynergisticGraphicsContext* context, std::uint32_t func, std::uint32_t ref);
void RecordDepthFunc(CDX11SynergisticGraphicsContext* context, std::uint32_t func);
void RecordFillMode(CDX11SynergisticGraphicsContext* context, std::uint32_t mode);
void RecordScissorEnable(CDX11SynergisticGraphicsContext* context, bool on);
void RecordStencilTest(CDX11SynergisticGraphicsContext* context, bool on);
// The function, reference and read mask in one operand word (bits 0-7, 8-15, 16-23).
void RecordStencilFunc(CDX11SynergisticGraphicsContext* context, std::uint32_t func, std::uint32_t ref,
                       std::uint32_t readMask);
void RecordStencilOps(CDX11SynergisticGraphicsContext* context, std::uint32_t fail, std::uint32_t depthFail,
                      std::uint32_t pass);
// One blend word for all eight targets, recorded unconditionally.
void RecordBlendWordAllTargets(CDX11SynergisticGraphicsContext* context, std::uint32_t word);
// The same only when the mirror differs: target 0's word is compared with its mark of
// targets that differ from each other, so a change of target 1 alone is put right too.
void SetBlendStateAllTargetsCached(CDX11SynergisticGraphicsContext* context, std::uint32_t word);
// Red, green, blue (bits 0-2) and alpha writes of one target.
void RecordColorWrite(CDX11SynergisticGraphicsContext* context, std::uint32_t target, std::uint32_t rgbBits, bool alpha);

// A generating pass's quad: four strip vertices (stride 8) drawn with culling, depth, alpha
// test and blending off, after which the states are put back to `restore`, the mirror the
// caller took before its pass began.
void RecordPlainQuadStrip(CDX11SynergisticGraphicsContext* context, CDX11VertexDeclaration* declaration,
                          CDX11VertexStream* vertices, const S_RENDER_STATE_MIRROR& restore);

} // namespace fzgl
