#pragma once
// The motion-node controller of units that only perform (the simple display units):
// it keeps the node set, node start, link choice and timed events, but has no life,
// turning, movement, collision or reactions, always starts at node 0, scales its model
// by a display factor and obeys the crowds' show and hide marks.
#include "game/action/actions/MotionNodeController.h"

class CVeskModuleActionMotNodeDisplay : public CVeskModuleActionMotNode {
public:
    // The motion set of kind-0 unit keys while the time state's flag 0 is clear.
    static constexpr std::int32_t kDisplayMotionSet = 297;

    void Init() override;
    std::int32_t Term() override;
    void OnSpawned() override;
    void AdvanceTime(float step) override;
    void Update(std::int32_t frame) override;
    void UpdateAfterInput(std::int32_t frame) override;
    void EndFrame() override {}
    void BeginFrame() override;
    void UpdateEarlyA() override {}
    void UpdateEarlyC() override {}
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPre(CVeskModulePositionBase* /*position*/) override {}
    void UpdatePositionMain(CVeskModulePositionBase* /*position*/) override {}
    void ApplyPosition(CVeskModulePositionBase* /*position*/, bool /*frozen*/) override {}
    void ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) override;
    void UpdateModel(CVeskModuleModelBase* model) override;
    void UpdateCollision(CVeskModuleCollisionBase* /*collision*/) override {}
    void FinishDraw(CVeskModuleStatusBase* /*status*/) override {}
    void UpdatePositionFinal(CVeskModulePositionBase* /*position*/) override {}
    std::int32_t QueryIdC(float* /*out*/) const override { return -1; }
    void Reserved45(float value) override { m_displayScale = value; }
    using CVeskModuleActionMotNode::StartNode;
    void StartNode(std::int32_t id) override;
    void Reserved56(std::uint8_t* out) override;
    void BindNodeSet() override;
    void ApplyEntryFacing(CVeskModulePositionBase* /*position*/) override {}
    void ApplyEntryOffset(CVeskModulePositionBase* /*position*/) override {}
    void TakeLink(const std::uint8_t* link, bool withInput) override;

    float GetDisplayScale() const { return m_displayScale; }
    // The motion set BindNodeSet looks for; -1 when it binds none.
    std::int32_t ChooseMotionSet() const;

private:
    float m_displayScale = 1.0f;
};
