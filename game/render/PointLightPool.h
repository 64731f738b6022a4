#pragma once
// The scene's dynamic point lights: 512 records handed out first-in first-out from a
// ring of free indices, each animated from its intensity preset (a rise and fall cycle,
// a drift around its anchor) or faded out over half a second before it is removed.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct SPointLight {
    Vector4 position;
    Vector4 colour;
    Vector4 third;
    // ((range x ratio)^2, exponent + 1, 1, range^2).
    Vector4 attenuation;
    Vector4 basePosition;
    Vector4 baseColour;
    Vector4 baseThird;
    Vector4 drift;
    Vector4 anchor;
    std::uint32_t parameters[4];
    float range;
    std::uint32_t shadowFlag;
    // Sixtieths of a second.
    float clock2;
    float clock;
    float fadeIn;
    std::int32_t intensityPreset;
    std::int32_t visibleIndex;
    bool oneShot;
    bool remove;
    bool alive;
    bool visible;
    std::uint8_t flagByte;
    bool fadeOut;
};

class CPointLightPool {
public:
    static constexpr std::uint32_t kLights = 512;

    CPointLightPool();
    void Init();
    // kLights when every light is alive.
    std::uint32_t Add(const Vector4& position, const Vector4& colour, const Vector4& third, float range, float ratio,
                      float exponent, std::int32_t preset, std::uint32_t shadowFlag);
    // With fade the light dims over 30 sixtieths and is removed then; without, at once.
    void Release(std::uint32_t index, bool fade);
    void SetPosition(std::uint32_t index, const Vector4& position);
    void Animate(std::uint32_t index, float rise, float fall, float phaseStep, float minimumScale, float jitter,
                 std::uint32_t period);
    // Lights whose animation ended (one-shot or faded) go back to the ring.
    void RemoveFinished();

    void SetTimeStep(float step) { m_timeStep = step; }
    std::uint32_t GetLiveCount() const { return m_live; }
    std::uint32_t GetFreeCount() const { return m_free; }
    const SPointLight& GetRecord(std::uint32_t index) const { return m_records[index]; }
    SPointLight& GetRecord(std::uint32_t index) { return m_records[index]; }

private:
    void PushFree(std::uint32_t index);
    std::uint32_t m_ring[kLights];
    std::uint32_t m_free = 0;
    std::uint32_t m_head = 0;
    SPointLight m_records[kLights];
    std::uint32_t m_live = 0;
    float m_timeStep = 1.0f;
};
