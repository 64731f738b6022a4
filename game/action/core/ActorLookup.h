#pragma once
// Handles of the running action system's actors. Without an action system nothing
// resolves and every handle made is "no actor".
#include "game/action/core/ActorHandle.h"

#include <cstdint>

class CVeskDataBase;

ActorHandle MakeActorHandle(const CVeskDataBase* actor);
// Null for an id above 1250, a stale generation, an empty slot or an actor marked for
// removal.
CVeskDataBase* ResolveActorHandle(ActorHandle handle);
bool IsActorHandleAlive(ActorHandle handle);
// The handle's generation is the one the manager keeps for its id (1250 at most): the
// actor it was made for has not been freed since. False without an action system.
bool IsActorGenerationCurrent(ActorHandle handle);
// The actor in the table at the id (marked ones included); null outside 0..1250.
CVeskDataBase* GetActorById(std::int32_t id);
