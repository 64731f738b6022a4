/*
 * Resets the paragraph state and runs its small fixed-size queues. Each queue refuses or ignores a
 * new entry when full instead of overwriting an old one. Reruns use a ring, while banners, camera
 * paths and preload ids fill plain arrays from the front.
 */
#include "game/battle/scene/ParagraphState.h"

namespace {

// Where a stored position stands until a command stores one.
const Vector4 kNoStoredPosition{0.0f, -10000.0f, 0.0f, 1.0f};

} // namespace

// The defaults go in first and the bounds after them: a default upper bound of 0 would make Clamp
// turn every value into 0.
void CParagraphState::Reset() {
    *this = CParagraphState{};
    // Until a rule narrows them, timers and counters span every value from 0.
    for (SParagraphBoundedValue& t : timers) t = SParagraphBoundedValue{0, 0, 0xFFFFFFFFu};
    for (SParagraphBoundedValue& c : counters) c = SParagraphBoundedValue{0, 0, 0xFFFFFFFFu};
    for (Vector4& p : storedPositions) p = kNoStoredPosition;
}

bool CParagraphState::QueueRerun(std::int32_t number) {
    if (rerunCount >= kParagraphs) return false;
    // The write place wraps: head 250 with 10 waiting stores at 260 % 256 = 4.
    rerunQueue[(rerunHead + rerunCount) % kParagraphs] = number;
    ++rerunCount;
    return true;
}

// When the ring is empty the caller's number is left untouched.
bool CParagraphState::TakeRerun(std::int32_t* number) {
    if (rerunCount == 0) return false;
    *number = rerunQueue[rerunHead];
    rerunHead = (rerunHead + 1) % kParagraphs;
    --rerunCount;
    return true;
}

void CParagraphState::AddPreloadId(std::int32_t (&list)[kPreloadIds], std::uint32_t& count, std::int32_t id) {
    if (id < 0 || count >= kPreloadIds) return;
    for (std::uint32_t i = 0; i < count; ++i)
        if (list[i] == id) return;
    list[count++] = id;
}

bool CParagraphState::QueueBanner(const SParagraphBanner& banner) {
    if (bannerCount >= kBanners) return false;
    bannerQueue[bannerCount++] = banner;
    return true;
}

bool CParagraphState::QueueCameraPath(const SParagraphCameraPath& request) {
    if (cameraPathCount >= kCameraPaths) return false;
    cameraPathQueue[cameraPathCount++] = request;
    return true;
}

// With three waiting, entries 1 and 2 move to 0 and 1, and entry 2 goes back to its defaults.
void CParagraphState::DropFirstCameraPath() {
    if (cameraPathCount == 0) return;
    for (std::uint32_t i = 1; i < cameraPathCount; ++i) cameraPathQueue[i - 1] = cameraPathQueue[i];
    cameraPathQueue[--cameraPathCount] = SParagraphCameraPath{};
}

void CParagraphState::ClearBanners() {
    for (SParagraphBanner& b : bannerQueue) b = SParagraphBanner{};
    bannerCount = 0;
    bannerTimer = 0;
}
