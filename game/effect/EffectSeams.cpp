#include "game/effect/EffectSeams.h"

#include "game/effect/EffectPlayInterface.h"
#include "game/stage/StageEffects.h"

namespace Effect {

namespace {

// The stage's weather and object effects, each one forward to the play interface.
class CStageEffectsSeam final : public IStageEffects {
public:
    void PlayWeatherEffect(std::uint32_t view, std::int32_t effect) override { StartWeatherEffect(effect, view); }
    void StopWeatherEffect(std::uint32_t view, std::int32_t effect) override { Effect::StopWeatherEffect(effect, view); }
    std::int32_t PlayObjectEffect(std::int32_t effect, const Vector4& position, const Vector4& rotation,
                                  std::int32_t owner) override {
        return RequestStageEffect(effect, position, rotation, owner);
    }
    void StopObjectEffect(std::int32_t handle) override { (void)StopStageEffect(handle); }
};

CStageEffectsSeam g_stageSeam;

} // namespace

void InstallEffectSeams() { SetStageEffects(&g_stageSeam); }

void RemoveEffectSeams() {
    if (GetStageEffects() == &g_stageSeam) SetStageEffects(nullptr);
}

} // namespace Effect
