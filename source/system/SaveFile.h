#pragma once
// The files of the per-user save folder: "SAVEDATA.BIN" and the key map
// "inputmap.dat". Every write into the folder goes through WriteSaveFile, which
// replaces the file whole under one process-wide lock: a failed write, a full disk or
// a crash leaves the previous file byte for byte, never a shortened one.
#include <cstdint>

struct SaveDataIoState;

constexpr std::uint32_t kSavePathChars = 1024;
inline constexpr char kSaveDataFileName[] = "SAVEDATA.BIN";
inline constexpr char kKeyMapFileName[] = "inputmap.dat";

// Appends the save folder (the documents folder + "Brenmoor/Orvanthe/Savedata/") to
// the text in `path` and answers `path`. Without a documents folder it answers ""
// and leaves `path` alone: the files then live in the current directory. Null when
// the folder does not fit in `capacity`: a cut path would name another file.
// `state` is not used.
const char* GetSaveFolderPath(const SaveDataIoState* state, char* path, std::uint32_t capacity);

// `folder` + `name` into out; false when it does not fit.
bool FormSaveFilePath(char* out, std::uint32_t capacity, const char* folder, const char* name);

enum class SaveFileRead : std::uint8_t {
    Ok,
    Missing,    // no such file
    Failed,     // the file's bytes cannot be a save: empty, too big for the buffer
    Unreadable, // there, but not read: no permission, an I/O error, not a plain file
};
// One open of `path`: the file's size goes to *fileSize whenever it was learnt. A
// file larger than `capacity` or of 4 GiB or more is Failed with nothing read, as is
// an empty file or a null buffer; otherwise the whole file is read into `buffer`.
SaveFileRead ReadWholeSaveFile(const char* path, void* buffer, std::uint64_t capacity, std::uint64_t* fileSize);
// The same checks without reading: an empty file measures Ok.
SaveFileRead MeasureSaveFile(const char* path, std::uint64_t* fileSize);

// The file's size (low 32 bits), 0 when it cannot be opened.
std::uint32_t GetSaveFileSize(const char* path);
// Exactly `size` bytes from the start of the file; false for a null or zero argument
// or a shorter file.
bool ReadSaveFile(const char* path, void* buffer, std::uint32_t size);
// Replaces folder + fileName with the bytes, creating the folder chain first. When
// the folder or the file cannot be created, logs "Open Save File Write Failed\n"
// and asks the game to quit. False for any null or zero argument or any failure; the
// old file is then untouched.
bool WriteSaveFile(const char* folder, const char* fileName, const void* buffer, std::uint64_t size);
bool SaveFileExists(const char* path);
inline constexpr char kRefusedSaveFileName[] = "SAVEDATA.BIN.bad";
// Renames the save file to "SAVEDATA.BIN.bad" in the save folder (replacing an older
// one) and logs it, so a save the game could not load is not lost to the fresh one
// that replaces it. True when there was no file or it was kept.
bool KeepRefusedSaveFile();
// Logs "Open Save File Write Failed\n", reports the failure on stderr (the process
// then ends non-zero) and asks the game to quit: what becomes of a save-folder file
// that cannot be created.
void ReportSaveFileOpenFailure();

struct SaveFileInfo {
    std::uint64_t size;
    // Seconds since 1970; this system keeps no creation time and reports the change time.
    std::int64_t creationTime;
    std::int64_t lastAccessTime;
    std::int64_t lastWriteTime;
};
// False when the file cannot be opened; *info is then untouched.
bool GetSaveFileInfo(const char* path, SaveFileInfo* info);
