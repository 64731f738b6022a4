#pragma once
// The clones of a unit. An acting clone plays the unit's nodes on its own until a link
// takes it back to the node it was made in (or node 0), and leaves the frame after. A
// trace clone shows one motion of the unit at a fixed frame, hidden for a delay or
// blinking by a record's period, and fades away after its life. A reflection plays one
// node of the unit from a given time, one frame per update, until the motion ends.
#include "game/action/actions/MotionNodeController.h"

class CVeskModuleActionMotNodeClone : public CVeskModuleActionMotNode {
public:
    void OnSpawned() override;
    void BeginFrame() override {}
    void UpdateEarlyA() override {}
    void UpdateEarlyB() override {}
    void UpdateEarlyC() override;
    void ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) override;
    std::int32_t QueryIdC(float* out) const override;
    std::int32_t QueryIdD(std::int32_t key, float* out) const override;
    std::int32_t QueryIdE() const override { return -1; }
    void UpdateNodeState() override;

    bool IsJustSpawned() const { return m_justSpawned != 0; }

private:
    // The link that led into the current node leads back to the start node or node 0.
    bool IsBackAtStart(bool orNodeZero) const;

    std::uint8_t m_justSpawned = 0;
};

class CVeskModuleActionTraceClone : public CVeskModuleActionMotNode {
public:
    // The hidden set: not drawn, time frozen, frozen, not collided.
    static constexpr std::uint64_t kHiddenSet = 0x5880;

    std::int32_t Term() override;
    void AdvanceTime(float /*step*/) override {}
    void Update(std::int32_t /*frame*/) override {}
    void UpdateAfterInput(std::int32_t frame) override;
    void BeginFrame() override {}
    void UpdateEarlyA() override {}
    void UpdateEarlyB() override {}
    void UpdateEarlyC() override {}
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdateFrozen() override {}
    void UpdatePositionPre(CVeskModulePositionBase* /*position*/) override {}
    void UpdatePositionMain(CVeskModulePositionBase* /*position*/) override {}
    void UpdatePositionPost(CVeskModulePositionBase* /*position*/) override {}
    void ApplyPosition(CVeskModulePositionBase* /*position*/, bool /*frozen*/) override {}
    void ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) override;
    void PrepareDraw(CVeskModulePositionBase* /*position*/) override {}
    void UpdateModel(CVeskModuleModelBase* /*model*/) override {}
    void UpdateCollision(CVeskModuleCollisionBase* /*collision*/) override {}
    void SetupPosition(CVeskModulePositionBase* /*position*/) override {}
    void FinishDraw(CVeskModuleStatusBase* /*status*/) override {}
    void UpdatePositionFinal(CVeskModulePositionBase* /*position*/) override {}
    std::int32_t QueryIdC(float* out) const override;
    std::int32_t QueryIdD(std::int32_t key, float* out) const override;
    void GetCloneLink(Vector4* vector, float* a, float* b) const override;
    void UpdateTintColour() override {}
    void SetupTrace(std::int32_t motionId, float startTime, float fadeDelay, float life, bool loop) override;
    void SetTraceMotion(std::int32_t motionId, float time) override;
    bool HasBlinkRecord() const override { return m_blinkRecord != nullptr; }
    // The record whose byte 6 is the blink period in frames; null stops the blinking.
    void SetBlinkRecord(const std::uint8_t* record) { m_blinkRecord = record; }

    std::int32_t GetMotionId() const { return static_cast<std::int32_t>(m_motionId); }
    float GetFadeDelay() const { return m_fadeDelay; }
    float GetLifeTotal() const { return m_lifeTotal; }
    float GetLifeLeft() const { return m_lifeLeft; }

private:
    // One blinking frame: shown only when a multiple of the period falls in it.
    void StepBlink();

    std::uint32_t m_motionId = 0;
    float m_fadeDelay = 0.0f;
    float m_lifeTotal = 0.0f;
    float m_lifeLeft = 0.0f;
    const std::uint8_t* m_blinkRecord = nullptr;
};

class CVeskModuleActionReflectionClone : public CVeskModuleActionMotNode {
public:
    void Init() override;
    void AdvanceTime(float step) override;
    void Update(std::int32_t /*frame*/) override {}
    void UpdateAfterInput(std::int32_t /*frame*/) override {}
    void BeginFrame() override {}
    void UpdateEarlyA() override {}
    void UpdateEarlyB() override {}
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdateFrozen() override {}
    void UpdatePositionPre(CVeskModulePositionBase* /*position*/) override {}
    void UpdatePositionMain(CVeskModulePositionBase* /*position*/) override {}
    void UpdatePositionPost(CVeskModulePositionBase* /*position*/) override {}
    void ApplyPosition(CVeskModulePositionBase* /*position*/, bool /*frozen*/) override {}
    void ApplyMotion(CVeskModuleMotionBase* /*motion*/, bool /*frozen*/) override {}
    void PrepareDraw(CVeskModulePositionBase* /*position*/) override {}
    void UpdateModel(CVeskModuleModelBase* /*model*/) override {}
    void UpdateCollision(CVeskModuleCollisionBase* /*collision*/) override {}
    void FinishDraw(CVeskModuleStatusBase* /*status*/) override {}
    void UpdatePositionFinal(CVeskModulePositionBase* /*position*/) override {}
    void ApplyEntryFacing(CVeskModulePositionBase* /*position*/) override {}
    void ApplyEntryOffset(CVeskModulePositionBase* /*position*/) override {}
    void ApplyEntryRoot(CVeskModulePositionBase* /*position*/) override {}
    void TakeLink(const std::uint8_t* /*link*/, bool /*withInput*/) override {}

    // The frames the current node's motion runs: the header's override, else the
    // motion's length; 0 for an empty motion or one without a frame rate. False
    // without motion data.
    bool GetMotionLength(float* frames) const;
};
