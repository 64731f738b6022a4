#include "platform/SingleInstance.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

struct InstanceLock {
    int fd;
};

namespace {

// Another process asks for a raise with this signal; the handler only sets a flag
// that the message pump reads.
constexpr int kRaiseSignal = SIGUSR1;
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> g_raiseRequested{false};
bool g_handlerInstalled = false;

char g_runtimeOverride[512];

void OnRaiseSignal(int) { g_raiseRequested.store(true); }

bool RuntimeDirectory(char* out, std::size_t size) {
    if (g_runtimeOverride[0]) {
        return std::snprintf(out, size, "%s", g_runtimeOverride) < static_cast<int>(size);
    }
    struct stat st;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg == '/' && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode))
        return std::snprintf(out, size, "%s", xdg) < static_cast<int>(size);
    // Without a runtime folder, a private one: it must be ours and not a link, or
    // another user could plant the files that decide whether the game starts.
    if (std::snprintf(out, size, "/tmp/ovt-runtime-%u", static_cast<unsigned>(getuid())) >= static_cast<int>(size))
        return false;
    if (mkdir(out, 0700) != 0 && errno != EEXIST) return false;
    if (lstat(out, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    return true;
}

// Names become file names: only plain characters, so a name cannot reach outside
// the runtime folder.
bool ObjectPath(const char* name, const char* suffix, char* out, std::size_t size) {
    if (!name || !*name || std::strlen(name) > 128) return false;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || c == '.';
        if (!plain || (p == name && c == '.')) return false;
    }
    char dir[400];
    if (!RuntimeDirectory(dir, sizeof(dir))) return false;
    return std::snprintf(out, size, "%s/%s%s", dir, name, suffix) < static_cast<int>(size);
}

// Opens a lock or marker file without waiting: another user's FIFO or device planted
// under the name would otherwise hold the start before anything is logged. Plain
// files only; -1 for anything else.
int OpenPlainFile(const char* path, int flags) {
    const int fd = open(path, flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

InstanceLockResult LockFile(const char* path, InstanceLock** out) {
    const int fd = OpenPlainFile(path, O_RDWR | O_CREAT);
    if (fd < 0) return InstanceLockResult::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? InstanceLockResult::HeldElsewhere : InstanceLockResult::Failed;
    }
    *out = new InstanceLock{fd};
    return InstanceLockResult::Acquired;
}

// Opens the marker of a live window of the class: answers its descriptor with a
// shared probe already failed (so the owner is alive), or -1.
int OpenLiveMarker(const char* className) {
    char path[600];
    if (!ObjectPath(className, ".window", path, sizeof(path))) return -1;
    const int fd = OpenPlainFile(path, O_RDONLY);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        // Nobody holds it: the marker of a process that has gone.
        flock(fd, LOCK_UN);
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

void SetRuntimeDirectory(const char* path) {
    std::snprintf(g_runtimeOverride, sizeof(g_runtimeOverride), "%s", path ? path : "");
}

InstanceLockResult AcquireInstanceLock(const char* name, InstanceLock** out) {
    if (!out) return InstanceLockResult::Failed;
    *out = nullptr;
    char path[600];
    if (!ObjectPath(name, ".lock", path, sizeof(path))) return InstanceLockResult::Failed;
    return LockFile(path, out);
}

InstanceLockResult AcquireFolderLock(const char* folder, const char* fileName, InstanceLock** out) {
    if (!out) return InstanceLockResult::Failed;
    *out = nullptr;
    if (!folder || !*folder || !fileName || !*fileName || std::strchr(fileName, '/')) return InstanceLockResult::Failed;
    char path[1200];
    if (std::snprintf(path, sizeof(path), "%s/%s", folder, fileName) >= static_cast<int>(sizeof(path)))
        return InstanceLockResult::Failed;
    return LockFile(path, out);
}

void ReleaseInstanceLock(InstanceLock* lock) {
    if (!lock) return;
    // The file stays: removing it could let a second process lock a fresh file while
    // a third still waits on the old one.
    close(lock->fd);
    delete lock;
}

bool WindowOfClassExists(const char* className) {
    const int fd = OpenLiveMarker(className);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool RaiseWindowOfClass(const char* className) {
    const int fd = OpenLiveMarker(className);
    if (fd < 0) return false;
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof(text) - 1, 0);
    close(fd);
    if (n > 0) {
        char* end = nullptr;
        const long pid = std::strtol(text, &end, 10);
        if (pid > 0 && end != text) kill(static_cast<pid_t>(pid), kRaiseSignal);
    }
    return true;
}

int PublishWindowClassMarker(const char* className) {
    char path[600];
    if (!ObjectPath(className, ".window", path, sizeof(path))) return -1;
    if (!g_handlerInstalled) {
        struct sigaction action {};
        action.sa_handler = OnRaiseSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (sigaction(kRaiseSignal, &action, nullptr) != 0) return -1;
        g_handlerInstalled = true;
    }
    const int fd = OpenPlainFile(path, O_RDWR | O_CREAT);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Another window of the class already speaks for it.
        close(fd);
        return -1;
    }
    char text[32];
    const int len = std::snprintf(text, sizeof(text), "%ld\n", static_cast<long>(getpid()));
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text, static_cast<std::size_t>(len), 0) != len) {
        close(fd);
        return -1;
    }
    return fd;
}

void WithdrawWindowClassMarker(int markerFd) {
    if (markerFd < 0) return;
    if (ftruncate(markerFd, 0) != 0) {
        // Closing releases the lock anyway; an old pid left behind is never read
        // because nobody holds the file.
    }
    close(markerFd);
}

bool TakeRaiseRequest() { return g_raiseRequested.exchange(false); }

} // namespace plat
