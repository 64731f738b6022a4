#pragma once
// Programs that shade in a space of their own (the terrain's programs that work in the
// terrain's space, with the eye and the lights given there) see the standard transforms
// re-expressed for that space: given M taking world space into it, "mW2P" becomes
// M^-1 x W2P, each of the four "mW2S" M^-1 x W2S, and (with the palette flag) palette
// entry 0's local-to-world L becomes L x M. A point then reaches the projection, and the
// shadow maps, exactly as it did through the world.
//
// The block keeps the world-space values the rebinding replaced and what it wrote in
// their place; a constant that someone rewrote since (a chunk's new palette, a biased
// projection) holds a world-space value again and is taken as it stands.
#include "engine/math/MathTypes.h"

namespace fzgl {

class CShaderStateManager;

struct S_STANDARD_TRANSFORM_BLOCK {
    bool rebound = false;
    bool palette = false;
    Vector4 paletteWorld[3] = {};
    Vector4 paletteWritten[3] = {};
    Matrix44 w2pWorld{};
    Matrix44 w2pWritten{};
    Matrix44 w2sWorld[4] = {};
    Matrix44 w2sWritten[4] = {};
};

// Rebinds through `worldToSpace`; a matrix without an inverse rebinds nothing (the
// current matrices stay or come back).
void RebindStandardTransforms(CShaderStateManager* manager, S_STANDARD_TRANSFORM_BLOCK* block,
                              const Matrix44& worldToSpace, bool palette);
// Puts the world-space matrices back when a rebinding of this block still stands.
void RebindStandardTransformsCurrent(CShaderStateManager* manager, S_STANDARD_TRANSFORM_BLOCK* block);

}  // namespace fzgl
