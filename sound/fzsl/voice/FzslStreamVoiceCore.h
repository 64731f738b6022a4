/*
 * Declares the stream voice, its creation parameters and the state that lets later calls rebuild
 * its matrices. CreateVoice comes first and may be called again for another stream, which destroys
 * the old voice and resets pan, pitch, send level and user matrix. The getters hand out stored
 * values and do not ask the mixer.
 */
#pragma once
// The mixer voice of one stream: 1 to 12 channels in up to six tracks, two biquad
// filters, an optional volume meter and an 8 x 8 user matrix between the channel map
// and the speakers. Results are mixer codes; 1 means nothing was done. Not locked.
#include "platform/snd/Mixer.h"
#include "sound/fzsl/fx/FzslFXEffects.h"
#include "sound/fzsl/voice/FzslPanLaws.h"

#include <cstdint>

namespace fzsl {

class CFzslDeviceCore;

// Read during CreateVoice; no member of the class keeps the struct or its format pointer.
struct SFzslStreamVoiceParams {
    const plat::snd::WaveFormat* format;
    // The format's mask is used only for a single track with several channels in an extensible
    // format.
    std::uint32_t maskHint;     // 0 = from the format
    bool vorbisOrder;           // channels in Vorbis order
    // At least 1, and the channel count has to be a multiple of it.
    std::uint32_t tracks;
    float lfeLevel;
    // With 0, one filter is still made if flags contains kVoiceUseFilter.
    std::uint32_t filterCount;  // 0..2
    std::uint32_t flags;
    float maxRatio;
    plat::snd::IVoiceCallback* callback;
    std::uint8_t route;
    bool withMeter;
};

class CFzslStreamVoiceCore {
public:
    // Larger than any chain position, so the range tests on effect indexes reject it.
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

    CFzslStreamVoiceCore();
    ~CFzslStreamVoiceCore();
    // A copy would share the voice and destroy it twice, and the voice's filters would still sit
    // in the first object.
    CFzslStreamVoiceCore(const CFzslStreamVoiceCore&) = delete;
    CFzslStreamVoiceCore& operator=(const CFzslStreamVoiceCore&) = delete;

    plat::snd::HResult CreateVoice(CFzslDeviceCore* device, const SFzslStreamVoiceParams& params,
                                   std::uint32_t operationSet);
    void DestroyVoice();
    bool HasVoice() const { return m_voice != nullptr; }
    bool GetVoiceState(plat::snd::VoiceState* out) const;
    bool GetMeterLevel(float* level);
    plat::snd::HResult SetPitch(float octaves);
    plat::snd::HResult SetLowPassCutoff(std::uint32_t hz, std::uint32_t operationSet);
    plat::snd::HResult SetHighPassCutoff(std::uint32_t hz, std::uint32_t operationSet);
    plat::snd::HResult SetCoefficients(std::uint32_t slot, const SFzslBiquadCoefficients& record,
                                       std::uint32_t operationSet);
    plat::snd::HResult SetTrackVolume(std::int32_t track, float volume, std::uint32_t operationSet);
    plat::snd::HResult SetPan(float x, std::uint32_t operationSet);
    plat::snd::HResult SetPan3D(float x, float y, bool centreMode, std::uint32_t operationSet);
    plat::snd::HResult SetPanSpread(float x, float y, float centreWeight, std::uint32_t operationSet);
    // matrix: 64 levels, speaker row x speaker column; null restores identity.
    plat::snd::HResult SetChannelMatrix(const float* matrix, std::uint32_t operationSet);
    plat::snd::HResult SetSendLevel(float level, std::uint32_t operationSet);

    // The class keeps ownership: the pointer is dead after DestroyVoice or the next successful
    // start of CreateVoice.
    plat::snd::SourceVoice* Voice() const { return m_voice; }
    std::uint32_t Channels() const { return m_channels; }
    std::uint32_t ChannelMask() const { return m_channelMask; }
    std::uint32_t Tracks() const { return m_tracks; }
    bool VorbisOrder() const { return m_vorbisOrder != 0; }
    float Pitch() const { return m_pitch; }
    std::uint32_t MeterIndex() const { return m_meterIndex; }
    // The slot is not checked; it has to be 0 or 1.
    std::uint32_t FilterIndex(int slot) const { return m_filterIndex[slot]; }
    // Both indexes run from 0 to 7. With several tracks, a source column stands for that channel
    // of each track.
    float ChannelMap(std::uint32_t speaker, std::uint32_t source) const { return m_channelMap[speaker][source]; }
    float SendRow(int row, std::uint32_t source) const { return m_sendRows[row][source]; }
    const plat::snd::SendDescriptor* Sends() const { return m_sends; }

private:
    void BuildChannelMap();
    plat::snd::HResult ApplyChannelMatrix(std::uint32_t operationSet);
    plat::snd::HResult ApplyMonoPlacement(const float* matrix8, const SFzslPanGains& gains, std::uint32_t operationSet);
    plat::snd::HResult ApplySend(std::uint32_t operationSet);
    plat::snd::HResult SetDetectorSend(std::uint32_t operationSet);
    plat::snd::HResult SetMainMatrix(const float* matrix, std::uint32_t operationSet);
    plat::snd::HResult SetFilterCutoff(int slot, std::uint32_t type, std::uint32_t hz, std::uint32_t operationSet);

    // Raw memory for the filters, filled by CreateVoice. It has to stay in place as long as the
    // voice runs.
    alignas(CFzslFXBiquadFilter) unsigned char m_filterStorage[2][sizeof(CFzslFXBiquadFilter)];
    SFzslBiquadCoefficients m_coefficients[2] = {};
    plat::snd::SourceVoice* m_voice = nullptr;
    std::uint32_t m_channels = 0, m_channelMask = 0, m_tracks = 1, m_vorbisOrder = 0;
    // The LFE level matters only for mono placement; the map of a multichannel stream does not
    // read it.
    float m_pitch = 0.0f, m_panX = 0.0f, m_lfeLevel = 0.0f, m_sendLevel = 0.0f;
    std::uint32_t m_meterIndex = kAbsent;
    std::uint32_t m_filterIndex[2] = {kAbsent, kAbsent};
    // Rows of four are multiplied as vectors: the matrices start on a vector boundary.
    alignas(16) float m_channelMap[8][8] = {};
    alignas(16) float m_userMatrix[8][8] = {};
    // Left and right gain of each source channel, before m_sendLevel is applied, so a level change
    // needs no new fold-down.
    float m_sendRows[2][12] = {};
    plat::snd::SendDescriptor m_sends[3] = {};
};

} // namespace fzsl
