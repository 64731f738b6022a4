/*
 * Reads byte ranges of a file through the engine file system and answers queries by path. Read
 * stores the request, then repeats Open and ReadOnce until a try succeeds, the error is final or
 * the tries run out; a failed ReadOnce closes the file, so the next try starts afresh. After a
 * success the handle stays open and the next Read reuses it, until Close or Init. CFileChecker
 * holds no handle and asks anew each time.
 */
#include "game/main/FileReader.h"

#include "engine/core/Fs.h"
#include "engine/core/System.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "sound/StreamFileAccess.h"
#include "source/system/FrameStep.h"

#include <cstring>

namespace {

constexpr std::uint32_t kOpenPriority = 2;
// A busy file system is waited out for this many milliseconds at most; everything
// else is final, so a damaged or truncated archive cannot hang start-up.
constexpr std::uint32_t kTransientAttempts = 100;

fzgl::FsContext* FileSystem() {
    fzgl::CDX11System* system = fzgl::GetSystem();
    return system ? system->m_fileSystem : nullptr;
}

bool IsTransient(std::int32_t error) {
    return error == fzgl::kFsErrBusy || error == fzgl::kFsErrNoSlot || error == fzgl::kFsErrThread;
}

// Transient failures of the file system are kept apart from final ones.
FileReadError FromFs(std::int32_t error, FileReadError final) {
    // A kFsErrBusy from an open becomes Busy, which Read tries again; an error outside the three
    // becomes the one given, such as Missing.
    return IsTransient(error) ? FileReadError::Busy : final;
}

bool PathInfo(const char* path, fzgl::FsInfo* info) {
    fzgl::FsContext* fs = FileSystem();
    return fs && path && fzgl::FsGetPathInfoA(fs, path, info) == fzgl::kFsOk;
}

} // namespace

const char* FileReadErrorText(FileReadError error) {
    switch (error) {
    case FileReadError::None: return "none";
    case FileReadError::Missing: return "cannot open";
    case FileReadError::Info: return "no size";
    case FileReadError::OutOfRange: return "past the end";
    case FileReadError::Short: return "short read";
    case FileReadError::Cancelled: return "cancelled";
    case FileReadError::Quit: return "quit";
    case FileReadError::Busy: return "busy";
    }
    return "unknown";
}

CFileReader::~CFileReader() { Close(); }

void CFileReader::Init(const char* path, bool notifySound) {
    // Open answers true for a reader already open, so without this the old handle would serve the
    // new path.
    Close();
    std::memset(m_path, 0, sizeof m_path);
    // strncpy adds no terminator when it cuts the text; the zeroed last byte supplies it.
    if (path) std::strncpy(m_path, path, kPathCapacity - 1);
    m_notifySound = notifySound;
    m_offset = m_size = m_position = m_fileSize = 0;
    m_buffer = nullptr;
    m_lastError = FileReadError::None;
}

bool CFileReader::Open() { return OpenWith(fzgl::kFsOpenRead); }

bool CFileReader::OpenWith(std::uint32_t openFlags) {
    if (IsOpen()) return true;
    fzgl::FsContext* fs = FileSystem();
    std::uint64_t handle = 0;
    const std::int32_t opened =
        fs ? fzgl::FsOpenFile(fs, m_path, openFlags, kOpenPriority, &handle, 0, false) : fzgl::kFsErrNotStarted;
    if (opened != fzgl::kFsOk) {
        m_lastError = FromFs(opened, FileReadError::Missing);
        return false;
    }
    fzgl::FsInfo info;
    const std::int32_t queried = fzgl::FsGetFileInfo(fs, handle, &info);
    if (queried != fzgl::kFsOk) {
        // m_handle is not set yet, so a later Close could not release this handle.
        fzgl::FsCloseFile(fs, &handle, false);
        m_lastError = FromFs(queried, FileReadError::Info);
        return false;
    }
    m_handle = handle;
    m_fileSize = info.size;
    m_position = 0;
    return true;
}

FileReadError CFileReader::ReadOnce() {
    fzgl::FsContext* fs = FileSystem();
    if (!IsOpen() || !fs) return FileReadError::Missing;
    // Subtracting avoids an overflow of offset plus size: in a 100-byte file, offset 90 with size
    // 20 is refused because 20 exceeds the 10 left. The first test keeps the subtraction from
    // wrapping.
    if (m_offset > m_fileSize || m_size > m_fileSize - m_offset) return FileReadError::OutOfRange;
    std::uint64_t position = 0;
    const std::int32_t sought =
        fzgl::FsSeekFile(fs, m_handle, static_cast<std::int64_t>(m_offset), fzgl::kFsSeekStart, &position, false);
    if (sought != fzgl::kFsOk) return FromFs(sought, FileReadError::Short);
    m_position = position;
    std::uint64_t count = 0;
    const std::int32_t read = fzgl::FsReadFile(fs, m_handle, m_buffer, m_size, &count, false);
    if (read != fzgl::kFsOk) return FromFs(read, FileReadError::Short);
    if (count != m_size) return FileReadError::Short;
    m_position += count;
    return FileReadError::None;
}

bool CFileReader::Read(void* buffer, std::uint64_t offset, std::uint64_t size) {
    m_buffer = buffer;
    m_offset = offset;
    m_size = size;
    // The ways out of the loop are breaks, not returns, so the matching End call below is reached.
    if (m_notifySound) BeginStreamFileAccess();
    FileReadError error = FileReadError::Busy;
    for (std::uint32_t attempt = 0; attempt < kTransientAttempts; ++attempt) {
        // Asked before each try, the first included; a cancel that arrives during a successful
        // read does not undo it.
        if (CBackReadScheduler::IsCancelled()) {
            error = FileReadError::Cancelled;
            break;
        }
        if (CMain::Instance()->GetQuitFlag()) {
            error = FileReadError::Quit;
            break;
        }
        if (Open()) {
            // The whole file, or the rest of it, when no size is given.
            if (size == 0) m_size = offset <= m_fileSize ? m_fileSize - offset : 0;
            // With no size given, an offset past the end has left m_size at 0 and is refused in
            // here, while an offset exactly at the end reads nothing and succeeds.
            error = ReadOnce();
            if (error == FileReadError::None) break;
            Close();
        } else {
            error = m_lastError;
        }
        if (error != FileReadError::Busy) break;
        SleepMs(1);
    }
    m_lastError = error;
    if (m_notifySound) EndStreamFileAccess();
    return error == FileReadError::None;
}

bool CFileReader::ReadAndClose(void* buffer, std::uint64_t offset, std::uint64_t size) {
    if (!Read(buffer, offset, size)) return false;
    Close();
    return true;
}

// m_lastError is left alone, so the reason for a failed read outlives the close.
void CFileReader::Close() {
    if (IsOpen()) {
        if (fzgl::FsContext* fs = FileSystem()) fzgl::FsCloseFile(fs, &m_handle, false);
    }
    m_handle = kClosed;
    m_position = 0;
    m_fileSize = 0;
}

// Goes by path, so it works while the reader is closed and leaves m_fileSize as it was.
std::uint64_t CFileReader::QueryPathSize() const {
    CFileChecker checker;
    checker.SetPath(m_path);
    return checker.GetSize();
}

// False covers a busy file system as well as a missing file, since path queries are not retried.
bool CFileChecker::Exists() const {
    fzgl::FsInfo info;
    return PathInfo(m_path, &info);
}

// An empty file and a failed query both give 0; Exists can tell them apart.
std::uint64_t CFileChecker::GetSize() const {
    fzgl::FsInfo info;
    return PathInfo(m_path, &info) ? info.size : 0;
}

fzgl::FsDate CFileChecker::GetCreationDate() const {
    fzgl::FsInfo info;
    return PathInfo(m_path, &info) ? info.creation : fzgl::FsDate{};
}

fzgl::FsDate CFileChecker::GetLastWriteDate() const {
    fzgl::FsInfo info;
    return PathInfo(m_path, &info) ? info.lastWrite : fzgl::FsDate{};
}

bool CFileChecker::Delete() const {
    fzgl::FsContext* fs = FileSystem();
    return fs && m_path && fzgl::FsDeleteFile(fs, m_path) == fzgl::kFsOk;
}
