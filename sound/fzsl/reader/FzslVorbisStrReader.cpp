/*
 * Feeds Ogg Vorbis data to libvorbisfile through four callbacks and delivers 16-bit PCM. The data
 * is a bare Ogg stream or the body of an FQVS container; DecoderRead confines the decoder to that
 * range and restores the container's first 256 bytes. Open sets up the format and loop points,
 * Seek positions the decoder and starts the ring unless the file is in memory, and SubmitNext
 * passes buffers on through the base's SubmitPcm. The ring worker and the direct path use the same
 * decoder and data position, so the worker must be stopped before either is moved or cleared.
 */
#include "sound/fzsl/reader/FzslVorbisStrReader.h"

#include "sound/fzsl/device/FzslStrFile.h"
#include "sound/fzsl/reader/FzslRiff.h"

#include <cerrno>
#include <cstring>

namespace fzsl {

namespace {

using plat::snd::kFail;

// Holes in the data are skipped by the decoder one call at a time; this many in a
// row inside one buffer mean the data is no longer decodable.
constexpr int kVorbisHoleRetries = 64;

// "LOOP=" followed by a decimal frame number (blanks before it allowed); false when
// the comment has another form or the number does not fit 32 bits.
bool VorbisLoopComment(const char* text, int length, std::uint32_t* frame) {
    static constexpr char kPrefix[] = "LOOP=";
    // The length is tested first so that memcmp stays inside the comment. The match is
    // case-sensitive.
    if (length < 5 || std::memcmp(text, kPrefix, 5) != 0) return false;
    int i = 5;
    while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < length && text[i] == '+') ++i;
    std::uint64_t value = 0;
    int digits = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        // Testing after each digit keeps value far from wrapping 64 bits: 4294967295 passes,
        // 4294967296 is refused.
        if (value > 0xFFFFFFFFull) return false;
    }
    // A bare "LOOP=" or a minus sign ends up here with no digits. Text after the digits is
    // ignored, so "LOOP=44100abc" gives 44100.
    if (digits == 0) return false;
    *frame = static_cast<std::uint32_t>(value);
    return true;
}

// Each mask has as many bits set as there are channels; 0x60F has six. A result of 0 means there
// is no default, which OpenDecoder accepts only for streams of several tracks.
std::uint32_t VorbisMaskForChannels(std::uint32_t channels) {
    switch (channels) {
    case 3: return 0x7;
    case 4: return 0x603;
    case 5: return 0x607;
    case 6: return 0x60F;
    case 7: return 0x70F;
    case 8: return 0x63F;
    default: return 0;
    }
}

} // namespace

CFzslVorbisStrReader::CFzslVorbisStrReader(std::uint8_t* decodeMemory, std::uint32_t decodeMemorySize)
    : CFzslStrReaderBase(decodeMemory, decodeMemorySize) {
    std::memset(&m_decoder, 0, sizeof(m_decoder));
}

// The worker calls the virtual ProduceChunk, so it has to be stopped here, while the derived part
// still exists.
CFzslVorbisStrReader::~CFzslVorbisStrReader() { Close(); }

std::int32_t CFzslVorbisStrReader::Close() {
    // The worker decodes through m_decoder and reads m_file, so it stops before either goes away.
    ResetRing();
    if (m_decoderOpen) ov_clear(&m_decoder);
    m_decoderOpen = false;
    ReleaseFile();
    m_durationSeconds = 0.0f;
    return 0;
}

std::int32_t CFzslVorbisStrReader::Open(CFzslStrFile* file, std::uint64_t offset) {
    Close();
    if (!TakeFile(file)) return kFail;
    std::uint8_t head[kHeaderBytes];
    // Bare Ogg data needs kHeaderBytes bytes as well, although its header is not skipped
    // afterwards.
    if (!ReadFileBytes(head, kHeaderBytes, offset)) return kFail;
    std::uint32_t flags = 0;
    const std::uint64_t fileSize = m_file->GetSize();
    if (RiffTag(head, "FQVS")) {
        m_isContainer = 1;
        flags = RiffU32(head + 16);
        m_loopDisabled = flags & kNoLoop;
        m_dataBytes = RiffU32(head + 4);
        m_dataOffset = offset + kHeaderBytes;
        // The Ogg data must lie in the file behind its header.
        if (m_dataOffset > fileSize || m_dataBytes > fileSize - m_dataOffset) return kFail;
    } else {
        m_isContainer = 0;
        // A bare stream does not loop unless OpenDecoder finds a loop comment in it.
        m_loopDisabled = 1;
        if (!RiffTag(head, "OggS")) return kReaderWrongContainer;
        // Ruling out an offset past the end keeps the subtraction below from wrapping. The size
        // must then fit the 32-bit m_dataBytes.
        if (fileSize < offset) return kFail;
        if (fileSize - offset > 0xFFFFFFFFull) return kReaderUnsupported;
        m_dataBytes = static_cast<std::uint32_t>(fileSize - offset);
        m_dataOffset = offset;
    }
    m_dataPos = 0;
    const ov_callbacks callbacks{&DecoderRead, &DecoderSeek, &DecoderClose, &DecoderTell};
    // The open already reads and seeks through the callbacks, which get this as their self
    // argument, so m_dataOffset, m_dataBytes, m_dataPos and m_isContainer must be set by now.
    if (ov_open_callbacks(this, &m_decoder, nullptr, 0, callbacks) != 0) {
        // The decoder cleans up after itself when the open fails.
        std::memset(&m_decoder, 0, sizeof(m_decoder));
        return kFail;
    }
    m_decoderOpen = true;
    const std::int32_t r = OpenDecoder(head, flags);
    // Only the decoder is undone here; the file reference is held until Close.
    if (r != 0) {
        ov_clear(&m_decoder);
        m_decoderOpen = false;
    }
    return r;
}

std::int32_t CFzslVorbisStrReader::OpenDecoder(const std::uint8_t* head, std::uint32_t flags) {
    const vorbis_info* info = ov_info(&m_decoder, -1);
    if (!info) return kFail;
    m_trackCount = 1;
    std::uint32_t mask = 0;
    if (!m_isContainer) {
        m_loopStart = 0;
        if (const vorbis_comment* comments = ov_comment(&m_decoder, -1)) {
            for (int i = 0; i < comments->comments; ++i) {
                std::uint32_t frame = 0;
                if (comments->user_comments[i] &&
                    VorbisLoopComment(comments->user_comments[i], comments->comment_lengths[i], &frame)) {
                    m_loopStart = frame;
                    m_loopDisabled = 0;
                    // The first well-formed loop comment wins; malformed ones before it are passed
                    // over.
                    break;
                }
            }
        }
        m_vorbisChannelOrder = 1;
    } else {
        m_loopStart = RiffU32(head + 8);
        mask = RiffU32(head + 12);
        m_vorbisChannelOrder = (flags & kVorbisOrder) ? 1 : 0;
        // With the flag set, a stored count of 0 means two tracks; without the flag the count
        // stays 1.
        if (flags & kTrackCountGiven) m_trackCount = head[20] == 0 ? 2 : head[20];
    }
    if (info->channels < 1 || info->channels > 255 || info->rate <= 0 || info->rate > 0x7FFFFFFF) return kFail;
    const std::uint32_t channels = static_cast<std::uint32_t>(info->channels);
    m_format = plat::snd::WaveFormat{};
    m_format.channels = static_cast<std::uint16_t>(channels);
    m_format.samplesPerSec = static_cast<std::uint32_t>(info->rate);
    m_format.bitsPerSample = 16;
    m_format.blockAlign = static_cast<std::uint16_t>(2 * channels);
    m_format.avgBytesPerSec = m_format.blockAlign * m_format.samplesPerSec;
    if (channels <= 2) {
        m_format.formatTag = plat::snd::kFormatPcm;
    } else {
        m_format.formatTag = plat::snd::kFormatExtensible;
        m_format.cbSize = plat::snd::kExtensibleSize;
        m_format.validBitsPerSample = 16;
        m_format.subFormatTag = plat::snd::kFormatPcm;
        // A mask from the container takes precedence. With none, ten channels are refused as a
        // single track but accepted with mask 0 when there are two tracks.
        if (mask == 0) {
            mask = VorbisMaskForChannels(channels);
            if (mask == 0 && m_trackCount == 1) return kFail;
        }
        m_format.channelMask = mask;
    }
    const ogg_int64_t total = ov_pcm_total(&m_decoder, -1);
    // Frame positions are 32-bit throughout the reader, so a longer stream is refused, as is one
    // whose length the decoder can't tell.
    if (total < 0 || total > 0xFFFFFFFFll) return kFail;
    m_totalFrames = static_cast<std::uint32_t>(total);
    // A loop that starts at or past the end has nothing to repeat.
    if (m_loopStart >= m_totalFrames) m_loopDisabled = 1;
    // A length of 0 stands for "no loop". Otherwise the loop runs to the end of the stream: 100000
    // frames with a loop start of 40000 give 60000.
    m_loopLength = m_loopDisabled ? 0 : m_totalFrames - m_loopStart;
    m_durationSeconds = static_cast<float>(m_totalFrames) / static_cast<float>(m_format.samplesPerSec);
    return 0;
}

std::size_t CFzslVorbisStrReader::DecoderRead(void* destination, std::size_t size, std::size_t count, void* self) {
    auto* r = static_cast<CFzslVorbisStrReader*>(self);
    if (!r->m_file || !r->m_file->IsOpen()) {
        errno = EBADF;
        return 0;
    }
    if (r->m_dataPos >= r->m_dataBytes) {
        // vorbisfile tells the end of data from a read error by errno when 0 comes back, so it is
        // cleared here and set on the failure paths.
        errno = 0;
        return 0;
    }
    std::uint64_t n = static_cast<std::uint64_t>(size) * count;
    // If size * count wrapped, the division exposes it; the request becomes the maximum and is
    // then cut to the bytes left.
    if (size != 0 && n / size != count) n = ~0ull;
    const std::uint32_t left = r->m_dataBytes - r->m_dataPos;
    if (n > left) n = left;
    auto* out = static_cast<std::uint8_t*>(destination);
    if (!r->ReadFileBytes(out, static_cast<std::uint32_t>(n), r->m_dataOffset + r->m_dataPos)) {
        errno = EINVAL;
        return 0;
    }
    // The XOR value is the byte's own position in the data, so it is right after any seek. A
    // 100-byte read at position 250 changes its first six bytes, using 250 to 255. m_dataPos must
    // still name the start of the read here, so it advances afterwards.
    if (r->m_isContainer) {
        for (std::uint64_t i = 0; i < n && r->m_dataPos + i < 256; ++i)
            out[i] ^= static_cast<std::uint8_t>(r->m_dataPos + i);
    }
    r->m_dataPos += static_cast<std::uint32_t>(n);
    errno = 0;
    return static_cast<std::size_t>(n);
}

int CFzslVorbisStrReader::DecoderSeek(void* self, ogg_int64_t offset, int whence) {
    auto* r = static_cast<CFzslVorbisStrReader*>(self);
    if (!r->m_file || !r->m_file->IsOpen()) {
        errno = EBADF;
        return -1;
    }
    std::int64_t base = 0;
    if (whence == 0) {
        base = 0;
    } else if (whence == 1) {
        base = r->m_dataPos;
    } else if (whence == 2 && offset <= 0) {
        base = r->m_dataBytes;
    } else {
        errno = EINVAL;
        return -1;
    }
    // Both terms lie far inside 64 bits only when the offset does: refuse the rest.
    if (offset > 0x1FFFFFFFFll || offset < -0x1FFFFFFFFll) {
        errno = EINVAL;
        return -1;
    }
    const std::int64_t at = base + offset;
    // Landing exactly on the end is allowed: vorbisfile seeks there and asks for the position to
    // learn the length.
    if (at < 0 || at > static_cast<std::int64_t>(r->m_dataBytes)) {
        errno = EINVAL;
        return -1;
    }
    r->m_dataPos = static_cast<std::uint32_t>(at);
    errno = 0;
    return 0;
}

// The file belongs to the reader and is given up in ReleaseFile, so ov_clear has nothing to close
// here.
int CFzslVorbisStrReader::DecoderClose(void*) {
    errno = 0;
    return 0;
}

long CFzslVorbisStrReader::DecoderTell(void* self) {
    errno = 0;
    return static_cast<long>(static_cast<CFzslVorbisStrReader*>(self)->m_dataPos);
}

std::int32_t CFzslVorbisStrReader::SeekFrame(std::uint32_t frame, std::uint32_t* outFrame) {
    if (!m_file || !m_decoderOpen) return kFail;
    ogg_int64_t cur = ov_pcm_tell(&m_decoder);
    if (cur < 0) return kFail;
    // A decoder already at the frame is left alone, which spares the search through the stream
    // that ov_pcm_seek makes.
    if (cur != frame) {
        if (ov_pcm_seek(&m_decoder, frame) < 0) return kFail;
        cur = ov_pcm_tell(&m_decoder);
        if (cur < 0) return kFail;
    }
    if (outFrame) *outFrame = static_cast<std::uint32_t>(cur);
    return 0;
}

long CFzslVorbisStrReader::DecodeOnce(std::uint8_t* dest, std::uint32_t bytes) {
    int link = 0;
    // The arguments ask for little-endian, two-byte, signed samples, matching m_format. One call
    // may return far less than bytes.
    const long got = ov_read(&m_decoder, reinterpret_cast<char*>(dest), static_cast<int>(bytes), 0, 2, 1, &link);
    if (got > 0) {
        const vorbis_info* info = ov_info(&m_decoder, link);
        // A chained stream can change its channel count from link to link, while the mixer format
        // is fixed at Open; such data would be split into wrong frames, so it counts as an error.
        if (!info || info->channels != m_format.channels) return OV_EBADLINK;
    }
    return got;
}

std::int32_t CFzslVorbisStrReader::ReadPcm(std::uint8_t* dest, std::uint32_t* bytes) {
    if (!m_file || !m_decoderOpen) return kFail;
    const long got = DecodeOnce(dest, *bytes);
    // A hole is a failure here too, unlike in ProduceChunk and DirectProduce. At the end of the
    // data the call succeeds with *bytes set to 0.
    if (got < 0) return kFail;
    *bytes = static_cast<std::uint32_t>(got);
    return 0;
}

std::int32_t CFzslVorbisStrReader::Seek(std::uint32_t startFrame, std::uint32_t loopStart) {
    if (!m_file || !m_decoderOpen) return kFail;
    // The worker decodes through the same decoder: it stops before the position moves.
    ResetRing();
    m_requestedStart = startFrame;
    // A loop start at or past the end leaves the current one in place. For a stream that doesn't
    // loop, the start is stored but the length stays 0.
    if (loopStart < m_totalFrames) {
        m_loopStart = loopStart;
        if (!m_loopDisabled) m_loopLength = m_totalFrames - m_loopStart;
    }
    if (const std::int32_t r = SeekFrame(startFrame, &startFrame); r != 0) return r;
    // From here on the position the decoder reports counts; the frame asked for is kept in
    // m_requestedStart.
    m_startFrame = startFrame;
    m_currentFrame = startFrame;
    if (IsFileInMemory()) return 0;
    if (!m_decodeMemory || m_decodeMemorySize == 0) return kFail;
    const std::uint32_t block = GetBlockAlign();
    // The ring holds whole frames only, so none is split where it wraps: 10000 bytes with 12-byte
    // frames become 9996.
    std::uint32_t ringSize = m_decodeMemorySize - m_decodeMemorySize % block;
    const std::uint64_t remaining = static_cast<std::uint64_t>(GetTotalBytes()) -
                                    static_cast<std::uint64_t>(block) * m_currentFrame;
    std::uint32_t mode = kContinuous;
    // If nothing loops and the rest fits, one filling is enough: with 40000 bytes left, a
    // 65536-byte ring shrinks to 40000. A looping stream stays continuous even when it would fit,
    // because its data never ends.
    if (m_loopLength == 0 && ringSize >= remaining) {
        ringSize = static_cast<std::uint32_t>(remaining);
        mode = kWholeRest;
    }
    return StartRing(m_decodeMemory, ringSize, mode);
}

CFzslStrReaderBase::Produce CFzslVorbisStrReader::ProduceChunk(std::uint8_t* dest, std::uint32_t n,
                                                               std::uint32_t* produced) {
    *produced = 0;
    if (!m_decoderOpen) return Produce::kFailed;
    const long got = DecodeOnce(dest, n);
    // Nothing was written for a hole, and the decoder has moved past it, so the step can simply be
    // repeated.
    if (got == OV_HOLE) return Produce::kRetry;
    if (got < 0) return Produce::kFailed;
    if (got == 0) return Produce::kEnd;
    // One call yields one packet's frames; the step goes on while the chunk has room,
    // so the ring lock and the worker's wake-up are paid once a chunk, not once a
    // packet. What stops it early (the end, a hole, an error) the next step meets again.
    std::uint32_t have = static_cast<std::uint32_t>(got);
    while (have < n) {
        const long more = DecodeOnce(dest + have, n - have);
        if (more <= 0) break;
        have += static_cast<std::uint32_t>(more);
    }
    *produced = have;
    return Produce::kBytes;
}

bool CFzslVorbisStrReader::DirectProduce(std::uint8_t* dest, std::uint32_t* frames) {
    const std::uint32_t block = GetBlockAlign();
    const std::uint32_t want = *frames * block;
    std::uint32_t have = 0;
    int holes = 0;
    while (have < want) {
        const long got = DecodeOnce(dest + have, want - have);
        // Only holes in a row count, since decoded data resets the counter. The 64th in succession
        // falls through to the failure below.
        if (got == OV_HOLE && ++holes < kVorbisHoleRetries) continue;
        if (got < 0) return false;
        // The end of the data is no failure: *frames is cut to what was decoded, possibly 0.
        if (got == 0) break;
        holes = 0;
        have += static_cast<std::uint32_t>(got);
    }
    *frames = have / block;
    return true;
}

std::int32_t CFzslVorbisStrReader::SubmitNext(CFzslStreamVoiceCore* core, std::uint8_t* buffer,
                                              std::uint32_t bufferBytes, SStreamBufferContext* context,
                                              std::int32_t* loopCount) {
    if (!m_file || !m_decoderOpen) return kFail;
    SPcmCursor cursor{m_currentFrame, m_totalFrames, m_loopStart, m_loopLength, m_format.samplesPerSec};
    const std::int32_t r = SubmitPcm(core, buffer, bufferBytes, context, loopCount, cursor);
    // SubmitPcm works on a copy of the position, and currentFrame is the one field taken back,
    // whatever the result.
    m_currentFrame = cursor.currentFrame;
    return r;
}

} // namespace fzsl
