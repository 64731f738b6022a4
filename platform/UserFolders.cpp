/*
 * Answers where the user's documents and configuration live and creates folder trees. The
 * documents lookup goes from the override to the user-dirs.dirs entry, found through the config
 * home lookup, and last to a folder under HOME. Results go into the caller's buffer, and a path
 * that does not fit is refused, not cut short. The mutex guards the override alone.
 */
#include "platform/UserFolders.h"

#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr std::uint32_t kMaxPath = 1024;

std::mutex g_foldersMutex;
// Guarded by g_foldersMutex; an empty string means no override is set.
char g_documentsOverride[kMaxPath];

// The terminator must fit too: 1023 characters go into 1024 bytes, 1024 do not. On refusal out is
// left untouched.
bool Copy(char* out, std::uint32_t capacity, const char* text) {
    const std::size_t length = std::strlen(text);
    if (length >= capacity) return false;
    std::memcpy(out, text, length + 1);
    return true;
}

// A relative HOME counts as unset, so paths built on it are absolute.
const char* Home() {
    const char* home = std::getenv("HOME");
    return (home && home[0] == '/') ? home : nullptr;
}

// Reads XDG_DOCUMENTS_DIR="..." from user-dirs.dirs. The value is either absolute or
// starts with "$HOME/"; other forms are ignored, as the file's own rules say.
bool DocumentsFromUserDirs(char* out, std::uint32_t capacity) {
    char config[kMaxPath];
    if (!GetConfigHomeFolder(config, sizeof config)) return false;
    // The 32 spare bytes hold the 15 characters of "/user-dirs.dirs" after the longest config
    // path, so this name is not truncated.
    char path[kMaxPath + 32];
    std::snprintf(path, sizeof path, "%s/user-dirs.dirs", config);
    // Only a plain file: a FIFO under the name would hold the start before its log.
    const int fd = OpenPlainFileForRead(path);
    std::FILE* file = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (!file) {
        // When fdopen fails the descriptor is still ours to close; once it succeeds, fclose closes
        // both.
        if (fd >= 0) close(fd);
        return false;
    }
    char line[kMaxPath];
    bool found = false;
    static const char kKey[] = "XDG_DOCUMENTS_DIR=\"";
    while (!found && std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, kKey, sizeof kKey - 1) != 0) continue;
        char* value = line + sizeof kKey - 1;
        char* close = std::strchr(value, '"');
        if (!close) continue;
        *close = '\0';
        if (std::strncmp(value, "$HOME/", 6) == 0) {
            const char* home = Home();
            if (!home) continue;
            // snprintf answers the length it wanted, so a result of capacity or more means the
            // path was cut. With HOME=/home/u, "$HOME/Docs" gives "/home/u/Docs".
            const int n = std::snprintf(out, capacity, "%s/%s", home, value + 6);
            found = n > 0 && static_cast<std::uint32_t>(n) < capacity;
        } else if (value[0] == '/') {
            found = Copy(out, capacity, value);
        }
    }
    std::fclose(file);
    return found;
}

} // namespace

bool GetDocumentsFolder(char* out, std::uint32_t capacity) {
    if (!out || capacity == 0) return false;
    {
        std::lock_guard<std::mutex> guard(g_foldersMutex);
        if (g_documentsOverride[0]) return Copy(out, capacity, g_documentsOverride);
    }
    if (DocumentsFromUserDirs(out, capacity)) return true;
    const char* home = Home();
    if (!home) return false;
    const int n = std::snprintf(out, capacity, "%s/Documents", home);
    return n > 0 && static_cast<std::uint32_t>(n) < capacity;
}

void SetDocumentsFolderOverride(const char* path) {
    std::lock_guard<std::mutex> guard(g_foldersMutex);
    // A path too long for the buffer clears the override just as null does.
    if (!path || !Copy(g_documentsOverride, sizeof g_documentsOverride, path)) g_documentsOverride[0] = '\0';
}

bool GetConfigHomeFolder(char* out, std::uint32_t capacity) {
    if (!out || capacity == 0) return false;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return Copy(out, capacity, config);
    const char* home = Home();
    if (!home) return false;
    const int n = std::snprintf(out, capacity, "%s/.config", home);
    return n > 0 && static_cast<std::uint32_t>(n) < capacity;
}

bool FolderExists(const char* path) {
    struct stat info;
    return path && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateFolderTree(const char* path) {
    if (!path || path[0] == '\0') return false;
    char buffer[kMaxPath];
    if (!Copy(buffer, sizeof buffer, path)) return false;
    // Starting past the first character keeps a leading slash from becoming an empty name. "/a/b"
    // makes "/a" here and "/a/b" after the loop.
    for (char* p = buffer + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = '\0';
        if (::mkdir(buffer, 0755) != 0 && errno != EEXIST) return false;
        *p = '/';
    }
    if (::mkdir(buffer, 0755) != 0 && errno != EEXIST) return false;
    // EEXIST is also reported when a plain file has the name, so the result is settled by looking
    // for a folder.
    return FolderExists(buffer);
}

} // namespace plat
