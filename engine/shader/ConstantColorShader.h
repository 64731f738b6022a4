#pragma once
// Geometry in one flat colour: the material's diffuse colour, unlit and untextured. The
// class adds nothing to the base shader; its library's programs do the work, and it has
// no parameters of its own.
#include "engine/shader/Shader.h"

namespace fzgl {

class CConstantColorShader : public CShader {};

} // namespace fzgl
