/*
 * Answers zone queries from a public list that a test fills directly. Lookups by position share
 * one box test, and a located position is then read back through the same query that serves direct
 * requests. A zone's number is its index in the list, so inserting or reordering entries renumbers
 * zones.
 */
#pragma once
// Zones for the AI's tests: each joins area A to area B by one box at each end (part 0 in
// area A, part 2 in area B; no markers), answered as the stage answers its zone table
// (boundaries inside, the first zone in order, a missing zone or entry refused).
#include "game/battle/ai/navigation/StageAreaGrids.h"

#include <cmath>
#include <vector>

class CBoxZones final : public IStageZones {
public:
    // The position is the box's centre; width is its full extent along x and depth along z.
    struct SBox {
        Vector4 position;
        float width, depth;
    };
    struct SZone {
        std::uint32_t areaA, areaB;
        bool twoWay;
        SBox ends[2];
    };
    std::vector<SZone> zones;

    std::int32_t FindZoneAt(const Vector4& p) const override {
        for (std::size_t z = 0; z < zones.size(); ++z)
            if (EndAt(zones[z], p) >= 0) return static_cast<std::int32_t>(z);
        return -1;
    }
    bool GetZonePoint(std::int32_t zone, std::uint32_t i, std::int32_t part, Vector4* posOut, float* widthOut,
                      float* depthOut, std::int32_t* orderOut) const override {
        // Each zone has a single entry, so i must be 0. The -1 that FindZoneAt gives for no match
        // is refused here too, with the outputs left unwritten.
        if (zone < 0 || static_cast<std::size_t>(zone) >= zones.size() || i != 0 || (part != kSideA && part != kSideB))
            return false;
        const SBox& box = zones[static_cast<std::size_t>(zone)].ends[part == kSideA ? 0 : 1];
        if (posOut != nullptr) *posOut = box.position;
        if (widthOut != nullptr) *widthOut = box.width;
        if (depthOut != nullptr) *depthOut = box.depth;
        if (orderOut != nullptr) *orderOut = part == kSideA ? -1 : 127;
        return true;
    }
    // The result is the entry index, 0 on a hit and -1 otherwise; which end was hit comes back
    // only through partOut.
    std::int32_t LocateZonePoint(std::int32_t zone, const Vector4& p, std::int32_t* partOut, Vector4* posOut, float* widthOut,
                                 float* depthOut, std::int32_t* orderOut) const override {
        if (zone < 0 || static_cast<std::size_t>(zone) >= zones.size()) return -1;
        const std::int32_t end = EndAt(zones[static_cast<std::size_t>(zone)], p);
        if (end < 0) return -1;
        const std::int32_t part = end == 0 ? kSideA : kSideB;
        if (partOut != nullptr) *partOut = part;
        return GetZonePoint(zone, 0, part, posOut, widthOut, depthOut, orderOut) ? 0 : -1;
    }
    // Only direct joins count, not chains. A one-way zone from 1 to 2 matches (1, 2) but not (2,
    // 1).
    bool HasZoneBetween(std::int32_t from, std::int32_t to, std::int32_t, bool) const override {
        for (const SZone& z : zones)
            if ((static_cast<std::int32_t>(z.areaA) == from && static_cast<std::int32_t>(z.areaB) == to) ||
                (z.twoWay && static_cast<std::int32_t>(z.areaA) == to && static_cast<std::int32_t>(z.areaB) == from))
                return true;
        return false;
    }
    // The three outputs must not be null, unlike the optional ones above.
    bool GetZoneAreas(std::int32_t zone, std::uint32_t* areaA, std::uint32_t* areaB, bool* twoWay) const override {
        if (zone < 0 || static_cast<std::size_t>(zone) >= zones.size()) return false;
        const SZone& z = zones[static_cast<std::size_t>(zone)];
        *areaA = z.areaA;
        *areaB = z.areaB;
        *twoWay = z.twoWay;
        return true;
    }

private:
    static std::int32_t EndAt(const SZone& z, const Vector4& p) {
        for (std::int32_t e = 0; e < 2; ++e) {
            const SBox& b = z.ends[e];
            // Height is ignored. Width 500 centred on x 1000 covers 750 to 1250 inclusive; where
            // both ends overlap, end 0 wins.
            if (std::fabs(p.x - b.position.x) <= b.width * 0.5f && std::fabs(p.z - b.position.z) <= b.depth * 0.5f) return e;
        }
        return -1;
    }
};
