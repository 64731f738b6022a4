/*
 * Plays, steers and queries sound effects through free functions over one manager object.
 * FzslSeGetWorkSize sizes the block, FzslSeCreate builds the manager inside it and FzslSeDestroy
 * ends it, so the other calls belong between those two. Play calls and the setters for a handle, a
 * category or the whole active list only record a request under the manager's lock, and a later
 * frame update passes it on. Bank, slot and master calls reach the engine before they return. A
 * handle stays usable while its entry is held, which starts with a play call that asks for the
 * handle and ends with a release.
 */
#pragma once
// The sound-effect family of the sound library's flat interface. The manager lives in
// a block the caller provides (FzslSeGetWorkSize bytes). Sounds are addressed by
// handles: a 16-bit serial above the entry's record number.
#include "engine/math/MathTypes.h"
#include "sound/fzsl/se/FzslSeManager.h"

#include <cstdint>

namespace fzsl {

// A bank pair: both images and their sizes. The engine keeps the pointers; the images
// stay the caller's and must outlive the bank's attachment.
struct SFzslSeBankData {
    const void* header;
    const void* data;
    std::uint32_t headerSize;
    std::uint32_t dataSize;
};

// Play flags.
inline constexpr std::uint32_t kFzslSePlayDistances = 0x1;
inline constexpr std::uint32_t kFzslSePlayNoPan3D = 0x2;
inline constexpr std::uint32_t kFzslSePlaySendLevel = 0x4;

// Volume, pitch and pan must be finite or the play call fails. No narrower range is enforced here,
// whereas the setters accept only 0 to 1 for volume, -2 to 1 for pitch and -1 to 1 for pan.
struct SFzslSePlayParams {
    std::uint8_t slot, bank, sound, note;
    float volume;
    float pitch;
    // Must lie in 0 to 10 when kFzslSePlaySendLevel is set. Without the flag it is copied into the
    // request unchecked.
    float sendLevel;
    std::uint32_t cutoff;
    // A bit set. A category call touches the sound when its mask shares at least one bit with
    // this, so 0 puts the sound out of reach of every category call.
    std::uint32_t categories;
    std::uint32_t route;  // a byte
    std::uint32_t startMs;
    float pan;
};

// There is no route, start time or pan here; the request keeps its default values for those.
struct SFzslSePlay3DParams {
    std::uint8_t slot, bank, sound, note;
    float volume;
    float pitch;
    float sendLevel;
    std::uint32_t cutoff;
    std::uint32_t categories;
    // x, y and z must be finite, as for the velocity; w is copied without a check.
    Vector4 position;
    Vector4 velocity;
    // Checked only with kFzslSePlayDistances: both finite, the minimum above zero and the maximum
    // not below it. 5 and 5 pass, 0 and 5 fail.
    float minDistance, maxDistance;
    std::uint32_t unused[2];
};

struct SFzslSeSlotParams {
    std::uint8_t priorityOffset;
    std::uint8_t maxInstances;
    float gain;
};

// The caller fills in the sound number and the query writes the answer next to it, so one array
// serves as input and output.
struct SFzslSeLoopQuery {
    std::uint32_t sound;
    std::uint8_t out;  // 255 no such sound, 1 looping without length limit, 0 otherwise
};

std::uint32_t FzslSeGetWorkSize(const SFzslSeConfig* config);
std::int32_t FzslSeCreate(CFzslSeManager** outObject, CFzslDeviceCore* device, const SFzslSeConfig* config,
                          void* memory, std::uint32_t memorySize);
// Hands back the pointer it was given, so the caller can free or reuse the block; the block itself
// is not freed.
CFzslSeManager* FzslSeDestroy(CFzslSeManager* manager);

// outHandle may be null for a sound that needs no further control. The entry is then not marked
// held, and nothing has to be released.
std::int32_t FzslSePlay(CFzslSeManager* m, std::uint32_t flags, const SFzslSePlayParams* params,
                        std::uint32_t* outHandle);
std::int32_t FzslSePlay3D(CFzslSeManager* m, std::uint32_t flags, const SFzslSePlay3DParams* params,
                          std::uint32_t* outHandle);
std::int32_t FzslSeStop(CFzslSeManager* m, std::uint32_t handle, std::uint32_t p0, std::uint32_t p1);
std::int32_t FzslSePause(CFzslSeManager* m, std::uint32_t handle);
std::int32_t FzslSeResume(CFzslSeManager* m, std::uint32_t handle);
std::int32_t FzslSeRelease(CFzslSeManager* m, std::uint32_t handle);
std::int32_t FzslSeSetVolume(CFzslSeManager* m, std::uint32_t handle, float volume);
std::int32_t FzslSeSetPitch(CFzslSeManager* m, std::uint32_t handle, float pitch);
std::int32_t FzslSeSetPan(CFzslSeManager* m, std::uint32_t handle, float pan);
std::int32_t FzslSeSetSendLevel(CFzslSeManager* m, std::uint32_t handle, float level);
std::int32_t FzslSeSetFilter(CFzslSeManager* m, std::uint32_t handle, std::uint32_t cutoff);
std::int32_t FzslSeSet3DPosition(CFzslSeManager* m, std::uint32_t handle, float x, float y, float z);
std::int32_t FzslSeSet3DPositionVelocity(CFzslSeManager* m, std::uint32_t handle, float x, float y, float z,
                                         float vx, float vy, float vz);
// vectors[0] position, vectors[1] velocity, vectors[2].x / .y the two distances;
// mask 1 position, 2 velocity, 4 and 8 together the distances.
std::int32_t FzslSeSet3DParams(CFzslSeManager* m, std::uint32_t handle, const Vector4* vectors, std::uint32_t mask);
std::int32_t FzslSeGetVoiceState(CFzslSeManager* m, std::uint32_t handle, std::uint32_t* out);
std::int32_t FzslSeGetVoiceInfo(CFzslSeManager* m, std::uint32_t handle, std::uint32_t* out24);

std::int32_t FzslSePauseCategory(CFzslSeManager* m, std::uint32_t mask);
std::int32_t FzslSeResumeCategory(CFzslSeManager* m, std::uint32_t mask);
std::int32_t FzslSeSetCategoryVolume(CFzslSeManager* m, std::uint32_t mask, float volume);
std::int32_t FzslSeSetCategoryPitch(CFzslSeManager* m, std::uint32_t mask, float pitch);
std::int32_t FzslSeSetCategorySendLevel(CFzslSeManager* m, std::uint32_t mask, float level);
std::int32_t FzslSeSetCategoryFilter(CFzslSeManager* m, std::uint32_t mask, std::uint32_t cutoff);
std::int32_t FzslSeStopSlot(CFzslSeManager* m, std::uint32_t slot, std::uint32_t p0, std::uint32_t p1);
std::int32_t FzslSePauseAll(CFzslSeManager* m);
std::int32_t FzslSeResumeAll(CFzslSeManager* m);
std::int32_t FzslSeStopAll(CFzslSeManager* m, std::uint32_t p0, std::uint32_t p1);
std::int32_t FzslSeReleaseAll(CFzslSeManager* m);

// A true result leaves the manager's lock held until FzslSeEndEnumeration, so keep the stretch
// between them short and end it even after FzslSeEnumerateNext has returned false. A false result
// holds nothing.
bool FzslSeBeginEnumeration(CFzslSeManager* m);
bool FzslSeEnumerateNext(CFzslSeManager* m, std::uint32_t* out24);
void FzslSeEndEnumeration(CFzslSeManager* m);

std::int32_t FzslSeGetConfig(CFzslSeManager* m, SFzslSeConfig* out);
std::int32_t FzslSeGetDeviceSlot(CFzslSeManager* m);

std::int32_t FzslSeLoadBank(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, const SFzslSeBankData* data);
std::int32_t FzslSeUnloadBank(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank);
std::int32_t FzslSeGetBank(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, SFzslSeBankData* out);
std::int32_t FzslSeGetBankHeader(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, const void** out);
std::int32_t FzslSeGetBankRoute(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, std::uint8_t* out);
std::int32_t FzslSeSetBankRoute(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, std::uint8_t route);
// Milliseconds through *out.
std::int32_t FzslSeGetSoundLength(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, std::uint32_t sound,
                                  std::uint32_t* out);
// out holds 256 units; an empty string when the sound has no name.
std::int32_t FzslSeGetSoundName(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, std::uint32_t sound,
                                char* out);
std::int32_t FzslSeGetSoundNameW(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, std::uint32_t sound,
                                 char16_t* out);
std::int32_t FzslSeGetLoopFlags(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, SFzslSeLoopQuery* pairs,
                                std::uint32_t count);
std::int32_t FzslSeGetSlotParams(CFzslSeManager* m, std::uint32_t slot, SFzslSeSlotParams* out);
std::int32_t FzslSeSetSlotParams(CFzslSeManager* m, std::uint32_t slot, const SFzslSeSlotParams* values,
                                 std::uint32_t mask);
std::int32_t FzslSeGetMasterVolume(CFzslSeManager* m, float* out);
std::int32_t FzslSeSetMasterFade(CFzslSeManager* m, float volume, std::uint32_t milliseconds);
std::int32_t FzslSeSetMute(CFzslSeManager* m, int on);

} // namespace fzsl
