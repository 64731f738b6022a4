/*
 * Connects the stage's and the renderer's effect interfaces to the effect system, through two
 * forwarding objects without state and two plain functions for the scene's light lists. Installing
 * sets four global hooks, and removing clears them. Nothing here keeps a pointer to the system:
 * the objects go through the play interface, and the light functions look the system up at each
 * call and answer 0 when there is none.
 */
#include "game/effect/EffectSeams.h"

#include "game/effect/EffectPlayInterface.h"
#include "game/effect/EffectSystem.h"
#include "game/render/ClusteredShadingMgr.h"
#include "game/render/ScreenEffects.h"
#include "game/stage/StageEffects.h"

namespace Effect {

namespace {

// The stage's weather and object effects, each one forward to the play interface.
class CStageEffectsSeam final : public IStageEffects {
public:
    void PlayWeatherEffect(std::uint32_t view, std::int32_t effect) override { StartWeatherEffect(effect, view); }
    // The qualification is needed: the plain name would find this method itself, which takes the
    // view first, and the call would recurse with its arguments swapped. The play interface takes
    // the effect first.
    void StopWeatherEffect(std::uint32_t view, std::int32_t effect) override { Effect::StopWeatherEffect(effect, view); }
    std::int32_t PlayObjectEffect(std::int32_t effect, const Vector4& position, const Vector4& rotation,
                                  std::int32_t owner) override {
        return RequestStageEffect(effect, position, rotation, owner);
    }
    void StopObjectEffect(std::int32_t handle) override { (void)StopStageEffect(handle); }
};

// The renderer's screen effects: the reserved ids' table and the per-view switch.
class CScreenEffectsSeam final : public IScreenEffects {
public:
    std::uint32_t GetReservedEffectSlot(std::int32_t id) const override { return Effect::GetReservedEffectSlot(id); }
    std::int32_t GetScreenEffectGroupIndex(std::int32_t id) const override { return Effect::GetScreenEffectGroupIndex(id); }
    float GetScreenEffectFadeFrames(std::int32_t id) const override { return Effect::GetScreenEffectFadeFrames(id); }
    float GetScreenEffectFactorA(std::int32_t id) const override { return Effect::GetScreenEffectFactorA(id); }
    float GetScreenEffectFactorB(std::int32_t id) const override { return Effect::GetScreenEffectFactorB(id); }
    bool IsEffectResourceLoaded(std::int32_t id) const override { return Effect::IsEffectResourceLoaded(id); }
    void SetScreenEffectActive(std::uint32_t view, bool on) override { Effect::SetScreenEffectActive(view, on); }
};

CStageEffectsSeam g_stageSeam;
CScreenEffectsSeam g_screenSeam;

// The renderer's light lists take the GPU light particles after their own point and
// spot lights.
std::uint32_t AppendSceneLights(fzgl::CDX11Buffer* const buffers[3], std::uint32_t first, std::uint32_t room) {
    CEffectSystem* system = GetEffectSystem();
    return system != nullptr ? system->AppendGpuLights(buffers, first, room) : 0u;
}
std::uint32_t AppendSceneSpotLights(fzgl::CDX11Buffer* const buffers[3], std::uint32_t first, std::uint32_t room) {
    CEffectSystem* system = GetEffectSystem();
    return system != nullptr ? system->AppendGpuSpotLights(buffers, first, room) : 0u;
}

} // namespace

void InstallEffectSeams() {
    SetStageEffects(&g_stageSeam);
    SetScreenEffects(&g_screenSeam);
    CClusteredShadingMgr::SetEffectLightAppender(AppendSceneLights);
    CClusteredShadingMgr::SetEffectSpotLightAppender(AppendSceneSpotLights);
}

void RemoveEffectSeams() {
    // The two object seams are cleared only while they still point at the objects above, so an
    // implementation set by someone else in the meantime stays in place. The light appenders are
    // cleared without such a test.
    if (GetStageEffects() == &g_stageSeam) SetStageEffects(nullptr);
    if (GetScreenEffects() == &g_screenSeam) SetScreenEffects(nullptr);
    CClusteredShadingMgr::SetEffectLightAppender(nullptr);
    CClusteredShadingMgr::SetEffectSpotLightAppender(nullptr);
}

} // namespace Effect
