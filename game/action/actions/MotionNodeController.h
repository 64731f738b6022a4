#pragma once
// The motion-node controller: the action module of units, monsters, clones and
// players. It plays a graph of motion nodes from a node set (a motion cartridge): each
// frame it scales its action step by its frame-rate controllers, serves the requests
// raised since the last frame (reactions, node end, restart, reset, reserved links) and
// takes the first eligible link of the current node.
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/FrameRateControllers.h"
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/MocOpRecorder.h"

#include "game/action/core/ActorHandle.h"

#include <cfloat>
#include <cstdint>

class CVeskDataBase;
class CVeskModuleStatusUnitCommon;
class CVeskNodeHeader;
class IActionWorld;
class CVeskModuleStatusBase;

// The id a unit's node set is published under: the motion pack the resource loader
// read for its unit key (the motion set times three plus the family's variant), or
// the status module's own motion set for an actor without a unit key; -1 for none.
std::int32_t NodeSetIdOfStatus(const CVeskModuleStatusBase* status);

// Bits of the controller's request word that the request service and others name.
namespace motreq {
constexpr std::uint64_t Bit(std::uint32_t n) { return std::uint64_t{1} << n; }
constexpr std::uint64_t kNodeEnd = Bit(0);
constexpr std::uint64_t kReaction = Bit(1);
constexpr std::uint64_t kRestart = Bit(2);
constexpr std::uint64_t kImmediate = Bit(3);
constexpr std::uint64_t kReset = Bit(4);
constexpr std::uint64_t kDeferredTake = Bit(6);
constexpr std::uint64_t kPendingStored = Bit(15);
constexpr std::uint64_t kDeferredStored = Bit(16);
constexpr std::uint64_t kNewNodeMotion = Bit(17);
constexpr std::uint64_t kHold = Bit(25);
constexpr std::uint64_t kPendingTake = Bit(44);
constexpr std::uint64_t kChoiceSkip = Bit(46);
constexpr std::uint64_t kInitDone = Bit(47);
// Bits 0..6 and 44, cleared together after a request was served.
constexpr std::uint64_t kServed = 0x7Fu | kPendingTake;
} // namespace motreq

// The controller's link candidate list: room for 33, at most 32 used.
struct SVeskLinkList {
    static constexpr std::uint32_t kUsed = 32;
    const std::uint8_t* links[33] = {};
    std::uint32_t count = 0;
};

class CVeskModuleActionMotNodeCommon : public CVeskModuleActionBase {
public:
    using CVeskModuleActionBase::StartNode;

    void Update(std::int32_t frame) override = 0;
    void BeginFrame() override = 0;

    // --- the node-driven operations, in slot order ---
    bool TestNodeTag(std::uint32_t mask) const override;
    virtual bool QueryFalse51() const { return false; }
    virtual bool QueryFalse52() const { return false; }
    // 0: stop the scan with none; 1: go on testing; 2: skip this link.
    virtual std::int32_t CheckPendingLink(const std::uint8_t* /*link*/) { return 1; }
    virtual std::int32_t SetPendingLink(const std::uint8_t* /*link*/) { return 2; }
    virtual void StartNode(std::int32_t id);
    // Fills a 32-byte record (a talker's condition set: one bit per condition id).
    virtual void Reserved56(std::uint8_t* out) = 0;
    virtual bool TestLinkInput(const std::uint8_t* link) const;
    virtual bool TestLinkConditions(const std::uint8_t* link, bool withInput) const;
    virtual bool HasLinkCondition(const std::uint8_t* link, std::uint32_t index) const;
    virtual bool EvaluateCondition(std::uint32_t id, std::uint32_t parameter, bool withInput) const = 0;
    virtual void BindNodeSet() = 0;
    virtual void ApplyEntryFacing(CVeskModulePositionBase* position) = 0;
    virtual void ApplyEntryOffset(CVeskModulePositionBase* position) = 0;
    virtual void ApplyEntryRoot(CVeskModulePositionBase* position) = 0;

    // The link scan of a node: the first eligible link (none when a reserved link was
    // stored instead), or every eligible link into the list.
    const std::uint8_t* ChooseLink(const CVeskMotionEntry* node, bool withInput, SVeskLinkList* list);
    // Whether the link's window is live in this frame's step.
    bool IsLinkWindowLive(const std::uint8_t* link) const;
    // The time at which the node ends: its length override, else its motion's length.
    float GetNodeEndTime(const CVeskMotionEntry* node) const;
    // The header's turn rate in radians for this step while the turn window is open.
    float GetNodeTurnRate() const;

    const CVeskMotionEntry* FindNode(std::int32_t id) const;
    const CVeskMotionEntry* GetCurrentNode() const { return m_currentNode; }
    const CVeskMotionEntry* GetPreviousNode() const { return m_previousNode; }
    const CVeskMotionCartridgeData* GetNodeSet() const { return m_nodeSet; }
    // The node set's attack list: the records the node's attacks and their pairs index.
    const SAttackRecordView* const* GetParamTable(std::uint32_t* count) const override {
        *count = m_nodeSet != nullptr ? CVeskMotionCartridgeData::kEventCapacity : 0;
        return m_nodeSet != nullptr ? m_nodeSet->GetAttackList() : nullptr;
    }
    std::int32_t GetCurrentNodeId() const override {
        return m_currentNode != nullptr ? m_currentNode->motionNumber : -1;
    }
    std::int32_t GetCurrentNodeCategory() const override;
    std::int32_t GetCurrentNodeVariant() const override;
    // Test and tool use: binds a node set directly.
    void SetNodeSet(const CVeskMotionCartridgeData* set) { m_nodeSet = set; }

protected:
    // The link of the node at index i; null past its list.
    const std::uint8_t* GetNodeLink(const CVeskMotionEntry* node, std::uint32_t i) const;
    // The nodes one scan has looked into, by entry index.
    struct SScannedNodes {
        std::uint64_t bits[(CVeskMotionCartridgeData::kEntryCapacity + 63) / 64] = {};
        bool Take(const CVeskMotionEntry* node) {
            const std::uint32_t i = node->index;
            const bool was = ((bits[i / 64] >> (i % 64)) & 1u) != 0;
            bits[i / 64] |= std::uint64_t{1} << (i % 64);
            return !was;
        }
    };
    // The scan that looks ahead into each node at most once: a self-link or a cycle
    // would otherwise recurse without end, and many paths into one node would cost
    // exponential time.
    const std::uint8_t* ChooseLinkOnPath(const CVeskMotionEntry* node, bool withInput, SVeskLinkList* list,
                                         SScannedNodes& scanned);
    float GetFacing() const;

    const CVeskMotionEntry* m_currentNode = nullptr;
    const CVeskMotionEntry* m_previousNode = nullptr;
    const CVeskMotionCartridgeData* m_nodeSet = nullptr;
    float m_entryClock = -1.0f;
};

class CVeskModuleActionMotNode : public CVeskModuleActionMotNodeCommon {
public:
    static constexpr std::uint32_t kRateControllerCount = 9;
    static constexpr std::uint32_t kWorkingTimerCount = 17;

    CVeskModuleActionMotNode();
    ~CVeskModuleActionMotNode() override;
    CVeskModuleActionMotNode(const CVeskModuleActionMotNode&) = delete;
    CVeskModuleActionMotNode& operator=(const CVeskModuleActionMotNode&) = delete;

    // --- the base operations ---
    void Init() override;
    std::int32_t Term() override;
    void OnSpawned() override;
    void AdvanceTime(float step) override;
    void Update(std::int32_t frame) override;
    void UpdateAfterInput(std::int32_t frame) override;
    const Vector4& GetScaleVector(std::uint32_t index) const override;
    std::int32_t QueryIdA() const override;
    std::int32_t QueryIdB() const override;
    std::int32_t QueryIdC(float* out) const override;
    std::int32_t QueryIdD(std::int32_t key, float* out) const override;
    std::int32_t QueryIdE() const override;
    std::int32_t QueryIdF() const override;
    void GetCloneLink(Vector4* vector, float* a, float* b) const override;
    float GetValue43() const override { return m_value43; }
    float GetValue44() const override { return m_value44; }
    void Reserved46() override { m_stateFlags |= motreq::Bit(58); }
    void StartNodeById(std::int32_t id, float clock) override;
    void StartNode(std::int32_t node, float blend, float rate) override;
    void StartFrameRateController(std::uint32_t index, float duration, float rate, std::int32_t parameter) override;
    std::int32_t GetReactionKind() const override { return m_reaction.kind; }
    bool GetReactionRecord(SVeskReactionRecord* out) const override;
    void ApplyReactionRecord(const SVeskReactionRecord& record) override;
    bool GetNodeMotionTiming(float* frameCount, float* frameRate) const override;
    bool GetNodeHeaderFields(std::uint8_t* byte60, std::int16_t* word44) const override;
    // The node set's special slots: the motion number of slot 0..59, -1 for none.
    bool GetNodeSetWord(std::uint32_t index, std::int32_t* word) const override;
    bool GetPendingLinkKind(std::int32_t* kind) const override;
    std::uint64_t GetControllerState() const override { return m_stateFlags; }

    // --- the node-driven operations ---
    std::int32_t GetNodeEventValue() const override { return m_moveValue; }
    bool QueryNodeAttribute(std::int32_t code) const override;
    std::uint64_t GetNodeFlags() const override;
    std::int32_t GetNodeValue() const override;
    std::int32_t CheckPendingLink(const std::uint8_t* link) override;
    std::int32_t SetPendingLink(const std::uint8_t* link) override;
    bool TakeFlaggedLinkAsPending(std::uint32_t flags) override;
    void ApplyRequestedHoldRecord() override;
    void StartNode(std::int32_t id) override;
    void Reserved56(std::uint8_t* /*out*/) override {}
    bool EvaluateCondition(std::uint32_t id, std::uint32_t parameter, bool withInput) const override;
    void BindNodeSet() override;
    void ApplyEntryFacing(CVeskModulePositionBase* position) override;
    void ApplyEntryOffset(CVeskModulePositionBase* position) override;
    void ApplyEntryRoot(CVeskModulePositionBase* position) override;
    virtual void RequestReaction(std::int32_t kind, float angle, float value, std::int32_t attacker,
                                 const SAttackRecordView* attackRecord);
    void SetMotionSpeedIndex(std::int32_t value) override;
    virtual void TakeLink(const std::uint8_t* link, bool withInput);
    virtual void FinishNode();
    virtual void ChooseNextLink(std::int32_t frame);
    virtual void UpdateViewMode();
    virtual bool PromoteDeferredLink();

    // --- further operations of the request service ---
    void UpdateChoiceSkip();
    bool CanChangeNode() const;
    // The frame-end tick of the working timers and the frame-rate controllers.
    void TickNodeTimers();

    CFRateController* GetRateController(std::uint32_t index) const {
        return index < kRateControllerCount ? m_rateTable[index] : nullptr;
    }
    const std::uint8_t* GetTakenLink() const { return m_takenLink; }
    const std::uint8_t* GetPendingLink() const { return m_pendingLink; }
    const std::uint8_t* GetDeferredLink() const { return m_deferredLink; }
    std::uint32_t GetRepeatCount() const { return m_repeatCount; }
    std::uint8_t GetRandomPercent() const { return m_randomPercent; }
    std::int32_t GetViewMode() const { return m_viewMode; }
    float GetWorkingTimer(std::uint32_t index) const { return index < kWorkingTimerCount ? m_timers[index] : 0.0f; }
    void SetWorkingTimer(std::uint32_t index, float value) {
        if (index < kWorkingTimerCount) m_timers[index] = value;
    }
    // The values the timed events set for the display queries (-1 / 255: none).
    void SetQueryValues(std::int32_t c, std::int32_t d, std::int32_t keyD, std::uint8_t e) {
        m_queryValueC = c;
        m_queryValueD = d;
        m_queryKeyD = keyD;
        m_queryValueE = e;
    }
    // What the node conditions read beside the node state: two selectors (250 and
    // above: none), the panel row (0-3) and a 7-bit mode set, and the tracked actor.
    struct SConditionSelection {
        std::uint16_t selectorA = 0xFFFF;
        std::uint16_t selectorB = 0xFFFF;
        std::int8_t panelRow = -1;
        std::uint8_t modeSet = 0;
    };
    // The motion of a valid current node's second entry, handed to a held actor.
    MotionHolder GetHeldMotion() const override {
        return m_currentNode != nullptr && m_currentNode->motionNumber <= 9999 && m_currentNode->motionD != nullptr
                   ? &m_currentNode->motionD
                   : nullptr;
    }
    bool GetPairedMotionNodes(SPairedMotionNodes* out) const override {
        if (m_currentNode == nullptr) return false;
        *out = {m_currentNode, m_previousNode, m_entryClock, m_nodeEntryTime};
        return true;
    }
    SConditionSelection& GetConditionSelection() { return m_selection; }
    const SConditionSelection& GetConditionSelection() const { return m_selection; }
    ActorHandle GetTrackedActor() const { return m_targetHandle; }
    void SetTrackedActor(ActorHandle handle) { m_targetHandle = handle; }
    void SetHitAngle(float angle) { m_hitAngle = angle; }
    void SetMoveValue(std::int32_t value) { m_moveValue = value; }

    // --- movement, attack spawning, node entry and the services other modules call ---
    void UpdatePositionPre(CVeskModulePositionBase* position) override;
    void UpdatePositionMain(CVeskModulePositionBase* position) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    void ApplyPosition(CVeskModulePositionBase* position, bool frozen) override;
    void UpdatePositionFinal(CVeskModulePositionBase* position) override;
    void SetupPosition(CVeskModulePositionBase* position) override;
    void GetForward(Vector4* out) const override;
    void EndFrame() override;
    // An attack object of the global entry index came to life this frame.
    void NoteAttackRegistered(std::int32_t index) override;
    virtual void NotifyAttackEntry(const std::uint8_t* entry);
    // The tail of TakeLink and of StartNode: the node's effects on the actor.
    void ApplyNodeEntryEffects(const std::uint8_t* link, bool withInput);
    void ApplyStartNodeEffects(std::int32_t id);
    // The sounds of the node left that still play stop as their entries say.
    void StopNodeSounds();
    void ApplyLinkSlideRequest(const std::uint8_t* link);
    void ApplyPositionCorrection();
    // One of the node's hand slots; none for a hand above 3 (the node sets carry no
    // hand slots yet).
    const std::uint8_t* GetHandMotionSlot(std::uint32_t hand) const;
    bool AcceptsHitReaction() const override;
    // 0 light, 1 medium, 2 heavy.
    std::int32_t GetNodeHitClass() const override;
    void GetMotionRootPoint(Vector4* out) const;
    // Ground (A) and airborne (B) hit slows: the duration in frames at the rate.
    void StartDamageSlowA(float duration, float rate) override;
    void StartDamageSlowB(float duration, float rate) override;
    bool StartHitFlashTimer();
    bool IsHeldByTarget() const;
    std::int32_t FindSpawnedEntryByGroup(std::int32_t group) const;
    bool HasSpawnedEntryOfGroup(std::int32_t group) const { return FindSpawnedEntryByGroup(group) >= 0; }
    std::int32_t TakeAttachedActorByTag(std::int32_t tag);
    void RemovePairPartner(std::int32_t index);
    // What the pairs keep: false when the list is full.
    bool AddAttachedActor(std::int16_t index) { return AppendToList(m_attachedActors, index); }
    bool AddPairPartner(std::int16_t index) { return AppendToList(m_pairPartners, index); }
    std::int16_t GetAttachedActor(std::uint32_t i) const { return i < kPairListSize ? m_attachedActors[i] : -1; }
    std::int16_t GetPairPartner(std::uint32_t i) const { return i < kPairListSize ? m_pairPartners[i] : -1; }
    // The damage collision records the group of an entry whose object hit.
    void NoteSpawnedInNode(std::int16_t group);
    std::int16_t GetSpawnedEntry(std::uint32_t list, std::uint32_t i) const {
        return list < 2 && i < 16 ? m_spawnedLists[list][i] : -1;
    }
    const fzgl::CMotionData2* GetNodeMotion(std::int32_t index) const;
    MotionHolder GetNodeMotionHolder(std::int32_t index) const;
    void StartKnockbackPush(const CVeskDataBase* from, float strength);
    bool IsDamageSlowActive() const;
    float GetNodeMoveFactor() const;
    float GetNodeTurnFactor() const;
    void FillCollisionFlags(std::uint64_t* mask) const;
    bool IsIntangible() const;
    bool IsInvulnerable() const;
    bool IsInHeaderWindowB(bool extended) const;
    void ApplySlideRequest(CVeskModulePositionBase* position);
    void DecaySlideRequest();
    void LandOnGround(CVeskModulePositionBase* position);
    struct SSlideRequest {
        float speed = 0.0f;
        float direction = 0.0f;
        float rise = 0.0f;
    };
    SSlideRequest& GetSlideRequest() { return m_slideRequest; }
    float GetMoveFactor() const { return m_moveFactor; }
    void SetMovementOffsets(float a, float b) {
        m_moveOffsets[0] = a;
        m_moveOffsets[1] = b;
    }
    void SetStoredGravityScale(float scale) { m_storedGravityScale = scale; }
    void SetChainNodeId(std::uint8_t id) { m_chainNodeId = id; }
    std::int32_t GetPartyCallTarget() const { return m_partyCallTarget; }
    float GetInterruptFactor() const { return m_interruptFactor; }
    const Vector4& GetEntryRootSample() const { return m_entryRootSample; }
    float GetEntryMoveValue() const { return m_entryMoveValue; }
    void GetEntryRandomOffsets(float* a, float* b) const {
        *a = m_entryRandomOffsets[0];
        *b = m_entryRandomOffsets[1];
    }

private:
    void ConstructRateControllers();
    void ResetRateControllers();
    void ClearReaction();
    void ClearWorkingBlock();
    void ServeStoredLink(const std::uint8_t* link);
    void ServeReaction();
    void ServeReset();
    // The unit slot of a unit actor (kinds 0..23); 316 for others.
    std::int32_t GetUnitId() const;
    std::int32_t GetNodeSetId() const { return NodeSetIdOfStatus(m_status); }
    bool IsUnitActor() const;
    bool IsGatedQuery() const;
    bool PlayerHasAttribute18() const;

    Vector4 m_tint[2] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    std::uint32_t m_repeatCount = 0;
    const std::uint8_t* m_takenLink = nullptr;
    const std::uint8_t* m_deferredLink = nullptr;
    float m_entryBlend[2] = {0.0f, 0.0f};
    std::uint8_t m_randomPercent = 0;
    std::uint8_t m_alternateMotion = 0;
    float m_timers[kWorkingTimerCount] = {};
    float m_fadeTime = 0.0f;
    float m_fadeTimeLeft = 0.0f;
    // The nine controllers live in place; the table points at the built ones.
    alignas(CFRateController) unsigned char m_rateStorage[kRateControllerCount][sizeof(CFRateController)];
    CFRateController* m_rateTable[kRateControllerCount] = {};
    const std::uint8_t* m_pendingLink = nullptr;
    std::int16_t m_spawnedLists[2][16];
    // The reaction record: the attacker is kept as its handle's actor id (-1 none).
    SVeskReactionRecord m_reaction;
    float m_reactionAngleCopy = 6.2831855f;
    std::int32_t m_viewMode = 0;
    std::int32_t m_viewState = -1;
    std::int32_t m_frameTag = -1;
    // What the timed events set and the queries read.
    std::int32_t m_shakeType = -1;
    float m_nodeEntryTime = 0.0f;
    std::int32_t m_moveValue = -1;
    std::int32_t m_queryValueC = -1;
    std::int32_t m_queryValueD = -1;
    std::int32_t m_queryKeyD = -1;
    std::uint8_t m_queryValueE = 255;
    float m_moveFactor = 1.0f;
    float m_storedEntryFacing = FLT_MAX;
    float m_hitAngle = FLT_MAX;
    float m_value43 = 0.0f;
    float m_value44 = 0.0f;
    std::uint16_t m_reservedIndex = 0xFFFF;
    std::uint8_t m_motionSpeedIndex = 255;
    SConditionSelection m_selection;


    // --- movement, attack spawning, node entry and the services ---
    static constexpr std::uint32_t kPairListSize = 12;
    static bool AppendToList(std::int16_t (&list)[kPairListSize], std::int16_t index);
    const CVeskModuleStatusUnitCommon* UnitStatus() const;
    CVeskModuleStatusUnitCommon* UnitStatus();
    bool TurnInputAndCategory(CVeskModulePositionBase* position, float& yaw) const;
    void SpawnDueAttack(std::int32_t global, const std::uint8_t* entry, float elapsed);
    void NoteAttackBookkeeping(const std::uint8_t* entry);
    void ApplyCategoryEntryEffects(const CVeskNodeHeader* old, const CVeskNodeHeader& now, const std::uint8_t* link);
    // The knock-back of the hit that led into a reaction node: the actor's knock-back
    // record of the last damage pass as speeds and heading, scaled by the common
    // knock-back strength.
    void KnockBackAtEntry(const CVeskNodeHeader& now, float* h, float* v, float* heading);
    void StopDamageSlowOnEntry();
    std::int16_t m_attachedActors[kPairListSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int16_t m_pairPartners[kPairListSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    SSlideRequest m_slideRequest;
    float m_moveOffsets[2] = {0.0f, 0.0f};
    float m_storedGravityScale = -1.0f;
    float m_storedFallScale = -1.0f;
    float m_swayRates[2] = {0.0f, 0.0f};
    Vector4 m_entryRootSample = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_entryRandomOffsets[2] = {0.0f, 0.0f};
    float m_entryMoveValue = 0.0f;
    float m_fallTimer = 0.0f;
    float m_interruptFactor = 1.0f;
    // --- the node's frame: motion playback and frame end, readiness and defeat, the
    // timed events and the after-input steps ---
public:
    void BeginFrame() override;
    void UpdateEarlyA() override;
    void UpdateEarlyB() override;
    void UpdateEarlyC() override;
    void UpdateFrozen() override;
    void ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) override;
    void PrepareDraw(CVeskModulePositionBase* position) override;
    void UpdateModel(CVeskModuleModelBase* model) override;
    void UpdateCollision(CVeskModuleCollisionBase* collision) override;
    void FinishDraw(CVeskModuleStatusBase* status) override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void ApplyMotionSpeed(CVeskModuleMotionBase* motion);
    // The body's secondary-motion slot the current node plays as the sub-motion (-1:
    // none) and the frames it fades in over.
    std::int32_t SelectSubMotionEntry(float* fadeFrames) const;
    // The motion the current node plays: the alternate one while the alternate-motion
    // byte is set (none when the node has no alternate), else the primary one.
    const fzgl::CMotionData2* GetNodeMotion(const CVeskMotionEntry* node) const;
    // The entry's slot of that motion, which the motion module holds; an alternate id past
    // 9999 names none.
    MotionHolder SelectParameterBlock(const CVeskMotionEntry* node) const;
    void FireNodeAiCues();

    void StartDefeat();
    bool IsDefeatFinished() const;
    // The resources of the unit's motion set are loaded: binds the node set.
    bool RunReadinessCheck();

    virtual void RunNodeEvents();
    void PrepareNodeEvents();
    void SwapPartResource(std::int32_t first, std::int32_t second);
    void UseNodeSkill(bool partyForm, bool payCost, bool applyCondition, std::int32_t bonusA, std::int32_t bonusB);

    // The after-input steps in their fixed order, then each of them.
    void RunAfterInputSteps();
    virtual void UpdateNodeState();
    virtual void UpdateHoldRecord();
    virtual void UpdateConditionEffects();
    virtual void UpdateTintColour();
    virtual void UpdateDefeatRatioB();
    virtual void UpdateHpLossRatio();
    virtual void FireHeldShake();
    virtual void PostDirectorEvents();
    virtual void ApplyPartSwapList();
    virtual void UpdateHoming();
    virtual void UpdateArmyFlag36();
    virtual void UpdateArmyFlag55();
    virtual void LatchSignals();
    virtual void UpdateDownedState();
    virtual void UpdateGroundState();
    virtual void UpdateBonus79Timer();
    virtual void FacePlayerTarget();
    virtual void ResetHoldRecord();
    bool IsInHomingWindow() const;
    bool IsHomingTargetFrame() const;
    bool IsHomingActive() const;
    bool IsHoming() const { return IsHomingTargetFrame() || IsHomingActive(); }
    bool IsTouchingGround() const;

    float GetScaleRate() const { return m_scaleRate; }
    float GetTintAlphaScale() const { return m_tintAlphaScale; }
    float GetChargeTimer() const { return m_chargeTimer; }
    float GetChargeBonus() const { return m_chargeBonus; }
    std::uint8_t GetChainNodeId() const { return m_chainNodeId; }
    std::uint32_t GetSignalLatch() const { return m_signalLatch; }
    std::int16_t GetHeldConditionId() const { return m_heldConditionId; }
    std::int32_t GetShakeType() const { return m_shakeType; }
    float GetFadeTime() const { return m_fadeTime; }
    float GetFadeTimeLeft() const { return m_fadeTimeLeft; }
    float GetDownedTimer() const { return m_downedTimer; }
    float GetBonus79Timer() const { return m_bonus79Timer; }
    float GetNodeEntryTime() const { return m_nodeEntryTime; }
    void SetNodeEntryTime(float time) { m_nodeEntryTime = time; }
    const std::uint8_t* GetCurrentHoldRecord() const { return m_holdRecords[0]; }
    const std::uint8_t* GetPreviousHoldRecord() const { return m_holdRecords[1]; }
    void SetAlternateMotion(std::uint8_t value) { m_alternateMotion = value; }
    std::uint8_t GetAlternateMotion() const { return m_alternateMotion; }
    void SetDownedTimer(float value) { m_downedTimer = value; }
    void SetBonus79Timer(float value) { m_bonus79Timer = value; }
    void SetEntryBlend(float first, float second) {
        m_entryBlend[0] = first;
        m_entryBlend[1] = second;
    }
    float GetEntryBlend(std::uint32_t i) const { return m_entryBlend[i & 1u]; }

private:
    void RunEventWindow(const std::uint8_t* event, float t, float a, float length);
    void RunEventInstant(const std::uint8_t* event, float t, float a);
    void RunChargeStep(const std::uint8_t* event);
    void StartEventRate(const std::uint8_t* event, float t, bool byDuration);
    // The player notice of event kinds 15 and 23, once per raised state bit.
    void PostNoticeOnce(std::uint32_t stateBit, void (IActionWorld::*post)());
    bool IsPlayerControlled() const;
    // The view a synchronised input drives: a player-controlled unit's controlling
    // player; false for every other actor.
    bool GetSyncView(std::uint32_t* view) const;
    float ApplyTintEntry(std::uint8_t id, Vector4* colour);

    float m_scaleRate = 1.0f;
    float m_tintAlphaScale = 1.0f;
    float m_chargeTimer = 0.0f;
    float m_chargeBonus = 0.0f;
    float m_fadeHeight = 0.0f;
    float m_fadeFloor = 0.0f;
    std::uint32_t m_signalLatch = 0;
    std::int32_t m_partyCallTarget = 536;
    std::int16_t m_heldConditionId = -1;
    std::uint8_t m_chainNodeId = 255;
    // Current, previous and default hold record, and the current one at node entry.
    const std::uint8_t* m_holdRecords[4] = {};
    std::uint8_t m_tintId = 255;
    float m_tintClock = 0.0f;
    float m_tintHold = 0.0f;
    std::uint8_t m_condition17Count = 0;
    float m_category47Timer = 0.0f;
    ActorHandle m_targetHandle = kNoActorHandle;
    float m_targetRange = 0.0f;
    std::uint8_t m_targetLocked = 0;
    float m_downedTimer = 0.0f;
    float m_bonus79Timer = 0.0f;
    Vector4 m_groundReference = {0.0f, 1.0f, 0.0f, 0.0f};
    // --- end of the node's frame ---

protected:
    // What the controller's variants serve and reset of the controller's own state.
    void ServeImmediateLink();
    void SetTakenLink(const std::uint8_t* link) { m_takenLink = link; }
    void SetRepeatCount(std::uint32_t count) { m_repeatCount = count; }
    void SetDeferredLink(const std::uint8_t* link) { m_deferredLink = link; }
    void SetRandomPercent(std::uint8_t percent) { m_randomPercent = percent; }
    // 255 until a speed index is set.
    std::uint8_t GetMotionSpeedIndex() const { return m_motionSpeedIndex; }
};
