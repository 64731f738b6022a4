#pragma once
// Swing gates that show their damage (types 19 and 20): attacks wear them through damage
// levels that swap the visible leaves or break off pieces, until they fall. They open,
// close and break by the same machine; they start open.
#include "engine/math/MathTypes.h"
#include "game/stage/GimmickBasic.h"

#include <cstdint>

class CGimmickBreakDummyGateBasic : public CGimmickBasic {
public:
    static constexpr float kMoveSeconds = 1.5f;
    enum : std::int32_t { kOpen = 0, kClosing = 1, kClosed = 2, kOpening = 3, kBroken = 4, kBreaking = 5, kRemoved = 6 };

    void InitFromData(SStageObjectGroup* data) override;
    // Four words: the state (opening saved open, closing closed, breaking broken), the
    // group's script value, the durability and its maximum.
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return state != kRemoved; }
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    virtual void ShakeCamera();
    virtual void ShowDamageLevel(std::int32_t /*level*/, bool /*immediate*/) {}
    virtual void UpdateMotion(float /*a*/, float /*b*/) {}
    // The look for the durability: level 1 after the first damage, 2 below half, and the
    // break below 1.
    void UpdateDamageLook(bool immediate);

    float duration = kMoveSeconds;
    float configuredDuration = kMoveSeconds;
    std::int32_t level = -1;
    Quaternion placedRotations[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};

protected:
    SStageObject* GroupObject(std::uint32_t i) const;
    // Both leaves at the swing of a, their collision only when b is 1 (the closed pose).
    void SwingLeaves(SStageObject* left, SStageObject* right, float a, float b);
    void StartMove();
};

// Type 19: three looks of each leaf (objects 0..2 left, 3..5 right); the current level k
// shows left k and right k + 3.
class CGimmickShoushaGate : public CGimmickBreakDummyGateBasic {
public:
    static constexpr std::uint32_t kObjects = 7;
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    void OnHit(std::int32_t object, std::int32_t actor) override;
    bool SetState(std::int32_t s) override;
    void ShowDamageLevel(std::int32_t newLevel, bool immediate) override;
    void UpdateMotion(float a, float b) override;

    SStageObject* parts[kObjects] = {};

private:
    SStageObject* Left() const { return level >= 0 && level < 3 ? parts[level] : nullptr; }
    SStageObject* Right() const { return level >= 0 && level < 3 ? parts[level + 3] : nullptr; }
    void Arrive();
};

// Type 20: two leaves, three damage pieces that break off in turn and a holder of the
// broken gate's debris effect.
class CGimmickCatapultGate : public CGimmickBreakDummyGateBasic {
public:
    static constexpr std::uint32_t kObjects = 7;
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    void Update(float step) override;
    void OnHit(std::int32_t object, std::int32_t actor) override;
    bool SetState(std::int32_t s) override;
    void ShowDamageLevel(std::int32_t newLevel, bool immediate) override;
    void UpdateMotion(float a, float b) override;
    void OnMoveStart();
    void OnRest();
    void OnMoveEnd();

    SStageObject* parts[kObjects] = {};
    std::uint8_t effectsSuspended = 1;

private:
    void ResetLook();
};
