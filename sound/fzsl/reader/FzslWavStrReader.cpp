/*
 * Parses a RIFF/WAVE header, then delivers its samples unchanged, since PCM and float need no
 * decoding. Open has to succeed before Seek, and Seek before any submit, because Seek sets the
 * start frame and, for a file not in memory, starts the ring. From there SubmitNext streams piece
 * by piece, whereas SubmitInMemory passes the whole data range to the mixer as one buffer. The
 * read position in bytes and the play position in frames are kept apart, as reading into the ring
 * runs ahead of submitting.
 */
#include "sound/fzsl/reader/FzslWavStrReader.h"

#include "sound/fzsl/device/FzslStrFile.h"
#include "sound/fzsl/reader/FzslRiff.h"

namespace fzsl {

namespace {

using plat::snd::kFail;

// Decides whether the mixer can take the samples as they are. The extensible form must carry its
// exact extra size and is then judged by its sub-format tag; a plain format must have no extra
// bytes. The limits of 1 to 8 channels and 1000 to 200000 Hz are inclusive.
bool WavFormatAccepted(const plat::snd::WaveFormat& f) {
    if (f.channels < 1 || f.channels > 8) return false;
    if (f.samplesPerSec < 1000 || f.samplesPerSec > 200000) return false;
    std::uint16_t tag = f.formatTag;
    if (tag == plat::snd::kFormatExtensible) {
        if (f.cbSize != plat::snd::kExtensibleSize) return false;
        tag = f.subFormatTag;
    } else if (f.cbSize != 0) {
        return false;
    }
    // Only sizes the mixer reads, and a block size that is what the sizes make: a
    // 4-bit or zero block would divide by zero or misframe every later read.
    if (tag == plat::snd::kFormatPcm) {
        if (f.bitsPerSample != 8 && f.bitsPerSample != 16 && f.bitsPerSample != 24 && f.bitsPerSample != 32)
            return false;
    } else if (tag == plat::snd::kFormatFloat) {
        if (f.bitsPerSample != 32) return false;
    } else {
        return false;
    }
    // For 16-bit stereo this asks for 16 / 8 * 2 = 4. Passing it also means that GetBlockAlign,
    // which works from bits and channels, agrees with the header's own block size and is never
    // zero after a successful parse.
    return f.blockAlign == f.bitsPerSample / 8u * f.channels;
}

} // namespace

CFzslWavStrReader::~CFzslWavStrReader() { Close(); }

std::int32_t CFzslWavStrReader::Close() {
    // The ring goes first: its worker reads through the file, so the file may be released only
    // after that.
    ResetRing();
    ReleaseFile();
    m_durationSeconds = 0.0f;
    return 0;
}

std::int32_t CFzslWavStrReader::Open(CFzslStrFile* file, std::uint64_t offset) {
    // Closing first makes a reader reusable for another file. If parsing fails later, the file
    // stays attached until Close or the next Open.
    Close();
    if (!TakeFile(file)) return kFail;
    return ParseHeader(offset);
}

// Reads the format, the optional loop and the data position, and cuts the length to whole frames
// that can be played. A different RIFF form gets its own result, kReaderWrongContainer, so it can
// be told from a damaged or unsupported WAVE file.
std::int32_t CFzslWavStrReader::ParseHeader(std::uint64_t offset) {
    std::uint8_t head[12];
    if (!ReadFileBytes(head, 12, offset)) return kFail;
    if (!IsRiffForm(head, "WAVE")) return kReaderWrongContainer;
    // The RIFF size leaves out the 8 bytes of tag and size before it: a stored 36 means the form
    // ends at byte 44. An end of 12 or less leaves no room for chunks.
    const std::uint64_t scanEnd = static_cast<std::uint64_t>(RiffU32(head + 4)) + 8;
    if (scanEnd <= 12) return kFail;

    // Zeroed because a fmt chunk may be shorter than 40 bytes; fields it leaves out then read as
    // zero.
    std::uint8_t fmt[40] = {};
    std::uint8_t smpl[60] = {};
    bool haveFmt = false, haveSmpl = false, haveData = false;
    std::uint32_t dataSize = 0;
    std::uint64_t dataAt = 0;
    // The callback returns -1 for a repeated, badly sized or unreadable chunk, 0 to go on and 1 to
    // stop at the data. The fmt and smpl chunks therefore count only when they stand before data.
    const bool scanned = ScanRiffChunks(offset, scanEnd, [&](const std::uint8_t* chunk, std::uint32_t size,
                                                             std::uint64_t contentAt) {
        if (RiffTag(chunk, "fmt ")) {
            if (haveFmt || size > 40 || !ReadFileBytes(fmt, size, contentAt)) return -1;
            haveFmt = true;
        } else if (RiffTag(chunk, "smpl")) {
            if (haveSmpl || size < 60 || !ReadFileBytes(smpl, 60, contentAt)) return -1;
            haveSmpl = true;
        } else if (RiffTag(chunk, "data")) {
            dataSize = size;
            dataAt = contentAt - offset;
            haveData = true;
            return 1;
        }
        return 0;
    });
    if (!scanned) return kFail;
    if (!haveFmt || !haveData) return kFail;
    m_format = ParseRiffFormat(fmt);
    if (!WavFormatAccepted(m_format)) return kReaderUnsupported;
    const std::uint32_t block = GetBlockAlign();

    // Only frames the file really holds count.
    const std::uint64_t fileSize = m_file->GetSize();
    const std::uint64_t contentAt = offset + dataAt;
    const std::uint64_t inFile = fileSize > contentAt ? fileSize - contentAt : 0;
    // With 4-byte frames, a chunk claiming 1000 bytes of which the file holds 998 gives 249
    // frames, and dataSize becomes 996.
    if (dataSize > inFile) dataSize = static_cast<std::uint32_t>(inFile);
    m_totalFrames = dataSize / block;
    dataSize = m_totalFrames * block;

    // Only the first loop entry is looked at, and only if it is of type 0, a forward loop, with no
    // extra sampler data announced. Otherwise the file is still accepted and plays without a loop.
    const bool loopUsed = haveSmpl && RiffU32(smpl + 28) >= 1 && RiffU32(smpl + 32) == 0 && RiffU32(smpl + 40) == 0;
    if (loopUsed) {
        const std::uint32_t start = RiffU32(smpl + 44);
        std::uint32_t end = RiffU32(smpl + 48);
        if (start >= m_totalFrames) return kReaderUnsupported;
        // The loop end in smpl is the last frame played, not the one after it. An end equal to the
        // frame count is tolerated and moved back by one.
        if (end == m_totalFrames) --end;
        if (end < start || end >= m_totalFrames) return kReaderUnsupported;
        m_loopStart = start;
        // Frames behind the loop end are dropped. With start 200 and end 599 the stream has 600
        // frames and a loop of 400, and reading stops after 600 blocks.
        m_totalFrames = end + 1;
        m_loopLength = end - start + 1;
        m_dataBytes = block * (end + 1);
    } else {
        m_loopStart = 0;
        m_loopLength = 0;
        m_dataBytes = dataSize;
    }
    m_dataPos = 0;
    m_dataOffset = contentAt;
    m_durationSeconds = static_cast<float>(m_totalFrames) / static_cast<float>(m_format.samplesPerSec);
    return 0;
}

std::int32_t CFzslWavStrReader::ReadData(std::uint8_t* dest, std::uint32_t* bytes) {
    return ReadDataRange(DataRange(), dest, bytes);
}

std::int32_t CFzslWavStrReader::SeekFrame(std::uint32_t frame, std::uint32_t* outFrame) {
    if (!m_file || !m_file->IsOpen()) return kFail;
    // Widened to 64 bits so that a large frame number cannot wrap round to a valid offset. A frame
    // at or past the end fails and leaves the position alone; with no data even frame 0 fails.
    const std::uint64_t at = static_cast<std::uint64_t>(frame) * GetBlockAlign();
    if (at >= m_dataBytes) return kFail;
    m_dataPos = static_cast<std::uint32_t>(at);
    if (outFrame) *outFrame = frame;
    return 0;
}

// Moves the stream to startFrame and, unless the file is in memory, starts filling the ring from
// there. A loopStart beyond the last frame is ignored, which keeps the loop start already set; an
// accepted one stays for later seeks.
std::int32_t CFzslWavStrReader::Seek(std::uint32_t startFrame, std::uint32_t loopStart) {
    if (!m_file) return kFail;
    // A worker from an earlier start must not read while the position moves.
    ResetRing();
    m_requestedStart = startFrame;
    if (loopStart < m_totalFrames) m_loopStart = loopStart;
    if (const std::int32_t r = SeekFrame(startFrame, &startFrame); r != 0) return r;
    m_startFrame = startFrame;
    const std::uint32_t block = GetBlockAlign();
    m_currentFrame = m_dataPos / block;
    if (IsFileInMemory()) return 0;
    if (!m_decodeMemory) return kFail;
    // The ring must hold at least half a second: 48000 Hz with 4-byte frames needs 96000 bytes.
    if (m_decodeMemorySize < static_cast<std::uint64_t>(m_format.samplesPerSec) * block / 2) return kFail;
    // Rounded down to whole frames so that no frame is split where the ring wraps.
    std::uint32_t ringSize = m_decodeMemorySize - m_decodeMemorySize % block;
    const std::uint32_t remaining = m_dataBytes - m_dataPos;
    std::uint32_t mode = kContinuous;
    // If the rest fits and nothing loops, the ring shrinks to exactly that rest and is filled
    // once. A looping stream has to stay continuous, as it will need the data from the loop start
    // again.
    if (m_loopLength == 0 && remaining <= ringSize) {
        ringSize = remaining;
        mode = kWholeRest;
    }
    return StartRing(m_decodeMemory, ringSize, mode);
}

CFzslStrReaderBase::Produce CFzslWavStrReader::ProduceChunk(std::uint8_t* dest, std::uint32_t n, std::uint32_t* produced) {
    return ProduceFromRange(DataRange(), dest, n, produced);
}

bool CFzslWavStrReader::DirectProduce(std::uint8_t* dest, std::uint32_t* frames) {
    const std::uint32_t block = GetBlockAlign();
    // The base class counts in frames and ReadData in bytes, which it may lower near the end, so
    // the count is converted back for the caller.
    std::uint32_t bytes = *frames * block;
    if (ReadData(dest, &bytes) != 0) return false;
    *frames = bytes / block;
    return true;
}

std::int32_t CFzslWavStrReader::SubmitNext(CFzslStreamVoiceCore* core, std::uint8_t* buffer, std::uint32_t bufferBytes,
                                           SStreamBufferContext* context, std::int32_t* loopCount) {
    if (!m_file) return kFail;
    // SubmitPcm works on a copy of the position and limits; only the current frame is taken back,
    // and that happens whatever the result was.
    SPcmCursor cursor{m_currentFrame, m_totalFrames, m_loopStart, m_loopLength, m_format.samplesPerSec};
    const std::int32_t r = SubmitPcm(core, buffer, bufferBytes, context, loopCount, cursor);
    m_currentFrame = cursor.currentFrame;
    return r;
}

std::int32_t CFzslWavStrReader::SubmitInMemory(CFzslStreamVoiceCore* core, SStreamBufferContext* context) {
    if (!IsFileInMemory()) return 1;
    const std::uint8_t* data = m_file->GetMemoryPointer(m_dataOffset);
    if (!data) return kFail;
    plat::snd::AudioBuffer out = {};
    out.flags = plat::snd::kEndOfStream;
    out.audioBytes = m_dataBytes;
    out.audioData = data;
    // The buffer covers the data from frame 0, so the mixer skips ahead to the start frame. That
    // frame comes from the last Seek and is not reset by Open, so Seek must run for this file
    // first.
    out.playBegin = m_startFrame;
    out.playLength = m_totalFrames - m_startFrame;
    out.context = context;
    context->flags = SStreamBufferContext::kLast;
    context->frames = m_totalFrames - m_startFrame;
    context->endPosition = m_totalFrames;
    return SubmitBuffer(core, out, context);
}

} // namespace fzsl
