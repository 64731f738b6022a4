#pragma once
// A beam from a joint of its owner's model along the way that joint points: it grows
// by the record's launch speed a frame to its tether distance (0: no limit) and stops
// where it meets a body or the terrain. The position module holds its two ends (the
// position the tip, the auxiliary vectors the origin). While the tip rests on what it
// met, one follow-up object of its record (the hit successor) is kept alive.
#include "game/action/actions/AttackObjectAction.h"

struct Matrix44;

class CVeskModuleActionBeam : public CVeskModuleActionAAD {
public:
    void Init() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;

    // The origin; (0, 0, 0, 1) without an owner with a valid model.
    void GetBeamOrigin(Vector4* out) const;
    float GetBeamLength() const;
    // Lays the beam out along the joint (its matrix in the world) from the origin: the
    // tip at the first body met, or on the terrain when it would pass below it.
    void PlaceBeam(CVeskModulePositionBase* position, const Matrix44& joint, const Vector4& origin) const;
    bool IsImpactSpawned() const { return m_impactSpawned != 0; }

private:
    std::uint32_t m_reserved = 0;
    std::uint8_t m_impactSpawned = 0;
};
