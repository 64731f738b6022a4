// Input: a stage's object container. With the gates' and devices' own kinds, the stage's
// placements make real gates, water, gusts, traps, intercepts, machines and switches
// from the file's types and read their parameter blocks and tracks from its gimmick data;
// they are started, asked for every request the input's bytes name, stepped over a few
// seconds, damaged, saved, and offered a state image made of the input's bytes.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/stage/FlatStageTerrain.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickSmallDevices.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickStateImage.h"
#include "game/stage/StageObjectManager.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

volatile float g_gateFuzzSink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool made = (RegisterGateAndDeviceGimmicks(), CStageObjectManager::Create() && CGimmickManager::Create());
    if (!made) std::abort();
    CStageObjectManager& objects = *GetStageObjectManager();
    CGimmickManager& gimmicks = *CGimmickManager::Instance();
    std::vector<std::uint8_t> bytes(data, data + size);
    if (objects.LoadContainer(bytes.data(), bytes.size(), 0)) {
        gimmicks.StartAll();
        float sum = 0.0f;
        for (std::uint32_t step = 0; step < 240; ++step) {
            if (step % 30 == 0) {
                const std::uint8_t b = size > step / 30 ? data[step / 30] : 0;
                for (std::uint32_t slot = 0; slot < gimmicks.GetCount() && slot < CGimmickManager::kGimmicks; ++slot)
                    if (CGimmickBasic* g = gimmicks.GetGimmick(slot)) {
                        sum += g->RequestState(static_cast<std::int8_t>(b + slot) % 10) ? 1.0f : 0.0f;
                        sum += g->IsInState(b % 9) ? 1.0f : 0.0f;
                    }
                gimmicks.DamageGimmick(b % 16, b);
                sum += SetWaterLevelById(b % 40, static_cast<float>(b) * 3.0f) ? 1.0f : 0.0f;
            }
            gimmicks.Update(1.0f / 60.0f);
        }
        for (std::uint32_t i = 0; i < gimmicks.GetStandPointCount(); ++i) {
            Vector4 push{}, copy{};
            const Vector4 at{static_cast<float>(i) * 100.0f, 0.0f, 500.0f, 1.0f}, still{0.0f, 0.0f, 0.0f, 0.0f};
            if (CGimmickBasic* g = gimmicks.GetStandPoint(i); g != nullptr && g->GetStandPoint(&push, &copy, at, still, 0))
                sum += push.x + push.z;
        }
        sum += IsViewInsideGust(0) ? 1.0f : 0.0f;
        std::vector<std::uint8_t> image(kGimmickStateBytes);
        if (SaveAllStates(gimmicks, image.data())) (void)LoadAllStates(gimmicks, image.data());
        std::vector<std::uint8_t> offered(kGimmickStateBytes, 0);
        std::memcpy(offered.data(), bytes.data(), std::min<std::size_t>(bytes.size(), offered.size()));
        (void)LoadAllStates(gimmicks, offered.data());
        g_gateFuzzSink = sum;
        objects.Unload();
    }
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    const datagen::StageTerrainHeights flat = FlatStageTerrain();
    for (std::uint32_t stage : {0u, 52u})
        seeds.push_back(fixtures::WriteStageObjectContainer(datagen::StageObjectLayout(stage, flat),
                                                            datagen::StageGimmickData(stage, &flat)));
}
