#pragma once
// A stationary field hazard that launches projectile actors: a trap firing along its
// own direction when a unit steps into the box in front of it, or a bombardment that
// drops shots on random points of a field rectangle at random intervals.
#include "engine/math/MathTypes.h"
#include "game/battle/UnitTimer.h"

#include <cstdint>

namespace Effect {
struct EffectHandle;
}

class CBulletGenerator {
public:
    static constexpr std::uint32_t kCount = 8;
    enum Kind : std::int32_t { kNone = -1, kTrap = 0, kBombardment = 1 };
    enum State : std::uint32_t { kIdle = 0, kWaiting = 1, kArmed = 2 };

    CBulletGenerator() { Reset(); }
    virtual ~CBulletGenerator() { Stop(); }
    CBulletGenerator(const CBulletGenerator&) = delete;
    CBulletGenerator& operator=(const CBulletGenerator&) = delete;

    void Reset();
    bool Setup(std::int32_t kind, const Vector4& position, float direction);
    void Stop();
    // One battle step of the given seconds.
    void Update(float seconds);
    bool IsTriggered() const;
    void Fire();

    std::int32_t GetKind() const { return m_kind; }
    std::uint32_t GetState() const { return m_state; }
    const Vector4& GetBoxMinimum() const { return m_boxMin; }
    const Vector4& GetBoxMaximum() const { return m_boxMax; }
    // Shots launched since the set-up.
    std::uint32_t GetShotCount() const { return m_shots; }

private:
    void ShowEffect(std::int32_t id);
    void StartBombardmentWait();

    std::int32_t m_kind = kNone;
    Vector4 m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_direction = 0.0f;
    std::uint32_t m_state = kIdle;
    SUnitTimer m_timer;
    Vector4 m_boxMin = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 m_boxMax = {0.0f, 0.0f, 0.0f, 1.0f};
    Effect::EffectHandle* m_effect = nullptr;
    std::uint32_t m_shots = 0;
};
