/*
 * Decodes a wave bank's header image into plain records and turns its layers into mixer formats.
 * CheckBankStructure comes first: the Find functions take no image size, so they rely on its
 * bounds checks. From there an index goes through FindSound and FindLayer to a record in the
 * image, ReadLayerRecord copies out its fields, and LayerPlayable judges the result before
 * BuildLayerFormat describes it. Nothing here allocates or keeps state; returned pointers point
 * into the caller's header image and last only as long as it does.
 */
#include "sound/fzsl/se/FzslWaveBank.h"

#include "sound/fzsl/device/FzslResult.h"

#include <cstring>

namespace fzsl::impl::se {

using plat::snd::WaveFormat;

// Assembling single bytes works at any alignment and on any host byte order: the bytes 34 12 (hex)
// give 0x1234.
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t ReadU32(const std::uint8_t* p) {
    // Each byte is widened to unsigned before its shift; as a promoted int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float ReadF32(const std::uint8_t* p) {
    const std::uint32_t bits = ReadU32(p);
    float f;
    // Copying the bits reinterprets them as a float without breaking the aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Reads up to byte 23 without a size check, so the caller must already know that kBankFixedSize
// bytes are there.
SBankHeader ReadBankHeader(const std::uint8_t* h) {
    SBankHeader b;
    b.priorityOffset = h[5];
    b.soundCount = ReadU16(h + 6);
    b.volume = ReadF32(h + 12);
    b.kind = ReadU32(h + 16);
    b.nameTable = ReadU32(h + 20);
    return b;
}

SSoundRecord ReadSoundRecord(const std::uint8_t* s) {
    SSoundRecord r;
    r.flags = ReadU16(s);
    r.priority = s[2];
    r.layerCount = s[3];
    r.maxInstances = s[4];
    r.groupId = s[5];
    r.groupMax = s[6];
    r.variationCount = s[7];
    r.minDistance = ReadF32(s + 8);
    r.maxDistance = ReadF32(s + 12);
    r.lowPassFactor = ReadF32(s + 16);
    r.limitMs = ReadU32(s + 20);
    r.limitRange = ReadU32(s + 24);
    r.fadeInMs = ReadU32(s + 28);
    r.fadeInRange = ReadU32(s + 32);
    r.stopFadeMs = ReadU32(s + 36);
    r.stopFadeRange = ReadU32(s + 40);
    // Only a record with this flag carries the four extra bytes at 44 to 47. Without it the layers
    // follow the 44-byte record directly, 72 bytes apart.
    if (r.flags & kSoundExplicitLayers) {
        r.layerOffset = ReadU16(s + 44);
        r.layerStride = ReadU16(s + 46);
    } else {
        r.layerOffset = kSoundRecordSize;
        r.layerStride = kLayerRecordSize;
    }
    return r;
}

SLayerRecord ReadLayerRecord(const std::uint8_t* l) {
    SLayerRecord r;
    const std::uint32_t word = ReadU32(l);
    // Three fields share one word: 0x0110BB80 splits into rate 0xBB80 = 48000, codec 1 and 1
    // channel.
    r.rate = word & 0xFFFFF;
    r.codec = (word >> 20) & 0xF;
    r.channels = word >> 24;
    r.blockAlign = ReadU16(l + 4);
    r.samplesPerBlock = ReadU16(l + 6);
    r.channelMask = ReadU32(l + 8);
    r.length = ReadU32(l + 12);
    r.dataOffset = ReadU32(l + 16);
    r.dataSize = ReadU32(l + 20);
    r.loopStart = ReadU32(l + 24);
    r.flags = l[28];
    r.variation = static_cast<std::uint8_t>(l[29] & 0x1F);
    r.lfe = l[30];
    r.sendScale = l[31];
    r.volume = ReadF32(l + 32);
    r.volumeRange = ReadF32(l + 36);
    r.pitch = ReadF32(l + 40);
    r.pitchRange = ReadF32(l + 44);
    r.panX = ReadF32(l + 48);
    r.panY = ReadF32(l + 52);
    r.cutoff = ReadU32(l + 56);
    r.cutoffRange = ReadU32(l + 60);
    r.delayMs = ReadU32(l + 64);
    r.delayRange = ReadU32(l + 68);
    return r;
}

namespace {

// Whether [at, at + size) lies inside an image of total bytes, without wrapping.
bool WaveBankInside(std::uint64_t at, std::uint64_t size, std::uint64_t total) {
    // The first test keeps the subtraction from going below zero. With at 100, size 10 and total
    // 105, only 5 bytes remain and the range is refused.
    return at <= total && size <= total - at;
}

// Walks the same entries FindSoundName can later reach, so that lookup needs no bounds checks of
// its own.
bool WaveBankNameTableFits(const std::uint8_t* h, std::uint32_t size, std::uint32_t table, std::uint32_t count) {
    if (!WaveBankInside(table, 16, size)) return false;
    if (std::memcmp(h + table, "HDDB", 4) != 0) return true;  // no names, nothing to walk
    const std::uint64_t first = std::uint64_t(table) + ReadU32(h + table + 8);
    const std::uint64_t stride = ReadU32(h + table + 12);
    const std::uint32_t named = count < kNamedSounds ? count : kNamedSounds;
    for (std::uint32_t i = 0; i < named; ++i) {
        // The 64-bit sum cannot wrap, even with a 32-bit stride multiplied by the highest index,
        // 127.
        const std::uint64_t entry = first + stride * i;
        if (!WaveBankInside(entry, 4, size)) return false;
        const std::uint32_t nameOffset = ReadU32(h + entry);
        if (nameOffset == 0) continue;
        // A name offset counts from its own entry, not from the table or the image start.
        const std::uint64_t name = entry + nameOffset;
        if (name >= size) return false;
        // The terminator must lie inside the image too, or reading the name as a C string would
        // run past the end.
        if (!std::memchr(h + name, 0, size - name)) return false;
    }
    return true;
}

} // namespace

std::int32_t CheckBankStructure(const SBankImages& bank) {
    const std::uint8_t* h = bank.header;
    const std::uint32_t size = bank.headerSize;
    if (!h || size < kBankFixedSize || std::memcmp(h, "FWB2", 4) != 0) return kFzslNotSupported;
    const SBankHeader head = ReadBankHeader(h);
    // The offset table follows the fixed part with four bytes per sound: 10 sounds need 24 + 40 =
    // 64 bytes.
    if (!WaveBankInside(kBankFixedSize, std::uint64_t(head.soundCount) * 4, size)) return kFzslNotSupported;
    for (std::uint32_t i = 0; i < head.soundCount; ++i) {
        const std::uint32_t at = ReadU32(h + kBankFixedSize + 4 * i);
        // A zero offset marks an index without a sound, which is legal; FindSound returns null for
        // it.
        if (at == 0) continue;
        if (!WaveBankInside(at, kSoundRecordSize, size)) return kFzslNotSupported;
        // The flags are looked at before the full read, because ReadSoundRecord goes on to bytes
        // 44 to 47 when this flag is set.
        if ((ReadU16(h + at) & kSoundExplicitLayers) && !WaveBankInside(at, kSoundRecordExplicitSize, size))
            return kFzslNotSupported;
        const SSoundRecord s = ReadSoundRecord(h + at);
        if (s.layerCount == 0) continue;
        const std::uint64_t table = std::uint64_t(at) + s.layerOffset;
        // An explicit stride may be shorter than a layer record, so the last record is checked in
        // full as well. With stride 8 and 2 layers the table spans 16 bytes, yet the second record
        // ends 80 bytes after the table's start. Earlier layers start no later than the last and
        // are covered by it.
        const std::uint64_t last = table + std::uint64_t(s.layerStride) * (s.layerCount - 1u);
        if (!WaveBankInside(table, std::uint64_t(s.layerStride) * s.layerCount, size) ||
            !WaveBankInside(last, kLayerRecordSize, size))
            return kFzslNotSupported;
    }
    if (head.nameTable != 0 && !WaveBankNameTableFits(h, size, head.nameTable, head.soundCount))
        return kFzslNotSupported;
    return kFzslOk;
}

// Kinds 0 to 4 go through the table, so kind 2 gives route 4; a larger kind falls back to 1, the
// same route as kind 0.
std::uint8_t RouteFromKind(std::uint32_t kind) {
    static constexpr std::uint8_t kRoutes[5] = {1, 3, 4, 5, 6};
    return kind < 5 ? kRoutes[kind] : 1;
}

// Checks the index but not the stored offset, which CheckBankStructure must have accepted.
const std::uint8_t* FindSound(const std::uint8_t* header, std::uint32_t index) {
    if (!header || index >= ReadU16(header + 6)) return nullptr;
    const std::uint32_t at = ReadU32(header + kBankFixedSize + 4 * index);
    return at ? header + at : nullptr;
}

// Does not compare i with the layer count. In a record without explicit layers, layer 2 starts at
// 44 + 2 * 72 = 188.
const std::uint8_t* FindLayer(const std::uint8_t* sound, std::uint32_t i) {
    const SSoundRecord s = ReadSoundRecord(sound);
    return sound + s.layerOffset + std::size_t(s.layerStride) * i;
}

const char* FindSoundName(const std::uint8_t* header, std::uint32_t index) {
    if (!header) return nullptr;
    const SBankHeader head = ReadBankHeader(header);
    // The kNamedSounds limit must match the one in WaveBankNameTableFits, since entries beyond it
    // were not checked.
    if (index >= head.soundCount || index >= kNamedSounds || head.nameTable == 0) return nullptr;
    const std::uint8_t* table = header + head.nameTable;
    if (std::memcmp(table, "HDDB", 4) != 0) return nullptr;
    const std::uint8_t* entry = table + ReadU32(table + 8) + std::size_t(ReadU32(table + 12)) * index;
    const std::uint32_t nameOffset = ReadU32(entry);
    return nameOffset ? reinterpret_cast<const char*>(entry + nameOffset) : nullptr;
}

// Codec 0 takes two bytes per sample. Otherwise each block starts with 7 bytes per channel that
// yield two frames, and each further byte holds two samples. Mono with blockAlign 70,
// samplesPerBlock 128 and 180 bytes gives 2 * 128 + 2 + 33 * 2 = 324 frames.
std::uint64_t LayerFramesInData(const SLayerRecord& l) {
    if (l.channels == 0) return 0;
    if (l.codec == 0) return l.dataSize / (2ull * l.channels);
    if (l.blockAlign == 0) return 0;
    const std::uint64_t header = 7ull * l.channels;
    const std::uint64_t full = l.dataSize / l.blockAlign;
    const std::uint64_t rest = l.dataSize % l.blockAlign;
    std::uint64_t frames = full * l.samplesPerBlock;
    // A remainder shorter than the block header adds no frames; the test also keeps the
    // subtraction from wrapping.
    if (rest >= header) frames += 2 + (rest - header) * 2 / l.channels;
    return frames;
}

bool LayerPlayable(const SBankImages& bank, const SLayerRecord& l) {
    if (!bank.data || !WaveBankInside(l.dataOffset, l.dataSize, bank.dataSize)) return false;
    if (l.channels != 1 || l.rate < 1000 || l.rate > 200000) return false;
    if (l.codec == 1) {
        const std::uint32_t header = 7u * l.channels;
        // Must precede the next test, whose unsigned subtraction would wrap for a block no longer
        // than its header.
        if (l.blockAlign <= header) return false;
        // The stated frame count has to agree with the block size: 70 bytes give 63 * 8 / 4 + 2 =
        // 128.
        if (l.samplesPerBlock != (l.blockAlign - header) * 8 / (4 * l.channels) + 2) return false;
    } else if (l.codec != 0) {
        return false;
    }
    return l.length > 0 && l.loopStart < l.length && l.length <= LayerFramesInData(l);
}

void BuildLayerFormat(const SLayerRecord& l, bool panned3D, WaveFormat* f, std::uint32_t* channelMask) {
    std::uint32_t mask = l.channelMask;
    if (mask == 0) {
        // Without a stored mask, four and six channels get a default with one bit per channel;
        // other counts stay at 0.
        mask = l.channels == 4 ? 0x33u : l.channels == 6 ? 0x60Fu : 0u;
    } else if (mask == 16) {
        // A mask of exactly bit 4 moves to bit 9, and below, exactly bit 5 moves to bit 10;
        // combined masks are left alone.
        mask = 0x200;
    } else if (mask == 32) {
        mask = 0x400;
    }
    // A mono layer panned in 3D drops its mask, so its PCM format stays plain; mask 8 is the
    // exception and is kept.
    if (panned3D && l.channels == 1 && mask != 8) mask = 0;
    *f = WaveFormat{};
    f->channels = static_cast<std::uint16_t>(l.channels);
    f->samplesPerSec = l.rate;
    if (l.codec == 1) {
        static constexpr std::int16_t kPairs[7][2] = {{256, 0},  {512, -256}, {0, 0},     {192, 64},
                                                      {240, 0},  {460, -208}, {392, -232}};
        f->formatTag = plat::snd::kFormatAdpcm;
        f->bitsPerSample = 4;
        f->blockAlign = l.blockAlign;
        f->samplesPerBlock = l.samplesPerBlock;
        // The product is taken in 64 bits before dividing: 70 * 48000 / 128 = 26250 bytes per
        // second. A zero samplesPerBlock gives 0 instead of a division by zero.
        f->avgBytesPerSec = l.samplesPerBlock ? std::uint32_t(std::uint64_t(l.blockAlign) * l.rate / l.samplesPerBlock)
                                              : 0;
        f->cbSize = plat::snd::kAdpcmSize;
        f->numCoefficients = 7;
        std::memcpy(f->coefficients, kPairs, sizeof kPairs);
    } else {
        f->formatTag = plat::snd::kFormatPcm;
        f->bitsPerSample = 16;
        f->blockAlign = static_cast<std::uint16_t>(l.channels * 2);
        f->avgBytesPerSec = l.rate * f->blockAlign;
        // Only PCM carries the mask inside the format, by switching to the extensible tag; an
        // ADPCM layer reports it through channelMask alone.
        if (mask != 0) {
            f->formatTag = plat::snd::kFormatExtensible;
            f->cbSize = plat::snd::kExtensibleSize;
            f->validBitsPerSample = 16;
            f->channelMask = mask;
            f->subFormatTag = plat::snd::kFormatPcm;
        }
    }
    *channelMask = mask;
}

} // namespace fzsl::impl::se
