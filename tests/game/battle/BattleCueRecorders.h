#pragma once
// Recorders of the battle's sounds and effects for tests that check which were asked for.
#include "game/action/effect/ActionEffects.h"

#include <utility>
#include <vector>

// The effects asked for, by id, and which were stopped and how.
class RecordingBattleEffects final : public IActionEffects {
public:
    Effect::EffectHandle* Play(std::int32_t id, const Effect::SActionEffectParam& request, std::int32_t) override {
        plays.push_back(id);
        lastAt = request.placement.Row(3);
        for (Effect::EffectHandle& h : handles) {
            if (h.id <= Effect::kEffectIdCount) continue;
            h.id = static_cast<std::uint16_t>(id);
            return &h;
        }
        return nullptr;
    }
    void MoveByHandle(Effect::EffectHandle*, const Matrix44&) override {}
    void MoveById(std::int32_t, std::int32_t, const Matrix44&) override {}
    void Stop(Effect::EffectHandle* h, bool immediate) override {
        stops.push_back({h->id, immediate});
        h->id = 0xFFFF;
    }
    void StopById(std::int32_t, std::int32_t, bool) override {}
    void StopAllOfOwner(std::int32_t) override {}
    bool IsPooledEffect(std::int32_t) const override { return false; }
    void PlayPooledAt(std::int32_t, const Vector4&) override {}
    void SetFadeParameter(Effect::EffectHandle*, float fade) override { fades.push_back(fade); }

    std::vector<std::int32_t> plays;
    std::vector<std::pair<std::int32_t, bool>> stops;
    std::vector<float> fades;
    Vector4 lastAt{};
    Effect::EffectHandle handles[8];
};

// The battle sounds asked for, and whether each had a place.
inline std::vector<std::uint32_t> g_battleSounds;
inline std::vector<bool> g_battleSoundsPlaced;
inline void RecordBattleSound(std::uint32_t id, const Vector4* position) {
    g_battleSounds.push_back(id);
    g_battleSoundsPlaced.push_back(position != nullptr);
}

