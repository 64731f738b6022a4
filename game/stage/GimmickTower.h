#pragma once
// Elevator towers: a group of up to 16 objects carried between seven levels 7000 apart,
// a higher level number lower down, with a shake as a move starts and scene-director
// events while it moves and when it arrives. The movement is the mix-in; type 58 is a
// plain tower, type 59 one that can also appear and vanish.
#include "engine/math/MathTypes.h"
#include "game/stage/GimmickAppear.h"
#include "game/stage/GimmickBasic.h"

#include <cstdint>

struct SStageObject;
struct SStageObjectGroup;

// Level states: 3k at level k (0..6), 3k + 1 moving from k to k + 1, 3k + 2 from k + 1 to k.
class CElevatorTower {
public:
    static constexpr std::uint32_t kObjects = 16;
    static constexpr float kLevelDrop = 7000.0f;
    virtual ~CElevatorTower() = default;
    void Init(SStageObjectGroup* group);
    void Start() { (void)SetLevelState(0); }
    void ClearTower();
    void UpdateTower(float step);
    bool SetLevelState(std::uint32_t levelState);
    bool IsAtLevel(std::int32_t request) const;
    bool RequestLevel(std::int32_t request);
    virtual const Vector4* GetTowerPosition() const = 0;
    virtual void ShakeAt(std::int32_t shakeType, const Vector4& position, float strength) = 0;
    // The level-request number the tower now answers to: 2..8 at a level, 9 moving
    // down, 10 moving up.
    std::int32_t ReachedRequest() const;

    Vector4 restPositions[kObjects] = {};
    Vector4 basePosition{0.0f, 0.0f, 0.0f, 1.0f};
    SStageObject* objects[kObjects] = {};
    SStageObjectGroup* towerGroup = nullptr;
    float moveTimer = 0.0f;
    float moveDuration = 0.0f;
    std::uint32_t levelState = 0;
    std::uint8_t feedbackEnabled = 1;

private:
    void Place(float t, std::uint32_t levelState);
};

// Towers answer the battle's tower requests (asked through the shared request field) on
// their next update.
class CGimmickElevatorTower : public CGimmickBasic, public CElevatorTower {
public:
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    std::int32_t Clear() override;
    void Update(float step) override;
    const Vector4* GetTowerPosition() const override;
    void ShakeAt(std::int32_t shakeType, const Vector4& position, float strength) override;
};

class CGimmickAppearElevatorTower : public CGimmickAppear, public CElevatorTower {
public:
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    std::int32_t Clear() override;
    void Update(float step) override;
    const Vector4* GetTowerPosition() const override;
    void ShakeAt(std::int32_t shakeType, const Vector4& position, float strength) override;
};

// The scene director's tower events (11 moving, 12 arrived).
void PostTowerEvent(std::int32_t kind);
