#pragma once
// Owns at most one stream reader, chosen by the first 256 bytes of the data and built
// in the source's own storage; every reader call runs under the source's lock.
#include "sound/fzsl/reader/FzslVorbisStrReader.h"
#include "sound/fzsl/reader/FzslWavStrReader.h"
#include "sound/fzsl/reader/FzslWmaStrReader.h"

#include <algorithm>
#include <cstddef>

namespace fzsl {

// A start or seek position: unit 0 frames, 1 milliseconds, 2 a fraction of the
// stream in [0, 1).
struct SStreamPosition {
    std::uint32_t unit;
    union {
        std::uint32_t frames;
        std::uint32_t milliseconds;
        float fraction;
    };
};

class CFzslStreamSource {
public:
    static constexpr std::uint32_t kProbeBytes = 256;

    CFzslStreamSource();
    ~CFzslStreamSource();
    CFzslStreamSource(const CFzslStreamSource&) = delete;
    CFzslStreamSource& operator=(const CFzslStreamSource&) = delete;

    std::int32_t SetDecodeMemory(std::uint8_t* memory, std::uint32_t size);
    std::int32_t Open(CFzslStrFile* file, std::uint64_t offset);
    std::int32_t Close();
    bool QueryInfo(SStreamInfo* out, CFzslStrFile* file, std::uint64_t offset);
    bool GetInfo(SStreamInfo* out);
    std::int32_t Seek(const SStreamPosition& position);
    std::int32_t StopDecoding();

    const plat::snd::WaveFormat* GetWaveFormat();
    std::uint32_t GetLoopLength();
    std::uint32_t GetLoopStart();
    std::uint32_t GetChannelCount();
    std::uint32_t GetTotalSamples();
    std::uint32_t GetTrackCount();
    std::uint32_t GetSeekPosition();
    bool IsFileInMemory();
    bool UsesVorbisChannelOrder();
    bool IsBufferedEnough();
    float GetBufferFillRatio();
    std::uint32_t GetDecodeStartFrame();
    std::int32_t SubmitNext(CFzslStreamVoiceCore* core, std::uint8_t* buffer, std::uint32_t bufferBytes,
                            SStreamBufferContext* context, std::int32_t* loopCount);
    std::int32_t SubmitInMemory(CFzslStreamVoiceCore* core, SStreamBufferContext* context);
    void WakeDecoder();
    bool HasReader();

    // Which reader the data calls for: 0 none, 1 Vorbis, 2 WAV, 3 xWMA.
    enum class Kind { kNone, kVorbis, kWav, kWma };
    static Kind ProbeKind(CFzslStrFile* file, std::uint64_t offset);

private:
    CFzslStrReaderBase* CreateReader(CFzslStrFile* file, std::uint64_t offset);
    static void DestroyReader(CFzslStrReaderBase* reader);
    // Takes the reader out under the lock; the caller closes and destroys it.
    CFzslStrReaderBase* TakeReader();

    static constexpr std::size_t kStorageBytes = std::max({sizeof(CFzslVorbisStrReader), sizeof(CFzslWavStrReader),
                                                           sizeof(CFzslWmaStrReader)});
    static constexpr std::size_t kStorageAlign = std::max({alignof(CFzslVorbisStrReader), alignof(CFzslWavStrReader),
                                                           alignof(CFzslWmaStrReader)});

    plat::CriticalSection m_lock;
    std::uint8_t* m_decodeMemory = nullptr;
    std::uint32_t m_decodeMemorySize = 0;
    CFzslStrReaderBase* m_reader = nullptr;
    alignas(kStorageAlign) unsigned char m_storage[kStorageBytes];
};

} // namespace fzsl
