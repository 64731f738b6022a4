#pragma once
// The battle scene's managers around the battle world: created when a scene begins
// (the camp and the towns are scenes of the same kind), stepped once a frame and
// destroyed when it ends. While a scene stands it answers the battle code's questions
// (IBattleServices) that it can; the rest keep their neutral answers.
#include "game/battle/BattleServices.h"

class CBattleSceneServices final : public IBattleServices {
public:
    bool IsParagraphManagerBusy() const override;
    bool GetCampSelectedUnit(std::uint32_t* unitSlot) const override;
    bool HasParagraphManager() const override;
    // The talk at the head of the paragraphs' queue started a voice.
    bool IsParagraphTalkVoiced() const override;
    bool PostParagraphEvent(const SParagraphEventRecord& record) override;
    bool RequestParagraphBattleEnd(std::int32_t result) override;
    std::uint32_t FindObjectiveTargetUnit() override;
    void RaiseParagraphTriggers(std::uint32_t mask) override;
    std::int32_t GetSkillPanelValue(std::uint32_t unitSlot, std::int32_t row, std::int32_t column) const override;
    bool CanAffordSkill(std::int32_t skillId, std::int32_t mp, std::int32_t reduction, std::uint32_t unitSlot) const override;
    std::int32_t GetHpWarningLevel(std::uint32_t unitSlot) const override;
    void PostRewardLine(std::uint32_t kind, std::int32_t count, std::int32_t id) override;
    void AddDefeatedUnit(std::uint32_t unitSlot) override;
    // Family A's containers are the stage's three-part breakables, family B's its
    // two-part ones: each shows the part of its state (none for -1) and keeps the first
    // item as the reward its break drops.
    void SetTreasureContainer(std::uint32_t family, std::uint32_t container, std::int32_t state, const CRewardItem* items,
                              std::uint32_t count) override;
    void LoadParagraphs(std::uint8_t* bytes, std::uint64_t size) override;
    void RunStartupParagraphs() override;
    void ReloadParagraphs() override;
    void UpdateParagraphs() override;
    std::int32_t EvaluateSwitchRule(std::uint32_t unitSlot, const CSwitchData& rule) const override;
    void SetUnitSwitch(std::uint32_t unitSlot, std::int32_t entry, bool on) override;
    void RefreshUnitSwitches(std::uint32_t unitSlot) override;
    void DropUnitSwitches(std::uint32_t unitSlot) override;
    // The stage's ground under a point (BattleStageServices.cpp): its terrain, its
    // 250-unit cell value and, where a cell has no ground of its own, the ground met
    // from high above (a deck, a bridge); neutral while the stage world is inactive.
    float GetTerrainHeight(float x, float z) const override;
    float GetAreaCellValue(float x, float z) const override;
    float GetGroundHeightFromAbove(float x, float z) const override;
    // The two-level cell's layer test: the stage's ground ray from the sky's height meets
    // a stage object (a deck, a bridge); never while the stage world is inactive.
    bool FindGroundBelow(float x, float z) const override;
    // Queued for the stage's gimmicks of the id, which take it in the step's hit delivery.
    bool HitLinkedGimmick(std::int32_t gimmickId, const SLinkedGimmickHit& hit) override;
    void BindLinkedGimmick(std::int32_t gimmickId, std::uint32_t unitSlot) override;

    // --- the stage, the cameras, the sounds and the messages: first block ---
    // The stage's answers (BattleSceneServicesStage.cpp): its region cull of a view, the
    // stage models' ground and water, the area grid's cells, links and block bits, its
    // placement and surface tests; neutral while the stage world is inactive.
    bool IsStageBoxCulled(std::uint32_t view, const Vector4& center, const Vector4& halfExtents) const override;
    float GetModelGroundHeight(const Vector4& position) const override;
    bool GetWaterHeight(const Vector4& position, float* height) const override;
    std::uint32_t GetStageCellValue(const Vector4& position) const override;
    bool CanPassStageCells(std::uint32_t fromX, std::uint32_t fromZ, std::uint32_t toX, std::uint32_t toZ) const override;
    float CastGroundRay(const Vector4& position, Vector4* normal, std::int32_t* modelSlot) const override;
    bool IsStageAttributeBlocked(const Vector4& position) const override;
    bool IsRaisedStageSurface(const Vector4& position) const override;
    bool CanPlaceUnitAt(const Vector4& position) const override;
    bool IsAreaBitSet(std::uint32_t cellX, std::uint32_t cellZ) const override;
    // The gimmick manager's slot: its group's place and the Euler angles of its world
    // matrix.
    bool GetGimmickTransform(std::uint32_t gimmick, Vector4* position, Vector4* rotation) const override;
    // The sound-effect manager stops the handle's sound and releases it.
    void StopSE(std::int32_t seHandle) override;

    // --- the stage, the cameras, the sounds and the messages: second block ---
    // (BattleSceneServicesScene.cpp) The sound-effect manager's handles and plays, at
    // full volume with the system sounds' word 60.
    bool IsSEPlaying(std::int32_t seHandle) const override;
    void SetSEPosition(std::int32_t seHandle, const Vector4& position) override;
    void PlaySE(std::int32_t id) override;
    void PlaySEAt(std::int32_t id, const Vector4& position) override;
    // The HUD's message panel, its damage numbers (a unit-less number at the point) and
    // its modal card; the situation voices; the event scripts' current talk.
    void ShowBattleMessage(std::int32_t textId) override;
    void AddDamagePopup(const Vector4& position, std::int32_t amount) override;
    bool IsPopupDialogShown() const override;
    void RequestSituationVoice(std::int32_t situation, std::int32_t familyId, std::uint32_t unitSlot,
                               std::int32_t option) override;
    bool IsEventTalkVoiced() const override;
    // The player's camera, the player's option settings and the stage's area kinds.
    bool IsCameraNormalView(std::uint32_t player) const override;
    bool IsOptionOn(std::uint32_t option) const override;
    bool IsAreaKind12(const Vector4& position) const override;

};

// Creates the paragraph manager and the event managers, opens the online storage
// holder and installs the scene's services.
void BeginBattleSceneManagers();
void StepBattleSceneManagers();
// The reverse: services removed, holder finished with its block given back, managers
// destroyed.
void EndBattleSceneManagers();
// The program's teardown: the online storage holder gives its work block back while
// the system heap still stands.
void ReleaseBattleSceneHolders();
