/*
 * Adapts the engine's file system to the stream file interface of the sound library. A stream gets
 * its file by opening a path, by opening a window onto part of another file, or by attaching a
 * handle the caller keeps. Reads then go to the engine file or, in memory mode, to a buffer.
 * Return values are library codes, while engine failures are translated separately for errorOut.
 */
#include "sound/SoundStreamFile.h"

#include "engine/core/Fs.h"
#include "engine/core/System.h"
#include "sound/fzsl/device/FzslResult.h"

#include <cstring>

namespace fzgl {

namespace {

FsContext* SoundStreamFileSystem() {
    CDX11System* system = GetSystem();
    return system ? system->m_fileSystem : nullptr;
}

void SoundStreamSetError(std::uint32_t* errorOut, std::uint32_t value) {
    if (errorOut) *errorOut = value;
}

std::uint32_t SoundStreamModeOf(std::uint32_t storage) {
    if (storage >= 1 && storage <= 3) return fzsl::CFzslStrFile::kFixed;
    if (storage == 4) return fzsl::CFzslStrFile::kOptical;
    return fzsl::CFzslStrFile::kOther;
}

} // namespace

CSoundStreamFile::~CSoundStreamFile() {
    // An engine handle still held here is forgotten, never closed: closing is Close's
    // business, and an attached handle is the caller's.
    m_engineFile = 0;
    m_attached = 0;
}

// Codes without a case of their own, positive ones included, all become 1359, so the engine's
// exact code cannot be recovered from the result.
std::uint32_t CSoundStreamFile::TranslateError(std::int32_t engineCode) {
    switch (engineCode) {
    case 0: return 0;
    case -1: return 160;
    case -5: return 4;
    case -24: return 18;
    case -26: return 2;
    case -34: return 183;
    default: return 1359;
    }
}

// A failed query does not fail the open: the size becomes 0 and the mode kOther. Engine reads
// still work then, since only memory reads are checked against m_size.
void CSoundStreamFile::TakeInfo(std::uint64_t handle) {
    FsInfo info{};
    if (FsGetFileInfo(SoundStreamFileSystem(), handle, &info) == 0) {
        m_size = info.size;
        m_mode = SoundStreamModeOf(info.storage);
    } else {
        m_size = 0;
        m_mode = kOther;
    }
}

std::int32_t CSoundStreamFile::OpenA(const char* path, std::uint32_t* errorOut) {
    return OpenEx(path, 1, 5, 0, errorOut);
}

std::int32_t CSoundStreamFile::OpenEx(const char* path, std::uint32_t openFlags, std::uint32_t secondWord,
                                      std::uint64_t option, std::uint32_t* errorOut) {
    // Cleared first, so a refusal made before the engine is asked leaves 0 here and is told only
    // by the return value.
    SoundStreamSetError(errorOut, 0);
    if (IsOpen()) return fzsl::kFzslFileAlreadyOpen;
    if (!path) return fzsl::kFzslBadArgument;
    FsContext* fs = SoundStreamFileSystem();
    if (!fs) return fzsl::kFzslPlatformFailure;
    std::uint64_t handle = 0;
    const std::int32_t rc = FsOpenFile(fs, path, openFlags, secondWord, &handle, option, false);
    if (rc != 0) {
        SoundStreamSetError(errorOut, TranslateError(rc));
        return fzsl::kFzslOpenFailed;
    }
    m_engineFile = handle;
    TakeInfo(handle);
    return fzsl::kFzslOk;
}

std::int32_t CSoundStreamFile::OpenWindow(std::uint64_t parentHandle, std::uint64_t offset, std::uint64_t size,
                                          std::uint32_t openFlags, std::uint32_t secondWord,
                                          std::uint32_t* errorOut) {
    SoundStreamSetError(errorOut, 0);
    if (IsOpen()) return fzsl::kFzslFileAlreadyOpen;
    FsContext* fs = SoundStreamFileSystem();
    if (!fs) return fzsl::kFzslPlatformFailure;
    std::uint64_t handle = 0;
    const std::int32_t rc = FsOpenSubFile(fs, parentHandle, offset, size, openFlags, secondWord, &handle);
    if (rc != 0) {
        SoundStreamSetError(errorOut, TranslateError(rc));
        return fzsl::kFzslOpenFailed;
    }
    m_engineFile = handle;
    // The storage mode comes from the parent, but this also stores the parent's size, so the
    // window's size must be set afterwards. Otherwise a 4096-byte window on a 1 MB file would
    // report 1 MB.
    TakeInfo(parentHandle);
    m_size = size;
    return fzsl::kFzslOk;
}

std::int32_t CSoundStreamFile::Close(std::uint32_t* errorOut) {
    SoundStreamSetError(errorOut, 0);
    // Only a handle this stream opened is closed; an attached one is just forgotten. Closing a
    // stream that holds nothing also succeeds.
    if (m_engineFile != 0 && !m_attached) {
        if (FsContext* fs = SoundStreamFileSystem()) FsCloseFile(fs, &m_engineFile, false);
    }
    m_engineFile = 0;
    m_attached = 0;
    m_size = 0;
    m_data = nullptr;
    m_mode = kClosed;
    return fzsl::kFzslOk;
}

std::int32_t CSoundStreamFile::Read(void* buffer, std::uint32_t byteCount, std::uint64_t offset,
                                    std::uint32_t* errorOut) {
    SoundStreamSetError(errorOut, 0);
    if (!IsOpen()) return fzsl::kFzslAbsent;
    if (!buffer) return fzsl::kFzslBadArgument;
    if (byteCount == 0) return fzsl::kFzslOk;
    if (m_mode == kMemory) {
        if (!m_data) return fzsl::kFzslAbsent;
        // The first test keeps the subtraction from going below zero. With 100 bytes, a read of 20
        // at offset 90 is refused whole, not cut to the 10 that remain.
        if (offset > m_size || byteCount > m_size - offset) return fzsl::kFzslBadArgument;
        std::memcpy(buffer, m_data + offset, byteCount);
        return fzsl::kFzslOk;
    }
    FsContext* fs = SoundStreamFileSystem();
    if (!fs) return fzsl::kFzslPlatformFailure;
    std::int32_t failure = 0;
    // A file already in a failed state is reported without starting another read.
    if (FsGetFileState(fs, m_engineFile, &failure) == 8 && failure != 0) {
        SoundStreamSetError(errorOut, TranslateError(failure));
        return fzsl::kFzslReadFailed;
    }
    AddUser();
    std::uint64_t count = 0;
    const std::int32_t rc = FsReadFileAt(fs, m_engineFile, offset, buffer, byteCount, &count, false);
    // Dropped before the result is looked at, so the user count balances on success and failure
    // alike.
    RemoveUser();
    if (rc != 0) SoundStreamSetError(errorOut, TranslateError(rc));
    // A short read counts as a failure even when the engine answers 0; errorOut then stays 0.
    return rc == 0 && count == byteCount ? fzsl::kFzslOk : fzsl::kFzslReadFailed;
}

// Folds the engine's priorities into five levels: 1 to 4 all become 1, and 5 falls through to 2,
// which is also the answer without a file.
std::int32_t CSoundStreamFile::GetReadPriority() const {
    FsContext* fs = SoundStreamFileSystem();
    if (!fs || m_engineFile == 0) return 2;
    const std::uint32_t p = FsGetFilePriority(fs, m_engineFile);
    if (p == 0) return 0;
    if (p <= 4) return 1;
    if (p == 6) return 3;
    if (p == 7) return 4;
    return 2;
}

std::int32_t CSoundStreamFile::SetReadPriority(std::int32_t priority) {
    // Each entry reads back as its own index through GetReadPriority, but the reverse can lose
    // detail: engine priority 2 reads as 1, and setting 1 writes 4.
    static const std::uint32_t kEnginePriority[] = {0, 4, 5, 6, 7};
    if (priority < 0 || priority > 4) return fzsl::kFzslBadArgument;
    if (m_engineFile == 0) return fzsl::kFzslBadHandle;
    FsContext* fs = SoundStreamFileSystem();
    if (!fs) return fzsl::kFzslPlatformFailure;
    const std::int32_t rc = FsSetFilePriority(fs, m_engineFile, kEnginePriority[priority]);
    if (rc == 0) return fzsl::kFzslOk;
    return rc == -1 ? fzsl::kFzslBadArgument : fzsl::kFzslBadHandle;
}

std::int32_t CSoundStreamFile::AttachEngineFile(std::uint64_t handle) {
    if (m_engineFile != 0 || handle == 0) return fzsl::kFzslBadArgument;
    if (!SoundStreamFileSystem()) return fzsl::kFzslOk;
    m_engineFile = handle;
    TakeInfo(handle);
    // Marks the handle as the caller's, which keeps Close from closing it and lets
    // DetachEngineFile return it.
    m_attached = 1;
    return fzsl::kFzslOk;
}

std::uint64_t CSoundStreamFile::DetachEngineFile() {
    // A file the stream opened itself is not given out this way; the answer is 0 and the stream
    // stays as it was.
    if (!m_attached) return 0;
    const std::uint64_t handle = m_engineFile;
    m_engineFile = 0;
    m_attached = 0;
    m_size = 0;
    m_mode = kClosed;
    return handle;
}

} // namespace fzgl
