#pragma once
// The integration around a solve: forces and gravity enter the velocities before it;
// after it the position pass's result moves the body and the velocity pass's result
// becomes its velocity (split impulses), with the angular velocity taken back from the
// conserved angular momentum under the new orientation.
#include "engine/math/MathTypes.h"

namespace fzgl {

class CPhysEntity;

// Dynamic, not kinematic and simulated.
bool IsIntegratedBody(const CPhysEntity* body);
// R x diag(inverse principal inertia) x transpose(R); zero for a body that cannot turn.
Matrix44 ComputeWorldInverseInertia(const CPhysEntity* body);

// v += accumulated impulse / mass + dt x g, then speed damping when no force was
// accumulated; clears the force and impact accumulators. Saves v first.
void IntegrateForces(CPhysEntity* body, float dt, const Vector4& gravity);
// L += accumulated torque impulse; w = world inverse inertia x L. Saves w first.
void UpdateAngularVelocity(CPhysEntity* body);
// Both solver results: position delta moves, velocity delta stays.
void IntegrateSplit(CPhysEntity* body, float dt);
// The position pass's result only.
void IntegrateSinglePass(CPhysEntity* body, float dt);

}  // namespace fzgl
