#pragma once
// Little-endian field access into effect images and particle blocks. Records are used
// in place at whatever alignment the file gave them, so every field goes through a
// byte copy rather than a cast.
#include <cstdint>
#include <cstring>

namespace fzgl {

inline std::uint32_t EffectU32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}
inline std::uint16_t EffectU16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
inline std::int32_t EffectI32(const std::uint8_t* at) { return static_cast<std::int32_t>(EffectU32(at)); }
inline float EffectF32(const std::uint8_t* at) {
    const std::uint32_t bits = EffectU32(at);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
inline void SetEffectU32(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void SetEffectU16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void SetEffectF32(std::uint8_t* at, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    SetEffectU32(at, bits);
}
inline void SetEffectU64(std::uint8_t* at, std::uint64_t v) {
    SetEffectU32(at, static_cast<std::uint32_t>(v));
    SetEffectU32(at + 4, static_cast<std::uint32_t>(v >> 32));
}
inline std::uint64_t EffectU64(const std::uint8_t* at) {
    return std::uint64_t{EffectU32(at)} | std::uint64_t{EffectU32(at + 4)} << 32;
}
// The target of a self-relative link: the link's own address plus its value.
inline std::uint8_t* EffectLinkTarget(std::uint8_t* link) { return link + EffectI32(link); }

} // namespace fzgl
