#pragma once
// Stage traps that hurt whoever touches them: damage zones (type 15), spike plates (30),
// swinging hammers (33) and fires (14 swaps its group's models, 41 animates its flames).
// Each keeps a one-second touch cooldown and runs its looping effects only while seen.
#include "engine/math/MathTypes.h"
#include "game/stage/GimmickBasic.h"

#include <cstdint>

struct SStageObject;

inline constexpr Matrix44 kGimmickFrameIdentity{{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f},
                                                 {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};

// The touch rule the three hurting kinds share: on their damage object, after the
// cooldown, for an actor the definition's affected side admits; then a second's cooldown.
bool TakeGimmickTouch(const CGimmickBasic& hazard, std::int32_t touched, std::int32_t damageObject, std::int32_t actor,
                      float* cooldown);

// States: 0 off (hidden), 1 on.
class CGimmickDamage : public CGimmickBasic {
public:
    bool DealsDamage(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    void OnTouch(std::int32_t object, std::int32_t actor, const Vector4* touch = nullptr) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    std::uint8_t effectsSuspended = 1;
};

// States: 0 idle, 1 armed, 2 sprung, 3 off. The spike rises in 0.5 s, stays 1.5 s and
// sinks in 0.5 s, then the plate is armed again.
class CGimmickNeedle : public CGimmickBasic {
public:
    bool DealsDamage(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    void InitFromData(SStageObjectGroup* data) override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    void OnTouch(std::int32_t object, std::int32_t actor, const Vector4* touch = nullptr) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;
    void PlaceSpike(float t);

    Matrix44 frame = kGimmickFrameIdentity;
    Vector4 spikeRest{0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t phase = -1;
    float cooldown = 0.0f;
    std::int32_t actor = -1;
};

// States: 0 off (hidden), 1 swinging 1.5 s each way.
class CGimmickHammer : public CGimmickBasic {
public:
    bool DealsDamage(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    void OnTouch(std::int32_t object, std::int32_t actor, const Vector4* touch = nullptr) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;
    void Swing(float t);

    Quaternion baseRotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t direction = 1;
    float cooldown = 0.0f;
    float angle = 0.0f;
    std::uint8_t effectsStopped = 1;
};

// States: 0 unlit, 1 igniting, 2 burning, 3 dying down, 4 out, 5 hidden.
class CGimmickFire : public CGimmickBasic {
public:
    void InitFromData(SStageObjectGroup* data) override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    std::uint8_t effectsStopped = 1;
    // Whether the group wears its alternate (burning) models.
    std::uint8_t burningModels = 0;

private:
    void Burning();
    void Unlit();
};
