#pragma once
// The engine effect shader's compiled programs, carried in the library and found by file
// name ("EffectPlain.ps.cso"); null in a build without the shader tools.
#include "engine/graphics/BuiltinPrograms.h"

namespace fzgl {

const S_EMBEDDED_FILE* FindEffectShaderProgram(const char* name);

} // namespace fzgl
