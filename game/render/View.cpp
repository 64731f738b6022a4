/*
 * Turns the roll, pitch and yaw a camera sets, together with its eye and target, into an
 * orientation, a view-projection and the matrices that carry world positions to pixels. Setup
 * gives a view its starting lens, pose and viewport but leaves the matrices at identity, so Update
 * has to run before they mean anything. Update rebuilds them from the angles and the field of view
 * in degrees, and a pending description takes effect by passing through it. The default far
 * distance also depends on one factor shared between the views.
 */
#include "game/render/View.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"
#include "engine/graphics/GraphicsDevice.h"
#include "source/system/Settings.h"

#include <atomic>
#include <cmath>

namespace {

constexpr float kViewDegreesToRadians = 0.017453292f;
constexpr float kViewFarBase = 80000.0f;
constexpr float kViewKeepEpsilon = 0.000011920929f;

constexpr std::uint32_t kViewFarScenario = 190;

std::atomic<float> g_viewFarFactor{1.0f};

// The turn by `angle` about a unit axis, from the quaternion (-sin(a/2) axis, cos(a/2)).
Matrix44 ViewAxisTurn(float ax, float ay, float az, float angle) {
    // The negated sine reverses the sense of the turn. The axis has to be of unit length, or the
    // quaternion is not a unit one either.
    const float s = -std::sin(angle * 0.5f);
    const Quaternion q{ax * s, ay * s, az * s, std::cos(angle * 0.5f)};
    Matrix44 out;
    Matrix44FromQuaternion(&out, &q);
    return out;
}

// Maps clip space to pixels with y pointing down: with 960 and 540, x from -1 to 1 becomes 0 to
// 1920, y = 1 becomes 0 and y = -1 becomes 1080. The offsets sit in row 3, so they are multiplied
// by w and come out right after the divide.
void ViewScaleMatrix(Matrix44* out, float halfWidth, float halfHeight) {
    Matrix44Identity(out);
    out->m[0][0] = halfWidth;
    out->m[1][1] = -halfHeight;
    out->m[3][0] = halfWidth;
    out->m[3][1] = halfHeight;
}

} // namespace

float GetViewFarFactor() { return g_viewFarFactor.load(); }
void SetViewFarFactor(float factor) { g_viewFarFactor.store(factor); }
// The factor is read at the call, so a far plane already given to a view does not follow a later
// SetViewFarFactor.
float GetDefaultViewFar(float fogFactor) { return fogFactor * kViewFarBase * g_viewFarFactor.load(); }

float GetScenarioViewFarFactor(std::uint32_t scenario, float fogFactor) {
    // At a fog factor of 0.5 scenario 190 gets 2, and the default far is then 0.5 x 80000 x 2 =
    // 80000, the same as at 1. The test for a positive factor keeps zero out of the division.
    return scenario == kViewFarScenario && fogFactor > 0.0f ? 1.0f / fogFactor : 1.0f;
}

SViewDescription GetDefaultViewDescription() {
    return {40.0f,
            32.0f,
            GetDefaultViewFar(GetDrawDistanceScale()),
            0.0f,
            0.0f,
            static_cast<float>(GetResolutionWidth()),
            static_cast<float>(GetResolutionHeight())};
}

CView::CView() {
    Matrix44Identity(&m_cameraWorld);
    Matrix44Identity(&m_viewportMatrix);
    Matrix44Identity(&m_worldToViewport);
    Matrix44Identity(&m_worldToScreen);
}

void CView::Setup(const SViewDescription* description) {
    const SViewDescription d = description != nullptr ? *description : GetDefaultViewDescription();
    const float aspect = d.height != 0.0f ? d.width / d.height : 1.0f;
    Set(Vector4{1000.0f, 116.0f, 2000.0f, 1.0f}, Vector4{0.0f, 116.0f, 0.0f, 1.0f}, Vector4{0.0f, 1.0f, 0.0f, 0.0f},
        0.0f, d.fieldOfView * kViewDegreesToRadians, d.nearDistance, d.farDistance, aspect, 0);
    zoom = 1.0f;
    Matrix44Identity(&m_cameraWorld);
    Matrix44Identity(&m_viewportMatrix);
    Matrix44Identity(&m_worldToViewport);
    Matrix44Identity(&m_worldToScreen);
    SetViewport(d.x, d.y, d.width, d.height);
    m_fieldOfViewDegrees = d.fieldOfView;
    m_pitch = m_yaw = m_roll = 0.0f;
    m_upVector = Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    m_forwardVector = Vector4{0.0f, 0.0f, 1.0f, 0.0f};
    m_directionPitch = 0.0f;
    Matrix44Identity(&m_state.rotation);
    m_setUp = 1;
}

void CView::Update(bool keepDistance) {
    // Roll, then pitch, then yaw (row vectors).
    const Matrix44 rz = ViewAxisTurn(0.0f, 0.0f, 1.0f, m_roll);
    const Matrix44 rx = ViewAxisTurn(1.0f, 0.0f, 0.0f, m_pitch);
    const Matrix44 ry = ViewAxisTurn(0.0f, 1.0f, 0.0f, m_yaw);
    Matrix44 zx, turn;
    Matrix44Product(&zx, &rz, &rx);
    Matrix44Product(&turn, &zx, &ry);
    // The rows of the turn are the rotated axes, so zero angles give up (0, 1, 0) and forward (0,
    // 0, 1).
    m_upVector = turn.Row(1);
    m_forwardVector = turn.Row(2);
    m_state.rotation = turn;

    // Swings the target round the eye onto the new forward direction at its old distance; without
    // the flag the target stays where the caller put it.
    if (keepDistance) {
        Vector4 offset;
        Vector3Subtract(&offset, &target, &eye);
        const float distance = Vector3Length(&offset);
        const Vector4 forward = Vector3NormalizeSafe(&m_forwardVector);
        Vector4 moved{eye.x + forward.x * distance, eye.y + forward.y * distance, eye.z + forward.z * distance,
                      target.w};
        // Comparisons with NaN are false, so the vertical test alone would let one through. When
        // eye and target coincide the distance is 0, the moved point equals the eye and the
        // vertical test keeps the old target.
        const bool notNumber = std::isnan(moved.x) || std::isnan(moved.y) || std::isnan(moved.z);
        // Straight up or down the target would sit on the eye's vertical: the look-at
        // has no ground bearing there, so the old target stays.
        const bool onVertical =
            std::fabs(moved.x - eye.x) <= kViewKeepEpsilon && std::fabs(moved.z - eye.z) <= kViewKeepEpsilon;
        if (!notNumber && !onVertical) SetTarget(moved);
    }

    Vector4 back;
    Vector3Subtract(&back, &eye, &target);
    const Vector4 n = Vector3NormalizeSafe(&back);
    // The direction runs from target to eye, so an eye above its target gives a positive pitch,
    // the opposite sign to ComputeOrbitAngles. The clamp keeps a rounding error past 1 from making
    // asin return NaN.
    m_directionPitch = std::asin(n.y < -1.0f ? -1.0f : (n.y > 1.0f ? 1.0f : n.y));
    m_directionYaw = std::atan2(n.x, n.z);

    // The degrees are the lasting value: a change made only to fieldOfView is overwritten here.
    fieldOfView = m_fieldOfViewDegrees * kViewDegreesToRadians;
    m_projectionDirty = 1;
    // Runs after the target and lens are settled and before the lines below, which read rolledView
    // and viewProjection.
    CCamera::Update(true, true);
    Matrix44InverseCopy(&m_cameraWorld, &rolledView);

    ViewScaleMatrix(&m_viewportMatrix, m_viewportWidth * 0.5f, m_viewportHeight * 0.5f);
    Matrix44Product(&m_worldToViewport, &viewProjection, &m_viewportMatrix);
    Matrix44 screen;
    ViewScaleMatrix(&screen, 960.0f, 540.0f);
    Matrix44Product(&m_worldToScreen, &viewProjection, &screen);
}

// Aims pitch and yaw from eye to target and leaves roll alone; the matrices follow at the next
// Update. A target 100 along +x at eye height gives pitch 0 and yaw -pi/2.
void CView::ComputeOrbitAngles() {
    const float dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    m_pitch = std::atan2(dy, std::sqrt(dx * dx + dz * dz));
    m_yaw = -std::atan2(dx, dz);
}

// Uses the up and forward vectors left by the last Update or Setup, so newly written angles do not
// show yet.
Vector4 CView::GetRightVector() const {
    Vector4 right;
    Vector3Cross(&right, &m_upVector, &m_forwardVector);
    right = Vector3NormalizeSafe(&right);
    right.w = 0.0f;
    return right;
}

void CView::GetViewportRecord(fzgl::S_VIEWPORT* out) const {
    // The casts drop the fraction: a width of 1279.5 becomes 1279.
    out->width = static_cast<std::uint32_t>(m_viewportWidth);
    out->height = static_cast<std::uint32_t>(m_viewportHeight);
    out->x = static_cast<std::uint32_t>(m_viewportX);
    out->y = static_cast<std::uint32_t>(m_viewportY);
    out->minDepth = 0.0f;
    out->maxDepth = 1.0f;
}

void CView::ApplyViewport() const {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    fzgl::S_VIEWPORT record{};
    GetViewportRecord(&record);
    device->SetViewport(record);
}

bool CView::ApplyPendingDescription() {
    if (m_pending == 0) return false;
    m_pending = 0;
    const SViewDescription& d = m_pendingDescription;
    SetViewport(d.x, d.y, d.width, d.height);
    m_fieldOfViewDegrees = d.fieldOfView;
    aspect = d.height != 0.0f ? d.width / d.height : 1.0f;
    SetNearFar(d.nearDistance, d.farDistance);
    // Comes last because it turns the new degrees into radians and works with the aspect and depth
    // planes set above.
    Update(false);
    return true;
}
