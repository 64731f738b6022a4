#pragma once
// The mixer voice of one mono sound effect with its biquad filter and the matrices
// that place it; a voice can be kept and taken again for the next sound of the same
// format. Results are mixer codes; 1 means nothing was done. Not locked: the owner
// calls from one thread at a time.
#include "platform/snd/Mixer.h"
#include "sound/fzsl/fx/FzslFXEffects.h"
#include "sound/fzsl/voice/FzslPanLaws.h"

#include <cstdint>

namespace fzsl {

class CFzslDeviceCore;

class CFzslSeVoiceCore {
public:
    CFzslSeVoiceCore();
    ~CFzslSeVoiceCore();
    CFzslSeVoiceCore(const CFzslSeVoiceCore&) = delete;
    CFzslSeVoiceCore& operator=(const CFzslSeVoiceCore&) = delete;

    plat::snd::HResult CreateVoice(plat::snd::SourceVoice** out, CFzslDeviceCore* device,
                                   const plat::snd::WaveFormat* format, std::uint32_t flags, float maxRatio,
                                   plat::snd::IVoiceCallback* callback, const plat::snd::VoiceSends* sends);
    plat::snd::HResult CreateKeptVoice(CFzslDeviceCore* device, const plat::snd::WaveFormat* format, std::uint32_t flags,
                                       float maxRatio, plat::snd::IVoiceCallback* callback, std::uint8_t route);
    plat::snd::HResult CreateOrReuseVoice(CFzslDeviceCore* device, const plat::snd::WaveFormat* format,
                                          std::uint32_t channelMask, float lfeLevel, std::uint8_t route,
                                          std::uint32_t flags, float maxRatio, plat::snd::IVoiceCallback* callback,
                                          std::uint32_t operationSet);
    plat::snd::HResult SetPitch(float octaves);
    plat::snd::HResult SetLowPassCutoff(std::uint32_t hz, std::uint32_t operationSet);
    plat::snd::HResult SetCoefficients(std::uint32_t slot, const SFzslBiquadCoefficients& record,
                                       std::uint32_t operationSet);
    plat::snd::HResult SetPan(plat::snd::Voice* voice, float x, std::uint32_t operationSet);
    plat::snd::HResult SetPan3D(float x, float y, bool centreMode, std::uint32_t operationSet);
    plat::snd::HResult SetPanSpread(float x, float y, float centreWeight, std::uint32_t operationSet);
    plat::snd::HResult SetSendLevel(float level, std::uint32_t operationSet);
    plat::snd::HResult ApplyChannelMask(plat::snd::Voice* voice, std::uint32_t operationSet);
    plat::snd::HResult ApplySend(plat::snd::Voice* voice, std::uint32_t operationSet);
    plat::snd::HResult SetMainMatrix(plat::snd::Voice* voice, const float* matrix8, std::uint32_t operationSet);
    plat::snd::HResult SetDetectorSend(plat::snd::Voice* voice, std::uint32_t operationSet);

    plat::snd::SourceVoice* Voice() const { return m_voice; }
    plat::snd::SourceVoice* KeptVoice() const { return m_keptVoice; }
    plat::snd::SourceVoice* NewVoice() const { return m_newVoice; }
    // The owner destroys voices; these forget them.
    void ForgetVoice() { m_voice = nullptr; }
    void ForgetKeptVoice() { m_keptVoice = nullptr; }
    void ForgetNewVoice() { m_newVoice = nullptr; }
    std::uint64_t SamplesAtStart() const { return m_samplesAtStart; }
    std::uint32_t ChannelMask() const { return m_channelMask; }
    float Pitch() const { return m_pitch; }
    float PanX() const { return m_panX; }
    std::uint32_t Cutoff() const { return m_cutoff; }
    SFzslPanGains Gains() const { return {m_gainL, m_gainR}; }
    const plat::snd::SendDescriptor* Sends() const { return m_sends; }
    const SFzslBiquadCoefficients& Coefficients() const { return m_coefficients; }

private:
    // Two filter homes: the kept voice's, and the one of voices made for a single
    // sound, so a new voice never rebuilds the filter a kept voice still runs.
    CFzslFXBiquadFilter* BuildFilter(int home, std::uint32_t cpuFeatures);
    plat::snd::HResult CreateInto(plat::snd::SourceVoice** out, int home, CFzslDeviceCore* device,
                                  const plat::snd::WaveFormat* format, std::uint32_t flags, float maxRatio,
                                  plat::snd::IVoiceCallback* callback, const plat::snd::VoiceSends* sends);
    void BuildSends(CFzslDeviceCore* device, std::uint8_t route, plat::snd::VoiceSends* list);
    // Keeps the pan gains, sets the main matrix, then the reverb send.
    plat::snd::HResult PlaceMono(plat::snd::Voice* voice, const float* matrix8, const SFzslPanGains& gains,
                                 std::uint32_t operationSet);

    alignas(CFzslFXBiquadFilter) unsigned char m_filterStorage[2][sizeof(CFzslFXBiquadFilter)];
    SFzslBiquadCoefficients m_coefficients{};
    std::uint64_t m_samplesAtStart = 0;
    plat::snd::SourceVoice* m_keptVoice = nullptr;
    plat::snd::SourceVoice* m_newVoice = nullptr;
    plat::snd::SourceVoice* m_voice = nullptr;
    std::uint16_t m_keptFormatTag = 0;
    std::uint8_t m_keptRoute = 0;
    std::uint32_t m_channelMask = 0;
    float m_pitch = 0.0f;
    float m_panX = 0.0f, m_lfeLevel = 0.0f, m_sendLevel = 0.0f;
    std::uint32_t m_cutoff = 0;
    float m_gainL = 0.0f, m_gainR = 0.0f;
    plat::snd::SendDescriptor m_sends[3] = {};
    std::uint32_t m_sendCount = 0;
};

} // namespace fzsl
