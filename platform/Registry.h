#pragma once
// The per-user settings store: keys (backslash paths) holding DWORD and string values,
// key and value names matched without regard to ASCII case, their case kept.
//
// The store is one text file under the XDG config home. The game and the
// configuration tool both edit it, possibly at once, so every operation re-reads the
// file, and every change is a read-modify-write under an exclusive file lock that
// replaces the file atomically (temporary file, fsync, rename). A damaged file is
// never overwritten: reads answer Failed and writes are refused.
#include <cstdint>

namespace plat {

enum class RegStatus {
    Ok,
    Missing,  // no such key or value
    TooSmall, // the value does not fit the caller's buffer
    WrongType,
    Failed,   // the store cannot be read or written, or it is damaged
};

enum class RegDisposition { CreatedNew, OpenedExisting };

// Names: a key path is at most kRegMaxName - 1 bytes, a value name the same, a string
// value at most kRegMaxText - 1 bytes.
constexpr std::uint32_t kRegMaxName = 512;
constexpr std::uint32_t kRegMaxText = 1024;

struct RegKey;

RegStatus RegOpenKey(const char* path, RegKey** key);
RegStatus RegCreateKey(const char* path, RegKey** key, RegDisposition* disposition);
void RegCloseKey(RegKey* key);

RegStatus RegQueryDword(RegKey* key, const char* name, std::uint32_t* value);
// size: in, the buffer's bytes; out, the bytes of the value with its terminator
// (also when TooSmall, so the caller can learn the size).
RegStatus RegQueryString(RegKey* key, const char* name, char* buffer, std::uint32_t* size);
RegStatus RegSetDword(RegKey* key, const char* name, std::uint32_t value);
RegStatus RegSetString(RegKey* key, const char* name, const char* text);

// Ok when the store is absent or reads whole; Failed when it is damaged, cannot be
// read or is not a plain file (every read then fails and the file is left alone).
RegStatus RegCheckStore();

// Path of the store file; null restores the default ($XDG_CONFIG_HOME, else
// $HOME/.config, then "ovt/registry.txt"). Tests point it into a temporary folder.
void SetRegistryStorePath(const char* path);
// The path in use; false when no path can be formed (no home folder).
bool GetRegistryStorePath(char* out, std::uint32_t capacity);

} // namespace plat
