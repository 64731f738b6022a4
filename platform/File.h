#pragma once
// Files and directories by drive path (see Drive.h), with Win32-style error numbers:
// every call answers 0 or the error number (2 file not found, 3 path not found,
// 5 access denied, 18 no more files, 32 sharing violation, 80 file exists,
// 87 bad parameter, 145 directory not empty, 183 already exists, ...).
#include <cstddef>
#include <cstdint>

namespace plat {

constexpr std::uint32_t kErrFileNotFound = 2;
constexpr std::uint32_t kErrPathNotFound = 3;
constexpr std::uint32_t kErrAccessDenied = 5;
constexpr std::uint32_t kErrNoMoreFiles = 18;
constexpr std::uint32_t kErrSharingViolation = 32;
constexpr std::uint32_t kErrFileExists = 80;
constexpr std::uint32_t kErrBadParameter = 87;
constexpr std::uint32_t kErrDirNotEmpty = 145;
constexpr std::uint32_t kErrBadArguments = 160;
constexpr std::uint32_t kErrAlreadyExists = 183;
constexpr std::uint32_t kErrPathTooLong = 206;
constexpr std::uint32_t kErrGeneral = 31;

// Maps an errno value to the Win32-style number.
std::uint32_t ErrorFromErrno(int error);

using FileHandle = std::intptr_t;
constexpr FileHandle kNoFile = -1;

enum FileAccess : std::uint32_t { kAccessRead = 1, kAccessWrite = 2 };

enum class Disposition : std::uint32_t {
    CreateNew = 1,        // fails with 80 when it exists
    CreateAlways = 2,     // creates or truncates
    OpenExisting = 3,
    OpenAlways = 4,       // opens or creates
    TruncateExisting = 5,
};

// Share modes: what other opens may do while this one is open. Read-only sharing is
// a shared lock, no sharing an exclusive one; a conflicting open answers 32.
enum FileShare : std::uint32_t { kShareNone = 0, kShareRead = 1 };

// File times count 100-nanosecond intervals since 1601-01-01 UTC.
struct FileTimes {
    std::uint64_t creation;
    std::uint64_t lastWrite;
    std::uint64_t lastAccess;
};

// Only plain files open: a folder, FIFO, socket or device under the name answers 5,
// and is refused before anything could wait on it (a FIFO without a writer would hold
// the open for ever).
std::uint32_t OpenFile(const char16_t* path, std::uint32_t access, std::uint32_t share, Disposition disposition,
                       FileHandle* out);
// The same rule for a native path opened read-only, for stores read outside the
// drive table: the descriptor (reads block as usual), or -1 with errno set (EINVAL
// for a name that is not a plain file).
int OpenPlainFileForRead(const char* nativePath);
// The same for a native path written from its start: created when missing (0666 less
// the umask), emptied when it is a plain file, refused (EINVAL) before any wait when
// it is not.
int OpenPlainFileForWrite(const char* nativePath);
void CloseFile(FileHandle file);
// Positioned transfers: *done receives the bytes moved (less than asked at the end).
std::uint32_t ReadFileAt(FileHandle file, std::uint64_t position, void* buffer, std::uint32_t count,
                         std::uint32_t* done);
std::uint32_t WriteFileAt(FileHandle file, std::uint64_t position, const void* buffer, std::uint32_t count,
                          std::uint32_t* done);
std::uint32_t FlushFile(FileHandle file);
std::uint32_t GetFileSize(FileHandle file, std::uint64_t* size);
// Creation time is the birth time where the file system keeps one, else the
// modification time.
std::uint32_t GetFileTimes(FileHandle file, FileTimes* times);
// Null leaves that time alone; the creation time cannot be set here and is ignored.
std::uint32_t SetFileTimes(FileHandle file, const std::uint64_t* creation, const std::uint64_t* lastWrite,
                           const std::uint64_t* lastAccess);

enum FileAttribute : std::uint32_t { kAttrReadOnly = 0x1, kAttrDirectory = 0x10, kAttrNormal = 0x80 };
// Read-only means no write permission bit is set.
std::uint32_t GetFileAttributes(const char16_t* path, std::uint32_t* attributes);
std::uint32_t SetReadOnly(const char16_t* path, bool readOnly);

std::uint32_t CreateDirectory(const char16_t* path);  // 183 when anything exists there
std::uint32_t RemoveDirectory(const char16_t* path);
std::uint32_t DeleteFile(const char16_t* path);
std::uint32_t MoveFile(const char16_t* from, const char16_t* to); // 183 when the target exists

// Directory enumeration. The pattern's last element holds the wildcards ('*' any
// run, '?' one character, no case); "." and ".." are not listed.
struct FindData {
    std::uint32_t attributes;
    std::uint64_t size;
    FileTimes times;
    char16_t name[260];
};
struct Find;
// 2 when nothing matches, 3 when the directory does not exist.
std::uint32_t FindFirst(const char16_t* pattern, Find** out, FindData* data);
std::uint32_t FindNext(Find* find, FindData* data); // 18 after the last
void FindClose(Find* find);

// True when the whole of text matches the pattern: '*' matches any run (also
// empty), '?' one unit, other units compare without ASCII case.
bool MatchFileName(const char16_t* text, const char16_t* pattern);

// Calendar time in local time (milliseconds and day of the week included).
struct CalendarTime {
    std::uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
bool FileTimeToLocalCalendar(std::uint64_t fileTime, CalendarTime* out);
bool LocalCalendarToFileTime(const CalendarTime& time, std::uint64_t* out);

} // namespace plat
