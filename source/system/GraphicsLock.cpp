/*
 * Keeps one engine lock behind a file-level pointer; creating it again keeps the lock already
 * there and still answers true.
 */
#include "source/system/GraphicsLock.h"

#include "source/system/EngineLock.h"

namespace {
fzgl::CDX11CriticalSection* g_graphicsLock = nullptr;
}

bool CreateGraphicsLock() {
    if (!g_graphicsLock) g_graphicsLock = CreateEngineLock();
    return g_graphicsLock != nullptr;
}

void DestroyGraphicsLock() {
    if (g_graphicsLock) ReleaseEngineLock(g_graphicsLock);
}

void LockGraphics() { EnterEngineLock(g_graphicsLock); }
void UnlockGraphics() { LeaveEngineLock(g_graphicsLock); }
