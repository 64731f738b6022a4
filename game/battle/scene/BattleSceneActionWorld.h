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
    // The cameras, the stage, the scene director and the camp's keeper table answer these
    // (BattleSceneActionWorldInput.cpp).
    bool GetViewBearing(std::uint32_t view, float* bearing) const override;
    std::int32_t GetGroundKind(const Vector4& position) const override;
    std::int32_t MapGroundEffect(std::int32_t id, std::int32_t groundKind) const override;
    void RequestRidingView(std::uint32_t player) override;
    void RequestNormalView(std::uint32_t player, std::int32_t mode) override;
    std::int32_t FindPartySlotOfUnit(std::uint32_t armyIndex) const override;

    // --- the ruler trip, the views, the scene director and the render manager ---

    // --- node entry and attack spawning ---

    // --- notifications, bodies, conditions, AI and army records, keys and environment ---
};
