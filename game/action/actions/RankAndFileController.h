#pragma once
// The rank-and-file units drawn as instances: they stand, walk along their input's
// move angle and switch between nodes 0, 2 and 14 by their input, but take no links,
// run no timed events and play their node's motion on the global clock, so all of
// them that play one node move in step. The lighter relative over the common base
// only turns and walks.
#include "game/action/actions/MotionNodeController.h"

class CVeskModuleActionMotNodeUnMoved : public CVeskModuleActionMotNode {
public:
    // The node of the input: 14 with a move angle, 2 with button bit 16, else 0.
    std::int32_t ChooseIdleNode() const;

    void AdvanceTime(float step) override;
    void Update(std::int32_t frame) override;
    void UpdateAfterInput(std::int32_t /*frame*/) override {}
    void EndFrame() override {}
    void BeginFrame() override;
    void UpdateEarlyA() override {}
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPre(CVeskModulePositionBase* position) override;
    void UpdatePositionMain(CVeskModulePositionBase* /*position*/) override {}
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    void ApplyPosition(CVeskModulePositionBase* position, bool frozen) override;
    void ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) override;
    void PrepareDraw(CVeskModulePositionBase* position) override;
    void UpdateModel(CVeskModuleModelBase* model) override;
    void UpdateCollision(CVeskModuleCollisionBase* collision) override;
    void FinishDraw(CVeskModuleStatusBase* /*status*/) override {}
    void UpdatePositionFinal(CVeskModulePositionBase* /*position*/) override {}
    void Reserved56(std::uint8_t* out) override;
    bool EvaluateCondition(std::uint32_t /*id*/, std::uint32_t /*parameter*/, bool /*withInput*/) const override {
        return false;
    }
    void BindNodeSet() override;
    void ApplyEntryFacing(CVeskModulePositionBase* /*position*/) override {}
    void ApplyEntryOffset(CVeskModulePositionBase* /*position*/) override {}
    void ApplyEntryRoot(CVeskModulePositionBase* /*position*/) override {}
    void RequestReaction(std::int32_t kind, float angle, float value, std::int32_t attacker,
                         const SAttackRecordView* attackRecord) override;

private:
    bool HeaderBit(std::uint32_t bit) const;
    // Flag bits 7, 10 or 38 of the node header: a node that moves on its own.
    bool IsSelfMovingNode() const { return HeaderBit(7) || HeaderBit(10) || HeaderBit(38); }
};

class CVeskModuleActionMotNodeOnlyMove : public CVeskModuleActionMotNodeCommon {
public:
    void AdvanceTime(float step) override;
    void Update(std::int32_t /*frame*/) override {}
    void EndFrame() override {}
    void BeginFrame() override;
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPre(CVeskModulePositionBase* position) override;
    void UpdatePositionMain(CVeskModulePositionBase* /*position*/) override {}
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    void ApplyMotion(CVeskModuleMotionBase* /*motion*/, bool /*frozen*/) override {}
    void PrepareDraw(CVeskModulePositionBase* /*position*/) override {}
    void UpdateModel(CVeskModuleModelBase* /*model*/) override {}
    void UpdateCollision(CVeskModuleCollisionBase* collision) override;
    void SetupPosition(CVeskModulePositionBase* /*position*/) override {}
    void FinishDraw(CVeskModuleStatusBase* /*status*/) override {}
    void UpdatePositionFinal(CVeskModulePositionBase* /*position*/) override {}
    // 4: no move angle; 5: a move angle; every other code false.
    bool QueryNodeAttribute(std::int32_t code) const override;
    void Reserved56(std::uint8_t* out) override;
    bool EvaluateCondition(std::uint32_t /*id*/, std::uint32_t /*parameter*/, bool /*withInput*/) const override {
        return false;
    }
    void BindNodeSet() override;
    void ApplyEntryFacing(CVeskModulePositionBase* /*position*/) override {}
    void ApplyEntryOffset(CVeskModulePositionBase* /*position*/) override {}
    void ApplyEntryRoot(CVeskModulePositionBase* /*position*/) override {}
};
