/*
 * Stores a camera's parameters and derives its view, projection and combined matrices from them in
 * one call. The order matters, as the combined matrix is built from the other two.
 */
#include "engine/shader/SceneInputs.h"

#include <cmath>

namespace fzgl {

void CCamera::Set(const Vector4& eye, const Vector4& target, const Vector4& up, float roll, float fieldOfView,
                  float nearDistance, float farDistance, float aspect, std::uint32_t flags) {
    m_eye = eye;
    m_target = target;
    m_up = up;
    m_roll = roll;
    m_fieldOfView = fieldOfView;
    m_near = nearDistance;
    m_far = farDistance;
    m_aspect = aspect;
    m_flags = flags;
    const Vector4 direction{target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f};
    Matrix44 look;
    MatrixLookAt(&look, eye, direction, up);
    // The view turns by -roll about its forward axis.
    const float c = std::cos(-roll), s = std::sin(-roll);
    const Matrix44 turn{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // The second operand acts first: look, then turn.
    Matrix44Multiply(&m_worldToView, &turn, &look);
    const float yScale = 1.0f / std::tan(fieldOfView * 0.5f);
    const float xScale = yScale / aspect;
    float n = nearDistance, f = farDistance;
    if (flags & kReversedDepth) {
        n = farDistance;
        f = nearDistance;
    }
    // Near and far must differ. With 1 and 10, depth 1 maps to 0 and depth 10 to 1; swapped by
    // kReversedDepth, they map to 1 and 0.
    const float q = f / (f - n);
    m_viewToProjection = Matrix44{{{xScale, 0, 0, 0}, {0, yScale, 0, 0}, {0, 0, q, 1}, {0, 0, -n * q, 0}}};
    Matrix44Multiply(&m_worldToProjection, &m_viewToProjection, &m_worldToView);
}

} // namespace fzgl
