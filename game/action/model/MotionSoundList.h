#pragma once
// A motion node's sounds: footsteps, swings, cries and battle voices, each started and
// stopped at a frame of the node. The node hands its list to the view director every step
// it plays, and the director decides which of them start, move or stop in that step.
#include <atomic>
#include <cstdint>

// What a sound of a motion plays: its sound (category and index), the units it is for
// (1..149: only those whose unit type has that personal id; 0, 150..254: everyone; 255:
// none), its volume in tenths and pitch in 1200ths, how it stops (0 or more: a fade of
// that many frames, negative: at once), how it plays (0..3 placed in the world, 2 and 3
// following the actor, 4 a plain sound; negative: not at all) and the joint it sounds
// from (negative: the actor's position).
struct SMotionSoundParams {
    std::uint8_t category = 0;
    std::uint8_t index = 0;
    std::uint8_t unitFilter = 0;
    std::int8_t stopFade = -1;
    std::int32_t volumeTenths = 10;
    std::int16_t pitch = 0;
    std::int8_t channel = 0;
    std::int8_t joint = -1;
};

// A sound of the list: its start and end frames (an end of 0: never stopped by the
// director) and the playing sound's handle (0: none). The node sets are shared by every
// actor that uses them; the handle is the director's and the node entry's, both of which
// may reach it from different threads, so it is atomic.
struct SMotionSoundEntry {
    std::uint16_t startFrame = 0;
    std::uint16_t endFrame = 0;
    const SMotionSoundParams* params = nullptr;
    mutable std::atomic<std::uint32_t> handle{0};
};

// The node's sounds from `first` on.
struct SMotionSoundList {
    const SMotionSoundEntry* const* entries = nullptr;
    std::uint32_t first = 0;
    std::uint16_t count = 0;
};

// Takes the entry's playing sound and ends it as its parameters say (a fade or at once);
// false when it had none or it has already ended. Taken before it is ended, so whichever
// of the director and the node entry comes first ends it and the other finds nothing.
bool StopMotionSound(const SMotionSoundEntry& entry);
