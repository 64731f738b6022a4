/*
 * Turns a stage's text description into its terrain package. The source is parsed into a field and
 * an ordered list of shapes, and FeatureHeight evaluates that list at a point; the mesh, the
 * collision heightfield, the blend map and the grass heights all come from that function, so they
 * agree. The two builders read the source separately and must lay out the same grid.
 * WriteStageTerrains joins the results with flat textures and shader libraries, one package per
 * default stage, and stops at the first failure.
 */
#include "tools/datagen/StageTerrains.h"

#include "tools/collision/HeightFieldWriter.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"
#include "tools/datagen/SourceFile.h"
#include "engine/environment/TerrainPrograms.h"
#include "tools/datagen/StageAreas.h"
#include "tools/datagen/StageEnvironmentData.h"
#include "tools/fixtures/G1tTextures.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/TerrainWriter.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>
#include <cstdlib>

namespace datagen {

namespace {

constexpr float kTerrainPi = 3.14159265f;
// Texture edges as powers of two: the blend map is 64 x 64 texels, a layer texture 32 x 32.
constexpr std::uint32_t kBlendMapLog2 = 6;
constexpr std::uint32_t kLayerLog2 = 5;

// The square field: its edge length, starting height, quadtree levels and cells along a patch. The
// layer pairs are defaults that stay in force for a layer the source does not mention.
struct STerrainField {
    float size = 0, base = 0;
    std::uint32_t levels = 0, cells = 0;
    float layers[3][2] = {{4, 1}, {3, 1}, {5, 1}};
};

// One shape of the source. What v holds depends on kind, in the order of the source line; the
// longest shapes fill six slots and the rest stay zero.
struct STerrainFeature {
    std::string kind;
    float v[7] = {};
};

// A cosine falloff: 1 at the centre, 0.5 at half the radius and 0 from the radius outwards.
// Without the min the cosine would rise again beyond the radius.
float Bump(float d, float r) {
    const float t = std::min(d / r, 1.0f);
    return 0.5f * (1.0f + std::cos(kTerrainPi * t));
}

// Eased step from 0 at e0 to 1 at e1, flat outside them. The edges may be given in falling order,
// which callers use to fade out: Smooth(160, 40, 100) is 0.5 and anything at or below 40 gives 1.
// They must differ, as their difference is the divisor.
float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Distance from a point to the segment {x0, z0, x1, z1}. Clamping the projection to the segment
// gives a valley rounded ends, and a segment of no length counts as its first point.
float SegmentDistance(float px, float pz, const float* v) {
    const float dx = v[2] - v[0], dz = v[3] - v[1];
    const float l2 = dx * dx + dz * dz;
    const float t = l2 > 0 ? std::clamp(((px - v[0]) * dx + (pz - v[1]) * dz) / l2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - (v[0] + t * dx), pz - (v[1] + t * dz));
}

// Shapes apply in source order, and the order matters: hills and valleys add to the height so far,
// while plateaus, basins and shores pull it towards a level of their own. With a base of 100, a 50
// high hill followed by a plateau at 80 ends at 80 in the middle; the plateau first and then the
// hill gives 130.
float FeatureHeight(const STerrainField& f, const std::vector<STerrainFeature>& features, float x, float z) {
    float h = f.base;
    for (const STerrainFeature& s : features) {
        const float* v = s.v;
        if (s.kind == "hill") {
            h += v[3] * Bump(std::hypot(x - v[0], z - v[1]), v[2]);
        } else if (s.kind == "valley") {
            h -= v[5] * Bump(SegmentDistance(x, z, v), v[4]);
        } else if (s.kind == "plateau") {
            // v is {x, z, radius, height, bank}. For radius 100 and bank 50, t is 1 up to 100, 0.5
            // at 125 and 0 from 150.
            const float t = Smooth(v[2] + v[4], v[2], std::hypot(x - v[0], z - v[1]));
            h = h * (1.0f - t) + v[3] * t;
        } else if (s.kind == "basin") {
            // Sunk to the floor inside the rectangle, rising back over the bank outside it.
            const float dx = std::max({v[0] - x, x - v[2], 0.0f}), dz = std::max({v[1] - z, z - v[3], 0.0f});
            // Both distances are 0 inside the rectangle, so t is 1 there; outside, corners are
            // rounded because the two are combined as a length.
            const float t = Smooth(v[5], 0.0f, std::hypot(dx, dz));
            h = h * (1.0f - t) + v[4] * t;
        } else if (s.kind == "shore") {
            // v is {side, width, depth}. Sides 0 and 1 are the low and high x edges, 2 and the
            // rest the low and high z edges. At the edge itself the ground lies at minus the
            // depth, whatever the earlier shapes gave.
            const int side = int(v[0]);
            const float edge = side == 0 ? x : side == 1 ? f.size - x : side == 2 ? z : f.size - z;
            const float t = Smooth(0.0f, v[1], edge);
            h = h * t - v[2] * (1.0f - t);
        }
    }
    return h;
}

// A repeatable integer hash, relying on unsigned wraparound. The shifts bring high bits down into
// the low byte, which is the part the texture painters use.
std::uint32_t TerrainHash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A tileable layer texture: the colour with fine and coarse speckles.
fixtures::Bytes LayerRgba(const std::uint8_t colour[3], std::uint32_t seed) {
    const std::uint32_t n = 1u << kLayerLog2;
    fixtures::Bytes rgba(std::size_t(n) * n * 4);
    for (std::uint32_t y = 0; y < n; ++y) {
        for (std::uint32_t x = 0; x < n; ++x) {
            const float fine = float(TerrainHash(x, y, seed) & 255u) / 255.0f;
            // Dividing by 4 gives each 4 x 4 block of texels one value; the shifted seed keeps
            // this pattern apart from the fine one. Together they scale the colour by 0.8 to 1.2.
            const float coarse = float(TerrainHash(x / 4, y / 4, seed + 7) & 255u) / 255.0f;
            const float k = 0.8f + 0.25f * fine + 0.15f * coarse;
            for (int c = 0; c < 3; ++c)
                rgba[(std::size_t(y) * n + x) * 4 + c] = std::uint8_t(std::clamp(colour[c] * k, 0.0f, 255.0f));
            rgba[(std::size_t(y) * n + x) * 4 + 3] = 255;
        }
    }
    return rgba;
}

// A small near-flat texture of the colour.
constexpr std::uint32_t kSmallLog2 = 3;
fixtures::Bytes SmallRgba(const std::uint8_t colour[3], std::uint32_t seed) {
    const std::uint32_t n = 1u << kSmallLog2;
    fixtures::Bytes rgba(std::size_t(n) * n * 4);
    for (std::uint32_t i = 0; i < n * n; ++i) {
        // The scale runs from 0.95 to 1.05, so white would reach 267 without the clamp.
        const float k = 0.95f + 0.1f * float(TerrainHash(i % n, i / n, seed) & 255u) / 255.0f;
        for (int c = 0; c < 3; ++c) rgba[std::size_t(i) * 4 + c] = std::uint8_t(std::clamp(colour[c] * k, 0.0f, 255.0f));
        rgba[std::size_t(i) * 4 + 3] = 255;
    }
    return rgba;
}

// The pixels must be a square of 2^log2 texels, four bytes each. The chain needs log2 + 1 levels
// to reach a single texel: 32, 16, 8, 4, 2, 1 for a log2 of 5.
fixtures::G1tTexture ChainTexture(const fixtures::Bytes& rgba, std::uint32_t log2) {
    fixtures::G1tTexture t = fixtures::G1tPlainTexture(0, log2, log2, log2 + 1);
    t.pixels = fixtures::G1tChainFromRgba(rgba, log2, log2, log2 + 1, 0);
    return t;
}

// Grass where nothing else is, rock on slopes, sand low by the water: red, green and blue
// weigh layers 0, 1 and 2.
fixtures::Bytes BlendMapRgba(const STerrainField& f, const std::vector<STerrainFeature>& features) {
    const std::uint32_t n = 1u << kBlendMapLog2;
    fixtures::Bytes rgba(std::size_t(n) * n * 4);
    // Half a texel each way from a texel's centre reaches just its borders, so the slope probes
    // stay on the field even in the outermost texels.
    const float step = f.size / float(n), probe = step * 0.5f;
    for (std::uint32_t y = 0; y < n; ++y) {
        for (std::uint32_t x = 0; x < n; ++x) {
            const float px = (float(x) + 0.5f) * step, pz = (float(y) + 0.5f) * step;
            const float h = FeatureHeight(f, features, px, pz);
            const float gx = FeatureHeight(f, features, px + probe, pz) - FeatureHeight(f, features, px - probe, pz);
            const float gz = FeatureHeight(f, features, px, pz + probe) - FeatureHeight(f, features, px, pz - probe);
            const float slope = std::hypot(gx, gz) / (2.0f * probe);
            const float sand = Smooth(160.0f, 40.0f, h);
            // Rock takes its share from what sand leaves, and grass gets the remainder, so the
            // weights add up to 1. At height 100 and slope 0.21, sand is 0.5, rock 0.25 and grass
            // 0.25, stored as 128, 64 and 64.
            const float rock = Smooth(0.12f, 0.3f, slope) * (1.0f - sand);
            const float grass = std::max(0.0f, 1.0f - sand - rock);
            std::uint8_t* t = &rgba[(std::size_t(y) * n + x) * 4];
            t[0] = std::uint8_t(grass * 255.0f + 0.5f);
            t[1] = std::uint8_t(rock * 255.0f + 0.5f);
            t[2] = std::uint8_t(sand * 255.0f + 0.5f);
            t[3] = 255;
        }
    }
    return rgba;
}

// Fills the outputs while it reads, so after a false return they may hold the lines before the bad
// one. Shapes are appended in line order, which FeatureHeight depends on. A repeated field or
// layer line replaces the earlier one.
bool ReadTerrainSource(const std::string& path, STerrainField* field, std::vector<STerrainFeature>* features,
                       std::string& error) {
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines, error)) return false;
    struct Kind {
        const char* name;
        std::size_t fields;
    };
    // Field counts leave out the record's name, hence the + 1 in the check below.
    constexpr Kind kKinds[] = {{"field", 4}, {"hill", 4}, {"valley", 6}, {"plateau", 5}, {"basin", 6}, {"shore", 3}, {"layer", 3}};
    bool sized = false;
    for (const SourceLine& line : lines) {
        const Kind* kind = nullptr;
        for (const Kind& k : kKinds)
            if (line.fields[0] == k.name) kind = &k;
        if (kind == nullptr || line.fields.size() != kind->fields + 1) {
            error = line.where + ": not a terrain record of its field count";
            return false;
        }
        float v[7] = {};
        for (std::size_t i = 0; i < kind->fields; ++i) {
            char* end = nullptr;
            v[i] = std::strtof(line.fields[i + 1].c_str(), &end);
            // The three tests catch text with no number, trailing characters such as "12m", and
            // infinities, NaN or values too large for a float.
            if (end == line.fields[i + 1].c_str() || *end != '\0' || !std::isfinite(v[i])) {
                error = line.where + ": field " + std::to_string(i + 1) + " is not a number";
                return false;
            }
        }
        const std::string name = kind->name;
        if (name == "field") {
            // The limits keep the grid to at most 16 * 2^7 = 2048 cells a side, which fits the
            // 16-bit side given to the heightfield. Levels and cells lose any fraction when
            // stored.
            if (v[0] <= 0 || v[1] < 2 || v[1] > 8 || v[2] < 2 || v[2] > 16 || int(v[2]) % 2 != 0) {
                error = line.where + ": a field of positive size, 2..8 levels and an even 2..16 cells a patch";
                return false;
            }
            field->size = v[0], field->levels = std::uint32_t(v[1]), field->cells = std::uint32_t(v[2]);
            field->base = v[3];
            sized = true;
        } else if (name == "layer") {
            if (v[0] < 0 || v[0] > 2) {
                error = line.where + ": layers are 0..2";
                return false;
            }
            field->layers[int(v[0])][0] = v[1], field->layers[int(v[0])][1] = v[2];
        } else if (name == "basin" && (v[2] <= v[0] || v[3] <= v[1] || v[5] <= 0)) {
            // FeatureHeight divides by the bank's width, so a bank of zero cannot be accepted.
            error = line.where + ": a basin runs from its first corner to a larger second and has a bank";
            return false;
        } else {
            STerrainFeature s;
            s.kind = name;
            std::copy(v, v + 7, s.v);
            features->push_back(s);
        }
    }
    if (!sized) error = path + " gives no field";
    return sized;
}

}  // namespace

// Writes *terrain only on success. The heights come first, because the collision field is made
// from them.
bool BuildStageTerrain(const std::string& sourceFolder, std::int32_t stage, fixtures::Bytes* terrain,
                       std::string& error) {
    STerrainField field;
    std::vector<STerrainFeature> features;
    const std::string path = sourceFolder + "/stages/terrain_" + std::to_string(stage) + ".txt";
    if (!ReadTerrainSource(path, &field, &features, error)) return false;

    fixtures::TerrainDesc d;
    d.levels = std::uint16_t(field.levels);
    d.cellsPerPatch = field.cells;
    // Each level below the root doubles the patches along a side: 4 levels give 8 leaves, and with
    // 8 cells a patch the field is 64 cells wide.
    const std::uint32_t leaves = 1u << (field.levels - 1);
    d.patchSize = field.size / float(leaves);
    const std::uint32_t side = field.cells * leaves;
    const float cell = field.size / float(side);
    // One more sample than cells in each direction, since both borders are sampled: 65 x 65 for 64
    // cells.
    d.heights.resize(std::size_t(side + 1) * (side + 1));
    for (std::uint32_t z = 0; z <= side; ++z)
        for (std::uint32_t x = 0; x <= side; ++x)
            d.heights[std::size_t(z) * (side + 1) + x] = FeatureHeight(field, features, float(x) * cell, float(z) * cell);
    d.lit = true;
    d.skirts = true;
    // The stage draws its terrain with the physically based terrain shader, which a
    // terrain takes only when its header says so.
    d.physicallyBased = true;
    d.layerCount = 3;
    d.itemKey = 0x1000;
    d.blendMap = true;
    d.distinctLayerTextures = true;
    for (int i = 0; i < 3; ++i) d.layerParams[i][0] = field.layers[i][0], d.layerParams[i][1] = field.layers[i][1];
    // Chunk vector A places the blend map over the field; B is the sun (from the south-west,
    // high) and the ambient share.
    const float place[4] = {1.0f / field.size, 1.0f / field.size, 0.0f, 0.0f};
    const float sun[4] = {-0.45f, 0.8f, -0.4f, 0.35f};
    std::copy(place, place + 4, d.chunkVectorA);
    std::copy(sun, sun + 4, d.chunkVectorB);

    const std::uint8_t grass[3] = {78, 128, 52}, rock[3] = {128, 122, 112}, sand[3] = {206, 186, 136};
    fixtures::G1tFile base;
    // The order must match the blend map's channels: grass is weighed by red, rock by green, sand
    // by blue.
    base.textures = {ChainTexture(LayerRgba(grass, 1), kLayerLog2), ChainTexture(LayerRgba(rock, 2), kLayerLog2),
                     ChainTexture(LayerRgba(sand, 3), kLayerLog2)};
    d.basePack = fixtures::WriteG1t(base);
    fixtures::G1tFile blend;
    blend.textures = {ChainTexture(BlendMapRgba(field, features), kBlendMapLog2)};
    d.blendMapPack = fixtures::WriteG1t(blend);
    // Uses the same samples as the mesh, so collision and drawing start from one grid.
    const auto layout = collisiontest::QuantiseHeightField(std::uint16_t(side), std::uint16_t(side), cell, d.heights,
                                                           collisiontest::HeightFieldSplits::None);
    d.heightField = collisiontest::WriteHeightFieldImage(layout);
    *terrain = fixtures::WriteTerrain(d);
    return true;
}

// The seed goes up with the position, so inserting a colour changes the speckle of those after it.
fixtures::Bytes FlatTextureFile(std::initializer_list<std::array<std::uint8_t, 3>> colours) {
    fixtures::G1tFile file;
    std::uint32_t seed = 11;
    for (const auto& c : colours) file.textures.push_back(ChainTexture(SmallRgba(c.data(), seed++), kSmallLog2));
    return fixtures::WriteG1t(file);
}

// Does not go through FlatTextureFile, which would seed the three by position as 11, 12 and 13.
fixtures::Bytes EnvMapTextureFile(const std::array<std::uint8_t, 3>& sky, const std::array<std::uint8_t, 3>& ground,
                                  const std::array<std::uint8_t, 3>& ambient) {
    // Each texture keeps the texel pattern it has always been painted with, whatever its
    // place in the file.
    fixtures::G1tFile file;
    file.textures.push_back(ChainTexture(SmallRgba(sky.data(), 11), kSmallLog2));
    file.textures.push_back(ChainTexture(SmallRgba(ground.data(), 13), kSmallLog2));
    file.textures.push_back(ChainTexture(SmallRgba(ambient.data(), 12), kSmallLog2));
    return fixtures::WriteG1t(file);
}

// Repeats the grid of BuildStageTerrain: the side, cell size and row order here must change
// together with those there, or the grass would be given other heights than the ground has. On
// failure *out is left untouched.
bool BuildStageTerrainHeights(const std::string& sourceFolder, std::int32_t stage, StageTerrainHeights* out,
                              std::string& error) {
    STerrainField field;
    std::vector<STerrainFeature> features;
    const std::string path = sourceFolder + "/stages/terrain_" + std::to_string(stage) + ".txt";
    if (!ReadTerrainSource(path, &field, &features, error)) return false;
    out->side = field.cells * (1u << (field.levels - 1));
    out->cell = field.size / float(out->side);
    out->heights.resize(std::size_t(out->side + 1) * (out->side + 1));
    for (std::uint32_t z = 0; z <= out->side; ++z)
        for (std::uint32_t x = 0; x <= out->side; ++x)
            out->heights[std::size_t(z) * (out->side + 1) + x] =
                FeatureHeight(field, features, float(x) * out->cell, float(z) * out->cell);
    return true;
}

// Packages are put into the sink as they are built, so those of earlier stages are already there
// when a later one fails.
bool WriteStageTerrains(const std::string& sourceFolder, EntrySink& sink) {
    for (const std::int32_t stage : kDefaultStages) {
        fixtures::Bytes terrain;
        StageTerrainHeights ground;
        std::string error;
        if (!BuildStageTerrain(sourceFolder, stage, &terrain, error) ||
            !BuildStageTerrainHeights(sourceFolder, stage, &ground, error))
            return sink.Fail(error);
        // Items: 0 and 4 the two base textures, 2 the environment map (the sky tone the
        // materials reflect, a ground tone, the ambient light they take by their normal:
        // the binds read the first and the third),
        // 3 the two-frame pattern, 5-7 the three terrain shaders (6 the G-buffer writer of
        // the plain pass), 8 the grass. The ambient image is light added to the scene's
        // ambient colour on every face, sun or not: a dim sky fill, or the stage's objects
        // wash out to white.
        const fixtures::Bytes shader = TerrainShaderLibraryFile();
        // The position in this array is the item number in the package, as the items are added in
        // order.
        const fixtures::Bytes items[kStageTerrainPackageItems] = {
            FlatTextureFile({{128, 128, 128}}),
            terrain,
            EnvMapTextureFile({150, 180, 220}, {90, 100, 80}, {40, 44, 52}),
            FlatTextureFile({{255, 255, 255}, {230, 230, 230}}),
            FlatTextureFile({{128, 128, 255}}),
            shader,
            TerrainGBufferShaderLibraryFile(),
            shader,
            BuildStageGrassPackage(stage, &ground),
        };
        fixtures::PackedContainerWriter package(0);
        for (const fixtures::Bytes& item : items) package.Add(item);
        // The entry follows the stage number, not its place in the list: stage 3 would be entry
        // 449.
        if (!sink.PutRaw(Writer::StageTerrains, kStageTerrainEntryBase + std::uint32_t(stage), package.Build()))
            return false;
    }
    return true;
}

namespace {

// Copies an embedded program; a size of zero gives an empty one.
fixtures::Bytes ProgramBytes(const std::uint8_t* bytes, std::size_t size) { return fixtures::Bytes(bytes, bytes + size); }

} // namespace

// The base pixel program comes before the blend one. Both are plain bytes, so the compiler would
// not notice a swap.
fixtures::Bytes TerrainShaderLibraryFile(const std::string& name) {
    return fixtures::WriteShaderLibrary(fixtures::TerrainShaderLibrary(
        ProgramBytes(fzgl::kTerrainVertexProgram, fzgl::kTerrainVertexProgramSize),
        ProgramBytes(fzgl::kTerrainBasePixelProgram, fzgl::kTerrainBasePixelProgramSize),
        ProgramBytes(fzgl::kTerrainBlendPixelProgram, fzgl::kTerrainBlendPixelProgramSize), name));
}

// Shares the vertex program with TerrainShaderLibraryFile; the two pixel programs and the fixed
// name differ.
fixtures::Bytes TerrainGBufferShaderLibraryFile() {
    return fixtures::WriteShaderLibrary(fixtures::TerrainShaderLibrary(
        ProgramBytes(fzgl::kTerrainVertexProgram, fzgl::kTerrainVertexProgramSize),
        ProgramBytes(fzgl::kTerrainBaseGBufferPixelProgram, fzgl::kTerrainBaseGBufferPixelProgramSize),
        ProgramBytes(fzgl::kTerrainBlendGBufferPixelProgram, fzgl::kTerrainBlendGBufferPixelProgramSize), "TerrainGBuffer"));
}

// The same arrangement for the cover terrain, with its own vertex program and no name passed.
fixtures::Bytes CoverTerrainShaderLibraryFile() {
    return fixtures::WriteShaderLibrary(fixtures::CoverTerrainShaderLibrary(
        ProgramBytes(fzgl::kCoverTerrainVertexProgram, fzgl::kCoverTerrainVertexProgramSize),
        ProgramBytes(fzgl::kCoverTerrainPixelProgram, fzgl::kCoverTerrainPixelProgramSize),
        ProgramBytes(fzgl::kCoverTerrainBlendPixelProgram, fzgl::kCoverTerrainBlendPixelProgramSize)));
}

}  // namespace datagen
