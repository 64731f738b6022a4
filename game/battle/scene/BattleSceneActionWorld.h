#pragma once
// The battle as the actor layer sees it while a battle scene runs: the battle world's
// answers, and those only the scene's own systems can give (the cameras, the HUD and its
// panels, the paragraphs, the scene director, the render manager), which sit above the
// battle world. The scene installs this world for the actor layer.
#include "game/battle/BattleActionWorld.h"

class CBattleSceneActionWorld final : public CBattleActionWorld {
public:
    // --- motion-node frames: defeat, timed events, after-input steps; hits and their predicates ---

    // --- input modules, command assist, effect modules and the small field actions ---

    // --- the ruler trip, the views, the scene director and the render manager ---

    // --- node entry and attack spawning ---

    // --- notifications, bodies, conditions, AI and army records, keys and environment ---
    // (BattleSceneActionWorldRecords.cpp) The camera manager's current module of the view.
    bool IsMotionView(std::uint32_t view) const override;
    // The character records of the unit behind the actor.
    bool IsSkillLearnedByActor(std::int32_t skillId, std::uint32_t actorIndex) const override;
};
