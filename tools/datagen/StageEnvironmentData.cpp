/*
 * Builds two environment packages as bytes in memory: the common one, with sky, sea and
 * environment textures, and a stage's grass, with a cell layout and a blade atlas. Packages nest,
 * so the sky and sea are packed first and then added whole to the common package. The grass starts
 * as a plain source structure filled from seeded noise and the terrain's heights, which a separate
 * writer turns into a binary layout. Only the common package is handed to a sink here; the grass
 * package is returned to the caller. Nothing keeps state between calls, and the grass noise
 * depends only on cell and seed.
 */
#include "tools/datagen/StageEnvironmentData.h"

#include "engine/environment/SkyPrograms.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"
#include "tools/datagen/OceanData.h"
#include "tools/datagen/SkyData.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/datagen/StarCatalogue.h"
#include "tools/fixtures/G1tTextures.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace datagen {

namespace {

fixtures::Bytes SkyLibrary(std::uint32_t row, const std::string& name) {
    // With no sky vertex program compiled in (size 0), a stub description with one technique and
    // one pass takes its place, so the library still carries its name.
    const std::string description = fzgl::kSkyPlaneVertexProgramSize != 0
                                        ? SkyShaderDescription(row, name)
                                        : "library " + name + "\ntechnique 0 0 0 0 0 0 0 0 0 0 0 0\npass\n";
    shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(description, SkyProgram);
    // A failed build yields empty bytes rather than an error.
    return built.ok ? std::move(built.file) : fixtures::Bytes{};
}

// Writes the low byte first whatever the host's byte order. The buffer must already reach at + 4,
// since nothing here grows it.
void PutU32(fixtures::Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutF32(fixtures::Bytes& b, std::size_t at, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    PutU32(b, at, v);
}

// Relies on unsigned wrap-around, so the same cell and seed give the same value on every platform.
std::uint32_t GrassHash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth value noise in [0, 1) over cells of `scale` map cells.
float GrassNoise(float x, float y, float scale, std::uint32_t seed) {
    // Coordinates must not be negative, because the whole part is cast to unsigned. At x = 18 and
    // scale 12, fx is 1.5: lattice column 1, halfway to column 2.
    const float fx = x / scale, fy = y / scale;
    const auto ix = static_cast<std::uint32_t>(fx), iy = static_cast<std::uint32_t>(fy);
    const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    const auto value = [&](std::uint32_t a, std::uint32_t b) { return static_cast<float>(GrassHash(a, b, seed) & 0xFFFF) / 65536.0f; };
    // The smoothstep weights have zero slope at both ends, so patches join without creases along
    // lattice lines; halfway in stays 0.5.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float top = value(ix, iy) + (value(ix + 1, iy) - value(ix, iy)) * sx;
    const float bottom = value(ix, iy + 1) + (value(ix + 1, iy + 1) - value(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

} // namespace

fixtures::Bytes BuildSkyPackage() {
    fixtures::Bytes domes;
    for (std::uint32_t i = 0; i < 4; ++i) {
        fixtures::Bytes dome = SkyLibrary(kSkyPlaneRow, "SkyDome" + std::to_string(i));
        domes.insert(domes.end(), dome.begin(), dome.end());
        // Pads with zeros to the next multiple of 16, so the following dome starts aligned: 100
        // bytes become 112.
        domes.resize((domes.size() + 15u) & ~std::size_t{15});
    }
    fixtures::PackedContainerWriter package(0);
    package.Add(BuildCloudTextures());
    package.Add(BuildStarCatalogue());
    package.Add(BuildSkyTextures());
    package.Add(std::move(domes));
    package.Add(SkyLibrary(kCloudPlaneRow, "CloudPlane"));
    package.Add(SkyLibrary(kStarRow, "StarField"));
    package.Add(SkyLibrary(kCloudHeightRow, "CloudNoise"));
    package.Add(SkyLibrary(kCloudHeightRow, "CloudHeight"));
    return package.Build();
}

fixtures::Bytes BuildCommonEnvironmentPackage() {
    fixtures::PackedContainerWriter sea(0);
    sea.Add(BuildOceanNormalMaps());
    sea.Add(BuildOceanSurfaceTexture());
    fixtures::PackedContainerWriter package(0);
    package.Add(BuildSkyPackage());
    package.Add(sea.Build());
    // The environment texture: the sky's own pictures, which serve as the reflection
    // for what samples the environment.
    package.Add(BuildSkyTextures());
    return package.Build();
}

fixtures::Bytes WriteGrassLayout(const GrassLayoutSource& s) {
    const std::size_t header = 144;
    // The buffer is sized once, since the Put helpers write in place. The default grass takes 144
    // + 3 * 32 + 4 * 16 + 4 * 16 + 65,536 = 65,904 bytes.
    const std::size_t size = header + 32 * s.variations.size() + 16 * s.types.size() + 16 * s.placements.size() +
                             s.cells.size();
    // Header bytes with no write below, such as 0 to 7 and 104 to 107, stay zero from this fill.
    fixtures::Bytes b(size, 0);
    PutU32(b, 8, s.extentX);
    PutU32(b, 12, s.extentZ);
    PutU32(b, 16, s.far);
    PutU32(b, 20, s.columns);
    PutU32(b, 24, s.rows);
    PutU32(b, 28, s.drawWord);
    PutF32(b, 96, s.value96);
    PutF32(b, 100, s.value100);
    PutF32(b, 108, s.weight108);
    PutF32(b, 112, s.weight112);
    PutF32(b, 116, s.farBegin);
    PutF32(b, 120, s.farEnd);
    PutF32(b, 124, s.farWidth);
    PutU32(b, 128, s.farHeight);
    PutU32(b, 132, static_cast<std::uint32_t>(s.variations.size()));
    PutU32(b, 136, static_cast<std::uint32_t>(s.types.size()));
    PutU32(b, 140, static_cast<std::uint32_t>(s.placements.size()));
    // The tables follow the header in the order variations, types, placements, cells. Each step of
    // at must match the record size counted above, or the later tables shift.
    std::size_t at = header;
    for (const GrassVariation& v : s.variations) {
        const float f[8] = {v.widthBase, v.widthRange, v.heightBase, v.heightRange, v.density, v.edgeWidth, v.edgeHeight, 0};
        for (int i = 0; i < 8; ++i) PutF32(b, at + 4 * i, f[i]);
        at += 32;
    }
    for (const GrassType& t : s.types) {
        PutF32(b, at, t.atlasRows);
        PutF32(b, at + 4, t.atlasColumns);
        PutU32(b, at + 8, t.placementCount);
        PutU32(b, at + 12, t.firstPlacement);
        at += 16;
    }
    for (const GrassPlacement& p : s.placements) {
        PutF32(b, at, p.atlasRow);
        PutF32(b, at + 4, p.atlasColumn);
        PutU32(b, at + 8, static_cast<std::uint32_t>(p.variation));
        // Three words are written but the record is 16 bytes; the fourth stays zero.
        at += 16;
    }
    std::memcpy(b.data() + at, s.cells.data(), s.cells.size());
    return b;
}

fixtures::Bytes BuildGrassAtlas() {
    constexpr std::uint32_t log2W = 6, log2H = 5, w = 1u << log2W, h = 1u << log2H;
    fixtures::Bytes rgba(std::size_t{w} * h * 4);
    const std::uint8_t greens[4][3] = {{86, 150, 48}, {150, 168, 66}, {48, 110, 52}, {176, 160, 90}};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Four tiles of 16 texels, one for each colour in greens; a wider atlas needs more
            // colours, or the index runs past the table.
            const std::uint32_t cell = x / 16;
            const float across = (static_cast<float>(x % 16) + 0.5f) / 16.0f - 0.5f;
            // The blade widens down the tile. Rows 0 and 1 come out wholly clear, row 2 keeps the
            // two middle texels and row 31 all 16.
            const float half = 0.5f * (static_cast<float>(y) + 1.0f) / static_cast<float>(h);
            const float shade = 0.75f + 0.25f * static_cast<float>(y) / static_cast<float>(h);
            std::uint8_t* t = &rgba[(std::size_t{y} * w + x) * 4];
            // Clear texels get the blade's colour too, so filtering across its edge does not blend
            // in black.
            for (int c = 0; c < 3; ++c) t[c] = static_cast<std::uint8_t>(greens[cell][c] * shade);
            t[3] = std::fabs(across) < half ? 255 : 0;
        }
    fixtures::G1tTexture texture = fixtures::G1tPlainTexture(0, log2W, log2H, 1);
    texture.pixels = fixtures::G1tChainFromRgba(rgba, log2W, log2H, 1, 0);
    fixtures::G1tFile file;
    file.textures = {texture};
    return fixtures::WriteG1t(file);
}

GrassLayoutSource DefaultStageGrass(std::int32_t stage, const StageTerrainHeights* ground) {
    GrassLayoutSource s;
    // 256 x 256 cells of 250 units over the 64,000-unit field.
    s.columns = s.rows = 256;
    s.variations = {{5.0f, 3.0f, 24.0f, 12.0f, 90.0f, 1.0f, 1.0f},
                    {7.0f, 3.0f, 42.0f, 20.0f, 60.0f, 1.0f, 1.0f},
                    {8.0f, 4.0f, 28.0f, 12.0f, 40.0f, 1.0f, 1.0f}};
    s.placements = {{0, 0, 0}, {0, 2, 1}, {0, 3, 2}, {0, 1, 0}};
    // Type 0 is bare; 1 short bright grass, 2 tall dark grass, 3 yellowish tufts among it.
    s.types = {{1, 4, 0, 0}, {1, 4, 1, 0}, {1, 4, 1, 1}, {1, 4, 2, 2}};
    // Every cell starts as type 0, so each continue below leaves its cell bare.
    s.cells.assign(std::size_t{s.rows} * s.columns, 0);
    const auto seed = static_cast<std::uint32_t>(stage) + 17u;
    for (std::uint32_t r = 0; r < s.rows; ++r)
        for (std::uint32_t c = 0; c < s.columns; ++c) {
            // Stage 0's shore (from x 52,000 down to the sea and under it) stays bare sand.
            if (stage == 0 && c >= 208) continue;
            // Nor where the cell dips under the water (the default stages' sea lies at 0):
            // a basin's floor and the foot of its banks.
            if (ground != nullptr && ground->side == s.columns && ground->side == s.rows) {
                // Heights sit on cell corners, so a row holds one more than the cells: with side
                // 256, cell (r 1, c 2) has corners 259, 260, 516 and 517. Without ground, or with
                // a grid of another size, the water test is skipped.
                const std::size_t row = ground->side + 1, at = std::size_t{r} * row + c;
                const float low = std::min({ground->heights[at], ground->heights[at + 1], ground->heights[at + row],
                                            ground->heights[at + row + 1]});
                if (low < 0.0f) continue;
            }
            const float n = GrassNoise(static_cast<float>(c), static_cast<float>(r), 12.0f, seed);
            // A finer noise with its own seed, so the tufts do not follow the outlines of the
            // larger patches.
            const float m = GrassNoise(static_cast<float>(c), static_cast<float>(r), 5.0f, seed + 7u);
            std::uint8_t value = n < 0.22f ? 0 : (n < 0.62f ? 1 : 2);
            // Tufts replace only cells that already grow grass: n 0.5 with m 0.8 gives 3, but n
            // 0.1 with m 0.8 stays 0.
            if (value != 0 && m > 0.72f) value = 3;
            s.cells[std::size_t{r} * s.columns + c] = value;
        }
    return s;
}

fixtures::Bytes BuildStageGrassPackage(std::int32_t stage, const StageTerrainHeights* ground) {
    fixtures::PackedContainerWriter package(0);
    package.Add(WriteGrassLayout(DefaultStageGrass(stage, ground)));
    package.Add(BuildGrassAtlas());
    return package.Build();
}

bool WriteCommonEnvironmentPackage(EntrySink& sink) {
    return sink.PutRaw(Writer::SkyData, kCommonEnvironmentFileId, BuildCommonEnvironmentPackage());
}

} // namespace datagen
