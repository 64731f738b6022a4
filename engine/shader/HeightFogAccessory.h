#pragma once
// Height fog: up to three engine-wide layers of distance and height fog (colour,
// parameters, type, fluctuation waves) copied into the constants of every shader with a
// "HeightFog" record; "LayerNum" fixes how many layers a shader takes.
#include "engine/math/MathTypes.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

constexpr std::uint32_t kHeightFogLayers = 3;
constexpr std::uint32_t kHeightFogWaves = 4;
constexpr std::uint32_t kHeightFogFluctuationFloats = 20;

struct S_HEIGHT_FOG_WAVE {
    float a, b, phaseA, frequencyA, d, phaseB, frequencyB;
};

// The engine-wide fog state, disabled with fog type -1 and speed scale 1 at load.
struct S_HEIGHT_FOG_STATE {
    std::uint8_t enabled[kHeightFogLayers] = {};
    Vector4 colour[kHeightFogLayers] = {};
    Vector4 parameters[kHeightFogLayers] = {};
    std::int32_t type[kHeightFogLayers] = {-1, -1, -1};
    float speedScale[kHeightFogLayers] = {1, 1, 1};
    S_HEIGHT_FOG_WAVE waves[kHeightFogLayers][kHeightFogWaves] = {};
    Vector4 lastTimer = {};
};

class CHeightFogAccessory : public CShaderAccessory {
public:
    static void SetHeightFogLayer(std::int32_t layer, const Vector4& colour, float nearDistance, float farDistance,
                                  bool heightOn, float bottom, float top);
    static void SetHeightFog(const Vector4& colour, float nearDistance, float farDistance, bool heightOn, float bottom,
                             float top) {
        SetHeightFogLayer(0, colour, nearDistance, farDistance, heightOn, bottom, top);
    }
    static void SetHeightFogType(std::int32_t type, std::int32_t layer);
    static void SetHeightFogFluctuationScale(std::int32_t layer, float scale);
    static void SetHeightFogFluctuation(std::int32_t layer, std::int32_t wave, float a, float b, float frequencyA,
                                        float d, float frequencyB);
    // Recomputes the wave phases when "vTimer" changed since the last time.
    static void UpdateHeightFogPhases(CShader* shader);
    // The layer's 20 fluctuation values: (a, b, phase A, d, phase B) of waves 0 to 3.
    static void FluctuationValues(std::uint32_t layer, float out[kHeightFogFluctuationFloats]);
    static const S_HEIGHT_FOG_STATE& State();
    // Tests only: the state as at load (the game never calls it).
    static void ResetStateForTest();

    std::uint8_t m_fluctuation = 0;
    S_ACCESSORY_CONSTANTS m_constants;
};

template <std::uint32_t N>
class CHeightFogAccessoryImplement final : public CHeightFogAccessory {
public:
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override;

    Vector4 m_colourBlock[N] = {};
    Vector4 m_parameterBlock[N] = {};
    float m_fluctuationBlock[kHeightFogFluctuationFloats * N] = {};
};
using CHeightFogAccessory1Implement = CHeightFogAccessoryImplement<1>;
using CHeightFogAccessory2Implement = CHeightFogAccessoryImplement<2>;
using CHeightFogAccessory3Implement = CHeightFogAccessoryImplement<3>;

class CHeightFogAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CHeightFogAccessoryCreator() : CShaderAccessoryCreator("HeightFog") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 4; }
    std::uint32_t GetAccessorySize(const std::uint8_t* record) override;
    // Refused for a "LayerNum" below 1; above 3 counts as 3.
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

void RegisterHeightFogCreator();

} // namespace fzgl
