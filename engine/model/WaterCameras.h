#pragma once
// Cameras for a water surface's reflection and refraction passes, each built from the
// current camera: its up vector, near and far and aspect kept, the field of view scaled.
// A mirror reflects eye and target in the water plane and turns the roll the other way;
// refraction bends them by the water's index and keeps the roll.
#include "engine/model/Camera.h"

namespace fzgl {

// The plane is n.p + d = 0, given as (nx, ny, nz, d).
CCamera* BuildMirroredCamera(CCamera* out, const S_CAMERA& current, const Vector4& plane, float fovScale);
CCamera* BuildMirroredCameraAtHeight(CCamera* out, const S_CAMERA& current, float height, float fovScale);
CCamera* BuildRefractedCamera(CCamera* out, const S_CAMERA& current, const Vector4& plane, float fovScale);
CCamera* BuildRefractedCameraAtHeight(CCamera* out, const S_CAMERA& current, float height, float fovScale);

} // namespace fzgl
