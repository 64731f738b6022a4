// Input: a stage's object container. With the built kinds for their types and a plain
// kind for every other gimmick type, the stage objects make a gimmick of each placement
// naming one and the manager files it by the
// file's type, id, list index and ship bytes; the gimmicks are started, stepped, damaged
// and looked up by the gimmick data's id list, their states saved, and a state image made
// of the input's bytes is offered back.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/stage/FlatStageTerrain.h"
#include "game/stage/GimmickFrontEnd.h"
#include "game/stage/GimmickKinds.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickStateImage.h"
#include "game/stage/StageObjectManager.h"
#include "tests/game/stage/GimmickStandIns.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

volatile float g_gimmicksFuzzSink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SStandInGimmicks kinds;
    static const bool built = (RegisterStageGimmickKinds(), true);
    static const bool made = CStageObjectManager::Create() && CGimmickManager::Create();
    if (!made || !built) std::abort();
    CStageObjectManager& objects = *GetStageObjectManager();
    CGimmickManager& gimmicks = *CGimmickManager::Instance();
    std::vector<std::uint8_t> bytes(data, data + size);
    if (objects.LoadContainer(bytes.data(), bytes.size(), 0)) {
        gimmicks.StartAll();
        // Enough steps for the timed kinds (breaks, traps, towers) to move on.
        for (std::uint32_t step = 0; step < 8; ++step) gimmicks.Update(0.25f);
        float sum = 0.0f;
        for (std::uint32_t i = 0; i < 8; ++i) {
            Vector4 centre{};
            (void)gimmicks.GetCenterByDataIndex(i, &centre);
            (void)gimmicks.SetDurabilityByDataIndex(i, 5.0f);
            (void)gimmicks.SetVectorByDataIndex(i, centre);
            gimmicks.DamageGimmick(i, size > i ? data[i] : 0u);
            // Indices a script or file could name, in and out of every list.
            const std::uint32_t index = size > i + 8 ? data[i + 8] : i;
            sum += IsScriptGimmickInState(index) ? 1.0f : 0.0f;
            sum += RequestScriptGimmickState(index) ? 1.0f : 0.0f;
            sum += RequestLookupGimmickState(index, true) ? 1.0f : 0.0f;
            sum += static_cast<float>(GetMotionGimmickFirstObject(index));
            RestoreThreePartGimmick(index);
            Vector4 pose{}, euler{};
            sum += GetMoveShipPose(index, &pose, &euler) ? pose.x + euler.y : 0.0f;
            std::int32_t out = -1;
            sum += FindTwoStateGimmickAhead(centre, static_cast<float>(index), &out) ? static_cast<float>(out) : 0.0f;
            sum += centre.x;
        }
        for (std::uint32_t i = 0; i < 64; ++i) {
            sum += gimmicks.GetGate(i) != nullptr ? 1.0f : 0.0f;
            sum += gimmicks.GetBreakableA(i % 32) != nullptr ? 1.0f : 0.0f;
            const SGimmickShipGroup* group = gimmicks.GetShipGroup(i % 16);
            sum += group != nullptr ? static_cast<float>(group->count) : 0.0f;
        }
        std::vector<std::uint8_t> image(kGimmickStateBytes);
        if (SaveAllStates(gimmicks, image.data())) (void)LoadAllStates(gimmicks, image.data());
        std::vector<std::uint8_t> offered(kGimmickStateBytes, 0);
        std::memcpy(offered.data(), bytes.data(), std::min<std::size_t>(bytes.size(), offered.size()));
        (void)LoadAllStates(gimmicks, offered.data());
        g_gimmicksFuzzSink = sum;
        objects.Unload();
    }
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    const datagen::StageTerrainHeights flat = FlatStageTerrain();
    for (std::uint32_t stage : {0u, 52u})
        seeds.push_back(fixtures::WriteStageObjectContainer(datagen::StageObjectLayout(stage, flat),
                                                            datagen::StageGimmickData(stage)));
}
