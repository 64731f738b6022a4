#include "source/system/LogFile.h"

#include "platform/File.h"
#include "platform/InputScript.h"
#include "platform/UserFolders.h"
#include "platform/Utf8.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <unistd.h>

namespace {

constexpr std::uint32_t kLineChars = 1024;
constexpr std::uint32_t kPathChars = 1024;

// The stream is written from the main thread and from the save worker; stdio
// serialises the individual writes.
std::atomic<std::FILE*> g_stream{nullptr};
std::atomic<bool> g_openAttempted{false};
std::atomic<bool> g_streamOwned{true};

CErrorLog g_errorLog;
// Why the last open failed (written by the opening thread before the attempt is seen
// as done; read after it).
char g_failure[kPathChars + 64] = "not opened";

void WriteText(const char* text, std::size_t length) {
    std::FILE* stream = g_stream.load();
    if (!stream) return;
    std::fwrite(text, 1, length, stream);
    std::fflush(stream);
    // A headless input script may be waiting for this line.
    plat::InputScriptSawLog(text, length);
}


} // namespace

CErrorLog::~CErrorLog() { CloseLogFile(); }

void OpenLogFile() {
    if (g_openAttempted.exchange(true) || g_stream.load()) return;
    char path[kPathChars];
    if (!plat::GetDocumentsFolder(path, kPathChars)) {
        std::snprintf(g_failure, sizeof g_failure, "no documents folder");
        return;
    }
    std::size_t length = std::strlen(path);
    static const char kFolder[] = "/Brenmoor/Orvanthe";
    static const char kFile[] = "/OVT_Log.txt";
    if (length + sizeof kFolder + sizeof kFile > kPathChars) {
        std::snprintf(g_failure, sizeof g_failure, "the documents folder's path is too long");
        return;
    }
    std::memcpy(path + length, kFolder, sizeof kFolder);
    if (!plat::FolderExists(path) && !plat::CreateFolderTree(path)) {
        std::snprintf(g_failure, sizeof g_failure, "cannot create %s (%s)", path, std::strerror(errno));
        return;
    }
    length = std::strlen(path);
    std::memcpy(path + length, kFile, sizeof kFile);
    g_streamOwned.store(true);
    // A FIFO or device under the name would hold a plain open before anything is logged.
    const int fd = plat::OpenPlainFileForWrite(path);
    std::FILE* stream = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!stream) {
        const int error = errno;
        if (fd >= 0) close(fd);
        if (error == EINVAL) std::snprintf(g_failure, sizeof g_failure, "cannot write %s (not a plain file)", path);
        else std::snprintf(g_failure, sizeof g_failure, "cannot write %s (%s)", path, std::strerror(error));
    }
    g_stream.store(stream);
}

bool IsLogFileOpen() { return g_stream.load() != nullptr; }

bool IsLogFileWritable() {
    std::FILE* stream = g_stream.load();
    return stream && !std::ferror(stream);
}

const char* LogFileFailure() { return IsLogFileOpen() ? "" : g_failure; }

void AttachLogStream(std::FILE* stream) {
    CloseLogFile();
    g_openAttempted.store(true);
    g_streamOwned.store(false);
    g_stream.store(stream);
}

void LogPrintf(CErrorLog*, const char* format, ...) {
    if (!g_stream.load() || !format) return;
    char line[kLineChars] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    WriteText(line, std::strlen(line));
}

void LogPrintfW(CErrorLog*, const wchar_t* format, ...) {
    if (!g_stream.load() || !format) return;
    wchar_t wide[kLineChars] = {};
    va_list args;
    va_start(args, format);
    // A text that does not fit fails as a whole here; the buffer then holds what fit.
    std::vswprintf(wide, kLineChars, format, args);
    va_end(args);
    wide[kLineChars - 1] = L'\0';
    char line[kLineChars * 4];
    std::size_t length = 0;
    for (const wchar_t* p = wide; *p; ++p) length += plat::EncodeUtf8(static_cast<std::uint32_t>(*p), line + length);
    WriteText(line, length);
}

bool GetWin32ErrorText(std::uint32_t code, char* buffer, std::uint32_t size) {
    if (!buffer || size == 0) return false;
    char text[kLineChars];
    // The GNU form answers a static text or fills ours.
    const char* message = strerror_r(static_cast<int>(code), text, sizeof text);
    if (!message || code == 0 || std::strncmp(message, "Unknown error", 13) == 0) return false;
    std::snprintf(buffer, size, "%s", message);
    return true;
}

void LogWin32Error(CErrorLog*, std::uint32_t code) {
    if (!g_stream.load()) return;
    char text[kLineChars];
    if (!GetWin32ErrorText(code, text, sizeof text - 1)) return;
    const std::size_t length = std::strlen(text);
    text[length] = '\n';
    WriteText(text, length + 1);
}

CErrorLog* GetLog() {
    OpenLogFile();
    return &g_errorLog;
}

void CloseLogFile() {
    std::FILE* stream = g_stream.exchange(nullptr);
    if (stream && g_streamOwned.load()) std::fclose(stream);
}

void ResetLogFileForNewRun() {
    CloseLogFile();
    g_openAttempted.store(false);
}
