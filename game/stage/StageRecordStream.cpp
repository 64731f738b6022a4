/*
 * Opens a counted record stream over an archive entry read into a system-heap block, or over
 * memory the caller lends. Both ways meet in Attach, which checks the size and takes the record
 * count from the header. m_fileId tells Close whether the block is this object's to free.
 */
#include "game/stage/StageRecordStream.h"

#include "game/main/DataArchive.h"
#include "source/system/SystemHeap.h"

bool CStageRecordStream::Open(std::uint32_t fileId) {
    Close();
    if (fileId >= kNoFile) return false;
    const std::uint32_t size = GetArchiveFileSize(static_cast<std::int32_t>(fileId));
    if (size == 0) return false;
    void* block = SystemHeapAllocAligned(16, size);
    if (block == nullptr) return false;
    if (ReadArchiveFile(static_cast<std::int32_t>(fileId), block, 0, size, nullptr) == nullptr) {
        SystemHeapFree(block);
        return false;
    }
    // Set before Attach, because Attach closes on failure and Close frees the block by this id.
    m_fileId = fileId;
    if (!Attach(block, size)) {
        Close();
        return false;
    }
    return true;
}

bool CStageRecordStream::OpenMemory(const void* data, std::uint32_t size) {
    Close();
    return Attach(data, size);
}

bool CStageRecordStream::Attach(const void* data, std::uint32_t size) {
    m_data = static_cast<const std::uint8_t*>(data);
    m_size = size;
    if (data == nullptr || size < kHeaderBytes || !m_stream.Attach(data, 0, size)) {
        Close();
        return false;
    }
    std::uint8_t header[kHeaderBytes];
    (void)m_stream.Read(header, 0, kHeaderBytes);
    m_count = header[8] | header[9] << 8 | header[10] << 16 | static_cast<std::uint32_t>(header[11]) << 24;
    return true;
}

void CStageRecordStream::Close() {
    m_stream.Close();
    // Borrowed data has kNoFile here and is left alone.
    if (m_fileId < kNoFile && m_data != nullptr) SystemHeapFree(const_cast<std::uint8_t*>(m_data));
    m_fileId = kNoFile;
    m_size = 0;
    m_data = nullptr;
    m_count = 0;
}
