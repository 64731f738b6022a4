#pragma once
// The renderer's material accessors the actor models call on a mesh's shader: each looks
// its accessory up by name and writes nothing on a shader without it.
namespace fzgl {
class CShader;
} // namespace fzgl

// "vDifScl" = (f0, f1, f2, 1) and "vSpcScl" = (f3, f3, f3, f3) of the "MaterialScaler"
// accessory; false (nothing written) when the shader has none or no deferred renderer exists.
bool ApplyMaterialScaler(fzgl::CShader* shader, float f0, float f1, float f2, float f3);
