#pragma once
// The contract of a stream reader and the machinery every format shares: a ring in
// the caller's decode memory, a decode-ahead worker that keeps it filled, and the
// start, loop and end bookkeeping of the PCM formats.
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "platform/snd/Mixer.h"
#include "sound/fzsl/reader/FzslRiff.h"
#include "sound/fzsl/reader/FzslStreamTypes.h"

#include <atomic>
#include <cstdint>

namespace fzsl {

class CFzslStrFile;
class CFzslStreamVoiceCore;

class CFzslStrReaderBase {
public:
    enum RingMode : std::uint32_t { kNoRing = 0, kContinuous = 1, kWholeRest = 2, kFinished = 3 };
    // The most one worker step produces.
    static constexpr std::uint32_t kChunkCap = 262144;

    CFzslStrReaderBase(std::uint8_t* decodeMemory, std::uint32_t decodeMemorySize);
    virtual ~CFzslStrReaderBase();
    CFzslStrReaderBase(const CFzslStrReaderBase&) = delete;
    CFzslStrReaderBase& operator=(const CFzslStrReaderBase&) = delete;

    virtual std::int32_t Open(CFzslStrFile* file, std::uint64_t offset) = 0;
    virtual std::int32_t Close() = 0;
    virtual std::int32_t Seek(std::uint32_t startFrame, std::uint32_t loopStart) = 0;
    virtual std::int32_t StopDecoding();
    // 0 submitted, 1 nothing now (or no source voice), else an error.
    virtual std::int32_t SubmitNext(CFzslStreamVoiceCore* core, std::uint8_t* buffer, std::uint32_t bufferBytes,
                                    SStreamBufferContext* context, std::int32_t* loopCount) = 0;
    virtual std::int32_t SubmitInMemory(CFzslStreamVoiceCore* core, SStreamBufferContext* context) = 0;
    virtual const plat::snd::WaveFormat* GetWaveFormat() const = 0;
    virtual std::uint32_t GetTotalBytes() const = 0;
    virtual std::uint32_t GetLoopLength() const = 0;
    virtual std::uint32_t GetBlockAlign() const = 0;
    virtual std::uint32_t GetTotalSamples() const = 0;
    virtual std::uint32_t GetLoopStart() const = 0;
    virtual void GetInfo(SStreamInfo* out) const;
    virtual bool IsFileInMemory() const;
    virtual bool UsesVorbisChannelOrder() const { return false; }
    virtual std::uint32_t GetChannelCount() const;
    virtual std::uint32_t GetTrackCount() const { return 1; }
    virtual float GetBufferFillRatio();
    virtual std::uint32_t GetDecodeStartFrame() const = 0;
    virtual std::uint32_t GetSeekPosition() const = 0;
    std::uint32_t GetRingMode();
    std::uint32_t GetRingFilled();
    virtual bool IsBufferedEnough();
    // The worker's step, with the ring lock held; true when it should run again.
    bool Refill();

    // Wakes the worker when the ring is not finished.
    void Wake();
    // The last buffer handed to the mixer (also built without a source voice).
    const plat::snd::AudioBuffer& LastBuffer() const { return m_lastBuffer; }
    CFzslStrFile* File() const { return m_file; }

protected:
    enum class Produce { kBytes, kEnd, kFailed, kRetry };

    // One read or decode of at most n bytes at dest; kBytes with *produced > 0.
    // kFailed names in *produced the bytes it skipped (0: all n), which become silence.
    virtual Produce ProduceChunk(std::uint8_t* dest, std::uint32_t n, std::uint32_t* produced) = 0;
    // The bytes of the smallest unit the ring may hold (a frame or a packet).
    virtual std::uint32_t RingUnit() const = 0;
    // A looping source seeks back to its loop start; false when it does not loop.
    virtual bool RewindToLoop() { return false; }

    // Holds a user reference of the file; false for a null or closed one.
    bool TakeFile(CFzslStrFile* file);
    void ReleaseFile();
    // Reads count bytes at offset: from the file's memory when it is there.
    bool ReadFileBytes(std::uint8_t* dest, std::uint32_t count, std::uint64_t offset);

    // The readers of stored bytes (WAV samples, xWMA packets): at most *bytes of the
    // data from *dataPos on, read at dataOffset + *dataPos.
    struct SDataRange {
        std::uint64_t dataOffset;
        std::uint32_t dataBytes;
        std::uint32_t* dataPos;
    };
    std::int32_t ReadDataRange(const SDataRange& range, std::uint8_t* dest, std::uint32_t* bytes);
    // Their worker step: an unreadable chunk is skipped (and becomes silence), so
    // what follows keeps its place in time.
    Produce ProduceFromRange(const SDataRange& range, std::uint8_t* dest, std::uint32_t n, std::uint32_t* produced);
    // Hands the worker a ring in the decode memory and starts it; 0x80004005 (ring
    // mode 0) when it cannot start.
    std::int32_t StartRing(std::uint8_t* ring, std::uint32_t ringSize, std::uint32_t mode);

    // Walks the chunks of a RIFF form at offset (from byte 12 while below scanEnd):
    // visit(header8, size, contentOffset) answers < 0 to fail, > 0 to stop, 0 for the
    // next chunk. False on a failed visit or an unreadable header.
    template <typename Visit>
    bool ScanRiffChunks(std::uint64_t offset, std::uint64_t scanEnd, Visit visit) {
        for (std::uint64_t at = 12; at < scanEnd;) {
            std::uint8_t chunk[8];
            if (!ReadFileBytes(chunk, 8, offset + at)) return false;
            const std::uint32_t size = RiffU32(chunk + 4);
            const int r = visit(chunk, size, offset + at + 8);
            if (r < 0) return false;
            if (r > 0) return true;
            at += RiffChunkSpan(size);
        }
        return true;
    }

    std::int32_t ReadFromRing(std::uint8_t* dest, std::uint32_t n);
    bool StartWorker();
    void StopWorker();
    // Stops any worker and forgets the ring.
    void ResetRing();
    std::uint32_t AvailableLocked();

    // The PCM readers' SubmitNext; DirectProduce writes frames x block bytes from the
    // source (false on failure, *frames cut when the data ends early) and DirectSeek
    // puts the source at a frame.
    struct SPcmCursor {
        std::uint32_t currentFrame, totalFrames, loopStart, loopLength, sampleRate;
    };
    std::int32_t SubmitPcm(CFzslStreamVoiceCore* core, std::uint8_t* buffer, std::uint32_t bufferBytes,
                           SStreamBufferContext* context, std::int32_t* loopCount, SPcmCursor& cursor);
    virtual bool DirectProduce(std::uint8_t*, std::uint32_t*) { return false; }
    virtual bool DirectSeek(std::uint32_t) { return false; }
    std::int32_t SubmitBuffer(CFzslStreamVoiceCore* core, const plat::snd::AudioBuffer& buffer,
                              SStreamBufferContext* context, const plat::snd::AudioBufferWma* wma);
    std::int32_t SubmitBuffer(CFzslStreamVoiceCore* core, const plat::snd::AudioBuffer& buffer,
                              SStreamBufferContext* context);

    plat::CriticalSection m_ringLock;
    std::uint8_t* m_decodeMemory;
    std::uint32_t m_decodeMemorySize;
    plat::Thread* m_workerThread = nullptr;
    std::uint32_t m_workerThreadId = 0;
    plat::Event* m_workerEvent = nullptr;
    std::atomic<std::uint32_t> m_quit{0};
    std::uint8_t* m_ring = nullptr;
    std::uint32_t m_ringSize = 0;
    std::uint32_t m_consumerPos = 0;
    std::atomic<std::uint32_t> m_filled{0};
    std::uint32_t m_readPos = 0;
    std::uint32_t m_ringMode = kNoRing;
    CFzslStrFile* m_file = nullptr;
    // Loop steps in a row that yielded nothing: a rewind that keeps failing ends the data.
    std::uint32_t m_emptyLoopSteps = 0;
    plat::snd::AudioBuffer m_lastBuffer = {};

private:
    static std::uint32_t WorkerMain(void* self);
};

} // namespace fzsl
