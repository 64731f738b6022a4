#pragma once
// The mixer's own state, shared by its source files only.
#include "platform/Sync.h"
#include "platform/snd/Mixer.h"
#include "platform/snd/MixerKnobs.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace plat::snd {

struct MixerWmaDecoder;  // MixerWma.cpp

enum class MixerVoiceKind { kSource, kSubmix, kMastering };

struct MixerSend {
    MixerVoiceState* destination;
    std::vector<float> matrix;  // destination-major
};

struct MixerEffectSlot {
    IAudioEffect* effect;
    IAudioEffectParameters* parameters;  // null when the effect has none
    bool enabled;
    std::uint32_t inputChannels, outputChannels;
    std::vector<float> output;  // only for effects that change the channel count
};

struct MixerQueuedBuffer {
    AudioBuffer buffer;
    std::uint32_t frames;        // whole frames in the data
    std::uint32_t playEnd;       // one past the last frame played
    std::uint32_t loopStart, loopEnd;
    std::uint32_t loopsLeft;     // kLoopInfinite stays
    std::uint32_t cursor;        // next frame to read
    bool started;
    // Compressed buffers: the packet table (cumulative decoded bytes) and a number
    // that tells buffers apart even when a feeder reuses the same memory.
    std::vector<std::uint32_t> packetEnds;
    std::uint64_t serial;
};

struct MixerVoiceState {
    MixerEngine* engine;
    MixerVoiceKind kind;
    Voice* face;
    std::uint32_t flags;
    std::uint32_t inputChannels;
    std::uint32_t inputRate;
    std::uint32_t stage;  // processing stage of submixes; sources 0, mastering highest
    std::uint32_t outputChannels;
    std::vector<MixerEffectSlot> chain;
    std::vector<MixerSend> sends;
    float volume = 1.0f;
    std::vector<float> channelVolumes;
    std::vector<float> mix;  // the pass's frames, inputChannels wide (inputs of submixes)
    bool mixValid = false;
    // Source voices only.
    WaveFormat format{};
    IVoiceCallback* callback = nullptr;
    float maxRatio = kDefaultFrequencyRatio;
    float ratio = 1.0f;
    bool running = false;
    std::deque<MixerQueuedBuffer> queue;
    std::vector<void*> flushedContexts;  // end callbacks owed to flushed buffers
    bool exitLoop = false;
    std::uint64_t samplesPlayed = 0;
    // Resampler: the two input frames around the read position.
    std::vector<float> previous, next;
    double fraction = 0.0;
    bool primed = false;
    bool haveNext = false;
    std::vector<float> decoded;  // scratch: one input frame
    // ADPCM: the block last decoded (buffer data and block number) as float frames.
    std::vector<float> adpcmBlock;
    std::vector<std::int16_t> adpcmSamples;
    const std::uint8_t* adpcmData = nullptr;
    std::uint32_t adpcmBlockIndex = 0;
    // Compressed voices: the decoder and the serial of the next buffer submitted.
    MixerWmaDecoder* wma = nullptr;
    std::uint64_t nextSerial = 0;

    MixerVoiceState() = default;
    MixerVoiceState(const MixerVoiceState&) = delete;
    MixerVoiceState& operator=(const MixerVoiceState&) = delete;
    ~MixerVoiceState();
};

class MixerSink {
public:
    virtual ~MixerSink() = default;
    virtual HResult Open(MixerEngine* engine, std::uint32_t channels) = 0;
    virtual void Close() = 0;
    // Hands one finished pass over (the engine lock is held).
    virtual void Deliver(const float* frames, std::uint32_t frameCount, std::uint32_t channels) = 0;
    virtual bool Stepped() const { return false; }
};

MixerSink* MakeNullSink(bool stepped);
MixerSink* MakeDeviceSink();
bool DeviceSinkDetails(std::uint32_t* channels);

struct MixerOp {
    std::uint32_t set;
    bool committed;
    MixerVoiceState* voice;
    MixerVoiceState* other;
    std::function<void()> apply;
};

struct MixerEngine {
    Engine face{this};
    std::atomic<std::uint32_t> references{1};
    CriticalSection lock;
    MixerKnobs knobs;
    MixerSink* sink = nullptr;
    std::uint32_t deviceChannels = 2;
    std::uint32_t deviceMask = 0x3;
    std::uint32_t voicesCreated = 0;
    std::vector<IEngineCallback*> callbacks;
    std::vector<MixerVoiceState*> sources;
    std::vector<MixerVoiceState*> submixes;  // ascending stage
    MixerVoiceState* master = nullptr;
    std::vector<MixerOp> ops;
    std::atomic<std::uint64_t> passes{0};
    std::vector<float> capture;  // stepped null sink
    std::vector<float> scratch;  // one source voice's pass

    MixerEngine();
    ~MixerEngine();

    // Runs one pass; the caller holds the lock.
    void RunPass();
    HResult Enqueue(MixerVoiceState* voice, MixerVoiceState* other, std::uint32_t opSet, std::function<void()> apply);
    void DropOps(MixerVoiceState* voice);
    HResult BuildSends(MixerVoiceState* voice, const VoiceSends* sends, std::vector<MixerSend>* out);
    HResult BuildChain(MixerVoiceState* voice, const EffectChain* chain, std::vector<MixerEffectSlot>* out);
    void ReleaseChain(std::vector<MixerEffectSlot>* chain);
    void RecomputeOutputChannels(MixerVoiceState* voice);
    bool TakeVoiceNumber();
    void DestroyVoice(MixerVoiceState* voice);

    static SourceVoice* MakeSourceFace(MixerVoiceState* s) { return new SourceVoice(s); }
    static SubmixVoice* MakeSubmixFace(MixerVoiceState* s) { return new SubmixVoice(s); }
    static MasteringVoice* MakeMasterFace(MixerVoiceState* s) { return new MasteringVoice(s); }
    static void DeleteFace(MixerVoiceState* s);
    static MixerEngine* Of(Engine* e) { return e->m_engine; }
};

// MS ADPCM (MixerAdpcm.cpp): one or two channels, 4 bits, the seven standard
// coefficient pairs and the block geometry they imply.
bool MixerAdpcmWellFormed(const WaveFormat& f);
// Whole frames in bytes of ADPCM data, counting a partial last block.
std::uint32_t MixerAdpcmFrames(const WaveFormat& f, std::uint32_t bytes);
// Decodes one block of bytes (a partial last block too) into frames x channels
// samples; answers the frames decoded.
std::uint32_t MixerAdpcmDecodeBlock(const WaveFormat& f, const std::uint8_t* block, std::uint32_t bytes,
                                    std::int16_t* out);

// Compressed packets (MixerWma.cpp), decoded through libavcodec. A packet's output
// is fitted to what the buffer's table says it yields: a damaged packet plays as
// silence of its length, and a decoder that yields more or less than the table
// is cut or padded, so timing always follows the table.
bool MixerWmaFormatSupported(const WaveFormat& f);
// Null when the decoder cannot be opened for the format.
MixerWmaDecoder* MixerWmaCreate(const WaveFormat& f);
void MixerWmaDestroy(MixerWmaDecoder* decoder);
// The PCM frame of the table's counts: bits per sample x channels / 8.
std::uint32_t MixerWmaFrameBytes(const WaveFormat& f);
// One frame of the buffer at its cursor.
void MixerWmaReadFrame(MixerVoiceState* voice, const MixerQueuedBuffer& q, float* out);
// The buffer was played to its end: the next buffer's first packet follows on.
void MixerWmaBufferEnded(MixerVoiceState* voice, const MixerQueuedBuffer& q);
// Buffers were flushed: whatever comes next starts the decoder afresh.
void MixerWmaBreak(MixerVoiceState* voice);

// Source processing (MixerSource.cpp): fills out with kPassFrames frames of the
// voice's input channels at 48 kHz; answers false when the voice made no sound.
bool MixerRenderSource(MixerVoiceState* voice, float* out);
void MixerResetResampler(MixerVoiceState* voice);

} // namespace plat::snd
