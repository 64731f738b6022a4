#pragma once
// Curves of the breakable stage objects: one packed container, one curve per sub-file.
// A curve's data is eight floats (point count, -, default, minimum, maximum, -, -, -)
// and then its points of eight floats each (x first, y second).
#include "game/data/ContainerSource.h"

#include <cstdint>

class CPackedContainer;

class CCurveSet {
public:
    struct Point {
        float values[8];
    };
    struct Curve {
        std::uint32_t count;
        float header[5]; // the first five stored floats
        Point* points;   // own copy, null without points

        float DefaultValue() const { return header[2]; }
        float Minimum() const { return header[3]; }
        float Maximum() const { return header[4]; }
    };

    CCurveSet() = default;
    ~CCurveSet() { Unload(); }
    CCurveSet(const CCurveSet&) = delete;
    CCurveSet& operator=(const CCurveSet&) = delete;

    // Replaces the set with the curves of the archive entry. False when it cannot be
    // read, memory runs out, or a curve was refused (it is then kept without points).
    bool Load(std::uint32_t containerId, ContainerLoader load = LoadArchiveContainer);
    bool LoadFrom(const CPackedContainer& container);
    void Unload();

    std::uint32_t GetCount() const { return m_count; }
    const Curve* GetCurve(std::uint32_t i) const { return i < m_count ? &m_curves[i] : nullptr; }
    // Linear between the points around x, clamped to the curve's range; 0 for a curve
    // beyond the count.
    float Evaluate(std::uint32_t curve, float x) const;

private:
    Curve* m_curves = nullptr;
    std::uint32_t m_count = 0;
};
