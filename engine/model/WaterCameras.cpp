/*
 * Derives a water pass's camera by moving the current eye and target along the water normal and
 * handing them to Set with the other camera values. The plane variants scale a signed distance,
 * and the height variants do the same for level water by changing y alone.
 */
#include "engine/model/WaterCameras.h"

namespace fzgl {

namespace {

// p + k (p.n + w d) n.
Vector4 AlongWaterNormal(const Vector4& p, const Vector4& plane, float k) {
    // This is a true signed distance only for a unit normal and a point with w = 1.
    const float distance = p.x * plane.x + p.y * plane.y + p.z * plane.z + p.w * plane.w;
    return Vector4{p.x + k * distance * plane.x, p.y + k * distance * plane.y, p.z + k * distance * plane.z, p.w};
}

CCamera* FinishWaterCamera(CCamera* out, const S_CAMERA& current, const Vector4& eye, const Vector4& target, float roll,
                float fovScale) {
    return out->Set(eye, target, current.up, roll, current.fieldOfView * fovScale, current.nearDistance,
                    current.farDistance, current.aspect, 1);
}

// The bend is the index less one, because AlongWaterNormal adds to the distance already there: 3
// above the plane becomes 3 + 0.333 x 3, about 4.
constexpr float kWaterCameraBend = 0.33299005f;
constexpr float kWaterCameraIndex = 1.33299f;

} // namespace

CCamera* BuildMirroredCamera(CCamera* out, const S_CAMERA& current, const Vector4& plane, float fovScale) {
    return FinishWaterCamera(out, current, AlongWaterNormal(current.eye, plane, -2), AlongWaterNormal(current.target, plane, -2),
                  -current.roll, fovScale);
}

CCamera* BuildMirroredCameraAtHeight(CCamera* out, const S_CAMERA& current, float height, float fovScale) {
    Vector4 eye = current.eye, target = current.target;
    // With height 2, an eye at y 5 goes to 4 - 5 = -1, 3 below instead of 3 above.
    eye.y = 2 * height - eye.y;
    target.y = 2 * height - target.y;
    return FinishWaterCamera(out, current, eye, target, -current.roll, fovScale);
}

CCamera* BuildRefractedCamera(CCamera* out, const S_CAMERA& current, const Vector4& plane, float fovScale) {
    return FinishWaterCamera(out, current, AlongWaterNormal(current.eye, plane, kWaterCameraBend),
                  AlongWaterNormal(current.target, plane, kWaterCameraBend), current.roll, fovScale);
}

CCamera* BuildRefractedCameraAtHeight(CCamera* out, const S_CAMERA& current, float height, float fovScale) {
    Vector4 eye = current.eye, target = current.target;
    eye.y = (eye.y - height) * kWaterCameraIndex + height;
    target.y = (target.y - height) * kWaterCameraIndex + height;
    return FinishWaterCamera(out, current, eye, target, current.roll, fovScale);
}

} // namespace fzgl
