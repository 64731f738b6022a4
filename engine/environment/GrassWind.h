#pragma once
// The grass's share of a view's wind: the gust's direction and strength, an amplitude
// between a calm and a gust value and a phase advancing between a calm and a gust
// frequency, both by how far into its range the current gust has risen. The grass
// shader reads the attribute vector, direction, strength and phase.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"

namespace fzgl {

class CGust;
class IMemoryAllocator;
struct S_GUST_CYCLE;

// How strongly the gust blows for the grass, 0 .. 1 along the gust's peak range.
float GrassGustIntensity(const CGust& gust);

namespace grass {

class CWind : public CResource {
public:
    static CWind* Create(IMemoryAllocator* allocator);
    void Destroy() override;
    // Drops a reference; the last one destroys the object.
    void Release() {
        if (m_refCount && --m_refCount == 0) Destroy();
    }

    void UpdateFromGust(const CGust& gust);
    void UpdateFromGustCycle(const S_GUST_CYCLE& cycle);
    void Reset();

    IMemoryAllocator* m_allocator = nullptr;
    // x, y and w set by the user; z the current amplitude.
    Vector4 m_attribute{0, 0, 0, 0};
    Vector4 m_direction{0, 0, 0, 0};
    float m_strength = 0.0f;
    float m_calmFrequency = 0.0f;
    float m_gustFrequency = 0.0f;
    float m_calmAmplitude = 0.0f;
    float m_gustAmplitude = 0.0f;
    // Radians, at most 2 pi after every update.
    float m_phase = 0.0f;
};

} // namespace grass

// The plain grass wind record, driven by a speed; also what the grass shader takes queued.
struct S_GRASS_WIND {
    Vector4 attribute;
    Vector4 direction;
    float power;
    float phase;
    float attributeYSource;
    float phaseRate;
    float oscillationPhase;
    float amplitudeRate;
    float oscillationRate;
};

void UpdateGrassWindFromSpeed(S_GRASS_WIND* wind, float squaredSpeed, const Vector4& direction, float dt);
void ResetGrassWind(S_GRASS_WIND* wind);

} // namespace fzgl
