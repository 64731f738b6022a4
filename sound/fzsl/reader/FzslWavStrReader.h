/*
 * Declares the reader for uncompressed WAVE data, whose stored frames are also the frames played.
 * One byte position, handed out through DataRange, is shared by ReadData and the ring's producer,
 * and SeekFrame is what repositions it for loops and direct seeks. The getters describe the stream
 * after the header was parsed, with the length already cut to the loop end.
 */
#pragma once
// PCM and float samples from a RIFF/WAVE stream, with a forward loop from "smpl".
#include "sound/fzsl/reader/FzslStrReaderBase.h"

namespace fzsl {

class CFzslWavStrReader final : public CFzslStrReaderBase {
public:
    using CFzslStrReaderBase::CFzslStrReaderBase;
    ~CFzslWavStrReader() override;

    std::int32_t Open(CFzslStrFile* file, std::uint64_t offset) override;
    std::int32_t Close() override;
    std::int32_t Seek(std::uint32_t startFrame, std::uint32_t loopStart) override;
    std::int32_t SubmitNext(CFzslStreamVoiceCore* core, std::uint8_t* buffer, std::uint32_t bufferBytes,
                            SStreamBufferContext* context, std::int32_t* loopCount) override;
    std::int32_t SubmitInMemory(CFzslStreamVoiceCore* core, SStreamBufferContext* context) override;
    const plat::snd::WaveFormat* GetWaveFormat() const override { return &m_format; }
    std::uint32_t GetTotalBytes() const override { return GetBlockAlign() * m_totalFrames; }
    // In frames; 0 means that the stream does not loop.
    std::uint32_t GetLoopLength() const override { return m_loopLength; }
    // Computed from the sample size, so 24-bit stereo gives 24 * 2 / 8 = 6 bytes.
    std::uint32_t GetBlockAlign() const override { return m_format.bitsPerSample * m_format.channels / 8u; }
    std::uint32_t GetTotalSamples() const override { return m_totalFrames; }
    std::uint32_t GetLoopStart() const override { return m_loopStart; }
    std::uint32_t GetDecodeStartFrame() const override { return m_startFrame; }
    std::uint32_t GetSeekPosition() const override { return m_requestedStart; }

    std::int32_t ReadData(std::uint8_t* dest, std::uint32_t* bytes);
    std::int32_t SeekFrame(std::uint32_t frame, std::uint32_t* outFrame);
    float DurationSeconds() const { return m_durationSeconds; }
    std::uint64_t DataOffset() const { return m_dataOffset; }
    std::uint32_t DataBytes() const { return m_dataBytes; }

protected:
    Produce ProduceChunk(std::uint8_t* dest, std::uint32_t n, std::uint32_t* produced) override;
    std::uint32_t RingUnit() const override { return GetBlockAlign(); }
    bool RewindToLoop() override { return SeekFrame(m_loopStart, nullptr) == 0; }
    bool DirectProduce(std::uint8_t* dest, std::uint32_t* frames) override;
    bool DirectSeek(std::uint32_t frame) override { return SeekFrame(frame, nullptr) == 0; }

private:
    // The range carries a pointer to m_dataPos, so reading through it can advance the reader's own
    // position. It must not outlive the reader.
    SDataRange DataRange() { return SDataRange{m_dataOffset, m_dataBytes, &m_dataPos}; }
    std::int32_t ParseHeader(std::uint64_t offset);

    // Counts from m_dataOffset, while m_dataOffset counts from the start of the file and already
    // includes the offset given to Open.
    std::uint32_t m_dataPos = 0;
    std::uint32_t m_dataBytes = 0;
    std::uint64_t m_dataOffset = 0;
    plat::snd::WaveFormat m_format;
    std::uint32_t m_totalFrames = 0;
    std::uint32_t m_loopStart = 0, m_loopLength = 0;
    float m_durationSeconds = 0.0f;
    // m_currentFrame is the submit position. m_requestedStart records what Seek was asked for,
    // even if it then fails, and m_startFrame changes only once the seek has worked.
    std::uint32_t m_currentFrame = 0, m_requestedStart = 0, m_startFrame = 0;
};

} // namespace fzsl
