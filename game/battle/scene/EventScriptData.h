#pragma once
// The records the event-script interpreter keeps in its fixed lists: queued requests,
// queued music, idle-motion groups, deferred spawns and the move tracks that walk and
// turn units along waypoints.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CArmy;

struct EventScriptRequest {
    std::uint32_t scriptNo = 0xFFFFFFFFu;
    std::uint8_t held = 0;
    std::uint32_t fadePreset = 0xFFFFFFFFu;
    bool operator==(const EventScriptRequest& other) const { return scriptNo == other.scriptNo; }
};

struct EventMusicEntry {
    std::uint32_t musicId = 0xFFFFFFFFu;
    std::uint32_t option = 0xFFFFFFFFu;
};

// Every `interval` + 1 updates, `unitsPerPick` matching units (drawn with
// replacement) play the motion.
struct EventIdleMotionGroup {
    std::uint32_t unitKind = 0xFFFFFFFFu; // 0 family, 1 monster
    std::uint32_t unitId = 0xFFFFFFFFu;
    std::uint32_t motion = 0xFFFFFFFFu;
    std::uint32_t interval = 0xFFFFFFFFu;
    std::uint32_t unitsPerPick = 0xFFFFFFFFu;
    std::uint32_t timer = 0xFFFFFFFFu;
};

struct EventDeferredSpawn {
    std::uint32_t spawnKind = 0;
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    float direction = 0.0f;
    std::uint32_t unitKey = 0xFFFFFFFFu; // id | kind << 16 | party slot << 24
    std::uint32_t motion = 0xFFFFFFFFu;
};

struct EventWaypoint {
    Vector4 start = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 target = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t mode = 0; // 0 walk, 1 turn
    float turnStep = 0.0f;
};

// One walked or turned unit; waypoint 0 is the current one.
struct EventMoveTrack {
    static constexpr std::uint32_t kWaypoints = 20;
    CArmy* unit = nullptr;
    EventWaypoint waypoints[kWaypoints];
    std::uint32_t count = 0;
};

// What a camera or a sound follows: an object whose position is copied each update
// while enabled, or a fixed point.
struct EventTrackedObject {
    const CArmy* object = nullptr;
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint8_t enabled = 0;
    std::uint32_t word = 0;
    float scale = 1.0f;
};
