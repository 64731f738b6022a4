#pragma once
// The battle as the actor layer sees it while a battle scene runs: the battle world's
// answers, and those only the scene's own systems can give (the cameras, the HUD and its
// panels, the paragraphs, the scene director, the render manager), which sit above the
// battle world. The scene installs this world for the actor layer.
#include "game/battle/BattleActionWorld.h"

class CBattleSceneActionWorld final : public CBattleActionWorld {
public:
    // --- motion-node frames: defeat, timed events, after-input steps; hits and their predicates ---
    // (BattleSceneActionWorldFrames.cpp) The paragraphs' unit marks, the message panel,
    // the screen fade, the scene director and the cameras. The actors' jobs call these
    // under the actor layer's user-interface lock.
    void SetParagraphUnitFlag(const CUnitKey& key, std::int32_t flag, std::int32_t value) override;
    void ShowTextId(std::int32_t textId) override;
    bool IsScreenFadeRunning() const override;
    void StartFade(std::int32_t kind, float seconds, std::int32_t preset) override;
    void NotifyUnitDisplayLeave(std::int32_t actorId) override;
    void Shake(std::uint32_t view, std::int32_t type, const Vector4& position, float strength, bool attenuate) override;
    std::int32_t GetViewTarget(std::uint32_t view) const override;
    void ResetToNormalView(std::uint32_t view) override;

    // --- input modules, command assist, effect modules and the small field actions ---

    // --- the ruler trip, the views, the scene director and the render manager ---

    // --- node entry and attack spawning ---

    // --- notifications, bodies, conditions, AI and army records, keys and environment ---
};
