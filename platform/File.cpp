/*
 * Offers Win32-style file calls on top of POSIX ones. Functions that take a UTF-16 path translate
 * it to a Linux path, make the system call and turn errno into an error number, with 0 for
 * success; the two OpenPlainFile functions instead take a native path and answer a descriptor, or
 * -1 with errno set. A handle from OpenFile carries its sharing lock until CloseFile. A search
 * begun by FindFirst belongs to the caller, who advances it with FindNext and must end it with
 * FindClose.
 */
#include "platform/File.h"

#include "platform/Drive.h"
#include "platform/PathText.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace plat {

namespace {

// File times count in units of 100 ns; this is the count at which Unix time is 0.
constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

// Seconds before 1970 work as well: a negative value wraps as unsigned and the addition wraps
// back, so -1 gives the epoch less 10000000.
std::uint64_t ToFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
    return kUnixEpochAsFileTime + static_cast<std::uint64_t>(seconds) * 10000000ull +
           static_cast<std::uint64_t>(nanoseconds / 100);
}

timespec ToTimespec(std::uint64_t fileTime) {
    timespec ts{};
    // Earlier times are clamped to the Unix epoch instead of wrapping to a huge value. A time
    // 15000000 units past the epoch becomes 1 s and 500000000 ns.
    const std::uint64_t t = fileTime > kUnixEpochAsFileTime ? fileTime - kUnixEpochAsFileTime : 0;
    ts.tv_sec = static_cast<time_t>(t / 10000000ull);
    ts.tv_nsec = static_cast<long>((t % 10000000ull) * 100);
    return ts;
}

FileTimes TimesFromStatx(const struct statx& sx) {
    FileTimes t;
    t.lastWrite = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    t.lastAccess = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    // Some file systems record no birth time; the mask bit tells, and the last write then stands
    // in.
    t.creation = (sx.stx_mask & STATX_BTIME) ? ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec) : t.lastWrite;
    return t;
}

std::uint32_t Translate(const char16_t* path, char* out) { return ToLinuxPath(path, out, kMaxNativePath); }

// ENOENT becomes "path not found" when the parent directory is missing too.
std::uint32_t MissingError(const char* linuxPath) {
    char parent[kMaxNativePath];
    std::strncpy(parent, linuxPath, sizeof parent - 1);
    parent[sizeof parent - 1] = 0;
    char* slash = std::strrchr(parent, '/');
    if (!slash) return kErrFileNotFound;
    // For "/a.dat" the parent is the root, so the slash itself must stay; "/save/a.dat" is cut to
    // "/save".
    if (slash == parent) slash[1] = 0;
    else *slash = 0;
    struct stat st;
    return (stat(parent, &st) == 0 && S_ISDIR(st.st_mode)) ? kErrFileNotFound : kErrPathNotFound;
}

// Takes errno as an argument because the stat in MissingError may overwrite the global one.
std::uint32_t PathError(int error, const char* linuxPath) {
    return error == ENOENT ? MissingError(linuxPath) : ErrorFromErrno(error);
}

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

} // namespace

std::uint32_t ErrorFromErrno(int error) {
    switch (error) {
    case 0: return 0;
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return kErrAccessDenied;
    // OpenFile deals with EEXIST before it gets here, as it reports kErrFileExists instead.
    case EEXIST: return kErrAlreadyExists;
    case EWOULDBLOCK: return kErrSharingViolation;
    case EINVAL: return kErrBadParameter;
    case ENOTEMPTY: return kErrDirNotEmpty;
    case ENAMETOOLONG: return kErrPathTooLong;
    case ENOSPC: return 112;
    case EBADF: return 6;
    default: return kErrGeneral;
    }
}

namespace {

// Closes `fd` unless it is a plain file; a kept one blocks again on reads and writes.
bool KeepPlainFile(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    // Only the open had to be non-blocking. The flag is cleared and the other status flags are
    // kept.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return false;
    }
    return true;
}

} // namespace

// Opens in a fixed order: open, check the kind, lock, and only then empty the file. Each failure
// after the open closes the descriptor, and *out stays kNoFile unless all steps succeed.
std::uint32_t OpenFile(const char16_t* path, std::uint32_t access, std::uint32_t share, Disposition disposition,
                       FileHandle* out) {
    if (!out) return kErrBadParameter;
    *out = kNoFile;
    const bool read = access & kAccessRead, write = access & kAccessWrite;
    if (!read && !write) return kErrBadParameter;
    char lpath[kMaxNativePath];
    if (std::uint32_t e = Translate(path, lpath)) return e;
    int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    bool truncate = false;
    switch (disposition) {
    case Disposition::CreateNew: flags |= O_CREAT | O_EXCL; break;
    // O_TRUNC is not used here, because it would empty the file before the lock is held.
    case Disposition::CreateAlways: flags |= O_CREAT; truncate = true; break;
    case Disposition::OpenExisting: break;
    case Disposition::OpenAlways: flags |= O_CREAT; break;
    case Disposition::TruncateExisting: truncate = true; break;
    default: return kErrBadParameter;
    }
    // Emptying a file needs write access, so this pairing is refused before the file is touched.
    if (truncate && !write) return kErrBadParameter;
    // Non-blocking for the open alone: the kind is checked before any wait.
    const int fd = open(lpath, flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return kErrFileExists;
        if (errno == ENXIO) return kErrAccessDenied; // a FIFO nobody reads
        return PathError(errno, lpath);
    }
    if (!KeepPlainFile(fd)) return kErrAccessDenied;
    // Sharing: read-only sharers take a shared lock, everyone else an exclusive one.
    const int lockMode = ((share & kShareRead) && !write) ? LOCK_SH : LOCK_EX;
    // The lock belongs to this open of the file, so a second OpenFile conflicts even within the
    // same process. Two readers that both pass kShareRead get along; a writer is refused while
    // either has the file open. LOCK_NB makes the conflict an error rather than a wait.
    if (flock(fd, lockMode | LOCK_NB) != 0) {
        close(fd);
        return kErrSharingViolation;
    }
    // Truncation only after the lock, so a refused open changes nothing.
    if (truncate && ftruncate(fd, 0) != 0) {
        // Saved first, since close may change errno.
        const int e = errno;
        close(fd);
        return ErrorFromErrno(e);
    }
    *out = fd;
    return 0;
}

namespace {

// Opens the native path with `flags` only when it names a plain file; a FIFO without
// its other end (ENXIO on a non-blocking write open) counts as not plain.
int OpenPlainNative(const char* nativePath, int flags) {
    if (!nativePath) {
        errno = EINVAL;
        return -1;
    }
    int fd;
    do {
        fd = open(nativePath, flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Reported with the same errno as other files that are not plain, so callers see one
        // answer for both.
        if (errno == ENXIO) errno = EINVAL;
        return -1;
    }
    // KeepPlainFile has already closed the descriptor when it answers false.
    if (!KeepPlainFile(fd)) {
        errno = EINVAL;
        return -1;
    }
    return fd;
}

} // namespace

int OpenPlainFileForRead(const char* nativePath) { return OpenPlainNative(nativePath, O_RDONLY); }

// Creates the file when it is absent. Unlike OpenFile it takes no lock, and the caller closes the
// descriptor.
int OpenPlainFileForWrite(const char* nativePath) {
    const int fd = OpenPlainNative(nativePath, O_WRONLY | O_CREAT);
    // Emptied only once it is known to be a plain file.
    if (fd >= 0 && ftruncate(fd, 0) != 0) {
        const int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

void CloseFile(FileHandle file) {
    if (file != kNoFile) close(static_cast<int>(file));
}

namespace {

// One positioned transfer, repeated over partial moves and interruptions.
std::uint32_t Positioned(FileHandle file, std::uint64_t position, unsigned char* read, const unsigned char* write,
                         std::uint32_t count, std::uint32_t* done) {
    std::uint32_t total = 0;
    while (total < count) {
        const off_t at = static_cast<off_t>(position + total);
        const ssize_t n = read ? pread(static_cast<int>(file), read + total, count - total, at)
                               : pwrite(static_cast<int>(file), write + total, count - total, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            // A failure part way still reports the bytes already moved.
            if (done) *done = total;
            return ErrorFromErrno(errno);
        }
        // The end of the file ends a read early with success, so callers compare *done with count:
        // reading 100 bytes at position 80 of a 100-byte file gives 0 and *done = 20.
        if (n == 0) break;
        total += static_cast<std::uint32_t>(n);
    }
    if (done) *done = total;
    return 0;
}

} // namespace

std::uint32_t ReadFileAt(FileHandle file, std::uint64_t position, void* buffer, std::uint32_t count,
                         std::uint32_t* done) {
    return Positioned(file, position, static_cast<unsigned char*>(buffer), nullptr, count, done);
}

std::uint32_t WriteFileAt(FileHandle file, std::uint64_t position, const void* buffer, std::uint32_t count,
                          std::uint32_t* done) {
    return Positioned(file, position, nullptr, static_cast<const unsigned char*>(buffer), count, done);
}

std::uint32_t FlushFile(FileHandle file) { return fsync(static_cast<int>(file)) == 0 ? 0 : ErrorFromErrno(errno); }

std::uint32_t GetFileSize(FileHandle file, std::uint64_t* size) {
    struct stat st;
    if (fstat(static_cast<int>(file), &st) != 0) return ErrorFromErrno(errno);
    *size = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

std::uint32_t GetFileTimes(FileHandle file, FileTimes* times) {
    struct statx sx;
    // The empty path with AT_EMPTY_PATH makes statx describe the open file itself, wherever its
    // name now points.
    if (statx(static_cast<int>(file), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return ErrorFromErrno(errno);
    *times = TimesFromStatx(sx);
    return 0;
}

// The creation time is accepted and ignored, as futimens can set only the other two.
std::uint32_t SetFileTimes(FileHandle file, const std::uint64_t*, const std::uint64_t* lastWrite,
                           const std::uint64_t* lastAccess) {
    timespec ts[2];
    // Slot 0 is the access time and slot 1 the last write; UTIME_OMIT leaves a slot as it is on
    // disk when its pointer is null.
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_nsec = UTIME_OMIT;
    if (lastAccess) ts[0] = ToTimespec(*lastAccess);
    if (lastWrite) ts[1] = ToTimespec(*lastWrite);
    return futimens(static_cast<int>(file), ts) == 0 ? 0 : ErrorFromErrno(errno);
}

std::uint32_t GetFileAttributes(const char16_t* path, std::uint32_t* attributes) {
    char lpath[kMaxNativePath];
    if (std::uint32_t e = Translate(path, lpath)) return e;
    struct stat st;
    if (stat(lpath, &st) != 0) return PathError(errno, lpath);
    std::uint32_t a = S_ISDIR(st.st_mode) ? std::uint32_t{kAttrDirectory} : 0u;
    // Read-only means that no write bit is set for owner, group or others. It describes the mode,
    // not whether this process may write.
    if ((st.st_mode & 0222) == 0) a |= kAttrReadOnly;
    *attributes = a ? a : kAttrNormal;
    return 0;
}

std::uint32_t SetReadOnly(const char16_t* path, bool readOnly) {
    char lpath[kMaxNativePath];
    if (std::uint32_t e = Translate(path, lpath)) return e;
    struct stat st;
    if (stat(lpath, &st) != 0) return PathError(errno, lpath);
    // Setting clears all three write bits, while clearing gives back only the owner's: 0664
    // becomes 0444 and then 0644.
    const mode_t mode = readOnly ? (st.st_mode & ~0222) : (st.st_mode | 0200);
    return chmod(lpath, mode & 07777) == 0 ? 0 : ErrorFromErrno(errno);
}

std::uint32_t CreateDirectory(const char16_t* path) {
    char lpath[kMaxNativePath];
    if (std::uint32_t e = Translate(path, lpath)) return e;
    if (mkdir(lpath, 0777) == 0) return 0;
    // For mkdir, ENOENT already means that a parent is missing, so no second look is needed.
    return errno == ENOENT ? kErrPathNotFound : ErrorFromErrno(errno);
}

std::uint32_t RemoveDirectory(const char16_t* path) {
    char lpath[kMaxNativePath];
    if (std::uint32_t e = Translate(path, lpath)) return e;
    // rmdir takes only empty directories; a filled one usually comes back as kErrDirNotEmpty.
    return rmdir(lpath) == 0 ? 0 : PathError(errno, lpath);
}

std::uint32_t DeleteFile(const char16_t* path) {
    char lpath[kMaxNativePath];
    if (std::uint32_t e = Translate(path, lpath)) return e;
    struct stat st;
    // lstat looks at the name itself, so a link to a directory is not refused and unlink removes
    // just the link.
    if (lstat(lpath, &st) == 0 && S_ISDIR(st.st_mode)) return kErrAccessDenied;
    return unlink(lpath) == 0 ? 0 : PathError(errno, lpath);
}

std::uint32_t MoveFile(const char16_t* from, const char16_t* to) {
    char a[kMaxNativePath], b[kMaxNativePath];
    if (std::uint32_t e = Translate(from, a)) return e;
    if (std::uint32_t e = Translate(to, b)) return e;
    struct stat st;
    if (lstat(a, &st) != 0) return PathError(errno, a);
    // Only the same name in another case may stand at the target (it is the source).
    if (lstat(b, &st) == 0 && std::strcmp(a, b) != 0) {
        struct stat sa;
        if (lstat(a, &sa) != 0 || sa.st_ino != st.st_ino || sa.st_dev != st.st_dev) return kErrAlreadyExists;
    }
    // The source was found above, so ENOENT here is judged by the target's folder. A move to
    // another file system fails with kErrGeneral, since nothing is copied.
    return std::rename(a, b) == 0 ? 0 : PathError(errno, b);
}

// One running search: the open directory, its Linux path for building full names, and the file
// name pattern with its terminator. Only FindClose releases it once FindFirst has handed it out.
struct Find {
    DIR* dir;
    char directory[kMaxNativePath];
    char16_t pattern[260];
};

namespace {

// Fills data from the next matching entry; 18 at the end.
std::uint32_t NextMatch(Find* find, FindData* data) {
    while (dirent* e = readdir(find->dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        char16_t name[260];
        // A name that cannot be converted or does not fit in 260 units is left out of the search
        // rather than ending it.
        if (Utf8ToUtf16(e->d_name, -1, name, 260) < 0) continue;
        if (!MatchFileName(name, find->pattern)) continue;
        char full[kMaxNativePath];
        const std::size_t dn = std::strlen(find->directory), nn = std::strlen(e->d_name);
        if (dn + 1 + nn + 1 > sizeof full) continue;
        std::memcpy(full, find->directory, dn);
        full[dn] = '/';
        std::memcpy(full + dn + 1, e->d_name, nn + 1);
        struct statx sx;
        // Links are followed, so the data describes the target, and a link that leads nowhere is
        // skipped.
        if (statx(AT_FDCWD, full, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) continue;
        data->attributes = S_ISDIR(sx.stx_mode) ? kAttrDirectory : kAttrNormal;
        if ((sx.stx_mode & 0222) == 0) data->attributes |= kAttrReadOnly;
        data->size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
        data->times = TimesFromStatx(sx);
        std::memcpy(data->name, name, sizeof name);
        return 0;
    }
    return kErrNoMoreFiles;
}

} // namespace

std::uint32_t FindFirst(const char16_t* pattern, Find** out, FindData* data) {
    if (!pattern || !out || !data) return kErrBadParameter;
    *out = nullptr;
    const std::size_t n = Utf16Length(pattern);
    // Splits behind the last separator: "C:\save\*.sav" has n = 13 and cut = 8, which gives the
    // folder "C:\save\" and the pattern "*.sav". Wildcards work only in that last part.
    std::size_t cut = n;
    while (cut > 0 && pattern[cut - 1] != u'\\' && pattern[cut - 1] != u'/') --cut;
    if (cut == n || n - cut >= 260) return kErrFileNotFound;
    Find* find = new (std::nothrow) Find;
    if (!find) return 8;
    std::memcpy(find->pattern, pattern + cut, (n - cut + 1) * sizeof(char16_t));
    char16_t dirPath[kMaxNativePath];
    std::memcpy(dirPath, pattern, cut * sizeof(char16_t));
    dirPath[cut] = 0;
    if (std::uint32_t e = Translate(dirPath, find->directory)) {
        delete find;
        return e;
    }
    find->dir = opendir(find->directory);
    if (!find->dir) {
        const std::uint32_t e = errno == ENOENT || errno == ENOTDIR ? kErrPathNotFound : ErrorFromErrno(errno);
        // Plain delete, not FindClose, because there is no open directory to close yet.
        delete find;
        return e;
    }
    // The first match is fetched at once, so a search without any is released here and the caller
    // gets an error instead of an empty search.
    if (NextMatch(find, data) != 0) {
        FindClose(find);
        return kErrFileNotFound;
    }
    *out = find;
    return 0;
}

std::uint32_t FindNext(Find* find, FindData* data) {
    if (!find || !data) return kErrBadParameter;
    return NextMatch(find, data);
}

void FindClose(Find* find) {
    if (!find) return;
    closedir(find->dir);
    delete find;
}

// Compares whole names, ignoring ASCII case; '?' stands for exactly one unit and '*' for any
// number, including none.
bool MatchFileName(const char16_t* text, const char16_t* pattern) {
    // Iterative: remember the last '*' and where the text stood, and on a mismatch
    // let that star take one more unit. Linear in practice, never exponential.
    const char16_t* starP = nullptr;
    const char16_t* starT = nullptr;
    while (*text) {
        // Tested before the literal comparison, so the star is first tried with no units at all.
        if (*pattern == u'*') {
            starP = ++pattern;
            starT = text;
        } else if (*pattern == u'?' || (*pattern && Lower(*pattern) == Lower(*text))) {
            ++pattern;
            ++text;
        } else if (starP) {
            // "*.sav" against "a.b.sav": the star first takes "a", then ".b" fails at 'b', so the
            // text restarts one unit after the last try and the star grows until ".sav" fits.
            pattern = starP;
            text = ++starT;
        } else {
            return false;
        }
    }
    while (*pattern == u'*') ++pattern;
    // "*.*" is the everything pattern: a name without a dot still matches it.
    if (*pattern == u'.' && pattern[1] == u'*' && pattern[2] == 0 && starP) return true;
    return *pattern == 0;
}

bool FileTimeToLocalCalendar(std::uint64_t fileTime, CalendarTime* out) {
    // ToTimespec would clamp earlier times to 1970, so they are refused instead.
    if (!out || fileTime < kUnixEpochAsFileTime) return false;
    const timespec ts = ToTimespec(fileTime);
    struct tm tm;
    if (!localtime_r(&ts.tv_sec, &tm)) return false;
    out->year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    out->month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    out->dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    out->day = static_cast<std::uint16_t>(tm.tm_mday);
    out->hour = static_cast<std::uint16_t>(tm.tm_hour);
    out->minute = static_cast<std::uint16_t>(tm.tm_min);
    out->second = static_cast<std::uint16_t>(tm.tm_sec);
    out->milliseconds = static_cast<std::uint16_t>(ts.tv_nsec / 1000000);
    return true;
}

// Reads the fields as local time and ignores dayOfWeek. Leap seconds and years before 1970 are
// refused.
bool LocalCalendarToFileTime(const CalendarTime& time, std::uint64_t* out) {
    if (!out || time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour > 23 ||
        time.minute > 59 || time.second > 59 || time.milliseconds > 999 || time.year < 1970)
        return false;
    struct tm tm{};
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    const time_t t = mktime(&tm);
    if (t == static_cast<time_t>(-1)) return false;
    *out = ToFileTime(t, static_cast<std::int64_t>(time.milliseconds) * 1000000);
    return true;
}

} // namespace plat
