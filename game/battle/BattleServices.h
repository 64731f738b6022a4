#pragma once
// What the battle code asks of the scene around it: the stage, the cameras and the
// battle scene's managers all sit above this layer. The scene installs its answers
// while it exists; until then, and after it leaves, every question gets the neutral
// answer written here, so battle code never tests for a missing scene.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct CRewardItem;
struct CSwitchData;

// An event record posted to the paragraph manager: its id and code, the value the
// paragraphs test, two (key, value) parameter pairs and the record's size in bytes.
struct SParagraphEventRecord {
    std::int32_t id = -1;
    std::int32_t code = 0;
    std::int32_t value = 0;
    std::int32_t parameters[2][2] = {{0, 0}, {0, 0}};
    std::uint32_t size = 0;
};

// An attack on a unit bound to a stage gimmick, handed to the gimmick instead: where it
// came from and struck, the attacking unit's slot and the attack's power.
struct SLinkedGimmickHit {
    Vector4 from = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 at = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t attackerSlot = 536;
    float power = 0.0f;
};

// A summon the battle scene makes later (battle time stood still when it was asked).
struct SPendingSummon {
    std::uint32_t side = 2;
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    float yaw = 0.0f;
    std::int16_t typeId = -1;
    std::uint8_t kind = 2;
    std::uint8_t partySlot = 255;
    std::int32_t appearance = 800;
};

class IBattleServices {
public:
    virtual ~IBattleServices() = default;

    // A ground query straight down from high above (x, z) finds a surface.
    virtual bool FindGroundBelow(float /*x*/, float /*z*/) const { return false; }
    // The view's camera matrix; false (and *matrix untouched) without a camera.
    virtual bool GetCameraMatrix(std::uint32_t /*view*/, Matrix44* /*matrix*/) const { return false; }
    // The view's field of view in degrees.
    virtual bool GetCameraFieldOfView(std::uint32_t /*view*/, float* /*degrees*/) const { return false; }
    // The stage's cull test of an axis-aligned box for the view: without a stage
    // nothing is culled.
    virtual bool IsStageBoxCulled(std::uint32_t /*view*/, const Vector4& /*center*/, const Vector4& /*halfExtents*/) const {
        return false;
    }
    // The paragraph manager's busy test; no scene means no paragraph is running.
    virtual bool IsParagraphManagerBusy() const { return false; }
    // The unit the camp screen has selected for its character menus; false while none.
    virtual bool GetCampSelectedUnit(std::uint32_t* /*unitSlot*/) const { return false; }
    // The stage's terrain height under (x, z) and its per-cell area value there (a
    // value of 30000 or more sends a placement to the ground query from above); a flat
    // field at 0 without a stage.
    virtual float GetTerrainHeight(float /*x*/, float /*z*/) const { return 0.0f; }
    virtual float GetAreaCellValue(float /*x*/, float /*z*/) const { return 0.0f; }
    virtual float GetGroundHeightFromAbove(float /*x*/, float /*z*/) const { return 0.0f; }
    // The stage models' ground under a point (a downward ray), the water surface where
    // the stage has water (false elsewhere), the 250-unit stage cell's value (30000 or
    // more closed) and whether the stage lets a walker pass between two neighbouring
    // stage cells. No stage: no ground, no water, open cells, no passage.
    virtual float GetModelGroundHeight(const Vector4& /*position*/) const { return 0.0f; }
    // Ground of a hurting material (5 or 8) under the position.
    virtual bool IsHazardGround(const Vector4& /*position*/) const { return false; }
    // The skill on the unit's skill panel at the place when it is learned (-1 else), and
    // whether the unit may pay the skill with the MP and cost reduction given.
    virtual std::int32_t GetSkillPanelValue(std::uint32_t /*unitSlot*/, std::int32_t /*row*/, std::int32_t /*column*/) const {
        return -1;
    }
    virtual bool CanAffordSkill(std::int32_t /*skillId*/, std::int32_t /*mp*/, std::int32_t /*reduction*/,
                                std::uint32_t /*unitSlot*/) const {
        return false;
    }
    // The head-up display's HP warning class of a unit: 0 normal, 1 low, 2 critical;
    // nothing is shown as a warning without a HUD.
    virtual std::int32_t GetHpWarningLevel(std::uint32_t /*unitSlot*/) const { return 0; }
    virtual bool GetWaterHeight(const Vector4& /*position*/, float* /*height*/) const { return false; }
    virtual std::uint32_t GetStageCellValue(const Vector4& /*position*/) const { return 0; }
    virtual bool CanPassStageCells(std::uint32_t /*fromX*/, std::uint32_t /*fromZ*/, std::uint32_t /*toX*/,
                                   std::uint32_t /*toZ*/) const {
        return false;
    }
    // The gimmick the gimmick manager finds below a point dropped from high above; 999
    // for none.
    virtual std::uint32_t FindGimmickBelow(const Vector4& /*point*/, std::uint8_t /*option*/) const { return 999; }
    // Where a stage gimmick stands and how it is turned; false for a gimmick the
    // manager does not hold (and without a stage).
    virtual bool GetGimmickTransform(std::uint32_t /*gimmick*/, Vector4* /*position*/, Vector4* /*rotation*/) const {
        return false;
    }
    // A downward ray from above the position against the stage models: the hit height,
    // its normal and the model slot; below 0 when nothing is hit (and without a stage).
    virtual float CastGroundRay(const Vector4& /*position*/, Vector4* normal, std::int32_t* modelSlot) const {
        if (normal != nullptr) *normal = {0.0f, 1.0f, 0.0f, 0.0f};
        if (modelSlot != nullptr) *modelSlot = -1;
        return -1.0f;
    }
    // The stage attribute code (0..15) at the position is one of the closed codes 3, 7,
    // 13 and 15; nothing is closed without a stage.
    virtual bool IsStageAttributeBlocked(const Vector4& /*position*/) const { return false; }
    // The stage's surface test: the position lies on a raised surface of collision kind
    // 5 or 8; none is raised without a stage.
    virtual bool IsRaisedStageSurface(const Vector4& /*position*/) const { return false; }
    // The stage's placement test: a unit may stand there (on the stage, an open
    // attribute, no raised stage object); everywhere without a stage.
    virtual bool CanPlaceUnitAt(const Vector4& /*position*/) const { return true; }
    // The stage's 640 x 640 blocking grid of 100-unit squares; nothing blocked without
    // a stage.
    virtual bool IsAreaBitSet(std::uint32_t /*cellX*/, std::uint32_t /*cellZ*/) const { return false; }
    // The battle HUD: a unit's HP or MP change shown at a point, and an allied monster's
    // defeat of an enemy. Nothing is shown without a HUD.
    virtual void ShowDamagePopup(std::uint32_t /*unitSlot*/, std::int32_t /*amount*/, const Vector4& /*position*/,
                                 bool /*isMp*/, bool /*healStyle*/) const {}
    virtual void ShowAllyMonsterDefeat(std::uint32_t /*killerSlot*/) const {}
    // The HUD's reward log told of a reward granted (kind, count, id), and its monster
    // card strip of a defeated unit; nothing without a HUD.
    virtual void PostRewardLine(std::uint32_t /*kind*/, std::int32_t /*count*/, std::int32_t /*id*/) {}
    virtual void AddDefeatedUnit(std::uint32_t /*unitSlot*/) {}

    // The condition visuals the effect module and the sound player started, by their
    // handles, and what a condition shows: battle message texts, numbers at a point
    // and its sound effect (the world's number when unpositioned).
    virtual void StopEffect(std::int32_t /*effectHandle*/) {}
    virtual void StopSE(std::int32_t /*seHandle*/) {}
    virtual bool IsSEPlaying(std::int32_t /*seHandle*/) const { return false; }
    virtual void SetSEPosition(std::int32_t /*seHandle*/, const Vector4& /*position*/) {}
    virtual void PlaySE(std::int32_t /*id*/) {}
    virtual void PlaySEAt(std::int32_t /*id*/, const Vector4& /*position*/) {}
    virtual void ShowBattleMessage(std::int32_t /*textId*/) {}
    // A treasure container gimmick of family 0 (A) or 1 (B) takes its state (-1 empty)
    // and contents; a family-A container is shown opened. No stage, no containers.
    virtual void SetTreasureContainer(std::uint32_t /*family*/, std::uint32_t /*container*/, std::int32_t /*state*/,
                                      const CRewardItem* /*items*/, std::uint32_t /*count*/) {}
    virtual void MarkTreasureOpened(std::uint32_t /*container*/) {}
    // The HUD's warp prompt at a gate, answered by the confirm button; no HUD, no warp.
    virtual bool IsWarpConfirmed(std::uint32_t /*gate*/) const { return false; }
    // The actor runs a quick command of its unit's palette.
    virtual void RequestActorCommand(std::int32_t /*actorIndex*/, std::int32_t /*command*/, std::uint32_t /*unitSlot*/) {}
    // The situation voice manager's request of a situation's voice for a family id.
    virtual void RequestSituationVoice(std::int32_t /*situation*/, std::int32_t /*familyId*/, std::uint32_t /*unitSlot*/,
                                       std::int32_t /*option*/) {}
    virtual void AddDamagePopup(const Vector4& /*position*/, std::int32_t /*amount*/) {}
    // The scene's paragraph manager: whether one stands and an event posted to it; the
    // event-script manager told that a commander fell. Nothing without a scene.
    virtual bool HasParagraphManager() const { return false; }
    virtual bool PostParagraphEvent(const SParagraphEventRecord& /*record*/) { return false; }
    // The paragraph manager's battle-end request with the result (play ends, the result
    // is recorded); false when refused or without a scene.
    virtual bool RequestParagraphBattleEnd(std::int32_t /*result*/) { return false; }
    // The unit slot whose defeat would start an objective paragraph; 536 for none and
    // without a scene.
    virtual std::uint32_t FindObjectiveTargetUnit() { return 536; }
    // The scenario's paragraph file (its bytes stay in place for the battle), the
    // field set up (the area's gimmick packs, then the start-up paragraphs) and the
    // paragraph lists' share of every battle step.
    virtual void LoadParagraphs(std::uint8_t* /*bytes*/, std::uint64_t /*size*/) {}
    virtual void RunStartupParagraphs() {}
    // A retry's paragraphs: the lists emptied and filed again from the kept file, so the
    // opening and start-up rules run once more.
    virtual void ReloadParagraphs() {}
    virtual void UpdateParagraphs() {}
    virtual void NotifyCommanderDown(std::uint32_t /*unitSlot*/) {}
    // Raises bits of the paragraph manager's trigger word; nothing without the manager.
    virtual void RaiseParagraphTriggers(std::uint32_t /*mask*/) {}
    // A switch rule's answer for a unit: 1 on, 0 off, -1 undecided (the neutral
    // answer); and the unit-switch manager's entries of a unit.
    virtual std::int32_t EvaluateSwitchRule(std::uint32_t /*unitSlot*/, const CSwitchData& /*rule*/) const { return -1; }
    virtual void SetUnitSwitch(std::uint32_t /*unitSlot*/, std::int32_t /*entry*/, bool /*on*/) {}
    virtual void RefreshUnitSwitches(std::uint32_t /*unitSlot*/) {}
    virtual void DropUnitSwitches(std::uint32_t /*unitSlot*/) {}
    // The HUD's popup dialog stands (the party's first contact is not spoken over it).
    virtual bool IsPopupDialogShown() const { return false; }
    // The event-script manager's and the paragraph manager's current talk carries a
    // voice; no scene, no talk.
    virtual bool IsEventTalkVoiced() const { return false; }
    virtual bool IsParagraphTalkVoiced() const { return false; }
    // The player's camera is in its normal view; without cameras nothing keeps it from it.
    virtual bool IsCameraNormalView(std::uint32_t /*player*/) const { return true; }
    // An option of the option settings (25: damage numbers hidden).
    virtual bool IsOptionOn(std::uint32_t /*option*/) const { return false; }
    // The scene's pending-summon list takes the record unless it is full; none drops it.
    virtual void AddPendingSummon(const SPendingSummon& /*summon*/) {}
    // The scene's perception test: whether the listener's unit notices the source's,
    // within the range (plus the bonus), in its view cone when asked. No scene, no notice.
    virtual bool PerceivesUnit(std::uint32_t /*sourceSlot*/, std::uint32_t /*listenerSlot*/, bool /*viewCone*/,
                               std::int32_t /*bonus*/, std::int32_t /*range*/) const {
        return false;
    }
    // The stage's area cell under the point is of kind 12.
    virtual bool IsAreaKind12(const Vector4& /*position*/) const { return false; }
    // The stage gimmicks of the id that stand for their bound units (breakable walls and
    // gates) take the hit; whether it was taken (no stage, no gimmick takes it).
    virtual bool HitLinkedGimmick(std::int32_t /*gimmickId*/, const SLinkedGimmickHit& /*hit*/) { return false; }
    // The gimmick bind: the unit slot placed with a linked gimmick id is attached to the
    // stage gimmick of that id, whose blows then reach it. No stage, nothing bound.
    virtual void BindLinkedGimmick(std::int32_t /*gimmickId*/, std::uint32_t /*unitSlot*/) {}
};

// Null puts the neutral answers back.
void SetBattleServices(IBattleServices* services);
IBattleServices& GetBattleServices();
