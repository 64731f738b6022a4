/*
 * Exposes the sound device as plain functions on a CFzslDeviceCore pointer, so callers need
 * neither the class definition nor a heap. A caller asks for the work size, creates the device in
 * a block of at least that size, passes the resulting pointer to the other calls, and destroys the
 * device before reusing the block. Creation puts the core object at the start of the block and its
 * effects behind it. The remaining functions forward to the core and turn a null device into an
 * error code or a neutral value.
 */
#include "sound/fzsl/device/FzslDevice.h"

#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"

#include <new>

namespace fzsl {

// A null config gives 0, which no real config can give, because the core object itself is part of
// the size.
std::uint32_t FzslDeviceGetWorkSize(const SFzslDeviceConfig* config) {
    return config ? CFzslDeviceCore::WorkSize(*config) : 0;
}

std::int32_t FzslDeviceCreate(CFzslDeviceCore** outObject, const SFzslDeviceConfig* config, void* memory,
                              std::uint32_t memorySize) {
    // Without outObject there is nowhere to report the device, so this is tested first. The
    // pointer is then cleared before the other checks, so each later failure leaves the caller
    // with null.
    if (!outObject) return kFzslBadArgument;
    *outObject = nullptr;
    if (!memory || !config || !FzslIsAlignedFor<CFzslDeviceCore>(memory)) return kFzslBadArgument;
    // The size is recomputed from the config, so a block measured for a config with fewer effects
    // is refused here instead of being overrun by Initialize.
    if (memorySize < CFzslDeviceCore::WorkSize(*config)) return kFzslBadArgument;
    auto* device = new (memory) CFzslDeviceCore;
    // Rounds the object size up to a multiple of 16, as WorkSize does: 1000 bytes would put the
    // work area at offset 1008. The two roundings must stay the same, or the last effect would run
    // past the measured size.
    unsigned char* workArea = static_cast<unsigned char*>(memory) + ((sizeof(CFzslDeviceCore) + 15) & ~std::size_t(15));
    const std::int32_t result = device->Initialize(*config, workArea);
    // Initialize can fail with the worker already started, so Terminate has to run before the
    // destructor deletes the locks that Terminate takes.
    if (result != kFzslOk) {
        device->Terminate();
        device->~CFzslDeviceCore();
        return result;
    }
    *outObject = device;
    return kFzslOk;
}

// Runs the destructor by hand because the object was built with placement new. The returned
// pointer is the address given to Create as memory, so the caller can free the block through it;
// null comes back as null.
CFzslDeviceCore* FzslDeviceDestroy(CFzslDeviceCore* device) {
    if (device) {
        device->Terminate();
        device->~CFzslDeviceCore();
    }
    return device;
}

// Holds the whole function body, return included, and suits core methods that return a status
// code. It is undefined again at the end of the namespace.
#define FZSL_DEVICE_CALL(call) return device ? device->call : kFzslBadArgument

std::int32_t FzslDeviceUpdate(CFzslDeviceCore* device, std::uint32_t mask) { FZSL_DEVICE_CALL(Update(mask)); }
bool FzslDeviceIsDefaultOutput(CFzslDeviceCore* device) { return device && device->OutputIndex() == 0; }
// A null device also gives 0, so 0 alone does not prove that a device exists.
std::uint32_t FzslDeviceGetOutputIndex(CFzslDeviceCore* device) { return device ? device->OutputIndex() : 0; }
std::int32_t FzslDeviceGetOutputDetails(CFzslDeviceCore* device, plat::snd::DeviceDetails* details) {
    FZSL_DEVICE_CALL(GetOutputDetails(details));
}
plat::snd::Engine* FzslDeviceGetEngine(CFzslDeviceCore* device) { return device ? device->GetEngine() : nullptr; }
std::int32_t FzslDeviceSetMasterVolume(CFzslDeviceCore* device, float volume) { FZSL_DEVICE_CALL(SetMasterVolume(volume)); }
std::int32_t FzslDeviceGetMasterVolume(CFzslDeviceCore* device, float* volume) { FZSL_DEVICE_CALL(GetMasterVolume(volume)); }
std::int32_t FzslDeviceSetMute(CFzslDeviceCore* device, int mute) { FZSL_DEVICE_CALL(SetMute(mute)); }
std::int32_t FzslDeviceSetListener(CFzslDeviceCore* device, const SFzslListenerRecord* record, std::uint32_t mask) {
    FZSL_DEVICE_CALL(SetListener(record, mask));
}
std::int32_t FzslDeviceGetListener(CFzslDeviceCore* device, SFzslListenerRecord* record) {
    FZSL_DEVICE_CALL(GetListener(record));
}
std::int32_t FzslDeviceSetListenerOffset(CFzslDeviceCore* device, float distance, float ratio) {
    FZSL_DEVICE_CALL(SetListenerOffset(distance, ratio));
}
std::int32_t FzslDeviceGetListenerOffset(CFzslDeviceCore* device, float* distance, float* ratio) {
    FZSL_DEVICE_CALL(GetListenerOffset(distance, ratio));
}
std::int32_t FzslDeviceSetPanDepthBias(CFzslDeviceCore* device, float bias) { FZSL_DEVICE_CALL(SetPanDepthBias(bias)); }
std::int32_t FzslDeviceGetPanDepthBias(CFzslDeviceCore* device, float* bias) { FZSL_DEVICE_CALL(GetPanDepthBias(bias)); }
std::int32_t FzslDeviceSetSpeakerAngles(CFzslDeviceCore* device, float front, float rear) {
    FZSL_DEVICE_CALL(SetSpeakerAngles(front, rear));
}
std::int32_t FzslDeviceGetSpeakerAngles(CFzslDeviceCore* device, float* front, float* rear) {
    FZSL_DEVICE_CALL(GetSpeakerAngles(front, rear));
}
std::int32_t FzslDeviceSetReverb(CFzslDeviceCore* device, const SFzslReverbValues* values, float level) {
    FZSL_DEVICE_CALL(SetReverb(values, level));
}
std::int32_t FzslDeviceGetReverb(CFzslDeviceCore* device, SFzslReverbValues* values, float* level) {
    FZSL_DEVICE_CALL(GetReverb(values, level));
}
std::int32_t FzslDeviceEnableReverb(CFzslDeviceCore* device, bool on) { FZSL_DEVICE_CALL(EnableReverb(on)); }
std::int32_t FzslDeviceIsReverbEnabled(CFzslDeviceCore* device, bool* on) { FZSL_DEVICE_CALL(IsReverbEnabled(on)); }
std::int32_t FzslDeviceSetParamEQ(CFzslDeviceCore* device, const SFzslEqBand* bands, bool enable) {
    FZSL_DEVICE_CALL(SetParamEQ(bands, enable));
}
std::int32_t FzslDeviceGetParamEQ(CFzslDeviceCore* device, SFzslEqBand* bands, bool* enabled) {
    FZSL_DEVICE_CALL(GetParamEQ(bands, enabled));
}
std::int32_t FzslDeviceSetEQFilters(CFzslDeviceCore* device, const SFzslFilterParams* filters) {
    FZSL_DEVICE_CALL(SetEQFilters(filters));
}
std::int32_t FzslDeviceGetEQFilters(CFzslDeviceCore* device, SFzslFilterParams* filters) {
    FZSL_DEVICE_CALL(GetEQFilters(filters));
}
std::int32_t FzslDeviceEnableEQ(CFzslDeviceCore* device, bool on) { FZSL_DEVICE_CALL(EnableEQ(on)); }
std::int32_t FzslDeviceIsEQEnabled(CFzslDeviceCore* device, bool* on) { FZSL_DEVICE_CALL(IsEQEnabled(on)); }
std::int32_t FzslDeviceSetLimiter(CFzslDeviceCore* device, const float* params, bool enable) {
    FZSL_DEVICE_CALL(SetLimiter(params, enable));
}
// Passes true for enable, so it shares the path of FzslDeviceSetLimiter and cannot be used to
// store values with enable false.
std::int32_t FzslDeviceSetLimiterParams(CFzslDeviceCore* device, const float* params) {
    FZSL_DEVICE_CALL(SetLimiter(params, true));
}
std::int32_t FzslDeviceGetLimiter(CFzslDeviceCore* device, float* params, SFzslLevelSet* meterDb, bool* enabled) {
    FZSL_DEVICE_CALL(GetLimiter(params, meterDb, enabled));
}
std::int32_t FzslDeviceEnableLimiter(CFzslDeviceCore* device, bool on) { FZSL_DEVICE_CALL(EnableLimiter(on)); }
std::int32_t FzslDeviceIsLimiterEnabled(CFzslDeviceCore* device, bool* on) { FZSL_DEVICE_CALL(IsLimiterEnabled(on)); }
// Differs from FzslDeviceGetLevelsDb just in the last argument, which selects decibels.
std::int32_t FzslDeviceGetLevels(CFzslDeviceCore* device, SFzslLevelSet* a, SFzslLevelSet* b, bool reset) {
    FZSL_DEVICE_CALL(GetLevels(a, b, reset, false));
}
std::int32_t FzslDeviceGetLevelsDb(CFzslDeviceCore* device, SFzslLevelSet* a, SFzslLevelSet* b, bool reset) {
    FZSL_DEVICE_CALL(GetLevels(a, b, reset, true));
}
std::int32_t FzslDeviceSetAuxParams(CFzslDeviceCore* device, std::uint32_t index, const float* values) {
    FZSL_DEVICE_CALL(SetAuxParams(index, values));
}
std::int32_t FzslDeviceGetAuxState(CFzslDeviceCore* device, std::uint32_t index, float* values,
                                   SFzslLevelSet* meterDb) {
    FZSL_DEVICE_CALL(GetAuxState(index, values, meterDb));
}
std::int32_t FzslDeviceSetDetector(CFzslDeviceCore* device, const float* values) { FZSL_DEVICE_CALL(SetDetector(values)); }
std::int32_t FzslDeviceGetDetector(CFzslDeviceCore* device, SFzslDetectorState* state) {
    FZSL_DEVICE_CALL(GetDetector(state));
}

#undef FZSL_DEVICE_CALL

} // namespace fzsl
