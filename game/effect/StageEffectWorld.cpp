// The running game's answers to the stage effect records: the battle frame, the stage's
// models and view volumes, the cameras and the players' units, the battle's settings,
// the sound effects and the light manager.
#include "game/effect/StageEffectManager.h"

#include "game/action/core/ActionLightManager.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/UnitQueries.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleSetting.h"
#include "game/effect/ActionEffectLimits.h"
#include "game/effect/EffectSystem.h"
#include "game/render/ViewManager.h"
#include "game/sound/SoundPlay.h"
#include "game/stage/StageAccessors.h"

#include <cmath>

namespace Effect {

namespace {

// Battle flag bits under which the players' distance effects stay off.
constexpr std::uint64_t kDistanceEffectsOff = 1ull << 19 | 1ull << 20 | 1ull << 22 | 1ull << 23 | 1ull << 35 |
                                              1ull << 36 | 1ull << 37 | 1ull << 38 | 1ull << 40 | 1ull << 51 |
                                              1ull << 52;

// Holds no data of its own: each answer is looked up in the running game when it is asked for, so
// nothing here goes stale when a battle or stage changes.
class CGameStageEffectWorld final : public IStageEffectWorld {
public:
    bool IsBattleFrame() const override { return CEffectSystem::IsBattleFrame(); }
    bool GetStageModelMatrix(std::int32_t model, Matrix44* out) const override { return FindStageModelMatrix(out, model); }
    // Uses the admission world's own measure, so records and effect admission agree on how far a
    // camera is.
    float DistanceToNearestCamera(const Vector4& position) const override {
        return GetGameAdmissionWorld()->DistanceToNearestCamera(position);
    }
    // Starts at -1, which no real distance can be, so the first player measured is always taken.
    // With players 5 and 3 away, nearest goes from -1 to 5 to 3. The second player is measured
    // only while view 1 is enabled.
    float DistanceToNearestPlayer(const Vector4& position) const override {
        float nearest = -1.0f;
        for (std::uint32_t p = 0; p < CountViews(); ++p) {
            const Vector4 at = GetActorPosition(static_cast<std::int32_t>(GetPlayerUnitId(p)));
            const float dx = position.x - at.x, dy = position.y - at.y, dz = position.z - at.z;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (nearest < 0.0f || d < nearest) nearest = d;
        }
        return nearest;
    }
    // Never 0, so the player loop above runs at least once and never returns its -1 start value.
    std::uint32_t CountViews() const override { return CViewManager::IsViewEnabled(1) ? 2u : 1u; }
    bool IsOutsideView(std::uint32_t view, const Vector4& position, float radius) const override {
        return GetActionStage().IsOutsideStageModelBounds(view, position, radius);
    }
    bool AreDistanceEffectsSuppressed() const override { return TestBattleSettingFlags(kDistanceEffectsOff); }
    // Without a battle environment the answer is -1 instead of a stage id.
    std::int32_t GetStageNumber() const override {
        const CBattleEnv* env = CBattleEnv::GetInstance();
        return env != nullptr ? env->GetStageId() : -1;
    }
    bool IsSoundLoaded() const override { return IsSystemSELoaded(); }
    std::uint32_t PlaySound(std::int32_t id, const Vector4& position, float volume) override {
        std::uint32_t handle = 0;
        // The negative test has to come before the cast, which would turn -1 into 4294967295. A
        // failed play returns 0 whatever the handle holds.
        if (id < 0 || !PlaySEAt(static_cast<std::uint32_t>(id), position, 0, nullptr, &handle, volume, 0, 0.0f)) return 0;
        return handle;
    }
    bool IsSoundPlaying(std::uint32_t sound) const override { return IsSEPlaying(sound); }
    void StopSound(std::uint32_t sound) override { (void)StopSE(sound); }
    std::uint32_t AddLight(const Vector4& position, std::int32_t colour, std::int32_t range, std::int32_t intensity) override {
        IActionLightManager* lights = GetActionLightManager();
        // Without a light manager the answer is 512, the value a fresh record starts with, so the
        // record reads as holding no light.
        return lights != nullptr ? lights->AddPointLight(position, colour, range, intensity, 0) : SStageEffectRecord::kNoLight;
    }
    void ReleaseLight(std::uint32_t light) override {
        // The manager is looked up on every call; when there is none, releasing or moving a light
        // does nothing.
        if (IActionLightManager* lights = GetActionLightManager()) lights->ReleaseLight(light, false);
    }
    void MoveLight(std::uint32_t light, const Vector4& position) override {
        if (IActionLightManager* lights = GetActionLightManager()) lights->SetPointLightPosition(light, position);
    }
};

// One shared object is enough, since the class keeps no state between calls.
CGameStageEffectWorld g_world;

} // namespace

// Never null, so the stage manager dereferences it unchecked when no other world was set. The
// object stays owned here and must not be deleted.
IStageEffectWorld* GetGameStageEffectWorld() { return &g_world; }

} // namespace Effect
