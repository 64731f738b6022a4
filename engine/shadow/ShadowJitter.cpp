/*
 * Fills a volume texture with precomputed disc samples and gives it to a shadow mapper.
 * CreateShadowJitterVolume makes and locks the texture, has FillShadowJitterTexels write the
 * bytes, and then passes the volume to SetShadowJitterVolume, which swaps the references. The
 * generator is local to the fill, so the order of its draws fixes the contents: a draw added or
 * moved changes the texels after it.
 */
#include "engine/shadow/ShadowJitter.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/SceneInputs.h"

namespace fzgl {

namespace {

constexpr float kJitterTwoPi = 6.283185f;

float JitterUnit(ShadowJitterRandom& random) { return static_cast<float>(random.Next()) * 2.0f / 32767.0f - 1.0f; }

// A sample coordinate in 0..1 as a byte. The jittered radius can pass 1 (and the inner
// rings' squared radius fall below 0), so both are clamped before they reach the byte.
std::uint8_t JitterByte(float unit) {
    return static_cast<std::uint8_t>(std::clamp((unit + 1.0f) * 0.5f, 0.0f, 1.0f) * 255.0f);
}

// The square root spreads samples evenly by area, not by radius. v runs from 0.0625 to 0.9375 and
// j / 8 from -0.125 to 0.125, so the sum can reach -0.0625, where the root would be NaN without
// the max.
float JitterRadius(float v, float j) { return std::sqrt(std::max(v + j / 8.0f, 0.0f)); }

}  // namespace

void FillShadowJitterTexels(std::uint8_t* out, std::uint32_t rowPitch, std::uint32_t depthPitch) {
    ShadowJitterRandom random;
    for (std::uint32_t x = 0; x < kJitterVolumeEdge; ++x) {
        for (std::uint32_t y = 0; y < kJitterVolumeEdge; ++y) {
            const float r = (static_cast<float>(random.Next()) / 32767.0f - 1.0f) * 2.0f * 3.1415925f;
            for (std::uint32_t z = 0; z < kJitterVolumeEdge; ++z) {
                // The low two bits of z pick a pair of angular sectors, the rest a ring, outermost
                // first: z = 0 gives c = 0, q = 7, v = 0.9375 and sector centres at 22.5 and 67.5
                // degrees before jitter and rotation.
                const float c = static_cast<float>(z & 3u), q = static_cast<float>(7u - (z >> 2));
                const float v = (q + 0.5f) / 8.0f;
                const float j1 = JitterUnit(random), j2 = JitterUnit(random);
                const float j3 = JitterUnit(random), j4 = JitterUnit(random);
                const float a = ((2.0f * c + 0.5f) / 8.0f + j1 / 8.0f) * kJitterTwoPi + r;
                const float b = ((2.0f * c + 1.5f) / 8.0f + j3 / 8.0f) * kJitterTwoPi + r;
                const float ra = JitterRadius(v, j2), rb = JitterRadius(v, j4);
                std::uint8_t* t = out + z * depthPitch + y * rowPitch + x * 4;
                t[0] = JitterByte(std::cos(a) * ra);
                t[1] = JitterByte(std::sin(a) * ra);
                t[2] = JitterByte(std::cos(b) * rb);
                t[3] = JitterByte(std::sin(b) * rb);
            }
        }
    }
}

void SetShadowJitterVolume(CShadowMapper* mapper, CDX11VolumeTexture* volume) {
    // The new reference is taken first, so setting the volume already held cannot free it midway.
    if (volume) AddRefLocked(volume);
    if (mapper->m_jitterVolume) ReleaseRefLocked(mapper->m_jitterVolume);
    mapper->m_jitterVolume = volume;
    mapper->m_jitter = volume ? &volume->m_binding : nullptr;
}

bool CreateShadowJitterVolume(CShadowMapper* mapper, CDX11GraphicsDevice* device) {
    if (mapper->m_jitterVolume) return true;
    if (!device) return false;
    CDX11VolumeTexture* volume = device->CreateVolumeTexture(kJitterVolumeEdge, kJitterVolumeEdge, kJitterVolumeEdge, 1, 1);
    if (!volume) return false;
    std::uint32_t pitches[2] = {};
    void* texels = nullptr;
    volume->LockBox(pitches, &texels, 0, 0, 0, 0, 1);
    if (!texels) {
        ReleaseRefLocked(volume);
        return false;
    }
    FillShadowJitterTexels(static_cast<std::uint8_t*>(texels), pitches[0], pitches[1]);
    volume->UnlockBox(0);
    volume->m_binding.m_samplerWord &= ~(0xFFFull | (0x7FFull << 16));
    SetShadowJitterVolume(mapper, volume);
    ReleaseRefLocked(volume);  // the mapper's reference is the one kept
    return true;
}

}  // namespace fzgl
