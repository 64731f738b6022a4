#pragma once
// The soft-shadow jitter volume: 32 x 32 x 32 texels of two rotated disc samples each,
// one random rotation per texel column. Drawn from our own fixed generator, so the volume
// is the same on every run and machine.
#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CShadowMapper;
class CDX11VolumeTexture;

// A fixed linear congruential generator of 15-bit values (0..32767), seed 1.
struct ShadowJitterRandom {
    std::uint32_t state = 1;
    std::uint32_t Next() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFFu;
    }
};

inline constexpr std::uint32_t kJitterVolumeEdge = 32;
// The volume's texels, four bytes each, x outermost, then y, then z (the drawing order);
// texel (x, y, z) is written at out + z * depthPitch + y * rowPitch + x * 4.
void FillShadowJitterTexels(std::uint8_t* out, std::uint32_t rowPitch, std::uint32_t depthPitch);

// Creates the mapper's volume when it has none; false when it cannot be made or locked.
bool CreateShadowJitterVolume(CShadowMapper* mapper, CDX11GraphicsDevice* device);
// Takes a reference on the new volume and drops the old one.
void SetShadowJitterVolume(CShadowMapper* mapper, CDX11VolumeTexture* volume);

}  // namespace fzgl
