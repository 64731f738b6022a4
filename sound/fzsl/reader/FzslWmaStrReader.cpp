/*
 * Streams WMA packets that stay compressed until the mixer decodes them, so each buffer goes out
 * with a count of the bytes its packets will decode to. Those counts come from the "dpds" table,
 * which holds running totals and also serves to turn a frame number into a packet. The table is
 * used in place when the file is in memory; otherwise it occupies the front of the decode memory
 * and the ring gets what is left. Open loads the table, Seek picks the packet and starts the ring,
 * and the submit methods follow.
 */
#include "sound/fzsl/reader/FzslWmaStrReader.h"

#include "sound/fzsl/device/FzslStrFile.h"
#include "sound/fzsl/reader/FzslRiff.h"

#include <vector>

namespace fzsl {

namespace {

using plat::snd::kFail;

} // namespace

CFzslWmaStrReader::~CFzslWmaStrReader() { Close(); }

// An extensible format keeps the real tag in the first two bytes of its sub-format GUID, at offset
// 24. The caller must pass a full 40-byte buffer.
std::uint16_t CFzslWmaStrReader::EffectiveTag(const std::uint8_t* fmt40) {
    const std::uint16_t tag = RiffU16(fmt40);
    return tag == plat::snd::kFormatExtensible ? RiffU16(fmt40 + 24) : tag;
}

// Running total of decoded bytes up to and including packet k. It needs a loaded table and k below
// m_packetCount, and checks neither.
std::uint32_t CFzslWmaStrReader::Entry(std::uint32_t k) const { return RiffU32(m_packetTable + 4ull * k); }

std::int32_t CFzslWmaStrReader::Close() {
    ResetRing();
    // The table pointers are borrowed from the file's memory, the decode memory or this object, so
    // they are dropped here and not freed.
    m_packetTable = nullptr;
    m_lastTable = nullptr;
    m_lastTableCount = 0;
    ReleaseFile();
    m_durationSeconds = 0.0f;
    return 0;
}

std::int32_t CFzslWmaStrReader::Open(CFzslStrFile* file, std::uint64_t offset) {
    Close();
    if (!TakeFile(file)) return kFail;
    return ParseHeader(offset);
}

// Checks that format, packet table and data fit together before anything is played, and loads the
// table where there is room for it.
std::int32_t CFzslWmaStrReader::ParseHeader(std::uint64_t offset) {
    std::uint8_t head[12];
    if (!ReadFileBytes(head, 12, offset)) return kFail;
    if (!IsRiffForm(head, "XWMA")) return kReaderWrongContainer;
    const std::uint64_t scanEnd = static_cast<std::uint64_t>(RiffU32(head + 4)) + 8;

    std::uint8_t fmt[40] = {};
    bool haveFmt = false, haveTable = false, haveData = false;
    std::uint32_t tableSize = 0, dataSize = 0;
    std::uint64_t tableAt = 0, dataAt = 0;
    const bool scanned = ScanRiffChunks(offset, scanEnd, [&](const std::uint8_t* chunk, std::uint32_t size,
                                                             std::uint64_t contentAt) {
        if (RiffTag(chunk, "fmt ")) {
            if (haveFmt || size > 40 || !ReadFileBytes(fmt, size, contentAt)) return -1;
            haveFmt = true;
        } else if (RiffTag(chunk, "dpds")) {
            // At least one whole entry is required, which also keeps the later read of the last 4
            // bytes inside the table.
            if (haveTable || size < 4 || size % 4 != 0) return -1;
            tableSize = size;
            tableAt = contentAt;
            haveTable = true;
        } else if (RiffTag(chunk, "data")) {
            dataSize = size;
            dataAt = contentAt;
            haveData = true;
            return 1;
        }
        return 0;
    });
    if (!scanned) return kFail;
    if (!haveFmt || !haveTable || !haveData) return kFail;
    m_format = ParseRiffFormat(fmt);
    const std::uint16_t tag = EffectiveTag(fmt);
    m_packetCount = tableSize / 4;
    if (m_format.channels < 1 || m_format.channels > 6 || (tag != kTagWma2 && tag != kTagWmaPro) ||
        m_format.samplesPerSec < 1000 || m_format.samplesPerSec > 200000)
        return kReaderUnsupported;
    // A zero packet or frame size would divide by zero or never advance.
    if (m_format.blockAlign == 0 || GetBlockAlign() == 0) return kReaderUnsupported;
    // One table entry belongs to each packet, so 3 entries with 2048-byte packets need exactly
    // 6144 bytes of data.
    if (static_cast<std::uint64_t>(m_format.blockAlign) * m_packetCount != dataSize) return kReaderUnsupported;
    const std::uint64_t fileSize = m_file->GetSize();
    // Written as a subtraction after the first comparison, so the sum of position and size cannot
    // overflow.
    if (tableAt > fileSize || tableSize > fileSize - tableAt) return kFail;
    if (dataAt > fileSize || dataSize > fileSize - dataAt) return kFail;

    if (IsFileInMemory()) {
        m_packetTable = m_file->GetMemoryPointer(tableAt);
        if (!m_packetTable) return kFail;
    } else if (m_decodeMemory) {
        // The table must leave at least one byte over, as the ring shares this memory. Seek later
        // checks that enough whole packets fit.
        if (m_decodeMemorySize <= tableSize) return kFail;
        if (!ReadFileBytes(m_decodeMemory, tableSize, tableAt)) return kFail;
        m_packetTable = m_decodeMemory;
    }
    std::uint32_t last = 0;
    if (m_packetTable) {
        // Cumulative counts: a step back would make a packet of negative length.
        std::uint32_t previous = 0;
        for (std::uint32_t k = 0; k < m_packetCount; ++k) {
            const std::uint32_t entry = Entry(k);
            // Equal neighbours are allowed: such a packet adds no frames of its own.
            if (entry < previous) {
                m_packetTable = nullptr;
                return kReaderUnsupported;
            }
            previous = entry;
        }
        last = previous;
    } else {
        // Without decode memory only the final total is read. That is enough for length and
        // duration, but Seek and the submit methods fail without a table.
        std::uint8_t lastBytes[4];
        if (!ReadFileBytes(lastBytes, 4, tableAt + tableSize - 4)) return kFail;
        last = RiffU32(lastBytes);
    }
    m_dataBytes = dataSize;
    m_dataPos = 0;
    m_nextPacket = 0;
    // The last total is in decoded bytes: 8192 with a 4-byte PCM frame makes 2048 frames.
    m_totalFrames = last / GetBlockAlign();
    m_dataOffset = dataAt;
    m_durationSeconds = static_cast<float>(m_totalFrames) / static_cast<float>(m_format.samplesPerSec);
    return 0;
}

std::int32_t CFzslWmaStrReader::ReadData(std::uint8_t* dest, std::uint32_t* bytes) {
    return ReadDataRange(DataRange(), dest, bytes);
}

// Finds the packet holding the frame by walking the running totals. The position can only land on
// a packet start, so SubmitNext has to skip the frames before the wanted one.
std::int32_t CFzslWmaStrReader::SeekFrame(std::uint32_t frame, std::uint32_t* outFrame) {
    if (!m_file || !m_file->IsOpen() || frame >= m_totalFrames || !m_packetTable) return kFail;
    // With totals 0, 4096, 8192 and 4-byte frames, frame 1024 becomes byte 4096. Entries 0 and 1
    // are not above it, so packet 2 is chosen. Frame 0 first gives packet 1, and the step back
    // below then returns to packet 0, which yields nothing itself.
    const std::uint64_t target = static_cast<std::uint64_t>(frame) * GetBlockAlign();
    std::uint32_t k = 0;
    while (k < m_packetCount && Entry(k) <= target) ++k;
    if (k == m_packetCount) return kFail;
    // Packets just before that yield nothing of their own still carry bits the
    // decoder needs for this one (a stream's first packets do): they go first, and
    // as they add no frames every position stays as it was.
    while (k > 0 && Entry(k - 1) == (k >= 2 ? Entry(k - 2) : 0u)) --k;
    m_nextPacket = k;
    m_dataPos = m_format.blockAlign * k;
    if (outFrame) *outFrame = frame;
    return 0;
}

// The loop start is ignored, as this reader has no loop handling. The start frame is kept exactly,
// although the data position moves to the start of a packet.
std::int32_t CFzslWmaStrReader::Seek(std::uint32_t startFrame, std::uint32_t) {
    if (!m_file || !m_packetTable) return kFail;
    ResetRing();
    m_requestedStart = startFrame;
    if (const std::int32_t r = SeekFrame(startFrame, &startFrame); r != 0) return r;
    m_startFrame = startFrame;
    m_currentFrame = startFrame;
    if (IsFileInMemory()) return 0;
    if (!m_decodeMemory) return kFail;
    const std::uint64_t tableBytes = 4ull * m_packetCount;
    if (tableBytes >= m_decodeMemorySize) return kFail;
    const std::uint32_t packet = m_format.blockAlign;
    // The ring begins right behind the table and holds whole packets. With 65536 bytes, 100
    // packets and 2048 bytes each, the table takes 400, 65136 remain and 63488 of them are used.
    std::uint32_t ringSize = m_decodeMemorySize - static_cast<std::uint32_t>(tableBytes);
    ringSize -= ringSize % packet;
    if (ringSize / packet < kMinRingPackets) return kFail;
    const std::uint32_t remaining = m_dataBytes - m_dataPos;
    std::uint32_t mode = kContinuous;
    // The rest is a multiple of the packet size too, since data size and position both are, so a
    // shortened ring still holds whole packets.
    if (ringSize >= remaining) {
        ringSize = remaining;
        mode = kWholeRest;
    }
    return StartRing(m_decodeMemory + tableBytes, ringSize, mode);
}

CFzslStrReaderBase::Produce CFzslWmaStrReader::ProduceChunk(std::uint8_t* dest, std::uint32_t n, std::uint32_t* produced) {
    return ProduceFromRange(DataRange(), dest, n, produced);
}

// Submits exactly one packet. Its length is the difference of two running totals, and the part
// before the current frame is trimmed through the play range. A result of 1 means that nothing was
// submitted: either no packet is left or the ring could not supply one.
std::int32_t CFzslWmaStrReader::SubmitNext(CFzslStreamVoiceCore* core, std::uint8_t* buffer, std::uint32_t bufferBytes,
                                           SStreamBufferContext* context, std::int32_t*) {
    if (!m_file || !m_packetTable) return kFail;
    const std::uint32_t packet = m_format.blockAlign;
    if (bufferBytes < packet) return kFail;
    const std::uint32_t k = m_nextPacket;
    if (k >= m_packetCount) return 1;
    const std::uint32_t pcmBlock = GetBlockAlign();
    const std::uint32_t cum = Entry(k);
    const std::uint32_t prev = k == 0 ? 0 : Entry(k - 1);
    const std::uint32_t decoded = cum - prev;
    std::uint32_t frames = decoded / pcmBlock;
    const std::uint32_t endFrame = cum / pcmBlock;
    std::uint32_t end = endFrame;
    bool last = false;
    if (endFrame >= m_totalFrames) {
        const std::uint32_t over = endFrame - m_totalFrames;
        frames = frames > over ? frames - over : 0;
        end = m_totalFrames;
        last = true;
    }
    const std::uint32_t packetStart = prev / pcmBlock;
    // Matters for the first packets after a seek. For totals 4096 to 8192 with 4-byte frames the
    // packet starts at frame 1024; a current frame of 1500 skips 476 and plays 548. A packet that
    // ends before the wanted frame gets a play length of 0 but is still sent.
    std::uint32_t playBegin = m_currentFrame > packetStart ? m_currentFrame - packetStart : 0;
    if (playBegin > frames) playBegin = frames;
    const std::uint32_t playLength = frames - playBegin;

    bool ringPath;
    {
        // The worker pointer is read under the ring lock, and the scope ends the lock before the
        // ring is read.
        plat::Lock guard(m_ringLock);
        ringPath = m_workerThread != nullptr;
    }
    const std::uint8_t* data = buffer;
    if (ringPath) {
        // Leaving here comes before m_nextPacket and m_currentFrame are changed, so the next call
        // asks for the same packet again.
        if (ReadFromRing(buffer, packet) != 0) return 1;
    } else {
        if (!IsFileInMemory()) return kFail;
        data = m_file->GetMemoryPointer(m_dataOffset + static_cast<std::uint64_t>(packet) * k);
        if (!data) return kFail;
    }
    m_nextPacket = k + 1;
    m_currentFrame = end;
    context->flags = last ? SStreamBufferContext::kLast : 0;
    context->packetCount = 1;
    context->decodedBytes = decoded;
    context->frames = playLength;
    context->endPosition = end;
    // Stored low byte first, the layout RiffU32 reads, so m_lastTable has the same form here as
    // when it points at the file's table: 4096 becomes 0, 16, 0, 0.
    m_decodedBytes[0] = static_cast<std::uint8_t>(decoded);
    m_decodedBytes[1] = static_cast<std::uint8_t>(decoded >> 8);
    m_decodedBytes[2] = static_cast<std::uint8_t>(decoded >> 16);
    m_decodedBytes[3] = static_cast<std::uint8_t>(decoded >> 24);
    m_lastTable = m_decodedBytes;
    m_lastTableCount = 1;
    plat::snd::AudioBuffer out = {};
    out.flags = last ? plat::snd::kEndOfStream : 0;
    out.audioBytes = packet;
    out.audioData = data;
    out.playBegin = playBegin;
    out.playLength = playLength;
    out.context = context;
    // The mixer copies the table when the buffer is submitted.
    const std::uint32_t table = decoded;
    const plat::snd::AudioBufferWma wma{&table, 1};
    return SubmitBuffer(core, out, context, &wma);
}

// Hands over all packets with the full table and lets the mixer skip to the start frame. Seek must
// have set that frame for this file beforehand.
std::int32_t CFzslWmaStrReader::SubmitInMemory(CFzslStreamVoiceCore* core, SStreamBufferContext* context) {
    if (!IsFileInMemory()) return 1;
    if (!m_packetTable) return kFail;
    const std::uint8_t* data = m_file->GetMemoryPointer(m_dataOffset);
    if (!data) return kFail;
    m_lastTable = m_packetTable;
    m_lastTableCount = m_packetCount;
    plat::snd::AudioBuffer out = {};
    out.flags = plat::snd::kEndOfStream;
    out.audioBytes = m_dataBytes;
    out.audioData = data;
    out.playBegin = m_startFrame;
    out.playLength = m_totalFrames - m_startFrame;
    out.context = context;
    context->flags = SStreamBufferContext::kLast;
    context->frames = out.playLength;
    context->endPosition = m_totalFrames;
    // The file's table is bytes at any alignment; the mixer wants words.
    std::vector<std::uint32_t> table(m_packetCount);
    for (std::uint32_t k = 0; k < m_packetCount; ++k) table[k] = Entry(k);
    const plat::snd::AudioBufferWma wma{table.data(), m_packetCount};
    return SubmitBuffer(core, out, context, &wma);
}

} // namespace fzsl
