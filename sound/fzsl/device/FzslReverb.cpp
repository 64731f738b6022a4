/*
 * Builds a reverb from one or two submix voices, each hosting its own reverb effect and feeding
 * its own destination, and one looping source voice that feeds them. The submix voices are made
 * first because the source voice's send list points at them. Each step in Create runs only if the
 * previous one succeeded, and a failure ends in Destroy, which also copes with a half-built
 * object.
 */
#include "sound/fzsl/device/FzslDeviceCore.h"

#include <bit>
#include <cstring>

namespace fzsl {

using namespace plat::snd;

namespace {

// Two quiet alternating samples keep the reverb voices fed, so their tails never
// stop for lack of input.
constexpr std::uint32_t kReverbKeepAlivePositive = 0x3727C5ACu;
// Differs from the positive value only in the sign bit, so each pair of samples sums to zero and
// adds no constant offset.
constexpr std::uint32_t kReverbKeepAliveNegative = 0xB727C5ACu;

// The local effect reference is dropped whether or not the voice was made. If only the matrix call
// fails, *out already holds a voice, which the caller must destroy.
HResult ReverbMakeVoice(Engine* engine, std::uint32_t stage, Voice* destination, SubmixVoice** out) {
    IAudioEffect* effect = nullptr;
    HResult hr = CreateReverb(&effect);
    if (Failed(hr)) return hr;
    const EffectDescriptor d{effect, true, 6};
    const EffectChain chain{1, &d};
    const SendDescriptor send{0, destination};
    const VoiceSends sends{1, &send};
    hr = engine->CreateSubmixVoice(out, 2, kMixRate, 0, stage, &sends, &chain);
    effect->Release();
    if (Failed(hr)) return hr;
    float matrix[8 * 6] = {};
    // Rows are the 8 destination channels and columns the 6 source channels: k = 2 sets element
    // 14, row 2, column 2. Destination channels 6 and 7 get nothing.
    for (std::uint32_t k = 0; k < 6; ++k) matrix[k * 6 + k] = 1.0f;
    return (*out)->SetOutputMatrix(destination, 6, 8, matrix);
}

} // namespace

// With a null second, voice[1] must already be null on entry, since it decides below whether the
// source voice has one send or two.
HResult CFzslReverb::Create(Engine* engine, std::uint32_t stage, Voice* first, Voice* second) {
    HResult hr = ReverbMakeVoice(engine, stage, first, &voice[0]);
    if (Succeeded(hr) && second) hr = ReverbMakeVoice(engine, stage, second, &voice[1]);
    if (Succeeded(hr)) hr = voice[0]->GetEffectParameters(0, &params, sizeof params);
    if (Succeeded(hr)) {
        WaveFormat format = MakeFloatFormat(1, kMixRate);
        format.formatTag = kFormatExtensible;
        format.cbSize = kExtensibleSize;
        format.validBitsPerSample = 32;
        format.subFormatTag = kFormatFloat;
        format.channelMask = kSpeakerFrontCenter;
        SendDescriptor sends[2] = {{0, voice[0]}, {0, voice[1]}};
        const VoiceSends list{voice[1] ? 2u : 1u, sends};
        hr = engine->CreateSourceVoice(&keepAliveVoice, &format, kVoiceNoSampleRateConversion, 1.0f, nullptr, &list,
                                       nullptr);
    }
    if (Succeeded(hr)) {
        for (std::uint32_t i = 0; i < 4800; i += 2) {
            keepAliveSamples[i] = std::bit_cast<float>(kReverbKeepAlivePositive);
            keepAliveSamples[i + 1] = std::bit_cast<float>(kReverbKeepAliveNegative);
        }
        AudioBuffer buffer{};
        buffer.flags = kEndOfStream;
        buffer.audioBytes = sizeof keepAliveSamples;
        // The buffer points into this object's own array and loops without end, so the object must
        // stay in place until Destroy has ended the voice.
        buffer.audioData = reinterpret_cast<const std::uint8_t*>(keepAliveSamples);
        buffer.loopCount = kLoopInfinite;
        hr = keepAliveVoice->SubmitSourceBuffer(&buffer);
        if (Succeeded(hr)) hr = keepAliveVoice->Start();
    }
    if (Succeeded(hr)) {
        volume = 1.0f;
        const float ones[6] = {1, 1, 1, 1, 1, 1};
        for (SubmixVoice* v : voice)
            if (v) v->SetChannelVolumes(6, ones);
        enabled = 1;
        for (SubmixVoice* v : voice)
            if (v && Failed(hr = v->SetEffectParameters(0, &params, sizeof params))) break;
    }
    if (Failed(hr)) {
        Destroy();
        return hr;
    }
    return kOk;
}

void CFzslReverb::Destroy() {
    if (keepAliveVoice) keepAliveVoice->DestroyVoice();
    keepAliveVoice = nullptr;
    // The source voice has gone by now, so nothing made here still sends to these voices when they
    // are destroyed.
    for (int i = 1; i >= 0; --i) {
        if (voice[i]) voice[i]->DestroyVoice();
        voice[i] = nullptr;
    }
    enabled = 0;
    volume = 0.0f;
}

} // namespace fzsl
