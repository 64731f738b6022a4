// The coordinator's short-lived lights on actors: made through the light manager the
// frame after they are asked for, moved with their actor while it lives, given back
// when their one cycle has run.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionLightManager.h"
#include "game/action/core/ActorDrawCoordinator.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActionServices.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"

namespace {
constexpr std::int32_t kLightColourPreset = 10;
constexpr std::int32_t kLightRangePreset = 0;
constexpr std::int32_t kLightIntensityPreset = 11;
constexpr std::uint64_t kRemovalStateBit = 1ull << 2;

// The actor's place while it lives and is not being removed; false otherwise.
bool LiveActorPosition(ActorHandle handle, Vector4* out) {
    // The handle is resolved anew on each call, so a light record can outlive its actor: the
    // lookup then fails here and the caller falls back.
    const CVeskDataBase* actor = ResolveActorHandle(handle);
    if (actor == nullptr) return false;
    const CVeskModuleStatusBase* status = actor->GetStatusModule();
    const CVeskModulePositionBase* position = actor->GetPositionModule();
    if (status == nullptr || position == nullptr || status->TestState(kRemovalStateBit)) return false;
    *out = position->GetPosition();
    return true;
}
} // namespace

// Only fills the first record whose remaining time is not above zero; UpdateAttachedLights later
// makes the light itself.
void CVeskActorDrawCoordinator::AttachLight(const CVeskDataBase* actor, const Vector4& position) {
    for (SAttachedLight& light : m_attachedLights) {
        if (light.remaining > 0.0f) continue;
        light.actor = MakeActorHandle(actor);
        light.position = position;
        Vector4 at{0, 0, 0, 1};
        // Without a live actor position the offset comes out as zero. Otherwise a light asked for
        // at (5, 2, 0) on an actor at (4, 0, 0) keeps the offset (1, 2, 0).
        if (!LiveActorPosition(light.actor, &at)) at = position;
        light.offset = Vector4{position.x - at.x, position.y - at.y, position.z - at.z, 0.0f};
        light.colourPreset = kLightColourPreset;
        light.rangePreset = kLightRangePreset;
        light.intensityPreset = kLightIntensityPreset;
        light.slot = -1;
        const IActionLightManager* lights = GetActionLightManager();
        // With no light manager the time stays 0, so the record still counts as free and the
        // update skips it.
        light.lifetime = light.remaining = lights != nullptr ? lights->GetPresetCycleLength(kLightIntensityPreset) : 0.0f;
        return;
    }
}

void CVeskActorDrawCoordinator::UpdateAttachedLights() {
    TraceActionService("CVeskActorDrawCoordinator::UpdateAttachedLights");
    IActionLightManager* lights = GetActionLightManager();
    for (SAttachedLight& light : m_attachedLights) {
        if (!(light.remaining > 0.0f)) continue;
        // A negative slot means no light exists yet. Time does not run down while the record
        // waits, so the light gets its full cycle once made.
        if (light.slot < 0) {
            if (lights == nullptr) continue;
            const std::uint32_t slot = lights->AddPointLight(light.position, light.colourPreset, light.rangePreset,
                                                             light.intensityPreset, 0);
            // A full pool makes no light: the record waits for a free one.
            if (slot < IActionLightManager::kNoPointLight) light.slot = static_cast<std::int32_t>(slot);
            continue;
        }
        // With 1.0 remaining and steps of 0.4 the light moves at 0.6 and 0.2, then is released at
        // -0.2.
        light.remaining -= GetScaledFrameStep();
        if (light.remaining > 0.0f) {
            Vector4 at;
            // When the actor is gone the light stays at its last position and runs out there. The
            // offset is added along world axes and does not turn with the actor.
            if (LiveActorPosition(light.actor, &at)) {
                light.position = Vector4{at.x + light.offset.x, at.y + light.offset.y, at.z + light.offset.z, 1.0f};
                if (lights != nullptr) lights->SetPointLightPosition(static_cast<std::uint32_t>(light.slot), light.position);
            }
            continue;
        }
        // The release must come before the reset, which sets the slot back to -1 and frees the
        // record for AttachLight.
        if (lights != nullptr) lights->ReleaseLight(static_cast<std::uint32_t>(light.slot), false);
        light = SAttachedLight{};
    }
}
