/*
 * Builds the source voice of a stream and turns its channel layout into the matrices of three
 * outputs: speakers, stereo reverb and detector. CreateVoice checks the layout, makes the effect
 * chain and the voice, then fills m_channelMap for more than one channel. ApplyChannelMatrix
 * multiplies that map by the user matrix and derives m_sendRows, the stereo fold-down that
 * ApplySend and SetDetectorSend read. Mono streams skip the map and are placed by the pan laws or
 * a channel mask. The setters return kFalse while there is no voice.
 */
#include "sound/fzsl/voice/FzslStreamVoiceCore.h"

#include "platform/snd/MixerEffects.h"
#include "sound/fzsl/device/FzslDeviceCore.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzsl {

using namespace plat::snd;

namespace {

// Taking the array by reference keeps sizeof m at all 64 floats; a plain pointer parameter would
// clear only a few bytes.
void StreamIdentity(float (&m)[8][8]) {
    std::memset(m, 0, sizeof m);
    for (int i = 0; i < 8; ++i) m[i][i] = 1.0f;
}

} // namespace

CFzslStreamVoiceCore::CFzslStreamVoiceCore() { StreamIdentity(m_userMatrix); }

// The voice runs filters stored in this object, so it has to go before the members do.
CFzslStreamVoiceCore::~CFzslStreamVoiceCore() { DestroyVoice(); }

void CFzslStreamVoiceCore::DestroyVoice() {
    if (m_voice) m_voice->DestroyVoice();
    m_voice = nullptr;
}

bool CFzslStreamVoiceCore::GetVoiceState(VoiceState* out) const {
    if (!m_voice || !out) return false;
    m_voice->GetState(out);
    return true;
}

// A null device or format or too many filters returns before anything changes. Later failures come
// after DestroyVoice, so they leave the object without a voice.
HResult CFzslStreamVoiceCore::CreateVoice(CFzslDeviceCore* device, const SFzslStreamVoiceParams& p,
                                          std::uint32_t operationSet) {
    if (!device || !p.format || p.filterCount > 2) return kInvalidArg;
    // Has to come before the filters are built, since they are placed in the same storage the old
    // voice was using.
    DestroyVoice();
    m_pitch = 0.0f;
    m_panX = 0.0f;
    m_lfeLevel = p.lfeLevel;
    m_sendLevel = 0.0f;
    StreamIdentity(m_userMatrix);
    std::memset(m_sendRows, 0, sizeof m_sendRows);

    const std::uint32_t channels = p.format->channels;
    const std::uint32_t tracks = p.tracks;
    // Twelve is also the width of the per-channel arrays in this class, so this test keeps their
    // loops in range.
    if (channels < 1 || channels > 12) return kFail;
    if (tracks < 1 || tracks > channels || channels % tracks != 0) return kFail;
    const std::uint32_t perTrack = channels / tracks;
    // A single track may have 1 to 8 channels. Several tracks need 2, 4 or 6 channels each: 12
    // channels pass as 6 x 2, 3 x 4 or 2 x 6, while 9 channels in 3 tracks fail.
    if (tracks == 1 ? channels > 8 : (perTrack != 2 && perTrack != 4 && perTrack != 6)) return kFail;
    std::uint32_t mask = p.maskHint;
    if (mask == 0 && tracks == 1 && channels > 1 && p.format->formatTag == kFormatExtensible)
        mask = p.format->channelMask;
    std::uint32_t vorbis = p.vorbisOrder ? 1 : 0;
    if (vorbis) {
        if (tracks > 1) return kFail;
        // These counts have their own source order in BuildChannelMap, and their mask replaces any
        // hint. Other counts clear the Vorbis mark and go through the ordinary mask path.
        switch (channels) {
            case 3: mask = 0x7; break;
            case 5: mask = 0x607; break;
            case 6: mask = 0x60F; break;
            case 7: mask = 0x70F; break;
            case 8: mask = 0x63F; break;
            default: vorbis = 0; break;
        }
    }
    m_channels = channels;
    m_channelMask = mask;
    m_tracks = tracks;
    m_vorbisOrder = vorbis;

    // Outputs the route does not fill stay null, which the matrix setters take as nothing to do.
    for (SendDescriptor& s : m_sends) s = SendDescriptor{0, nullptr};
    const VoiceSends sends{device->GetRouteSends(m_sends, p.route), m_sends};
    EffectDescriptor chain[3];
    std::uint32_t count = 0;
    m_meterIndex = m_filterIndex[0] = m_filterIndex[1] = kAbsent;
    std::uint32_t flags = p.flags;
    if (p.withMeter) {
        IAudioEffect* meter = nullptr;
        // A meter that cannot be made is only left out.
        if (Succeeded(CreateVolumeMeter(&meter))) {
            // Effect calls go by position in the chain, so each index is noted as its entry is
            // added. With a meter and two filters these are 0, 1 and 2; without the meter the
            // filters move down to 0 and 1.
            m_meterIndex = count;
            chain[count++] = EffectDescriptor{meter, true, channels};
        }
    }
    // A caller that sets only the filter flag still gets one biquad. The flag is removed below
    // because the biquad does that work.
    const std::uint32_t filters = p.filterCount == 0 && (flags & kVoiceUseFilter) ? 1 : p.filterCount;
    for (std::uint32_t k = 0; k < filters; ++k) {
        auto* filter = new (m_filterStorage[k]) CFzslFXBiquadFilter(device->CpuFeatures());
        m_filterIndex[k] = count;
        chain[count++] = EffectDescriptor{filter, true, channels};
    }
    flags &= ~kVoiceUseFilter;
    Engine* engine = device->GetEngine();
    HResult hr = kNotInitialized;
    if (engine) {
        const EffectChain effects{count, chain};
        hr = engine->CreateSourceVoice(&m_voice, p.format, flags, p.maxRatio, p.callback, &sends,
                                       count ? &effects : nullptr);
        engine->Release();
    }
    // The references made here are dropped even when creation failed or there was no engine.
    for (std::uint32_t i = 0; i < count; ++i) chain[i].effect->Release();
    if (Failed(hr)) {
        m_voice = nullptr;
        return hr;
    }
    if (p.maxRatio < 1.0f) m_pitch = std::log2(p.maxRatio);
    if (channels == 1) {
        // Reads the gains the voice starts with. Placement below replaces them unless no matrix
        // can be made from the channel mask.
        if (m_sends[1].outputVoice) {
            float pair[2] = {0, 0};
            m_voice->GetOutputMatrix(m_sends[1].outputVoice, 1, 2, pair);
            m_sendRows[0][0] = pair[0];
            m_sendRows[1][0] = pair[1];
        }
    } else {
        BuildChannelMap();
    }
    ApplyChannelMatrix(operationSet);
    // Runs after ApplyChannelMatrix because it reads m_sendRows. It is not called again, so later
    // matrix or send level changes do not reach the detector.
    SetDetectorSend(operationSet);
    return hr;
}

// Fills speaker rows by source columns. Sources left at zero are silent.
void CFzslStreamVoiceCore::BuildChannelMap() {
    std::memset(m_channelMap, 0, sizeof m_channelMap);
    auto& map = m_channelMap;
    const float k = kFzslInvSqrt2;
    // All tracks share one layout, so only the columns of a single track are filled and the
    // channel mask is not used.
    if (m_tracks > 1) {
        const std::uint32_t n = m_channels / m_tracks;
        map[kFzslFL][0] = 1;
        map[kFzslFR][1] = 1;
        if (n == 4) {
            map[kFzslSL][2] = 1;
            map[kFzslSR][3] = 1;
        } else if (n == 6) {
            map[kFzslFC][2] = 1;
            map[kFzslLFE][3] = 1;
            map[kFzslSL][4] = 1;
            map[kFzslSR][5] = 1;
        }
        return;
    }
    if (m_vorbisOrder) {
        map[kFzslFL][0] = 1;
        map[kFzslFC][1] = 1;
        map[kFzslFR][2] = 1;
        if (m_channels >= 5) {
            map[kFzslSL][3] = 1;
            map[kFzslSR][4] = 1;
        }
        if (m_channels == 6) map[kFzslLFE][5] = 1;
        // The single back channel is source 5 here and goes to both back speakers at k.
        if (m_channels == 7) {
            map[kFzslBL][5] = k;
            map[kFzslBR][5] = k;
            map[kFzslLFE][6] = 1;
        }
        if (m_channels == 8) {
            map[kFzslBL][5] = 1;
            map[kFzslBR][6] = 1;
            map[kFzslLFE][7] = 1;
        }
        return;
    }
    std::uint32_t mask = m_channelMask;
    if (mask == 0) {
        // Default masks by channel count, used when none was given. Index 8 is the highest, as a
        // single track has at most 8 channels, and mono never comes here.
        static constexpr std::uint32_t kByCount[9] = {0, 0, 0x3, 0xB, 0x33, 0x607, 0x60F, 0x70F, 0x63F};
        mask = kByCount[m_channels];
    }
    // Back surrounds without side surrounds play on the sides.
    if ((mask & 0x630) == 0x30) mask ^= 0x630;
    std::uint32_t source = 0;
    // The n-th set bit, counted from the lowest, belongs to source n. With 0xB, source 2 is the
    // LFE. A mask with too few bits leaves the last sources silent; surplus bits are ignored.
    for (std::uint32_t bit = 0; bit < 11 && source < m_channels; ++bit) {
        if (!(mask & (1u << bit))) continue;
        switch (1u << bit) {
            case 0x1: map[kFzslFL][source] = 1; break;
            case 0x2: map[kFzslFR][source] = 1; break;
            case 0x4: map[kFzslFC][source] = 1; break;
            case 0x8: map[kFzslLFE][source] = 1; break;
            case 0x10: map[kFzslBL][source] = 1; break;
            case 0x20: map[kFzslBR][source] = 1; break;
            case 0x40: map[kFzslFL][source] = k; map[kFzslFC][source] = k; break;
            case 0x80: map[kFzslFR][source] = k; map[kFzslFC][source] = k; break;
            case 0x100: map[kFzslBL][source] = k; map[kFzslBR][source] = k; break;
            case 0x200: map[kFzslSL][source] = 1; break;
            case 0x400: map[kFzslSR][source] = 1; break;
        }
        ++source;
    }
}

HResult CFzslStreamVoiceCore::SetMainMatrix(const float* matrix, std::uint32_t operationSet) {
    if (!m_voice || !m_sends[0].outputVoice) return kFalse;
    return m_voice->SetOutputMatrix(m_sends[0].outputVoice, m_channels, 8, matrix, operationSet);
}

// Rows are packed by m_channels, not by 12, so the right row starts directly after the last left
// entry.
HResult CFzslStreamVoiceCore::ApplySend(std::uint32_t operationSet) {
    if (!m_voice || !m_sends[1].outputVoice) return kFalse;
    float m[2 * 12];
    for (std::uint32_t s = 0; s < m_channels; ++s) {
        m[0 * m_channels + s] = m_sendLevel * m_sendRows[0][s];
        m[1 * m_channels + s] = m_sendLevel * m_sendRows[1][s];
    }
    return m_voice->SetOutputMatrix(m_sends[1].outputVoice, m_channels, 2, m, operationSet);
}

HResult CFzslStreamVoiceCore::SetDetectorSend(std::uint32_t operationSet) {
    if (!m_voice || !m_sends[2].outputVoice) return kFalse;
    float m[12];
    // Folds left and right into one level without m_sendLevel. A centre source has 0.707 in both
    // rows and gives about 1; a source only on FL gives about 0.707.
    for (std::uint32_t i = 0; i < m_channels; ++i)
        m[i] = m_channels == 1 ? 1.0f : (m_sendRows[0][i] + m_sendRows[1][i]) * kFzslInvSqrt2;
    return m_voice->SetOutputMatrix(m_sends[2].outputVoice, m_channels, 1, m, operationSet);
}

HResult CFzslStreamVoiceCore::ApplyMonoPlacement(const float* matrix8, const SFzslPanGains& gains,
                                                 std::uint32_t operationSet) {
    m_sendRows[0][0] = gains.left;
    m_sendRows[1][0] = gains.right;
    const HResult hr = SetMainMatrix(matrix8, operationSet);
    if (Failed(hr)) return hr;
    // The result is dropped on purpose of the return value: a missing reverb output does not make
    // the placement fail.
    ApplySend(operationSet);
    return hr;
}

HResult CFzslStreamVoiceCore::ApplyChannelMatrix(std::uint32_t operationSet) {
    if (m_channels == 1) {
        if (m_channelMask == 0) return SetPan(m_panX, operationSet);
        float m[8];
        SFzslPanGains g;
        if (!FzslChannelMaskMatrix(m_channelMask, m_lfeLevel, m, &g)) return kFalse;
        return ApplyMonoPlacement(m, g, operationSet);
    }
    // Each entry is the level from source s to speaker r, with the channel map applied first and
    // the user matrix after it.
    float product[8][8] = {};
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 8; ++s)
            for (int k = 0; k < 8; ++k) product[r][s] += m_userMatrix[r][k] * m_channelMap[k][s];
    const std::uint32_t n = m_channels / m_tracks;
    std::memset(m_sendRows, 0, sizeof m_sendRows);
    for (std::uint32_t s = 0; s < n; ++s) {
        // Centre, side and back are folded into the stereo send at reduced level. The LFE has no
        // term, so it does not feed the reverb.
        m_sendRows[0][s] = product[kFzslFL][s] +
                           kFzslInvSqrt2 * (product[kFzslFC][s] + product[kFzslSL][s] + product[kFzslBL][s]);
        m_sendRows[1][s] = product[kFzslFR][s] +
                           kFzslInvSqrt2 * (product[kFzslFC][s] + product[kFzslSR][s] + product[kFzslBR][s]);
    }
    // Repeats the first track's columns for the others. With two tracks of two channels, source 3
    // is t = 1, s = 1 and copies source 1.
    for (std::uint32_t t = 1; t < m_tracks; ++t)
        for (std::uint32_t s = 0; s < n; ++s) {
            m_sendRows[0][t * n + s] = m_sendRows[0][s];
            m_sendRows[1][t * n + s] = m_sendRows[1][s];
        }
    float main[8 * 12];
    for (std::uint32_t r = 0; r < 8; ++r)
        for (std::uint32_t t = 0; t < m_tracks; ++t)
            for (std::uint32_t s = 0; s < n; ++s) main[r * m_channels + t * n + s] = product[r][s];
    const HResult hr = SetMainMatrix(main, operationSet);
    if (Failed(hr)) return hr;
    ApplySend(operationSet);
    return hr;
}

HResult CFzslStreamVoiceCore::SetPan(float x, std::uint32_t operationSet) {
    if (!m_voice || m_channels != 1 || m_channelMask != 0) return kFalse;
    m_panX = x;
    float m[8];
    SFzslPanGains g;
    FzslPanMatrix(x, m, &g);
    return ApplyMonoPlacement(m, g, operationSet);
}

HResult CFzslStreamVoiceCore::SetPan3D(float x, float y, bool centreMode, std::uint32_t operationSet) {
    if (!m_voice || m_channels != 1 || m_channelMask != 0) return kFalse;
    float m[8];
    SFzslPanGains g;
    FzslPan3DMatrix(x, y, centreMode, m_lfeLevel, m, &g);
    return ApplyMonoPlacement(m, g, operationSet);
}

HResult CFzslStreamVoiceCore::SetPanSpread(float x, float y, float centreWeight, std::uint32_t operationSet) {
    if (!m_voice || m_channels != 1 || m_channelMask != 0) return kFalse;
    float m[8];
    SFzslPanGains g;
    FzslPanSpreadMatrix(x, y, centreWeight, m_lfeLevel, m, &g);
    return ApplyMonoPlacement(m, g, operationSet);
}

// A matrix equal to the current one returns kFalse, while null is applied even if identity is
// already set. On a mono voice the matrix is stored but takes no part in the placement.
HResult CFzslStreamVoiceCore::SetChannelMatrix(const float* matrix, std::uint32_t operationSet) {
    if (!m_voice) return kFalse;
    float wanted[8][8];
    if (matrix)
        std::memcpy(wanted, matrix, sizeof wanted);
    else
        StreamIdentity(wanted);
    if (matrix && std::memcmp(wanted, m_userMatrix, sizeof wanted) == 0) return kFalse;
    std::memcpy(m_userMatrix, wanted, sizeof wanted);
    ApplyChannelMatrix(operationSet);
    return kOk;
}

HResult CFzslStreamVoiceCore::SetSendLevel(float level, std::uint32_t operationSet) {
    if (!m_voice) return kFalse;
    m_sendLevel = level;
    return ApplySend(operationSet);
}

HResult CFzslStreamVoiceCore::SetPitch(float octaves) {
    if (!m_voice) return kFalse;
    const HResult hr = m_voice->SetFrequencyRatio(std::exp2(octaves));
    if (Succeeded(hr)) m_pitch = octaves;
    return hr;
}

HResult CFzslStreamVoiceCore::SetFilterCutoff(int slot, std::uint32_t type, std::uint32_t hz,
                                              std::uint32_t operationSet) {
    // The chain has at most three effects, so this also catches kAbsent. With one filter, slot 1
    // is absent and SetHighPassCutoff does nothing.
    if (!m_voice || m_filterIndex[slot] >= 3) return kFalse;
    SFzslBiquadCoefficients record;
    if (hz == 0) {
        record = FzslBypassCoefficients();
    } else if (!FzslDesignNormalised(type, static_cast<float>(hz) * kFzslHzToNormalised, kFzslButterworthQ, 0.0f,
                                     &record)) {
        return kFalse;
    }
    return SetCoefficients(static_cast<std::uint32_t>(slot), record, operationSet);
}

HResult CFzslStreamVoiceCore::SetLowPassCutoff(std::uint32_t hz, std::uint32_t operationSet) {
    return SetFilterCutoff(0, kFzslFilterLowPass, hz, operationSet);
}

HResult CFzslStreamVoiceCore::SetHighPassCutoff(std::uint32_t hz, std::uint32_t operationSet) {
    return SetFilterCutoff(1, kFzslFilterHighPass, hz, operationSet);
}

HResult CFzslStreamVoiceCore::SetCoefficients(std::uint32_t slot, const SFzslBiquadCoefficients& record,
                                              std::uint32_t operationSet) {
    if (!m_voice || slot >= 2 || m_filterIndex[slot] >= 3) return kFalse;
    m_coefficients[slot] = record;
    return m_voice->SetEffectParameters(m_filterIndex[slot], &record, sizeof record, operationSet);
}

HResult CFzslStreamVoiceCore::SetTrackVolume(std::int32_t track, float volume, std::uint32_t operationSet) {
    if (!m_voice || track < 0 || static_cast<std::uint32_t>(track) >= m_tracks) return kFalse;
    float volumes[12];
    if (m_tracks == 1) {
        for (std::uint32_t i = 0; i < m_channels; ++i) volumes[i] = volume;
    } else {
        // The mixer takes volumes for all channels at once, so the others are read back first.
        // With 6 channels in 3 tracks, track 1 changes channels 2 and 3 only.
        m_voice->GetChannelVolumes(m_channels, volumes);
        const std::uint32_t n = m_channels / m_tracks;
        for (std::uint32_t i = 0; i < n; ++i) volumes[static_cast<std::uint32_t>(track) * n + i] = volume;
    }
    return m_voice->SetChannelVolumes(m_channels, volumes, operationSet);
}

bool CFzslStreamVoiceCore::GetMeterLevel(float* level) {
    if (!level) return false;
    *level = 0.0f;
    if (!m_voice || m_meterIndex >= 3) return false;
    float rms[12] = {};
    VolumeMeterLevels levels{nullptr, rms, m_channels};
    if (Failed(m_voice->GetEffectParameters(m_meterIndex, &levels, kVolumeMeterLevelsBytes))) return false;
    if (levels.channelCount == 0) {
        *level = rms[0];
        return true;
    }
    float sum = 0.0f;
    // Adds the channels by power: 0.3 and 0.4 give 0.5. Two channels at 1 give about 1.41, so the
    // level can pass 1.
    for (std::uint32_t i = 0; i < levels.channelCount; ++i) sum += rms[i] * rms[i];
    *level = std::sqrt(sum);
    return true;
}

} // namespace fzsl
