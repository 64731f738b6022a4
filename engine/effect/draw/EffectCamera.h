#pragma once
// The camera particles are culled and ordered against: the engine camera plus a
// perspective projection scaled by 1 / far, so that the clip w of a point is its view
// depth as a fraction of the far distance (1 is the far plane). The display list
// buckets by that w; the quad kinds test their particles against the same matrices.
#include "engine/model/Camera.h"

namespace fzgl {

class CEffectCameraFZGL : public CCamera {
public:
    CEffectCameraFZGL() = default;
    CEffectCameraFZGL(const CEffectCameraFZGL& other) = default;
    CEffectCameraFZGL& operator=(const CEffectCameraFZGL& other) = default;

    // Becomes a copy of the view, rebuilds its matrices and derives the two depth
    // matrices; a null view changes nothing. Near and far are read as the view stores
    // them: a reversed-depth camera keeps them in their own order and swaps them only
    // for its projection, so the depth key is the same either way.
    void SetFromCamera(const S_CAMERA* view);

    // Zero until the first SetFromCamera.
    Matrix44 m_depthProjection{};
    Matrix44 m_depthViewProjection{};
};

class CEffectCamera : public CEffectCameraFZGL {
public:
    CEffectCamera() = default;
    CEffectCamera(const CEffectCamera& other) = default;
    CEffectCamera& operator=(const CEffectCamera& other) = default;
};

} // namespace fzgl
