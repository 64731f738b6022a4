#pragma once
// The two questions the motion-node controller asks of modules still to come: the
// input module's game-button test and the motion-node condition table. Until those
// modules install their answers every question answers false.
#include <cstdint>

class CVeskModuleInputBase;
class CVeskModuleActionMotNode;

using TestActionHook = bool (*)(const CVeskModuleInputBase* input, std::uint32_t action, std::uint32_t mode,
                                float facing);
using MotionNodeConditionHook = bool (*)(const CVeskModuleActionMotNode& controller, std::uint32_t id,
                                         std::uint32_t parameter, bool withInput);

void SetTestActionHook(TestActionHook hook);
void SetMotionNodeConditionHook(MotionNodeConditionHook hook);

bool TestAction(const CVeskModuleInputBase* input, std::uint32_t action, std::uint32_t mode, float facing);
// Ids 142 and above answer false.
bool EvaluateMotionNodeCondition(const CVeskModuleActionMotNode& controller, std::uint32_t id,
                                 std::uint32_t parameter, bool withInput);
