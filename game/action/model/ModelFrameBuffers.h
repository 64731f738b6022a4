#pragma once
// A model object's buffers for one frame, taken from a frame arena: joint matrices, the
// skinning palette (with palette history, last frame's palette kept behind this
// frame's) and the blend weights. Nothing is given back: the arena is reset a frame on.
#include <cstdint>

namespace fzgl {
class CModelObject;
struct LinearArena;
} // namespace fzgl

// 16-byte rows of a palette entry: 6 for dual quaternions with scale, else 3.
std::uint32_t GetPaletteRowCount(const fzgl::CModelObject& object);
// Joint matrices of skeleton i only (matrix palette mode, no palette, no weights).
bool AllocateModelFrameJoints(fzgl::CModelObject* object, std::uint32_t skeleton, fzgl::LinearArena* arena);
// Joint matrices and the palette in one block. With a history mode and a palette from
// last frame the palette part is doubled: mode 1 copies last frame's palette behind the
// new one; any other mode copies each palette group's first half onto its second, group
// by group in mesh order. False when the arena cannot supply the block.
bool AllocateModelFramePalette(fzgl::CModelObject* object, std::uint32_t skeleton, fzgl::LinearArena* arena);
// The palette form or the joints form, then with blend weights 16 bytes per entry of the
// model's blend table (48 when it has none); false, and the later buffers unset, at the
// first request the arena cannot supply.
bool AllocateModelFrameBuffers(fzgl::CModelObject* object, std::uint32_t skeleton, fzgl::LinearArena* arena,
                               bool withPalette, bool withBlend);
