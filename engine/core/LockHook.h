#pragma once
// The process-wide lock hook: a function that enters (false) or leaves (true) a lock.
// The system object installs one over its hook lock; the debug log brackets its
// output with it.

namespace fzgl {

using LockHookFunc = void (*)(bool leave);

void SetLockHook(LockHookFunc hook);
LockHookFunc GetLockHook();

// Enters or leaves the system object's hook lock.
void SystemHookLock(bool leave);

} // namespace fzgl
