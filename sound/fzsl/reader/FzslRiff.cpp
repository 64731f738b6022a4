/*
 * Decodes the bytes of a RIFF format record into a WaveFormat, field by field, so neither
 * alignment nor the host's byte order matters.
 */
#include "sound/fzsl/reader/FzslRiff.h"

namespace fzsl {

namespace {

constexpr std::uint8_t kRiffSubFormatSuffix[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                    0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

} // namespace

// Reads fixed offsets without a length, so the caller must supply all 40 bytes.
plat::snd::WaveFormat ParseRiffFormat(const std::uint8_t* b) {
    plat::snd::WaveFormat f;
    f.formatTag = RiffU16(b);
    f.channels = RiffU16(b + 2);
    f.samplesPerSec = RiffU32(b + 4);
    f.avgBytesPerSec = RiffU32(b + 8);
    f.blockAlign = RiffU16(b + 12);
    f.bitsPerSample = RiffU16(b + 14);
    f.cbSize = RiffU16(b + 16);
    if (f.formatTag == plat::snd::kFormatExtensible) {
        f.validBitsPerSample = RiffU16(b + 18);
        f.channelMask = RiffU32(b + 20);
        // The tag is the low half of the sub-format's first field, so the high half must be 0 and
        // the twelve bytes after it must match.
        bool standard = RiffU16(b + 26) == 0;
        for (int i = 0; i < 12; ++i) standard = standard && b[28 + i] == kRiffSubFormatSuffix[i];
        f.subFormatTag = standard ? RiffU16(b + 24) : 0;
    } else {
        // The record is at most 40 bytes: what lies past them is not kept.
        const std::uint16_t kept = f.cbSize < plat::snd::kMaxFormatExtension ? f.cbSize : plat::snd::kMaxFormatExtension;
        for (std::uint16_t i = 0; i < kept; ++i) f.extension[i] = b[18 + i];
    }
    return f;
}

} // namespace fzsl
