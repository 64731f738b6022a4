#pragma once
// The root of every action module: the links to the actor's other modules, the
// action clock and step, and the per-frame operations the actor update calls. Every
// operation has a neutral answer, so a derived action overrides only what it needs.
#include "engine/math/MathTypes.h"
#include "game/action/actions/ActionObjectBook.h"
#include "game/action/actions/HitFeedback.h"
#include "game/action/actions/ReactionRecord.h"
#include "game/action/model/MocOpRecorder.h"

#include <cstdint>

class CVeskModuleStatusBase;
class CVeskDataBase;
class CVeskModuleInputBase;
class CVeskModulePositionBase;
class CVeskModuleModelBase;
class CVeskModuleBehaviorBase;
class CVeskModuleMotionBase;
class CVeskModuleCollisionBase;
struct SAttackRecordView;
struct SAttackObjectState;
struct CVeskMotionEntry;
class KeyframeTrackSet;
namespace fzgl {
class CMotionData2;
}

class CVeskModuleActionBase {
public:
    virtual ~CVeskModuleActionBase() = default;
    virtual void Init() {}
    virtual std::int32_t Term();
    virtual void OnSpawned() {}
    virtual void AdvanceTime(float /*step*/) {}
    virtual void Update(std::int32_t /*frame*/) {}
    virtual void UpdateAfterInput(std::int32_t /*frame*/) {}
    virtual void EndFrame() {}
    virtual void BeginFrame() {}
    virtual void UpdateEarlyA() {}
    virtual void UpdateEarlyB() {}
    virtual void UpdateEarlyC() {}
    virtual void UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) {}
    virtual void UpdateFrozen() {}
    virtual void UpdatePositionPre(CVeskModulePositionBase* /*position*/) {}
    virtual void UpdatePositionMain(CVeskModulePositionBase* /*position*/) {}
    virtual void UpdatePositionPost(CVeskModulePositionBase* /*position*/) {}
    virtual void ApplyPosition(CVeskModulePositionBase* /*position*/, bool /*frozen*/) {}
    virtual void ApplyMotion(CVeskModuleMotionBase* /*motion*/, bool /*frozen*/) {}
    virtual void PrepareDraw(CVeskModulePositionBase* /*position*/) {}
    virtual void UpdateModel(CVeskModuleModelBase* /*model*/) {}
    virtual void UpdateCollision(CVeskModuleCollisionBase* /*collision*/) {}
    virtual void SetupPosition(CVeskModulePositionBase* /*position*/) {}
    virtual void FinishDraw(CVeskModuleStatusBase* /*status*/) {}
    virtual void UpdatePositionFinal(CVeskModulePositionBase* /*position*/) {}
    virtual void SetParamList(const void* /*list*/, std::int32_t /*index*/) {}
    virtual void SetAuxPointer(std::uint64_t /*value*/) {}
    virtual void SetLinkedRecord(const void* /*record*/) {}
    virtual std::int32_t GetShapeType() const { return 0; }
    virtual float GetShapeRadius() const { return 10.0f; }
    virtual float GetShapeHeight() const { return 10.0f; }
    virtual float GetShapeDepth() const { return 10.0f; }
    virtual std::int32_t GetScalePercent() const { return 100; }
    // The scale or tint vector of index 0 or 1.
    virtual const Vector4& GetScaleVector(std::uint32_t index) const;
    virtual std::int32_t QueryIdA() const { return -1; }
    virtual std::int32_t QueryIdB() const { return -1; }
    // Both write the out value when they answer a column.
    virtual std::int32_t QueryIdC(float* /*out*/) const { return -1; }
    virtual std::int32_t QueryIdD(std::int32_t /*key*/, float* /*out*/) const { return -1; }
    virtual std::int32_t QueryIdE() const { return -1; }
    virtual std::int32_t QueryIdF() const { return -1; }
    virtual void GetCloneLink(Vector4* vector, float* a, float* b) const;
    virtual void GetForward(Vector4* out) const { *out = {0.0f, 0.0f, 1.0f, 0.0f}; }
    virtual float GetActionTime() const { return m_actionClock; }
    // The time spent in the running node (the second clock): 0 in a node's first step,
    // -1 with nothing running.
    float GetReferenceTime() const { return m_secondClock; }
    virtual float GetValue43() const { return 0.0f; }
    virtual float GetValue44() const { return 0.0f; }
    virtual void Reserved45(float value) { m_valueB = value; }
    virtual void Reserved46() {}
    // Effect request 0..3 of the action: the effect id (2860 or more: none) and where it
    // sits; the outputs come in as origin, no rotation, no model, joint 0, scale 1.
    virtual std::int32_t GetSpecialId(std::uint32_t /*request*/, Vector4* /*position*/, Vector4* /*rotation*/,
                                      const CVeskModuleModelBase** /*model*/, std::int32_t* /*joint*/,
                                      float* /*scale*/) const {
        return 2860;
    }
    // Whether the running node answers the attribute code; none answer here.
    virtual bool QueryNodeAttribute(std::int32_t /*code*/) const { return false; }
    // The attack record an attack object carries; null for every other action.
    virtual const SAttackRecordView* GetAttackRecord() const { return nullptr; }
    // What an attack object keeps of its spawn and its hits; null for other actions.
    virtual const SAttackObjectState* GetAttackObjectState() const { return nullptr; }
    // Where an attack object is aimed: its target's position while that target lives,
    // else the point it was sent at; false for other actions and for an object sent at
    // no point.
    virtual bool GetAimedPosition(Vector4* /*out*/) const { return false; }
    // The first word of the action's parameter pointer; false without one.
    virtual bool GetParamWord(std::int32_t* /*word*/) const { return false; }
    // The displacement step that a body contact may ask of the action.
    virtual void RunDisplacementStep() {}
    // Starts frame-rate controller index (6: the damage slow-down) for duration frames
    // at rate; the motion-node controller has them.
    virtual void StartFrameRateController(std::uint32_t /*index*/, float /*duration*/, float /*rate*/,
                                          std::int32_t /*parameter*/) {}
    // Starts the node by id at the rate (-1 keeps the current rate); the motion-node
    // controller has nodes.
    virtual void StartNodeById(std::int32_t /*node*/, float /*rate*/) {}
    virtual void SetMotionSpeedIndex(std::int32_t /*value*/) {}
    // Starts motion node 0..1999 blending over the frames at the rate (-1 keeps the
    // current rate); the motion-node controller has nodes.
    virtual void StartNode(std::int32_t /*node*/, float /*blend*/, float /*rate*/) {}
    // The running motion node; -1 when none runs.
    virtual std::int32_t GetCurrentNodeId() const { return -1; }
    // The running node's category (its header's byte 52); -1 when none runs.
    virtual std::int32_t GetCurrentNodeCategory() const { return -1; }
    // The running node's variant (its header's byte 42: 1 or 2 pick a variant); 0 when
    // none runs.
    virtual std::int32_t GetCurrentNodeVariant() const { return 0; }
    // The kind of the running hit reaction; above every reaction kind when none runs.
    virtual std::int32_t GetReactionKind() const { return 255; }
    // The last requested hit reaction; false (out unchanged) without one.
    virtual bool GetReactionRecord(SVeskReactionRecord* /*out*/) const { return false; }
    virtual void ApplyReactionRecord(const SVeskReactionRecord& /*record*/) {}

    // --- what a hit asks of the action it strikes or deals; neutral here ---
    // A target that may be struck now; every action may.
    virtual bool IsHittable() const { return true; }
    virtual std::int32_t GetReactionThreshold() const { return m_hitFeedback.reactionThreshold; }
    // Whether this target reacts to a hit now, and how heavy a hit must be to move it
    // (0 every hit, 1 only records of flag 60, 2 none).
    virtual bool AcceptsHitReaction() const { return true; }
    virtual std::int32_t GetNodeHitClass() const { return 0; }
    // The ground (A) and airborne (B) hit slows: the duration in frames at the rate.
    virtual void StartDamageSlowA(float /*duration*/, float /*rate*/) {}
    virtual void StartDamageSlowB(float /*duration*/, float /*rate*/) {}
    // The running node's flag word and its value byte (48); 0 without a node.
    virtual std::uint64_t GetNodeFlags() const { return 0; }
    // Any of the mask's bits in the low byte of the running node's flag word (bit 3: a
    // holder still holds the human it carries).
    bool TestNodeFlags(std::uint32_t mask) const { return (GetNodeFlags() & 0xFFu & mask) != 0; }
    virtual std::int32_t GetNodeValue() const { return 0; }
    // The hit turns the target to the yaw: at once, unless the action turns itself.
    virtual void RequestTurn(float yaw);
    virtual void CountHitEvent(std::uint32_t kind) { m_hitFeedback.CountHitEvent(kind); }
    virtual void BeginFollowMotion(std::int32_t motion, float rate, std::int32_t /*mode*/) {
        m_hitFeedback.followMotion = motion;
        m_hitFeedback.followRate = rate;
    }
    virtual void StopFollowMotion() { m_hitFeedback.followMotion = -1; }
    // The attacker's own answer to a landed record, a recoil and a remembered target.
    virtual void OnHitRecord(const SAttackRecordView* /*record*/) {}
    virtual void ApplyRecoil(CVeskDataBase* /*target*/, std::uint32_t /*amount*/) {}
    virtual void OnTargetRemembered() {}

    // --- what the motion-node controller answers of its running node; none here ---
    // The current node's motion: its frame count and frame rate (the alternate motion
    // while the controller's alternate byte is set); false without node or motion.
    virtual bool GetNodeMotionTiming(float* /*frameCount*/, float* /*frameRate*/) const { return false; }
    // Entry 0..59 of the node set's word table; false without a node set.
    virtual bool GetNodeSetWord(std::uint32_t /*index*/, std::int32_t* /*word*/) const { return false; }
    // The current node header's byte 60 and word 44; false without a node.
    virtual bool GetNodeHeaderFields(std::uint8_t* /*byte60*/, std::int16_t* /*word44*/) const { return false; }
    // The controller's pending link and its kind; false without one.
    virtual bool GetPendingLinkKind(std::int32_t* /*kind*/) const { return false; }
    // A thrown weapon asks its thrower to hold its throw pose: the hold record that
    // request bits 49 and 50 prefer is applied at once.
    virtual void ApplyRequestedHoldRecord() {}
    // The current node's first link with one of the flag bits becomes the pending link;
    // false when none has them.
    virtual bool TakeFlaggedLinkAsPending(std::uint32_t /*flags*/) { return false; }
    virtual bool TestNodeTag(std::uint32_t /*mask*/) const { return false; }
    virtual std::uint64_t GetControllerState() const { return 0; }
    virtual std::int32_t GetNodeEventValue() const { return -1; }

    // The actor leaves: a release of all its pairs goes into its job's list (dropped
    // when the list is full) and it is marked for removal all the same.
    void RemoveOwnActor();

    // The position module an action reads and moves: the override one while set.
    CVeskModulePositionBase* GetActivePositionModule() const {
        return m_overridePosition != nullptr ? m_overridePosition : m_position;
    }

    // Values that creation from a spawn request stores in the action module.
    void StoreSpawnValues(std::int32_t actionWord, std::uint16_t halfA, std::uint8_t byteA, std::int8_t group) {
        m_spawnWord = actionWord;
        m_spawnHalfA = halfA;
        m_spawnByteA = byteA;
        m_actionGroup = group;
    }
    void StoreKindValues(std::uint64_t kindValue, std::int32_t a, std::int32_t b) {
        m_kindValue = kindValue;
        m_kindValueA = a;
        m_kindValueB = b;
    }

    CVeskModuleStatusBase* m_status = nullptr;
    CVeskModuleInputBase* m_input = nullptr;
    CVeskModulePositionBase* m_position = nullptr;
    CVeskModuleModelBase* m_model = nullptr;
    CVeskModuleBehaviorBase* m_behavior = nullptr;
    float m_previousStep = 1.0f;
    float m_actionStep = 1.0f;
    float m_actionClock = -1.0f;
    float m_secondClock = -1.0f;
    std::uint32_t m_counter = 0;
    CVeskModulePositionBase* m_overridePosition = nullptr;
    std::uint64_t m_requestFlags = 0;
    std::uint64_t m_stateFlags = 0;
    // Spawn values (the derived actions give them meaning).
    std::int32_t m_spawnWord = 0;
    std::uint16_t m_spawnHalfA = 0;
    std::uint16_t m_spawnByteA = 0;
    std::int8_t m_actionGroup = -1;
    std::uint64_t m_kindValue = 0;
    std::int32_t m_kindValueA = 0;
    std::int32_t m_kindValueB = 0;
    // The unit action words that game code sets by id (the third takes b).
    std::int32_t m_unitActionWords[3] = {0, 0, 0};
    // The value game code hands the action by id (a display unit's scale factor), and
    // the cursor's float.
    float m_valueB = 0.0f;
    float m_cursorValue = 0.0f;

    // Pair operations: the default node, and the replays that clones play of their source.
    virtual void ResetToDefaultNode() {}
    // A trailing clone shows the motion at the time the source's trace recorded.
    virtual void SetTraceMotion(std::int32_t /*motionId*/, float /*time*/) {}
    // A trace clone shows the source's motion (-1 none) from the time, hidden for the
    // delay, for the life in frames (0: until it shows).
    virtual void SetupTrace(std::int32_t /*motionId*/, float /*startTime*/, float /*fadeDelay*/, float /*life*/,
                            bool /*loop*/) {}
    // The trace clone blinks by a record's period.
    virtual bool HasBlinkRecord() const { return false; }
    // Word of parameter block (4 + attack kind) of the action's parameter record; false
    // without a record or with a negative attack kind.
    virtual bool GetAttackParamWord(std::uint32_t /*word*/, std::int32_t* /*out*/) const { return false; }
    // An attack object takes a copy of the hit record its attack shares, and the owner.
    virtual void TakeSharedHitRecord(const void* /*record*/, std::uint32_t /*value*/) {}
    // A boomerang's thrower and state; -1 for every other action.
    virtual void SetThrower(CVeskDataBase* /*thrower*/) {}
    virtual std::int32_t GetBoomerangState() const { return -1; }
    // The value the objects of one boomerang attack share; false for other actions.
    virtual bool GetBoomerangShared(std::int32_t* /*value*/) const { return false; }
    virtual void SetBoomerangShared(std::int32_t /*value*/) {}
    virtual void SetBoomerangFlag(std::uint32_t /*value*/) {}
    // The id of the source record the action was made from; -1 without one.
    virtual std::int32_t GetSourceRecordId() const { return -1; }
    // A bit of the flag word of the action's parameter record; false without one.
    virtual bool HasParamFlag(std::uint32_t /*bit*/) const { return false; }
    // The running node holds its actor (a caught actor may be moved).
    virtual bool IsBindForbidden() const { return false; }
    // An attack object of the actor's attack list started (record index); the
    // motion-node controller keeps the notice.
    virtual void NoteAttackRegistered(std::int32_t /*index*/) {}
    // The parameter table the action's attacks index, with its length; null and 0
    // without one.
    virtual const SAttackRecordView* const* GetParamTable(std::uint32_t* count) const {
        *count = 0;
        return nullptr;
    }

    // The held-human pairs ask whether a valid current node has a motion to hand to the
    // held actor.
    virtual MotionHolder GetHeldMotion() const { return nullptr; }
    // What a carried weapon's motion follows: the node playing and the one before it,
    // the clock at which that one was left (-1 none) and where the current one started.
    struct SPairedMotionNodes {
        const CVeskMotionEntry* current = nullptr;
        const CVeskMotionEntry* previous = nullptr;
        float leftAt = -1.0f;
        float startFrame = 0.0f;
    };
    virtual bool GetPairedMotionNodes(SPairedMotionNodes* /*out*/) const { return false; }
    // The tracks an attack object placed on its owner samples its placement from: the
    // node data of the owner's node it came from; null without.
    virtual const KeyframeTrackSet* GetAttachTracks() const { return nullptr; }

    SVeskObjectBook m_objectBook;
    SVeskHitFeedback m_hitFeedback;
};
