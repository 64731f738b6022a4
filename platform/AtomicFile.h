#pragma once
// Replacing a file whole, so that a crash, a full disk or a failed write never leaves
// a half-written file behind: the old bytes or the complete new bytes, nothing between.
#include <cstddef>

namespace plat {

// Points at which a replacement can be stopped by a test (a forked child `_exit`s there).
enum class AtomicWriteStage {
    TemporaryOpened, // "<path>.tmp" created, nothing written yet
    HalfWritten,     // about half of the bytes written
    Synced,          // every byte written and flushed to the disk
    Renamed,         // the temporary stands at the target's name; the folder not synced yet
};
using AtomicWriteHook = void (*)(AtomicWriteStage stage);

// Tests only; null switches it off. Process-wide.
void SetAtomicWriteHook(AtomicWriteHook hook);

// Which step of a replacement failed: callers treat a file that cannot even be
// created differently from one whose bytes did not reach the disk.
enum class AtomicWriteError {
    None,
    Path,   // no path, a name that does not fit, or a link that leads nowhere
    Create, // the temporary cannot be created (missing or unwritable folder, ...)
    Write,  // a write failed or wrote nothing (full disk, quota, file size limit)
    Sync,   // flushing or closing the temporary failed
    Rename, // the temporary could not take the target's place
};

// Writes `size` bytes to "<path>.tmp" in the target's folder, syncs them, renames the
// temporary over `path` and syncs the folder. On any failure the temporary is removed,
// the old file is left as it was and false is answered. A symbolic link at `path` is
// resolved first, so the link stays a link and its target is replaced. The new file is
// created with `mode` (before the umask). Writers of one target must take turns (a
// lock of the caller's): they share the temporary's name, and a leftover is removed. `error`, when given, tells which step failed;
// after a failure errno tells why.
bool WriteFileAtomic(const char* path, const void* data, std::size_t size, unsigned mode = 0644,
                     AtomicWriteError* error = nullptr);

} // namespace plat
