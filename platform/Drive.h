#pragma once
// The drive table: Windows-style drive letters mapped onto Linux directories, each
// with a drive type. By default C: is "/" and fixed, so every Linux path has a drive
// path ("/home/u/game" is C:\home\u\game). Tests map further drives (a temporary
// folder typed CD-ROM, say) to reach the other storage devices.
#include <cstddef>
#include <cstdint>

namespace plat {

enum class DriveType : std::uint32_t {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

constexpr std::size_t kMaxNativePath = 4096;

// letter A-Z (either case). directory must be absolute; null unmaps. Answers false
// for a bad letter or directory.
bool MapDrive(char letter, const char* directory, DriveType type);
void ResetDrives(); // back to the default table

// The type of a drive root given as "X:\" (or "X:", "X:/"); NoRootDir for an
// unmapped letter or another form.
DriveType GetDriveType(const char16_t* root);

// Turns a drive path ("C:\a\b", either separator) into the Linux path. "." and ".."
// elements are folded (never above the drive's directory). A component that does not
// exist under its exact name is matched without regard to ASCII case, one component
// at a time; with no match the given name is kept (so a create makes it). Answers the
// Win32-style error number: 0, or 3 (path not found) for a path without a mapped
// drive, 206 when it does not fit.
std::uint32_t ToLinuxPath(const char16_t* path, char* out, std::size_t capacity);

// The process's current directory as a drive path with backslashes ("C:\home\u"),
// through the longest mapped directory that holds it. Answers the units written, 0
// when it does not fit or no drive holds it.
std::size_t GetCurrentDirectory(char16_t* out, std::size_t capacity);

// Makes a path absolute against the current directory, folding "." and "..":
// "a\b" -> "C:\cwd\a\b", "\a" -> "C:\a", "D:x" -> "D:\x". Answers the units written,
// 0 on failure.
std::size_t GetFullPath(const char16_t* path, char16_t* out, std::size_t capacity);

} // namespace plat
