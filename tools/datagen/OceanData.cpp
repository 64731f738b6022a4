/*
 * Generates the sea's textures and its shader library from a handful of sine waves and the
 * built-in programs. OceanNormalTexel evaluates the waves at one texel and frame; the normal maps
 * store its result directly, and the surface texture turns its height into foam. WriteOceanData
 * packs both texture files into one entry and writes the library as another, while
 * BuildOceanShaderFile makes the library into a shader object in memory.
 */
#include "tools/datagen/OceanData.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/environment/WaterPrograms.h"
#include "engine/shader/ShaderFile.h"

#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/G1tTextures.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// Gives 64 x 64 texels and, with the extra level added in OceanTexture, seven mip levels down to 1
// x 1.
constexpr std::uint32_t kOceanLog2Size = 6;
constexpr float kTwoPi = 6.2831855f;

// Adding 0.5 rounds to the nearest byte, so a middle value of 0.5 is stored as 128.
std::uint8_t OceanByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Whole crest counts make opposite edges of the tile meet, and whole cycles make the last frame
// lead back into the first. A fraction in either would show as a seam or a jump.
struct Wave {
    float crestsX, crestsY; // whole numbers across the tile
    float cycles;           // whole numbers over the animation
    float amplitude;
};
constexpr Wave kWaves[] = {{3, 1, 1, 0.35f}, {-2, 3, 2, 0.25f}, {5, -4, 3, 0.15f}, {1, 7, 1, 0.1f}, {-9, 2, 4, 0.06f}};

fixtures::G1tTexture OceanTexture(const fixtures::Bytes& rgba) {
    fixtures::G1tTexture t = fixtures::G1tPlainTexture(0, kOceanLog2Size, kOceanLog2Size, kOceanLog2Size + 1);
    t.sampler = 0x02110000; // linear mips, wrapped: the sea tiles them
    t.pixels = fixtures::G1tChainFromRgba(rgba, kOceanLog2Size, kOceanLog2Size, t.mips, 0);
    return t;
}

} // namespace

void OceanNormalTexel(std::uint8_t out[4], std::uint32_t x, std::uint32_t y, std::uint32_t frame) {
    const float size = static_cast<float>(1u << kOceanLog2Size);
    const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
    // The remainder wraps the frame, so a frame equal to the count gives the same texel as frame
    // 0.
    const float t = static_cast<float>(frame % kOceanNormalFrames) / static_cast<float>(kOceanNormalFrames);
    float sx = 0.0f, sz = 0.0f, h = 0.0f;
    for (const Wave& w : kWaves) {
        const float phase = kTwoPi * (w.crestsX * u + w.crestsY * v - w.cycles * t);
        h += w.amplitude * std::sin(phase);
        // The slope along each axis, scaled so that the steepest sum stays within the byte.
        const float c = w.amplitude * std::cos(phase) * 0.12f;
        // At worst the x slopes add up to 2.94 * 0.12, about 0.35, and the amplitudes alone to
        // 0.91. Both stay below 1, so the bytes below are not clipped; larger or extra waves need
        // these sums checked again.
        sx += c * w.crestsX, sz += c * w.crestsY;
    }
    // Red and blue hold the two slopes and green the height, each centred on one half so that
    // negative values fit in a byte.
    out[0] = OceanByte(0.5f + 0.5f * sx);
    out[1] = OceanByte(0.5f + 0.5f * h);
    out[2] = OceanByte(0.5f + 0.5f * sz);
    out[3] = 255;
}

fixtures::Bytes BuildOceanNormalMaps() {
    const std::uint32_t size = 1u << kOceanLog2Size;
    fixtures::G1tFile file;
    for (std::uint32_t f = 0; f < kOceanNormalFrames; ++f) {
        fixtures::Bytes rgba(std::size_t{size} * size * 4u);
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x) OceanNormalTexel(&rgba[(std::size_t{y} * size + x) * 4u], x, y, f);
        file.textures.push_back(OceanTexture(rgba));
    }
    return fixtures::WriteG1t(file);
}

fixtures::Bytes BuildOceanSurfaceTexture() {
    // Pale streaks of foam over a sea-green ground, tiling: the crests of the same waves.
    const std::uint32_t size = 1u << kOceanLog2Size;
    fixtures::Bytes rgba(std::size_t{size} * size * 4u);
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            std::uint8_t n[4];
            // Frame 0 puts the foam on the crests of the first normal map.
            OceanNormalTexel(n, x, y, 0);
            // Foam starts at a height of 0.6 and would be full at 1.0. A green byte of 204 is 0.8,
            // which gives a crest of 0.5 and so an alpha near 128.
            const float crest = std::clamp((static_cast<float>(n[1]) / 255.0f - 0.6f) * 2.5f, 0.0f, 1.0f);
            std::uint8_t* t = &rgba[(std::size_t{y} * size + x) * 4u];
            t[0] = OceanByte(0.55f + 0.45f * crest), t[1] = OceanByte(0.75f + 0.25f * crest);
            t[2] = OceanByte(0.72f + 0.28f * crest), t[3] = OceanByte(crest);
        }
    }
    fixtures::G1tFile file;
    file.textures = {OceanTexture(rgba)};
    return fixtures::WriteG1t(file);
}

// Looks programs up by name for the library builder and needs only the name; an unknown one gives
// an empty result. The names must match those in the description's pass line.
fixtures::Bytes OceanProgram(const std::string& name, std::uint32_t) {
    using namespace fzgl;
    if (name == "OceanSurface.vs.hlsl")
        return fixtures::Bytes(kOceanSurfaceVertexProgram, kOceanSurfaceVertexProgram + kOceanSurfaceVertexProgramSize);
    if (name == "OceanSurface.ps.hlsl")
        return fixtures::Bytes(kOceanSurfacePixelProgram, kOceanSurfacePixelProgram + kOceanSurfacePixelProgramSize);
    return {};
}

std::string OceanShaderDescription(const std::string& name) {
    return "library " + name + "\ntechnique 0 0 0 0 0 0 0 0 0 0 0 0\npass vs=OceanSurface.vs.hlsl ps=OceanSurface.ps.hlsl\n";
}

fzgl::CShaderFile* BuildOceanShaderFile(fzgl::IMemoryAllocator* allocator) {
    const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(OceanShaderDescription("StatisticalOcean"), OceanProgram);
    // A failed build returns null, so the caller has to check; the builder's message is not passed
    // on.
    if (!built.ok) return nullptr;
    fzgl::CByteArrayInputStream stream;
    stream.Attach(built.file.data(), 0, built.file.size());
    return fzgl::CShaderFile::CreateFromStream(&stream, allocator, allocator);
}

bool WriteOceanData(EntrySink& sink) {
    const std::string name = "StatisticalOcean";
    // A build without the shader tools carries a library of one empty pass.
    const std::string description = fzgl::kOceanSurfaceVertexProgramSize != 0
                                        ? OceanShaderDescription(name)
                                        : "library " + name + "\ntechnique 0 0 0 0 0 0 0 0 0 0 0 0\npass\n";
    shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(description, OceanProgram);
    if (!built.ok) return sink.Fail("shader library " + name + ": " + built.message);
    // The order fixes the item numbers: the normal maps are item 0 and the surface texture item 1.
    fixtures::PackedContainerWriter textures(0);
    textures.Add(BuildOceanNormalMaps());
    textures.Add(BuildOceanSurfaceTexture());
    return sink.PutRaw(Writer::OceanData, kOceanShaderFileId, std::move(built.file)) &&
           sink.PutRaw(Writer::OceanData, kOceanTextureFileId, textures.Build());
}

} // namespace datagen
