#pragma once
// What a caller wants of one stream handle, gathered between two library updates: the
// slot table merges it into its slot's command once per update.
#include "sound/fzsl/stream/FzslStreamCommand.h"

#include <cstdint>

namespace fzsl {

class CFzslStrFile;

// A low-pass (type 1) or high-pass (type 2) at hz clamped to 20..20000, or off for 0.
SFzslFilterParams FzslStreamPassFilter(std::uint32_t type, std::uint32_t hz);

// The nine start words of a stream request.
struct SStreamStartRecord {
    std::uint32_t flags = 0;
    std::uint32_t route = 0;
    union {
        std::uint32_t position = 0;
        float fraction;
    };
    std::uint32_t fadeInMs = 0, fadeInCurve = 0;
    float volume = 1.0f, pitch = 0.0f, sendLevel = 0.0f;
    std::uint32_t lowPassHz = 0;
};

struct SStreamRequest {
    enum State : std::uint32_t { kActive = 0x1, kStartPending = 0x3, kStartPaused = 0x8 };
    enum Pending : std::uint32_t {
        kStart = 0x1, kStart3D = 0x2, kStop = 0x4, kVolume = 0x8, kPitch = 0x10, kPan = 0x20, k3D = 0x40,
        kSendLevel = 0x80, kPause = 0x200, kFilters = 0x400
    };
    enum Mask3D : std::uint32_t { kPosition = 0x1, kVelocity = 0x2, kMinDistance = 0x4, kMaxDistance = 0x8 };

    SStreamRequest* next = nullptr;
    std::uint32_t slot = 0;
    std::uint32_t handle = 0;
    std::uint32_t state = 0;
    std::uint32_t pending = 0;
    CFzslStrFile* source = nullptr;  // one user reference held
    std::uint32_t argument = 0;
    SStreamStartRecord start;
    struct {
        std::uint32_t fadeMs = 0, curve = 0;
    } stop;
    SStreamCommand::SValueFade volume, pitch{0.0f, 0};
    float pan = 0.0f;
    SStream3DBlock block;
    std::uint32_t mask3D = 0;
    float sendLevel = 0.0f;
    std::uint8_t pause = 0;
    std::uint32_t pauseFadeMs = 0;
    std::uint32_t filterMask = 0;
    SFzslFilterParams filters[2] = {};
    std::uint8_t is3D = 0;

    void RequestStart2D(CFzslStrFile* file, std::uint32_t openArgument, const SStreamStartRecord& record, float panValue);
    void RequestStart3D(CFzslStrFile* file, std::uint32_t openArgument, const SStreamStartRecord& record,
                        const SStream3DBlock& where);
    void RequestStop(std::uint32_t fadeMs, std::uint32_t curve);
    void RequestVolume(float value, std::uint32_t fadeMs);
    void RequestPitch(float value, std::uint32_t fadeMs);
    void RequestPan(float value);
    void RequestPause(bool on, std::uint32_t fadeMs);
    void Request3D(const SStream3DBlock& where, std::uint32_t mask);
    void RequestFloatParam(float value);
    void RequestFilter(std::uint32_t index, const SFzslFilterParams& params);
    void RequestLowPass(std::uint32_t hz);
    void RequestHighPass(std::uint32_t hz);
    // Takes a reference to the new file before dropping the old one, so a file that is
    // both cannot be closed in between.
    void RequestSource(CFzslStrFile* file);
    void RequestSetState(std::uint32_t word);
    void Clear();

private:
    void BeginStart(CFzslStrFile* file, std::uint32_t openArgument, const SStreamStartRecord& record);
};

} // namespace fzsl
