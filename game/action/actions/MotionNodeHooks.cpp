/*
 * Lets a test stand in for the input module: TestAction calls the stored hook if there is one,
 * else the module, and a null module answers false. The condition hook is only stored here and
 * handed out.
 */
#include "game/action/actions/MotionNodeHooks.h"

#include "game/action/actions/ModuleBases.h"

#include <atomic>

namespace {

// Installed before the actor jobs run and read by both job threads.
std::atomic<TestActionHook> g_testActionHook{nullptr};
std::atomic<MotionNodeConditionHook> g_motionNodeConditionHook{nullptr};

} // namespace

void SetTestActionHook(TestActionHook hook) { g_testActionHook.store(hook); }
void SetMotionNodeConditionHook(MotionNodeConditionHook hook) { g_motionNodeConditionHook.store(hook); }

bool TestAction(const CVeskModuleInputBase* input, std::uint32_t action, std::uint32_t mode, float facing) {
    // Loaded once, so the pointer tested is the pointer called.
    const TestActionHook hook = g_testActionHook.load();
    if (hook != nullptr) return hook(input, action, mode, facing);
    return input != nullptr && input->TestAction(action, mode, facing);
}

MotionNodeConditionHook GetMotionNodeConditionHook() { return g_motionNodeConditionHook.load(); }
