#pragma once
// The small stage devices: a field of wind that pushes whoever stands in it, a body of
// water whose level rises and falls, a trap that takes aim at whoever steps onto it, a
// structure that collapses along a recorded path, a swinging machine of three moving
// parts, and the switch between the stage's two environment maps. Scripts drive them
// through their requests; their states go into the battle's state image.
#include "engine/math/MathTypes.h"
#include "game/stage/GimmickBasic.h"

#include <cstdint>

// Type 43: a rectangle along the local z axis of its first object, `width` across and
// `length` long (the kind-4 parameter block of its id; zeros without one).
class CGimmickGust : public CGimmickBasic {
public:
    static constexpr float kPushPerSecond = 1500.0f;
    static constexpr float kFullPushReach = 1000.0f;
    CGimmickGust();
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override { (void)SetState(0); }
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    // The push of the wind at the point (the model index is not read); false when off,
    // without parameters or outside.
    bool GetStandPoint(Vector4* push, Vector4* copy, const Vector4& point, const Vector4& velocity,
                       std::int32_t model) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override { return (request == 0 || request == 1) && state == request; }
    bool RequestState(std::int32_t request) override;
    bool ContainsViewPlayer(std::uint32_t view) const;
    bool Contains(const Vector4& world, Vector4* local) const;

    Matrix44 frame;
    Vector4 direction{0.0f, 0.0f, 0.0f, 0.0f};
    float strength = 0.0f;
    float width = 0.0f;
    float length = 0.0f;
    bool hasParameters = false;
    std::uint8_t effectsStopped = 1;
};

// Type 28: every object of the group at one height, eased between the first object's
// height at set-up and the raised height of its kind-3 block (1000 without one).
class CGimmickWater : public CGimmickBasic {
public:
    static constexpr float kMoveSeconds = 3.0f;
    enum : std::int32_t { kLow = 0, kRising = 1, kRaised = 2, kFalling = 3, kExternal = 4 };
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override { (void)SetState(kLow); }
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;
    void SetLevel(float fraction);
    // Only in the external state: every object at the height.
    bool SetLevelHeight(float height);

    float lowLevel = 0.0f;
    float raisedLevel = 1000.0f;
};

// Types 36 and 53: armed, it triggers when an actor its class allows touches its first
// object, and holds for 6 s, dealing damage, before it re-arms.
class CGimmickAiming : public CGimmickBasic {
public:
    static constexpr float kHoldSeconds = 6.0f;
    enum : std::int32_t { kIdle = 0, kArmed = 1, kTriggered = 2 };
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override { state = kIdle; }
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    void OnTouch(std::int32_t object, std::int32_t actor, const Vector4* touch = nullptr) override;
    bool DealsDamage(std::int32_t, std::int32_t, std::int32_t) const override { return state == kArmed; }
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override { return (request == 0 || request == 1) && state == request; }
    bool RequestState(std::int32_t request) override;
    // The id of the first kind-1 attachment of the trigger object's model; -1 none.
    std::int32_t TargetId() const;

    SStageObject* trigger = nullptr;
    Vector4 targetPosition{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t triggerCount = 0;
};

// Type 22: once its durability is spent it breaks its second object and moves its first
// along its track (kind 1 of its id) to the track's end.
class CGimmickIntercept : public CGimmickBasic {
public:
    enum : std::int32_t { kStanding = 0, kFalling = 1, kFallen = 2, kDisabled = 3 };
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    void OnHit(std::int32_t object, std::int32_t actor) override;
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return state != kDisabled; }
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;
    // The first object at the track's pose for the time; whether the track has ended.
    bool SampleTrack(float seconds);

    SStageObject* slots[3] = {};
};

// Type 24: parts 0 and 1 ride on part 2 and all three swing about their x axes in a
// 10-second cycle while it runs; part 3 carries the broken machine's effect.
class CGimmickRollingStoneDevice : public CGimmickBasic {
public:
    static constexpr float kCycleSeconds = 10.0f;
    static constexpr float kSwing[3] = {0.24761684f, 0.74321699f, 0.18384949f};
    enum : std::int32_t { kIdle = 0, kRunning = 1, kBroken = 2, kBreaking = 3 };
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override { (void)SetState(kIdle); }
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    void OnHit(std::int32_t object, std::int32_t actor) override;
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return state == kRunning; }
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;
    void Pose(float t);
    void BreakParts(bool quiet);
    void RestoreParts();

    Quaternion rotations[3] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    Vector4 positions[3] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    SStageObject* slots[4] = {};
    std::uint8_t effectsStopped = 1;

private:
    void HideStages(SStageObject* part);
};

// Type 48: state s selects environment-map variant s for the stage's shaders.
class CGimmickEnvMapSwitch : public CGimmickBasic {
public:
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override { (void)SetState(0); }
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override { return (request == 0 || request == 1) && state == request; }
    bool RequestState(std::int32_t request) override;
};

// Variant 0 the stage's own map (0), variant 1 the alternate (5), for both views; only
// entry 0 has variants.
void SelectEnvMapVariant(std::uint32_t entry, std::uint32_t variant);
// Whether the view's player stands in a gust that is on.
bool IsViewInsideGust(std::uint32_t view);
// The water gimmicks of the id in their external state at the height; whether any took it.
bool SetWaterLevelById(std::int32_t id, float height);
