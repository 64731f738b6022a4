#pragma once
// Vegetation swayed in the vertex stage: a trunk bend and a leaf flutter, each with its
// own period, driven by a wind vector. The per-material inputs are the shader's own
// constants; the wind, the global phase and the curves are a wave set, one constant set
// shared by reference among the shaders that hold it as an extra set. The shadow-map
// form never makes one: it needs its owner to have placed it.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShadowMapShader.h"
#include "engine/shader/WriteDepthShader.h"

#include <cstdint>

namespace fzgl {

// Own constants (both forms), in order.
enum E_WAVING_CONSTANT : std::uint32_t {
    kWaTatt, kWaLatt, kWaUV, kWaMrg, kWaWNum, kWaTrnk, kWaLeaf, kWaTex, kWavingConstantCount
};
// Wave-set constants, in order.
enum E_WAVE_SET_CONSTANT : std::uint32_t { kWaWind, kWaPhs, kAnimF, kOsciF, kWaMask, kWaCycle };
constexpr std::uint32_t kWaveSetStorageBytes = 528;
constexpr std::uint32_t kWaveSetTimerOffset = 512;

const CShaderConstantTable& WavingConstantTable();
// The depth forms' table: the waving constants, then "atest" (index 8).
const CShaderConstantTable& WavingDepthConstantTable();
const CShaderConstantTable& WaveSetTable();

// A wave set at rest (no wind, phase 0, cycle 1, the curves bound to its storage),
// holding the caller's one reference; null when the allocation fails.
CShaderConstantSet* CreateWaveSet(IMemoryAllocator* allocator);
// The curve storage (512 bytes: "animF" then "osciF") and the timer copy behind it.
std::uint8_t* WaveSetStorage(CShaderConstantSet* wave);
S_FLOAT4 WaveSetTimer(const CShaderConstantSet* wave);
// Takes the engine timer and moves the global phase by the cycle length.
void UpdateWavePhase(CShaderConstantSet* wave, const S_FLOAT4& timer);
// The phase of a period at the wave set's timer copy (the period itself when tiny).
float WavePeriodPhase(const CShaderConstantSet* wave, float period);
// The vertex terms from the inputs that changed: mode 0 the trunk only, 1 the leaves
// only, any other both; the wind always.
void UpdateWavingConstants(CShaderConstantSet* own, CShaderConstantSet* wave, std::uint32_t first, std::uint32_t mode);
// Solves y[i] + (s - 1) y[(i + 1) mod 60] = s x[i], s = a b / 60, in place; false (x
// unchanged) when the cycle has no unique solution (a b = 0 or 120).
bool SolveCyclicRecurrence(float x[60], float a, float b);

class CWavingAnimationShader : public CShader {
public:
    ~CWavingAnimationShader() override;
    bool Setup() override;
    void Apply() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    // Parameter word 0: 0 trunk, 1 leaves, else both.
    std::uint32_t GetWavingMode();
    float GetWaveCycle() const;
    CShaderConstantSet* m_waveSet = nullptr;
};

// The depth forms keep the cut-out in word 2 (words 0 and 1 are the waving mode and
// switch) and the alpha reference behind the waving constants.
template <>
struct S_WRITE_DEPTH_LAYOUT<CWavingAnimationShader> {
    static constexpr std::uint32_t kCutoutWord = 2;
    static constexpr std::uint32_t kAlphaReference = kWavingConstantCount;
};

class CWavingAnimationDepthShader : public CWriteDepthShaderTemplate<CWavingAnimationShader> {
public:
    ~CWavingAnimationDepthShader() override = default;
};

class CWavingAnimationShadowMapShader : public CShadowMapShader {
public:
    ~CWavingAnimationShadowMapShader() override;
    bool Setup() override;
    void Apply() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    // Parameter word 2.
    std::uint32_t GetWavingMode();
    CShaderConstantSet* m_waveSet = nullptr;
};

} // namespace fzgl
