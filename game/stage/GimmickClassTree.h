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
#include "game/stage/GimmickHarbor.h"
#include "game/stage/GimmickHazard.h"
#include "game/stage/GimmickRollingStone.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/GimmickShipAttachment.h"
#include "game/stage/GimmickTower.h"

#include <cstdint>
#include <cstring>

inline constexpr Matrix44 kGimmickIdentity{{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                                            {0.0f, 0.0f, 0.0f, 1.0f}}};

// The byte size of each type's class (0 for types without one), for the heap's sizing.
std::uint32_t GetGimmickClassSize(std::uint32_t type);
