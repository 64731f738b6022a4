#pragma once
// Walls and objects that attacks smash: the one-object breakables (types 10, 18, 40, 45,
// 62) whose removal waits for the battle's drop, and the step-break (type 21) that gives
// way in three stages as its durability falls.
#include "game/stage/GimmickBasic.h"

#include <cstdint>

struct SStageObject;

// States: 0 intact, 1 broken, 3 removed, 4 disabled; 2 is the loud break that ends in 1.
class CGimmickBreak : public CGimmickBasic {
public:
    // Types 40 and 45 break only by request or a model-hit report; nothing in state 4.
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override {
        return state != 4 && type != 40 && type != 45;
    }
    virtual void OnAttackHit(std::int32_t object, const SGimmickAttack* attack);

    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    void OnHit(std::int32_t object, std::int32_t actor) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    // The object that takes hits and breaks (-1 none): object 1 for type 62.
    SStageObject* LiveObject() const;

    std::uint8_t effectsSuspended = 1;
    std::uint8_t breakRequest = 0;
    float removeTimer = 0.0f;
    // The sequence the wall's drop draws from, apart from the battle's.
    std::uint32_t dropRandom = 0;

private:
    void Break(bool loud);
    void StopPlainEffects();
    void Hit(std::int32_t object, std::int32_t actor, const SGimmickAttack* attack);
};

// States: 0 intact, 1 object 0 gone, 2 objects 0 and 1 gone, 3 all gone, 7 disabled;
// 5, 6 and 4 break into 1, 2 and 3.
class CGimmickStepBreak : public CGimmickBasic {
public:
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return state != 7; }
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    void OnHit(std::int32_t object, std::int32_t actor) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    SStageObject* objects[4] = {};

private:
    void BreakUpTo(std::uint32_t last, bool shake);
};

// The battle's drop for a broken wall once its removal time is up, made from its drop
// record for player 0's unit at the group's centre (a type-45 wall also noted broken
// in player 0's record): whether it made a unit, which removes the wall.
bool CreateGimmickDrop(CGimmickBreak& wall);
