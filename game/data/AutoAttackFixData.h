#pragma once
// Attacks and movements actors choose on their own: 11 attack sets of 60 weighted slots
// with follow-up chains, the slots allowed while a hold variant is active, and the
// circling manoeuvres.
#include "engine/math/MathTypes.h"
#include "game/data/FixTable.h"

#include <cstdint>

struct CAutoAttackData {
    static constexpr std::uint32_t kStoredSize = 36;
    std::uint16_t id; // (set - 1) x 60 + slot
    std::uint16_t word1;
    std::int16_t skillId; // 250 or more: no skill
    std::int16_t conditionParams[4];
    std::int16_t weightAllHold;
    std::int16_t weightSomeFail;
    std::uint16_t timeHundredths;
    std::uint8_t byte20;
    std::uint8_t conditionKinds[4]; // 1..14 a test; 0 none (a first kind of 0: never chosen)
    std::uint8_t latchPercent;
    std::uint8_t byte26;
    std::uint8_t raisesFlag;
    std::int8_t followUps[8]; // slots of the same set, -1 none

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

struct CHoldAttackData {
    static constexpr std::uint32_t kStoredSize = 46;
    std::uint16_t id; // (set - 1) x 2 + variant
    std::uint16_t word1;
    std::uint8_t byte4;
    std::uint8_t listA[16]; // allowed slots, 255 none
    std::uint8_t listB[8];
    std::uint8_t listC[8];
    std::uint8_t listD[8];
    std::uint8_t byte45;
    // Derived when read, never stored: entries below 255 anywhere in lists A and B.
    std::int32_t countA;
    std::int32_t countB;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    // The slot is among the first countA entries of list A.
    bool AllowsSlot(std::uint32_t slot) const;
};

struct COrbitalManeuverData {
    static constexpr std::uint32_t kStoredSize = 50;
    std::int16_t id;
    std::int16_t phases[3][7]; // p1..p7 of phases 0..2
    std::int16_t minRadius;
    std::int16_t maxRadius;
    std::uint8_t plane; // 0 vertical, turned to the yaw between the reference points
    std::uint8_t byte49;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    // For phase 0..2: first (p1, p2, p3) keeping its w, second (p4 / 100, p5 / 100, p6,
    // p7). Any other phase writes nothing.
    void GetPhaseParams(Vector4* first, Vector4* second, std::uint32_t phase) const;
};

OVT_FIX_TABLE(CAllAutoAttackData, CAutoAttackData, 660, 660);
OVT_FIX_TABLE(CAllHoldAttackData, CHoldAttackData, 22, 22);
OVT_FIX_TABLE(CAllOrbitalManeuverData, COrbitalManeuverData, 50, 50);

// The slot record of set 1..11, slot 0..59; null for a set or slot out of range or
// without record, which callers refuse.
const CAutoAttackData* FindAutoAttack(std::int32_t set, std::int32_t slot);
// The hold record of set 1..11, variant 0..1; null likewise.
const CHoldAttackData* FindHoldAttack(std::int32_t set, std::int32_t variant);
// The manoeuvre an action parameter byte names (70..119 name 0..49); null otherwise.
const COrbitalManeuverData* FindOrbitalManeuver(std::int8_t parameterByte);
