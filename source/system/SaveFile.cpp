#include "source/system/SaveFile.h"

#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/UserFolders.h"
#include "source/system/FailureExit.h"
#include "source/system/GameHooks.h"
#include "source/system/LogFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kSaveFileSizeLimit = 0x100000000ull;
constexpr char kSaveFolderTail[] = "/Brenmoor/Orvanthe/Savedata/";

// The key menus write the key map directly while a save request may be writing on
// worker 4: both replace files in the same folder through "<name>.tmp".
std::mutex g_saveFolderWriteLock;

// A FIFO or device named like a save file is refused before it could hold the open.
int OpenSaveFileForRead(const char* path) { return plat::OpenPlainFileForRead(path); }

// False with errno set; a file that ends early (it shrank under us) reads as EIO.
bool ReadSaveBytes(int fd, unsigned char* out, std::uint64_t size) {
    std::uint64_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

void LogUnreadableSaveFile(const char* path, int error) {
    LogPrintf(GetLog(), "Save File Unreadable : %s (%s)\n", path,
              error == EINVAL ? "not a plain file" : std::strerror(error));
}

// A null buffer only measures. A file that is there but cannot be read is not damage:
// it answers Unreadable, so no one replaces it as if it were lost.
SaveFileRead OpenAndReadSaveFile(const char* path, void* buffer, std::uint64_t capacity, std::uint64_t* fileSize) {
    const int fd = OpenSaveFileForRead(path);
    if (fd < 0) {
        // A file where the folder belongs holds no save either; writing will say why.
        if (errno == ENOENT || errno == ENOTDIR) return SaveFileRead::Missing;
        LogUnreadableSaveFile(path, errno);
        return SaveFileRead::Unreadable;
    }
    struct stat info;
    SaveFileRead status = SaveFileRead::Failed;
    if (::fstat(fd, &info) != 0) {
        LogUnreadableSaveFile(path, errno);
        status = SaveFileRead::Unreadable;
    } else {
        const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
        *fileSize = size;
        if (size >= kSaveFileSizeLimit) {
            status = SaveFileRead::Failed;
        } else if (!buffer) {
            status = SaveFileRead::Ok;
        } else if (size > 0 && size <= capacity) {
            if (ReadSaveBytes(fd, static_cast<unsigned char*>(buffer), size)) {
                status = SaveFileRead::Ok;
            } else {
                LogUnreadableSaveFile(path, errno);
                status = SaveFileRead::Unreadable;
            }
        }
    }
    ::close(fd);
    return status;
}

const char* AtomicWriteStepName(plat::AtomicWriteError error) {
    switch (error) {
    case plat::AtomicWriteError::Write: return "write";
    case plat::AtomicWriteError::Sync: return "sync";
    case plat::AtomicWriteError::Rename: return "rename";
    default: return "open";
    }
}

// The file was created but its bytes did not take its place: the old file stands.
// A full documents folder also stops the log, which lives beside the saves; the line
// then goes to stderr, so the reason is never lost.
void LogSaveWriteFailure(const char* path, plat::AtomicWriteError error, int number) {
    char line[kSavePathChars + 96];
    std::snprintf(line, sizeof line, "Save File Write Failed : %s (%s: %s)", path, AtomicWriteStepName(error),
                  std::strerror(number));
    OpenLogFile();
    LogPrintf(GetLog(), "%s\n", line);
    if (!IsLogFileWritable()) std::fprintf(stderr, "OVT: %s\n", line);
}

} // namespace

void ReportSaveFileOpenFailure() {
    LogPrintf(GetLog(), "Open Save File Write Failed\n");
    ReportFailureExit("the save folder cannot be written");
    RequestGameQuit();
}

const char* GetSaveFolderPath(const SaveDataIoState*, char* path, std::uint32_t capacity) {
    char documents[kSavePathChars];
    if (!plat::GetDocumentsFolder(documents, sizeof documents)) return "";
    std::size_t length = std::strlen(documents);
    while (length > 1 && documents[length - 1] == '/') documents[--length] = '\0';
    const std::size_t used = std::strlen(path);
    if (used >= capacity) return nullptr;
    const int n = std::snprintf(path + used, capacity - used, "%s%s", documents, kSaveFolderTail);
    if (n < 0 || static_cast<std::size_t>(n) >= capacity - used) {
        path[used] = '\0';
        return nullptr;
    }
    return path;
}

bool FormSaveFilePath(char* out, std::uint32_t capacity, const char* folder, const char* name) {
    const int n = std::snprintf(out, capacity, "%s%s", folder, name);
    return n >= 0 && static_cast<std::uint32_t>(n) < capacity;
}

SaveFileRead ReadWholeSaveFile(const char* path, void* buffer, std::uint64_t capacity, std::uint64_t* fileSize) {
    if (!path || !buffer) return SaveFileRead::Failed;
    return OpenAndReadSaveFile(path, buffer, capacity, fileSize);
}

SaveFileRead MeasureSaveFile(const char* path, std::uint64_t* fileSize) {
    if (!path) return SaveFileRead::Failed;
    return OpenAndReadSaveFile(path, nullptr, 0, fileSize);
}

std::uint32_t GetSaveFileSize(const char* path) {
    if (!path) return 0;
    std::uint64_t size = 0;
    if (MeasureSaveFile(path, &size) == SaveFileRead::Missing) return 0;
    return static_cast<std::uint32_t>(size);
}

bool ReadSaveFile(const char* path, void* buffer, std::uint32_t size) {
    if (!path || !buffer || size == 0) return false;
    const int fd = OpenSaveFileForRead(path);
    if (fd < 0) return false;
    const bool ok = ReadSaveBytes(fd, static_cast<unsigned char*>(buffer), size);
    ::close(fd);
    return ok;
}

bool WriteSaveFile(const char* folder, const char* fileName, const void* buffer, std::uint64_t size) {
    if (!folder || !fileName || !*fileName || !buffer || size == 0) return false;
    std::lock_guard<std::mutex> guard(g_saveFolderWriteLock);
    char path[kSavePathChars];
    if (!FormSaveFilePath(path, sizeof path, folder, fileName) ||
        (folder[0] && !plat::FolderExists(folder) && !plat::CreateFolderTree(folder))) {
        ReportSaveFileOpenFailure();
        return false;
    }
    plat::AtomicWriteError error = plat::AtomicWriteError::None;
    if (plat::WriteFileAtomic(path, buffer, size, 0644, &error)) return true;
    if (error == plat::AtomicWriteError::Path || error == plat::AtomicWriteError::Create) ReportSaveFileOpenFailure();
    else LogSaveWriteFailure(path, error, errno);
    return false;
}

bool KeepRefusedSaveFile() {
    char folder[kSavePathChars] = {};
    char from[kSavePathChars];
    char to[kSavePathChars];
    const char* folderPath = GetSaveFolderPath(nullptr, folder, sizeof folder);
    if (!folderPath || !FormSaveFilePath(from, sizeof from, folderPath, kSaveDataFileName) ||
        !FormSaveFilePath(to, sizeof to, folderPath, kRefusedSaveFileName))
        return false;
    std::lock_guard<std::mutex> guard(g_saveFolderWriteLock);
    if (std::rename(from, to) == 0) {
        LogPrintf(GetLog(), "Save File Kept : %s\n", kRefusedSaveFileName);
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) return true;
    LogPrintf(GetLog(), "Save File Keep Failed : %s\n", kRefusedSaveFileName);
    return false;
}

bool SaveFileExists(const char* path) {
    if (!path) return false;
    const int fd = OpenSaveFileForRead(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool GetSaveFileInfo(const char* path, SaveFileInfo* info) {
    if (!path || !info) return false;
    const int fd = OpenSaveFileForRead(path);
    if (fd < 0) return false;
    struct stat status;
    const bool ok = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (!ok) return false;
    info->size = static_cast<std::uint32_t>(status.st_size);
    info->creationTime = status.st_ctime;
    info->lastAccessTime = status.st_atime;
    info->lastWriteTime = status.st_mtime;
    return true;
}
