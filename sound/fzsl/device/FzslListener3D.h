#pragma once
// The device's single listener and the emitters of positioned sounds; Compute3D turns
// the pair into distance, distance gain, a pan point, a distance low-pass and Doppler.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzsl {

class CFzslListener3D {
public:
    CFzslListener3D();

    void SetPosition(const Vector4& v) { m_position = v; }
    void SetFront(const Vector4& v) { m_front = v; }
    void SetTop(const Vector4& v) { m_top = v; }
    void SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz);
    void SetVelocity(const Vector4& v) { m_velocity = v; }
    void SetUnitScale(float metresPerUnit);
    void SetRolloffFactor(float f) { m_rolloffFactor = f; }
    void SetDopplerFactor(float f) { m_dopplerFactor = f; }
    void SetPanDepthBias(float b) { m_panDepthBias = b; }
    // distance >= 0 moves the listening point distance x ratio along z; a negative
    // distance removes the offset.
    void SetListenerOffset(float distance, float ratio);
    // Accepted only when 0 < front < pi/2 < rear < pi.
    bool SetSpeakerAngles(float front, float rear);
    void RebuildView();

    const Matrix44& View() const { return m_view; }
    const Vector4& Position() const { return m_position; }
    const Vector4& Front() const { return m_front; }
    const Vector4& Top() const { return m_top; }
    const Vector4& Velocity() const { return m_velocity; }
    const Vector4& Offset() const { return m_offset; }
    float UnitScale() const { return m_unitScale; }
    float RolloffFactor() const { return m_rolloffFactor; }
    float DopplerFactor() const { return m_dopplerFactor; }
    float OffsetDistance() const { return m_offsetDistance; }
    float OffsetRatio() const { return m_offsetRatio; }
    float PanDepthBias() const { return m_panDepthBias; }
    float SoundSpeed() const { return m_soundSpeed; }
    float FrontAngle() const { return m_angles[1]; }
    float RearAngle() const { return m_angles[3]; }
    float AngleRatio() const { return m_angleRatio; }

private:
    Matrix44 m_view;
    Vector4 m_position, m_front, m_top, m_velocity;
    Vector4 m_offset;
    float m_unitScale = 1.0f;
    float m_rolloffFactor = 1.0f;
    float m_dopplerFactor = 1.0f;
    float m_offsetDistance = -1.0f;
    float m_offsetRatio = 0.0f;
    float m_panDepthBias = 0.0f;
    float m_soundSpeed = 343.5f;
    float m_angles[4];  // -front, front, -rear, rear
    float m_angleRatio = 0.0f;
};

struct CFzslEmitter3D {
    CFzslEmitter3D();

    Vector4 position;
    Vector4 velocity;
    float minDistance;
    float maxDistance;
    float lowPassFactor;  // above 0 enables the distance low-pass
    float baseGain;
    // Results.
    float distance;
    float gain;
    float dopplerRatio;
    float panX, panY;             // x -1 left .. 1 right, y -1 front .. 1 behind
    std::uint32_t lowPassCutoff;  // Hz, 0 = none
    std::uint8_t panEnabled;
    std::uint8_t distancesInMetres;
};

void Compute3D(CFzslEmitter3D* emitter, const CFzslListener3D& listener);

} // namespace fzsl
