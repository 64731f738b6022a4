/*
 * Reads, skips and seeks in one file through the engine file system. Open and OpenAt set m_handle,
 * the other methods work on it, and Close puts it back to 0, the value that means nothing is open.
 * The file system context is looked up afresh from the system object rather than stored, so
 * without a system or an open handle the reads, skips, seeks and size query answer 0.
 */
#include "engine/core/SimpleFileInputStream.h"

#include "engine/core/Fs.h"
#include "engine/core/System.h"

namespace fzgl {

namespace {

FsContext* FileSystem() {
    CDX11System* system = GetSystem();
    return system ? system->m_fileSystem : nullptr;
}

} // namespace

bool CSimpleFileInputStream::Open(const char* path, std::uint32_t openFlags, std::uint32_t priority,
                                  std::uint64_t reserved) {
    // The earlier file goes first, so a failed Open leaves the stream closed rather than on its
    // old file.
    Close();
    FsContext* fs = FileSystem();
    if (!fs) return false;
    std::uint64_t h = 0;
    if (FsOpenFile(fs, path, openFlags | kFsOpenRead, priority, &h, reserved, false) != kFsOk) return false;
    m_handle = h;
    return true;
}

bool CSimpleFileInputStream::OpenAt(std::uint64_t source, std::uint64_t offset, std::uint64_t size,
                                    std::uint32_t openFlags, std::uint32_t priority) {
    Close();
    FsContext* fs = FileSystem();
    if (!fs) return false;
    std::uint64_t h = 0;
    if (FsOpenSubFile(fs, source, offset, size, openFlags | kFsOpenRead, priority, &h) != kFsOk) return false;
    m_handle = h;
    return true;
}

void CSimpleFileInputStream::Close() {
    if (m_handle == 0) return;
    if (FsContext* fs = FileSystem()) FsCloseFile(fs, &m_handle, false);
    // Cleared even when the system object is already gone, so a later Close, such as the
    // destructor's, returns at once.
    m_handle = 0;
}

std::uint64_t CSimpleFileInputStream::Skip(std::uint64_t count) {
    FsContext* fs = FileSystem();
    if (!fs || m_handle == 0) return 0;
    const std::uint64_t before = FsGetFilePosition(fs, m_handle);
    std::uint64_t after = before;
    // The seek offset is signed: counts above INT64_MAX are clamped, since a plain cast would turn
    // them negative.
    const std::int64_t offset = count > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(count);
    if (FsSeekFile(fs, m_handle, offset, kFsSeekCurrent, &after, false) != kFsOk) return 0;
    // Taken from the two positions, not from count: moving from 90 to 100 answers 10 whatever was
    // asked for.
    return after - before;
}

std::uint32_t CSimpleFileInputStream::ReadByte(std::uint8_t* destination) {
    return Read(destination, 0, 1) == 1 ? 1u : 0u;
}

std::uint64_t CSimpleFileInputStream::Read(void* destination, std::uint64_t offset, std::uint64_t size) {
    FsContext* fs = FileSystem();
    if (!fs || m_handle == 0) return 0;
    std::uint64_t n = 0;
    if (FsReadFile(fs, m_handle, static_cast<std::uint8_t*>(destination) + offset, size, &n, false) != kFsOk) return 0;
    return n;
}

std::uint64_t CSimpleFileInputStream::SeekTo(std::uint64_t position) {
    FsContext* fs = FileSystem();
    if (!fs || m_handle == 0) return 0;
    if (FsGetFilePosition(fs, m_handle) == position) return position;
    std::uint64_t at = 0;
    const std::int64_t offset =
        position > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(position);
    if (FsSeekFile(fs, m_handle, offset, kFsSeekStart, &at, false) != kFsOk) return 0;
    return at;
}

std::uint64_t CSimpleFileInputStream::GetSize() {
    FsContext* fs = FileSystem();
    return fs && m_handle ? FsGetFileSize(fs, m_handle) : 0;
}

} // namespace fzgl
