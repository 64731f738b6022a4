#pragma once
// The battle frame's shadow slots: the shadow render system made and torn down with the
// scene's render systems, and each view's cascade request started as the record step
// sets the view up and waited for once the view's records are done.
#include "game/battle/scene/BattleMainCalls.h"

class CRenderManager;

void RunBattleShadowCall(CRenderManager* manager, EBattleCall call, const SBattleCallArgs& args);
