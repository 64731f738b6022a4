#pragma once
// What other processes of this user can see of this one: named instance locks and
// the windows of a class.
//
// Both live as files in the user's runtime folder (XDG_RUNTIME_DIR, else a private
// folder under /tmp). A lock or a window marker counts only while the process that
// made it holds an exclusive flock on its file, so a crashed process leaves nothing
// that blocks the next start.
#include <cstdint>

namespace plat {

struct InstanceLock;

enum class InstanceLockResult { Acquired, HeldElsewhere, Failed };

// Takes the lock of the name for this process. HeldElsewhere when another process
// (or another call in this one) holds it; Failed when its file cannot be made.
InstanceLockResult AcquireInstanceLock(const char* name, InstanceLock** out);
void ReleaseInstanceLock(InstanceLock* lock);
// The same lock on the file `fileName` inside `folder` (which must exist), for a
// guard that must hold across processes whose runtime folders differ.
InstanceLockResult AcquireFolderLock(const char* folder, const char* fileName, InstanceLock** out);

// True while any process, this one included, has a window of the class.
bool WindowOfClassExists(const char* className);
// Asks the process that has a window of the class to restore it when minimised and
// bring it to the front. False when there is no such window.
bool RaiseWindowOfClass(const char* className);

// Tests point the runtime folder elsewhere; null restores the default.
void SetRuntimeDirectory(const char* path);

// For the window layer: a marker for a new window of the class (answers its file
// descriptor, -1 when it could not be made: the window then stays private), its
// withdrawal, and whether another process asked for a raise since the last call.
int PublishWindowClassMarker(const char* className);
void WithdrawWindowClassMarker(int markerFd);
bool TakeRaiseRequest();

} // namespace plat
