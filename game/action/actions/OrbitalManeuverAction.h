#pragma once
// The orbital manoeuvre: an attack object flying from its start to a target through up
// to three waypoints that swing out to the side, as a record of the orbital-manoeuvre
// table (named by the attack record's objectKind, 70 + its id) lays them out. When the
// flight time is over the object ends as when its life runs out.
#include "game/action/ActorCurvePaths.h"
#include "game/action/actions/AttackObjectAction.h"

struct COrbitalManeuverData;

class CVeskModuleActionOrbitalManeuver : public CVeskModuleActionAAD {
public:
    ~CVeskModuleActionOrbitalManeuver() override { m_path.Stop(); }
    void Init() override;
    std::int32_t Term() override;
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;

    void BuildOrbit();
    // Null without a table or without the record the attack record names.
    const COrbitalManeuverData* GetManeuverRecord() const;
    const CatmullRomPath& GetPath() const { return m_path; }

private:
    CatmullRomPath m_path = {};
};
