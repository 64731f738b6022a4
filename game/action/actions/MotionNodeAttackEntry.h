#pragma once
// A node's timed attack entry as the controller reads it: one attack record of the
// node set's event records, read by byte offset. Records shorter than a field read
// the field as its "none" value.
#include "game/action/actions/MotionNodeRecords.h"

#include <cmath>
#include <cstdint>

// Whether one of the instants start, start + interval, start + 2 x interval, ... below
// end lies in [t, t + step). An interval of 0 or less leaves the start alone: a series
// that would never advance.
inline bool IsRepeatInstantDue(float start, float interval, float end, float t, float step) {
    if (!(start < end)) return false;
    float at = start;
    if (at < t) {
        if (!(interval > 0.0f)) return false;
        at = start + std::ceil((t - start) / interval) * interval;
        // Rounding may leave the instant a hair before t.
        if (at < t) at += interval;
    }
    return at < end && at < t + step;
}

class CVeskAttackEntry {
public:
    static constexpr std::uint16_t kOff = 0xFFFF;

    CVeskAttackEntry(const std::uint8_t* bytes, std::uint32_t size) : m_p(bytes), m_size(size) {}
    std::uint64_t FlagsA() const { return Has(0, 8) ? motnode::ReadU64(m_p) : 0; }
    bool FlagA(std::uint32_t n) const { return ((FlagsA() >> n) & 1u) != 0; }
    // Tenths of a frame.
    std::uint16_t Start() const { return Has(10, 2) ? motnode::ReadU16(m_p + 10) : kOff; }
    std::uint16_t End() const { return Has(12, 2) ? motnode::ReadU16(m_p + 12) : kOff; }
    std::uint8_t Interval() const { return Has(33, 1) ? m_p[33] : 0; }
    std::uint8_t SourceKind() const { return Has(87, 1) ? m_p[87] : 0; }
    std::int8_t Group() const { return Has(95, 1) ? static_cast<std::int8_t>(m_p[95]) : -1; }
    std::uint32_t FlagsB() const { return Has(96, 4) ? motnode::ReadU32(m_p + 96) : 0; }
    std::int16_t WeaponPart() const { return Has(110, 2) ? motnode::ReadI16(m_p + 110) : -1; }
    std::int8_t DedupGroup() const { return Has(123, 1) ? static_cast<std::int8_t>(m_p[123]) : -1; }
    std::int8_t ObjectKind() const { return Has(142, 1) ? static_cast<std::int8_t>(m_p[142]) : -1; }
    std::uint16_t ConditionId() const { return Has(170, 2) ? motnode::ReadU16(m_p + 170) : 0xFFFF; }

private:
    bool Has(std::uint32_t offset, std::uint32_t length) const { return offset + length <= m_size; }
    const std::uint8_t* m_p;
    std::uint32_t m_size;
};
