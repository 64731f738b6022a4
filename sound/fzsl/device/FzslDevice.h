/*
 * Declares the free functions through which callers size, create, drive and destroy a sound device
 * they know only by pointer. Most return an int32 status and hand values back through pointer
 * arguments; with a null device these answer kFzslBadArgument. The functions that return a value
 * directly answer false, 0 or null instead.
 */
#pragma once
// The device family of the sound library's flat interface. The device lives in a
// block the caller provides (FzslDeviceGetWorkSize bytes); Destroy leaves the block
// to the caller.
#include "platform/snd/Mixer.h"
#include "sound/fzsl/device/FzslDeviceTypes.h"
#include "sound/fzsl/fx/FzslFilterDesign.h"

#include <cstdint>

namespace fzsl {

// Stays incomplete here, so callers cannot construct it or take its size; FzslDeviceGetWorkSize
// supplies the size.
class CFzslDeviceCore;

// The result depends on the config's flags and auxCount, so ask with the same config that goes to
// FzslDeviceCreate.
std::uint32_t FzslDeviceGetWorkSize(const SFzslDeviceConfig* config);
// The block must be aligned for CFzslDeviceCore and hold at least the work size. On failure
// *outObject is null, provided outObject itself was given, and the block holds no live object.
std::int32_t FzslDeviceCreate(CFzslDeviceCore** outObject, const SFzslDeviceConfig* config, void* memory,
                              std::uint32_t memorySize);
// Returns the pointer it was given, which is also the start of the caller's block.
CFzslDeviceCore* FzslDeviceDestroy(CFzslDeviceCore* device);
// A mask of 0 updates everything. Otherwise 0x1 selects the effect slot, 0x100 to 0x8000 the eight
// stream slots, 0x10000 the player slot and 0x1000000 the listener.
std::int32_t FzslDeviceUpdate(CFzslDeviceCore* device, std::uint32_t mask);
bool FzslDeviceIsDefaultOutput(CFzslDeviceCore* device);
// Gives 0 for a null device as well as for output 0; FzslDeviceIsDefaultOutput tells the two
// apart.
std::uint32_t FzslDeviceGetOutputIndex(CFzslDeviceCore* device);
std::int32_t FzslDeviceGetOutputDetails(CFzslDeviceCore* device, plat::snd::DeviceDetails* details);
plat::snd::Engine* FzslDeviceGetEngine(CFzslDeviceCore* device);
std::int32_t FzslDeviceSetMasterVolume(CFzslDeviceCore* device, float volume);
std::int32_t FzslDeviceGetMasterVolume(CFzslDeviceCore* device, float* volume);
std::int32_t FzslDeviceSetMute(CFzslDeviceCore* device, int mute);
std::int32_t FzslDeviceSetListener(CFzslDeviceCore* device, const SFzslListenerRecord* record, std::uint32_t mask);
std::int32_t FzslDeviceGetListener(CFzslDeviceCore* device, SFzslListenerRecord* record);
std::int32_t FzslDeviceSetListenerOffset(CFzslDeviceCore* device, float distance, float ratio);
std::int32_t FzslDeviceGetListenerOffset(CFzslDeviceCore* device, float* distance, float* ratio);
std::int32_t FzslDeviceSetPanDepthBias(CFzslDeviceCore* device, float bias);
std::int32_t FzslDeviceGetPanDepthBias(CFzslDeviceCore* device, float* bias);
std::int32_t FzslDeviceSetSpeakerAngles(CFzslDeviceCore* device, float front, float rear);
std::int32_t FzslDeviceGetSpeakerAngles(CFzslDeviceCore* device, float* front, float* rear);
std::int32_t FzslDeviceSetReverb(CFzslDeviceCore* device, const SFzslReverbValues* values, float level);
std::int32_t FzslDeviceGetReverb(CFzslDeviceCore* device, SFzslReverbValues* values, float* level);
std::int32_t FzslDeviceEnableReverb(CFzslDeviceCore* device, bool on);
std::int32_t FzslDeviceIsReverbEnabled(CFzslDeviceCore* device, bool* on);
std::int32_t FzslDeviceSetParamEQ(CFzslDeviceCore* device, const SFzslEqBand* bands, bool enable);
std::int32_t FzslDeviceGetParamEQ(CFzslDeviceCore* device, SFzslEqBand* bands, bool* enabled);
std::int32_t FzslDeviceSetEQFilters(CFzslDeviceCore* device, const SFzslFilterParams* filters);
std::int32_t FzslDeviceGetEQFilters(CFzslDeviceCore* device, SFzslFilterParams* filters);
std::int32_t FzslDeviceEnableEQ(CFzslDeviceCore* device, bool on);
std::int32_t FzslDeviceIsEQEnabled(CFzslDeviceCore* device, bool* on);
std::int32_t FzslDeviceSetLimiter(CFzslDeviceCore* device, const float* params, bool enable);
// Same as FzslDeviceSetLimiter with enable set to true.
std::int32_t FzslDeviceSetLimiterParams(CFzslDeviceCore* device, const float* params);
// params receives the five values and the limiter's current output (six floats).
std::int32_t FzslDeviceGetLimiter(CFzslDeviceCore* device, float* params, SFzslLevelSet* meterDb, bool* enabled);
std::int32_t FzslDeviceEnableLimiter(CFzslDeviceCore* device, bool on);
std::int32_t FzslDeviceIsLimiterEnabled(CFzslDeviceCore* device, bool* on);
std::int32_t FzslDeviceGetLevels(CFzslDeviceCore* device, SFzslLevelSet* a, SFzslLevelSet* b, bool reset);
// Either set may be null (set B only with reset, set A only without are the usual).
std::int32_t FzslDeviceGetLevelsDb(CFzslDeviceCore* device, SFzslLevelSet* a, SFzslLevelSet* b, bool reset);
std::int32_t FzslDeviceSetAuxParams(CFzslDeviceCore* device, std::uint32_t index, const float* values);
std::int32_t FzslDeviceGetAuxState(CFzslDeviceCore* device, std::uint32_t index, float* values,
                                   SFzslLevelSet* meterDb);
std::int32_t FzslDeviceSetDetector(CFzslDeviceCore* device, const float* values);
std::int32_t FzslDeviceGetDetector(CFzslDeviceCore* device, SFzslDetectorState* state);

} // namespace fzsl
