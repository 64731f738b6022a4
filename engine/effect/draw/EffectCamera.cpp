/*
 * Derives the depth matrices from a copied view, calling Update before the product reads
 * rolledView.
 */
#include "engine/effect/draw/EffectCamera.h"

#include "engine/math/MathMatrix.h"

#include <cmath>

namespace fzgl {

void CEffectCameraFZGL::SetFromCamera(const S_CAMERA* view) {
    if (view == nullptr) return;
    static_cast<S_CAMERA&>(*this) = *view;
    Update(true, true);
    const float n = nearDistance, f = farDistance;
    const float t = std::tan(fieldOfView * 0.5f);
    Matrix44 p{};
    p.m[0][0] = 1.0f / (t * f * aspect);
    p.m[1][1] = 1.0f / (t * f);
    // After the divide by w, view z of -n lands at -1 and -f at 1; with f 100, z -50 gives w 0.5.
    p.m[2][2] = -(n + f) / ((f - n) * f);
    p.m[2][3] = -1.0f / f;
    p.m[3][2] = -2.0f * n / (f - n);
    m_depthProjection = p;
    Matrix44Product(&m_depthViewProjection, &rolledView, &m_depthProjection);
}

} // namespace fzgl
