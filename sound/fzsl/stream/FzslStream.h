/*
 * Declares a C-style surface over the stream manager and the player table, with each object passed
 * as the first argument. Both families follow the same order: get the work size, create in a block
 * of that size, call by pointer, destroy, and only then release the block. The manager functions
 * act on the one object they are given, while the player functions pick streams inside a table by
 * mask, slot index or handle. Most calls answer a null object with a bad-argument code; the state,
 * slot and destroy functions return a plain value instead.
 */
#pragma once
// The stream-manager and stream-player-table families of the flat interface: each
// object lives at the start of a caller's block (GetWorkSize bytes) and is
// addressed by its pointer; results are the library's codes.
#include "sound/fzsl/stream/FzslStreamManager.h"
#include "sound/fzsl/stream/FzslStreamPlayerTable.h"

#include <cstdint>

namespace fzsl {

// A forward declaration is enough here, because files are only passed by pointer.
class CFzslStrFile;

// The short start record: no float parameter, low-pass or output levels.
struct SFzslStreamShortPlay {
    // Copied unchanged into the full record, as are the other members; nothing is range-checked on
    // the way.
    std::uint32_t flags = 0;
    std::uint32_t route = 0;
    std::uint32_t position = 0;
    // Both default to 0, so a record left alone asks for no fade-in time.
    std::uint32_t fadeInMs = 0, fadeInCurve = 0;
    // The defaults are a volume factor of one and a pitch of zero.
    float volume = 1.0f, pitch = 0.0f;
    // Handed on as a signed count; the loop-flag form of FzslStreamPlay uses -1 here for endless
    // and 0 for no loop.
    std::int32_t loopCount = 0;
};

// Passed by pointer to FzslStreamStop. A default record is a valid argument with all three values
// 0, whereas a null pointer is refused.
struct SFzslStreamStop {
    std::uint32_t mode = 0;
    std::uint32_t fadeMs = 0;
    std::uint32_t curve = 0;
};

// Gives 0 for a null config; otherwise the result is a multiple of 16 and is the least memorySize
// that FzslStreamCreate accepts.
std::uint32_t FzslStreamGetWorkSize(const SStreamChannelConfig* config);
// The block must be aligned for the manager and must outlive it. On failure *outObject is null and
// the block can be used again.
std::int32_t FzslStreamCreate(CFzslStreamManager** outObject, CFzslDeviceCore* device,
                              const SStreamChannelConfig* config, void* memory, std::uint32_t memorySize);
// Always returns null, for assigning back to the caller's pointer; it does not free the block.
CFzslStreamManager* FzslStreamDestroy(CFzslStreamManager* manager);
// A bare nullptr as start does not compile, because it fits this overload and the short-record one
// equally well; a typed null pointer gives the bad-argument code.
std::int32_t FzslStreamPlay(CFzslStreamManager* m, CFzslStrFile* file, std::uint32_t openArgument,
                            const SStreamPlayRecord* start);
std::int32_t FzslStreamPlay(CFzslStreamManager* m, CFzslStrFile* file, std::uint32_t openArgument,
                            const SFzslStreamShortPlay* start);
// The shortest form: a loop flag (endless when set) and a fade-in.
std::int32_t FzslStreamPlay(CFzslStreamManager* m, CFzslStrFile* file, std::uint32_t openArgument, bool loop,
                            std::uint32_t fadeInMs);
// The fade time and curve travel inside the record, unlike the player's stop calls, which take
// them as arguments.
std::int32_t FzslStreamStop(CFzslStreamManager* m, const SFzslStreamStop* stop);
std::int32_t FzslStreamPause(CFzslStreamManager* m, std::uint32_t fadeMs);
std::int32_t FzslStreamResume(CFzslStreamManager* m, std::uint32_t fadeMs);
std::int32_t FzslStreamSetVolume(CFzslStreamManager* m, float value, std::uint32_t fadeMs);
std::int32_t FzslStreamSetMasterVolume(CFzslStreamManager* m, float value, std::uint32_t fadeMs);
std::int32_t FzslStreamSetPitch(CFzslStreamManager* m, float value, std::uint32_t fadeMs);
std::int32_t FzslStreamSetFloatParam(CFzslStreamManager* m, float value);
std::int32_t FzslStreamSetLoop(CFzslStreamManager* m, std::int32_t count);
// pairs should hold count entries; this layer tests neither of them.
std::int32_t FzslStreamSetOutputVolumes(CFzslStreamManager* m, std::uint32_t count, const SStreamChannelPair* pairs,
                                        std::uint32_t fadeMs);
std::int32_t FzslStreamSetLowPass(CFzslStreamManager* m, std::uint32_t hz);
std::int32_t FzslStreamSetOutputMatrix(CFzslStreamManager* m, std::uint32_t sources, std::uint32_t destinations,
                                       const float* levels);
// A null description is refused before the manager is reached.
std::int32_t FzslStreamSetFilter(CFzslStreamManager* m, std::uint32_t index, const SFzslFilterParams* description);
std::int32_t FzslStreamSetFilters(CFzslStreamManager* m, std::uint32_t count, const SFzslFilterParams* descriptions);
std::int32_t FzslStreamSetHighPass(CFzslStreamManager* m, std::uint32_t hz);
std::int32_t FzslStreamSetMute(CFzslStreamManager* m, bool on);
std::int32_t FzslStreamHold(CFzslStreamManager* m);
std::int32_t FzslStreamReleaseHold(CFzslStreamManager* m, std::int32_t step);
// Returns 0 for a null manager, so this call alone cannot report a bad pointer.
std::uint32_t FzslStreamGetState(CFzslStreamManager* m);
std::int32_t FzslStreamGetStatus(CFzslStreamManager* m, SStreamChannelStatus* out);
// Gives -1 for a null manager.
std::int32_t FzslStreamGetDeviceSlot(CFzslStreamManager* m);
// The format of a stream file, read without a channel.
std::int32_t FzslStreamGetFileInfo(CFzslStrFile* file, std::uint32_t argument, SStreamInfo* out);

// Depends on the config's contents, so use the same config for the size and for the create call; a
// changed one may need a larger block.
std::uint32_t FzslPlayerGetWorkSize(const SStreamSlotConfig* config);
// The block holds the table and its storage together, and must stay in place until
// FzslPlayerDestroy has returned.
std::int32_t FzslPlayerCreate(CFzslStreamPlayerTable** outObject, CFzslDeviceCore* device,
                              const SStreamSlotConfig* config, void* memory, std::uint32_t memorySize);
// Takes null without effect and always returns null; the block remains the caller's.
CFzslStreamPlayerTable* FzslPlayerDestroy(CFzslStreamPlayerTable* table);
// This form places the sound with a plain pan value; the next one takes a 3D block, which must not
// be null.
std::int32_t FzslPlayerPlay(CFzslStreamPlayerTable* t, std::uint32_t mask, CFzslStrFile* file,
                            std::uint32_t openArgument, const SStreamStartRecord* start, float pan,
                            std::uint32_t* outHandle);
std::int32_t FzslPlayerPlay(CFzslStreamPlayerTable* t, std::uint32_t mask, CFzslStrFile* file,
                            std::uint32_t openArgument, const SStreamStartRecord* start, const SStream3DBlock* where,
                            std::uint32_t* outHandle);
// The mask functions act on a set of slots in one call and need no handles.
std::int32_t FzslPlayerStopMask(CFzslStreamPlayerTable* t, std::uint32_t mask, std::uint32_t fadeMs,
                                std::uint32_t curve);
std::int32_t FzslPlayerSetVolumeMask(CFzslStreamPlayerTable* t, std::uint32_t mask, float value, std::uint32_t fadeMs);
std::int32_t FzslPlayerSetPitchMask(CFzslStreamPlayerTable* t, std::uint32_t mask, float value, std::uint32_t fadeMs);
std::int32_t FzslPlayerSetPanMask(CFzslStreamPlayerTable* t, std::uint32_t mask, float value);
// where must not be null, whatever parts says.
std::int32_t FzslPlayerSet3DMask(CFzslStreamPlayerTable* t, std::uint32_t mask, const SStream3DBlock* where,
                                 std::uint32_t parts);
std::int32_t FzslPlayerPauseMask(CFzslStreamPlayerTable* t, std::uint32_t mask, bool pause, std::uint32_t fadeMs);
// Reads one slot by its index, so it works without the handle that play reported.
std::int32_t FzslPlayerGetInfoByIndex(CFzslStreamPlayerTable* t, std::uint32_t slot, SStreamChannelStatus* out,
                                      float* level);

// The same calls for one stream by its handle; a stale handle answers -5.
std::int32_t FzslPlayerStop(CFzslStreamPlayerTable* t, std::uint32_t handle, std::uint32_t fadeMs, std::uint32_t curve);
// Pass true to pause and false to resume; the fade time serves both.
std::int32_t FzslPlayerPause(CFzslStreamPlayerTable* t, std::uint32_t handle, bool pause, std::uint32_t fadeMs);
std::int32_t FzslPlayerSetVolume(CFzslStreamPlayerTable* t, std::uint32_t handle, float value, std::uint32_t fadeMs);
std::int32_t FzslPlayerSetPan(CFzslStreamPlayerTable* t, std::uint32_t handle, float value);
std::int32_t FzslPlayerSetPitch(CFzslStreamPlayerTable* t, std::uint32_t handle, float value, std::uint32_t fadeMs);
std::int32_t FzslPlayerSet3D(CFzslStreamPlayerTable* t, std::uint32_t handle, const SStream3DBlock* where,
                             std::uint32_t parts);
// Sets one filter by index and refuses a null description, while the plural form passes its array
// through untested.
std::int32_t FzslPlayerSetFilter(CFzslStreamPlayerTable* t, std::uint32_t handle, std::uint32_t index,
                                 const SFzslFilterParams* description);
std::int32_t FzslPlayerSetFilters(CFzslStreamPlayerTable* t, std::uint32_t handle, std::uint32_t count,
                                  const SFzslFilterParams* descriptions);
std::int32_t FzslPlayerSetLowPass(CFzslStreamPlayerTable* t, std::uint32_t handle, std::uint32_t hz);
std::int32_t FzslPlayerSetHighPass(CFzslStreamPlayerTable* t, std::uint32_t handle, std::uint32_t hz);
std::int32_t FzslPlayerSetFloatParam(CFzslStreamPlayerTable* t, std::uint32_t handle, float value);
// The by-handle counterpart of FzslPlayerGetInfoByIndex, with the same two outputs.
std::int32_t FzslPlayerGetInfo(CFzslStreamPlayerTable* t, std::uint32_t handle, SStreamChannelStatus* out,
                               float* level);
// The whole table: its master volume fade and its mute.
std::int32_t FzslPlayerSetMasterFade(CFzslStreamPlayerTable* t, float volume, std::uint32_t fadeMs);
std::int32_t FzslPlayerSetMute(CFzslStreamPlayerTable* t, bool on);
// Gives -1 for a null table.
std::int32_t FzslPlayerGetDeviceSlot(CFzslStreamPlayerTable* t);
// Forwards to FzslStreamGetFileInfo, so it can be called before any table has been created.
std::int32_t FzslPlayerGetFileInfo(CFzslStrFile* file, std::uint32_t argument, SStreamInfo* out);

} // namespace fzsl
