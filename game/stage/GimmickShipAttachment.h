#pragma once
// Objects standing on ships (a plain object, an effect, a fire): on its first update the
// object finds the ship below it and from then on rides with that ship while the ship
// moves, keeping its place and turn relative to the ship. One found stays its ship for
// the stage; one placed over no ship never moves.
#include "engine/math/MathTypes.h"
#include "game/stage/GimmickAppear.h"
#include "game/stage/GimmickBasic.h"
#include "game/stage/GimmickHazard.h"

#include <cstdint>

class CGimmickShipBasic;

// The ship whose deck a downward ray from 50 above `centre` meets first (decks only, up
// to 16 hits), with the placement's pose in that ship's space; null when none is hit.
CGimmickShipBasic* FindShipBelow(Vector4* localPosition, Quaternion* localRotation, const Vector4& position,
                                 const Quaternion& rotation, const Vector4& centre);
// The rider's group and objects put at the local pose carried by the ship, only while the
// ship's motion moves.
void FollowShip(CGimmickShipBasic* ship, CGimmickBasic& rider, const Vector4& localPosition,
                const Quaternion& localRotation);
// Tests and stages without a collision world answer the ray themselves: the stage object
// index hit (-1 none). Null restores the collision world's ray.
using ShipBelowRayFunction = std::int32_t (*)(const Vector4& from, float length);
void SetShipBelowRayFunction(ShipBelowRayFunction f);

template <class T>
class CGimmickShipAttachmentTemplate : public T {
public:
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    void Update(float dt) override;

    Quaternion localRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 localPosition{0.0f, 0.0f, 0.0f, 1.0f};
    CGimmickShipBasic* ship = nullptr;
};

extern template class CGimmickShipAttachmentTemplate<CGimmickBasic>;
extern template class CGimmickShipAttachmentTemplate<CGimmickEffect>;
extern template class CGimmickShipAttachmentTemplate<CGimmickFire>;
