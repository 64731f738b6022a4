#pragma once
// The shadow channels' view of a camera, shared by the passes that ask them to cull: the
// camera as the shadow library takes it, and its culling box.
#include "engine/model/Camera.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowMath.h"
#include "engine/shadow/ShadowMapChannel.h"
#include "engine/shadow/ShadowTypes.h"
#include "game/render/DirectionalLightSet.h"

#include <cmath>

namespace shadowcamera {

// The shadow library's camera: the view's eye, target and planes, with its view looking
// along +z as the fits build theirs.
inline fzgl::ShadowSetup ShadowCameraOf(const fzgl::CCamera& camera, float farDistance) {
    fzgl::ShadowSetup setup{};
    setup.cameraPosition = camera.eye;
    setup.cameraTarget = camera.target;
    setup.cameraUp = camera.up;
    setup.cameraMatrix0 = camera.view;
    setup.cameraMatrix1 = camera.projection;
    setup.cameraViewProjection = camera.viewProjection;
    const Vector4 forward = fzgl::shadowmath::Normalise3(fzgl::shadowmath::Sub3(camera.target, camera.eye));
    fzgl::MakeLookToViewMatrix(&setup.cameraView, forward, camera.up, camera.eye);
    setup.cameraNear = camera.nearDistance;
    setup.cameraFar = farDistance;
    setup.cameraFovY = camera.fieldOfView;
    setup.cameraAspect = camera.aspect;
    return setup;
}

// The camera's culling box: the view's frustum out to its far plane, one unit wider on
// each side, as an oriented box in world space.
inline fzgl::OrientedBox CullingBoxOf(const fzgl::ShadowSetup& camera) {
    Matrix44 world;
    const Vector4 forward = fzgl::shadowmath::Normalise3(fzgl::shadowmath::Sub3(camera.cameraTarget, camera.cameraPosition));
    fzgl::MakeLookToWorldMatrix(&world, forward, camera.cameraUp, camera.cameraPosition);
    const float halfHeight = std::tan(camera.cameraFovY * 0.5f) * camera.cameraFar + 1.0f;
    const float halfWidth = (halfHeight - 1.0f) * camera.cameraAspect + 1.0f;
    const float halfDepth = (camera.cameraFar - camera.cameraNear) * 0.5f;
    const float middle = (camera.cameraFar + camera.cameraNear) * 0.5f;
    const auto scaled = [](const float* row, float k) { return Vector4{row[0] * k, row[1] * k, row[2] * k, 0.0f}; };
    fzgl::OrientedBox box;
    box.halfAxis0 = scaled(world.m[0], halfWidth);
    box.halfAxis1 = scaled(world.m[1], halfHeight);
    box.halfAxis2 = scaled(world.m[2], halfDepth);
    const Vector4& eye = camera.cameraPosition;
    box.centre = Vector4{eye.x + forward.x * middle, eye.y + forward.y * middle, eye.z + forward.z * middle, 1.0f};
    return box;
}

// A caster's axis-aligned bounds as an oriented box.
inline fzgl::OrientedBox AxisBoxOf(const Vector4& low, const Vector4& high) {
    const Vector4 half{(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f, 0.0f};
    return fzgl::OrientedBox{{half.x, 0, 0, 0},
                             {0, half.y, 0, 0},
                             {0, 0, half.z, 0},
                             {low.x + half.x, low.y + half.y, low.z + half.z, 1.0f}};
}

// Starts the channel's job for `setup` lit by the view's first published sun.
inline void SubmitSun(fzgl::CShadowMapChannel* channel, const fzgl::ShadowSetup& setup, const CDirectionalLightSet& suns,
                      std::uint32_t view) {
    fzgl::ShadowLightRecord light{};
    light.lightDirection = fzgl::shadowmath::Normalise3(suns.GetPublished(view, 0).direction);
    fzgl::CShadowMapChannel::SubmitDirectional(channel, setup, light, true);
}

} // namespace shadowcamera
