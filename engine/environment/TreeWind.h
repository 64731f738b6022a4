#pragma once
// The trees' share of a view's wind: a bend and a sway of the trunk and three layers of
// leaf shaking, each amplitude and frequency between a calm and a gust value by how far
// into its range the gust has risen, with the phases the tree shaders bend by and the
// leaf-card direction (towards where the camera looks).
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"

namespace fzgl {

class CGust;
class IMemoryAllocator;
struct S_CAMERA;
struct S_GUST_CYCLE;

// How strongly the gust blows for the trees: 0 when the peak range is too narrow to say.
float TreeGustIntensity(const CGust& gust);

// p0 .. p25, in this order.
struct S_TREE_WIND_PARAM {
    float scale = 1.0f;
    float boxOffset = 0.0f;
    float heightOffset = 0.0f;
    float shaderScale = 100.0f;
    float bendFactor = 1.0f;
    float bendCalm = 0.0f, bendGust = 0.0f;
    float swayCalm = 0.0f, swayGust = 0.0f;
    float swayFrequencyCalm = 0.0f, swayFrequencyGust = 0.0f;
    // Layers 1-3: factor, amplitude calm and gust, frequency calm and gust.
    struct Layer {
        float factor = 1.0f;
        float amplitudeCalm = 0.0f, amplitudeGust = 0.0f;
        float frequencyCalm = 0.0f, frequencyGust = 0.0f;
    } layers[3];
};
static_assert(sizeof(S_TREE_WIND_PARAM) == 26 * sizeof(float));

namespace tree {

class CWind : public CResource {
public:
    static CWind* Create(IMemoryAllocator* allocator);
    void Destroy() override;
    // Drops a reference; the last one destroys the object.
    void Release() {
        if (m_refCount && --m_refCount == 0) Destroy();
    }

    void SetParameters(const S_TREE_WIND_PARAM& parameters) { m_parameters = parameters; }
    // A null camera, or one whose target is its position, keeps the last leaf-card direction.
    void UpdateFromGust(const CGust& gust, const S_CAMERA* camera);
    void UpdateFromGustCycle(const S_GUST_CYCLE& cycle, const S_CAMERA* camera);
    void WrapPhases();
    void Reset();

    IMemoryAllocator* m_allocator = nullptr;
    S_TREE_WIND_PARAM m_parameters{};
    Vector4 m_direction{0, 0, 0, 0};
    float m_strength = 0.0f;
    // A fraction of a turn every output phase is shifted by.
    float m_phaseOffset = 0.0f;
    float m_outputPhases[4] = {};
    float m_phases[4] = {};
    // (bend, sway, layer-1 amplitude, 0) and (layer-2, layer-3 amplitude, 0, 0).
    Vector4 m_attribute1{0, 0, 0, 0};
    Vector4 m_attribute2{0, 0, 0, 0};
    Vector4 m_leafCardDirection{0, 0, 0, 0};

private:
    // The step shared by both sources: t the intensity, k the amplitude factor, `advance`
    // what a frequency times dt becomes.
    void Step(const Vector4& direction, float strength, float t, float k, float dt, const S_CAMERA* camera);
};

} // namespace tree

// The plain tree wind record, driven by a speed.
struct S_TREE_WIND {
    float scale;
    float boxOffset;
    float heightOffset;
    struct Layer {
        float factor;
        float frequency;
    } layers[4];
    Vector4 direction;
    float power;
    float phaseOffset;
    float outputPhases[4];
    float phases[4];
    Vector4 attribute1;
    Vector4 attribute2;
    Vector4 leafCardDirection;
};

// Scale, box offset, height offset, then factor and frequency of layers 0-3.
void SetTreeWindParameters(S_TREE_WIND* wind, const float values[11]);
void UpdateTreeWindFromSpeed(S_TREE_WIND* wind, float squaredSpeed, const Vector4& direction, float dt,
                             const S_CAMERA* camera);
void WrapTreeWindPhases(S_TREE_WIND* wind);
void ResetTreeWind(S_TREE_WIND* wind);

// Each phase loses 2 pi while above (1 - offset) 2 pi; output = phase + offset 2 pi.
void WrapTreePhases(float phases[4], float outputPhases[4], float offset);

} // namespace fzgl
