/*
 * Builds a camera's view, rolled view, projection and their product for row vectors. Set fills the
 * parameters and builds everything at once; later changes only raise dirty bytes, and Update
 * rebuilds what they mark. The product comes last because it reads both the rolled view and the
 * projection. The joint functions read the rolled view and eye as they stand, so Update must run
 * after a setter before they agree.
 */
#include "engine/model/Camera.h"

#include <cmath>

namespace fzgl {

namespace {
constexpr std::uint32_t g_depthConvention = 2;
constexpr Vector4 g_upVector{0, 1, 0, 0};
} // namespace

std::uint32_t GetDepthConvention() { return g_depthConvention; }
const Vector4* GetUpVector() { return &g_upVector; }

Matrix44* MatrixPerspectiveFov(Matrix44* out, float fieldOfView, float aspect, float zn, float zf,
                               std::uint32_t convention, float scale) {
    (void)convention; // only the 0-to-1 depth convention exists in this engine
    // The cotangent of the half angle, divided by scale: 90 degrees at scale 1 gives 1, and aspect
    // 2 then halves x.
    const float y = 1.0f / (std::tan(fieldOfView * 0.5f) * scale);
    *out = Matrix44{};
    out->m[0][0] = y / aspect;
    out->m[1][1] = y;
    // With zn 1 and zf 11 both depth terms are -1.1: view z -1 gives 0, and view z -11 gives 11,
    // which the divide by w = 11 turns into 1.
    out->m[2][2] = zf / (zn - zf);
    out->m[2][3] = -1.0f;
    out->m[3][2] = zn * zf / (zn - zf);
    return out;
}

Matrix44* MatrixOrthographic(Matrix44* out, float width, float height, float zn, float zf, std::uint32_t convention,
                             float zoom) {
    (void)convention;
    *out = Matrix44{};
    out->m[0][0] = 2.0f / width;
    out->m[1][1] = 2.0f / height;
    out->m[2][2] = 1.0f / (zn - zf);
    out->m[3][2] = zn / (zn - zf);
    // The divide by w applies the zoom: zoom 2 stores 0.5, which doubles x and y.
    out->m[3][3] = zoom == 1.0f ? 1.0f : 1.0f / zoom;
    return out;
}

CCamera* CCamera::Set(const Vector4& eyePoint, const Vector4& targetPoint, const Vector4& upVector, float rollAngle,
                      float fov, float nearPlane, float farPlane, float aspectRatio, std::uint32_t extraValue) {
    // Zoom falls back to 1, while flags keep their projection kind and depth direction.
    zoom = 1.0f;
    eye = eyePoint;
    target = targetPoint;
    up = upVector;
    roll = rollAngle;
    fieldOfView = fov;
    nearDistance = nearPlane;
    farDistance = farPlane;
    aspect = aspectRatio;
    extra = extraValue;
    UpdateView();
    UpdateProjection();
    Matrix44Product(&viewProjection, &rolledView, &projection);
    m_viewDirty = 0;
    m_projectionDirty = 0;
    return this;
}

void CCamera::Update(bool forceView, bool forceProjection) {
    bool viewRebuilt = false;
    if (m_viewDirty || forceView) {
        m_viewDirty = 0;
        UpdateView();
        viewRebuilt = true;
    }
    if (m_projectionDirty || forceProjection) {
        m_projectionDirty = 0;
        UpdateProjection();
        // One product covers both rebuilds, so a changed view is not multiplied twice.
        Matrix44Product(&viewProjection, &rolledView, &projection);
    } else if (viewRebuilt) {
        Matrix44Product(&viewProjection, &rolledView, &projection);
    }
}

void CCamera::UpdateView() {
    // The look-at builder is the left-handed look-to form: looking along eye - target
    // puts what lies in front at negative view z, as the projection expects.
    const Vector4 direction{eye.x - target.x, eye.y - target.y, eye.z - target.z, 0.0f};
    MatrixLookAt(&view, eye, direction, up);
    if (roll == 0.0f) {
        rolledView = view;
        return;
    }
    float s = 0.0f, c = 1.0f;
    // Rotates the x and y columns of all four rows, translation included, by the negated roll: at
    // 90 degrees (x, y) becomes (y, -x).
    SinCos(-roll, &s, &c);
    for (int i = 0; i < 4; ++i) {
        const float x = view.m[i][0], y = view.m[i][1];
        rolledView.m[i][0] = x * c - y * s;
        rolledView.m[i][1] = x * s + y * c;
        rolledView.m[i][2] = view.m[i][2];
        rolledView.m[i][3] = view.m[i][3];
    }
}

void CCamera::UpdateProjection() {
    float zn = nearDistance, zf = farDistance;
    // Swapping the planes puts depth 1 at the near distance and 0 at the far one.
    if (flags & kReversedDepth) zn = farDistance, zf = nearDistance;
    if (!(flags & kOrthographic)) {
        MatrixPerspectiveFov(&projection, fieldOfView, aspect, zn, zf, g_depthConvention, 1.0f);
        return;
    }
    // The orthographic height equals what the perspective view would show at the target: distance
    // 10 and 90 degrees give 20. Eye and target must differ, or the height is zero and the scale
    // divides by it.
    const float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float height = 2.0f * d * std::tan(fieldOfView * 0.5f);
    MatrixOrthographic(&projection, height * aspect, height, zn, zf, g_depthConvention, zoom);
}

Matrix44* CCamera::GetBoneMatrix(std::uint32_t, Matrix44* out) {
    // A rotation's transpose is its inverse, so no general inversion is needed. Callers take the
    // result from out, as the return value is null.
    const Matrix44& m = rolledView;
    *out = Matrix44{{{m.m[0][0], m.m[1][0], m.m[2][0], 0.0f},
                     {m.m[0][1], m.m[1][1], m.m[2][1], 0.0f},
                     {m.m[0][2], m.m[1][2], m.m[2][2], 0.0f},
                     {eye.x, eye.y, eye.z, eye.w}}};
    return nullptr;
}

void CCamera::GetBoneMatrixInverse(std::uint32_t, Matrix44* out) { *out = rolledView; }

void CCamera::TransformByBone(std::uint32_t jointId, Matrix44* out, const Matrix44* offset) {
    Matrix44 world;
    GetBoneMatrix(jointId, &world);
    // Copied first so that out and offset may be the same matrix.
    const Matrix44 first = *offset;
    Matrix44Product(out, &first, &world);
}

} // namespace fzgl
