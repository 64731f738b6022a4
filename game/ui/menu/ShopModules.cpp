/*
 * Gives the church counter two extra entry states, for a requested visit and for an outcome, each
 * of which passes to state 0 after one step; other states use the base flow.
 */
#include "game/ui/menu/ShopModules.h"

void CUIShopModuleChurch::BeginRequestedVisit(std::int32_t kind) {
    switch (kind) {
    case 0:
        requestedVisit = 1;
        nextState = kRequestedVisitState;
        break;
    case 1:
        outcome = 0;
        nextState = kOutcomeState;
        break;
    case 2:
        outcome = 1;
        nextState = kOutcomeState;
        break;
    default: break;
    }
}

void CUIShopModuleChurch::Step() {
    if (state == kRequestedVisitState || state == kOutcomeState) {
        nextState = 0;
        return;
    }
    CUIShopModuleBase::Step();
}
