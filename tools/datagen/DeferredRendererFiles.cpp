#include "tools/datagen/DeferredRendererFiles.h"

#include "tools/datagen/DataGenPrograms.h"
#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/G1tTextures.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <cstring>
#include <vector>

namespace datagen {

namespace {

constexpr std::uint32_t kLog2Pattern = 6;
constexpr std::uint32_t kPattern = 1u << kLog2Pattern;
constexpr std::uint32_t kLog2Volume = 5;

// A compiled program of the build; a build without the shader tools writes a program of
// no instructions instead, which the device refuses.
fixtures::Bytes Program(const char* name) {
    if (const S_EMBEDDED_FILE* program = FindDataGenProgram(name))
        return fixtures::Bytes(program->bytes, program->bytes + program->size);
    return fixtures::Bytes(16, 0);
}

fixtures::G1tTexture PlainTexture(const fixtures::Bytes& rgba) {
    fixtures::G1tTexture t = fixtures::G1tPlainTexture(0, kLog2Pattern, kLog2Pattern, 1);
    t.sampler = 0x00110111;
    t.pixels = fixtures::G1tChainFromRgba(rgba, kLog2Pattern, kLog2Pattern, 1, 0);
    return t;
}

// Frame f of the rain: thin streaks leaning a little, falling a quarter of the tile a frame
// over eight frames, so the loop closes on itself.
fixtures::Bytes RainFrame(std::uint32_t frame) {
    fixtures::Bytes rgba(kPattern * kPattern * 4u, 0);
    for (std::uint32_t y = 0; y < kPattern; ++y) {
        for (std::uint32_t x = 0; x < kPattern; ++x) {
            const std::uint32_t column = (x + (y >> 3)) & (kPattern - 1u);
            const std::uint32_t fall = (y + kPattern - frame * (kPattern / kRainPatternFrames)) & (kPattern - 1u);
            const bool streak = (column % 11u) == 0 && (fall + column * 5u) % 24u < 9u;
            std::uint8_t* texel = &rgba[(y * kPattern + x) * 4u];
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = streak ? 200 : 0;
        }
    }
    return rgba;
}

// Scar 0: dark red strokes on the skin's colour; scar 1: where they lie, as a mask.
fixtures::Bytes ScarTexture(bool mask) {
    fixtures::Bytes rgba(kPattern * kPattern * 4u, 0);
    for (std::uint32_t y = 0; y < kPattern; ++y) {
        for (std::uint32_t x = 0; x < kPattern; ++x) {
            const std::int32_t d = static_cast<std::int32_t>(x) - static_cast<std::int32_t>((y * 3u) / 4u + 8u);
            const bool stroke = (d >= 0 && d < 3) || ((x + 2u * y) % 40u < 2u && y > 16u && y < 48u);
            std::uint8_t* texel = &rgba[(y * kPattern + x) * 4u];
            if (mask) {
                texel[0] = texel[1] = texel[2] = stroke ? 255 : 0;
            } else {
                texel[0] = stroke ? 120 : 200;
                texel[1] = stroke ? 30 : 160;
                texel[2] = stroke ? 30 : 140;
            }
            texel[3] = 255;
        }
    }
    return rgba;
}

std::uint32_t FloatWord(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// The stage-less irradiance volume: a sky-lit gradient, brighter upwards, as RGBA cells.
// Chunk 7 holds its data: the cell count along an edge and the volume count (the eight
// bytes before the data), then one ambient colour of four floats.
fixtures::G1tTexture IrradianceVolume() {
    fixtures::G1tTexture t = fixtures::G1tPlainTexture(0, kLog2Volume, kLog2Volume, 1);
    t.kind = 2;
    t.log2Depth = kLog2Volume;
    const std::uint32_t edge = kIrradianceVolumeEdge;
    fixtures::Bytes cells(edge * edge * edge * 4u);
    for (std::uint32_t z = 0; z < edge; ++z) {
        for (std::uint32_t y = 0; y < edge; ++y) {
            for (std::uint32_t x = 0; x < edge; ++x) {
                std::uint8_t* cell = &cells[((z * edge + y) * edge + x) * 4u];
                cell[0] = static_cast<std::uint8_t>(40 + y * 2);
                cell[1] = static_cast<std::uint8_t>(44 + y * 2);
                cell[2] = static_cast<std::uint8_t>(56 + y * 3);
                cell[3] = 255;
            }
        }
    }
    t.pixels = std::move(cells);
    fixtures::G1tChunk chunk;
    chunk.id = kIrradianceChunkId;
    chunk.payload = {edge, 1, FloatWord(0.20f), FloatWord(0.22f), FloatWord(0.28f), FloatWord(1.0f)};
    t.chunks.push_back(std::move(chunk));
    t.extended = true;
    return t;
}

fixtures::Bytes G1t(std::vector<fixtures::G1tTexture> textures) {
    fixtures::G1tFile file;
    file.textures = std::move(textures);
    return fixtures::WriteG1t(file);
}

} // namespace

bool WriteDeferredRendererFiles(EntrySink& sink) {
    std::vector<fixtures::G1tTexture> frames;
    for (std::uint32_t f = 0; f < kRainPatternFrames; ++f) frames.push_back(PlainTexture(RainFrame(f)));
    // Items 1, 3 and 4 are not the renderer's: they carry the clear too, so every item is
    // a program.
    fixtures::PackedContainerWriter compute(0);
    compute.Add(Program("DeferredLightAssign.cs.cso")).Add(Program("DeferredBufferClear.cs.cso"));
    compute.Add(Program("DeferredDecalAssign.cs.cso")).Add(Program("DeferredBufferClear.cs.cso"));
    compute.Add(Program("DeferredBufferClear.cs.cso")).Add(Program("DeferredBufferClear.cs.cso"));
    fixtures::PackedContainerWriter scars(0);
    scars.Add(G1t({PlainTexture(ScarTexture(false))})).Add(G1t({PlainTexture(ScarTexture(true))}));
    return sink.PutRaw(Writer::DeferredRenderer, kOcclusionCompositeFileId, Program("DeferredOcclusionComposite.ps.cso")) &&
           sink.PutRaw(Writer::DeferredRenderer, kRainPatternFileId, G1t(std::move(frames))) &&
           sink.PutRaw(Writer::DeferredRenderer, kDeferredComputeFileId, compute.Build()) &&
           sink.PutRaw(Writer::DeferredRenderer, kPointLightCopyFileId, Program("DeferredPointLightCopy.cs.cso")) &&
           sink.PutRaw(Writer::DeferredRenderer, kDecalCopyFileId, Program("DeferredDecalCopy.cs.cso")) &&
           sink.PutRaw(Writer::DeferredRenderer, kScarTextureFileId, scars.Build()) &&
           sink.PutRaw(Writer::DeferredRenderer, kIrradianceVolumeFileId, G1t({IrradianceVolume()}));
}

} // namespace datagen
