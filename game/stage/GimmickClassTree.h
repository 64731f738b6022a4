#pragma once
// The gimmick classes as the manager makes them: each derives from the shared base (or
// from the gate, dummy-gate or ship base), is built in zero-filled memory with its own
// members at their starting values, and overrides only the few slots every instance of it
// answers the same way. The kinds' states, updates and requests are added to these
// classes where each kind is built, and each registers its types' creators then.
#include "engine/math/MathTypes.h"
#include "game/stage/GimmickBasic.h"
#include "game/stage/GimmickBreakGate.h"
#include "game/stage/GimmickDamageGate.h"
#include "game/stage/GimmickDevices.h"
#include "game/stage/GimmickGate.h"

#include <cstdint>
#include <cstring>

inline constexpr Matrix44 kGimmickIdentity{{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                                            {0.0f, 0.0f, 0.0f, 1.0f}}};

// Breakable walls and objects (types 10, 18, 40, 45, 62): hit by attacks of their own.
class CGimmickBreak : public CGimmickBasic {
public:
    // Types 40 and 45 break only by request or a model-hit report; nothing in state 4.
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override {
        return state != 4 && type != 40 && type != 45;
    }
    virtual void OnAttackHit(std::int32_t /*object*/, const void* /*attack*/) {}

    std::uint8_t effectsSuspended = 1;
    std::uint8_t breakRequest = 0;
    float removeTimer = 0.0f;
};

class CGimmickStepBreak : public CGimmickBasic {
public:
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return state != 7; }
    void* objects[4] = {};
};

class CGimmickEffect : public CGimmickBasic {};

class CGimmickAppear : public CGimmickBasic {
public:
    std::uint8_t effectsStopped = 1;
};

class CGimmickHealSpring : public CGimmickBasic {
public:
    std::uint8_t effectsStopped = 1;
};

class CGimmickRollingStone : public CGimmickBasic {
public:
    std::uint8_t block[32] = {};
    void* body = nullptr;
    std::uint32_t counter = 0;
};

class CGimmickFire : public CGimmickBasic {
public:
    void* effect = nullptr;
    std::uint8_t effectsStopped = 1;
};

// Touching it hurts.
class CGimmickDamage : public CGimmickBasic {
public:
    bool DealsDamage(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    void* effect = nullptr;
    std::uint8_t effectsStopped = 1;
};

// Type 31's point is attacked; type 16's only marks a place.
class CGimmickAttackPoint : public CGimmickBasic {
public:
    CGimmickAttackPoint() { std::memset(marks, 0xFF, sizeof marks); }
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return type == 31; }
    void* owner = nullptr;
    std::uint8_t marks[32];
};

class CGimmickActAttackPoint : public CGimmickBasic {
public:
    void* owner = nullptr;
    std::int32_t unit = -1;
    std::uint8_t effectsStopped = 1;
};

class CGimmickRotate : public CGimmickBasic {
public:
    Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t axis = 0;
    void* effect = nullptr;
    std::uint8_t effectsStopped = 1;
};

class CGimmickMotion : public CGimmickBasic {
public:
    void* objects[4] = {};
    std::uint32_t variant = 0;
    std::uint8_t listByte = 0;
};

class CGimmickLadder : public CGimmickBasic {
public:
    void* lower = nullptr;
    void* upper = nullptr;
    // Counted down by the climbers that leave it.
    std::uint32_t counter = 0;
};

class CGimmickDrawBridge : public CGimmickBasic {
public:
    void* bridge = nullptr;
    void* chain = nullptr;
    void* effects[3] = {};
};

class CGimmickNeedle : public CGimmickBasic {
public:
    bool DealsDamage(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    Matrix44 frame = kGimmickIdentity;
    void* plate = nullptr;
    void* effect = nullptr;
    std::int32_t actor = -1;
    std::uint32_t counter = 0;
};

class CGimmickLever : public CGimmickBasic {
public:
    void* handle = nullptr;
    std::uint8_t effectsStopped = 1;
    std::uint8_t thrown = 0;
    std::uint8_t listByte = 0;
};

class CGimmickHammer : public CGimmickBasic {
public:
    bool DealsDamage(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    void* head = nullptr;
    void* arm = nullptr;
    void* effects[2] = {};
    std::uint32_t direction = 1;
    float cooldown = 0.0f;
    std::uint8_t effectsStopped = 1;
};

class CGimmickFan : public CGimmickBasic {
public:
    void* blades = nullptr;
    void* wind = nullptr;
    void* effects[2] = {};
    void* sound = nullptr;
    std::uint8_t effectsStopped = 1;
};

class CGimmickManiWheel : public CGimmickBasic {
public:
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
};

// Ships: their model slots and the link data and motion record they drive.
class CGimmickShipBasic : public CGimmickBasic {
public:
    void* motion = nullptr;
    void* links = nullptr;
    void* slots[12] = {};
};
class CGimmickChainShip : public CGimmickShipBasic {
public:
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    void* chain = nullptr;
    std::int32_t linkedShip = -1;
};
class CGimmickMoveShip : public CGimmickShipBasic {
public:
    // Attackable while its state word says it stands at its mooring.
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return stateWord == 1; }
    void* track = nullptr;
    std::int32_t sound = -1;
    std::uint16_t key = 0;
    std::uint32_t stateWord = 0;
};
class CGimmickDummyShip : public CGimmickShipBasic {
public:
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    bool GetStandPoint(Vector4*, Vector4*, const Vector4&, const Vector4&, std::int32_t) override { return false; }
};
class CGimmickHarbor : public CGimmickShipBasic {};

// Crates, fires and effects that ride on a ship.
template <class TBase>
class CGimmickShipAttachmentTemplate : public TBase {
public:
    CGimmickBasic* ship = nullptr;
    Matrix44 offset = kGimmickIdentity;
};

// The towers' second interface: their level, its move time and the reached flag.
class CElevatorTower {
public:
    virtual ~CElevatorTower() = default;
    std::uint64_t pairs[16][2] = {};
    std::uint8_t block[128] = {};
    float moveSeconds = 0.0f;
    float height = 0.0f;
    std::uint32_t level = 0;
};
class CGimmickElevatorTower : public CGimmickBasic, public CElevatorTower {};
class CGimmickAppearElevatorTower : public CGimmickAppear, public CElevatorTower {};

// The byte size of each type's class (0 for types without one), for the heap's sizing.
std::uint32_t GetGimmickClassSize(std::uint32_t type);
