#pragma once
// The compiled programs the default data carries, found by file name (e.g.
// "DepthCopy.ps.cso"); null in a build without the shader tools.
#include "engine/graphics/BuiltinPrograms.h"

namespace datagen {

using S_EMBEDDED_FILE = fzgl::S_EMBEDDED_FILE;
const S_EMBEDDED_FILE* FindDataGenProgram(const char* name);

} // namespace datagen
