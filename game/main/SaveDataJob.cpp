#include "game/main/SaveDataJob.h"

#include "game/main/Lzp2.h"
#include "game/main/SaveScramble.h"
#include "source/system/LogFile.h"
#include "source/system/SaveDataIo.h"
#include "source/system/SystemHeap.h"

#include <cstring>
#include <zlib.h>

namespace {

std::atomic<const SaveImageHooks*> g_saveImageHooks{nullptr};

bool IsSaveWriteKind(std::uint32_t kind) { return kind == CSaveDataJob::kWrite || kind == CSaveDataJob::kWriteRequest; }

bool UnpackScrambledSave(const std::uint8_t* file, std::size_t fileBytes, std::uint8_t* image, std::uint32_t imageSize) {
    // A shorter file would leave the image's tail as whatever the buffer held before.
    if (imageSize < 2 || fileBytes < imageSize) return false;
    std::memcpy(image, file, imageSize);
    return SaveScrambleBytes(image, imageSize, true) == image[imageSize - 1];
}

std::uint32_t SaveImageCrc(const std::uint8_t* image, std::uint32_t size) {
    return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), image, size));
}

// The form saves had before the check: the LZP2 block's stored length (its header's
// compressed-size field + 16) zero-filled to the next whole 102,400-byte block.
bool IsUncheckedSaveLayout(const std::uint8_t* file, std::size_t fileBytes) {
    if (fileBytes < kLzp2HeaderSize) return false;
    const std::uint64_t field = static_cast<std::uint64_t>(file[12]) | static_cast<std::uint64_t>(file[13]) << 8 |
                                static_cast<std::uint64_t>(file[14]) << 16 | static_cast<std::uint64_t>(file[15]) << 24;
    const std::uint64_t stored = field + kLzp2HeaderSize;
    const std::uint64_t rounded = (stored + kSaveFileBlock - 1) / kSaveFileBlock * kSaveFileBlock;
    if (stored > fileBytes || rounded != fileBytes) return false;
    for (std::size_t i = static_cast<std::size_t>(stored); i < fileBytes; ++i)
        if (file[i] != 0) return false;
    return true;
}

} // namespace

void SetSaveImageHooks(const SaveImageHooks* hooks) { g_saveImageHooks.store(hooks); }

std::uint32_t PackSaveImage(const std::uint8_t* image, std::uint32_t imageSize, std::uint8_t* file,
                            std::uint32_t capacity) {
    std::memset(file, 0, capacity);
    const std::uint32_t stored = Lzp2Encode(image, imageSize, file, capacity);
    if (stored == 0) return 0;
    const std::uint64_t rounded =
        (static_cast<std::uint64_t>(stored) + kSaveCheckBytes + kSaveFileBlock - 1) / kSaveFileBlock * kSaveFileBlock;
    // The zero tail must lie inside the buffer that was zeroed.
    if (rounded > capacity) return 0;
    std::uint8_t* check = file + rounded - kSaveCheckBytes;
    std::memcpy(check, kSaveCheckMarker, sizeof kSaveCheckMarker);
    const std::uint32_t crc = SaveImageCrc(image, imageSize);
    for (int i = 0; i < 4; ++i) check[4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return static_cast<std::uint32_t>(rounded);
}

bool UnpackSaveFile(const std::uint8_t* file, std::size_t fileBytes, std::uint8_t* image, std::uint32_t imageSize,
                    bool* checkFailed) {
    if (checkFailed) *checkFailed = false;
    const bool marked = fileBytes >= kSaveCheckBytes &&
                        std::memcmp(file + fileBytes - kSaveCheckBytes, kSaveCheckMarker, sizeof kSaveCheckMarker) == 0;
    // Only packed saves carry the check: a marked file without the block's magic is a
    // packed one whose first bytes are damaged, not the scrambled form.
    if (!Lzp2IsCompressed(file, fileBytes)) {
        if (!marked) return UnpackScrambledSave(file, fileBytes, image, imageSize);
        if (checkFailed) *checkFailed = true;
        return false;
    }
    if (fileBytes < kLzp2HeaderSize) return false;
    const std::uint32_t decodedSize = static_cast<std::uint32_t>(file[8]) | static_cast<std::uint32_t>(file[9]) << 8 |
                                      static_cast<std::uint32_t>(file[10]) << 16 |
                                      static_cast<std::uint32_t>(file[11]) << 24;
    // Checked before decoding: the image buffer holds exactly one image.
    if (decodedSize != imageSize) return false;
    if (Lzp2DecodeChecked(file, fileBytes, image, imageSize) != imageSize) return false;
    // The check sits at the file's end, where a damaged header cannot move it. A file
    // without the marker may only be one written before there was a check: its stream,
    // then zeros, to the end of the stream's last block. Any other file without it is
    // a cut or lengthened save whose stream happens to decode, not the player's game.
    if (!marked) {
        if (IsUncheckedSaveLayout(file, fileBytes)) return true;
        if (checkFailed) *checkFailed = true;
        return false;
    }
    const std::uint8_t* check = file + fileBytes - kSaveCheckBytes;
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= static_cast<std::uint32_t>(check[4 + i]) << (8 * i);
    if (stored == SaveImageCrc(image, imageSize)) return true;
    if (checkFailed) *checkFailed = true;
    return false;
}

void CSaveDataJob::Create() {
    if (s_job) return;
    CSaveDataJob* job = new CSaveDataJob;
    if (!job) return;
    job->m_image = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, job->m_imageSize));
    job->m_file = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, kSaveFileBufferBytes));
    if (!job->m_image || !job->m_file) {
        SystemHeapFree(job->m_image);
        SystemHeapFree(job->m_file);
        delete job;
        return;
    }
    s_job = job;
}

void CSaveDataJob::Destroy() {
    CSaveDataJob* job = s_job;
    if (!job) return;
    s_job = nullptr;
    SystemHeapFree(job->m_file);
    SystemHeapFree(job->m_image);
    delete job;
}

void CSaveDataJob::Start(std::uint32_t kind) {
    CSaveDataJob* job = s_job;
    if (!job || (kind != kWrite && kind != kWriteRequest && kind != kRead && kind != kExists)) return;
    std::lock_guard<std::mutex> guard(job->m_lock);
    if (job->m_busy.load()) return;
    job->m_succeeded.store(0);
    job->m_corrupt.store(0);
    job->m_unreadable.store(0);
    job->m_exists.store(0);
    job->m_busy.store(1);
    job->m_kind = kind;

    std::uint64_t bytes = kSaveFileBufferBytes; // a read may fill the whole buffer
    if (IsSaveWriteKind(kind)) {
        const SaveImageHooks* hooks = g_saveImageHooks.load();
        const bool made = hooks && hooks->write && hooks->write(job->m_image, job->m_imageSize);
        // Without an image the worker gets nothing to write and reports the failure.
        job->m_packedSize = made ? PackSaveImage(job->m_image, job->m_imageSize, job->m_file, kSaveFileBufferBytes) : 0;
        bytes = job->m_packedSize;
    }
    const SaveDataRequest request{kind, 0, job->m_file, bytes, ""};
    if (!SubmitSaveDataRequest(&request)) {
        // Nothing will ever answer it: finish it now as a failure, and take the
        // refusal's own completion so no later job reads it as its answer.
        (void)IsSaveDataRequestDone();
        job->m_busy.store(0);
    }
}

bool CSaveDataJob::Poll() {
    if (!m_busy.load()) return false;
    if (!IsSaveDataRequestDone()) return true;
    const std::uint32_t error = GetSaveDataRequestError();
    if (error == 0) {
        m_succeeded.store(1);
        m_exists.store(1);
        if (m_kind != kExists) m_loaded.store(1);
        if (m_kind == kRead) FinishRead(GetSaveDataIoState()->size);
        if (IsSaveWriteKind(m_kind)) LogPrintf(GetLog(), "Save Data : written (%u bytes)\n", static_cast<unsigned>(m_packedSize));
        else if (m_kind == kRead && m_succeeded.load()) LogPrintf(GetLog(), "Save Data : read\n");
    } else if (error == 2) {
        if (m_kind == kRead) m_loaded.store(0);
        m_exists.store(0);
    } else if (error == 5) {
        // Not damage: the file stays as it is and nothing is loaded.
        m_loaded.store(0);
        m_unreadable.store(1);
    } else if (m_kind == kRead && GetSaveDataIoState()->size > kSaveFileBufferBytes) {
        // Larger than any save this job writes: the worker read nothing of it, and it is
        // damaged rather than missing, so no one overwrites it as if it were not there.
        m_loaded.store(0);
        m_corrupt.store(1);
    }
    m_busy.store(0);
    return false;
}

void CSaveDataJob::FinishRead(std::uint64_t fileBytes) {
    const std::size_t bytes = fileBytes < kSaveFileBufferBytes ? static_cast<std::size_t>(fileBytes) : kSaveFileBufferBytes;
    const SaveImageHooks* hooks = g_saveImageHooks.load();
    bool checkFailed = false;
    const bool unpacked = UnpackSaveFile(m_file, bytes, m_image, m_imageSize, &checkFailed);
    if (checkFailed) LogPrintf(GetLog(), "Save Data Check Failed\n");
    const bool good = unpacked && hooks && hooks->read && hooks->read(m_image, m_imageSize, 0);
    if (good) return;
    m_succeeded.store(0);
    m_loaded.store(0);
    m_corrupt.store(1);
    m_exists.store(0);
}

bool CSaveDataJob::IsBusy() {
    CSaveDataJob* job = s_job;
    if (!job) return false;
    std::lock_guard<std::mutex> guard(job->m_lock);
    return job->Poll();
}

bool CSaveDataJob::Succeeded() { return s_job && s_job->m_succeeded.load(); }
bool CSaveDataJob::IsLoaded() { return s_job && s_job->m_loaded.load(); }
bool CSaveDataJob::IsCorrupt() { return s_job && s_job->m_corrupt.load(); }
bool CSaveDataJob::IsUnreadable() { return s_job && s_job->m_unreadable.load(); }
bool CSaveDataJob::Exists() { return s_job && s_job->m_exists.load(); }
bool CSaveDataJob::IsDataMismatch() { return s_job && s_job->m_dataMismatch.load(); }
void CSaveDataJob::SetDataMismatch(bool on) {
    if (s_job) s_job->m_dataMismatch.store(on ? 1 : 0);
}
bool CSaveDataJob::IsSavingEnabled() { return s_job && !s_job->m_dataMismatch.load() && s_job->m_savingEnabled.load(); }
void CSaveDataJob::SetSavingEnabled(bool on) {
    if (s_job) s_job->m_savingEnabled.store(on ? 1 : 0);
}
bool CSaveDataJob::GetFileFlag() { return s_job && s_job->m_fileFlag.load(); }
void CSaveDataJob::SetFileFlag(bool on) {
    if (s_job) s_job->m_fileFlag.store(on ? 1 : 0);
}
std::uint32_t CSaveDataJob::GetPackedSize() { return s_job ? s_job->m_packedSize : 0; }
const std::uint8_t* CSaveDataJob::GetFileBuffer() { return s_job ? s_job->m_file : nullptr; }
