/*
 * Keeps the registered loose-file source and gives two ways to read files by native path through
 * the engine's file system. CDlcReader opens the file if needed and reads once per call, leaving
 * the outcome in m_lastError, while DlcFile holds one handle that ReadAt seeks before reading.
 * Opening fails in both while the system has no file system.
 */
#include "game/main/DlcFiles.h"

#include "engine/core/Fs.h"
#include "engine/core/System.h"
#include "source/system/SysFile.h"

#include <atomic>

namespace {

constexpr std::uint32_t kDlcOpenFlags = fzgl::kFsOpenRead | fzgl::kFsOpenNativePath;
constexpr std::uint32_t kDlcOpenPriority = 2;

std::atomic<const IDlcFileSource*> g_dlcFileSource{nullptr};

fzgl::FsContext* DlcFileSystem() {
    fzgl::CDX11System* system = fzgl::GetSystem();
    return system ? system->m_fileSystem : nullptr;
}

} // namespace

// Release pairs with the acquire in GetDlcFileSource, so a thread that sees the pointer also sees
// the source's earlier set-up.
void SetDlcFileSource(const IDlcFileSource* source) { g_dlcFileSource.store(source, std::memory_order_release); }

const IDlcFileSource* GetDlcFileSource() { return g_dlcFileSource.load(std::memory_order_acquire); }

bool CDlcReader::Open() {
    if (!DlcFileSystem()) {
        m_lastError = FileReadError::Missing;
        return false;
    }
    return OpenWith(kDlcOpenFlags);
}

bool CDlcReader::Read(void* buffer, std::uint64_t offset, std::uint64_t size) {
    m_buffer = buffer;
    m_offset = offset;
    m_size = size;
    if (!Open()) return false;
    // Size 0 asks for the rest of the file: offset 200 of 1000 bytes reads 800, and an offset past
    // the end gives 0 instead of wrapping.
    if (size == 0) m_size = offset <= m_fileSize ? m_fileSize - offset : 0;
    m_lastError = ReadOnce();
    return m_lastError == FileReadError::None;
}

bool DlcFile::Open(const char* path) {
    fzgl::FsContext* fs = DlcFileSystem();
    if (!fs) return false;
    if (IsOpen()) return true;
    SFileSizeRecord record;
    if (PlatformPathStat(path, &record) != kSysFileOk) return false;
    std::uint64_t handle = 0;
    if (fzgl::FsOpenFile(fs, path, kDlcOpenFlags, kDlcOpenPriority, &handle, 0, false) != fzgl::kFsOk) return false;
    m_handle = handle;
    return true;
}

bool DlcFile::ReadAt(void* buffer, std::uint64_t offset, std::uint64_t size, std::uint64_t* count) {
    fzgl::FsContext* fs = DlcFileSystem();
    if (!fs || !IsOpen()) return false;
    std::uint64_t position = 0;
    if (fzgl::FsSeekFile(fs, m_handle, static_cast<std::int64_t>(offset), fzgl::kFsSeekStart, &position, false) !=
        fzgl::kFsOk)
        return false;
    std::uint64_t got = 0;
    const bool ok = fzgl::FsReadFile(fs, m_handle, buffer, size, &got, false) == fzgl::kFsOk;
    if (count) *count = got;
    return ok;
}

void DlcFile::Close() {
    if (!IsOpen()) return;
    if (fzgl::FsContext* fs = DlcFileSystem()) fzgl::FsCloseFile(fs, &m_handle, false);
    // Reset even without a file system, so IsOpen turns false and a second Close does nothing.
    m_handle = ~0ull;
}

std::uint64_t DlcFile::SizeOf(const char* path) {
    SFileSizeRecord record;
    return PlatformPathStat(path, &record) == kSysFileOk ? record.size : 0;
}

bool DlcFile::Exists(const char* path) {
    SFileSizeRecord record;
    return PlatformPathStat(path, &record) == kSysFileOk;
}
