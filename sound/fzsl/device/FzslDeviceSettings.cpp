/*
 * Applies and reports the device's settings: master volume, listener, reverb, equaliser, limiter,
 * meters, auxiliary submixes and a detector. A typical setter checks its arguments, takes m_lock,
 * confirms the mastering voice exists, then passes the change on and keeps a copy of what the
 * caller gave. Getters mostly answer from those copies, so they return the caller's own numbers
 * and not the clamped or converted ones sent to the voices. Listener records go no further than
 * m_requests and a dirty mask here, while offset, depth bias and speaker angles go straight into
 * m_listener. Both equaliser interfaces share one set of coefficients, so the one set last is the
 * one heard.
 */
#include "sound/fzsl/device/FzslDeviceCore.h"

#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/fx/FzslFXEffects.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace fzsl {

using namespace plat::snd;

namespace {

// "in lo..hi" refuses not-a-number too.
bool SettingsInRange(float v, float lo, float hi) { return v >= lo && v <= hi; }

// The w component is ignored, since the listener and emitter code overwrites it with 0 or 1.
bool SettingsFinite3(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The cut-off meets the floor exactly: 1e-5 is -100 dB, so the curve has no step. 1.0 gives 0 and
// 0.5 gives about -6.02. Zero, negative input and not-a-number fail the comparison and read as
// -100, which keeps log10 off them.
float SettingsDb(float x) { return x > 1e-5f ? 20.0f * std::log10(x) : -100.0f; }

// A null source fills the set with the -100 dB floor, so a caller can show the result even when a
// meter could not be read.
void SettingsFillDb(SFzslLevelSet* out, const float* values) {
    out->reserved = 0;
    for (int i = 0; i < 8; ++i) out->values[i] = values ? SettingsDb(values[i]) : -100.0f;
}

// The cast turns a negative index into a huge unsigned value, so one comparison refuses both -1
// and anything from 4 up.
bool SettingsIndexPresent(std::int32_t index) { return static_cast<std::uint32_t>(index) < 4; }

// Which fields a typed equaliser description uses.
// The silent room the disabled reverb keeps running with.
ReverbParameters SettingsSilentReverb() {
    // What silences this room is the trio of -100 dB gains: room filter, reflections and reverb.
    // With the mix fully wet, no dry signal passes around them.
    ReverbParameters p{};
    p.wetDryMix = 100;
    p.reflectionsDelay = 20;
    p.reverbDelay = 40;
    p.rearDelay = 5;
    p.positionLeft = p.positionRight = 6;
    p.positionMatrixLeft = p.positionMatrixRight = 27;
    p.earlyDiffusion = p.lateDiffusion = 15;
    p.lowEQGain = 8;
    p.lowEQCutoff = 4;
    p.highEQGain = 7;
    p.highEQCutoff = 6;
    p.roomFilterFreq = 5000;
    p.roomFilterMain = -100;
    p.roomFilterHF = 0;
    p.reflectionsGain = -100;
    p.reverbGain = -100;
    p.decayTime = 1.0f;
    p.density = 100;
    p.roomSize = 100;
    return p;
}

} // namespace

// Declares the lock in the caller's own scope, so it is held until that method returns. It expands
// to several statements and contains a return, so it belongs at the top level of a method
// returning a result code, not under an unbraced if. m_lock guards the cached settings, so use it
// before touching them.
#define FZSL_DEVICE_LOCKED()            \
    plat::Lock deviceHold(m_lock);      \
    if (!m_masteringVoice) return kFzslNotInitialised

// While muted, the new volume is stored but not sent. Setting 0.5 under mute stays silent, and
// SetMute(0) then sends 0.5.
std::int32_t CFzslDeviceCore::SetMasterVolume(float volume) {
    if (!SettingsInRange(volume, 0.0f, 1.0f)) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    m_masterVolume = volume;
    if (!m_muted) m_masteringVoice->SetVolume(volume);
    return kFzslOk;
}

std::int32_t CFzslDeviceCore::GetMasterVolume(float* volume) {
    if (!volume) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    *volume = m_masterVolume;
    return kFzslOk;
}

// Leaves m_masterVolume alone, which is what lets unmuting restore the volume and GetMasterVolume
// report it during mute.
std::int32_t CFzslDeviceCore::SetMute(int on) {
    FZSL_DEVICE_LOCKED();
    m_muted = on != 0;
    m_masteringVoice->SetVolume(m_muted ? 0.0f : m_masterVolume);
    return kFzslOk;
}

// Fields outside the mask are neither checked nor copied, so they may hold garbage. The checks all
// finish before the first copy, so one bad field refuses the whole record and leaves the earlier
// requests as they were.
std::int32_t CFzslDeviceCore::SetListener(const SFzslListenerRecord* r, std::uint32_t mask) {
    if (!r) return kFzslBadArgument;
    if ((mask & kFzslListenerPosition) && !SettingsFinite3(r->position)) return kFzslBadArgument;
    if ((mask & kFzslListenerVelocity) && !SettingsFinite3(r->velocity)) return kFzslBadArgument;
    if ((mask & kFzslListenerFront) && !SettingsFinite3(r->front)) return kFzslBadArgument;
    if ((mask & kFzslListenerTop) && !SettingsFinite3(r->top)) return kFzslBadArgument;
    // The lower bound is the smallest normal float. Zero must be refused because the listener
    // divides the speed of sound by the unit scale.
    if ((mask & kFzslListenerUnitScale) && !SettingsInRange(r->unitScale, 1.1754944e-38f, FLT_MAX))
        return kFzslBadArgument;
    if ((mask & kFzslListenerRolloff) && !SettingsInRange(r->rolloffFactor, 0.0f, 10.0f)) return kFzslBadArgument;
    if ((mask & kFzslListenerDoppler) && !SettingsInRange(r->dopplerFactor, 0.0f, 10.0f)) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    if (mask & kFzslListenerPosition) m_requests.position = r->position;
    if (mask & kFzslListenerVelocity) m_requests.velocity = r->velocity;
    if (mask & kFzslListenerFront) m_requests.front = r->front;
    if (mask & kFzslListenerTop) m_requests.top = r->top;
    if (mask & kFzslListenerUnitScale) m_requests.unitScale = r->unitScale;
    if (mask & kFzslListenerRolloff) m_requests.rolloffFactor = r->rolloffFactor;
    if (mask & kFzslListenerDoppler) m_requests.dopplerFactor = r->dopplerFactor;
    // Or-ing keeps bits from an earlier call pending: position (0x01) followed by front (0x04)
    // leaves 0x05. 0x7F is the union of the seven listener flags, so unknown mask bits are
    // dropped.
    m_listenerDirty |= mask & 0x7F;
    return kFzslOk;
}

// Returns what was requested, which may not have reached m_listener yet.
std::int32_t CFzslDeviceCore::GetListener(SFzslListenerRecord* r) {
    if (!r) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    *r = m_requests;
    return kFzslOk;
}

std::int32_t CFzslDeviceCore::SetListenerOffset(float distance, float ratio) {
    if (!SettingsInRange(ratio, -1.0f, 1.0f)) return kFzslBadArgument;
    // A negative distance is accepted and means no offset: the listener then stores a zero shift
    // and Compute3D falls back to the emitter's own minimum distance. Zero and not-a-number fail
    // both tests and are refused.
    if (!(distance < 0.0f) && !SettingsInRange(distance, 1.17549e-37f, FLT_MAX)) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    m_listener.SetListenerOffset(distance, ratio);
    return kFzslOk;
}

std::int32_t CFzslDeviceCore::GetListenerOffset(float* distance, float* ratio) {
    if (!distance || !ratio) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    *distance = m_listener.OffsetDistance();
    *ratio = m_listener.OffsetRatio();
    return kFzslOk;
}

std::int32_t CFzslDeviceCore::SetPanDepthBias(float bias) {
    if (!SettingsInRange(bias, -1.0f, 1.0f)) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    m_listener.SetPanDepthBias(bias);
    return kFzslOk;
}

std::int32_t CFzslDeviceCore::GetPanDepthBias(float* bias) {
    if (!bias) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    *bias = m_listener.PanDepthBias();
    return kFzslOk;
}

// The range check lives in the listener, which keeps its previous angles when it answers false.
std::int32_t CFzslDeviceCore::SetSpeakerAngles(float front, float rear) {
    FZSL_DEVICE_LOCKED();
    return m_listener.SetSpeakerAngles(front, rear) ? kFzslOk : kFzslBadArgument;
}

std::int32_t CFzslDeviceCore::GetSpeakerAngles(float* front, float* rear) {
    if (!front || !rear) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    *front = m_listener.FrontAngle();
    *rear = m_listener.RearAngle();
    return kFzslOk;
}

// The work sits in SetReverbLocked, which takes no lock and does not test the mastering voice.
// Code that already holds m_lock can call that form directly.
std::int32_t CFzslDeviceCore::SetReverb(const SFzslReverbValues* values, float level) {
    FZSL_DEVICE_LOCKED();
    return SetReverbLocked(values, level);
}

std::int32_t CFzslDeviceCore::SetReverbLocked(const SFzslReverbValues* values, float level) {
    if (!values || !SettingsInRange(level, 0.0f, 1.0f)) return kFzslBadArgument;
    const float* v = values->values;
    // Must come before the clamps: std::clamp lets not-a-number through, and casting that to an
    // integer is undefined.
    for (int i = 0; i < 11; ++i)
        if (!std::isfinite(v[i])) return kFzslBadArgument;
    // Clamped to the level-2 ranges before the integer fields are cast.
    I3DL2Parameters room{};
    room.wetDryMix = 100;
    // Levels are in hundredths of a decibel, as in the I3DL2 standard, so -1000 is -10 dB. The
    // cast drops the fraction.
    room.room = static_cast<std::int32_t>(std::clamp(v[0], -10000.0f, 0.0f));
    room.roomHF = static_cast<std::int32_t>(std::clamp(v[1], -10000.0f, 0.0f));
    room.roomRolloffFactor = 0;
    room.decayTime = std::clamp(v[2], 0.1f, 20.0f);
    // Shortens the high-frequency decay to 0.6 of the request: 1.0 becomes 0.6, and the top of the
    // range, 2.0, becomes 1.2.
    room.decayHFRatio = 0.6f * std::clamp(v[3], 0.1f, 2.0f);
    // Early reflections are raised by 600 (6 dB) and capped again at 1000: 200 becomes 800, while
    // 500 stops at 1000.
    room.reflections = std::min(static_cast<std::int32_t>(std::clamp(v[4], -10000.0f, 1000.0f)) + 600, 1000);
    room.reflectionsDelay = std::clamp(v[5], 0.0f, 0.3f);
    room.reverb = static_cast<std::int32_t>(std::clamp(v[6], -10000.0f, 2000.0f));
    room.reverbDelay = std::clamp(v[7], 0.0f, 0.1f);
    room.diffusion = std::clamp(v[8], 0.0f, 100.0f);
    room.density = std::clamp(v[9], 0.0f, 100.0f);
    room.hfReference = std::clamp(v[10], 20.0f, 20000.0f);
    ReverbParameters native{};
    ReverbConvertI3DL2ToNative(&room, &native);
    // Parameter and volume changes tagged with this set wait for CommitChanges, so the reverb
    // voices switch together and not one after another.
    const std::uint32_t set = NextOperationSet();
    // Stored even while the reverb is disabled, because EnableReverb(true) sends this copy.
    m_reverb.params = native;
    // A disabled reverb keeps its silent room; sending the new one here would make it audible. The
    // volumes below are updated either way.
    if (m_reverb.enabled) {
        for (SubmixVoice* voice : m_reverb.voice)
            if (voice && Failed(voice->SetEffectParameters(0, &native, sizeof native, set))) return kFzslPlatformFailure;
    }
    // Full level maps to a gain of 0.8, and 0.5 to 0.4. GetReverb still reports the unscaled
    // level.
    const float gain = level * 0.8f;
    const float volumes[6] = {gain, gain, gain, gain, gain, gain};
    for (SubmixVoice* voice : m_reverb.voice)
        if (voice) voice->SetChannelVolumes(6, volumes, set);
    m_engine->CommitChanges(set);
    m_reverbValues = *values;
    m_reverbLevel = level;
    return kFzslOk;
}

std::int32_t CFzslDeviceCore::GetReverb(SFzslReverbValues* values, float* level) {
    if (!values || !level) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    *values = m_reverbValues;
    *level = m_reverbLevel;
    return kFzslOk;
}

std::int32_t CFzslDeviceCore::EnableReverb(bool on) {
    FZSL_DEVICE_LOCKED();
    if (!HasReverb()) return kFzslAbsent;
    m_reverb.enabled = on ? 1 : 0;
    const ReverbParameters params = on ? m_reverb.params : SettingsSilentReverb();
    for (SubmixVoice* voice : m_reverb.voice)
        if (voice) voice->SetEffectParameters(0, &params, sizeof params);
    return kFzslOk;
}

std::int32_t CFzslDeviceCore::IsReverbEnabled(bool* on) {
    if (!on) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    if (!HasReverb()) return kFzslAbsent;
    *on = m_reverb.enabled != 0;
    return kFzslOk;
}

// Sends the four bands as one block taken from m_eqCoefficients. Callers must hold m_lock, have
// checked m_eqIndex and have filled the coefficients first, as both equaliser setters do.
std::int32_t CFzslDeviceCore::SendEqCoefficients() {
    SFzslParamEQBlock block;
    std::memcpy(block.bands, m_eqCoefficients, sizeof block.bands);
    return Failed(m_masterSubmix->SetEffectParameters(static_cast<std::uint32_t>(m_eqIndex), &block, sizeof block))
               ? kFzslPlatformFailure
               : kFzslOk;
}

std::int32_t CFzslDeviceCore::SetParamEQ(const SFzslEqBand* bands, bool enable) {
    FZSL_DEVICE_LOCKED();
    return SetParamEQLocked(bands, enable);
}

// Null bands leave the filters alone and just switch the effect on or off. Like SetReverbLocked,
// it relies on its caller for the lock.
std::int32_t CFzslDeviceCore::SetParamEQLocked(const SFzslEqBand* bands, bool enable) {
    if (!SettingsIndexPresent(m_eqIndex)) return kFzslAbsent;
    if (bands) {
        SFzslBiquadCoefficients records[4];
        for (int i = 0; i < 4; ++i) {
            // Infinities are let through on purpose of the clamps below: an infinite frequency
            // becomes 20000. Not-a-number would survive a clamp, so it is refused here.
            if (std::isnan(bands[i].frequency) || std::isnan(bands[i].gain) || std::isnan(bands[i].bandwidth))
                return kFzslBadArgument;
            const float f = std::clamp(bands[i].frequency, 20.0f, 20000.0f);
            // Gain is linear, and these limits are about -18 and +18 dB.
            const float g = std::clamp(bands[i].gain, 0.126f, 7.94f);
            const float bw = std::clamp(bands[i].bandwidth, 0.1f, 2.0f);
            // A wider band or a higher gain lowers q. Gain 1 with bandwidth 1 gives 0.5, and gain
            // 4 with bandwidth 1 gives 0.25. The clamps keep the divisor above zero.
            const float q = 1.0f / (2.0f * std::sqrt(g) * bw);
            // The design takes frequency as a fraction of a 48000 Hz rate: 1000 Hz is about
            // 0.0208, and the 20000 Hz limit is about 0.417, below the half-rate bound of 0.5.
            // Results go into a local array, so a refusal at a later band leaves the coefficients
            // in use unchanged.
            if (!FzslDesignNormalised(kFzslFilterPeaking, f / 48000.0f, q, g, &records[i])) return kFzslBadArgument;
        }
        std::memcpy(m_eqCoefficients, records, sizeof records);
        const std::int32_t sent = SendEqCoefficients();
        if (sent != kFzslOk) return sent;
        // Reached only after a successful send, so GetParamEQ does not report bands the effect
        // refused. The values are kept as given, before clamping.
        std::memcpy(m_eqBands, bands, sizeof m_eqBands);
    }
    const auto index = static_cast<std::uint32_t>(m_eqIndex);
    if (enable)
        m_masterSubmix->EnableEffect(index);
    else
        m_masterSubmix->DisableEffect(index);
    return kFzslOk;
}

// Either output may be null. The bands are those last given to SetParamEQ; SetEQFilters keeps its
// own descriptions and does not alter these.
std::int32_t CFzslDeviceCore::GetParamEQ(SFzslEqBand* bands, bool* enabled) {
    FZSL_DEVICE_LOCKED();
    if (!SettingsIndexPresent(m_eqIndex)) return kFzslAbsent;
    if (bands) std::memcpy(bands, m_eqBands, sizeof m_eqBands);
    if (enabled) m_masterSubmix->GetEffectState(static_cast<std::uint32_t>(m_eqIndex), enabled);
    return kFzslOk;
}

// Takes four typed filters in place of peaking bands and overwrites the same coefficients. It does
// not switch the effect on; EnableEQ does that. All four must validate and design before anything
// is stored.
std::int32_t CFzslDeviceCore::SetEQFilters(const SFzslFilterParams* filters) {
    if (!filters) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    if (!SettingsIndexPresent(m_eqIndex)) return kFzslAbsent;
    SFzslBiquadCoefficients records[4];
    for (int i = 0; i < 4; ++i) {
        const SFzslFilterParams& d = filters[i];
        if (!FzslFilterParamsValid(d)) return kFzslBadArgument;
        if (!FzslDesignFilter(d, &records[i])) return kFzslBadArgument;
    }
    std::memcpy(m_eqFilters, filters, sizeof m_eqFilters);
    std::memcpy(m_eqCoefficients, records, sizeof records);
    return SendEqCoefficients();
}

std::int32_t CFzslDeviceCore::GetEQFilters(SFzslFilterParams* filters) {
    if (!filters) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    if (!SettingsIndexPresent(m_eqIndex)) return kFzslAbsent;
    // Before any set these are four pass-through descriptions.
    std::memcpy(filters, m_eqFilters, sizeof m_eqFilters);
    return kFzslOk;
}

std::int32_t CFzslDeviceCore::EnableEQ(bool on) {
    FZSL_DEVICE_LOCKED();
    if (!SettingsIndexPresent(m_eqIndex)) return kFzslAbsent;
    const auto index = static_cast<std::uint32_t>(m_eqIndex);
    return Failed(on ? m_masterSubmix->EnableEffect(index) : m_masterSubmix->DisableEffect(index)) ? kFzslPlatformFailure
                                                                                                  : kFzslOk;
}

std::int32_t CFzslDeviceCore::IsEQEnabled(bool* on) {
    if (!on) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    if (!SettingsIndexPresent(m_eqIndex)) return kFzslAbsent;
    m_masterSubmix->GetEffectState(static_cast<std::uint32_t>(m_eqIndex), on);
    return kFzslOk;
}

// Null params keep the current parameters and just switch the effect.
std::int32_t CFzslDeviceCore::SetLimiter(const float* params, bool enable) {
    FZSL_DEVICE_LOCKED();
    if (!SettingsIndexPresent(m_limiterIndex)) return kFzslAbsent;
    const auto index = static_cast<std::uint32_t>(m_limiterIndex);
    if (params) {
        std::memcpy(m_limiterParams, params, sizeof m_limiterParams);
        // 20 bytes are five floats, so the caller's array must hold at least that many.
        if (Failed(m_masterSubmix->SetEffectParameters(index, params, 20))) return kFzslPlatformFailure;
    }
    return Failed(enable ? m_masterSubmix->EnableEffect(index) : m_masterSubmix->DisableEffect(index))
               ? kFzslPlatformFailure
               : kFzslOk;
}

// Fills the output on failure too, with the -100 dB floor, so callers may ignore the result. The
// negative test also covers a meter that has no index.
std::int32_t CFzslDeviceCore::ReadMeterDb(std::int32_t index, Voice* voice, SFzslLevelSet* out) {
    SFzslLevelMeterBlock block{};
    if (index < 0 || !voice || Failed(voice->GetEffectParameters(static_cast<std::uint32_t>(index), &block, sizeof block))) {
        SettingsFillDb(out, nullptr);
        return kFzslPlatformFailure;
    }
    SettingsFillDb(out, block.peak);
    return kFzslOk;
}

std::int32_t CFzslDeviceCore::GetLimiter(float* params, SFzslLevelSet* meterDb, bool* enabled) {
    FZSL_DEVICE_LOCKED();
    if (!SettingsIndexPresent(m_limiterIndex)) return kFzslAbsent;
    if (params) {
        std::memcpy(params, m_limiterParams, sizeof m_limiterParams);
        // The slot after the five parameters carries the limiter's live output, so the caller's
        // array needs room for six floats. Relaxed order is enough because the value is read on
        // its own.
        params[5] = m_limiterOutput.load(std::memory_order_relaxed);
    }
    // Reads the separate meter at m_preMeterIndex, not the limiter. A missing meter gives floor
    // values and does not fail the call.
    if (meterDb) ReadMeterDb(m_preMeterIndex, m_masterSubmix, meterDb);
    if (enabled) m_masterSubmix->GetEffectState(static_cast<std::uint32_t>(m_limiterIndex), enabled);
    return kFzslOk;
}

std::int32_t CFzslDeviceCore::EnableLimiter(bool on) {
    FZSL_DEVICE_LOCKED();
    if (!SettingsIndexPresent(m_limiterIndex)) return kFzslAbsent;
    const auto index = static_cast<std::uint32_t>(m_limiterIndex);
    return Failed(on ? m_masterSubmix->EnableEffect(index) : m_masterSubmix->DisableEffect(index)) ? kFzslPlatformFailure
                                                                                                  : kFzslOk;
}

std::int32_t CFzslDeviceCore::IsLimiterEnabled(bool* on) {
    if (!on) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    if (!SettingsIndexPresent(m_limiterIndex)) return kFzslAbsent;
    m_masterSubmix->GetEffectState(static_cast<std::uint32_t>(m_limiterIndex), on);
    return kFzslOk;
}

// Writes RMS levels to the first set and held peaks to the second. Peaks build up across calls in
// m_peakHold until a call asks for a reset; RMS is not held.
std::int32_t CFzslDeviceCore::GetLevels(SFzslLevelSet* a, SFzslLevelSet* b, bool reset, bool decibels) {
    FZSL_DEVICE_LOCKED();
    // Leaves before the peaks are touched, so a call with two null sets does not reset them
    // either.
    if (!a && !b) return kFzslOk;
    if (!SettingsIndexPresent(m_masterMeterIndex)) return kFzslAbsent;
    SFzslLevelMeterBlock block{};
    if (Failed(m_masterSubmix->GetEffectParameters(static_cast<std::uint32_t>(m_masterMeterIndex), &block,
                                                   sizeof block)))
        return kFzslPlatformFailure;
    // The merge precedes the reset, so the resetting call still reports the old maximum. With 0.7
    // held and 0.5 measured it returns 0.7, clears the hold, and the next call starts from its own
    // measurement.
    for (int i = 0; i < 8; ++i) block.peak[i] = std::max(block.peak[i], m_peakHold[i]);
    if (reset)
        std::memset(m_peakHold, 0, sizeof m_peakHold);
    else
        std::memcpy(m_peakHold, block.peak, sizeof m_peakHold);
    auto fill = [decibels](SFzslLevelSet* out, const float* values) {
        if (!out) return;
        out->reserved = 0;
        for (int i = 0; i < 8; ++i) out->values[i] = decibels ? SettingsDb(values[i]) : values[i];
    };
    fill(a, block.rms);
    fill(b, block.peak);
    return kFzslOk;
}

// Just stores the values under the lock; no voice is called from here.
std::int32_t CFzslDeviceCore::SetAuxParams(std::uint32_t index, const float* values) {
    if (index >= 4 || !values) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    if (!m_auxSubmix[index]) return kFzslAbsent;
    std::memcpy(m_auxParams[index], values, sizeof m_auxParams[index]);
    return kFzslOk;
}

// The values array must hold six floats: five stored parameters, then the live limiter output for
// that submix.
std::int32_t CFzslDeviceCore::GetAuxState(std::uint32_t index, float* values, SFzslLevelSet* meterDb) {
    if (index >= 4 || !values) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    if (!m_auxSubmix[index]) return kFzslAbsent;
    std::memcpy(values, m_auxParams[index], 5 * sizeof(float));
    values[5] = m_auxLimiterOutput[index].load(std::memory_order_relaxed);
    if (meterDb) {
        if (m_auxMeterIndex >= 0 && m_auxMeterIndex < 2)
            ReadMeterDb(m_auxMeterIndex, m_auxSubmix[index], meterDb);
        else
            SettingsFillDb(meterDb, nullptr);
    }
    return kFzslOk;
}

std::int32_t CFzslDeviceCore::SetDetector(const float* values) {
    if (!values) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    if (!m_detectorSubmix) return kFzslAbsent;
    std::memcpy(m_detectorParams, values, sizeof m_detectorParams);
    // The effect wants a linear threshold: -20 dB becomes 0.1. The decibel form stays in
    // m_detectorParams, so GetDetector returns exactly what was set.
    m_detectorNative[0] = std::pow(10.0f, values[0] * 0.05f);
    m_detectorNative[1] = values[1];
    return m_detectorSubmix->SetEffectParameters(0, m_detectorNative, sizeof m_detectorNative);
}

std::int32_t CFzslDeviceCore::GetDetector(SFzslDetectorState* state) {
    if (!state) return kFzslBadArgument;
    FZSL_DEVICE_LOCKED();
    if (!m_detectorSubmix) return kFzslAbsent;
    // One atomic float carries two facts, the magnitude as level and the sign as state, so they
    // cannot disagree. -0.5 reads as about -6.02 dB and not detected.
    const float level = m_detectorLevel.load(std::memory_order_relaxed);
    state->thresholdDb = m_detectorParams[0];
    state->holdTime = m_detectorParams[1];
    state->levelDb = SettingsDb(std::fabs(level));
    // signbit tells -0.0 from 0.0, which a "less than zero" test would not.
    state->detected = std::signbit(level) ? 0u : 1u;
    return kFzslOk;
}

// Needs the engine but no mastering voice, so it takes the lock by hand and can answer before the
// voice exists.
std::int32_t CFzslDeviceCore::GetOutputDetails(DeviceDetails* details) {
    if (!details) return kFzslBadArgument;
    plat::Lock hold(m_lock);
    if (!m_engine) return kNotInitialized;
    return m_engine->GetDeviceDetails(m_config.outputIndex, details);
}

// Takes no lock. A non-null result carries a reference that the caller must release; null means no
// engine is published.
Engine* CFzslDeviceCore::GetEngine() {
    Engine* engine = m_engineShared.load(std::memory_order_acquire);
    if (engine) engine->AddRef();
    return engine;
}

#undef FZSL_DEVICE_LOCKED

} // namespace fzsl
