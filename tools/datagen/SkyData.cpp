/*
 * Computes the sky's textures from hashed value noise and assembles its shader libraries from text
 * descriptions and the program bytes the engine headers declare. WriteSkyData drives this: for
 * each row SkyShaderDescription names the programs, SkyProgram hands over their bytes, and the
 * results go to the sink with the textures and the star catalogue. BuildSkyShaderFile and
 * CreateSkyShader work from the same row numbers, so the row enum and both switches must change
 * together. The noise depends on nothing but its arguments and fixed seeds, so a rebuild gives the
 * same texels.
 */
#include "tools/datagen/SkyData.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/environment/CloudHeightShader.h"
#include "engine/environment/CloudPlaneShader.h"
#include "engine/environment/SkyPlane.h"
#include "engine/environment/SkyPrograms.h"
#include "engine/environment/StarShader.h"
#include "engine/shader/ShaderFile.h"

#include "tools/datagen/EntrySink.h"
#include "tools/datagen/StarCatalogue.h"
#include "tools/fixtures/G1tTextures.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// Clamps first, so noise scaled below 0 or above 1 saturates instead of wrapping in the cast; the
// added half rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
std::uint8_t SkyByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A lattice value in [0, 1) that repeats every `period` cells: the texture tiles.
float LatticeValue(std::int32_t x, std::int32_t y, std::uint32_t period, std::uint32_t seed) {
    // Column `period` maps back to column 0, which closes the tile. A negative coordinate wraps
    // correctly through the unsigned cast when the period is a power of two, as all periods used
    // here are: -1 with period 8 gives 7.
    const std::uint32_t px = static_cast<std::uint32_t>(x) % period, py = static_cast<std::uint32_t>(y) % period;
    std::uint32_t h = px * 0x8DA6B343u ^ py * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // The top 24 bits fit a float exactly, so the quotient cannot round up to 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// Eases a fraction in 0..1 with zero slope at both ends, so neighbouring noise cells meet without
// a crease: 0.25 gives 0.0625 * 2.5 = 0.15625.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Smooth value noise of `period` cells over a `size`-texel square, tiling.
float TilingNoise(float u, float v, std::uint32_t period, std::uint32_t seed) {
    // Takes u and v in units of the tile. With period 4, u = 0.9 gives x = 3.6: the cell lies
    // between column 3 and column 4, which LatticeValue wraps to 0, and the blend is Smooth(0.6) =
    // 0.648.
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const auto ix = static_cast<std::int32_t>(std::floor(x)), iy = static_cast<std::int32_t>(std::floor(y));
    const float fx = Smooth(x - static_cast<float>(ix)), fy = Smooth(y - static_cast<float>(iy));
    const float a = LatticeValue(ix, iy, period, seed), b = LatticeValue(ix + 1, iy, period, seed);
    const float c = LatticeValue(ix, iy + 1, period, seed), d = LatticeValue(ix + 1, iy + 1, period, seed);
    return (a + (b - a) * fx) * (1.0f - fy) + (c + (d - c) * fx) * fy;
}

// Linear filters and mips; the address nibbles (u, v, w; 0 wraps, 1 clamps) as given.
fixtures::G1tTexture FullChain(const fixtures::Bytes& rgba, std::uint32_t log2Width, std::uint32_t log2Height,
                               std::uint32_t address) {
    // The longer side sets the level count, so the chain runs down to one texel: 256 x 16 needs 8
    // + 1 = 9 levels and 4 x 64 needs 7.
    fixtures::G1tTexture t =
        fixtures::G1tPlainTexture(0, log2Width, log2Height, std::max(log2Width, log2Height) + 1);
    // The lowest nibble is u: 0x110 wraps u and clamps v and w.
    t.sampler = 0x02110000u | address;
    t.pixels = fixtures::G1tChainFromRgba(rgba, log2Width, log2Height, t.mips, 0);
    return t;
}

fixtures::Bytes Program(const std::uint8_t* bytes, std::size_t size) { return fixtures::Bytes(bytes, bytes + size); }

} // namespace

void CloudTexel(std::uint8_t out[4], std::uint32_t x, std::uint32_t y, std::uint32_t log2Size, std::uint32_t seed) {
    // Samples at texel centres, half a texel in from each edge, so the last column and the first
    // are one step apart across the seam.
    const float size = static_cast<float>(1u << log2Size);
    const float u = (static_cast<float>(x) + 0.5f) / size, v = (static_cast<float>(y) + 0.5f) / size;
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Each channel its own size of cloud with a finer octave on top.
        const std::uint32_t period = 4u << k;
        // The weights add up to 1, which keeps n in the byte's range. Channel 0 mixes 4 and 8
        // cells a side, channel 3 mixes 32 and 64, so an image under 64 texels a side would have
        // less than one texel for each of the finest cells. The offsets k and 17 + k give all
        // eight noise layers different seeds.
        const float n = 0.7f * TilingNoise(u, v, period, seed + k) + 0.3f * TilingNoise(u, v, period * 2, seed + 17 + k);
        out[k] = SkyByte(n);
    }
}

// The names must match the vs= and ps= words of SkyShaderDescription letter for letter; an unknown
// name gives empty bytes. The name already tells the stage, so the second argument is not used.
fixtures::Bytes SkyProgram(const std::string& name, std::uint32_t) {
    using namespace fzgl;
    if (name == "SkyPlane.vs.hlsl") return Program(kSkyPlaneVertexProgram, kSkyPlaneVertexProgramSize);
    if (name == "SkyPlane.ps.hlsl") return Program(kSkyPlanePixelProgram, kSkyPlanePixelProgramSize);
    if (name == "CloudPlane.vs.hlsl") return Program(kCloudPlaneVertexProgram, kCloudPlaneVertexProgramSize);
    if (name == "CloudPlane.ps.hlsl") return Program(kCloudPlanePixelProgram, kCloudPlanePixelProgramSize);
    if (name == "CloudHeight.vs.hlsl") return Program(kCloudHeightVertexProgram, kCloudHeightVertexProgramSize);
    if (name == "CloudHeight.ps.hlsl") return Program(kCloudHeightPixelProgram, kCloudHeightPixelProgramSize);
    if (name == "Star.vs.hlsl") return Program(kStarVertexProgram, kStarVertexProgramSize);
    if (name == "Star.ps.hlsl") return Program(kStarPixelProgram, kStarPixelProgramSize);
    return {};
}

fzgl::CShaderFile* BuildSkyShaderFile(std::uint32_t row, fzgl::IMemoryAllocator* allocator) {
    const shaderlib::BuildResult built =
        shaderlib::BuildShaderLibrary(SkyShaderDescription(row, "SkyShader" + std::to_string(row)), SkyProgram);
    if (!built.ok) return nullptr;
    // The stream is given a pointer into built.file, so the build result has to outlive the
    // reading; both last until the return.
    fzgl::CByteArrayInputStream stream;
    stream.Attach(built.file.data(), 0, built.file.size());
    return fzgl::CShaderFile::CreateFromStream(&stream, allocator, allocator);
}

// args is taken by value, so setting its table here leaves the caller's copy as it was.
fzgl::CShader* CreateSkyShader(std::uint32_t row, fzgl::S_SHADER_FACTORY_ARGS args) {
    using namespace fzgl;
    switch (row) {
    case kSkyPlaneRow: args.table = &CSkyPlane::ConstantTable(); return CreateShaderFromFile<CSkyPlane>(args);
    case kCloudPlaneRow:
        args.table = &CCloudPlaneShader::ConstantTable();
        return CreateShaderFromFile<CCloudPlaneShader>(args);
    case kCloudHeightRow:
        args.table = &CCloudHeightShader::ConstantTable();
        return CreateShaderFromFile<CCloudHeightShader>(args);
    case kStarRow: args.table = &CStarShader::ConstantTable(); return CreateShaderFromFile<CStarShader>(args);
    default: return nullptr;
    }
}

std::string SkyShaderDescription(std::uint32_t row, const std::string& name) {
    const std::string head = "library " + name + "\ntechnique 0 0 0 0 0 0 0 0 0 0 0 0\n";
    switch (row) {
    case kSkyPlaneRow: {
        std::string d = head + "parameters 12\n";
        // Counts through the flag pairs with the first flag fastest: 0 0, 1 0, 0 1, 1 1, each
        // followed by the 8 samples. The parameters figure is four times the number of words in a
        // block line: 12 for these three, 16 for the cloud plane's four.
        for (std::uint32_t i = 0; i < 4; ++i)
            d += "block " + std::to_string(i & 1u) + " " + std::to_string(i >> 1) + " 8\n";
        // One pass for each block above, in the same number; all four use the same two programs
        // and differ by their block.
        for (std::uint32_t i = 0; i < 4; ++i) d += "pass vs=SkyPlane.vs.hlsl ps=SkyPlane.ps.hlsl\n";
        return d;
    }
    case kCloudPlaneRow:
        return head + "parameters 16\nblock 1 0 0 0\npass vs=CloudPlane.vs.hlsl ps=CloudPlane.ps.hlsl tex=tDensity:128:0\n";
    case kCloudHeightRow:
        // The sampler code comes from the engine's constant, so the library follows it if it
        // changes.
        return head + "pass vs=CloudHeight.vs.hlsl ps=CloudHeight.ps.hlsl tex=tCloud:" +
               std::to_string(fzgl::kCloudTextureSampler) + ":0\n";
    case kStarRow: return head + "pass vs=Star.vs.hlsl ps=Star.ps.hlsl\n";
    default: return {};
    }
}

fixtures::Bytes BuildSkyTextures() {
    // B: 256 x 16 by heading, faint bright streaks of haze at the horizon that wrap round.
    constexpr std::uint32_t kHeadingLog2 = 8, kHeadingRowsLog2 = 4;
    // Four bytes a texel: 4 << 12 = 16384 for 256 x 16.
    fixtures::Bytes heading(std::size_t{4} << (kHeadingLog2 + kHeadingRowsLog2));
    for (std::uint32_t y = 0; y < (1u << kHeadingRowsLog2); ++y) {
        for (std::uint32_t x = 0; x < (1u << kHeadingLog2); ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / 256.0f;
            // v is fixed, and both choices fall on a lattice row (0.25 * 8 = 2, 0.75 * 32 = 24),
            // so n varies with the heading alone and all 16 rows come out alike.
            const float n = 0.6f * TilingNoise(u, 0.25f, 8, 31) + 0.4f * TilingNoise(u, 0.75f, 32, 37);
            std::uint8_t* t = &heading[(std::size_t{y} * 256u + x) * 4u];
            t[0] = SkyByte(0.95f), t[1] = SkyByte(0.9f), t[2] = SkyByte(0.85f);
            // Noise up to 0.35 clamps to zero alpha, which leaves gaps between the streaks; 0.6
            // gives 0.375, stored as 96.
            t[3] = SkyByte((n - 0.35f) * 1.5f);
        }
    }
    // A: 4 x 64 by height (row 0 the zenith, the last row the horizon): a warm tint that
    // gathers towards the horizon.
    constexpr std::uint32_t kHeightColumnsLog2 = 2, kHeightLog2 = 6;
    fixtures::Bytes height(std::size_t{4} << (kHeightColumnsLog2 + kHeightLog2));
    for (std::uint32_t y = 0; y < (1u << kHeightLog2); ++y) {
        const float h = (static_cast<float>(y) + 0.5f) / 64.0f; // 0 zenith .. 1 horizon
        for (std::uint32_t x = 0; x < (1u << kHeightColumnsLog2); ++x) {
            std::uint8_t* t = &height[(std::size_t{y} * 4u + x) * 4u];
            t[0] = SkyByte(1.0f), t[1] = SkyByte(0.92f - 0.1f * h), t[2] = SkyByte(0.85f - 0.25f * h);
            // The cube holds the tint back until near the horizon: row 0 stores alpha 0, row 32
            // stores 20 and row 63 stores 149.
            t[3] = SkyByte(h * h * h * 0.6f);
        }
    }
    // List order is the texture index in the file: the heading detail must stay first and the
    // height tint second.
    fixtures::G1tFile file;
    // The heading wraps round the sky; the height clamps at zenith and horizon.
    file.textures = {FullChain(heading, kHeadingLog2, kHeadingRowsLog2, 0x110u),
                     FullChain(height, kHeightColumnsLog2, kHeightLog2, 0x111u)};
    return fixtures::WriteG1t(file);
}

fixtures::Bytes BuildCloudTextures() {
    fixtures::G1tFile file;
    for (std::uint32_t i = 0; i < kCloudTextureCount; ++i) {
        // The first image is 128 texels a side, the second 64; both carry the same cell counts per
        // side.
        const std::uint32_t log2Size = i == 0 ? 7u : 6u;
        const std::uint32_t size = 1u << log2Size;
        fixtures::Bytes rgba(std::size_t{size} * size * 4u);
        // The seeds are 101 and 108. CloudTexel adds 0..3 and 17..20 to them, so the two images
        // share no noise layer.
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x) CloudTexel(&rgba[(std::size_t{y} * size + x) * 4u], x, y, log2Size, 101 + 7 * i);
        file.textures.push_back(FullChain(rgba, log2Size, log2Size, 0x000u));
    }
    return fixtures::WriteG1t(file);
}

bool WriteSkyData(EntrySink& sink) {
    // A build without the shader tools carries libraries of one empty pass.
    const bool programs = fzgl::kSkyPlaneVertexProgramSize != 0;
    fixtures::PackedContainerWriter libraries(0);
    // Libraries are added in row order because the container is read by row.
    for (std::uint32_t row = 0; row < kSkyShaderCount; ++row) {
        const std::string name = "SkyShader" + std::to_string(row);
        const std::string description =
            programs ? SkyShaderDescription(row, name)
                     : "library " + name + "\ntechnique 0 0 0 0 0 0 0 0 0 0 0 0\npass\n";
        shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(description, SkyProgram);
        // Every library is built before the first PutRaw, so a failed build leaves none of the
        // sky's entries in the sink.
        if (!built.ok) return sink.Fail("shader library " + name + ": " + built.message);
        libraries.Add(std::move(built.file));
    }
    // The chain stops at the first entry the sink refuses; those before it have already been put.
    return sink.PutRaw(Writer::SkyData, kStarFileId, BuildStarCatalogue()) &&
           sink.PutRaw(Writer::SkyData, kSkyTextureFileId, BuildSkyTextures()) &&
           sink.PutRaw(Writer::SkyData, kCloudTextureFileId, BuildCloudTextures()) &&
           sink.PutRaw(Writer::SkyData, kSkyShaderFileId, libraries.Build());
}

} // namespace datagen
