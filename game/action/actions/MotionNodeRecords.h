/*
 * Decodes fixed-offset fields straight out of raw record bytes on each call, so nothing is cached
 * and a change to the bytes shows at the next read. Both view classes hold a borrowed pointer and
 * go through the byte-wise readers, which need no alignment and give the same values on any host
 * byte order. Neither the pointer nor the record length is checked: test for null before reading,
 * and keep the bytes alive as long as the view.
 */
#pragma once
// Read-only views of the node-set records the motion-node controller interprets: the
// 64-byte node header of a motion entry and the 64-byte link (transition) record.
// Fields are read byte by byte, little-endian.
#include <cstdint>

namespace motnode {

inline std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Keeps the bit pattern, so the bytes FF FF read as -1, the value that node fields use for "none".
inline std::int16_t ReadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(ReadU16(p)); }
inline std::uint32_t ReadU32(const std::uint8_t* p) {
    // Each byte is widened before its shift; a plain int would let p[3] << 24 run into the sign
    // bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t ReadU64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(ReadU32(p)) | (static_cast<std::uint64_t>(ReadU32(p + 4)) << 32);
}

} // namespace motnode

class CVeskNodeHeader {
public:
    explicit CVeskNodeHeader(const std::uint8_t* bytes) : m_p(bytes) {}
    std::uint64_t Flags() const { return motnode::ReadU64(m_p); }
    // n must stay below 64, the width of the shifted value.
    bool Bit(std::uint32_t n) const { return ((Flags() >> n) & 1u) != 0; }
    std::int16_t EntryGroup() const { return motnode::ReadI16(m_p + 12); }
    std::int16_t DefaultStart() const { return motnode::ReadI16(m_p + 14); }
    std::int16_t LengthOverride() const { return motnode::ReadI16(m_p + 16); }
    std::uint8_t MoveMode() const { return m_p[18]; }
    std::uint8_t VerticalMode() const { return m_p[19]; }
    std::uint8_t Variant() const { return m_p[42]; }
    std::int16_t SkillId() const { return motnode::ReadI16(m_p + 44); }
    std::uint8_t Category() const { return m_p[52]; }
    std::uint8_t Byte60() const { return m_p[60]; }

private:
    const std::uint8_t* m_p;
};

class CVeskNodeLink {
public:
    static constexpr std::uint32_t kConditionCount = 5;
    static constexpr std::int16_t kOpenEnd = 32767;

    explicit CVeskNodeLink(const std::uint8_t* bytes) : m_p(bytes) {}
    // i must be below kConditionCount: the conditions fill bytes 0 to 9 and the parameters 10 to
    // 19, so Condition(5) would return the first parameter.
    std::uint16_t Condition(std::uint32_t i) const { return motnode::ReadU16(m_p + 2 * i); }
    std::int16_t Parameter(std::uint32_t i) const { return motnode::ReadI16(m_p + 10 + 2 * i); }
    std::uint8_t Kind() const { return m_p[20]; }
    std::uint8_t InputA() const { return m_p[21]; }
    std::int8_t TestA() const { return static_cast<std::int8_t>(m_p[22]); }
    std::uint8_t InputB() const { return m_p[23]; }
    std::int8_t TestB() const { return static_cast<std::int8_t>(m_p[24]); }
    std::int16_t Target() const { return motnode::ReadI16(m_p + 26); }
    std::uint8_t StartFrame() const { return m_p[28]; }
    std::uint8_t BlendFrames() const { return m_p[29]; }
    std::uint8_t BlendKind() const { return m_p[30]; }
    std::uint8_t Priority() const { return m_p[31]; }
    std::uint32_t Flags() const { return motnode::ReadU32(m_p + 32); }
    bool Flag(std::uint32_t n) const { return ((Flags() >> n) & 1u) != 0; }
    std::int16_t WindowStart() const { return motnode::ReadI16(m_p + 36); }
    std::int16_t WindowEnd() const { return motnode::ReadI16(m_p + 38); }
    std::int16_t LeadFrames() const { return motnode::ReadI16(m_p + 46); }
    std::int16_t StartOverride() const { return motnode::ReadI16(m_p + 48); }

private:
    const std::uint8_t* m_p;
};
