#pragma once
// Render-state commands that shaders record themselves: each only when the context's
// mirrored value differs, which the mirror then takes.
#include <cstdint>

namespace fzgl {

class CDX11SynergisticGraphicsContext;

void RecordBlendEnable(CDX11SynergisticGraphicsContext* context, std::uint32_t target, bool on);
void RecordDepthWrite(CDX11SynergisticGraphicsContext* context, bool on);
void RecordStencilWriteMask(CDX11SynergisticGraphicsContext* context, std::uint32_t mask);
void RecordDepthTest(CDX11SynergisticGraphicsContext* context, bool on);
void RecordAlphaTest(CDX11SynergisticGraphicsContext* context, bool on);
void RecordCullMode(CDX11SynergisticGraphicsContext* context, std::uint32_t mode);
// One blend word for all eight targets, recorded unconditionally.
void RecordBlendWordAllTargets(CDX11SynergisticGraphicsContext* context, std::uint32_t word);
// Red, green, blue (bits 0-2) and alpha writes of one target.
void RecordColorWrite(CDX11SynergisticGraphicsContext* context, std::uint32_t target, std::uint32_t rgbBits, bool alpha);

} // namespace fzgl
