/*
 * Feeds Vorbis audio to a stream voice by decoding it to 16-bit frames, so sizes and positions
 * here are counted in decoded PCM and not in compressed bytes. The Vorbis library pulls its input
 * through the static callbacks, which receive the reader itself as their data source. The produce,
 * rewind and direct overrides plug this decoder into the ring handling of the base class, and they
 * move the position through SeekFrame. Nothing can be submitted straight from memory, because the
 * file holds compressed data.
 */
#pragma once
// Ogg Vorbis decoded to 16-bit PCM by the Vorbis library, from a plain Ogg stream
// (loop from a "LOOP=" comment) or from the library's "FQVS" container.
#include "sound/fzsl/reader/FzslStrReaderBase.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstddef>

namespace fzsl {

class CFzslVorbisStrReader final : public CFzslStrReaderBase {
public:
    // The container's header ahead of the Ogg data.
    static constexpr std::uint32_t kHeaderBytes = 32;
    // Bits of one flags word that can be set together: 0x11 means kNoLoop and kVorbisOrder at
    // once.
    enum HeaderFlags : std::uint32_t { kNoLoop = 0x1, kVorbisOrder = 0x10, kTrackCountGiven = 0x100 };

    CFzslVorbisStrReader(std::uint8_t* decodeMemory, std::uint32_t decodeMemorySize);
    ~CFzslVorbisStrReader() override;

    std::int32_t Open(CFzslStrFile* file, std::uint64_t offset) override;
    std::int32_t Close() override;
    std::int32_t Seek(std::uint32_t startFrame, std::uint32_t loopStart) override;
    std::int32_t SubmitNext(CFzslStreamVoiceCore* core, std::uint8_t* buffer, std::uint32_t bufferBytes,
                            SStreamBufferContext* context, std::int32_t* loopCount) override;
    // Returns 1, the result the other readers give when the file is not in memory, so no buffer is
    // submitted and the context is left untouched.
    std::int32_t SubmitInMemory(CFzslStreamVoiceCore*, SStreamBufferContext*) override { return 1; }
    const plat::snd::WaveFormat* GetWaveFormat() const override { return &m_format; }
    std::uint32_t GetTotalBytes() const override { return GetBlockAlign() * m_totalFrames; }
    // In bytes, unlike the other readers.
    std::uint32_t GetLoopLength() const override { return GetBlockAlign() * m_loopLength; }
    // Derived from the channel count alone, since decoded samples are 16 bits wide: 6 channels
    // give 16 * 6 / 8 = 12 bytes a frame.
    std::uint32_t GetBlockAlign() const override { return 16u * m_format.channels / 8u; }
    std::uint32_t GetTotalSamples() const override { return m_totalFrames; }
    std::uint32_t GetLoopStart() const override { return m_loopStart; }
    bool UsesVorbisChannelOrder() const override { return m_vorbisChannelOrder != 0; }
    std::uint32_t GetTrackCount() const override { return m_trackCount; }
    std::uint32_t GetDecodeStartFrame() const override { return m_startFrame; }
    std::uint32_t GetSeekPosition() const override { return m_requestedStart; }

    std::int32_t SeekFrame(std::uint32_t frame, std::uint32_t* outFrame);
    std::int32_t ReadPcm(std::uint8_t* dest, std::uint32_t* bytes);
    bool IsContainer() const { return m_isContainer != 0; }
    float DurationSeconds() const { return m_durationSeconds; }

    // The decoder's data callbacks; the data source is the reader.
    static std::size_t DecoderRead(void* destination, std::size_t size, std::size_t count, void* self);
    // The library expects the contract of fseek here, with whence saying what the offset counts
    // from.
    static int DecoderSeek(void* self, ogg_int64_t offset, int whence);
    static int DecoderClose(void* self);
    static long DecoderTell(void* self);

protected:
    Produce ProduceChunk(std::uint8_t* dest, std::uint32_t n, std::uint32_t* produced) override;
    std::uint32_t RingUnit() const override { return GetBlockAlign(); }
    // SeekFrame reports success as 0, while the base class wants true, hence the comparison.
    bool RewindToLoop() override { return SeekFrame(m_loopStart, nullptr) == 0; }
    bool DirectProduce(std::uint8_t* dest, std::uint32_t* frames) override;
    bool DirectSeek(std::uint32_t frame) override { return SeekFrame(frame, nullptr) == 0; }

private:
    std::int32_t OpenDecoder(const std::uint8_t* head, std::uint32_t flags);
    // One decode call; a link of another channel count counts as a failed decode.
    long DecodeOnce(std::uint8_t* dest, std::uint32_t bytes);

    std::uint32_t m_dataPos = 0;
    std::uint32_t m_dataBytes = 0;
    std::uint64_t m_dataOffset = 0;
    plat::snd::WaveFormat m_format;
    std::uint32_t m_totalFrames = 0, m_loopStart = 0, m_loopLength = 0;
    float m_durationSeconds = 0.0f;
    std::uint32_t m_currentFrame = 0, m_requestedStart = 0, m_startFrame = 0;
    // The library's own decoder state. It is plain C data with no constructor, so it means nothing
    // until the library has opened it.
    OggVorbis_File m_decoder;
    bool m_decoderOpen = false;
    std::uint32_t m_isContainer = 0;
    std::uint32_t m_loopDisabled = 0;
    std::uint32_t m_vorbisChannelOrder = 0;
    std::uint32_t m_trackCount = 1;
};

} // namespace fzsl
