#pragma once
// The engine camera: an S_CAMERA whose matrices are rebuilt lazily from two dirty
// bytes, and an attachment point whose "joint" is the camera's own world transform.
#include "engine/math/Math.h"
#include "engine/model/ModelObject.h"
#include "engine/shader/SceneInputs.h"

#include <cstdint>

namespace fzgl {

// Depth runs from 0 at the near plane to 1 at the far plane (bit 1).
std::uint32_t GetDepthConvention();
// (0, 1, 0, 0): the world's up, which cloth takes its gravity from.
const Vector4* GetUpVector();

// Row-vector projections; with convention bit 1 depth 0 lies at zn.
Matrix44* MatrixPerspectiveFov(Matrix44* out, float fieldOfView, float aspect, float zn, float zf,
                               std::uint32_t convention, float scale);
Matrix44* MatrixOrthographic(Matrix44* out, float width, float height, float zn, float zf, std::uint32_t convention,
                             float zoom);

class CCamera : public S_CAMERA, public IModelAttachment {
public:
    CCamera() { flags = 0; }
    explicit CCamera(const S_CAMERA& record) : S_CAMERA(record), m_viewDirty(1), m_projectionDirty(1) {}

    CCamera* Set(const Vector4& eyePoint, const Vector4& targetPoint, const Vector4& upVector, float rollAngle,
                 float fov, float nearPlane, float farPlane, float aspectRatio, std::uint32_t extraValue);
    void Update(bool forceView, bool forceProjection);
    void UpdateView();
    void UpdateProjection();

    void SetEye(const Vector4& v) { eye = v, m_viewDirty = 1; }
    void SetTarget(const Vector4& v) { target = v, m_viewDirty = 1; }
    void SetRoll(float angle) { roll = angle, m_viewDirty = 1; }
    void SetNearFar(float nearPlane, float farPlane) {
        nearDistance = nearPlane, farDistance = farPlane, m_projectionDirty = 1;
    }

    // The camera's world transform: the rolled view's rotation transposed, the eye as
    // the position row. Answers null (there is no stored joint matrix).
    Matrix44* GetBoneMatrix(std::uint32_t jointId, Matrix44* out) override;
    // The rolled view itself.
    void GetBoneMatrixInverse(std::uint32_t jointId, Matrix44* out) override;
    // offset, then the camera's world transform.
    void TransformByBone(std::uint32_t jointId, Matrix44* out, const Matrix44* offset) override;
    void GetAttachPointMatrix(std::uint32_t jointId, Matrix44* out) override { GetBoneMatrix(jointId, out); }
    Matrix44* GetBoneMatrixPointer(std::uint32_t) override { return nullptr; }
    void ReleaseResources() override {}

    std::uint8_t m_viewDirty = 0;
    std::uint8_t m_projectionDirty = 0;
};

} // namespace fzgl
