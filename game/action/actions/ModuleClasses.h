#pragma once
// The collision, input, position, effect and behaviour module classes of the actor
// kinds, gathered for the compositions.
#include "game/action/actions/BehaviorModules.h"
#include "game/action/actions/CollisionModules.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/PositionModules.h"
#include "game/action/effect/EffectModules.h"
#include "game/action/input/InputModules.h"


