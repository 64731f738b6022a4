#pragma once
// The movie graph's video renderer: every decoded frame (24-bit rows, bottom row
// first) is written into a CPU-writable texture of the graphics device, which the
// main thread draws. The filter's lock keeps the texture from being drawn while a
// frame is written; the device's lock is held while the texture is mapped, taken
// after the filter's.
#include "platform/Sync.h"
#include "platform/movie/MovieTypes.h"

#include <cstdint>

namespace fzgl {
class CDX11Texture;
}

// The device's answer to whether textures must have power-of-two sizes (never on
// this platform; tests set it).
void SetTexturePow2Restricted(bool restricted);
bool IsTexturePow2Restricted();

// Texture size for a video size: raised to powers of two (at least 2) when restricted.
void MovieTextureSize(std::int64_t width, std::int64_t height, bool pow2, std::int64_t* texWidth,
                      std::int64_t* texHeight);

// Rows of 3-byte pixels (blue, green, red) into rows of 0xFFRRGGBB words: four pixels
// at a time, then the rest one by one. Source row r goes to destination row r.
void ConvertBgrRowsToTexture(const std::uint8_t* source, std::int64_t sourcePitch, std::uint8_t* destination,
                             std::int64_t destinationPitch, std::int64_t width, std::int64_t height);

class CVideoTextureRenderer final : public plat::MovieVideoRendererBase {
public:
    // The largest side the device makes a texture of.
    static constexpr std::int64_t kMaxTextureSide = 16384;

    explicit CVideoTextureRenderer(plat::MovieResult* result);
    ~CVideoTextureRenderer() override;

    plat::MovieResult CheckMediaType(const plat::MovieMediaType* type) override;
    plat::MovieResult SetMediaType(const plat::MovieMediaType* type) override;
    plat::MovieResult DoRenderSample(const plat::MovieSample* sample) override;

    fzgl::CDX11Texture* GetTexture() const { return m_texture; }
    std::int64_t GetVideoWidth() const { return m_videoWidth; }
    std::int64_t GetVideoHeight() const { return m_videoHeight; }
    std::int64_t GetSourcePitch() const { return m_pitch; }
    plat::CriticalSection& GetLock() { return m_lock; }

private:
    fzgl::CDX11Texture* m_texture = nullptr;
    std::int64_t m_videoWidth = 0;
    std::int64_t m_videoHeight = 0;
    std::int64_t m_pitch = 0;
    plat::CriticalSection m_lock;
};
