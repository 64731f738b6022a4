/*
 * Plain data with no behaviour of its own. An entry sits in the manager's record array and is
 * linked through next and prev into either a free list or the active list. Its state bits say what
 * the entry is doing, while its change bits say what the engine still has to be told; the manager
 * passes on only entries with a change bit set.
 */
#pragma once
// Records shared by the sound-effect engine and the sound-effect manager: the
// engine's configuration, the play request a manager entry carries, and the entry.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzsl::impl::se {

struct SSeConfig {
    std::uint32_t unused0;
    std::uint32_t slotCount;     // 1..64
    std::uint32_t banksPerSlot;  // 1..16
    std::uint32_t voiceCount;    // 1..128, also the number of instances
};

// Request flags.
inline constexpr std::uint32_t kRequestDistances = 0x1;
inline constexpr std::uint32_t kRequestNoPan3D = 0x2;
inline constexpr std::uint32_t kRequestSendLevel = 0x4;

struct SSePlayRequest {
    // Index of the entry in the manager's arrays, also used to look up its playing status.
    std::uint32_t requestId = 0;
    std::uint8_t slot = 0, bank = 0, sound = 0, note = 60;
    std::uint32_t flags = 0;
    float volume = 1.0f;
    float pitch = 0.0f;  // octaves
    std::uint32_t unused[3] = {};
    float pan = 0.0f;  // plain requests
    Vector4 position{0, 0, 0, 0};
    Vector4 velocity{0, 0, 0, 0};
    float minDistance = 1.0f, maxDistance = 1.0e9f;
    std::uint32_t unused2[2] = {};
    float sendLevel = 1.0f;
    std::uint32_t cutoff = 0;  // Hz, 0 = none
    std::uint32_t categories = 0;
    std::uint32_t startMs = 0;
    std::uint8_t route = 0;  // 0 = the bank's route
};

// Entry state bits.
inline constexpr std::uint16_t kEntryPlaying = 0x01;
inline constexpr std::uint16_t kEntryPaused = 0x08;
inline constexpr std::uint16_t kEntryPositional = 0x20;
// While set, the handle can be looked up and the entry stays active even after its sound has
// ended.
inline constexpr std::uint16_t kEntryHeld = 0x40;
inline constexpr std::uint16_t kEntryAllocated = 0x80;
// Entry change bits.
inline constexpr std::uint16_t kChangeVolume = 0x0001;
inline constexpr std::uint16_t kChangePitch = 0x0002;
inline constexpr std::uint16_t kChangePan = 0x0004;
inline constexpr std::uint16_t kChangePosition = 0x0008;
inline constexpr std::uint16_t kChangeVelocity = 0x0010;
inline constexpr std::uint16_t kChangeMinDistance = 0x0020;
inline constexpr std::uint16_t kChangeMaxDistance = 0x0040;
inline constexpr std::uint16_t kChangeCutoff = 0x0080;
inline constexpr std::uint16_t kChangePause = 0x0100;
inline constexpr std::uint16_t kChangeResume = 0x0200;
inline constexpr std::uint16_t kChangeSend = 0x0400;
// Shields the entry from being reclaimed until the start has been dealt with.
inline constexpr std::uint16_t kChangeStart = 0x4000;
inline constexpr std::uint16_t kChangeStop = 0x8000;

struct SSeRequestEntry {
    SSeRequestEntry* next = nullptr;
    SSeRequestEntry* prev = nullptr;
    std::uint32_t handle = 0;
    std::uint16_t state = 0;
    std::uint16_t changes = 0;
    // Number of first-phase updates since the entry was last freed.
    std::uint32_t age = 0;
    std::uint32_t stopParam0 = 0, stopParam1 = 0;
    SSePlayRequest params;
};

} // namespace fzsl::impl::se
