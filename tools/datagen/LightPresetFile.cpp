#include "tools/datagen/LightPresetFile.h"

#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/LightPresetWriter.h"

namespace datagen {

namespace {
constexpr std::uint32_t kLightPresetFileId = 167;
} // namespace

bool WriteLightPresetFile(EntrySink& sink) {
    fixtures::LightPresets presets;
    for (std::size_t row = 0; row < presets.colours.size(); ++row) {
        // Row 0 (no preset) white; the others a spread of hues at the same brightness.
        const float t = static_cast<float>(row) / 17.0f;
        presets.colours[row] = row == 0 ? std::array<float, 3>{1.0f, 1.0f, 1.0f}
                                        : std::array<float, 3>{0.6f + 0.4f * t, 0.8f, 1.0f - 0.4f * t};
        presets.ranges[row] = {200.0f + 50.0f * static_cast<float>(row), 0.5f, 1.0f};
        // A slow steady pulse that never goes out.
        presets.intensities[row] = {30.0f, 30.0f, 0.0f, 0.5f, 0.0f, 0};
    }
    presets.colours[11] = {1.0f, 0.6f, 0.3f};
    presets.ranges[1] = {400.0f, 0.6f, 1.0f};
    presets.intensities[12] = {6.0f, 24.0f, 0.0f, 0.0f, 0.0f, 1};
    // Preset 13, a fire's flicker: a quick rise and fall every sixth of a second that
    // never dims below 55 %. Its phase and its place stay fixed (no jitter of either), so a
    // flickering light draws nothing from the game's random sequence.
    presets.intensities[14] = {4.0f, 6.0f, 0.0f, 0.55f, 0.0f, 0};
    for (std::size_t kind = 0; kind < presets.kinds.size(); ++kind)
        presets.kinds[kind] = {static_cast<std::int32_t>(kind % 17), 0, -1};
    return sink.PutRaw(Writer::LightPresets, kLightPresetFileId, fixtures::WriteLightPresets(presets));
}

} // namespace datagen
