#pragma once
// The battle frame's scene-director slots: the director made ready with the battle's
// systems (its ring, then its four tables) and let go with them, drained once a battle
// step after the actor jobs, and handed each view's results in the record step. The
// actors' posts reach it through the battle world's event sink. The battle's halt asks
// it whether a notable defeat's finish has frozen view 0.
#include "game/battle/scene/BattleMainCalls.h"

void InstallBattleDirectorEvents();
void RemoveBattleDirectorEvents();
void RunBattleDirectorCall(EBattleCall call, const SBattleCallArgs& args);
// True when the query is the director's; its answer then in *answer.
bool AnswerBattleDirectorQuery(EBattleQuery query, bool* answer);
