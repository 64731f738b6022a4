/*
 * Fills the gimmick creator table by tying type numbers to the classes that implement them. The
 * manager later looks up a creator by the type number in a group's definition.
 */
#include "game/stage/GimmickKinds.h"

#include "game/stage/GimmickClassTree.h"
#include "game/stage/GimmickCreators.h"

// One class may serve several numbers: 10, 18, 40, 45 and 62 all create CGimmickBreak, which can
// still tell them apart because the manager sets the type before InitFromData. A number that the
// manager files or tests by, such as 29 for levers or 61 for motions, has to stay in step with the
// one used here. The registrations' results are ignored, so a refused one passes silently at this
// point.
void RegisterStageGimmickKinds() {
    (void)RegisterGimmickClass<CGimmickDrawBridge>(5);
    (void)RegisterGimmickClass<CGimmickEffect>(8);
    (void)RegisterGimmickClass<CGimmickEffect>(9);
    (void)RegisterGimmickClass<CGimmickBreak>(10);
    (void)RegisterGimmickClass<CGimmickLadder>(11);
    (void)RegisterGimmickClass<CGimmickLadder>(12);
    (void)RegisterGimmickClass<CGimmickAppear>(13);
    (void)RegisterGimmickClass<CGimmickFire>(14);
    (void)RegisterGimmickClass<CGimmickDamage>(15);
    (void)RegisterGimmickClass<CGimmickAttackPoint>(16);
    (void)RegisterGimmickClass<CGimmickBreak>(18);
    (void)RegisterGimmickClass<CGimmickStepBreak>(21);
    (void)RegisterGimmickClass<CGimmickRollingStone>(23);
    (void)RegisterGimmickClass<CGimmickLever>(29);
    (void)RegisterGimmickClass<CGimmickNeedle>(30);
    (void)RegisterGimmickClass<CGimmickAttackPoint>(31);
    (void)RegisterGimmickClass<CGimmickHammer>(33);
    (void)RegisterGimmickClass<CGimmickFan>(34);
    (void)RegisterGimmickClass<CGimmickManiWheel>(38);
    (void)RegisterGimmickClass<CGimmickBreak>(40);
    (void)RegisterGimmickClass<CGimmickFire>(41);
    (void)RegisterGimmickClass<CGimmickRotate>(42);
    (void)RegisterGimmickClass<CGimmickBreak>(45);
    (void)RegisterGimmickClass<CGimmickAppear>(54);
    (void)RegisterGimmickClass<CGimmickHealSpring>(57);
    (void)RegisterGimmickClass<CGimmickElevatorTower>(58);
    (void)RegisterGimmickClass<CGimmickAppearElevatorTower>(59);
    (void)RegisterGimmickClass<CGimmickMotion>(61);
    (void)RegisterGimmickClass<CGimmickBreak>(62);
    (void)RegisterGimmickClass<CGimmickActAttackPoint>(63);
    (void)RegisterGimmickClass<CGimmickAppear>(64);
    (void)RegisterGimmickClass<CGimmickAppear>(65);
}
