#pragma once
// The replay handler table: one handler per opcode decodes the operand words of a
// command and calls the replay state's executor. The walker has already checked that
// the whole command lies inside its segment; a handler skips (and counts) a command
// whose stage, slot, target or index operand lies outside its array.
#include "engine/graphics/SynergisticContext.h"

namespace fzgl {

const GfxCommandHandler* ReplayHandlerTable();

// Ends a segment that closes a command list: the open 2D batch is drawn first.
void ReplayFinishSegment(CDX11GraphicsContext* context);

} // namespace fzgl
