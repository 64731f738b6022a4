#pragma once
// The standard material's compiled programs, carried in the library and found by file
// name ("StandardMaterial.vs.cso", "StandardMaterial.ps.cso"); null in a build without
// the shader tools.
#include "engine/graphics/BuiltinPrograms.h"

namespace fzgl {

const S_EMBEDDED_FILE* FindStandardMaterialProgram(const char* name);

} // namespace fzgl
