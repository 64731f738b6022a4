#pragma once
// The crowd unit: its movement and decisions live in the battle's crowd record and
// reach the actor through its status. The action keeps the actor on the crowd's
// centre, turns it to the crowd's facing and plays node 14 of the crowd type's node
// set on the global clock, so every member that plays it moves in phase.
#include "game/action/actions/ActionModuleBase.h"

struct CVeskMotionEntry;
class CVeskMotionCartridgeData;

class CVeskModuleActionMotMobInstance : public CVeskModuleActionBase {
public:
    static constexpr std::int32_t kCrowdNode = 14;
    static constexpr std::int32_t kCrowdTypeLimit = 200;

    void Init() override;
    std::int32_t Term() override;
    void OnSpawned() override;
    void AdvanceTime(float step) override;
    void Update(std::int32_t frame) override;
    void BeginFrame() override;
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPre(CVeskModulePositionBase* position) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    void ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) override;
    void UpdateModel(CVeskModuleModelBase* model) override;
    virtual void SelectNode(std::int32_t id);

    const CVeskMotionEntry* GetCurrentNode() const { return m_currentNode; }
    const CVeskMotionCartridgeData* GetNodeSet() const { return m_nodeSet; }
    std::int32_t GetMotionSetId() const { return m_motionSetId; }
    // Test and tool use: binds a node set directly.
    void SetNodeSet(const CVeskMotionCartridgeData* set) { m_nodeSet = set; }

private:
    const CVeskMotionEntry* m_currentNode = nullptr;
    const CVeskMotionCartridgeData* m_nodeSet = nullptr;
    std::int32_t m_motionSetId = -1;
};
