/*
 * Gives the render side the functions that make stage display lists and that create, index, reset
 * and destroy blocks of stage model objects. Installing and removing cover the same three
 * registrations: list factory, pool hooks and shadow casters.
 */
#include "game/app/StageDisplayLists.h"

#include "game/render/RenderManager.h"
#include "game/stage/StageModelObject.h"
#include "game/stage/StageObjectDraw.h"

#include <new>

namespace {

CDisplayListMgr::SDisplayListBase* MakeStageDisplayList(ECategoryKind kind, fzgl::IMemoryAllocator* arena) {
    // The list is made in the caller's arena; a kind other than these two gives null.
    if (kind == ECategoryKind::kStageModel) return MakeDisplayListIn<CStageModelObject>(arena);
    if (kind == ECategoryKind::kStageCloth) return MakeDisplayListIn<CStageClothModelObject>(arena);
    return nullptr;
}

void* MakeStageModelObjects(std::uint32_t count) { return new (std::nothrow) CStageModelObject[count]; }
// The block must come from MakeStageModelObjects, since delete[] has to match its new[]; the count
// is not needed.
void DestroyStageModelObjects(void* block, std::uint32_t) { delete[] static_cast<CStageModelObject*>(block); }
CStageModelObject* StageModelObjectAt(void* block, std::uint32_t index) {
    return static_cast<CStageModelObject*>(block) + index;
}
void ReleaseStageModelObject(CStageModelObject* object) { object->ReleaseResources(); }

// Handed over by address, so it needs static storage.
constexpr SStageModelPoolHooks kStageModelPool{&MakeStageModelObjects, &DestroyStageModelObjects,
                                               &StageModelObjectAt, &ReleaseStageModelObject};

} // namespace

void InstallStageDisplayLists() {
    SetStageDisplayListFactory(&MakeStageDisplayList);
    SetStageModelPoolHooks(&kStageModelPool);
    InstallStageShadowCasters();
}
void RemoveStageDisplayLists() {
    SetStageDisplayListFactory(nullptr);
    SetStageModelPoolHooks(nullptr);
    RemoveStageShadowCasters();
}
