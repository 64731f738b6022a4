/*
 * Makes mono source voices with a biquad filter as their only effect, then sets their pitch,
 * filter and output matrices. A sound starts in CreateOrReuseVoice, which takes the kept voice or
 * makes a new one and then resets pan, sends and filter. BuildSends fills m_sends, where the
 * matrix setters look up their output: entry 0 for the eight speaker channels, 1 for the stereo
 * reverb, 2 for the one-channel detector. Placement runs through PlaceMono, which keeps the gains
 * that ApplySend scales by m_sendLevel. The filters live inside this object, so it has to outlive
 * its voices.
 */
#include "sound/fzsl/voice/FzslSeVoiceCore.h"

#include "sound/fzsl/device/FzslDeviceCore.h"

#include <cmath>
#include <new>

namespace fzsl {

using namespace plat::snd;

namespace {

constexpr HResult kSeVoiceAlreadyMade = static_cast<HResult>(0x800401F1u);

} // namespace

CFzslSeVoiceCore::CFzslSeVoiceCore() = default;
CFzslSeVoiceCore::~CFzslSeVoiceCore() = default;

CFzslFXBiquadFilter* CFzslSeVoiceCore::BuildFilter(int home, std::uint32_t cpuFeatures) {
    return new (m_filterStorage[home]) CFzslFXBiquadFilter(cpuFeatures);
}

// Writes *out only on success, so a caller's pointer keeps its value when creation fails. The home
// picks the filter storage: 0 for the kept voice, 1 for a voice made for one sound.
HResult CFzslSeVoiceCore::CreateInto(SourceVoice** out, int home, CFzslDeviceCore* device, const WaveFormat* format,
                                     std::uint32_t flags, float maxRatio, IVoiceCallback* callback,
                                     const VoiceSends* sends) {
    if (!out || !device || !format) return kInvalidArg;
    if (format->channels != 1) return kFail;
    m_pitch = 0.0f;
    Engine* engine = device->GetEngine();
    // Tested before BuildFilter, so without an engine the filter storage is left as it was.
    if (!engine) return kNotInitialized;
    CFzslFXBiquadFilter* filter = BuildFilter(home, device->CpuFeatures());
    const EffectDescriptor d{filter, true, 1};
    const EffectChain chain{1, &d};
    SourceVoice* voice = nullptr;
    const HResult hr = engine->CreateSourceVoice(&voice, format, flags & ~kVoiceUseFilter, maxRatio, callback, sends,
                                                 &chain);
    // The references held here are dropped on success and failure alike, which is why both calls
    // stand before the test of hr.
    filter->Release();
    engine->Release();
    if (Failed(hr)) return hr;
    m_channelMask = format->formatTag == kFormatExtensible ? format->channelMask : 0;
    // With a ceiling below 1 the voice cannot run at ratio 1, so the ceiling is recorded as its
    // pitch: 0.5 gives log2(0.5) = -1 octave.
    if (maxRatio < 1.0f) m_pitch = std::log2(maxRatio);
    *out = voice;
    return kOk;
}

HResult CFzslSeVoiceCore::CreateVoice(SourceVoice** out, CFzslDeviceCore* device, const WaveFormat* format,
                                      std::uint32_t flags, float maxRatio, IVoiceCallback* callback,
                                      const VoiceSends* sends) {
    return CreateInto(out, 1, device, format, flags, maxRatio, callback, sends);
}

// The list points into m_sends, so it holds only until the next call. Entries are cleared first
// because a route with fewer sends would otherwise leave an old output voice behind; a null output
// makes the matching matrix setter return kFalse.
void CFzslSeVoiceCore::BuildSends(CFzslDeviceCore* device, std::uint8_t route, VoiceSends* list) {
    for (SendDescriptor& s : m_sends) s = SendDescriptor{0, nullptr};
    m_sendCount = device->GetRouteSends(m_sends, route);
    *list = VoiceSends{m_sendCount, m_sends};
}

// Prepares a voice ahead of any sound. It does not set m_voice, so SetPitch and the other setters
// do nothing until CreateOrReuseVoice picks the kept voice up.
HResult CFzslSeVoiceCore::CreateKeptVoice(CFzslDeviceCore* device, const WaveFormat* format, std::uint32_t flags,
                                          float maxRatio, IVoiceCallback* callback, std::uint8_t route) {
    if (m_keptVoice) return kSeVoiceAlreadyMade;
    if (!format || !device) return kInvalidArg;
    if (format->channels != 1) return kFail;
    // An unsupported tag gives kFalse rather than an error code, so KeptVoice() is what tells
    // whether a voice was made.
    if (format->formatTag < 1 || format->formatTag > 3) return kFalse;
    VoiceSends list;
    BuildSends(device, route, &list);
    const HResult hr = CreateInto(&m_keptVoice, 0, device, format, flags, maxRatio, callback, &list);
    if (Failed(hr)) return hr;
    m_keptFormatTag = format->formatTag;
    m_keptRoute = route;
    return kOk;
}

// Reuse depends on the format tag; the sample rate is then adjusted. A reused voice keeps the
// flags, maxRatio and callback it was created with, and the ones passed here count only for a new
// voice.
HResult CFzslSeVoiceCore::CreateOrReuseVoice(CFzslDeviceCore* device, const WaveFormat* format,
                                             std::uint32_t channelMask, float lfeLevel, std::uint8_t route,
                                             std::uint32_t flags, float maxRatio, IVoiceCallback* callback,
                                             std::uint32_t operationSet) {
    if (!format || !device) return kInvalidArg;
    HResult hr;
    if (m_keptVoice && m_keptFormatTag == format->formatTag) {
        if (Failed(hr = m_keptVoice->SetSourceSampleRate(format->samplesPerSec))) return hr;
        // The send list describes the voice in use, so it is built again either way.
        VoiceSends list;
        BuildSends(device, route, &list);
        if (route != m_keptRoute) {
            if (Failed(hr = m_keptVoice->SetOutputVoices(&list))) return hr;
            // Recorded only after the outputs were switched, so a failed switch is tried again
            // next time.
            m_keptRoute = route;
        }
        VoiceState state{};
        m_keptVoice->GetState(&state);
        // The kept voice goes on counting over several sounds. If it stood at 48000 here and reads
        // 60000 later, this sound has played 12000 samples.
        m_samplesAtStart = state.samplesPlayed;
        m_voice = m_keptVoice;
    } else {
        VoiceSends list;
        BuildSends(device, route, &list);
        SourceVoice* voice = nullptr;
        if (Failed(hr = CreateInto(&voice, 1, device, format, flags, maxRatio, callback, &list))) return hr;
        m_samplesAtStart = 0;
        // Both members name the same voice; the owner has to forget each of them once it destroys
        // it.
        m_newVoice = m_voice = voice;
    }
    // Overrides the mask CreateInto took from the format, before ApplyChannelMask reads it.
    m_channelMask = channelMask;
    m_panX = 0.0f;
    m_sendLevel = 0.0f;
    m_lfeLevel = lfeLevel;
    m_gainL = m_gainR = 0.0f;
    // Starts from the gains the voice has now. Placement below replaces them unless no matrix can
    // be made from the channel mask.
    if (m_sends[1].outputVoice) {
        float pair[2] = {0, 0};
        m_voice->GetOutputMatrix(m_sends[1].outputVoice, 1, 2, pair);
        m_gainL = pair[0];
        m_gainR = pair[1];
    }
    ApplyChannelMask(m_voice, operationSet);
    if (m_sends[2].outputVoice) SetDetectorSend(m_voice, operationSet);
    // SetLowPassCutoff never stores 24000, since it turns that into 0. Putting it here makes the
    // call below differ from the stored value, so the bypass record is really sent, even to a
    // reused voice.
    m_cutoff = 24000;
    SetLowPassCutoff(0, operationSet);
    return kOk;
}

// One octave up is ratio 2, one down is 0.5. The pitch is stored only when the voice took it.
HResult CFzslSeVoiceCore::SetPitch(float octaves) {
    if (!m_voice) return kFalse;
    const HResult hr = m_voice->SetFrequencyRatio(std::exp2(octaves));
    if (Succeeded(hr)) m_pitch = octaves;
    return hr;
}

// Both 0 and 24000 mean bypass. A repeated value returns kOk without touching the voice, and a
// cutoff the design refuses leaves the old filter and m_cutoff in place.
HResult CFzslSeVoiceCore::SetLowPassCutoff(std::uint32_t hz, std::uint32_t operationSet) {
    const std::uint32_t c = hz == 24000 ? 0 : hz;
    if (c == m_cutoff) return kOk;
    SFzslBiquadCoefficients record;
    if (c == 0) {
        record = FzslBypassCoefficients();
    } else if (!FzslDesignNormalised(kFzslFilterLowPass, static_cast<float>(c) * kFzslHzToNormalised,
                                     kFzslButterworthQ, 0.0f, &record)) {
        return kFalse;
    }
    m_cutoff = c;
    if (!m_voice) return kFalse;
    return SetCoefficients(0, record, operationSet);
}

// Slot 0 is the only one, as the chain holds a single effect. m_cutoff is not changed here.
HResult CFzslSeVoiceCore::SetCoefficients(std::uint32_t slot, const SFzslBiquadCoefficients& record,
                                          std::uint32_t operationSet) {
    if (!m_voice || slot != 0) return kFalse;
    m_coefficients = record;
    return m_voice->SetEffectParameters(0, &record, sizeof record, operationSet);
}

HResult CFzslSeVoiceCore::SetMainMatrix(plat::snd::Voice* voice, const float* matrix8, std::uint32_t operationSet) {
    if (!voice || !m_sends[0].outputVoice) return kFalse;
    return voice->SetOutputMatrix(m_sends[0].outputVoice, 1, 8, matrix8, operationSet);
}

HResult CFzslSeVoiceCore::ApplySend(plat::snd::Voice* voice, std::uint32_t operationSet) {
    if (!voice || !m_sends[1].outputVoice) return kFalse;
    // With level 0.5 and gains 0.8 and 0.6 the reverb gets 0.4 and 0.3.
    const float pair[2] = {m_sendLevel * m_gainL, m_sendLevel * m_gainR};
    return voice->SetOutputMatrix(m_sends[1].outputVoice, 1, 2, pair, operationSet);
}

HResult CFzslSeVoiceCore::SetDetectorSend(plat::snd::Voice* voice, std::uint32_t operationSet) {
    if (!voice || !m_sends[2].outputVoice) return kFalse;
    const float one = 1.0f;
    return voice->SetOutputMatrix(m_sends[2].outputVoice, 1, 1, &one, operationSet);
}

HResult CFzslSeVoiceCore::PlaceMono(plat::snd::Voice* voice, const float* matrix8, const SFzslPanGains& gains,
                                    std::uint32_t operationSet) {
    // Kept before any matrix is set, because ApplySend below and later SetSendLevel calls read
    // them.
    m_gainL = gains.left;
    m_gainR = gains.right;
    const HResult hr = SetMainMatrix(voice, matrix8, operationSet);
    if (Failed(hr)) return hr;
    ApplySend(voice, operationSet);
    return hr;
}

// Pans only when there is no channel mask; with one, the mask decides the speakers. SetPan3D and
// SetPanSpread follow the same rule but leave m_panX alone.
HResult CFzslSeVoiceCore::SetPan(plat::snd::Voice* voice, float x, std::uint32_t operationSet) {
    if (m_channelMask != 0) return kFalse;
    m_panX = x;
    float m[8];
    SFzslPanGains g;
    FzslPanMatrix(x, m, &g);
    return PlaceMono(voice, m, g, operationSet);
}

HResult CFzslSeVoiceCore::SetPan3D(float x, float y, bool centreMode, std::uint32_t operationSet) {
    if (!m_voice || m_channelMask != 0) return kFalse;
    float m[8];
    SFzslPanGains g;
    FzslPan3DMatrix(x, y, centreMode, m_lfeLevel, m, &g);
    return PlaceMono(m_voice, m, g, operationSet);
}

HResult CFzslSeVoiceCore::SetPanSpread(float x, float y, float centreWeight, std::uint32_t operationSet) {
    if (!m_voice || m_channelMask != 0) return kFalse;
    float m[8];
    SFzslPanGains g;
    FzslPanSpreadMatrix(x, y, centreWeight, m_lfeLevel, m, &g);
    return PlaceMono(m_voice, m, g, operationSet);
}

HResult CFzslSeVoiceCore::SetSendLevel(float level, std::uint32_t operationSet) {
    if (!m_voice) return kFalse;
    m_sendLevel = level;
    return ApplySend(m_voice, operationSet);
}

HResult CFzslSeVoiceCore::ApplyChannelMask(plat::snd::Voice* voice, std::uint32_t operationSet) {
    if (m_channelMask == 0) return SetPan(voice, 0.0f, operationSet);
    float m[8];
    SFzslPanGains g;
    if (!FzslChannelMaskMatrix(m_channelMask, m_lfeLevel, m, &g)) return kFalse;
    return PlaceMono(voice, m, g, operationSet);
}

} // namespace fzsl
