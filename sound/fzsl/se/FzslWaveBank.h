#pragma once
// The "FWB2" wave bank: a header image describing sounds and their layers, and a data
// image the layers point into. Every field is read byte by byte, little-endian. A bank
// is checked once when attached (CheckBankStructure); after that the record readers
// below stay inside the header image. Whether a layer can be played is a separate
// question (LayerPlayable), so one bad layer fails only its own voice.
#include "platform/snd/WaveFormat.h"

#include <cstdint>

namespace fzsl::impl::se {

// A bank pair as attached: both images with their sizes.
struct SBankImages {
    const std::uint8_t* header = nullptr;
    const std::uint8_t* data = nullptr;
    std::uint32_t headerSize = 0;
    std::uint32_t dataSize = 0;
};

inline constexpr std::uint32_t kBankFixedSize = 24;
inline constexpr std::uint32_t kSoundRecordSize = 44;
inline constexpr std::uint32_t kSoundRecordExplicitSize = 48;
inline constexpr std::uint32_t kLayerRecordSize = 72;
inline constexpr std::uint32_t kNamedSounds = 128;

// Sound flags.
inline constexpr std::uint16_t kSoundLoop = 0x0001;
inline constexpr std::uint16_t kSoundRefuseAtLimit = 0x0010;
inline constexpr std::uint16_t kSoundChooseVariation = 0x0020;
inline constexpr std::uint16_t kSoundSpread3D = 0x0040;
inline constexpr std::uint16_t kSoundChoiceMask = 0x3000;
inline constexpr std::uint16_t kSoundExplicitLayers = 0x4000;

// Layer flags.
inline constexpr std::uint8_t kLayerLoop = 0x01;
inline constexpr std::uint8_t kLayerOneDraw = 0x10;
inline constexpr std::uint8_t kLayerIgnorePan = 0x20;
inline constexpr std::uint8_t kLayerSpread = 0x40;

std::uint16_t ReadU16(const std::uint8_t* p);
std::uint32_t ReadU32(const std::uint8_t* p);
float ReadF32(const std::uint8_t* p);

struct SBankHeader {
    std::uint8_t priorityOffset;
    std::uint16_t soundCount;
    float volume;
    std::uint32_t kind;
    std::uint32_t nameTable;
};

struct SSoundRecord {
    std::uint16_t flags;
    std::uint8_t priority;
    std::uint8_t layerCount;
    std::uint8_t maxInstances;
    std::uint8_t groupId;
    std::uint8_t groupMax;
    std::uint8_t variationCount;
    float minDistance, maxDistance, lowPassFactor;
    std::uint32_t limitMs, limitRange;
    std::uint32_t fadeInMs, fadeInRange;
    std::uint32_t stopFadeMs, stopFadeRange;
    std::uint32_t layerOffset;  // from the sound record's start
    std::uint32_t layerStride;
};

struct SLayerRecord {
    std::uint32_t rate;
    std::uint32_t codec;
    std::uint32_t channels;
    std::uint16_t blockAlign;
    std::uint16_t samplesPerBlock;
    std::uint32_t channelMask;
    std::uint32_t length;
    std::uint32_t dataOffset;
    std::uint32_t dataSize;
    std::uint32_t loopStart;
    std::uint8_t flags;
    std::uint8_t variation;  // low five bits
    std::uint8_t lfe;
    std::uint8_t sendScale;
    float volume, volumeRange;
    float pitch, pitchRange;
    float panX, panY;
    std::uint32_t cutoff, cutoffRange;
    std::uint32_t delayMs, delayRange;
};

SBankHeader ReadBankHeader(const std::uint8_t* header);
SSoundRecord ReadSoundRecord(const std::uint8_t* sound);
SLayerRecord ReadLayerRecord(const std::uint8_t* layer);

// 0 for a header the readers may walk; -11 for a missing magic or any record, table
// or name that does not lie inside the header image.
std::int32_t CheckBankStructure(const SBankImages& bank);

std::uint8_t RouteFromKind(std::uint32_t kind);

// The sound record of an index, or null (beyond the count, or an empty index).
const std::uint8_t* FindSound(const std::uint8_t* header, std::uint32_t index);
// Layer i of a sound record (i below its layer count).
const std::uint8_t* FindLayer(const std::uint8_t* sound, std::uint32_t i);
// The zero-terminated name of a sound, or null when it has none.
const char* FindSoundName(const std::uint8_t* header, std::uint32_t index);

// Frames the wave data of a layer can deliver, counting a partial last ADPCM block.
std::uint64_t LayerFramesInData(const SLayerRecord& layer);
// Wave range inside the data image, mono, rate 1000..200000, codec 0 or 1 with a
// consistent ADPCM block, the length covered by the data and the loop start below it.
bool LayerPlayable(const SBankImages& bank, const SLayerRecord& layer);

// The mixer format of a layer and the channel mask that applies (0 = none).
void BuildLayerFormat(const SLayerRecord& layer, bool panned3D, plat::snd::WaveFormat* format,
                      std::uint32_t* channelMask);

} // namespace fzsl::impl::se
