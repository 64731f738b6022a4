// Input: a stage model package (a packed container: the group table, the stage texture,
// the motions, the shared texture list), also read as a stage collision file (a counted stream of shape sets).
// Both go through the stage resource manager's readers on a device over the null
// backend; whatever an input loads is released before the next.
#include "engine/core/Resource.h"
#include "engine/physics/CollisionContext.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "game/stage/StageResourceManager.h"
#include "tools/datagen/StageModels.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstdlib>
#include <vector>

namespace {

struct SStageModelsRig {
    SStageModelsRig() : device(128ull << 20) {
        EnsureFuzzSystemHeap(64u << 20);
        context = fzgl::CCollisionContext::Create(nullptr, 1, nullptr, 64, false);
        CStageResourceManager::Create();
        if (context == nullptr || GetStageResourceManager() == nullptr || !GetStageResourceManager()->Initialize())
            std::abort();
    }
    fixtures::NullGraphics device;
    fzgl::CCollisionContext* context = nullptr;
};

SStageModelsRig& Rig() {
    static SStageModelsRig* rig = new SStageModelsRig; // lives for the whole run
    return *rig;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)Rig();
    CStageResourceManager& resources = *GetStageResourceManager();
    std::vector<std::uint8_t> bytes(data, data + size);
    (void)resources.LoadModelPackageBytes(bytes.data(), bytes.size());
    for (std::uint32_t g = 0; g < CStageResourceManager::kGroups; ++g)
        for (std::uint32_t i = 0; i < resources.GetGroupModelCount(g); ++i)
            if (resources.GetGroupModel(g, static_cast<std::int32_t>(i))->model == nullptr) std::abort();
    resources.ReleaseModelPackage();
    (void)resources.ParseCollisionFile(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    for (std::uint32_t i = 0; i < resources.GetCollisionCount(); ++i)
        if (resources.GetCollisionEntry(static_cast<std::int32_t>(i))->object == nullptr) std::abort();
    resources.ReleaseCollisionObjects();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    for (std::uint32_t stage : datagen::kStageModelStages) {
        seeds.push_back(datagen::BuildStageModelPackage(stage));
        seeds.push_back(datagen::BuildStageCollisionFile(stage));
    }
}
