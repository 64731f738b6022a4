// The default platform-service backend: the user's achievements in one small text
// file, one name per line. The user is always logged on, answers arrive at the next
// pump, and a store replaces the file whole, so a crash never leaves half a file.
#include "platform/AtomicFile.h"
#include "platform/PlatformService.h"
#include "platform/PlatformServiceNameSet.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// The application id this backend answers and stamps on its events.
constexpr std::uint64_t kLocalAppId = 1;
// A longer file is not ours: it is ignored rather than read in part.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

char g_pathOverride[512];

bool DefaultPath(char* out, std::size_t size) {
    if (g_pathOverride[0]) return std::snprintf(out, size, "%s", g_pathOverride) < static_cast<int>(size);
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    int n;
    if (data && *data == '/')
        n = std::snprintf(out, size, "%s/ovt-platform/achievements.txt", data);
    else if (home && *home == '/')
        n = std::snprintf(out, size, "%s/.local/share/ovt-platform/achievements.txt", home);
    else
        return false;
    return n < static_cast<int>(size);
}

// Creates the folders above the file, one level at a time.
bool MakeParents(const char* path) {
    char dir[512];
    std::snprintf(dir, sizeof(dir), "%s", path);
    for (char* p = dir + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = 0;
        if (mkdir(dir, 0700) != 0 && errno != EEXIST) return false;
        *p = '/';
    }
    return true;
}

class FileService final : public PlatformServiceBackend {
public:
    bool Start() override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held.Clear();
        Load();
        m_statsDue = false;
        m_storeDue = false;
        m_newSinceStore = false;
        return true;
    }
    void Stop() override {}
    bool HasUser() override { return true; }
    bool HasUserStats() override { return true; }
    bool HasUtils() override { return true; }
    bool LoggedOn() override { return true; }
    std::uint64_t AppId() override { return kLocalAppId; }
    std::uint32_t ServerTime() override { return static_cast<std::uint32_t>(std::time(nullptr)); }
    bool RequestCurrentStats() override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_statsDue = true;
        return true;
    }
    bool GetAchievement(const char* name, bool* achieved) override {
        if (!name || !achieved) return false;
        std::lock_guard<std::mutex> guard(m_lock);
        *achieved = m_held.Contains(name);
        return true;
    }
    bool SetAchievement(const char* name) override {
        if (!name) return false;
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_held.Contains(name)) return true;
        if (!m_held.Add(name)) return false;
        m_newSinceStore = true;
        return true;
    }
    bool StoreStats() override {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!Save()) return false;
        m_storeDue = true;
        return true;
    }
    // The game sets and stores achievements on its frame-step thread while the main
    // thread pumps: every member is read and written under the lock.
    void Pump() override {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_statsDue) {
            m_statsDue = false;
            // A fresh read, so achievements given by another run show up.
            Load();
            QueueServiceEvent(ServiceEvent{ServiceEventKind::StatsReceived, kLocalAppId, 1});
        }
        if (m_storeDue) {
            m_storeDue = false;
            QueueServiceEvent(ServiceEvent{ServiceEventKind::StatsStored, kLocalAppId, 1});
            if (m_newSinceStore) QueueServiceEvent(ServiceEvent{ServiceEventKind::AchievementStored, kLocalAppId, 1});
            m_newSinceStore = false;
        }
    }

private:
    void Load() {
        // Names set in this run but not yet stored stay held.
        ServiceNameSet loaded;
        char path[512];
        if (DefaultPath(path, sizeof(path))) {
            const int fd = open(path, O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                static char bytes[kMaxFileBytes + 1];
                std::size_t size = 0;
                ssize_t n;
                while (size <= kMaxFileBytes && (n = read(fd, bytes + size, kMaxFileBytes + 1 - size)) > 0)
                    size += static_cast<std::size_t>(n);
                close(fd);
                if (size <= kMaxFileBytes) ParseServiceNameFile(bytes, size, loaded);
            }
        }
        for (int i = 0; i < m_held.Count(); ++i) loaded.Add(m_held.At(i));
        m_held = loaded;
    }

    bool Save() {
        char path[512];
        if (!DefaultPath(path, sizeof(path)) || !MakeParents(path)) return false;
        char bytes[ServiceNameSet::kCapacity * (ServiceNameSet::kMaxName + 1)];
        std::size_t size = 0;
        for (int i = 0; i < m_held.Count(); ++i) {
            const int len = std::snprintf(bytes + size, sizeof(bytes) - size, "%s\n", m_held.At(i));
            if (len < 0 || static_cast<std::size_t>(len) >= sizeof(bytes) - size) return false;
            size += static_cast<std::size_t>(len);
        }
        return WriteFileAtomic(path, bytes, size, 0600);
    }

    std::mutex m_lock;
    ServiceNameSet m_held;
    bool m_statsDue = false;
    bool m_storeDue = false;
    bool m_newSinceStore = false;
};

} // namespace

void SetPlatformServiceFile(const char* path) {
    std::snprintf(g_pathOverride, sizeof(g_pathOverride), "%s", path ? path : "");
}

PlatformServiceBackend* FilePlatformService() {
    static FileService service;
    return &service;
}

} // namespace plat
