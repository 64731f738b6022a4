#pragma once
// A field that draws the hostile armies inside its sector towards its centre, or pushes
// them away, a little every frame: armies without an actor through their mover, unit
// actors through their position module; large units and units under node attribute 18
// are not moved. It may also gather its owner's attack objects of one group. The kind
// block: word 0 the sector's opening (degrees), 1 non-zero pushes, 2 non-zero moves only
// unit id 8 of kinds 1 and 2, 3 the attack-object group to gather (negative none), 4 the
// sector's inner radius, 5 non-zero pulls along the three-dimensional direction; the
// outer radius is the shape height and the strength the record's valueA a frame.
#include "game/action/actions/AttackObjectAction.h"

class CVeskModuleActionAttraction : public CVeskModuleActionAAD {
public:
    void Init() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;

    float GetElapsed() const { return m_elapsed; }

private:
    void MoveArmy(std::uint32_t army, const Vector4& centre, const Vector4& rotation, float step);
    void GatherOwnObjects(const Vector4& centre, float step);

    float m_elapsed = 0.0f;
};
