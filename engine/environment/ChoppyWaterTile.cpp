/*
 * Sizes and lays out the wave tile's memory block, takes the wave parameters and fills the
 * Gaussian numbers. The block needs GetRequiredSize bytes with the tile at its start; resolutions,
 * lod count and worker count must be set before LayOutBlock, which repeats the same sizes in a
 * fixed order to place the arrays. The wave setters and RegenerateRandomNumbers then raise
 * m_spectrumDirty flags, since the initial spectrum depends on what they changed. An array added
 * to one of the two layout functions must be added to the other.
 */
#include "engine/environment/ChoppyWaterTile.h"

#include "engine/core/System.h"
#include "engine/environment/WaveSimulationWorker.h"

#include <cmath>

namespace fzgl {

namespace {

// One spare for the program: RegenerateRandomNumbers never runs on two tiles at once.
float g_waterGaussianSpare = 0.0f;
bool g_waterHasGaussianSpare = false;

// Rounds up to a multiple of 16: 17 becomes 32, while 32 stays 32.
std::uint64_t AlignWaterBlock(std::uint64_t offset) { return (offset + 15u) & ~std::uint64_t{15u}; }

} // namespace

CChoppyWaterTileCommon::CChoppyWaterTileCommon() {
    CDX11System* system = GetSystem();
    m_randomState = system ? static_cast<std::uint32_t>(system->GetTimerCount()) : 0u;
}

std::uint64_t CChoppyWaterTileCommon::GetRequiredSize(std::uint64_t objectSize, std::uint32_t n, std::uint32_t m,
                                                      std::uint32_t lodCount, std::uint32_t workerCount) {
    const std::uint64_t cells = std::uint64_t{n} * m;
    const std::uint64_t vertices = std::uint64_t{n + 3} * (m + 3);
    const std::uint64_t d = lodCount;
    std::uint64_t size = AlignWaterBlock(objectSize);
    // Together the float arrays take 64 * cells bytes, a multiple of 16, so the vertices after
    // them stay aligned even when a single array's size is not such a multiple.
    size += 16 * cells * 4;                      // four initial-spectrum, ten work, two Gaussian arrays
    size += 2 * vertices * sizeof(S_WATER_VERTEX);
    size += AlignWaterBlock(d * d * d * sizeof(S_PATCH_RANGE));
    size += std::uint64_t{workerCount} * sizeof(WaveSimulationWorker);
    size += AlignWaterBlock(std::uint64_t{m / 2} * 8) + AlignWaterBlock(std::uint64_t{n / 2} * 8);
    return size;
}

// Only pointers are set: the arrays keep their contents and no worker is constructed here.
void CChoppyWaterTileCommon::LayOutBlock(std::uint64_t objectSize) {
    const std::uint64_t cells = std::uint64_t{m_nResolutionX} * m_nResolutionZ;
    unsigned char* cursor = reinterpret_cast<unsigned char*>(this) + AlignWaterBlock(objectSize);
    auto takeFloats = [&cursor, cells]() {
        float* out = reinterpret_cast<float*>(cursor);
        cursor += cells * 4;
        return out;
    };
    m_height0Real = takeFloats();
    m_height0Imag = takeFloats();
    m_heightNegReal = takeFloats();
    m_heightNegImag = takeFloats();
    for (int f = 0; f < 5; ++f) {
        m_fieldReal[f] = takeFloats();
        m_fieldImag[f] = takeFloats();
    }
    m_gaussianReal = takeFloats();
    m_gaussianImag = takeFloats();
    for (S_WATER_VERTEX*& image : m_vertices) {
        image = reinterpret_cast<S_WATER_VERTEX*>(cursor);
        cursor += std::uint64_t{GetVertexCount()} * sizeof(S_WATER_VERTEX);
    }
    const std::uint64_t d = m_lodCount;
    m_rangeTable = reinterpret_cast<S_PATCH_RANGE*>(cursor);
    cursor += AlignWaterBlock(d * d * d * sizeof(S_PATCH_RANGE));
    m_workers = reinterpret_cast<WaveSimulationWorker*>(cursor);
    cursor += std::uint64_t{m_workerCount} * sizeof(WaveSimulationWorker);
    // Cosines fill the first half of the table and sines the second: M = 64 gives 32 of each, 256
    // bytes.
    m_twiddleCosZ = reinterpret_cast<float*>(cursor);
    m_twiddleSinZ = m_twiddleCosZ + m_nResolutionZ / 2;
    cursor += AlignWaterBlock(std::uint64_t{m_nResolutionZ / 2} * 8);
    m_twiddleCosX = reinterpret_cast<float*>(cursor);
    m_twiddleSinX = m_twiddleCosX + m_nResolutionX / 2;
}

void CChoppyWaterTileCommon::SetGravity(float gravity) {
    m_fGravity = gravity;
    m_spectrumDirty[m_currentBuffer ^ 1u] = 1;
}

void CChoppyWaterTileCommon::SetSmallWavesSupressLength(float length) {
    m_fSmallWavesSupressLength = length;
    m_spectrumDirty[m_currentBuffer ^ 1u] = 1;
}

void CChoppyWaterTileCommon::SetDirectionalDependence(float exponent) {
    m_fDirectionalDependence = exponent;
    m_spectrumDirty[m_currentBuffer ^ 1u] = 1;
}

void CChoppyWaterTileCommon::SetWind(const Vector4& wind) {
    m_vWind = wind;
    m_spectrumDirty[m_currentBuffer ^ 1u] = 1;
}

void CChoppyWaterTileCommon::SetWaveAmplitude(float amplitude) {
    m_waveAmplitude = amplitude;
    // The sizes are read now, so they must be set first. Sizes 10 and 30 give s = 20, and
    // amplitude 800 then gives (800 / 400)^2 = 4.
    const float s = (m_fSizeX + m_fSizeZ) / 2.0f;
    if (s == 0.0f) {
        m_fPhillipsConst = 0.0f;
    } else {
        const float root = amplitude / (s * s);
        m_fPhillipsConst = root * root;
    }
    m_spectrumDirty[m_currentBuffer ^ 1u] = 1;
}

// Polar method: a random point inside the unit circle yields two Gaussian numbers, one returned
// and one kept for the next call.
float CChoppyWaterTileCommon::NextGaussian() {
    if (g_waterHasGaussianSpare) {
        g_waterHasGaussianSpare = false;
        return g_waterGaussianSpare;
    }
    float u = 0.0f, v = 0.0f, s = 0.0f;
    do {
        m_randomState = m_randomState * 69069u + 1u;
        // The upper 16 bits map to -1 .. 1. As 65535 is odd, no value lands on 0, so s stays above
        // 0 and the logarithm and division below are finite.
        u = static_cast<float>(m_randomState >> 16) / 65535.0f * 2.0f - 1.0f;
        m_randomState = m_randomState * 69069u + 1u;
        v = static_cast<float>(m_randomState >> 16) / 65535.0f * 2.0f - 1.0f;
        s = u * u + v * v;
    } while (s >= 1.0f);
    const float f = std::sqrt(-2.0f * std::log(s) / s);
    g_waterGaussianSpare = v * f;
    g_waterHasGaussianSpare = true;
    return u * f;
}

// Draws an even count of numbers, so a spare that was empty before is empty again afterwards.
void CChoppyWaterTileCommon::RegenerateRandomNumbers() {
    const std::uint32_t cells = m_nResolutionX * m_nResolutionZ;
    for (std::uint32_t index = 0; index < cells; ++index) {
        m_gaussianReal[index] = NextGaussian();
        m_gaussianImag[index] = NextGaussian();
    }
    m_spectrumDirty[0] = 1;
    m_spectrumDirty[1] = 1;
}

} // namespace fzgl
