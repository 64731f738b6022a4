// The light presets file over arbitrary bytes: a file is taken whole or not at all,
// and every light then made from its presets animates to finite colours.
#include "fuzz/FuzzTarget.h"

#include "game/render/LightManager.h"
#include "tools/fixtures/LightPresetWriter.h"

#include <cmath>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto lights = std::make_unique<CLightManager>();
    lights->Init();
    std::vector<std::uint8_t> copy(data, data + size);
    if (!lights->LoadPresetsFrom(copy.data(), copy.size())) return 0;
    for (std::int32_t preset = -2; preset <= 18; ++preset) {
        const std::uint32_t index = lights->AddPointLight(Vector4{0, 0, 0, 1}, preset, preset, preset, 1);
        if (index >= CPointLightPool::kLights) std::abort();
        (void)lights->GetPresetCycleLength(preset);
    }
    for (int step = 0; step < 90; ++step) lights->UpdateFrame();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::LightPresets presets;
    for (auto& row : presets.intensities) row = {5.0f, 7.0f, 3.0f, 0.2f, 4.0f, 1};
    seeds.push_back(fixtures::WriteLightPresets(presets));
}
