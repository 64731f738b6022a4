#pragma once
// What the kinds that write their own vertices (the trails, the blade and the chain)
// share in their draw callbacks: the callback and its context in a draw header, the
// opening that sets the state and the alpha fade, and the vertex writing through the
// recorder's strip fill.
#include "engine/effect/draw/PrimitiveRecorder.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

// In a particle's (or the draw record's) draw header: the callback and its context.
constexpr std::uint32_t kCallbackAt = 48;
constexpr std::uint32_t kContextAt = 56;

void BindDrawCallback(std::uint8_t* header, EffectDrawCallback callback, std::uint8_t* context);
// The context a draw node (the particle from its draw header on) carries.
std::uint8_t* CallbackContext(const std::uint8_t* node);

struct SDrawOpening {
    float alpha = 1.0f; // the factor every vertex alpha gets
    bool draws = true;
};
// The state from `node`, the instance's alpha and, with the node's fade flag, the
// option byte from the alpha of the colour at `colourAt`; then the vertex transform.
SDrawOpening OpenCallbackDraw(std::uint8_t* node, EffectPrimitiveRecorder* r, const Matrix44* transform,
                              std::uint32_t colourAt);
// The colour with its alpha byte scaled and saturated.
std::uint32_t CallbackVertexColour(std::uint32_t colour, float alpha);
// The recorder's eye, brought into the instance's space when there is an instance.
void CallbackEye(const EffectPrimitiveRecorder* r, const Matrix44* transform, float* eye);
void EmitCallbackVertex(EffectPrimitiveRecorder* r, const float* p, float u, float v, std::uint32_t colour,
                        const std::uint8_t* node);

// Three-float vector operations of the strips' side and width directions.
namespace callbackdraw {
inline float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
} // namespace callbackdraw

} // namespace fzgl
