/*
 * Forwards a flat set of functions to two objects, CFzslStreamManager and CFzslStreamPlayerTable,
 * that are built inside memory the caller supplies. The caller asks for the work size, passes a
 * block at least that large to the create function, uses the returned pointer in the other calls
 * and ends with the destroy function. The layer keeps no state of its own: it refuses a null
 * object, and null records it would have to dereference, then returns what the object's method
 * returns. Array, file and output pointers are mostly passed on unchecked, so their handling is up
 * to the methods. The block is never freed here and stays the caller's.
 */
#include "sound/fzsl/stream/FzslStream.h"

#include "sound/fzsl/device/FzslResult.h"

#include <new>

namespace fzsl {

namespace {

// Rounds the object size up to a multiple of 16; a size of 100 would become 112.
constexpr std::uint32_t FlatStreamManagerBytes() {
    return static_cast<std::uint32_t>((sizeof(CFzslStreamManager) + 15) & ~std::size_t(15));
}
// Also the offset at which the table's extra storage starts, so FzslPlayerGetWorkSize and
// FzslPlayerCreate must both use this value. The rounding gives that storage the same 16-byte
// alignment as the block itself.
constexpr std::uint32_t FlatPlayerTableBytes() {
    return static_cast<std::uint32_t>((sizeof(CFzslStreamPlayerTable) + 15) & ~std::size_t(15));
}

} // namespace

// The size does not depend on the contents of config; a null config gives 0, which is no usable
// size.
std::uint32_t FzslStreamGetWorkSize(const SStreamChannelConfig* config) {
    return config ? FlatStreamManagerBytes() : 0;
}

// Builds the manager in place at the start of the block. The out pointer is cleared before the
// other checks and set only after Create succeeds, so on failure the caller holds null rather than
// a half-built object.
std::int32_t FzslStreamCreate(CFzslStreamManager** outObject, CFzslDeviceCore* device,
                              const SStreamChannelConfig* config, void* memory, std::uint32_t memorySize) {
    if (!outObject) return kFzslBadArgument;
    *outObject = nullptr;
    // Placement new needs enough bytes and the right alignment, and checks neither itself, so both
    // are tested before it.
    if (!memory || !device || !config || memorySize < FlatStreamManagerBytes() ||
        !FzslIsAlignedFor<CFzslStreamManager>(memory))
        return kFzslBadArgument;
    auto* m = new (memory) CFzslStreamManager(device);
    const std::int32_t rc = m->Create(*config);
    if (rc != kFzslOk) {
        // An object made with placement new has to be destroyed by an explicit destructor call;
        // delete would try to free the caller's block. Destroy is not called on this path.
        m->~CFzslStreamManager();
        return rc;
    }
    *outObject = m;
    return kFzslOk;
}

// Returns null for any input, so a caller can clear its pointer in the same statement, as in m =
// FzslStreamDestroy(m). Passing null does nothing.
CFzslStreamManager* FzslStreamDestroy(CFzslStreamManager* manager) {
    if (!manager) return nullptr;
    // Destroy has to run while the object is still alive, thus before the destructor. Only after
    // both may the caller reuse or free the block.
    manager->Destroy();
    manager->~CFzslStreamManager();
    return nullptr;
}

// The file pointer is not tested here and reaches Play even when null; only the manager and the
// start record are refused.
std::int32_t FzslStreamPlay(CFzslStreamManager* m, CFzslStrFile* file, std::uint32_t openArgument,
                            const SStreamPlayRecord* start) {
    if (!m || !start) return kFzslBadArgument;
    return m->Play(file, openArgument, *start);
}

// Widens the short record to a full one and then takes the same path as the full form.
std::int32_t FzslStreamPlay(CFzslStreamManager* m, CFzslStrFile* file, std::uint32_t openArgument,
                            const SFzslStreamShortPlay* start) {
    if (!m || !start) return kFzslBadArgument;
    // Members not assigned below keep the defaults SStreamPlayRecord gives them. A member added to
    // the short record has to be copied here as well, or it is silently ignored.
    SStreamPlayRecord full;
    full.flags = start->flags;
    full.route = start->route;
    full.position = start->position;
    full.fadeInMs = start->fadeInMs;
    full.fadeInCurve = start->fadeInCurve;
    full.volume = start->volume;
    full.pitch = start->pitch;
    full.loopCount = start->loopCount;
    return m->Play(file, openArgument, full);
}

// Needs no start record: it takes a default one and sets just the loop count and the fade-in.
std::int32_t FzslStreamPlay(CFzslStreamManager* m, CFzslStrFile* file, std::uint32_t openArgument, bool loop,
                            std::uint32_t fadeInMs) {
    if (!m) return kFzslBadArgument;
    SStreamPlayRecord full;
    // A count of -1 stands for endless looping and 0 for no loop.
    full.loopCount = loop ? -1 : 0;
    full.fadeInMs = fadeInMs;
    return m->Play(file, openArgument, full);
}

// A null stop record is refused, not read as a default stop; the record is unpacked into three
// plain arguments.
std::int32_t FzslStreamStop(CFzslStreamManager* m, const SFzslStreamStop* stop) {
    if (!m || !stop) return kFzslBadArgument;
    return m->Stop(stop->mode, stop->fadeMs, stop->curve);
}

// This and the setters that follow share one pattern: a null manager gives kFzslBadArgument,
// otherwise the method's own code is returned unchanged.
std::int32_t FzslStreamPause(CFzslStreamManager* m, std::uint32_t fadeMs) {
    return m ? m->Pause(fadeMs) : kFzslBadArgument;
}
std::int32_t FzslStreamResume(CFzslStreamManager* m, std::uint32_t fadeMs) {
    return m ? m->Resume(fadeMs) : kFzslBadArgument;
}
std::int32_t FzslStreamSetVolume(CFzslStreamManager* m, float value, std::uint32_t fadeMs) {
    return m ? m->SetVolume(value, fadeMs) : kFzslBadArgument;
}
std::int32_t FzslStreamSetMasterVolume(CFzslStreamManager* m, float value, std::uint32_t fadeMs) {
    return m ? m->SetMasterVolume(value, fadeMs) : kFzslBadArgument;
}
std::int32_t FzslStreamSetPitch(CFzslStreamManager* m, float value, std::uint32_t fadeMs) {
    return m ? m->SetPitch(value, fadeMs) : kFzslBadArgument;
}
std::int32_t FzslStreamSetFloatParam(CFzslStreamManager* m, float value) {
    return m ? m->SetFloatParam(value) : kFzslBadArgument;
}
std::int32_t FzslStreamSetLoop(CFzslStreamManager* m, std::int32_t count) {
    return m ? m->SetLoop(count) : kFzslBadArgument;
}
// The array pointer is handed over together with its count and is not tested here, not even when
// the count is above zero.
std::int32_t FzslStreamSetOutputVolumes(CFzslStreamManager* m, std::uint32_t count, const SStreamChannelPair* pairs,
                                        std::uint32_t fadeMs) {
    return m ? m->SetOutputVolumes(count, pairs, fadeMs) : kFzslBadArgument;
}
std::int32_t FzslStreamSetLowPass(CFzslStreamManager* m, std::uint32_t hz) {
    return m ? m->SetLowPass(hz) : kFzslBadArgument;
}
// levels passes through unchecked along with the two dimensions that describe it.
std::int32_t FzslStreamSetOutputMatrix(CFzslStreamManager* m, std::uint32_t sources, std::uint32_t destinations,
                                       const float* levels) {
    return m ? m->SetOutputMatrix(sources, destinations, levels) : kFzslBadArgument;
}
// The description is dereferenced here to form a reference, so null must be caught first;
// FzslStreamSetFilters passes its array as a pointer and leaves that to the method.
std::int32_t FzslStreamSetFilter(CFzslStreamManager* m, std::uint32_t index, const SFzslFilterParams* description) {
    return m && description ? m->SetFilter(index, *description) : kFzslBadArgument;
}
std::int32_t FzslStreamSetFilters(CFzslStreamManager* m, std::uint32_t count, const SFzslFilterParams* descriptions) {
    return m ? m->SetFilters(count, descriptions) : kFzslBadArgument;
}
std::int32_t FzslStreamSetHighPass(CFzslStreamManager* m, std::uint32_t hz) {
    return m ? m->SetHighPass(hz) : kFzslBadArgument;
}
std::int32_t FzslStreamSetMute(CFzslStreamManager* m, bool on) { return m ? m->SetMute(on) : kFzslBadArgument; }
std::int32_t FzslStreamHold(CFzslStreamManager* m) { return m ? m->Hold() : kFzslBadArgument; }
std::int32_t FzslStreamReleaseHold(CFzslStreamManager* m, std::int32_t step) {
    return m ? m->ReleaseHold(step) : kFzslBadArgument;
}
// Returns a state and not a result code, so a null manager reads as state 0 instead of an error.
std::uint32_t FzslStreamGetState(CFzslStreamManager* m) { return m ? m->GetState() : 0; }
std::int32_t FzslStreamGetStatus(CFzslStreamManager* m, SStreamChannelStatus* out) {
    return m && out ? m->GetStatus(out) : kFzslBadArgument;
}
// A null manager gives -1 here, not kFzslBadArgument as in the setters.
std::int32_t FzslStreamGetDeviceSlot(CFzslStreamManager* m) { return m ? m->GetDeviceSlot() : -1; }
// Calls a static probe, so it works before a manager exists; both pointers go to it unchecked.
std::int32_t FzslStreamGetFileInfo(CFzslStrFile* file, std::uint32_t argument, SStreamInfo* out) {
    return CStreamChannel::ProbeSource(file, argument, out);
}

// Adds the rounded table object and the storage the table asks for under this config, so unlike
// the manager's size it has to be asked for each config.
std::uint32_t FzslPlayerGetWorkSize(const SStreamSlotConfig* config) {
    return config ? FlatPlayerTableBytes() + CFzslStreamPlayerTable::GetWorkSize(*config) : 0;
}

// Puts the table object at the start of the block and hands the rest to Create as storage. Failure
// leaves the out pointer null, as in FzslStreamCreate.
std::int32_t FzslPlayerCreate(CFzslStreamPlayerTable** outObject, CFzslDeviceCore* device,
                              const SStreamSlotConfig* config, void* memory, std::uint32_t memorySize) {
    if (!outObject) return kFzslBadArgument;
    *outObject = nullptr;
    // The null tests come first in the chain, since a null config would make the work size 0 and
    // let any memorySize pass. Using the same size function as the caller keeps the two in
    // agreement.
    if (!memory || !device || !config || memorySize < FzslPlayerGetWorkSize(config) ||
        !FzslIsAlignedFor<CFzslStreamPlayerTable>(memory))
        return kFzslBadArgument;
    auto* t = new (memory) CFzslStreamPlayerTable(device);
    // The storage begins right after the rounded object, so the table and its storage share one
    // block and one lifetime.
    const std::int32_t rc = t->Create(*config, static_cast<std::uint8_t*>(memory) + FlatPlayerTableBytes());
    if (rc != kFzslOk) {
        // Ends the object by hand and leaves the block to the caller, who may try again with it.
        t->~CFzslStreamPlayerTable();
        return rc;
    }
    *outObject = t;
    return kFzslOk;
}

// Same order and same null result as FzslStreamDestroy; the storage behind the table must stay
// valid until this returns.
CFzslStreamPlayerTable* FzslPlayerDestroy(CFzslStreamPlayerTable* table) {
    if (!table) return nullptr;
    table->Destroy();
    table->~CFzslStreamPlayerTable();
    return nullptr;
}

// The type of the sixth argument picks the overload: a float pan ends in Play, a 3D block in
// Play3D. outHandle is passed on without a test.
std::int32_t FzslPlayerPlay(CFzslStreamPlayerTable* t, std::uint32_t mask, CFzslStrFile* file,
                            std::uint32_t openArgument, const SStreamStartRecord* start, float pan,
                            std::uint32_t* outHandle) {
    if (!t || !start) return kFzslBadArgument;
    return t->Play(mask, file, openArgument, *start, pan, outHandle);
}
std::int32_t FzslPlayerPlay(CFzslStreamPlayerTable* t, std::uint32_t mask, CFzslStrFile* file,
                            std::uint32_t openArgument, const SStreamStartRecord* start, const SStream3DBlock* where,
                            std::uint32_t* outHandle) {
    // where is dereferenced for the call, so a missing block is an error here and does not fall
    // back to plain panning.
    if (!t || !start || !where) return kFzslBadArgument;
    return t->Play3D(mask, file, openArgument, *start, *where, outHandle);
}
// The mask goes to the table unchanged, so an empty or out-of-range mask is judged there and not
// here.
std::int32_t FzslPlayerStopMask(CFzslStreamPlayerTable* t, std::uint32_t mask, std::uint32_t fadeMs,
                                std::uint32_t curve) {
    return t ? t->StopMask(mask, fadeMs, curve) : kFzslBadArgument;
}
std::int32_t FzslPlayerSetVolumeMask(CFzslStreamPlayerTable* t, std::uint32_t mask, float value, std::uint32_t fadeMs) {
    return t ? t->SetVolumeMask(mask, value, fadeMs) : kFzslBadArgument;
}
std::int32_t FzslPlayerSetPitchMask(CFzslStreamPlayerTable* t, std::uint32_t mask, float value, std::uint32_t fadeMs) {
    return t ? t->SetPitchMask(mask, value, fadeMs) : kFzslBadArgument;
}
std::int32_t FzslPlayerSetPanMask(CFzslStreamPlayerTable* t, std::uint32_t mask, float value) {
    return t ? t->SetPanMask(mask, value) : kFzslBadArgument;
}
// parts goes along with the block unchanged; only the block pointer is tested, because it is
// dereferenced.
std::int32_t FzslPlayerSet3DMask(CFzslStreamPlayerTable* t, std::uint32_t mask, const SStream3DBlock* where,
                                 std::uint32_t parts) {
    return t && where ? t->Set3DMask(mask, *where, parts) : kFzslBadArgument;
}
std::int32_t FzslPlayerPauseMask(CFzslStreamPlayerTable* t, std::uint32_t mask, bool pause, std::uint32_t fadeMs) {
    return t ? t->PauseMask(mask, pause, fadeMs) : kFzslBadArgument;
}
// Takes a single slot index where its neighbours take a mask; out and level may arrive null at the
// table.
std::int32_t FzslPlayerGetInfoByIndex(CFzslStreamPlayerTable* t, std::uint32_t slot, SStreamChannelStatus* out,
                                      float* level) {
    return t ? t->GetInfoByIndex(slot, out, level) : kFzslBadArgument;
}

// From here on calls name one stream by handle. The handle is not examined in this layer; the
// table's answer is returned as it is.
std::int32_t FzslPlayerStop(CFzslStreamPlayerTable* t, std::uint32_t handle, std::uint32_t fadeMs, std::uint32_t curve) {
    return t ? t->Stop(handle, fadeMs, curve) : kFzslBadArgument;
}
// One call covers both directions through the pause flag, where the manager has separate pause and
// resume functions.
std::int32_t FzslPlayerPause(CFzslStreamPlayerTable* t, std::uint32_t handle, bool pause, std::uint32_t fadeMs) {
    return t ? t->Pause(handle, pause, fadeMs) : kFzslBadArgument;
}
std::int32_t FzslPlayerSetVolume(CFzslStreamPlayerTable* t, std::uint32_t handle, float value, std::uint32_t fadeMs) {
    return t ? t->SetVolume(handle, value, fadeMs) : kFzslBadArgument;
}
std::int32_t FzslPlayerSetPan(CFzslStreamPlayerTable* t, std::uint32_t handle, float value) {
    return t ? t->SetPan(handle, value) : kFzslBadArgument;
}
std::int32_t FzslPlayerSetPitch(CFzslStreamPlayerTable* t, std::uint32_t handle, float value, std::uint32_t fadeMs) {
    return t ? t->SetPitch(handle, value, fadeMs) : kFzslBadArgument;
}
std::int32_t FzslPlayerSet3D(CFzslStreamPlayerTable* t, std::uint32_t handle, const SStream3DBlock* where,
                             std::uint32_t parts) {
    return t && where ? t->Set3D(handle, *where, parts) : kFzslBadArgument;
}
std::int32_t FzslPlayerSetFilter(CFzslStreamPlayerTable* t, std::uint32_t handle, std::uint32_t index,
                                 const SFzslFilterParams* description) {
    return t && description ? t->SetFilter(handle, index, *description) : kFzslBadArgument;
}
// The count and array are passed as given, while the single-filter form above refuses a null
// description.
std::int32_t FzslPlayerSetFilters(CFzslStreamPlayerTable* t, std::uint32_t handle, std::uint32_t count,
                                  const SFzslFilterParams* descriptions) {
    return t ? t->SetFilters(handle, count, descriptions) : kFzslBadArgument;
}
std::int32_t FzslPlayerSetLowPass(CFzslStreamPlayerTable* t, std::uint32_t handle, std::uint32_t hz) {
    return t ? t->SetLowPass(handle, hz) : kFzslBadArgument;
}
std::int32_t FzslPlayerSetHighPass(CFzslStreamPlayerTable* t, std::uint32_t handle, std::uint32_t hz) {
    return t ? t->SetHighPass(handle, hz) : kFzslBadArgument;
}
std::int32_t FzslPlayerSetFloatParam(CFzslStreamPlayerTable* t, std::uint32_t handle, float value) {
    return t ? t->SetFloatParam(handle, value) : kFzslBadArgument;
}
std::int32_t FzslPlayerGetInfo(CFzslStreamPlayerTable* t, std::uint32_t handle, SStreamChannelStatus* out,
                               float* level) {
    return t ? t->GetInfo(handle, out, level) : kFzslBadArgument;
}
std::int32_t FzslPlayerSetMasterFade(CFzslStreamPlayerTable* t, float volume, std::uint32_t fadeMs) {
    return t ? t->SetMasterFade(volume, fadeMs) : kFzslBadArgument;
}
std::int32_t FzslPlayerSetMute(CFzslStreamPlayerTable* t, bool on) { return t ? t->SetMute(on) : kFzslBadArgument; }
// As for the manager, -1 means there is no table to ask.
std::int32_t FzslPlayerGetDeviceSlot(CFzslStreamPlayerTable* t) { return t ? t->GetDeviceSlot() : -1; }
// Needs no table; it shares the manager family's probe, so both families report the same result
// for a file.
std::int32_t FzslPlayerGetFileInfo(CFzslStrFile* file, std::uint32_t argument, SStreamInfo* out) {
    return FzslStreamGetFileInfo(file, argument, out);
}

} // namespace fzsl
