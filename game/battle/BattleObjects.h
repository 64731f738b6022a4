#pragma once
// The battle's objects bound to stage gimmicks and the battle's records of the stage's
// event gimmicks. A battle object's state switches its gimmick: 0 off, 1 announced (once),
// 2 on with its effect and sound, counted among the active objects. The gimmicks sit in
// the stage, above the battle: the stage installs the switch.
#include "engine/math/MathTypes.h"

#include <cstdint>

class IBattleObjectGimmicks {
public:
    virtual ~IBattleObjectGimmicks() = default;
    virtual void SetGimmickSwitch(std::int32_t gimmick, bool on) = 0;
};
// Null withdraws it; without one the objects change only their own records.
void SetBattleObjectGimmicks(IBattleObjectGimmicks* gimmicks);

class CBattleObject {
public:
    static constexpr std::int32_t kOnEffect = 2430;
    static constexpr std::uint32_t kCount = 32;

    // State 0..2; true when it was taken. A state already held changes nothing.
    bool SetState(std::int32_t state);
    std::int32_t GetState() const { return m_state; }
    bool WasAnnounced() const { return m_announced != 0; }
    void Place(std::int32_t gimmick, const Vector4& position) {
        m_gimmick = gimmick;
        m_position = position;
    }
    std::int32_t GetGimmick() const { return m_gimmick; }

private:
    std::int32_t m_gimmick = -1;
    Vector4 m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t m_state = 0;
    std::uint8_t m_announced = 0;
};

// The battle's record of a stage event gimmick: the part state it is restored to and
// where it stands; valid once a part state is given.
struct S_EVENT_GIMMICK_RECORD {
    std::int32_t partState = -1;
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    bool IsValid() const { return partState >= 0 && partState <= 2; }
};
