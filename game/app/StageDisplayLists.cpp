#include "game/app/StageDisplayLists.h"

#include "game/render/RenderManager.h"
#include "game/stage/StageModelObject.h"
#include "game/stage/StageObjectDraw.h"

namespace {

CDisplayListMgr::SDisplayListBase* MakeStageDisplayList(ECategoryKind kind, fzgl::IMemoryAllocator* arena) {
    if (kind == ECategoryKind::kStageModel) return MakeDisplayListIn<CStageModelObject>(arena);
    if (kind == ECategoryKind::kStageCloth) return MakeDisplayListIn<CStageClothModelObject>(arena);
    return nullptr;
}

} // namespace

void InstallStageDisplayLists() {
    SetStageDisplayListFactory(&MakeStageDisplayList);
    InstallStageShadowCasters();
}
void RemoveStageDisplayLists() {
    SetStageDisplayListFactory(nullptr);
    RemoveStageShadowCasters();
}
