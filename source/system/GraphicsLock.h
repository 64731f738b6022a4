#pragma once
// The process-wide lock that brackets scene recording, the present and texture
// creation on the main thread. Absent until device bring-up makes it; while absent,
// locking does nothing.

bool CreateGraphicsLock();
void DestroyGraphicsLock();
void LockGraphics();
void UnlockGraphics();
