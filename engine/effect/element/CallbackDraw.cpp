/*
 * Gives the kinds that write their own vertices a common way to bind a callback, open a draw, and
 * colour and emit vertices. OpenCallbackDraw comes first: it sets the state and answers the alpha
 * factor that the caller then passes to CallbackVertexColour for its vertices. A caller has to
 * stop when the opening says nothing is to be drawn.
 */
#include "engine/effect/element/CallbackDraw.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/math/MathMatrix.h"

#include <cmath>
#include <cstring>

namespace fzgl {

void BindDrawCallback(std::uint8_t* header, EffectDrawCallback callback, std::uint8_t* context) {
    std::memcpy(header + kCallbackAt, &callback, sizeof(callback));
    std::memcpy(header + kContextAt, &context, sizeof(context));
}

std::uint8_t* CallbackContext(const std::uint8_t* node) {
    std::uint8_t* element;
    // The node starts 32 bytes into the particle, so the context at 56 is found at 24.
    std::memcpy(&element, node + (kContextAt - kParticleDrawPart), sizeof(element));
    return element;
}

SDrawOpening OpenCallbackDraw(std::uint8_t* node, EffectPrimitiveRecorder* r, const Matrix44* transform, std::uint32_t colourAt) {
    SDrawOpening o;
    // The instance's alpha travels in an otherwise unused matrix cell, scaled down by 2^112; a
    // stored 2^-112 means 1.
    if (transform) o.alpha = std::ldexp(transform->m[1][3], 112);
    SetStateFromNode(r, node);
    r->option1 = 0;
    if (node[primrec::kFlags] & primrec::kFlagInvertedAlpha) {
        const std::uint32_t byte = EffectU32(node + colourAt) >> 24;
        const float scaled = static_cast<float>(byte) * o.alpha;
        const std::int32_t shown = scaled >= 255.0f ? 255 : scaled > 0.0f ? static_cast<std::int32_t>(scaled) : 0;
        // With colour alpha 128 and instance alpha 0.5 the shown value is 64 and the option 191.
        // The factor then becomes 255 / 128, which lifts a vertex alpha of 128 to 255, so the fade
        // sits in the option byte alone.
        r->option1 = static_cast<std::uint8_t>(255 - shown);
        // An invisible node would divide by zero: it draws no strip.
        if (byte == 0) o.draws = false;
        else o.alpha = 255.0f / static_cast<float>(byte);
    }
    if (transform) SetVertexTransform(r, *transform);
    else SetIdentityTransform(r);
    return o;
}

std::uint32_t CallbackVertexColour(std::uint32_t colour, float alpha) {
    const float a = static_cast<float>(colour >> 24) * alpha;
    // Written as a negated test so that NaN becomes 0 instead of reaching the integer cast.
    const std::uint32_t byte = !(a > 0.0f) ? 0u : a >= 255.0f ? 255u : static_cast<std::uint32_t>(a);
    return (colour & 0xFFFFFFu) | byte << 24;
}

void EmitCallbackVertex(EffectPrimitiveRecorder* r, const float* p, float u, float v, std::uint32_t colour, const std::uint8_t* node) {
    // Taken before the push, so the strip fill gets the address of the vertex just written.
    S_EFFECT_VERTEX* at = r->write;
    PushVertex(r, S_EFFECT_VERTEX{p[0], p[1], p[2], 1.0f, 0, 0, u, v});
    r->view.fillRow->strip(r->view, at, colour, node);
}

void CallbackEye(const EffectPrimitiveRecorder* r, const Matrix44* transform, float* eye) {
    for (int k = 0; k < 3; ++k) eye[k] = r->view.cameraWorld.m[3][k];
    if (!transform) return;
    Matrix44 inverse;
    // This inverse holds only for a rotation with a translation; the eye's fourth component of 1
    // makes the translation count.
    Matrix44InverseOrthonormal(&inverse, transform);
    Vector4 e{eye[0], eye[1], eye[2], 1.0f};
    Vector4Transform(&e, &inverse, &e);
    eye[0] = e.x, eye[1] = e.y, eye[2] = e.z;
}

} // namespace fzgl
