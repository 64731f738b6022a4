/*
 * Builds one archive entry from parsed decal records and four painted textures. WriteDecalFile is
 * the way in: ReadDecals turns the lines of the text source into DecalSpec records, TextureFile
 * wraps the pixels of DecalTexture, and both go to the sink together. Reading comes first, so a
 * bad line ends the work before a texture is painted or an entry put. The texture number 0..3 ties
 * the halves together: it picks the pattern, the place in the texture list and the weight slot of
 * a record.
 */
#include "tools/datagen/DecalFileData.h"

#include "tools/datagen/EntrySink.h"
#include "tools/datagen/SourceFile.h"
#include "tools/fixtures/DecalFileWriter.h"
#include "tools/fixtures/G1tTextures.h"
#include "tools/fixtures/G1tWriter.h"

#include <cmath>
#include <vector>

namespace datagen {

namespace {

constexpr std::uint32_t kLog2Size = 6;
constexpr std::uint32_t kSize = 1u << kLog2Size;
constexpr std::size_t kDecalFields = 11;

// Texture t over the unit square: 0 a dark scorch ring, 1 a red and gold crest of four
// petals, 2 a soft wash, 3 a fine grain; alpha is where the decal covers.
fixtures::Bytes DecalTexture(std::uint32_t t) {
    fixtures::Bytes rgba(kSize * kSize * 4u, 0);
    for (std::uint32_t y = 0; y < kSize; ++y) {
        for (std::uint32_t x = 0; x < kSize; ++x) {
            // Texel centres map to -1..1: x = 0 gives about -0.984 and x = 63 about 0.984, so the
            // patterns are centred and r passes 1 towards the corners.
            const float u = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            std::uint8_t* texel = &rgba[(y * kSize + x) * 4u];
            if (t == 0) {
                // Peaks at r = 0.62 and reaches 0 at 0.32 and 0.92; r = 0.77 gives 0.5, an alpha
                // of about 117.
                const float ring = 1.0f - std::fabs(r - 0.62f) / 0.3f;
                const float a = ring > 0.0f ? ring : 0.0f;
                texel[0] = 40, texel[1] = 28, texel[2] = 20;
                texel[3] = static_cast<std::uint8_t>(a * 235.0f);
            } else if (t == 1) {
                // The value is 1 along the axes and 0 on the diagonals, so the crest's edge swings
                // between 0.9 and 0.35, and the gold heart below 0.3 lies wholly inside it.
                const float petal = std::fabs(std::cos(2.0f * std::atan2(v, u)));
                const bool inside = r < 0.35f + 0.55f * petal;
                texel[0] = 200, texel[1] = static_cast<std::uint8_t>(r < 0.3f ? 170 : 30), texel[2] = 30;
                texel[3] = inside && r < 0.95f ? 220 : 0;
            } else {
                const std::uint8_t grain = static_cast<std::uint8_t>(((x * 7u + y * 13u) % 5u) * 20u);
                texel[0] = texel[1] = texel[2] = static_cast<std::uint8_t>(t == 2 ? 160 : 100 + grain);
                // In the corners 1 - r is negative, which must not reach the unsigned cast.
                texel[3] = static_cast<std::uint8_t>(r < 1.0f ? (1.0f - r) * 200.0f : 0.0f);
            }
        }
    }
    return rgba;
}

fixtures::Bytes TextureFile(std::uint32_t t) {
    fixtures::G1tTexture texture = fixtures::G1tPlainTexture(0, kLog2Size, kLog2Size, 1);
    texture.sampler = 0x00110111;
    texture.pixels = fixtures::G1tChainFromRgba(DecalTexture(t), kLog2Size, kLog2Size, 1, 0);
    fixtures::G1tFile file;
    file.textures.push_back(std::move(texture));
    return fixtures::WriteG1t(file);
}

bool ReadDecals(const std::string& path, std::vector<fixtures::DecalSpec>* decals, std::string& error) {
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines, error)) return false;
    for (const SourceLine& line : lines) {
        if (line.fields.empty()) continue;
        if (line.fields[0] != "decal" || line.fields.size() != kDecalFields + 1) {
            error = line.where + ": unknown record or wrong field count";
            return false;
        }
        std::int64_t v[kDecalFields] = {};
        for (std::size_t i = 0; i < kDecalFields; ++i) {
            if (!ParseSourceNumber(line.fields[i + 1], -1000000, 1000000, &v[i])) {
                error = line.where + ": field " + std::to_string(i + 2) + " is no number";
                return false;
            }
        }
        // The texture number indexes four-slot arrays below, so it is checked before use.
        if (v[7] < 0 || v[7] > 3 || v[4] <= 0 || v[5] <= 0 || v[6] <= 0) {
            error = line.where + ": a decal has a texture 0..3 and a box of some size";
            return false;
        }
        fixtures::DecalSpec d;
        d.centre = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
        // A turn about y as a quaternion takes half the angle: 90 degrees gives {0, 0.707, 0,
        // 0.707}.
        const float half = static_cast<float>(v[3]) * 0.5f * 3.14159265f / 180.0f;
        d.rotation = {0.0f, std::sin(half), 0.0f, std::cos(half)};
        d.halfExtents = {static_cast<float>(v[4]), static_cast<float>(v[5]), static_cast<float>(v[6])};
        d.weights = {0.0f, 0.0f, 0.0f, 0.0f};
        d.textureIndices = {-1, -1, -1, -1};
        // Texture 2 gives weights {0, 0, 1, 0} and indices {-1, -1, 0, -1}.
        const std::size_t texture = static_cast<std::size_t>(v[7]);
        d.weights[texture] = 1.0f;
        d.textureIndices[texture] = 0;
        d.overallWeight = static_cast<float>(v[8]) / 1000.0f;
        d.angleDegrees = static_cast<float>(v[9]);
        d.kind = static_cast<std::uint16_t>(v[10]);
        decals->push_back(d);
    }
    // Exactly 1024 passes; the count belongs to no single line, so the message names the file.
    if (decals->size() > 1024) {
        error = path + ": a decal set holds at most 1024 decals";
        return false;
    }
    return true;
}

} // namespace

bool WriteDecalFile(const std::string& sourceFolder, EntrySink& sink) {
    std::vector<fixtures::DecalSpec> decals;
    std::string error;
    if (!ReadDecals(sourceFolder + "/stages/decals.txt", &decals, error)) return sink.Fail(error);
    std::vector<fixtures::Bytes> textures;
    for (std::uint32_t t = 0; t < 4; ++t) textures.push_back(TextureFile(t));
    return sink.PutRaw(Writer::DeferredRenderer, kDecalFileId, fixtures::DecalFile(decals, textures));
}

} // namespace datagen
