/*
 * Collects the wishes for one stream slot until the slot table merges them. Each call stores its
 * value and sets a pending bit, so a repeated call before the merge overwrites the earlier value
 * and only the last one counts. A start replaces the source file, gives the request a new handle
 * and throws away wishes meant for the previous stream. The state word keeps the request alive,
 * and once it loses its active bit everything pending is cleared and the file is released.
 */
#include "sound/fzsl/stream/FzslStreamRequest.h"

#include "sound/fzsl/device/FzslStrFile.h"

#include <algorithm>
#include <atomic>

namespace fzsl {

namespace {
std::atomic<std::uint32_t> g_streamRequestSerial{0};

// The handle keeps only the low 24 bits of the serial. Serial 0x1000000 would shift to 0 and give
// slot 0 the handle 0, so such values are skipped.
std::uint32_t StreamRequestNextSerial() {
    std::uint32_t serial;
    do {
        serial = g_streamRequestSerial.fetch_add(1) + 1;
    } while ((serial << 8) == 0);
    return serial;
}

} // namespace

SFzslFilterParams FzslStreamPassFilter(std::uint32_t type, std::uint32_t hz) {
    // Zero must be caught before the clamp, which would raise it to 20 and leave the filter on.
    if (hz == 0) return SFzslFilterParams{0, 0.0f, 0.0f, 1.0f};
    return SFzslFilterParams{type, static_cast<float>(std::clamp(hz, 20u, 20000u)), 0.7071f, 1.0f};
}

void SStreamRequest::RequestSource(CFzslStrFile* file) {
    if (file) file->AddUser();
    if (source) source->RemoveUser();
    source = file;
}

void SStreamRequest::BeginStart(CFzslStrFile* file, std::uint32_t openArgument, const SStreamStartRecord& record) {
    RequestSource(file);
    argument = openArgument;
    start = record;
    // Changes asked for the previous stream must not reach the new one; its volume, pitch and send
    // level come from the record.
    pending &= ~(kStop | kVolume | kPitch | kSendLevel | kPause);
    filters[0] = FzslStreamPassFilter(1, record.lowPassHz);
    filters[1] = SFzslFilterParams{0, 0.0f, 0.0f, 1.0f};
    // Both filters are sent, the second one as off, so no setting of the slot's last stream
    // carries over.
    filterMask = 0x3;
    // Slot 2 with serial 5 gives 0x502. A new serial for each start makes handles of earlier
    // streams on this slot differ.
    handle = slot | (StreamRequestNextSerial() << 8);
}

void SStreamRequest::RequestStart2D(CFzslStrFile* file, std::uint32_t openArgument, const SStreamStartRecord& record,
                                    float panValue) {
    BeginStart(file, openArgument, record);
    pan = panValue;
    is3D = 0;
    pending = (pending & ~(kStart3D | k3D)) | kStart | kPan | kFilters;
    // Must follow the change to pending: RequestSetState sees kStart there and adds the start bits
    // to the word.
    RequestSetState(state | kActive);
}

void SStreamRequest::RequestStart3D(CFzslStrFile* file, std::uint32_t openArgument, const SStreamStartRecord& record,
                                    const SStream3DBlock& where) {
    BeginStart(file, openArgument, record);
    block = where;
    mask3D = kPosition | kVelocity | kMinDistance | kMaxDistance;
    is3D = 1;
    pending = (pending & ~kPan) | kStart | kStart3D | k3D | kFilters;
    RequestSetState(state | kActive);
}

void SStreamRequest::RequestStop(std::uint32_t fadeMs, std::uint32_t curve) {
    RequestSource(nullptr);
    pending &= ~(kStart | kStart3D);
    // State 0x3 becomes 0x1 and stays active, so a stop is still sent. Without kActive this call
    // clears the request and nothing is left to stop.
    RequestSetState(state & ~(0x2u | kStartPaused));
    if (!(state & kActive)) return;
    stop.fadeMs = fadeMs;
    stop.curve = curve;
    pending |= kStop;
}

void SStreamRequest::RequestVolume(float value, std::uint32_t fadeMs) {
    volume = {value, fadeMs};
    pending |= kVolume;
}

void SStreamRequest::RequestPitch(float value, std::uint32_t fadeMs) {
    pitch = {value, fadeMs};
    pending |= kPitch;
}

void SStreamRequest::RequestPan(float value) {
    pan = value;
    pending |= kPan;
}

void SStreamRequest::RequestPause(bool on, std::uint32_t fadeMs) {
    pause = on ? 1 : 0;
    pauseFadeMs = fadeMs;
    pending |= kPause;
}

void SStreamRequest::Request3D(const SStream3DBlock& where, std::uint32_t mask) {
    if (mask & kPosition) block.position = where.position;
    if (mask & kVelocity) block.velocity = where.velocity;
    if (mask & kMinDistance) block.minDistance = where.minDistance;
    if (mask & kMaxDistance) block.maxDistance = where.maxDistance;
    // Parts add up over several calls before a merge: 0x1 and then 0x4 gives 0x5.
    mask3D |= mask & 0xF;
    pending |= k3D;
}

void SStreamRequest::RequestFloatParam(float value) {
    sendLevel = value;
    pending |= kSendLevel;
}

void SStreamRequest::RequestFilter(std::uint32_t index, const SFzslFilterParams& params) {
    if (index > 1) return;
    filters[index] = params;
    filterMask |= 1u << index;
    pending |= kFilters;
}

void SStreamRequest::RequestLowPass(std::uint32_t hz) { RequestFilter(0, FzslStreamPassFilter(1, hz)); }
void SStreamRequest::RequestHighPass(std::uint32_t hz) { RequestFilter(1, FzslStreamPassFilter(2, hz)); }

void SStreamRequest::RequestSetState(std::uint32_t word) {
    // A start still waiting in the request keeps it active, whatever the channel says:
    // clearing it would drop the start and its file.
    if (pending & kStart) {
        word |= kStartPending;
        if (start.flags & SStreamCommand::kStartPaused) word |= kStartPaused;
    }
    if (!(word & kActive)) {
        Clear();
        return;
    }
    state = word;
}

void SStreamRequest::Clear() {
    // Releases the file of a start that was never merged; after a merge the pointer is already
    // null.
    RequestSource(nullptr);
    state = 0;
    pending = 0;
    mask3D = 0;
    filterMask = 0;
    start.flags = 0;
}

} // namespace fzsl
