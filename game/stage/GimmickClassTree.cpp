/*
 * Maps a gimmick type number to the byte size of the class that serves it, taken from the class
 * definitions at compile time, so a class that gains a member reports its new size without an edit
 * here.
 */
#include "game/stage/GimmickClassTree.h"

namespace {

// sizeof needs the complete class, so a class named in the switch must have its full definition
// included through the header.
template <class T>
constexpr std::uint32_t SizeOf() {
    return static_cast<std::uint32_t>(sizeof(T));
}

} // namespace

// The grouping has to agree with the class names in GimmickCreators.cpp: a type moved to another
// class needs both changed. Types 55 and 56, for example, share CGimmickAllBreakGate, whose size
// already includes its CGimmickGate base. The result covers the object alone, without any
// bookkeeping an allocator adds.
std::uint32_t GetGimmickClassSize(std::uint32_t type) {
    switch (type) {
    case 0: case 1: return SizeOf<CGimmickGate>();
    case 2: case 3: return SizeOf<CGimmickFallingDoor>();
    case 4: return SizeOf<CGimmickClosetDoor>();
    case 5: return SizeOf<CGimmickDrawBridge>();
    case 8: case 9: return SizeOf<CGimmickEffect>();
    case 10: case 18: case 40: case 45: case 62: return SizeOf<CGimmickBreak>();
    case 11: case 12: return SizeOf<CGimmickLadder>();
    case 13: case 54: case 64: case 65: return SizeOf<CGimmickAppear>();
    case 14: case 41: return SizeOf<CGimmickFire>();
    case 15: return SizeOf<CGimmickDamage>();
    case 16: case 31: return SizeOf<CGimmickAttackPoint>();
    case 19: return SizeOf<CGimmickShoushaGate>();
    case 20: return SizeOf<CGimmickCatapultGate>();
    case 21: return SizeOf<CGimmickStepBreak>();
    case 22: return SizeOf<CGimmickIntercept>();
    case 23: return SizeOf<CGimmickRollingStone>();
    case 24: return SizeOf<CGimmickRollingStoneDevice>();
    case 25: return SizeOf<CGimmickChainShip>();
    case 26: return SizeOf<CGimmickMoveShip>();
    case 27: return SizeOf<CGimmickDummyShip>();
    case 28: return SizeOf<CGimmickWater>();
    case 29: return SizeOf<CGimmickLever>();
    case 30: return SizeOf<CGimmickNeedle>();
    case 33: return SizeOf<CGimmickHammer>();
    case 34: return SizeOf<CGimmickFan>();
    case 35: return SizeOf<CGimmickHarbor>();
    case 36: case 53: return SizeOf<CGimmickAiming>();
    case 38: return SizeOf<CGimmickManiWheel>();
    case 42: return SizeOf<CGimmickRotate>();
    case 43: return SizeOf<CGimmickGust>();
    // Each attachment is sized as its own instantiation, because the base passed to the template
    // changes the size.
    case 47: return SizeOf<CGimmickShipAttachmentTemplate<CGimmickBasic>>();
    case 48: return SizeOf<CGimmickEnvMapSwitch>();
    case 49: return SizeOf<CGimmickShipAttachmentTemplate<CGimmickFire>>();
    case 50: case 51: return SizeOf<CGimmickShipAttachmentTemplate<CGimmickEffect>>();
    case 55: case 56: return SizeOf<CGimmickAllBreakGate>();
    case 57: return SizeOf<CGimmickHealSpring>();
    case 58: return SizeOf<CGimmickElevatorTower>();
    case 59: return SizeOf<CGimmickAppearElevatorTower>();
    case 60: return SizeOf<CGimmickMotionGate>();
    case 61: return SizeOf<CGimmickMotion>();
    case 63: return SizeOf<CGimmickActAttackPoint>();
    // Covers the gaps in the numbering, such as 6 and 17, as well as numbers past the last type.
    default: return 0;
    }
}
