// The creator-table entries of the ships, the harbour and what rides on ships, installed
// with the stage before any stage is loaded.
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickHarbor.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/GimmickShipAttachment.h"

void RegisterShipGimmicks() {
    (void)RegisterGimmickClass<CGimmickChainShip>(25);
    (void)RegisterGimmickClass<CGimmickMoveShip>(26);
    (void)RegisterGimmickClass<CGimmickDummyShip>(27);
    (void)RegisterGimmickClass<CGimmickHarbor>(35);
    (void)RegisterGimmickClass<CGimmickShipAttachmentTemplate<CGimmickBasic>>(47);
    (void)RegisterGimmickClass<CGimmickShipAttachmentTemplate<CGimmickFire>>(49);
    (void)RegisterGimmickClass<CGimmickShipAttachmentTemplate<CGimmickEffect>>(50);
    (void)RegisterGimmickClass<CGimmickShipAttachmentTemplate<CGimmickEffect>>(51);
}
