/*
 * Builds two actor compositions around an action module and a collision module that report calls
 * as named events. Each event carries the actor's id and job index and goes to the shared
 * ActorRecorder, from which a test takes the list. Questions put to the action module, such as its
 * current node, reaction or attack record, are answered from public fields that a test or an
 * earlier call has set.
 */
#pragma once
// Actors whose action module records what runs, and lets a test script what an actor
// does in its update (spawn, mark, resolve). Units (kinds 0..23 and 36..38) carry the
// unit status, the rest the object status.
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/PositionModules.h"
#include "game/action/core/ActorManager.h"
#include "game/action/core/Compositions.h"
#include "game/action/core/DataTmpl.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/input/InputModules.h"
#include "game/action/model/ModelModuleBases.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct ActorEvent {
    std::int32_t id;
    std::string what;
    std::int32_t jobIndex;
    // Compares all three fields, so a test can compare whole event lists.
    bool operator==(const ActorEvent&) const = default;
};

// What an actor does in its Update; null does nothing but record.
using ActorScript = void (*)(CVeskModuleActionBase& action);

class ActorRecorder {
public:
    static ActorRecorder& Get();
    void Record(std::int32_t id, const char* what, std::int32_t jobIndex);
    // Moves the events out and leaves the list empty, so a second call returns only what came in
    // between.
    std::vector<ActorEvent> Take();
    // Keep only the events of this name.
    std::vector<ActorEvent> Take(const char* what);
    void Clear();
    bool enabled = true;
    // One script serves all recording actors. As a plain function pointer it cannot capture state,
    // so it has to tell actors apart by the module it is given.
    ActorScript script = nullptr;

private:
    std::mutex m_lock;
    std::vector<ActorEvent> m_events;
};

class RecordingAction : public CVeskModuleActionBase {
public:
    void Init() override { Note("Init"); }
    // Recorded first, then the base class does its own work and supplies the result.
    std::int32_t Term() override {
        Note("Term");
        return CVeskModuleActionBase::Term();
    }
    void AdvanceTime(float step) override {
        m_actionStep = step;
        Note("AdvanceTime");
    }
    void Update(std::int32_t) override;
    void UpdateAfterInput(std::int32_t) override { Note("UpdateAfterInput"); }
    void EndFrame() override { Note("EndFrame"); }
    void BeginFrame() override { Note("BeginFrame"); }
    void UpdateEarlyA() override { Note("UpdateEarlyA"); }
    void UpdateFromMotion(CVeskModuleMotionBase*) override { Note("UpdateFromMotion"); }
    void UpdateFrozen() override { Note("UpdateFrozen"); }
    void ApplyPosition(CVeskModulePositionBase*, bool frozen) override {
        Note(frozen ? "ApplyPosition(frozen)" : "ApplyPosition");
    }
    void ApplyMotion(CVeskModuleMotionBase*, bool frozen) override {
        Note(frozen ? "ApplyMotion(frozen)" : "ApplyMotion");
    }
    void PrepareDraw(CVeskModulePositionBase*) override { Note("PrepareDraw"); }
    void SetupPosition(CVeskModulePositionBase*) override { Note("SetupPosition"); }
    void FinishDraw(CVeskModuleStatusBase*) override { Note("FinishDraw"); }
    // Only node 0 with a rate of exactly -1 gets the special name. m_node is not changed: after
    // StartNodeById(3, 1.0f), GetCurrentNodeId still gives the earlier node, unlike after
    // StartNode.
    void StartNodeById(std::int32_t node, float rate) override {
        Note(node == 0 && rate == -1.0f ? "StartNode0AtCurrentRate" : "StartNode");
    }
    void StartNode(std::int32_t node, float, float rate) override {
        m_node = node;
        m_rate = rate;
        Note("StartNodeBlended");
    }
    std::int32_t GetCurrentNodeId() const override { return m_node; }
    // A negative kind means no reaction and is reported as 255.
    std::int32_t GetReactionKind() const override { return m_reaction.kind < 0 ? 255 : m_reaction.kind; }
    // Without a reaction the output is left untouched, so callers must check the result.
    bool GetReactionRecord(SVeskReactionRecord* out) const override {
        if (m_reaction.kind < 0) return false;
        *out = m_reaction;
        return true;
    }
    // The stored copy is what the two reaction getters answer from afterwards.
    void ApplyReactionRecord(const SVeskReactionRecord& record) override {
        m_reaction = record;
        Note("ApplyReaction");
    }
    void StartFrameRateController(std::uint32_t index, float, float, std::int32_t) override {
        // Other controller indices pass without an event.
        if (index == 6) Note("StartDamageSlowDown");
    }

    const SAttackRecordView* GetAttackRecord() const override { return m_attackRecord; }
    const SAttackObjectState* GetAttackObjectState() const override { return m_attackState; }
    bool GetNodeMotionTiming(float* frameCount, float* frameRate) const override {
        // A rate of 0, the default, means there is no timing; both outputs then stay unwritten.
        if (m_motionRate == 0.0f) return false;
        *frameCount = m_motionFrames;
        *frameRate = m_motionRate;
        return true;
    }

    void Note(const char* what);

    // Both pointers are borrowed: the test keeps the records alive for as long as the module may
    // hand them out.
    const SAttackRecordView* m_attackRecord = nullptr;
    const SAttackObjectState* m_attackState = nullptr;
    float m_motionFrames = 0.0f;
    float m_motionRate = 0.0f;

    std::int32_t m_node = -1;
    float m_rate = 0.0f;
    SVeskReactionRecord m_reaction;
};

class RecordingCollision : public CVeskModuleCollisionBase {
public:
    // Reads the id straight from the status module, so the actor must have one; the action
    // module's Note falls back to -1 instead.
    void UpdatePrimitives() override;
};

using RecordingUnit = CVeskDataTmpl<RecordingAction, RecordingCollision, CVeskModuleInput, CVeskModuleModelBase,
                                    CVeskModuleMotionBase, CVeskModulePositionMot, CVeskModuleEffectBase,
                                    CVeskModuleBehaviorBase, CVeskModuleStatusUnitCommon>;
using RecordingObject = CVeskDataTmpl<RecordingAction, RecordingCollision, CVeskModuleInputBase, CVeskModuleModelBase,
                                      CVeskModuleMotionBase, CVeskModulePositionBase, CVeskModuleEffectBase,
                                      CVeskModuleBehaviorBase, CVeskModuleStatusObject>;

const SActorFactory& RecordingActorFactory();
