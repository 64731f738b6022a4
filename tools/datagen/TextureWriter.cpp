/*
 * Builds two texture files in memory and hands each to the sink in a single PutRaw call, whose
 * result is passed back. One holds three atlas textures. The other holds one texture per overlay
 * pattern, with the shape carried by alpha alone.
 */
#include "tools/datagen/TextureWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/G1tTextures.h"

namespace datagen {

bool WriteTestTextures(EntrySink& sink) {
    fixtures::G1tFile file;
    file.textures = {fixtures::TestAtlasTexture(6, 6), fixtures::TestAtlasTexture(8, 6),
                     fixtures::TestAtlasTexture(0, 5)};
    return sink.PutRaw(Writer::Textures, kTestAtlasId, fixtures::WriteG1t(file));
}

std::uint8_t OverlayPatternAlpha(std::uint32_t pattern, std::uint32_t x, std::uint32_t y) {
    // Coordinates wrap at 64. The patterns repeat every 16 or 4 texels, which divides 64, so
    // opposite edges meet without a seam.
    x &= 63u;
    y &= 63u;
    bool on = false;
    switch (pattern) {
    case kOverlayStripes: on = ((x + y) & 15u) < 4u; break;
    case kOverlayChecks: on = (((x >> 3) ^ (y >> 3)) & 1u) != 0; break;
    case kOverlayDots: {
        const std::int32_t dx = static_cast<std::int32_t>(x & 15u) - 8, dy = static_cast<std::int32_t>(y & 15u) - 8;
        // A disc of radius 3 around (8, 8) of each 16 x 16 square: (11, 8) gives 9 and is on, (11,
        // 9) gives 10 and is off.
        on = dx * dx + dy * dy <= 9;
        break;
    }
    case kOverlayScanLines: on = (y & 3u) == 0; break;
    default: break;
    }
    return on ? 255 : 0;
}

bool WriteOverlayTextures(EntrySink& sink) {
    constexpr std::uint32_t kLog2Size = 6;
    fixtures::G1tFile file;
    for (std::uint32_t p = 0; p < kOverlayTextureCount; ++p) {
        fixtures::Bytes rgba(64u * 64u * 4u);
        for (std::uint32_t y = 0; y < 64; ++y) {
            for (std::uint32_t x = 0; x < 64; ++x) {
                std::uint8_t* texel = &rgba[(y * 64u + x) * 4u];
                // Clear texels are white too, so filtering across a pattern's edge brings in no
                // dark fringe.
                texel[0] = texel[1] = texel[2] = 255;
                texel[3] = OverlayPatternAlpha(p, x, y);
            }
        }
        fixtures::G1tTexture t = fixtures::G1tPlainTexture(0, kLog2Size, kLog2Size, kLog2Size + 1);
        t.sampler = 0x02110111; // linear mips
        t.pixels = fixtures::G1tChainFromRgba(rgba, kLog2Size, kLog2Size, t.mips, 0);
        file.textures.push_back(std::move(t));
    }
    return sink.PutRaw(Writer::Textures, kOverlayTextureFileId, fixtures::WriteG1t(file));
}

} // namespace datagen
