#pragma once
// The periodic patch of wind-driven waves that the ocean repeats over the sea: the wave
// parameters, the spectrum work arrays, two vertex images (one being written by the
// simulation, one complete and readable), their bounds, the Gaussian numbers that seed
// the spectrum, and the height queries the game asks for floating and wading things.
// Everything lives in one zero-filled block that the concrete tile lays out.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

// 16 bytes: displaced position, then the x and z slopes as half floats (x first).
struct S_WATER_VERTEX {
    float x, y, z;
    std::uint16_t slopeX, slopeZ;
};
static_assert(sizeof(S_WATER_VERTEX) == 16);

// Per vertex image: the maximum, then the minimum (w unused).
struct alignas(16) S_WATER_BOUNDS {
    Vector4 maximum;
    Vector4 minimum;
};

// Where one patch strip lies in the index memory.
struct S_PATCH_RANGE {
    std::uint32_t first;
    std::uint32_t count;
};

// Depth of the skirt ring below its edge, in world units whatever the scale.
inline constexpr float kWaterSkirtDepth = 10.0f;

class CChoppyWaterTileCommon : public CResource {
public:
    // Defaults, and the random state seeded from the timer.
    CChoppyWaterTileCommon();

    // Bytes of the block holding an object of objectSize followed by its arrays.
    static std::uint64_t GetRequiredSize(std::uint64_t objectSize, std::uint32_t n, std::uint32_t m,
                                         std::uint32_t lodCount, std::uint32_t workerCount);

    // Setters that change the initial spectrum mark the image not being computed, so a
    // running cycle never sees its flag change under it.
    void SetGravity(float gravity);
    void SetSmallWavesSupressLength(float length);
    void SetDirectionalDependence(float exponent);
    void SetWind(const Vector4& wind);
    // A = (a / s^2)^2 with s the mean patch size, 0 when s is 0.
    void SetWaveAmplitude(float amplitude);
    void SetChoppyFactor(float factor) { m_fChoppyFactor = factor; }

    // The stage seeds the sea from its battle data, so a battle always has the same sea.
    void SetRandomState(std::uint32_t state) { m_randomState = state; }
    // Row by row, for each cell the real part's number then the imaginary part's. New
    // numbers change the initial spectrum, so both images are marked for it.
    void RegenerateRandomNumbers();
    float NextGaussian();

    void SwapBuffers() { m_currentBuffer ^= 1u; }

    // Heights are relative to the water level; only x and z of the position are read,
    // only the complete image is read.
    void GetHeight(Vector4* position) const;
    void GetHeightAndNormal(Vector4* position, Vector4* normal) const;
    // The displaced surface (choppy displacement moves the grid points sideways): false,
    // outputs untouched, when the walk runs out of steps or the final cell misses the point.
    bool GetSurfaceHeight(Vector4* position) const;
    bool GetSurfaceHeightAndNormal(Vector4* position, Vector4* normal) const;

    const S_WATER_VERTEX* GetCompleteVertices() const { return m_vertices[m_currentBuffer ^ 1u]; }
    std::uint32_t GetVertexCount() const { return (m_nResolutionX + 3) * (m_nResolutionZ + 3); }

    // Lays the arrays out after the object, in the block's order.
    void LayOutBlock(std::uint64_t objectSize);

    std::uint32_t m_nResolutionX = 0;
    std::uint32_t m_nResolutionZ = 0;
    float m_fPhillipsConst = 0.0f;
    float m_fCycleTime = 0.0f;
    float m_fSizeX = 0.0f;
    float m_fSizeZ = 0.0f;
    Vector4 m_vWind{0.0f, 0.0f, 0.0f, 0.0f};
    float m_fGravity = 980.0f;
    float m_waveAmplitude = 0.0f;
    float m_fChoppyFactor = 0.0f;
    float m_fSmallWavesSupressLength = 0.0f;
    float m_fDirectionalDependence = 2.0f;

    // Work arrays, N x M floats each, in the block.
    float* m_height0Real = nullptr;
    float* m_height0Imag = nullptr;
    float* m_heightNegReal = nullptr;
    float* m_heightNegImag = nullptr;
    // Height, x slope, z slope, x displacement, z displacement: real then imaginary.
    float* m_fieldReal[5] = {};
    float* m_fieldImag[5] = {};
    float* m_gaussianReal = nullptr;
    float* m_gaussianImag = nullptr;
    S_WATER_VERTEX* m_vertices[2] = {};

    std::uint32_t m_currentBuffer = 0;
    std::uint32_t m_randomState = 0;
    S_WATER_BOUNDS m_bounds[2] = {};
    std::uint32_t m_lodCount = 1;
    std::uint32_t m_totalIndexCount = 0;
    S_PATCH_RANGE* m_rangeTable = nullptr;
    std::uint32_t m_vertexOutputMode = 0;
    std::uint8_t m_spectrumDirty[2] = {1, 1};
    float m_fTime = 0.0f;
    // cos and -sin of 2 pi k / n, k < n / 2, for n = M then n = N.
    float* m_twiddleCosZ = nullptr;
    float* m_twiddleSinZ = nullptr;
    float* m_twiddleCosX = nullptr;
    float* m_twiddleSinX = nullptr;
    struct WaveSimulationWorker* m_workers = nullptr;
    std::uint32_t m_workerCount = 1;
};

} // namespace fzgl
