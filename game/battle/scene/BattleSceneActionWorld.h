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
    std::int32_t GetViewTarget(std::uint32_t view) const override;
    void ResetToNormalView(std::uint32_t view) override;

    // --- input modules, command assist, effect modules and the small field actions ---
    // The cameras, the stage, the scene director and the camp's keeper table answer these
    // (BattleSceneActionWorldInput.cpp).
    bool GetViewBearing(std::uint32_t view, float* bearing) const override;
    std::int32_t GetGroundKind(const Vector4& position) const override;
    std::int32_t MapGroundEffect(std::int32_t id, std::int32_t groundKind) const override;
    void RequestRidingView(std::uint32_t player) override;
    void RequestNormalView(std::uint32_t player, std::int32_t mode) override;
    std::int32_t FindPartySlotOfUnit(std::uint32_t armyIndex) const override;
    // The camp's menu unit (its mode 1) and selected unit (its mode 6), 536 in any other
    // mode or outside the camp: the talkers the camp has chosen face the leader.
    std::uint32_t GetCampMenuUnit() const override;
    std::uint32_t GetCampSelectedUnit() const override;

    // --- the ruler trip, the views, the scene director and the render manager ---
    // (BattleSceneActionWorldViews.cpp) The ruler trip's cameras are the camera
    // manager's ruler and ruler-miss modules; its display is the stage's alternate
    // lighting, its height and stone point the stage's focus value and point.
    bool IsRulerView(std::uint32_t view) const override;
    bool IsRulerViewFlagged(std::uint32_t view) const override;
    bool IsRulerMissView(std::uint32_t view) const override;
    void RequestRulerView(std::uint32_t view) override;
    void RequestRulerMissView(std::uint32_t view) override;
    void EndRulerView(std::uint32_t view) override;
    void SetStageRulerDisplay(bool on) override;
    bool GetStageRulerData(float* height, Vector4* stone) const override;
    // The view scene director's item records (eight words and a period, tenths) and its
    // rows by personal byte 13, while it is initialised and holds the tables.
    bool GetDirectorItem7Period(float* period) const override;
    std::int32_t GetDirectorRowValue(std::int32_t row, std::int32_t column) const override;
    bool GetDirectorCyclePulse(std::uint32_t item, float time, Vector4* vector, float* a, float* b) const override;

    // --- node entry and attack spawning ---

    // --- notifications, bodies, conditions, AI and army records, keys and environment ---
    // (BattleSceneActionWorldRecords.cpp) The camera manager's current module of the view.
    bool IsMotionView(std::uint32_t view) const override;
    // The character records of the unit behind the actor.
    bool IsSkillLearnedByActor(std::int32_t skillId, std::uint32_t actorIndex) const override;
};
