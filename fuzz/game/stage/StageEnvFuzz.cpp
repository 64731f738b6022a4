// Input: a stage's area package whose parameter sets and lights the environment system
// reads as the area data loads; then the system is stepped with views placed at points
// the input's words name (NaN among them), every request kind is made, and each view's
// set is handed to a light manager, loaded or refused.
#include "engine/core/SafeMemoryAllocator.h"
#include "fuzz/FuzzTarget.h"
#include "game/render/LightManager.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvSystem.h"
#include "tools/fixtures/EnvParamSetWriter.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

volatile float g_envFuzzSink;

// The parts depend on each other by address: the heap works inside memory, the area is set up on
// the heap, and the environment system is handed a pointer to lights. The object must therefore
// stay where it is.
struct SEnvFuzzWorld {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(4u << 20);
    fzgl::CSafeMemoryAllocator heap;
    CStageAreaData area;
    CLightManager lights;
};

SEnvFuzzWorld& EnvFuzzWorld() {
    // Made once and never freed. The heap is initialised before the area's Setup takes it, and the
    // environment system is created before a package is loaded, because loading one feeds it.
    static SEnvFuzzWorld* world = [] {
        auto* made = new SEnvFuzzWorld;
        made->heap.Initialize(made->memory.data(), made->memory.size(), 4, 4, 20);
        if (!made->area.Setup(&made->heap) || !CreateStageEnvSystem()) std::abort();
        made->lights.Init();
        SetStageEnvLightManager(&made->lights);
        return made;
    }();
    return *world;
}

// Takes word i from an offset that wraps so that four bytes always fit: with 103 bytes, word 1 is
// read at 31676 % 100 = 76. An input under four bytes gives zero.
std::uint32_t EnvFuzzWord(const std::uint8_t* data, std::size_t size, std::uint32_t i) {
    std::uint32_t w = 0;
    if (size >= 4) std::memcpy(&w, data + (i * 4 * 7919) % (size - 3), 4);
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SEnvFuzzWorld& world = EnvFuzzWorld();
    CStageEnvSystem& env = *GetStageEnvSystem();
    (void)world.area.LoadPackage(0, data, size);
    // The set is cut from the tail, so it ends on the input's last byte and a read past the set
    // leaves the buffer. Shorter inputs skip it.
    if (size >= SStageEnvParam::kBytes) env.ReadOtherParamSet(data + size - SStageEnvParam::kBytes);
    // The remainder less one gives rows -1 to 8, so a negative row is tried as well.
    env.SetTimeWeatherRow(static_cast<std::int32_t>(EnvFuzzWord(data, size, 0) % 10) - 1);
    for (std::uint32_t step = 0; step < 8; ++step) {
        const std::uint32_t w = EnvFuzzWord(data, size, step + 1);
        float x = 0, z = 0;
        std::memcpy(&x, &w, 4);
        z = static_cast<float>(w % 64000);
        env.SetViewPositions(step & 1, {x, 0, z, 1}, {z, 0, x, 1});
        // One word drives the whole step: its top byte becomes the id, -128 to 127, its remainder
        // by 7 picks the request and bit 3 is the flag. With w = 8 the id is -128 and SetLocation
        // is called with true.
        const std::int32_t id = static_cast<std::int32_t>(w >> 24) - 128;
        switch (w % 7) {
        case 0: env.SetWeather(id, (w & 8) != 0); break;
        case 1: env.SetLocation(step & 1, id, (w & 8) != 0); break;
        case 2: env.SetSpecialArea(step & 1, id, (w & 8) != 0); break;
        case 3: env.SetDamageZone(step & 1, id, (w & 8) != 0); break;
        case 4: env.SetSky(0, static_cast<std::int8_t>(id), (w & 8) != 0); break;
        case 5: env.SetOther(1, static_cast<std::int8_t>(id), (w & 8) != 0); break;
        default: (void)env.SetTimeOfDay(id, (w & 8) != 0); break;
        }
        env.Update(static_cast<float>(w % 1000) * 0.5f);
        env.ApplyToRenderer(0);
        env.ApplyToRenderer(1);
    }
    g_envFuzzSink = env.GetViewRecord(0).env.F(SStageEnvParam::kAmbient) + static_cast<float>(env.GetTimeWeatherRow());
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    auto w = std::make_unique<fixtures::StageAreaWriter>();
    w->Size(8, 8);
    fixtures::StageAreaWriter::SCell open, roofed;
    open.region = 1;
    roofed.region = 2;
    w->Cells(0, 0, 3, 7, open).Cells(4, 0, 7, 7, roofed);
    w->RegionB(1, -1, 0, true).RegionB(2, 9, 1, false);
    w->HeaderU16(28, 1).HeaderU16(30, 1).HeaderU16(68, 2);
    // The nine sets differ from each other, so going from one to another changes values: the
    // light's sixth argument falls from 90 to -310, and the wind's first wraps to 0 after 4.
    for (std::uint32_t t = 0; t < 9; ++t)
        w->ParamSet(t, fixtures::EnvParamSetWriter()
                           .Light(0, 1, 0.9f, 0.8f, 10.0f * static_cast<float>(t), 90.0f - 50.0f * static_cast<float>(t), 1)
                           .Ambient(0.1f * static_cast<float>(t), 0.2f, 0.3f)
                           .Wind(static_cast<std::int32_t>(t % 5), static_cast<std::int32_t>(t))
                           .TransitionTime(t)
                           .Build());
    w->PointLight(fixtures::StagePointLight(500, 100, 500, 1, 0.8f, 0.6f, 900, -1, false));
    w->SpotLight(fixtures::StageSpotLight(500, 800, 500, 0, -1, 0, 1, 1, 1, 1200, 50, 10, 0));
    seeds.push_back(w->Build());
}
