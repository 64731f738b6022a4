#pragma once
// The stage loaders' counted record stream: 8 header bytes skipped unread, the record
// count (u32, little-endian), 4 bytes skipped, then the records back to back, each read
// by its own reader, which leaves the stream at the next record.
#include "engine/core/ByteArrayInputStream.h"

#include <cstdint>

class CStageRecordStream {
public:
    // One past the archive's last entry: the data did not come from the archive.
    static constexpr std::uint32_t kNoFile = 7509;
    static constexpr std::uint32_t kHeaderBytes = 16;

    CStageRecordStream() = default;
    ~CStageRecordStream() { Close(); }
    CStageRecordStream(const CStageRecordStream&) = delete;
    CStageRecordStream& operator=(const CStageRecordStream&) = delete;

    // Reads the whole archive entry (kept until Close); false above 7508 or unreadable.
    bool Open(std::uint32_t fileId);
    // The data stays the caller's.
    bool OpenMemory(const void* data, std::uint32_t size);
    // False on no data, size 0 or a header shorter than its 16 bytes.
    bool Attach(const void* data, std::uint32_t size);
    void Close();

    std::uint32_t GetCount() const { return m_count; }
    fzgl::CByteArrayInputStream* GetStream() { return &m_stream; }

private:
    std::uint32_t m_fileId = kNoFile;
    std::uint32_t m_size = 0;
    std::uint32_t m_count = 0;
    const std::uint8_t* m_data = nullptr;
    fzgl::CByteArrayInputStream m_stream;
};

// The archive entry of a stage's file: base + s for stages 0..149, stage 0's otherwise.
inline std::int32_t GetStageFileId(std::int32_t stageId, std::int32_t base) {
    return base + (stageId >= 0 && stageId < 150 ? stageId : 0);
}
