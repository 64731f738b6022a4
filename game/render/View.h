#pragma once
// One camera's picture of the scene: the engine camera plus the orbit angles the camera
// modules write, the viewport, and the matrices that place world positions on the
// viewport and on the 1920 x 1080 virtual screen. The camera system writes eye, target
// and angles and calls `Update`; the view manager copies the engine part into the
// scene's cameras each step.
#include "engine/graphics/GraphicsContext.h"
#include "engine/model/Camera.h"
#include "game/action/core/CameraViews.h"

#include <cstdint>

// Field of view in degrees, depth planes, then the viewport in pixels.
struct SViewDescription {
    float fieldOfView, nearDistance, farDistance, x, y, width, height;
};

class CView : public fzgl::CCamera {
public:
    CView();

    // Null applies the default description for a `screenWidth` x `screenHeight` screen.
    void Setup(const SViewDescription* description);
    void Update(bool keepDistance);
    void ComputeOrbitAngles();
    Vector4 GetRightVector() const;
    void GetViewportRecord(fzgl::S_VIEWPORT* out) const;
    // The viewport onto the current graphics context (nothing without one).
    void ApplyViewport() const;
    void SetViewport(float x, float y, float width, float height) {
        m_viewportX = x, m_viewportY = y, m_viewportWidth = width, m_viewportHeight = height;
    }

    Matrix44 m_cameraWorld;
    Matrix44 m_viewportMatrix;
    Matrix44 m_worldToViewport;
    Matrix44 m_worldToScreen;
    float m_pitch = 0.0f, m_yaw = 0.0f, m_roll = 0.0f;
    Vector4 m_upVector{0, 0, 0, 0};
    Vector4 m_forwardVector{0, 0, 0, 0};
    float m_viewportX = 0.0f, m_viewportY = 0.0f, m_viewportWidth = 0.0f, m_viewportHeight = 0.0f;
    float m_fieldOfViewDegrees = 0.0f;
    float m_directionPitch = 0.0f, m_directionYaw = 0.0f;
    std::uint8_t m_setUp = 0;
    // The turn the pads carry stick input through: the orientation `Update` builds.
    SCameraViewState m_state;

    // A description a camera asks for: held until the camera system's step is over, so
    // the projection changes between steps and never under a camera's own update.
    void SetPendingDescription(const SViewDescription& description) {
        m_pendingDescription = description;
        m_pending = 1;
    }
    bool HasPendingDescription() const { return m_pending != 0; }
    // Lens, depth planes and viewport from the pending description, eye and target kept;
    // false (nothing changed) when none is pending.
    bool ApplyPendingDescription();

private:
    SViewDescription m_pendingDescription{};
    std::uint8_t m_pending = 0;
};

// 1.0, or 1 / the "Fog" factor while scenario 190 runs (set by the camera system).
float GetViewFarFactor();
void SetViewFarFactor(float factor);
// The far distance a full view gets: "Fog" factor x 80000 x the far factor.
float GetDefaultViewFar(float fogFactor);
// The far factor a battle scene's views get: 1 / the "Fog" factor in scenario 190, whose
// distant scenery must not depend on that setting; else 1.0.
float GetScenarioViewFarFactor(std::uint32_t scenario, float fogFactor);
// Field of view 40, near 32, the default far for the "Fog" setting, the whole screen of
// the "Resolution" setting.
SViewDescription GetDefaultViewDescription();
