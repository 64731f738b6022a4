#pragma once
// Description of interleaved sample data, in the shape audio files and effects use.
#include <cstdint>

namespace plat::snd {

inline constexpr std::uint16_t kFormatPcm = 1;
inline constexpr std::uint16_t kFormatAdpcm = 2;
inline constexpr std::uint16_t kFormatFloat = 3;
inline constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Compressed packets the mixer decodes itself (one packet a block).
inline constexpr std::uint16_t kFormatWma2 = 0x161;
inline constexpr std::uint16_t kFormatWmaPro = 0x162;

// Bytes of the extensible tail (valid bits, channel mask, sub-format) and of the
// ADPCM tail (samples per block, coefficient count, seven coefficient pairs).
inline constexpr std::uint16_t kExtensibleSize = 22;
inline constexpr std::uint16_t kAdpcmSize = 32;

struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t cbSize = 0;
    // Extensible tail (formatTag kFormatExtensible, cbSize >= 22). The sub-format
    // carries the plain format tag it stands for.
    std::uint16_t validBitsPerSample = 0;
    std::uint32_t channelMask = 0;
    std::uint16_t subFormatTag = 0;
    // ADPCM tail.
    std::uint16_t samplesPerBlock = 0;
    std::uint16_t numCoefficients = 0;
    std::int16_t coefficients[7][2] = {};
    // The bytes after cbSize of a plain (not extensible) record, as stored: the
    // codec's private flags of the compressed formats.
    std::uint8_t extension[22] = {};
};

// Extension bytes a plain record can carry.
inline constexpr std::uint16_t kMaxFormatExtension = 22;

// Speaker bits of a channel mask.
inline constexpr std::uint32_t kSpeakerFrontLeft = 0x1;
inline constexpr std::uint32_t kSpeakerFrontRight = 0x2;
inline constexpr std::uint32_t kSpeakerFrontCenter = 0x4;

// The tag a format stands for: the sub-format of an extensible one, else its own.
inline std::uint16_t EffectiveFormatTag(const WaveFormat& f) {
    return f.formatTag == kFormatExtensible ? f.subFormatTag : f.formatTag;
}

// Plain formats of the mixer's own making.
inline WaveFormat MakePcmFormat(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    WaveFormat f;
    f.formatTag = kFormatPcm;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

inline WaveFormat MakeFloatFormat(std::uint16_t channels, std::uint32_t rate) {
    WaveFormat f = MakePcmFormat(channels, rate, 32);
    f.formatTag = kFormatFloat;
    return f;
}

} // namespace plat::snd
