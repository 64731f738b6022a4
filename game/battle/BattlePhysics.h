#pragma once
// The battle's rigid-body physics as its collision manager sets it up: a collision
// world for 1,024 objects in the collision context, one 1 MB heap for the physics,
// and the scene over both (80 dynamic bodies, 220 static, one joint, one worker) in
// centimetres with gravity -980. Made once at start-up and kept for every battle.
#include <cstdint>

namespace fzgl {
class CCollisionWorld;
class CPhysScene;
}  // namespace fzgl

// False (and nothing kept) when there is no collision context or a part cannot be had.
bool CreateBattlePhysics();
void DestroyBattlePhysics();
fzgl::CPhysScene* GetBattlePhysicsScene();
fzgl::CCollisionWorld* GetBattlePhysicsWorld();
// One battle step's physics: the world's update and pair delivery, then the scene's
// step when it has registered bodies (or always, when forced).
void StepBattlePhysics(float seconds, bool force);
