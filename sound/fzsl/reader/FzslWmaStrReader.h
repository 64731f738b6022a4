#pragma once
// Compressed xWMA packets handed to the mixer, one packet a buffer, positioned by the
// file's table of decoded bytes per packet ("dpds"). Never loops.
#include "sound/fzsl/reader/FzslStrReaderBase.h"

namespace fzsl {

class CFzslWmaStrReader final : public CFzslStrReaderBase {
public:
    static constexpr std::uint16_t kTagWma2 = 0x161;
    static constexpr std::uint16_t kTagWmaPro = 0x162;
    // The fewest packets a ring must hold.
    static constexpr std::uint32_t kMinRingPackets = 16;

    using CFzslStrReaderBase::CFzslStrReaderBase;
    ~CFzslWmaStrReader() override;

    std::int32_t Open(CFzslStrFile* file, std::uint64_t offset) override;
    std::int32_t Close() override;
    std::int32_t Seek(std::uint32_t startFrame, std::uint32_t ignored) override;
    std::int32_t SubmitNext(CFzslStreamVoiceCore* core, std::uint8_t* buffer, std::uint32_t bufferBytes,
                            SStreamBufferContext* context, std::int32_t* loopCount) override;
    std::int32_t SubmitInMemory(CFzslStreamVoiceCore* core, SStreamBufferContext* context) override;
    const plat::snd::WaveFormat* GetWaveFormat() const override { return &m_format; }
    std::uint32_t GetTotalBytes() const override { return GetBlockAlign() * m_totalFrames; }
    std::uint32_t GetLoopLength() const override { return 0; }
    std::uint32_t GetBlockAlign() const override { return m_format.bitsPerSample * m_format.channels / 8u; }
    std::uint32_t GetTotalSamples() const override { return m_totalFrames; }
    std::uint32_t GetLoopStart() const override { return 0; }
    std::uint32_t GetDecodeStartFrame() const override { return m_startFrame; }
    std::uint32_t GetSeekPosition() const override { return m_requestedStart; }

    std::int32_t ReadData(std::uint8_t* dest, std::uint32_t* bytes);
    std::int32_t SeekFrame(std::uint32_t frame, std::uint32_t* outFrame);
    // The tag a format record stands for: the sub-format's first 16 bits when extensible.
    static std::uint16_t EffectiveTag(const std::uint8_t* fmt40);

    std::uint32_t PacketCount() const { return m_packetCount; }
    std::uint32_t NextPacket() const { return m_nextPacket; }
    bool HasPacketTable() const { return m_packetTable != nullptr; }
    // The decoded-bytes table that went with the last buffer, and its entry count.
    const std::uint8_t* LastPacketTable() const { return m_lastTable; }
    std::uint32_t LastPacketTableCount() const { return m_lastTableCount; }

protected:
    Produce ProduceChunk(std::uint8_t* dest, std::uint32_t n, std::uint32_t* produced) override;
    std::uint32_t RingUnit() const override { return m_format.blockAlign; }

private:
    SDataRange DataRange() { return SDataRange{m_dataOffset, m_dataBytes, &m_dataPos}; }
    std::int32_t ParseHeader(std::uint64_t offset);
    std::uint32_t Entry(std::uint32_t k) const;

    std::uint32_t m_dataPos = 0;
    std::uint32_t m_dataBytes = 0;
    std::uint64_t m_dataOffset = 0;
    plat::snd::WaveFormat m_format;
    std::uint32_t m_totalFrames = 0;
    float m_durationSeconds = 0.0f;
    std::uint32_t m_currentFrame = 0, m_requestedStart = 0, m_startFrame = 0;
    // Little-endian u32 entries, in the file's memory or at the start of the decode memory.
    const std::uint8_t* m_packetTable = nullptr;
    std::uint32_t m_packetCount = 0;
    std::uint32_t m_nextPacket = 0;
    std::uint8_t m_decodedBytes[4] = {};
    const std::uint8_t* m_lastTable = nullptr;
    std::uint32_t m_lastTableCount = 0;
};

} // namespace fzsl
