#pragma once
// The battle AI's records live under ai/: the manager with its armies, groups and
// navigation layers.
#include "game/battle/ai/manager/AlgManager.h"
