#pragma once
// The two questions the motion-node controller asks that a test may answer instead:
// the input module's game-button test and the motion-node condition table.
#include <cstdint>

class CVeskModuleInputBase;
class CVeskModuleActionMotNode;

using TestActionHook = bool (*)(const CVeskModuleInputBase* input, std::uint32_t action, std::uint32_t mode,
                                float facing);
using MotionNodeConditionHook = bool (*)(const CVeskModuleActionMotNode& controller, std::uint32_t id,
                                         std::uint32_t parameter, bool strict);

void SetTestActionHook(TestActionHook hook);
void SetMotionNodeConditionHook(MotionNodeConditionHook hook);

MotionNodeConditionHook GetMotionNodeConditionHook();

bool TestAction(const CVeskModuleInputBase* input, std::uint32_t action, std::uint32_t mode, float facing);
// The condition table (MotionNodeConditions.cpp). Not strict: conditions 66, 69, 115
// and 116 hold untested. Ids 142 and above answer false.
bool EvaluateMotionNodeCondition(const CVeskModuleActionMotNode& controller, std::uint32_t id,
                                 std::uint32_t parameter, bool strict);
