/*
 * Replaces a file so that its name leads to the old bytes or to the complete new ones.
 * WriteFileAtomic follows links to the real target, fills a temporary beside it, syncs and closes
 * that, and only then renames it over the target. Renaming before the sync could leave the name on
 * data a crash has lost. A process-wide hook is called at stages along the way.
 */
#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

std::atomic<AtomicWriteHook> g_atomicWriteHook{nullptr};

void ReachAtomicStage(AtomicWriteStage stage) {
    // Loaded once into a local, so a hook cleared by another thread between the test and the call
    // cannot become a null call.
    if (AtomicWriteHook hook = g_atomicWriteHook.load()) hook(stage);
}

// The name that is really replaced: the final target of a chain of links, else the path.
bool ResolveAtomicTarget(const char* path, char* out, std::size_t capacity) {
    // lstat looks at the link itself, where stat would follow it. A path that does not exist yet
    // fails here and is copied as it stands, so new files can be created.
    struct stat info;
    if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (!realpath(path, resolved)) return false; // a dangling link: nothing sound to replace
        return std::snprintf(out, capacity, "%s", resolved) < static_cast<int>(capacity);
    }
    return std::snprintf(out, capacity, "%s", path) < static_cast<int>(capacity);
}

// Splits the data so that the hook runs with exactly half of it written: 5 bytes go out as 2, the
// hook, then 3. A short write only shortens the next request.
bool WriteAllAtomic(int fd, const unsigned char* bytes, std::size_t size) {
    const std::size_t half = size / 2;
    std::size_t done = 0;
    bool halfReported = false;
    while (done < size) {
        const std::size_t step = (!halfReported && half > 0 && done < half) ? half - done : size - done;
        const ssize_t n = ::write(fd, bytes + done, step);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC; // nothing taken and no error: the device has no room
            return false;
        }
        done += static_cast<std::size_t>(n);
        if (!halfReported && done >= half) {
            halfReported = true;
            ReachAtomicStage(AtomicWriteStage::HalfWritten);
        }
    }
    // Reached unreported only for size 0, where the loop never runs.
    if (!halfReported) ReachAtomicStage(AtomicWriteStage::HalfWritten);
    return true;
}

// Cuts the path to its folder: "a/b" gives "a", "/b" gives "/", and "b" gives ".".
void SyncFolderOfTarget(const char* path) {
    char folder[PATH_MAX];
    if (std::snprintf(folder, sizeof folder, "%s", path) >= static_cast<int>(sizeof folder)) return;
    char* slash = std::strrchr(folder, '/');
    if (!slash) {
        std::strcpy(folder, ".");
    } else if (slash == folder) {
        folder[1] = '\0';
    } else {
        *slash = '\0';
    }
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // the rename has happened; a failed folder sync cannot undo it
    ::close(fd);
}

} // namespace

void SetAtomicWriteHook(AtomicWriteHook hook) { g_atomicWriteHook.store(hook); }

bool WriteFileAtomic(const char* path, const void* data, std::size_t size, unsigned mode, AtomicWriteError* error) {
    AtomicWriteError ignored;
    AtomicWriteError& failure = error ? *error : ignored;
    // Set ahead of each step to the error that step would mean, so an early return needs no
    // assignment.
    failure = AtomicWriteError::Path;
    if (!path || !*path || (size > 0 && !data)) return false;
    char target[PATH_MAX];
    char temporary[PATH_MAX];
    if (!ResolveAtomicTarget(path, target, sizeof target)) return false;
    // In the target's own folder, because rename cannot move a file across file systems.
    if (std::snprintf(temporary, sizeof temporary, "%s.tmp", target) >= static_cast<int>(sizeof temporary)) return false;

    ::unlink(temporary); // a remnant of an earlier crash is never read, only replaced
    const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        failure = AtomicWriteError::Create;
        return false;
    }
    ReachAtomicStage(AtomicWriteStage::TemporaryOpened);

    failure = AtomicWriteError::Write;
    bool ok = WriteAllAtomic(fd, static_cast<const unsigned char*>(data), size);
    if (ok) failure = AtomicWriteError::Sync;
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the expression so the descriptor is released even after a failed write
    // or sync.
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        ReachAtomicStage(AtomicWriteStage::Synced);
        failure = AtomicWriteError::Rename;
        ok = std::rename(temporary, target) == 0;
    }
    if (!ok) {
        const int why = errno; // the caller says why the write failed
        ::unlink(temporary);
        errno = why;
        return false;
    }
    failure = AtomicWriteError::None;
    ReachAtomicStage(AtomicWriteStage::Renamed);
    SyncFolderOfTarget(target);
    return true;
}

} // namespace plat
