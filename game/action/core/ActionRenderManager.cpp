/*
 * Keeps the two installed manager pointers in atomics and answers the IActionWorld render queries
 * by forwarding to the render one. Each query loads the pointer once into a local, so a removal
 * between the null test and the call cannot turn it into a null call. Nothing here deletes a
 * manager: whoever installs one keeps it alive while it can be used.
 */
#include "game/action/core/ActionRenderManager.h"

#include "game/action/core/ActionLightManager.h"

#include "game/action/core/ActionWorld.h"

#include <atomic>

namespace {
std::atomic<IActionRenderManager*> g_actionRenderManager{nullptr};
std::atomic<IActionLightManager*> g_actionLightManager{nullptr};
} // namespace

void SetActionRenderManager(IActionRenderManager* manager) { g_actionRenderManager.store(manager); }
IActionRenderManager* GetActionRenderManager() { return g_actionRenderManager.load(); }
void SetActionLightManager(IActionLightManager* manager) { g_actionLightManager.store(manager); }
IActionLightManager* GetActionLightManager() { return g_actionLightManager.load(); }

std::uint32_t IActionWorld::GetRenderUpdateIndex() const {
    const IActionRenderManager* manager = GetActionRenderManager();
    return manager != nullptr ? manager->GetUpdateIndex() : 0;
}
std::uint32_t IActionWorld::GetRenderDrawIndex() const {
    const IActionRenderManager* manager = GetActionRenderManager();
    return manager != nullptr ? manager->GetDrawIndex() : 0;
}
// The names go to list 0 of the view and to no other; without a manager they are dropped.
void IActionWorld::SetRenderTechniques(std::uint32_t view, const char* const* names, std::uint32_t count) {
    if (IActionRenderManager* manager = GetActionRenderManager()) manager->SetListTechniques(view, 0, names, count);
}
// On false the caller's position is left untouched; eye has no initial value and is read only
// after the manager has answered true.
bool IActionWorld::GetViewCameraPosition(std::uint32_t view, Vector4* position) const {
    const IActionRenderManager* manager = GetActionRenderManager();
    float eye[4];
    if (manager == nullptr || position == nullptr || !manager->GetViewCameraPosition(view, eye)) return false;
    *position = Vector4{eye[0], eye[1], eye[2], eye[3]};
    return true;
}
