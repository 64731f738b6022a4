#pragma once
// Hit geometry of weapons: collision slots per weapon type, and collision records of
// two boxes, seven segment entries and a stretch rule.
#include "engine/math/MathTypes.h"
#include "game/data/FixTable.h"

#include <cstdint>

struct CWeaponResourceData {
    static constexpr std::uint32_t kStoredSize = 9;
    std::uint8_t weaponType; // 0..19
    std::uint8_t slots[4];   // 255 empty
    std::uint8_t companions[4];

    void Reset();
    // Stored interleaved: slot i, companion i.
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return weaponType; }
    bool IsAccepted() const { return weaponType <= 19; }
};

// How many slots are used, each counted on its own.
std::int32_t CountCollisionSlots(const CWeaponResourceData& record);

struct CWeaponCollisionData {
    static constexpr std::uint32_t kStoredSize = 68;
    struct Box {
        std::int16_t start[3] = {}; // x, y, z
        std::int16_t end[3] = {};
    };
    struct Group {
        std::uint8_t bytes[2] = {};
        std::uint16_t words[4] = {};
    };
    struct Segment {
        std::uint8_t presence = 0; // 255: no entry
        std::uint8_t kind = 0;     // 1: taken from the joint, not a box
        std::int8_t box = 0;       // 1 selects box 1, anything else box 0
    };
    Box boxes[2];
    Group groups[2];
    Segment segments[7];
    std::uint8_t id; // 0..254
    std::uint8_t stretchMode; // 0 end x, 1 both x, 2 end z, others none
    std::uint8_t byte67;

    void Reset();
    // Stored interleaved: start x, end x, start y, end y, start z, end z.
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }

    // The box segment of entry k stretched by f: start and end, w = 1. Midpoint mode 1
    // moves the end to the middle, 2 the start.
    void GetBoxSegment(std::uint32_t k, float f, std::uint32_t midpointMode, Vector4* start, Vector4* end) const;
};

OVT_FIX_TABLE(CAllWeaponResourceData, CWeaponResourceData, 20, 20);
OVT_FIX_TABLE(CAllWeaponCollisionData, CWeaponCollisionData, 255, 255);
