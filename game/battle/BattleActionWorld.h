#pragma once
// The battle as the actor layer sees it: the battle world's armies by actor index,
// the crowd records, the environment, the exhibition and the players. Installed for
// the actor layer while a battle scene runs.
#include "game/action/core/ActionWorld.h"

#include <atomic>
#include <cstdint>

class CBattle;

class CBattleActionWorld : public IActionWorld {
public:
    static constexpr std::uint32_t kMobCount = 256;

    bool HasBattleEnv() const override;
    std::uint32_t GetScenarioSetupWord() const override;
    std::uint8_t GetBattleEnvModeByte() const override;
    // A view is on while the battle has not switched it off and the render side, when it
    // installed its answer, shows it (the second view only for the diary and the
    // two-view showcase).
    bool IsViewEnabled(std::uint32_t view) const override {
        const ViewShownQuery shown = s_viewShown.load(std::memory_order_acquire);
        return view < 2 && m_viewEnabled[view] && (shown == nullptr || shown(view));
    }
    using ViewShownQuery = bool (*)(std::uint32_t view);
    // Installed by the program over the view manager; null: the battle's flags alone.
    static void SetViewShownQuery(ViewShownQuery query) { s_viewShown.store(query, std::memory_order_release); }
    // The cameras' answers, installed by the program over the camera manager; without
    // them nothing is culled or hidden.
    using ViewActorQuery = bool (*)(std::uint32_t view, const Vector4& point, float size, std::int32_t actor);
    using ViewFadeQuery = std::int32_t (*)(std::uint32_t view, const Vector4& point, float size, std::int32_t actor);
    static void SetViewActorQueries(ViewActorQuery culled, ViewActorQuery hidden, ViewFadeQuery fade) {
        s_viewCulled.store(culled, std::memory_order_release);
        s_viewHidden.store(hidden, std::memory_order_release);
        s_viewFade.store(fade, std::memory_order_release);
    }
    std::int32_t GetViewFadeRequest(std::uint32_t view, const Vector4& point, float size, std::int32_t actor) const override {
        const ViewFadeQuery q = s_viewFade.load(std::memory_order_acquire);
        return q != nullptr ? q(view, point, size, actor) : 2;
    }
    bool IsCulledByView(std::uint32_t view, const Vector4& point, float size, std::int32_t actor) const override {
        const ViewActorQuery q = s_viewCulled.load(std::memory_order_acquire);
        return q != nullptr && q(view, point, size, actor);
    }
    bool IsHiddenByView(std::uint32_t view, const Vector4& point, float size, std::int32_t actor) const override {
        const ViewActorQuery q = s_viewHidden.load(std::memory_order_acquire);
        return q != nullptr && q(view, point, size, actor);
    }
    bool GetExhibitionState(std::uint32_t* mode, std::uint8_t* showFlag) const override;
    // The actors' scene events go to the render side's scene director, which the
    // program installs; without it they are dropped.
    using DirectorEventSink = void (*)(std::int32_t actorId, std::int32_t kind, const CVeskMotionEntry* node);
    static void SetDirectorEventSink(DirectorEventSink sink) { s_directorEvents.store(sink, std::memory_order_release); }
    void PostDirectorEvent(std::int32_t actorId, std::int32_t kind, const CVeskMotionEntry* node) override {
        const DirectorEventSink sink = s_directorEvents.load(std::memory_order_acquire);
        if (sink != nullptr) sink(actorId, kind, node);
    }
    // The player's motion-node events write the battle HUD's talk window, which sits
    // above this layer: the scene installs where the requests go; without it they are
    // dropped. The actors' update jobs call these off the stepping thread, so the sink
    // only takes the request and the HUD applies it in its own step.
    using TalkShowSink = void (*)(std::int32_t speaker, std::int32_t textId, bool interactive, float speed);
    using TalkCloseSink = void (*)();
    static void SetTalkWindowSinks(TalkShowSink show, TalkCloseSink close) {
        s_talkShow.store(show, std::memory_order_release);
        s_talkClose.store(close, std::memory_order_release);
    }
    void ShowMessage(std::int32_t speaker, std::int32_t textId, bool interactive, float speed) override {
        const TalkShowSink sink = s_talkShow.load(std::memory_order_acquire);
        if (sink != nullptr) sink(speaker, textId, interactive, speed);
    }
    void CloseTalkWindow() override {
        const TalkCloseSink sink = s_talkClose.load(std::memory_order_acquire);
        if (sink != nullptr) sink();
    }
    using DirectorForgetSink = void (*)(std::int32_t actorId);
    static void SetDirectorForgetSink(DirectorForgetSink sink) { s_directorForget.store(sink, std::memory_order_release); }
    void ForgetDirectorActor(std::int32_t actorId) override {
        const DirectorForgetSink sink = s_directorForget.load(std::memory_order_acquire);
        if (sink != nullptr) sink(actorId);
    }

    std::uint32_t GetArmySlotOfUnit(std::uint32_t actorIndex) const override;
    std::int32_t GetSideOfUnit(std::uint32_t actorIndex) const override;
    bool GetUnitKeyOfUnit(std::uint32_t actorIndex, CUnitKey* key) const override;
    const CUnitType* GetUnitTypeOfUnit(std::uint32_t actorIndex) const override;
    bool IsUnitPlayerControlled(std::uint32_t actorIndex) const override;
    bool IsUnitCharacter(std::uint32_t actorIndex) const override;
    bool IsUnitPartyMember(std::uint32_t actorIndex) const override;
    bool IsUnitAttrBit3(std::uint32_t actorIndex) const override;
    bool IsUnitGaugeFullAndFlag30(std::uint32_t actorIndex) const override;
    bool IsUnitFlag42Countdown(std::uint32_t actorIndex) const override;
    std::int32_t GetHpByActorIndex(std::uint32_t actorIndex) const override;
    std::int32_t GetMaxHpByActorIndex(std::uint32_t actorIndex) const override;
    float GetSecondHpByActorIndex(std::uint32_t actorIndex) const override;
    void AddHpByActorIndex(std::uint32_t actorIndex, std::int32_t amount) override;
    void SetHpByActorIndex(std::uint32_t actorIndex, std::int32_t value) override;
    std::int32_t GetMpByActorIndex(std::uint32_t actorIndex) const override;
    std::int32_t GetMaxMpByActorIndex(std::uint32_t actorIndex) const override;
    float GetSecondMpByActorIndex(std::uint32_t actorIndex) const override;
    void AddMpByActorIndex(std::uint32_t actorIndex, std::int32_t amount) override;
    void SetMpByActorIndex(std::uint32_t actorIndex, std::int32_t value) override;
    void OnUnitActorEntry(std::uint32_t actorIndex) override;
    bool IsPlayerControlledUnitKey(const CUnitKey& key) const override;
    bool IsActorEnemyOfPlayer(std::uint32_t actorId) const override;
    void ApplyConditionRequest(std::uint32_t actorIndex, const SPendingCondition& request) override;

    bool GetArmyFlags(std::uint32_t armySlot, std::uint64_t* flags) const override;
    void EndArmyCategory6Mode(std::uint32_t armySlot) override;
    void EndArmyCategory14Mode(std::uint32_t armySlot) override;
    void SetArmyFlag31AndClearCounter(std::uint32_t armySlot) override;
    void ResetArmyHitCounters(std::uint32_t armySlot) override;
    void SetArmyFlags(std::uint32_t armySlot, std::uint64_t mask) override;
    void ClearArmyFlags(std::uint32_t armySlot, std::uint64_t mask) override;
    bool TakeArmyFlags(std::uint32_t armySlot, std::uint64_t mask) override;
    bool GetArmySecondFlags(std::uint32_t armySlot, std::uint32_t* flags) const override;
    std::uint32_t GetArmyIndexOfSlot(std::uint32_t armySlot) const override;
    std::int32_t GetArmyActorId(std::uint32_t armySlot) const override;
    std::int32_t GetArmySide(std::uint32_t armySlot) const override;
    bool GetArmyUnitKey(std::uint32_t armySlot, CUnitKey* key) const override;
    std::uint32_t GetLinkedArmySlot(std::uint32_t armySlot) const override;
    std::uint16_t GetArmyChargeCounter(std::uint32_t armySlot) const override;
    void SetArmyValueA(std::uint32_t armySlot, std::int32_t value) override;
    std::int32_t GetArmyAreaIndex(std::uint32_t armySlot) const override;
    std::int32_t GetArmyNavMode(std::uint32_t armySlot) const override;
    bool GetArmyPosition(std::uint32_t armySlot, Vector4* position) const override;
    std::uint32_t GetSideUnitSlots(std::uint32_t side, std::uint32_t* slots, std::uint32_t max) const override;
    std::int32_t GetArmyMoverMode(std::uint32_t armySlot) const override;
    void ApplyArmyMove(std::uint32_t armySlot, const Vector4& position) override;
    std::int32_t GetArmyBattleEntryClass(std::uint32_t armySlot) const override;
    std::int32_t GetArmyGroundStateCode(std::uint32_t armySlot) const override;
    bool GetPlayerPlaceOfArmy(std::uint32_t armySlot, Vector4* position, std::int32_t* value) const override;
    bool HasArmyConditionMatching(std::uint32_t armySlot, std::int32_t conditionId) const override;
    bool HasArmyCondition(std::uint32_t armySlot, std::int32_t kind) const override;
    const CConditionData* FindArmyConditionData(std::uint32_t armySlot, std::int32_t kind) const override;
    std::int32_t GetMaxArmyConditionValue(std::uint32_t armySlot, std::int32_t kind) const override;
    float GetMaxArmyConditionAge(std::uint32_t armySlot, std::int32_t kind) const override;
    bool HasExpiringConditionOfType(std::uint32_t armySlot) const override;
    bool GetSideRecord(std::uint32_t side, std::uint32_t* id, std::uint32_t* hostileMask) const override;
    bool GetBattleEnvFlags(std::uint64_t* flags) const override;
    std::int32_t GetScenarioId() const override;
    bool GetPlayerCount(std::uint32_t* count) const override;
    bool GetPlayerUnitSlot(std::uint32_t player, std::uint32_t* unitSlot) const override;
    std::int32_t GetControllingPlayerIndex(const CUnitKey& key) const override;
    bool GetPlayerArmyFields(std::uint32_t player, std::uint32_t* first, std::uint32_t* second) const override;
    bool GetArea(std::uint32_t area, SAreaRecord* record) const override;
    std::uint32_t GetAreaIndexAt(const Vector4& position) const override;
    std::uint32_t CollectGroupUnits(std::uint32_t group, const Vector4& centre, float radius, std::uint32_t* actorIndices,
                                    std::uint32_t max) const override;
    bool GetPartyMemberUnit(std::uint32_t member, std::uint32_t* actorIndex) const override;
    bool GetAlgArmy(std::uint32_t armyIndex, SAlgArmyView* view) const override;
    bool GetArmyTarget(std::uint32_t armySlot, std::uint32_t* unitSlot, Vector4* point) const override;
    std::int32_t GetArmyOrderState(std::uint32_t armySlot) const override;
    bool GetAlgGroundValue(const Vector4& point, std::uint32_t* value) const override;
    std::int32_t GetUnitTypeClass(const CUnitKey& key) const override;
    std::int32_t GetUnitTypePersonalId(const CUnitKey& key) const override;
    bool GetUnitTypeRscValues(const CUnitKey& key, SUnitTypeRscValues* values) const override;
    // The body model resource the unit type answers (the loader's own reading of it).
    std::int32_t GetCostumeValue(const CUnitKey& key) const override;
    // The weapon model a unit carries of its own: its type's family word.
    bool GetUnitWeaponModel(const CUnitKey& key, std::int32_t* model) const override;
    bool SwapEquipmentAppearance(const CUnitKey& a, const CUnitKey& b) override;
    bool GetAiComboSet(std::int32_t comboSetId, SAiComboSetView* view) const override;

    std::uint32_t CastCollisionRay(Vector4* hit, SCollisionHitInfo* info, const Vector4& start,
                                   const Vector4& direction, float length, std::uint64_t groupMask,
                                   ICollisionObjectVisitor* visitor) override;
    void GetCollisionObjectCentre(std::uint32_t objectId, Vector4* inOut) const override;
    Vector4 GetCollisionObjectExtent(std::uint32_t objectId) const override;
    Vector4 GetCollisionObjectPosition(std::uint32_t objectId) const override;
    std::int32_t GetCollisionObjectKind(std::uint32_t objectId) const override;
    std::uint16_t GetCollisionObjectTagValue(std::uint32_t objectId) const override;

    std::uint16_t NextConditionSerial() override {
        return static_cast<std::uint16_t>(m_conditionSerial.fetch_add(1, std::memory_order_relaxed) + 1);
    }
    std::int32_t AddArmyCondition(std::uint32_t armySlot, std::int32_t conditionId, std::uint32_t giverSlot, float rate,
                                  std::int32_t value) override;

    bool GetBattleItemRecord(std::uint32_t itemSlot, std::int32_t* kind, std::int32_t* conditionId) const override;
    bool TryPickUpItem(std::uint32_t itemActor, std::uint32_t unitIndex) override;
    // A hit's presentation (BattleActionWorldHits.cpp): its number goes to the battle
    // HUD, its sound to the battle's sound manager; each request is counted, shown or
    // not (no HUD, no sound device).
    void AddDamagePopup(std::int32_t shown, const Vector4& position, float size, std::uint32_t armySlot, bool critical,
                        bool emphasis, bool tagged) override;
    void AddNoDamagePopup(const Vector4& position, std::uint32_t armySlot) override;
    void PlayHitSoundAt(std::uint32_t sound, const Vector4& position, std::int32_t listener, float volume) override;
    std::uint32_t GetDamagePopupCount() const { return m_damagePopups.load(); }
    std::uint32_t GetNoDamagePopupCount() const { return m_noDamagePopups.load(); }
    std::uint32_t GetHitSoundCount() const { return m_hitSounds.load(); }
    std::uint32_t PickArmyOfUnitType141() override;
    bool GetArmyTimer(std::uint32_t armySlot, SArmyTimer* timer) const override;
    bool IsArmyGaugeFull(std::uint32_t armySlot) const override;
    std::int32_t GetArmyStateColumn(std::uint32_t armySlot, std::uint32_t which, std::int32_t column) const override;
    void SetArmyReceivedValueA(std::uint32_t armySlot, std::int32_t value) override;
    void FillArmyReceivedValueA(std::uint32_t armySlot) override;
    void SetArmyReceivedValueB(std::uint32_t armySlot, std::int32_t value) override;
    std::int32_t CalculateUnitDamage(std::uint32_t attackerSlot, std::uint32_t targetSlot, const SUnitAttack& attack,
                                     std::int32_t* extra) override;
    // What a hit of the damage collision asks of the armies.
    bool CriticalTest(std::uint32_t attackerSlot, std::uint32_t targetSlot, std::int32_t roll, std::int32_t divisor,
                      float extra, bool weak) override;
    std::int32_t GetArmyResistance(std::uint32_t armySlot, std::uint32_t index) const override;
    std::int32_t GetArmyEvadeChance(std::uint32_t armySlot) const override;
    std::int32_t GetArmyBreakThreshold(std::uint32_t armySlot) const override;
    std::uint32_t GetArmyRoleFlags(std::uint32_t armySlot) const override;
    bool AddHitCondition(std::uint32_t targetSlot, std::int32_t conditionId, std::uint32_t sourceSlot, float rate,
                         bool guarded, bool guardFailed, SHitConditionAnswer* answer) override;
    void AddGaugePoints(std::uint32_t armySlot, std::int32_t points) override;
    void CountGaugeActivation(std::uint32_t armySlot) override;
    void NotifyAlgItemUse(std::uint32_t armySlot) override;
    // Hits and break-offs reach the army AIs through the jobs' notice queues.
    void NotifyUnitAttacked(std::int32_t master, std::int32_t target, bool heavy) override;
    void NotifyConditionKind18(std::int32_t master, std::int32_t target) override;
    // A node's cue frame: the unit makes itself noticed with the cue as the alert's kind.
    void NotifyAiCue(std::uint32_t actorIndex, std::int32_t cueType) override;
    // A summoner of its own kind (monsters 31 and 68) uses up one of its spawner's counter B.
    void ReleaseMonsterSlotCount(std::uint32_t actorIndex) override;

    bool GetMob(std::uint32_t index, SMobState* state) const override;
    Vector4 GetMobJoint(std::uint32_t index, std::uint32_t joint) const override;

    // A unit's motion category (BattleActionWorldMotion.cpp).
    std::int32_t GetMotionCategory(const CUnitKey& key) const override;
    // Whether the actor resource loader holds the unit type's model and motions; an
    // actor made before they arrive waits hidden and binds its node set once they do.
    bool IsModelResourceAvailable(const CUnitKey& key, std::int32_t variant) const override;

    void SetViewEnabled(std::uint32_t view, bool enabled) {
        if (view < 2) m_viewEnabled[view] = enabled;
    }
    // Unit slots whose actor ended, as the battle's entry handler saw them.
    std::uint32_t GetEndedUnitCount() const { return m_endedUnits.load(); }

    // Actor pairs: fusion's summon and fused monster, the units' kill flag.
    void PushSummonRequest(std::uint32_t actorIndex, std::int32_t monster, const Vector4& point) override;
    std::int32_t GetFusionMonsterId(std::uint32_t actorIndex) const override;
    bool TestUnitFlag(std::uint32_t actorIndex, std::uint32_t bit) const override;
    void SetUnitFlag(std::uint32_t actorIndex, std::uint32_t bit) override;
    // --- actor bodies in the battle collision world (BattleActionWorldBodies.cpp) ---
    std::uint32_t RegisterCollisionBody(std::int32_t shapeKind, const Vector4& sizes, std::uint32_t group) override;
    std::uint32_t RegisterCollisionTriangle(const Vector4& a, const Vector4& b, const Vector4& c,
                                            std::uint32_t group) override;
    void QueueCollisionObject(std::uint32_t objectId) override;
    void SetCollisionObjectTag(std::uint32_t objectId, std::uint16_t value) override;
    void SetCollisionObjectMask(std::uint32_t objectId, std::uint16_t mask) override;
    std::uint16_t GetCollisionObjectMask(std::uint32_t objectId) const override;
    void SetCollisionObjectPosition(std::uint32_t objectId, const Vector4& position) override;
    void SetCollisionObjectRotation(std::uint32_t objectId, const Vector4& angles) override;
    void SetCollisionObjectExtents(std::uint32_t objectId, const Vector4& extents) override;
    bool SweepWorld(const Vector4& from, const Vector4& to, float radius, std::uint64_t groups, Vector4* hit,
                             Vector4* normal, std::uint32_t* objectId) override;
    std::int32_t GetAreaOwnerByte(std::uint32_t area) const override;
    std::int32_t GetStoneMarkerState(std::int32_t marker) const override;
    void TouchStoneMarker(std::int32_t marker, std::uint32_t actorIndex) override;
    std::uint32_t GetArmyRecordValue(std::uint32_t actorIndex) const override;
    // --- what the motion-node conditions ask of a unit's army (BattleActionWorldConditions.cpp) ---
    bool HasArmyUsableCharge(std::uint32_t armySlot) const override;
    bool IsArmyBroken(std::uint32_t armySlot) const override;
    float GetArmyBreakRatio(std::uint32_t armySlot) const override;
    float GetArmyPreviousBreakRatio(std::uint32_t armySlot) const override;
    std::int32_t GetArmyFullGaugeLevel(std::uint32_t armySlot) const override;
    std::uint32_t FindArmyRevivablePartyMember(std::uint32_t armySlot) const override;
    std::int32_t GetArmyComboCount(std::uint32_t armySlot) const override;
    std::int32_t GetMaxGaugeLevel() const override;
    // -1 when no column of the row holds a learned skill, else one less than the count.
    std::int32_t GetSkillPanelStage(std::uint32_t unitSlot, std::uint32_t row) const override;
    bool IsStoryModeB() const override;
    // The unit type's height limit of the airborne nodes: its operation 30.
    bool GetUnitTypeValue30(const CUnitKey& key, float* value) const override;
    // The dungeon record the set-up's scenario word names is marked (its byte 6 is 1).
    bool IsDungeonRecordMarked() const override;
    // --- the unit type's base flag, drops on the field grid, talkers (BattleActionWorldField.cpp) ---
    std::int32_t GetUnitTypeBaseFlag(const CUnitKey& key) const override;
    // The command assist's turn: the battle's facing-point pick and heading probe.
    bool PickNavPointFacingUnit(std::uint32_t unitSlot, float radius, Vector4* position, float* yaw,
                                std::uint8_t* flag) const override;
    float ProbeHeading(const Vector4& from, const Vector4& point, float value, bool mode) const override;
    Vector4 PlaceOnFieldGrid(const Vector4& position, std::uint32_t moveClass) const override;
    bool GetTalkPartnerActor(std::int32_t* actorId) const override;
    // --- the AI armies while the AI worker runs beside the step (BattleActionWorldArmies.cpp) ---
    // From the worker's kick to its wait the worker rewrites the AI armies' records, so
    // the step thread's actors read them from a copy taken at the kick; the worker itself
    // and every other time read the records.
    void FreezeAlgArmies();
    void ThawAlgArmies();


    // --- motion-node frames: defeat, timed events, after-input steps; hits and their predicates ---
    // (BattleActionWorldFrames.cpp) The unit's place and facing from its army record.
    bool GetUnitEntry(std::uint32_t actorIndex, Vector4* position, float* yaw) const override;
    void AddGaugePercentOfLevel(std::uint32_t actorIndex, std::int32_t percent, bool toOwner) override;
    // Word 0 is the environment's pending set mask, word 1 its pending clear mask.
    void SetBattleEnvRequestBit(std::uint32_t word, std::uint32_t bit) override;
    void SetBattleEnvFlags(std::uint64_t mask) override;
    void ClearBattleEnvFlags(std::uint64_t mask) override;
    void AddPlayRecordSkillUse() override;
    void RequestTrophyUnlock(std::int32_t trophy) override;

    // --- input modules, command assist, effect modules and the small field actions ---
    // What the pad input, the command assist and the human effects ask of the battle
    // (BattleActionWorldInput.cpp): the scene filter's battle rule, a skill's MP cost, a
    // player's warp-out.
    std::uint64_t FilterSceneInput(std::uint64_t word, std::uint32_t actorIndex) const override;
    std::int32_t GetSkillMpCost(std::int32_t skill) const override;
    bool IsPlayerWarpingOut(std::uint32_t player) const override;

    // --- the ruler trip, the views, the scene director and the render manager ---
    // (BattleActionWorldViews.cpp) The ruler trip only rises and comes back down on a map
    // whose dungeon record is marked; the condition manager's display column of an army;
    // the army slot a player record holds.
    bool IsRulerMissMode() const override;
    std::int32_t GetArmyDisplayColumn(std::uint32_t armySlot) const override;
    std::uint32_t GetPlayerArmySlot(std::uint32_t player) const override;
    // The AI army record's flag 26, through the jobs' notice queues like the hits.
    void FlagAlgArmyRecord(std::uint32_t armySlot) override;

    // --- node entry and attack spawning ---

    // --- notifications, bodies, conditions, AI and army records, keys and environment ---
    // (BattleActionWorldRecords.cpp) The unit type's AI record's attack priority (its byte 17).
    std::int32_t GetAlgoFixPriority(const CUnitKey& key) const override;
    // The unit type's arms record, laid out field by field as the data file stores it.
    bool GetArmsRecord(std::uint32_t actorIndex, std::uint8_t* record32) const override;
    bool IsStoryModeC() const override;
    std::uint32_t PickRandomUnitOfType(std::int32_t unitTypeId) override;
    // The areas under both positions, and whether the unit may pass from one to the other.
    bool CanUnitPassBetween(std::int32_t id, const Vector4& from, const Vector4& to) const override;
    // The order reaches the AI army through the AI's notices: the actors' jobs run beside
    // the AI worker, which owns the armies until the join.
    void SetAlgArmyOrder(std::uint32_t armyIndex, std::int32_t order, std::uint32_t targetSlot, bool now) override;
    // A bit of the player record's state word (bit 2: the wipe-out request).
    void SetPlayerRecordFlag(std::uint32_t player, std::uint32_t bit) override;

private:
    static constexpr std::uint32_t kFrozenArmies = 536;
    struct SFrozenAlgArmy {
        SAlgArmyView view;
        bool present = false;
    };
    const SFrozenAlgArmy* FrozenAlgArmy(std::uint32_t armyIndex) const;
    SFrozenAlgArmy m_frozenArmies[kFrozenArmies];
    // The thread that froze the copy (0 while the records are read directly).
    std::atomic<std::uint32_t> m_frozenReader{0};
    static inline std::atomic<ViewShownQuery> s_viewShown{nullptr};
    static inline std::atomic<DirectorEventSink> s_directorEvents{nullptr};
    static inline std::atomic<DirectorForgetSink> s_directorForget{nullptr};
    static inline std::atomic<TalkShowSink> s_talkShow{nullptr};
    static inline std::atomic<TalkCloseSink> s_talkClose{nullptr};
    static inline std::atomic<ViewActorQuery> s_viewCulled{nullptr};
    static inline std::atomic<ViewActorQuery> s_viewHidden{nullptr};
    static inline std::atomic<ViewFadeQuery> s_viewFade{nullptr};
    bool m_viewEnabled[2] = {true, true};
    std::atomic<std::uint32_t> m_endedUnits{0};
    std::atomic<std::uint32_t> m_damagePopups{0};
    std::atomic<std::uint32_t> m_noDamagePopups{0};
    std::atomic<std::uint32_t> m_hitSounds{0};
    // Spawns on both job threads raise it; each takes its own value.
    std::atomic<std::uint16_t> m_conditionSerial{0};
};
