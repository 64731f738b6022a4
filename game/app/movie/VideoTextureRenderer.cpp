/*
 * Receives decoded 24-bit pictures from the movie graph and writes them into a 32-bit texture for
 * drawing. The graph offers a format to CheckMediaType, SetMediaType then makes a texture of the
 * right size, and DoRenderSample converts each picture into it. Texture, sizes and row pitch
 * change together under the filter's lock, which drawing takes as well. A sample that arrives
 * before a format has been set is refused.
 */
#include "game/app/movie/VideoTextureRenderer.h"

#include "engine/core/CriticalSection.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"

#include <atomic>
#include <cstring>

namespace {

// Read when a media type is set, so a change affects the next texture and not one that already
// exists.
std::atomic<bool> g_texturePow2Restricted{false};

std::int64_t MovieRaiseToPow2(std::int64_t value) {
    // Starts at 2, so 1 is raised to 2 as well; 720 becomes 1024, and 1024 stays as it is.
    std::int64_t p = 2;
    while (p < value) p *= 2;
    return p;
}

// Replay reads the texture through the words recorded with it: what was recorded is
// replayed before the texture goes.
void MovieReleaseTexture(fzgl::CDX11Texture*& texture) {
    if (!texture) return;
    if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance())
        device->WaitFence(device->InsertFence());
    fzgl::ReleaseRefLocked(texture);
    texture = nullptr;
}

} // namespace

void SetTexturePow2Restricted(bool restricted) { g_texturePow2Restricted.store(restricted); }
bool IsTexturePow2Restricted() { return g_texturePow2Restricted.load(); }

void MovieTextureSize(std::int64_t width, std::int64_t height, bool pow2, std::int64_t* texWidth,
                      std::int64_t* texHeight) {
    *texWidth = pow2 ? MovieRaiseToPow2(width) : width;
    *texHeight = pow2 ? MovieRaiseToPow2(height) : height;
}

// Rows keep their order, so a picture stored bottom row first stays that way. Each side has its
// own pitch because rows may be padded; the destination needs at least four bytes for each pixel
// of the width.
void ConvertBgrRowsToTexture(const std::uint8_t* source, std::int64_t sourcePitch, std::uint8_t* destination,
                             std::int64_t destinationPitch, std::int64_t width, std::int64_t height) {
    for (std::int64_t r = 0; r < height; ++r) {
        const std::uint8_t* s = source + r * sourcePitch;
        std::uint8_t* d = destination + r * destinationPitch;
        auto pixel = [](const std::uint8_t* p) {
            // Blue, green and red bytes 10, 20, 30 (hex) become FF302010, with alpha always full.
            return 0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | std::uint32_t{p[0]};
        };
        std::int64_t x = 0;
        // Four pixels are three little-endian words: B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3.
        for (; x + 4 <= width; x += 4) {
            std::uint32_t w[3];
            // Copied with memcpy because a row of three-byte pixels need not start on a four-byte
            // boundary.
            std::memcpy(w, s + x * 3, sizeof w);
            // Each word's top byte holds a neighbour's blue after the shift, and or-ing in the
            // full alpha covers it: in the first, B1 disappears under FF, and the second fetches
            // it again with w[0] >> 24.
            const std::uint32_t quad[4] = {0xFF000000u | w[0], 0xFF000000u | w[0] >> 24 | w[1] << 8,
                                           0xFF000000u | w[1] >> 16 | w[2] << 16, 0xFF000000u | w[2] >> 8};
            std::memcpy(d + x * 4, quad, sizeof quad);
        }
        // The last one to three pixels go singly, since a block of four would read and write past
        // the row: a width of 854 leaves 2.
        for (; x < width; ++x) {
            const std::uint32_t one = pixel(s + x * 3);
            std::memcpy(d + x * 4, &one, sizeof one);
        }
    }
}

CVideoTextureRenderer::CVideoTextureRenderer(plat::MovieResult* result) {
    m_lock.Initialize();
    if (result) *result = plat::kMovieOk;
}

CVideoTextureRenderer::~CVideoTextureRenderer() { MovieReleaseTexture(m_texture); }

plat::MovieResult CVideoTextureRenderer::CheckMediaType(const plat::MovieMediaType* type) {
    if (!type) return plat::kMovieNullPointer;
    if (type->formatType != plat::MovieFormatType::VideoInfo) return plat::kMovieInvalidArgument;
    // Only 24-bit video is accepted, as the conversion reads exactly three bytes per pixel.
    if (type->major != plat::MovieMajorType::Video || type->subtype != plat::MovieSubtype::Rgb24)
        return plat::kMovieFail;
    return plat::kMovieOk;
}

plat::MovieResult CVideoTextureRenderer::SetMediaType(const plat::MovieMediaType* type) {
    if (!type) return plat::kMovieNullPointer;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device) return plat::kMovieFail;
    const std::int64_t width = type->video.width;
    // Widened before the sign is dropped, so that even the lowest 32-bit height can be negated
    // without overflow.
    const std::int64_t height = type->video.height < 0 ? -std::int64_t{type->video.height} : type->video.height;
    // A size the texture cannot hold would let every later frame write past it.
    if (width <= 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide) return plat::kMovieFail;
    std::int64_t texWidth = 0, texHeight = 0;
    MovieTextureSize(width, height, IsTexturePow2Restricted(), &texWidth, &texHeight);
    // A sampled texture the CPU writes (one level, format 1); the device makes no
    // unordered-access texture that the CPU may write.
    fzgl::CDX11Texture* texture = device->CreateShaderTexture(
        static_cast<std::uint32_t>(texWidth), static_cast<std::uint32_t>(texHeight), 1, 1, 1);
    if (!texture) return plat::kMovieFail;
    // The new texture already exists at this point, so a failure above leaves the old one and its
    // sizes in use. The lock keeps DoRenderSample from pairing one texture with the other's sizes.
    plat::Lock guard(m_lock);
    MovieReleaseTexture(m_texture);
    m_texture = texture;
    m_videoWidth = width;
    m_videoHeight = height;
    m_pitch = plat::MovieRgb24Pitch(width);
    return plat::kMovieOk;
}

plat::MovieResult CVideoTextureRenderer::DoRenderSample(const plat::MovieSample* sample) {
    if (!sample) return plat::kMovieNullPointer;
    plat::Lock guard(m_lock);
    if (!m_texture) return plat::kMovieUnexpected;
    // A sample shorter than the rows it should hold is skipped, never read past.
    if (!sample->data || sample->length < m_videoHeight * m_pitch) return plat::kMovieFail;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    fzgl::CDX11CriticalSection* deviceLock = device ? device->m_lock : nullptr;
    // The filter's lock is taken first and the device's second; code that needs both has to keep
    // this order or the two threads can block each other. The device stays locked until the
    // texture is unlocked.
    if (deviceLock) deviceLock->m_section.Enter();
    plat::MovieResult result = plat::kMovieOk;
    void* bits = nullptr;
    const std::uint32_t lockedPitch = m_texture->LockRect(&bits, 0, 3);
    // A failed lock has nothing to unlock, so this branch leaves UnlockRect out.
    if (lockedPitch == 0 || !bits) {
        result = plat::kMovieFail;
    } else {
        // Rows narrower than four bytes per pixel would make the conversion run over into the next
        // row and past the last: 1280 pixels need 5120 bytes. The texture is still unlocked below.
        if (lockedPitch < m_videoWidth * 4)
            result = plat::kMovieFail;
        else
            ConvertBgrRowsToTexture(sample->data, m_pitch, static_cast<std::uint8_t*>(bits), lockedPitch, m_videoWidth,
                                    m_videoHeight);
        m_texture->UnlockRect(0);
    }
    if (deviceLock) deviceLock->m_section.Leave();
    return result;
}
