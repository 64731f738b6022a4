#pragma once
// Writes "FWB2" wave banks: the header image (bank header, sound offsets, sound
// records, layer tables, "HDDB" names) and the data image the layers point into.
// Every field is a plan member, so tests can break any one of them.
#include "tools/fixtures/ByteWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

struct WaveLayerPlan {
    std::uint32_t rate = 48000;
    std::uint32_t codec = 0;  // 0 PCM16, 1 MS ADPCM (encoded from samples)
    std::uint32_t channels = 1;
    std::vector<std::int16_t> samples;  // interleaved
    std::uint16_t blockAlign = 256;     // ADPCM
    std::uint32_t channelMask = 0;
    std::optional<std::uint32_t> length;  // frames; default: the sample frames
    std::uint32_t loopStart = 0;
    std::uint8_t flags = 0;
    std::uint8_t variation = 0;
    std::uint8_t lfe = 0;
    std::uint8_t sendScale = 100;
    float volume = 1.0f, volumeRange = 0.0f;
    float pitch = 0.0f, pitchRange = 0.0f;
    float panX = 0.0f, panY = 0.0f;
    std::uint32_t cutoff = 0, cutoffRange = 0;
    std::uint32_t delayMs = 0, delayRange = 0;
    // Overrides of what the writer would put there.
    std::optional<std::uint32_t> rateField;  // the whole first word
    std::optional<std::uint16_t> samplesPerBlock;
    std::optional<std::uint32_t> dataOffset, dataSize;
};

struct WaveSoundPlan {
    bool present = true;  // false: offset 0, an empty index
    std::uint16_t flags = 0;
    std::uint8_t priority = 0;
    std::uint8_t maxInstances = 0;
    std::uint8_t groupId = 0;
    std::uint8_t groupMax = 0;
    std::uint8_t variationCount = 0;
    float minDistance = 1.0f, maxDistance = 100.0f, lowPassFactor = 0.0f;
    std::uint32_t limitMs = 0, limitRange = 0;
    std::uint32_t fadeInMs = 0, fadeInRange = 0;
    std::uint32_t stopFadeMs = 0, stopFadeRange = 0;
    // With flag 0x4000: the layer stride (at least 72) and the bytes between the
    // record and its first layer.
    std::uint16_t layerStride = 72;
    std::uint16_t layerGap = 0;
    std::vector<WaveLayerPlan> layers;
    std::string name;  // empty: no name
};

struct WaveBankPlan {
    std::uint8_t priorityOffset = 0;
    float volume = 1.0f;
    std::uint32_t kind = 0;
    bool names = true;
    std::vector<WaveSoundPlan> sounds;
};

struct WaveBankImages {
    Bytes header;
    Bytes data;
};

WaveBankImages BuildWaveBank(const WaveBankPlan& plan);

// Offsets inside a built header, for tests that break one field.
std::uint32_t WaveBankSoundOffset(const Bytes& header, std::uint32_t index);
std::uint32_t WaveBankNameTableOffset(const Bytes& header);

// MS ADPCM through libavcodec: the encoder (block align a power of two, 32..8192),
// keeping a partial last block when the frames do not fill it, and the reference
// decoder. Empty on failure.
Bytes EncodeMsAdpcm(const std::vector<std::int16_t>& samples, std::uint32_t channels, std::uint32_t rate,
                    std::uint16_t blockAlign);
std::vector<std::int16_t> DecodeMsAdpcmReference(const Bytes& data, std::uint32_t channels, std::uint32_t rate,
                                                 std::uint16_t blockAlign);
// Samples per block of the standard geometry.
std::uint16_t MsAdpcmSamplesPerBlock(std::uint16_t blockAlign, std::uint32_t channels);

// A seeded test signal: a sine sweep with a little noise, frames x channels.
std::vector<std::int16_t> WaveTestSignal(std::uint32_t frames, std::uint32_t channels, std::uint32_t seed);

// A bank file of the front end: magic ("_HBW" or "_DBW"), "0000", total size, body.
Bytes WaveBankFile(const char* magic, const Bytes& body);

} // namespace fixtures
