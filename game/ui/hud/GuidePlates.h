#pragma once
// The command guide plates under the battle HUD's bars: a bar with the button labels of
// the allied-monster bar, of the item bar and of the player's actions.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

struct GuidePlate {
    CPrimStretch3 bar;
    CPrimSprt labels[2];
};
struct ActionGuidePlate {
    CPrimStretch3 bar;
    CPrimSprt labels[3];
};

void LayoutAllyBarGuide(GuidePlate& block, PrimVec2 pos);
void LayoutItemBarGuide(GuidePlate& block, PrimVec2 pos);
// The third label (special before alternate) widens the bar from 800 to 972.
void LayoutActionGuide(ActionGuidePlate& block, PrimVec2 pos, bool specialReady, bool alternateReady);
