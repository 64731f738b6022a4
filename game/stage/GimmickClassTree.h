#pragma once
// The gimmick classes as the manager makes them: each derives from the shared base (or
// from the gate, dummy-gate or ship base), is built in zero-filled memory with its own
// members at their starting values, and overrides only the few slots every instance of it
// answers the same way. The kinds built so far live in their own files (included here)
// with their states, updates and requests; each kind registers its types' creators.
#include "engine/math/MathTypes.h"
#include "game/stage/GimmickAppear.h"
#include "game/stage/GimmickAttackPoint.h"
#include "game/stage/GimmickBasic.h"
#include "game/stage/GimmickBreak.h"
#include "game/stage/GimmickBreakGate.h"
#include "game/stage/GimmickDamageGate.h"
#include "game/stage/GimmickDevice.h"
#include "game/stage/GimmickSmallDevices.h"
#include "game/stage/GimmickGate.h"
#include "game/stage/GimmickHazard.h"
#include "game/stage/GimmickTower.h"

#include <cstdint>
#include <cstring>

inline constexpr Matrix44 kGimmickIdentity{{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                                            {0.0f, 0.0f, 0.0f, 1.0f}}};

class CGimmickRollingStone : public CGimmickBasic {
public:
    std::uint8_t block[32] = {};
    void* body = nullptr;
    std::uint32_t counter = 0;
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

// The byte size of each type's class (0 for types without one), for the heap's sizing.
std::uint32_t GetGimmickClassSize(std::uint32_t type);
