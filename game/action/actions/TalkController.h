#pragma once
// The motion-node controller of the characters that stand and talk in camp and town:
// no walking, a link chosen every frame with a fresh random percent, a turn toward the
// player's character while the camp menu has the talker selected, and its own choice
// of the node's weapon-hold record for the props in its hands.
#include "game/action/actions/MotionNodeController.h"

class CVeskModuleActionMotNodeTalk : public CVeskModuleActionMotNode {
public:
    // Condition ids below this count as present on a talker's links.
    static constexpr std::uint16_t kTalkConditionLimit = 153;

    void AdvanceTime(float step) override;
    void Update(std::int32_t frame) override;
    void UpdateAfterInput(std::int32_t frame) override;
    void BeginFrame() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionMain(CVeskModulePositionBase* /*position*/) override {}
    void ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) override;
    void PrepareDraw(CVeskModulePositionBase* position) override;
    void UpdateModel(CVeskModuleModelBase* model) override;
    // The 256-bit set of the conditions 0..152 that pass now (parameter -1, with input).
    void Reserved56(std::uint8_t* out) override;
    bool HasLinkCondition(const std::uint8_t* link, std::uint32_t index) const override;
    void BindNodeSet() override;
    void ApplyEntryOffset(CVeskModulePositionBase* /*position*/) override {}
    // A new index only: the motion variant follows at the next motion step.
    void SetMotionSpeedIndex(std::int32_t value) override;
    void FinishNode() override;
    void UpdateHoldRecord() override { SelectHoldRecord(); }
    void ResetHoldRecord() override;
    virtual void ChooseTalkLink();

    // The turn toward the player's character while the camp has this talker selected.
    void FaceSelectedTalker();
    // The first hold record live at the action clock, else the default one.
    void SelectHoldRecord();
    // The facing limit of a frame: 6 degrees times the step of the run's first call.
    static float GetFacingLimit(float step);
    // The sub-motion of the speed index: the body's secondary motion of that index for
    // units, none on a node of header bit 14 or for other actors.
    void ApplyMotionSpeedVariant(CVeskModuleMotionBase* motion);

    const std::uint8_t* GetTalkHold() const { return m_currentHold; }
    const std::uint8_t* GetPreviousTalkHold() const { return m_previousHold; }
    const std::uint8_t* GetDefaultTalkHold() const { return m_defaultHold; }

private:
    const std::uint8_t* m_currentHold = nullptr;
    const std::uint8_t* m_previousHold = nullptr;
    const std::uint8_t* m_defaultHold = nullptr;
};
