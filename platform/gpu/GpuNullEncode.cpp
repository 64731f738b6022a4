/*
 * Turns clear values into the bytes of one element of a format, which storage can then repeat
 * across a subresource. GpuEncodeColor takes floats: it applies the sRGB curve, puts the channels
 * in memory order, then picks a conversion by channel kind. GpuEncodeBits skips all conversion and
 * stores integer bits as given. Both answer false before writing anything, so a refused format
 * leaves the output untouched.
 */
#include "platform/gpu/GpuNullBackend.h"

#include <cmath>
#include <cstring>

namespace plat {

namespace {

// NaN fails v == v and becomes 0, so std::lround later gets a finite number.
float EncodeClamp01(float v) { return v != v ? 0.0f : (v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v)); }

// Linear 0.5 becomes about 0.735, which is stored as 188 in 8 bits.
float EncodeToSrgb(float linear) {
    const float v = EncodeClamp01(linear);
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

// Scales to the largest code and rounds halves up: 0.5 in 8 bits is 127.5, stored as 128. The
// shift needs bits below 32.
std::uint32_t EncodeUnorm(float v, std::uint32_t bits) {
    const float max = static_cast<float>((1u << bits) - 1u);
    return static_cast<std::uint32_t>(std::lround(EncodeClamp01(v) * max));
}

// The scale is symmetric: in 8 bits -1 gives -127 and 1 gives 127, so -128 is not produced.
std::int32_t EncodeSnorm(float v, std::uint32_t bits) {
    const float max = static_cast<float>((1u << (bits - 1)) - 1u);
    const float c = v != v ? 0.0f : (v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v));
    return static_cast<std::int32_t>(std::lround(c * max));
}

// Lowest byte goes first whatever the host's byte order; bits above the given byte count are
// dropped, which is how negative values shrink to their two's complement form.
void EncodePut(std::uint8_t* out, std::uint64_t value, std::uint32_t bytes) {
    for (std::uint32_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The packed 565 and 5551 formats are not listed because their cases in GpuEncodeColor already
// place blue in the low bits; swapping here too would undo that.
bool EncodeIsBgr(GpuFormat f) {
    return f == GpuFormat::B8G8R8A8Unorm || f == GpuFormat::B8G8R8A8UnormSrgb || f == GpuFormat::B8G8R8X8Unorm ||
           f == GpuFormat::B8G8R8X8UnormSrgb;
}

} // namespace

// Rounds to nearest, ties to even. 1.0f has exponent field 127, which rebiases to 15 and gives
// 0x3C00.
std::uint16_t GpuFloatToHalf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const std::int32_t exponent = static_cast<std::int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity keeps a zero mantissa; a NaN must keep some mantissa bit or it would turn into
    // infinity, so the quiet bit is set and the payload dropped.
    if (((bits >> 23) & 0xFF) == 0xFF) return static_cast<std::uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    if (exponent >= 31) return static_cast<std::uint16_t>(sign | 0x7C00u);
    if (exponent <= 0) {
        // Below 2^-25 even rounding up cannot reach the smallest half, 2^-24, so just the signed
        // zero is left.
        if (exponent < -10) return static_cast<std::uint16_t>(sign);
        mantissa |= 0x800000u;
        // A subnormal half has no implicit leading one, so it is made explicit above and shifted
        // down with the rest. For 2^-24 the exponent is -9, the shift 23 and the result 1.
        const std::uint32_t shift = static_cast<std::uint32_t>(14 - exponent);
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1u);
        const std::uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1u))) ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    std::uint32_t half = (static_cast<std::uint32_t>(exponent) << 10) | (mantissa >> 13);
    // The 13 bits cut off decide the rounding. 65520 gives 0x7BFF with a remainder of exactly
    // 0x1000; the odd value rounds up to 0x7C00, infinity.
    const std::uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half; // carries into the exponent as it should
    return static_cast<std::uint16_t>(sign | half);
}

bool GpuEncodeBits(GpuFormat format, const std::uint32_t values[4], std::uint8_t* out) {
    const GpuFormatInfo* info = GetFormatInfo(format);
    // Channels must be whole bytes, as EncodePut cannot place a value at a bit offset.
    if (!info || info->channelBits == 0 || info->channelBits % 8 != 0) return false;
    const std::uint32_t bytes = info->channelBits / 8;
    for (int i = 0; i < info->channels; ++i) EncodePut(out + i * bytes, values[i], bytes);
    return true;
}

bool GpuEncodeColor(GpuFormat format, const float rgba[4], std::uint8_t* out) {
    const GpuFormatInfo* info = GetFormatInfo(format);
    if (!info) return false;
    float c[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
    // Alpha stays linear, so the loop stops after three channels.
    if (info->srgb)
        for (int i = 0; i < 3; ++i) c[i] = EncodeToSrgb(c[i]);
    if (EncodeIsBgr(format)) std::swap(c[0], c[2]);
    const std::uint32_t bytes = info->channelBits / 8;
    switch (info->kind) {
    case GpuChannelKind::Unorm:
        for (int i = 0; i < info->channels; ++i)
            EncodePut(out + i * bytes, EncodeUnorm(c[i], info->channelBits), bytes);
        // A format without alpha still has four channels when it is the X form.
        if (format == GpuFormat::A8Unorm) EncodePut(out, EncodeUnorm(c[3], 8), 1);
        return true;
    case GpuChannelKind::Snorm:
        for (int i = 0; i < info->channels; ++i)
            EncodePut(out + i * bytes, static_cast<std::uint32_t>(EncodeSnorm(c[i], info->channelBits)), bytes);
        return true;
    case GpuChannelKind::Uint:
    case GpuChannelKind::Sint:
        // Truncates toward zero, so 3.7 stores 3. Going through a signed 64-bit integer lets -1.0
        // become all ones, where a direct cast of a negative float to unsigned is undefined.
        for (int i = 0; i < info->channels; ++i)
            EncodePut(out + i * bytes, static_cast<std::uint64_t>(static_cast<std::int64_t>(c[i])), bytes);
        return true;
    case GpuChannelKind::Float:
        for (int i = 0; i < info->channels; ++i) {
            if (info->channelBits == 32) {
                std::memcpy(out + i * 4, &c[i], 4);
            } else {
                EncodePut(out + i * 2, GpuFloatToHalf(c[i]), 2);
            }
        }
        return true;
    case GpuChannelKind::Packed:
        switch (format) {
        case GpuFormat::R10G10B10A2Unorm:
            // Red sits in the lowest bits: opaque red is 0x3FF | 3 << 30 = 0xC00003FF.
            EncodePut(out, EncodeUnorm(c[0], 10) | EncodeUnorm(c[1], 10) << 10 | EncodeUnorm(c[2], 10) << 20 |
                               EncodeUnorm(c[3], 2) << 30, 4);
            return true;
        case GpuFormat::B5G6R5Unorm:
            // Blue sits in the lowest bits: pure red is 31 << 11 = 0xF800.
            EncodePut(out, EncodeUnorm(c[2], 5) | EncodeUnorm(c[1], 6) << 5 | EncodeUnorm(c[0], 5) << 11, 2);
            return true;
        case GpuFormat::B5G5R5A1Unorm:
            EncodePut(out, EncodeUnorm(c[2], 5) | EncodeUnorm(c[1], 5) << 5 | EncodeUnorm(c[0], 5) << 10 |
                               EncodeUnorm(c[3], 1) << 15, 2);
            return true;
        default: return false;
        }
    default: return false;
    }
}

} // namespace plat
