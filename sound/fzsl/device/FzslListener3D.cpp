/*
 * Turns an emitter's position and velocity, seen from a listener, into distance, gain, pan point,
 * low-pass cutoff and Doppler ratio. The listener's setters store its state, and RebuildView turns
 * position and orientation into the matrix that Compute3D reads, so it must run after those change
 * and before the next computation. Compute3D leaves the listener unchanged and writes its results
 * into the emitter. Pan uses the optional listener offset, while distance and gain use the true
 * listener position.
 */
#include "sound/fzsl/device/FzslListener3D.h"

#include "engine/math/MathLookAt.h"

#include <cmath>
#include <limits>

namespace fzsl {

namespace {

constexpr float kListenerPi = 3.1415927f;
constexpr float kListenerHalfPi = 1.5707964f;

float ListenerClamp1(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

// The pan point of an angle (0 ahead, +pi/2 right, +-pi behind), piecewise linear
// between the speaker angles; an empty range answers its midpoint.
void ListenerPanOfAngle(float a, float front, float rear, float* x, float* y) {
    auto ramp = [](float t, float span, float empty) { return span > 0.0f ? t / span : empty; };
    // The ranges run clockwise from behind left and trace a square, with the front speakers at
    // (-1,-1) and (1,-1) and the rear ones at (-1,1) and (1,1). With front at pi/6, an angle of
    // pi/12 gives x = 2 * 0.75 - 1 = 0.5 and y = -1. The tests depend on this order, since each
    // relies on the earlier ones having failed.
    if (a < -rear) {
        *x = -ramp(a + kListenerPi, kListenerPi - rear, 0.5f);
        *y = 1.0f;
    } else if (a < -kListenerHalfPi) {
        *x = -1.0f;
        *y = 1.0f - ramp(a + rear, rear - kListenerHalfPi, 0.5f);
    } else if (a < -front) {
        *x = -1.0f;
        *y = -ramp(a + kListenerHalfPi, kListenerHalfPi - front, 0.5f);
    } else if (a < front) {
        *x = 2.0f * ramp(a + front, 2.0f * front, 0.5f) - 1.0f;
        *y = -1.0f;
    } else if (a < kListenerHalfPi) {
        *x = 1.0f;
        *y = ramp(a - front, kListenerHalfPi - front, 0.5f) - 1.0f;
    } else if (a < rear) {
        *x = 1.0f;
        *y = ramp(a - kListenerHalfPi, rear - kListenerHalfPi, 0.5f);
    } else {
        *x = 1.0f - ramp(a - rear, kListenerPi - rear, 0.5f);
        *y = 1.0f;
    }
}

} // namespace

CFzslListener3D::CFzslListener3D()
    : m_position{0, 0, 0, 1}, m_front{0, 0, -1, 0}, m_top{0, 1, 0, 0}, m_velocity{0, 0, 0, 0},
      m_offset{0, 0, 0, 0} {
    // Starts with speakers at 30 and 120 degrees, and builds the view so that Compute3D works
    // before any setter has run.
    SetSpeakerAngles(kListenerPi / 6.0f, 2.0f * kListenerPi / 3.0f);
    RebuildView();
}

// The view keeps its old orientation until RebuildView runs.
void CFzslListener3D::SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz) {
    m_front = Vector4{fx, fy, fz, 0};
    m_top = Vector4{tx, ty, tz, 0};
}

// Expresses 343.5 metres per second in world units, to match velocities: at 0.5 metres per unit it
// is 687. The scale must not be zero.
void CFzslListener3D::SetUnitScale(float metresPerUnit) {
    m_unitScale = metresPerUnit;
    m_soundSpeed = 343.5f / metresPerUnit;
}

// Shifts the pan origin along the view's z axis: distance 2 with ratio 0.5 gives 1. A negative
// distance zeroes the shift but is still stored, and that sign makes Compute3D ignore the offset.
void CFzslListener3D::SetListenerOffset(float distance, float ratio) {
    m_offset.z = distance >= 0.0f ? distance * ratio : 0.0f;
    m_offsetDistance = distance;
    m_offsetRatio = ratio;
}

bool CFzslListener3D::SetSpeakerAngles(float front, float rear) {
    // Front must lie strictly between 0 and pi/2, and rear strictly between pi/2 and pi. Written
    // as a negated conjunction so that not-a-number is refused as well, before anything is stored.
    if (!(front > 0.0f && front < kListenerHalfPi && kListenerHalfPi < rear && rear < kListenerPi)) return false;
    m_angles[0] = -front;
    m_angles[1] = front;
    m_angles[2] = -rear;
    m_angles[3] = rear;
    const float cf = std::cos(front), cr = std::cos(rear);
    // Zero when the angles mirror each other about pi/2, such as 60 and 120 degrees. The default
    // 30 and 120 give 0.366 / 1.366, about 0.268.
    m_angleRatio = cf == cr ? 0.0f : (cr + cf) / (cf - cr);
    return true;
}

void CFzslListener3D::RebuildView() {
    m_position.w = 1.0f;
    m_front.w = 0.0f;
    m_top.w = 0.0f;
    m_velocity.w = 0.0f;
    // The look-at helper is handed the reversed front; Compute3D matches this by measuring pan
    // angles from negative z.
    const Vector4 direction{-m_front.x, -m_front.y, -m_front.z, 0.0f};
    MatrixLookAt(&m_view, m_position, direction, m_top);
}

CFzslEmitter3D::CFzslEmitter3D()
    : position{0, 0, 0, 0}, velocity{0, 0, 0, 0}, minDistance(1.0f), maxDistance(1.0e9f), lowPassFactor(0.0f),
      baseGain(1.0f), distance(0.0f), gain(1.0f), dopplerRatio(1.0f), panX(0.0f), panY(0.0f), lowPassCutoff(0),
      panEnabled(1), distancesInMetres(0) {}

void Compute3D(CFzslEmitter3D* e, const CFzslListener3D& l) {
    e->position.w = 1.0f;
    e->velocity.w = 0.0f;
    const Vector4 p = e->position;
    const Matrix44& v = l.View();
    float dx = p.x * v.m[0][0] + p.y * v.m[1][0] + p.z * v.m[2][0] + v.m[3][0];
    float dy = p.x * v.m[0][1] + p.y * v.m[1][1] + p.z * v.m[2][1] + v.m[3][1];
    float dz = p.x * v.m[0][2] + p.y * v.m[1][2] + p.z * v.m[2][2] + v.m[3][2];
    const float f = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Catches bad input and squares that overflow. The outputs get silent, finite values, so
    // nothing invalid reaches the pan or cutoff arithmetic.
    if (!std::isfinite(f)) {
        e->distance = std::numeric_limits<float>::max();
        e->dopplerRatio = 1.0f;
        e->gain = 0.0f;
        if (e->panEnabled) e->panX = e->panY = 0.0f;
        e->lowPassCutoff = 0;
        return;
    }
    e->distance = f;

    float h, g;
    if (l.OffsetDistance() > 0.0f) {
        dx -= l.Offset().x;
        dy -= l.Offset().y;
        dz -= l.Offset().z;
        h = std::sqrt(dx * dx + dy * dy + dz * dz);
        g = l.OffsetDistance();
    } else {
        h = f;
        // The pan radius is compared with view distances in world units, so a minimum in metres is
        // divided by the scale: 1 metre at 0.5 becomes 2 units.
        g = e->distancesInMetres ? e->minDistance / l.UnitScale() : e->minDistance;
    }

    float r = 0.0f, a = 0.0f;
    if (h != 0.0f) {
        const float m = std::sqrt(dx * dx + dz * dz);
        const float lim = g < m ? g : m;
        if (g > 0.0f) {
            // Pan strength. Beyond radius g it is the horizontal share of the distance: m = 3, h =
            // 5, g = 2 gives 0.4 * 3 / 2 = 0.6. Inside g it fades to the centre: m = h = 1 with g
            // = 2 gives 0.5. A source straight overhead gets 0.
            r = (lim / h) * m / g;
            if (r != 0.0f && e->panEnabled) a = std::atan2(dx * lim / h, -(dz * lim / h));
        }
    }

    if (e->panEnabled) {
        float x, y;
        ListenerPanOfAngle(a, l.FrontAngle(), l.RearAngle(), &x, &y);
        x *= r;
        y *= r;
        if (l.Offset().z == 0.0f && l.PanDepthBias() != 0.0f) y += l.PanDepthBias();
        e->panX = ListenerClamp1(x);
        e->panY = ListenerClamp1(y);
    }

    float minD = e->minDistance, maxD = e->maxDistance;
    // Rolloff works in metres, the reverse of the pan radius above, so limits given in units are
    // scaled up here.
    if (!e->distancesInMetres) {
        minD *= l.UnitScale();
        maxD *= l.UnitScale();
    }
    const float u = l.UnitScale() * f;
    float gain = 1.0f;
    if (l.RolloffFactor() > 0.0f && u >= minD) {
        // With minimum 1, maximum 10 and rolloff 1, a source at 4 metres gets 1/4. At 20 metres
        // the distance is held at 10, so the gain stays at 1/10.
        const float denominator = ((u < maxD ? u : maxD) - minD) * l.RolloffFactor() + minD;
        // A zero minimum at zero distance would be 0/0: no attenuation then, so the
        // gain is never negative or not a number.
        if (denominator > 0.0f) gain = minD / denominator;
    }
    e->gain = gain * e->baseGain;

    if (e->lowPassFactor > 0.0f) {
        if (u <= 2.0f) {
            e->lowPassCutoff = 8000;
        } else {
            // Continues from 8000 at 2 metres without a jump. With factor 1 at 12 metres the
            // divisor is 10 * 0.3 + 2 = 5, giving 3200. The floor of 10 keeps a far source
            // distinct from 0, which is used when the factor is off.
            const float c = 16000.0f / ((u - 2.0f) * (e->lowPassFactor * 0.3f) + 2.0f);
            e->lowPassCutoff = c > 10.0f ? static_cast<std::uint32_t>(c) : 10u;
        }
    } else {
        e->lowPassCutoff = 0;
    }

    if (l.DopplerFactor() != 0.0f) {
        // Uses world positions, since the velocities are world vectors too. The direction points
        // from listener to emitter, so a receding emitter enlarges the divisor and lowers the
        // ratio.
        float nx = p.x - l.Position().x, ny = p.y - l.Position().y, nz = p.z - l.Position().z;
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (len == 0.0f) {
            nx = ny = nz = 0.0f;
        } else if (std::isinf(len)) {
            // Not-a-number makes the k > 0 tests below fail, which leads to the silent branch.
            nx = ny = nz = std::numeric_limits<float>::quiet_NaN();
        } else {
            nx /= len;
            ny /= len;
            nz /= len;
        }
        const Vector4& ev = e->velocity;
        const Vector4& lv = l.Velocity();
        const float k = ev.x * nx + ev.y * ny + ev.z * nz + l.SoundSpeed();
        const float q = k > 0.0f ? (lv.x * nx + lv.y * ny + lv.z * nz + l.SoundSpeed()) / k : 0.0f;
        if (k > 0.0f && q > 0.0f) {
            float ratio = q * l.DopplerFactor();
            if (ratio == 0.0f) ratio = 1.0f;
            e->dopplerRatio = ratio;
        } else {
            // The emitter outruns its own sound: silence rather than a wild pitch.
            e->dopplerRatio = 1.0f;
            // Overwrites the rolloff result, so this block has to stay after the gain calculation.
            e->gain = 0.0f;
        }
    } else {
        e->dopplerRatio = 1.0f;
    }
}

} // namespace fzsl
