#pragma once
// The battle's objective spots: points that actors occupy (type 16; type 31 can also be
// attacked down) and the acting point (type 63) that publishes one marked spot of its
// group into the battle's attack-point table while it is shown.
#include "game/stage/GimmickBasic.h"

#include <cstdint>

// States: 0 free, 1 occupied, 3 destroyed, 4 disabled; 2 destroys (type 31) into 3.
class CGimmickAttackPoint : public CGimmickBasic {
public:
    static constexpr std::uint32_t kOccupants = 8;
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return type == 31; }
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    void OnHit(std::int32_t object, std::int32_t actor) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    // The actor handles occupying the point (-1 empty). Nothing in the battle fills them
    // yet; the point only reads and clears them.
    std::uint32_t occupants[kOccupants] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                           0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

private:
    void RemoveOccupants();
};

// States: 0 shown and published, 1 hidden.
class CGimmickActAttackPoint : public CGimmickBasic {
public:
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    // The battle attack-point entry held (-1 none, 0..7).
    std::int32_t unit = -1;
    std::uint8_t effectsStopped = 1;

private:
    void SetUp();
};

// The first part entry of kind 1 among the object's eight: its value, its place in the
// world and its heading (the spot's forward axis through its angles and the object's
// matrix); false when the object has none.
bool FindMarkedSpot(const SStageObject& object, std::int32_t* value, Vector4* position, float* heading);
