#pragma once
// What the battle HUD asks of the scene, answered from the battle's units: the HUD
// (CBattle2D) is created, loaded, stepped and drawn by the battle frame, and these
// services are installed for it while the scene stands. Its party panels show the
// battle's party and the money earned; a change of the controlled member starts the
// panels' swap. The paragraphs and their talk queue show through the HUD. The field's
// stone markers are its destination points. The HUD sees the field through view 0 as
// the camera leaves it. The damage numbers come from the damage collision (the battle
// action world), not from here.
#include "game/battle/scene/HudParagraphPresenter.h"
#include "game/ui/hud/DamagePopupLayer.h"
#include "game/ui/hud/DestinationSelect.h"
#include "game/ui/hud/HudParty.h"
#include "game/ui/hud/MiniMapWorld.h"
#include "game/ui/hud/WorldPlateLayer.h"

#include <cstdint>

struct UIViewInfo;
// The HUD's view of the field: view 0's world-to-screen matrix, eye and look-at as its
// camera modules last committed them; false (all zero) without a view set up.
bool GetBattleHudView(UIViewInfo* out);

class CBattleHudServices final : public IHudUnits,
                                 public IHudPlateWorld,
                                 public IHudParty,
                                 public IHudMiniMapWorld,
                                 public IHudDestinationWorld {
public:
    // Installs the services and readies the panels over a HUD the frame has loaded. A
    // retry calls it again on the running HUD: the new fight starts on panels as fresh
    // as the first one's, not on the lost fight's finished retry question.
    void Begin(bool sheetsLoaded);
    void Step();
    // `damageNumbers`: the numbers the damage collision asked the HUD for.
    void End(std::uint32_t damageNumbers);

    bool IsPresent(std::uint32_t slot) const override;
    bool IsDisplayable(std::uint32_t slot) const override;
    std::uint32_t GetSide(std::uint32_t slot) const override;
    bool GetReferenceJoint(std::uint32_t slot, float out[3]) const override;
    std::int32_t GetMonsterId(std::uint32_t) const override { return -1; }
    bool KeepsPopupDepth(std::uint32_t) const override { return false; }
    std::uint32_t GetPlayerUnit() const override { return 0; }
    std::uint32_t GetPartyUnit(std::uint32_t partySlot) const override;
    bool GetPosition(std::uint32_t slot, float out[3]) const override;
    // No camera locks on and no party switch is offered yet.
    std::uint32_t GetLockOnUnit() const override { return CDamagePopupLayer::kNoUnit; }
    bool IsSwitchable(std::uint32_t) const override { return false; }
    // The battle collision world answers no ground query yet: the field's base height.
    float GetGroundHeight(float, float) const override { return 0.0f; }

    std::uint32_t GetPlayer0Unit() const override;
    std::uint32_t GetSideUnitCount(std::uint32_t) const override { return CDamagePopupLayer::kUnits; }
    std::uint32_t GetSideUnit(std::uint32_t side, std::uint32_t index) const override;
    bool GetPlateUnit(std::uint32_t slot, SPlateUnit& out) const override;
    bool GetDestinationPoint(std::uint32_t index, float position[3], const char** name) const override;

    std::uint32_t GetControlledUnit() const override;
    std::uint32_t GetControlledPartyIndex() const override;
    std::uint32_t GetPartyUnitSlot(std::uint32_t partySlot) const override { return GetPartyUnit(partySlot); }
    bool GetUnitValues(std::uint32_t unit, SHudUnitValues& out) const override;
    bool HasPlayerRecord() const override { return true; }
    std::uint32_t GetPlayerCounter() const override;
    std::int64_t GetSavedGold() const override;
    // The objective marker's points: the marked point records of the area group table.
    bool GetMarkerPoint(std::uint32_t point, SHudMarkerPoint& out) const override;
    // The mini-map's questions, answered from the battle's units and its AI records.
    std::uint32_t GetPlayer0Side() const override;
    bool IsPlayerSide(std::uint32_t side) const override { return side == GetPlayer0Side(); }
    bool GetUnit(std::uint32_t slot, SUnit& out) const override;
    std::uint32_t GetSideMember(std::uint32_t index) const override;
    // No part of the field is hidden yet: every tile shows. The battle keeps no map
    // display state, so the map mode stays 0 (shown), and it keeps no field-object
    // records for the map to mark.
    std::uint32_t GetMapRevealMask() const override { return 0xFFFFFFFFu; }
    // The battle's crowds: one entry per crowd record, shown while simulated (active,
    // not held by an event nor inactive).
    std::uint32_t GetCrowdCount() const override;
    bool GetCrowdPosition(std::uint32_t index, float position[3]) const override;
    // Player 0's target.
    std::uint32_t GetLockOnTarget() const override;
    // View 0's camera runs its fly-through; the eye and target view 0 last took.
    bool IsFlyThroughView() const override;
    bool GetViewEyeTarget(float eye[3], float target[3]) const override;
    // The stones show on the large map in the stones' story mode.
    bool AreStagePointsShown() const override;
    bool GetStagePoint(std::uint32_t index, float position[3]) const override;
    float GetEngagementRadius() const override;
    // The destination choice's questions, over the battle's stone markers and party.
    bool GetPlayerPosition(float out[3]) const override;
    bool GetPoint(std::uint32_t index, SPoint& out) const override;
    const char* GetPointName(std::uint32_t index) const override;
    void MarkPointUsed(std::uint32_t index) override;
    void HoldMovingUnits() override;
    void MovePartyToPoint(std::int32_t point, const float position[4]) override;
    // The placed stones: the stage has no points of its own yet.
    std::uint32_t GetStagePointCount() const override;
    void SetParagraphStateBits(std::uint32_t bits) override;

private:
    void FollowControlledUnit();

    bool m_running = false;
    bool m_initialised = false;
    std::uint32_t m_mostDrawn = 0;
    std::uint32_t m_mostPlateGauges = 0;
    std::uint32_t m_titleCardSteps = 0;
    std::uint32_t m_panelSteps = 0;
    std::uint32_t m_controlled = CDamagePopupLayer::kNoUnit;
    std::uint32_t m_switches = 0;
    mutable char m_names[4][32] = {}; // the names handed out, one per party place
    std::uint32_t m_mapDraws = 0;
    std::uint32_t m_mostMapIcons = 0;
    std::uint32_t m_speakerSteps = 0;
    std::uint32_t m_announcementSteps = 0;
    std::uint32_t m_namedPointSteps = 0;
    std::uint32_t m_talkShows = 0;
    char m_firstPointName[32] = {};
    // The paragraphs' and the talk queue's talks, messages and map marks into the HUD.
    CHudParagraphPresenter m_presenter;
};
