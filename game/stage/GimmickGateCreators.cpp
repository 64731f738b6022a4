// The creator-table entries of the gates, doors and small devices, installed with the
// stage before any stage is loaded.
#include "game/stage/GimmickBreakGate.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickDamageGate.h"
#include "game/stage/GimmickSmallDevices.h"
#include "game/stage/GimmickGate.h"

// Ties gimmick type numbers to the classes created for them. A class may be entered under several
// numbers, as CGimmickGate is for 0 and 1 and CGimmickFallingDoor for 2 and 3, and those two then
// choose their behaviour by `type`, so a number must match what its class tests for. Registration
// results are dropped, so a refused entry goes unreported here.
void RegisterGateAndDeviceGimmicks() {
    (void)RegisterGimmickClass<CGimmickGate>(0);
    (void)RegisterGimmickClass<CGimmickGate>(1);
    (void)RegisterGimmickClass<CGimmickFallingDoor>(2);
    (void)RegisterGimmickClass<CGimmickFallingDoor>(3);
    (void)RegisterGimmickClass<CGimmickClosetDoor>(4);
    (void)RegisterGimmickClass<CGimmickAllBreakGate>(55);
    (void)RegisterGimmickClass<CGimmickAllBreakGate>(56);
    (void)RegisterGimmickClass<CGimmickMotionGate>(60);
    (void)RegisterGimmickClass<CGimmickShoushaGate>(19);
    (void)RegisterGimmickClass<CGimmickCatapultGate>(20);
    (void)RegisterGimmickClass<CGimmickIntercept>(22);
    (void)RegisterGimmickClass<CGimmickRollingStoneDevice>(24);
    (void)RegisterGimmickClass<CGimmickWater>(28);
    (void)RegisterGimmickClass<CGimmickAiming>(36);
    (void)RegisterGimmickClass<CGimmickAiming>(53);
    (void)RegisterGimmickClass<CGimmickGust>(43);
    (void)RegisterGimmickClass<CGimmickEnvMapSwitch>(48);
}
