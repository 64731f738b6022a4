#pragma once
// Procedural noise drawn into the current render target with one full-screen quad: four
// value-noise layers whose sampling ranges follow the target's size, over a 256-entry
// permutation texture built from a seed by a fixed generator. Stage code makes noise
// textures with it: BeginNoise, GenerateNoise, EndNoise.
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;
class CDX11VertexDeclaration;
class CDX11VertexStream;

struct NoiseParameters {
    std::int32_t octaves[4];
    float persistence[4];
    float rangeU[4];
    float rangeV[4];
    float noiseScale[4];
    float offset[4];
};

// One layer's values for all four.
struct NoiseParametersCompact {
    std::int32_t octaves;
    float persistence;
    float rangeU;
    float rangeV;
    float noiseScale;
    alignas(16) float offset[4];
};

// The permutation of 0-255 a seed gives: swaps driven by s = s x 69069 + 1.
void BuildNoisePermutation(std::uint32_t seed, std::uint8_t out[256]);
// 1 / 2^(octaves - 1), the shift taken mod 32 as the generator's shifter does.
float NoiseOctaveStep(std::int32_t octaves);

class CNoiseShader : public CShader {
public:
    enum : std::uint32_t { kRangeU, kRangeV, kOffset, kOctave, kPersistence, kScale };

    ~CNoiseShader() override;
    // "vSamplingRangeU", "vSamplingRangeV" (vertex), "vSamplingOffset", "nOctave" (int[4]),
    // "vPersistence", "vNoiseScale" (pixel).
    static const CShaderConstantTable& ConstantTable();

    bool Setup() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    bool BeginNoise();
    void GenerateNoise(const NoiseParametersCompact& params);
    void GenerateNoiseLayers(const NoiseParameters& params);
    void EndNoise();
    // Builds the texture for m_builtSeed: false when it cannot be made or written.
    bool BuildPermutationTexture();
    void SetSeed(std::uint32_t seed) { m_requestedSeed = seed; }

    void SetNoiseWord1(bool on);
    void SetNoiseWord2(std::uint32_t v);
    void SetNoiseWord3(bool on);
    void SetNoiseWord4(std::uint32_t v);
    std::uint32_t GetNoiseWord0() const;
    std::uint32_t GetNoiseWord2() const;
    bool IsNoiseWord1Set() const;
    bool IsNoiseWord3Set() const;
    std::uint32_t GetNoiseWord4() const;

    CDX11VertexDeclaration* m_quadDeclaration = nullptr;
    CDX11VertexStream* m_quadVertices = nullptr;
    CDX11Texture* m_permutationTexture = nullptr;
    std::uint32_t m_builtSeed = 0;
    std::uint32_t m_requestedSeed = 1;
};

} // namespace fzgl
