#pragma once
// Stage mechanisms that move when scripts ask or attacks strike: levers (type 29), the
// wheel that sinks its lift (38), drawbridges (5), ladders (11, 12), turning props (42),
// fans (34) and script-driven animation groups (61).
#include "engine/math/MathTypes.h"
#include "game/stage/GimmickBasic.h"

#include <cstdint>

struct SStageObject;

// States: 0 back, 1 pulling, 2 pulled, 3 returning, 4 locked pulled, 5 locked back.
class CGimmickLever : public CGimmickBasic {
public:
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    std::uint8_t toggleRequest = 0;
    std::uint8_t effectsStopped = 1;
};

// States: 0 off, 1 idle, 2 turning, 3 full speed, 4 slowing, 5 finished, 6 finish request.
class CGimmickManiWheel : public CGimmickBasic {
public:
    static constexpr float kStrikePush = 3.6651914f;
    static constexpr float kFullSpin = 15.707964f;

    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    void OnHit(std::int32_t object, std::int32_t actor) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;
    // The wheel struck once: a strike the hit evaluation accepted.
    void Strike();
    bool SetLiftMode(std::int32_t mode);
    void PoseLift(float t);

    Quaternion wheelBase{0.0f, 0.0f, 0.0f, 1.0f};
    Quaternion liftBase[3] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    Vector4 liftRest[4] = {};
    float angle = 0.0f;
    float push = 0.0f;
    float spin = 0.0f;
    std::int32_t liftMode = -1;
    float liftLevel = 0.0f;
    std::uint8_t hitFlag = 0;
    std::uint8_t effectsStopped = 1;

private:
    void SpinStep(float step);
    void TurnStep(float step);
};

// States: 0 at rest, 1 turning out, 2 turned out, 3 turning back (1.5 s each way).
class CGimmickDrawBridge : public CGimmickBasic {
public:
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;
    void Pose(float t);

    Quaternion baseRotation{0.0f, 0.0f, 0.0f, 1.0f};
    float angle = 0.0f;
};

// States: 0 idle, 1 a player is near, 2 hidden, 3 breaking (type 12, hidden 0.5 s later).
class CGimmickLadder : public CGimmickBasic {
public:
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    // Counted down by the climbers that leave it.
    std::uint32_t counter = 0;

private:
    // Whether a view's player actor stands within 500 of the ladder point in the ground plane.
    bool IsPlayerNear() const;
};

// States: 0 turning (two-thirds of a turn a second), 1 stopped.
class CGimmickRotate : public CGimmickBasic {
public:
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    std::int32_t Clear() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    float angle = 0.0f;
    std::uint8_t effectsStopped = 1;
};

// States: 0 stopped, 1 speeding up, 2 spinning (three turns a second), 3 slowing down.
class CGimmickFan : public CGimmickBasic {
public:
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;
    void Pose();

    Quaternion baseRotation{0.0f, 0.0f, 0.0f, 1.0f};
    float angle = 0.0f;
    float slowFrom = 0.0f;
    std::uint8_t effectsStopped = 1;
};

// Up to four objects whose animation the camp's and scripts' calls play.
class CGimmickMotion : public CGimmickBasic {
public:
    static constexpr std::uint32_t kObjects = 4;
    void InitFromData(SStageObjectGroup* data) override;
    std::int32_t Clear() override;
    void StartEffects(std::int32_t slot);
    void StopEffects();
    void SetVariant(std::int32_t variant, bool atEnd);
    bool IsMotionDone() const;

    SStageObject* objects[kObjects] = {};
    std::int32_t objectCount = 0;
};
