#pragma once
// The engine's post-effect programs, carried in the library and found by file name:
// the sampling vertex programs "PostEffectSampling<N>.vs.cso" (N = 1, 4, 8, 16, 5, 7,
// 9, 11, 13 taps, kinds 0-8 in that order) and "PostEffectCopy.ps.cso"; null in a
// build without the shader tools.
#include "engine/graphics/BuiltinPrograms.h"

namespace fzgl {

const S_EMBEDDED_FILE* FindPostEffectProgram(const char* name);

} // namespace fzgl
