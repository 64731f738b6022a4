#pragma once
// The battle frame's deferred-renderer slots: a view's G-buffer pass (the ground through
// the terrain's writer in the stage's further G-buffer passes), its lighting, the
// composition steps and the propagation volume's passes, in the renderer's order of a
// view, and the propagation lists of the record step; what stands on the deferred ground
// is drawn over the shaded frame at the first translucent pass. While bit 30 of the battle
// environment's flags is set the reflective shadow maps, the volume passes, the decals and
// the indirect pass are left out.
#include "game/battle/scene/BattleMainCalls.h"

// The frame's flag bit that leaves those passes out.
inline constexpr std::uint64_t kDeferredReducedPassBit = 1ull << 30;

void RunBattleDeferredCall(EBattleCall call, const SBattleCallArgs& args);
// True with the answer for the questions the renderer answers (whether the view's
// G-buffer pass began).
bool AnswerBattleDeferredQuery(EBattleQuery query, const SBattleCallArgs& args, bool* answer);
