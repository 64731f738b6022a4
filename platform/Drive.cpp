/*
 * Keeps a process-wide table of 26 drive letters and uses it to translate between drive paths and
 * Linux paths. ToLinuxPath starts from the drive's directory and adds one component at a time,
 * asking the file system for each name; GetCurrentDirectory goes the other way, and GetFullPath is
 * text work on top of it. Whoever reads or writes the table holds g_driveMutex and makes sure the
 * default mapping is in place first.
 */
#include "platform/Drive.h"

#include "platform/PathText.h"

#include <dirent.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace plat {

namespace {

struct DriveEntry {
    char directory[kMaxNativePath];
    DriveType type;
};

std::mutex g_driveMutex;
// Index 0 is A, 25 is Z. An empty directory string marks an unmapped letter.
DriveEntry g_drives[26];
bool g_drivesReady = false;

// The caller holds g_driveMutex, here and in EnsureReady; the mutex is not recursive, so neither
// may take it.
void ResetLocked() {
    for (auto& d : g_drives) {
        d.directory[0] = 0;
        d.type = DriveType::NoRootDir;
    }
    std::strcpy(g_drives[2].directory, "/");
    g_drives[2].type = DriveType::Fixed;
    g_drivesReady = true;
}

void EnsureReady() {
    if (!g_drivesReady) ResetLocked();
}

int LetterIndex(char16_t c) {
    if (c >= u'a' && c <= u'z') return c - u'a';
    if (c >= u'A' && c <= u'Z') return c - u'A';
    return -1;
}

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

// Appends one component to a Linux path, finding it without regard to case when the
// exact name is absent.
bool AppendComponent(char* out, std::size_t& len, std::size_t capacity, const char* name, std::size_t nameLen) {
    const bool needSlash = !(len > 0 && out[len - 1] == '/');
    // Room for the slash, the name and the terminator: adding "abc" to "/mnt" needs 4 + 1 + 3 + 1
    // = 9 bytes.
    if (len + (needSlash ? 1 : 0) + nameLen + 1 > capacity) return false;
    const std::size_t base = len;
    if (needSlash) out[len++] = '/';
    std::memcpy(out + len, name, nameLen);
    out[len + nameLen] = 0;
    struct stat st;
    // lstat rather than stat, so a link whose target is gone still counts as an existing name.
    if (lstat(out, &st) == 0) {
        len += nameLen;
        return true;
    }
    // Look in the parent directory for the same name in another case.
    // out always starts with the drive's absolute directory, so base >= 1.
    const char saved = out[base];
    // Cutting the text at base leaves just the parent for opendir. The overwritten character is
    // the slash, or the first letter of the name when the parent is "/", and it must come back
    // because the given name stays in use when nothing matches.
    out[base] = 0;
    DIR* dir = opendir(out);
    out[base] = saved;
    if (dir) {
        while (dirent* e = readdir(dir)) {
            // Equal length lets the found spelling overwrite the given one in place. With several
            // candidates the first one readdir returns wins.
            if (std::strlen(e->d_name) == nameLen && strncasecmp(e->d_name, name, nameLen) == 0) {
                std::memcpy(out + len, e->d_name, nameLen);
                break;
            }
        }
        closedir(dir);
    }
    len += nameLen;
    out[len] = 0;
    return true;
}

} // namespace

bool MapDrive(char letter, const char* directory, DriveType type) {
    const int index = LetterIndex(static_cast<char16_t>(letter));
    if (index < 0) return false;
    std::lock_guard<std::mutex> lock(g_driveMutex);
    EnsureReady();
    if (!directory) {
        g_drives[index].directory[0] = 0;
        g_drives[index].type = DriveType::NoRootDir;
        return true;
    }
    const std::size_t n = std::strlen(directory);
    // Refused before anything is written, so the letter keeps its earlier mapping.
    if (n == 0 || directory[0] != '/' || n >= kMaxNativePath) return false;
    // A trailing slash would double up when components are appended.
    std::size_t keep = n;
    while (keep > 1 && directory[keep - 1] == '/') --keep;
    std::memcpy(g_drives[index].directory, directory, keep);
    g_drives[index].directory[keep] = 0;
    g_drives[index].type = type;
    return true;
}

void ResetDrives() {
    std::lock_guard<std::mutex> lock(g_driveMutex);
    ResetLocked();
}

DriveType GetDriveType(const char16_t* root) {
    if (!root) return DriveType::NoRootDir;
    const int index = LetterIndex(root[0]);
    if (index < 0 || root[1] != u':') return DriveType::NoRootDir;
    if (root[2] != 0 && !(IsSep(root[2]) && root[3] == 0)) return DriveType::NoRootDir;
    std::lock_guard<std::mutex> lock(g_driveMutex);
    EnsureReady();
    return g_drives[index].directory[0] ? g_drives[index].type : DriveType::NoRootDir;
}

std::uint32_t ToLinuxPath(const char16_t* path, char* out, std::size_t capacity) {
    if (!path || !out || capacity < 2) return 3;
    const int index = LetterIndex(path[0]);
    // Whatever follows the colon is taken from the drive's directory: "C:save" and "C:\save" lead
    // to the same place, and the current directory plays no part.
    if (index < 0 || path[1] != u':') return 3;
    std::size_t len;
    {
        // The lock covers only the copy of the directory, so the file system lookups below do not
        // hold up other threads.
        std::lock_guard<std::mutex> lock(g_driveMutex);
        EnsureReady();
        if (!g_drives[index].directory[0]) return 3;
        len = std::strlen(g_drives[index].directory);
        if (len + 1 > capacity) return 206;
        std::memcpy(out, g_drives[index].directory, len + 1);
    }
    // The floor for "..": len never drops below it.
    const std::size_t rootLen = len;
    // Fast path: the exact name exists (the common case) - no directory scans.
    char utf8[kMaxNativePath];
    if (Utf16ToUtf8(path + 2, -1, utf8, sizeof utf8) < 0) return 206;
    const char* p = utf8;
    while (*p) {
        while (*p == '\\' || *p == '/') ++p;
        const char* start = p;
        while (*p && *p != '\\' && *p != '/') ++p;
        const std::size_t n = static_cast<std::size_t>(p - start);
        if (n == 0 || (n == 1 && start[0] == '.')) continue;
        if (n == 2 && start[0] == '.' && start[1] == '.') {
            while (len > rootLen && out[len - 1] != '/') --len;
            // With the drive at "/mnt/cd" (rootLen 7), ".." after "/mnt/cd/a" (len 9) walks back
            // to 8, just behind the slash, and this step drops the slash too, leaving 7.
            if (len > rootLen) --len;
            if (len == 0) len = 1; // the root "/" itself
            out[len] = 0;
            continue;
        }
        if (!AppendComponent(out, len, capacity, start, n)) return 206;
    }
    return 0;
}

std::size_t GetCurrentDirectory(char16_t* out, std::size_t capacity) {
    char cwd[kMaxNativePath];
    if (!getcwd(cwd, sizeof cwd) || capacity < 4) return 0;
    int best = -1;
    std::size_t bestLen = 0;
    {
        std::lock_guard<std::mutex> lock(g_driveMutex);
        EnsureReady();
        for (int i = 0; i < 26; ++i) {
            const char* dir = g_drives[i].directory;
            const std::size_t n = std::strlen(dir);
            if (n == 0) continue;
            // The character after the prefix must end the name, or "/mnt/cd" would seem to hold
            // "/mnt/cd2".
            const bool holds = (n == 1 && dir[0] == '/') ||
                               (std::strncmp(cwd, dir, n) == 0 && (cwd[n] == 0 || cwd[n] == '/'));
            if (holds && (best < 0 || n > bestLen)) {
                best = i;
                bestLen = n;
            }
        }
    }
    if (best < 0) return 0;
    // The rest keeps its leading slash, which turns into the backslash after the colon. A drive at
    // "/" therefore skips nothing: "/home" becomes "C:\home".
    const char* rest = cwd + (bestLen == 1 ? 0 : bestLen);
    out[0] = static_cast<char16_t>(u'A' + best);
    out[1] = u':';
    if (*rest == 0) {
        out[2] = u'\\';
        out[3] = 0;
        return 3;
    }
    const int n = Utf8ToUtf16(rest, -1, out + 2, capacity - 2);
    if (n < 0) return 0;
    for (int i = 0; i < n; ++i)
        if (out[2 + i] == u'/') out[2 + i] = u'\\';
    return static_cast<std::size_t>(n) + 2;
}

std::size_t GetFullPath(const char16_t* path, char16_t* out, std::size_t capacity) {
    if (!path || !out || capacity < 4 || path[0] == 0) return 0;
    char16_t cwd[kMaxNativePath];
    const std::size_t cwdLen = GetCurrentDirectory(cwd, kMaxNativePath);
    char16_t joined[kMaxNativePath * 2];
    std::size_t j = 0;
    // Appends n units and keeps joined terminated; false when they do not fit.
    auto put = [&](const char16_t* s, std::size_t n) {
        if (j + n + 1 > sizeof joined / sizeof joined[0]) return false;
        for (std::size_t k = 0; k < n; ++k) joined[j++] = s[k];
        joined[j] = 0;
        return true;
    };
    const std::size_t pathLen = Utf16Length(path);
    if (LetterIndex(path[0]) >= 0 && path[1] == u':') {
        if (!put(path, 2)) return 0;
        if (!IsSep(path[2])) {
            // Drive-relative: the current directory counts only on its own drive.
            if (cwdLen && LetterIndex(cwd[0]) == LetterIndex(path[0])) {
                if (!put(cwd + 2, cwdLen - 2)) return 0;
            }
            // With C:\home current, "C:x" is joined as "C:\home\x" and "D:x" as "D:\x". A doubled
            // separator does no harm, since the folding below skips empty elements.
            if (!put(u"\\", 1)) return 0;
        }
        if (!put(path + 2, pathLen - 2)) return 0;
    } else {
        if (cwdLen == 0) return 0;
        if (IsSep(path[0])) {
            // A path that starts with a separator borrows only the drive letter and colon.
            if (!put(cwd, 2) || !put(path, pathLen)) return 0;
        } else if (!put(cwd, cwdLen) || !put(u"\\", 1) || !put(path, pathLen)) {
            return 0;
        }
    }
    // Fold the elements into out: "X:" then "\elem" per element.
    std::size_t o = 2;
    if (capacity < 4) return 0;
    out[0] = static_cast<char16_t>(joined[0] >= u'a' && joined[0] <= u'z' ? joined[0] - 32 : joined[0]);
    out[1] = u':';
    std::size_t i = 2;
    while (i < j) {
        while (i < j && IsSep(joined[i])) ++i;
        const std::size_t start = i;
        while (i < j && !IsSep(joined[i])) ++i;
        const std::size_t n = i - start;
        if (n == 0) break;
        if (n == 1 && joined[start] == u'.') continue;
        if (n == 2 && joined[start] == u'.' && joined[start + 1] == u'.') {
            while (o > 2 && out[o - 1] != u'\\') --o;
            // ".." on "C:\a\b" takes o from 6 to 5 in the loop and to 4 here, leaving "C:\a". At o
            // == 2 nothing is left to remove, so the drive stays.
            if (o > 2) --o;
            continue;
        }
        if (o + 1 + n + 1 > capacity) return 0;
        out[o++] = u'\\';
        for (std::size_t k = 0; k < n; ++k) out[o++] = joined[start + k];
    }
    // "C:\a\.." folds to a bare "C:", which needs its backslash to name the root. Otherwise a
    // separator at the end of the input is kept.
    if (o == 2 || (pathLen > 0 && IsSep(path[pathLen - 1]))) {
        if (o + 2 > capacity) return 0;
        out[o++] = u'\\';
    }
    out[o] = 0;
    return o;
}

} // namespace plat
