#pragma once
// The ruler stone: floats 200 above the ground, turns a degree a frame and rises and
// sinks once a turn, for as long as its record in the battle (status stoneValue)
// stays in use. An ending stone clears the record's spawned flag, so the battle may
// spawn a stone for it again.
#include "game/action/actions/ActionModuleBase.h"

class CVeskModuleActionRulerStone : public CVeskModuleActionBase {
public:
    static constexpr std::uint32_t kRecordCount = 32;

    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPre(CVeskModulePositionBase* position) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    void PrepareDraw(CVeskModulePositionBase* position) override;
    void UpdateCollision(CVeskModuleCollisionBase* collision) override;
};
