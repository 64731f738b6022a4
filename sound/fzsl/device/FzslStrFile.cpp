/*
 * Gives streams offset-based reads over either a disk file or a caller's memory block. m_mode
 * records which of the two is open and doubles as the open flag, so each open refuses to replace a
 * file that is still open. The user count is kept apart from that state and only decides when the
 * OnOpened and OnClosed hooks run.
 */
#include "sound/fzsl/device/FzslStrFile.h"

#include "platform/Drive.h"
#include "platform/PathText.h"
#include "sound/fzsl/device/FzslResult.h"

#include <cstring>

namespace fzsl {

namespace {

void StrFileSetError(std::uint32_t* errorOut, std::uint32_t value) {
    if (errorOut) *errorOut = value;
}

// Windows paths hold 260 units; a longer one is refused like a failed open.
constexpr std::size_t kStrFilePathUnits = 260;

} // namespace

// A virtual call made here would reach only this class's version, so a descendant has to release
// its own resources in its own destructor.
CFzslStrFile::~CFzslStrFile() {
    if (m_handle != plat::kNoFile) plat::CloseFile(m_handle);
    m_handle = plat::kNoFile;
    m_size = 0;
    m_data = nullptr;
    m_mode = kClosed;
}

// Keeps the pointer without copying, so the block must outlive the open file. A size of 0 is
// accepted, and then only zero-byte reads succeed.
std::int32_t CFzslStrFile::OpenMemory(const std::uint8_t* data, std::uint32_t size, std::uint32_t* errorOut) {
    StrFileSetError(errorOut, 0);
    if (IsOpen()) return kFzslFileAlreadyOpen;
    if (!data) return kFzslBadArgument;
    m_size = size;
    m_data = data;
    m_mode = kMemory;
    return kFzslOk;
}

std::int32_t CFzslStrFile::OpenA(const char* path, std::uint32_t* errorOut) {
    StrFileSetError(errorOut, 0);
    if (IsOpen()) return kFzslFileAlreadyOpen;
    if (!path) return kFzslBadArgument;
    char16_t wide[kStrFilePathUnits];
    if (plat::Utf8ToUtf16(path, -1, wide, kStrFilePathUnits) < 0) {
        StrFileSetError(errorOut, plat::kErrPathTooLong);
        return kFzslOpenFailed;
    }
    // OpenW is virtual, so a descendant that overrides only OpenW also receives narrow paths.
    return OpenW(wide, errorOut);
}

std::int32_t CFzslStrFile::OpenW(const char16_t* path, std::uint32_t* errorOut) {
    StrFileSetError(errorOut, 0);
    if (IsOpen()) return kFzslFileAlreadyOpen;
    if (!path) return kFzslBadArgument;
    plat::FileHandle handle = plat::kNoFile;
    const std::uint32_t openError =
        plat::OpenFile(path, plat::kAccessRead, plat::kShareRead, plat::Disposition::OpenExisting, &handle);
    StrFileSetError(errorOut, openError);
    if (openError != 0) return kFzslOpenFailed;
    std::uint64_t size = 0;
    // The handle stays local until the size is known, so a failure here leaves the object closed
    // with no handle to release.
    if (const std::uint32_t sizeError = plat::GetFileSize(handle, &size); sizeError != 0) {
        StrFileSetError(errorOut, sizeError);
        plat::CloseFile(handle);
        return kFzslOpenFailed;
    }
    m_handle = handle;
    m_size = size;
    // Stays in force when the drive can't be determined; a failed path or drive lookup does not
    // fail the open.
    m_mode = kOther;

    char16_t full[kStrFilePathUnits];
    const std::size_t length = plat::GetFullPath(path, full, kStrFilePathUnits);
    // The length is tested first because a path that did not fit leaves nothing usable in the
    // array. "D:\a.str" yields the root "D:\", while a path starting with a backslash, such as a
    // network share, keeps kOther.
    if (length >= 3 && length < kStrFilePathUnits && full[0] != u'\\' && full[1] == u':' && full[2] == u'\\') {
        const char16_t root[4] = {full[0], u':', u'\\', 0};
        const plat::DriveType type = plat::GetDriveType(root);
        if (type == plat::DriveType::Fixed) m_mode = kFixed;
        if (type == plat::DriveType::CdRom) m_mode = kOptical;
    }
    return kFzslOk;
}

std::int32_t CFzslStrFile::Close(std::uint32_t* errorOut) {
    StrFileSetError(errorOut, 0);
    if (m_handle != plat::kNoFile) {
        plat::CloseFile(m_handle);
        m_handle = plat::kNoFile;
    }
    m_size = 0;
    m_data = nullptr;
    m_mode = kClosed;
    return kFzslOk;
}

const std::uint8_t* CFzslStrFile::GetMemoryPointer(std::uint64_t offset) const {
    // An offset equal to the size passes and yields the one-past-the-end address, which may not be
    // read.
    if (!m_data || offset > m_size) return nullptr;
    return m_data + offset;
}

std::int32_t CFzslStrFile::Read(void* buffer, std::uint32_t byteCount, std::uint64_t offset, std::uint32_t* errorOut) {
    StrFileSetError(errorOut, 0);
    if (!IsOpen()) return kFzslAbsent;
    if (!buffer) return kFzslBadArgument;
    // Comes before the range checks, so reading nothing succeeds at any offset.
    if (byteCount == 0) return kFzslOk;
    if (IsMemory()) {
        if (!m_data) return kFzslAbsent;
        // Written so that no sum can wrap past the block's end.
        if (offset > m_size || byteCount > m_size - offset) return kFzslBadArgument;
        std::memcpy(buffer, GetMemoryPointer(offset), byteCount);
        return kFzslOk;
    }
    std::uint32_t done = 0;
    const std::uint32_t readError = plat::ReadFileAt(m_handle, offset, buffer, byteCount, &done);
    if (readError != 0) {
        StrFileSetError(errorOut, readError);
        return kFzslReadFailed;
    }
    // A short read counts as a failure, yet errorOut stays 0; that tells it apart from a platform
    // error.
    return done == byteCount ? kFzslOk : kFzslReadFailed;
}

std::int32_t CFzslStrFile::SetReadPriority(std::int32_t) { return kFzslNotSupported; }
std::int32_t CFzslStrFile::WaitAsync() { return kFzslNotSupported; }

std::int32_t CFzslStrFile::AddUser() {
    const std::uint32_t now = m_users.fetch_add(1, std::memory_order_acq_rel) + 1;
    // The count is already raised when OnOpened runs and stays raised whatever it answers, so even
    // a failed first add needs its RemoveUser.
    if (now == 1) return OnOpened();
    return static_cast<std::int32_t>(now);
}

void CFzslStrFile::RemoveUser() {
    std::uint32_t old = m_users.load(std::memory_order_acquire);
    do {
        // A failed exchange reloads old, so this test runs again on each retry. If two threads
        // release the last user together, one sees 1 and calls OnClosed, and the other rereads 0
        // and leaves.
        if (old == 0) return;
    } while (!m_users.compare_exchange_weak(old, old - 1, std::memory_order_acq_rel));
    if (old == 1) OnClosed();
}

} // namespace fzsl
