#include "tools/datagen/StarCatalogue.h"

#include "tools/fixtures/StarFileWriter.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// A fixed generator, so that equal seeds give byte-identical catalogues on every host.
struct StarRandom {
    std::uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

std::uint8_t StarByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

} // namespace

fixtures::Bytes BuildStarCatalogue(std::uint32_t count, std::uint32_t seed) {
    StarRandom random{seed};
    fixtures::StarFile file;
    file.stars.resize(count);
    for (fixtures::StarVertex& star : file.stars) {
        const float z = 2.0f * random.Next() - 1.0f;
        const float phi = 6.2831855f * random.Next();
        const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
        star.direction = {ring * std::cos(phi), z, ring * std::sin(phi)};
        // Faint stars far outnumber bright ones: magnitudes -1.5 to 6.5, weighted faint.
        const float magnitude = -1.5f + 8.0f * std::pow(random.Next(), 0.4f);
        star.pointValue = std::max(0.02f, std::pow(10.0f, -0.4f * magnitude));
        const float t = random.Next(); // 0 at 3000 K, 1 at 12000 K
        const float white = 1.0f - std::fabs(t - 0.4f) * 1.2f;
        star.colour = {StarByte(1.0f - 0.45f * t), StarByte(0.75f + 0.25f * white), StarByte(0.55f + 0.45f * t), 255};
    }
    return fixtures::WriteStarFile(file);
}

} // namespace datagen
