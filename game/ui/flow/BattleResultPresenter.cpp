/*
 * Keeps one static presenter; once active is set, the next Update sets closing, which stays set
 * until Reset.
 */
#include "game/ui/flow/BattleResultPresenter.h"

namespace {
CBattleResultPresenter g_battleResultPresenter;
} // namespace

CBattleResultPresenter& GetBattleResultPresenter() { return g_battleResultPresenter; }

void CBattleResultPresenter::Reset() {
    active = 0;
    closing = 0;
    afterBattle = 0;
    firstWord = -1;
    secondWord = 0;
}

void CBattleResultPresenter::Update() {
    if (active != 0) closing = 1;
}
