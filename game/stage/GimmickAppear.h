#pragma once
// The kinds that only switch their group on and off: appearing objects (types 13, 54, 64,
// 65), effect groups (8, 9) and the healing spring (57) that restores side 0's units
// around it every five seconds while it is on.
#include "game/stage/GimmickBasic.h"

#include <cstdint>

// States: 0 shown, 1 hidden. Types 54 and 64 start hidden.
class CGimmickAppear : public CGimmickBasic {
public:
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;
    void SetUp();

    std::uint8_t effectsStopped = 1;
};

// States: 0 off, 1 effects playing, 2 on but out of view. Types 8 and 50 are always on
// and refuse every request.
class CGimmickEffect : public CGimmickBasic {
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
};

// States: 0 active, 1 inactive (hidden). The heal timer survives deactivation.
class CGimmickHealSpring : public CGimmickBasic {
public:
    static constexpr float kHealSeconds = 5.0f;
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    std::uint8_t effectsStopped = 1;
    float healTimer = kHealSeconds;
    std::uint32_t heals = 0;

private:
    void SetUp();
};

// Every standing unit of the side within the area around the centre back at full hit
// points; how many were.
std::uint32_t HealSideInArea(std::int32_t side, const Vector4& centre, float radius);
