#pragma once
// The mixer's built-in effects: a reverb (2 channels in, 6 out) and a volume meter.
#include "platform/snd/AudioEffect.h"

#include <cstdint>

namespace plat::snd {

// The reverb's own parameter record. Times in milliseconds, gains in decibels,
// frequencies in Hz; the byte fields are small steps of their ranges.
struct ReverbParameters {
    float wetDryMix;                // 0..100 % wet
    std::uint32_t reflectionsDelay; // 0..300 ms
    std::uint8_t reverbDelay;       // 0..85 ms after the reflections
    std::uint8_t rearDelay;         // 0..5 ms, rear channels
    std::uint8_t positionLeft, positionRight;              // 0..30
    std::uint8_t positionMatrixLeft, positionMatrixRight;  // 0..30
    std::uint8_t earlyDiffusion, lateDiffusion;            // 0..15
    std::uint8_t lowEQGain, lowEQCutoff;                   // 0..12, 0..9
    std::uint8_t highEQGain, highEQCutoff;                 // 0..8, 0..14
    float roomFilterFreq;   // 20..20000 Hz
    float roomFilterMain;   // -100..0 dB
    float roomFilterHF;     // -100..0 dB
    float reflectionsGain;  // -100..20 dB
    float reverbGain;       // -100..20 dB
    float decayTime;        // 0.1.. s
    float density;          // 0..100 %
    float roomSize;         // 1..100 feet
};

// Room acoustics in the interactive-3D-audio level 2 form (millibels, seconds).
struct I3DL2Parameters {
    float wetDryMix;
    std::int32_t room, roomHF;
    float roomRolloffFactor;
    float decayTime, decayHFRatio;
    std::int32_t reflections;
    float reflectionsDelay;
    std::int32_t reverb;
    float reverbDelay;
    float diffusion, density;
    float hfReference;
};

// Converts the level-2 record into the reverb's own. The mapping, ours:
// - millibels become decibels (/100): room -> roomFilterMain, roomHF -> roomFilterHF,
//   reflections -> reflectionsGain, reverb -> reverbGain, each clamped to its range;
// - seconds become milliseconds: reflectionsDelay (0..300), reverbDelay (0..85);
// - hfReference is the room filter's frequency (20..20000); decayTime is kept
//   (at least 0.1); density is kept (0..100);
// - diffusion (0..100 %) scales both diffusions to 0..15;
// - decayHFRatio below 1 lowers highEQGain from 8 by 8 x (1 - ratio), rounded;
//   highEQCutoff is the step of hfReference in 1 kHz steps above 1 kHz (0..14);
// - the rest takes the room defaults: rear delay 5, positions 6, position matrices
//   27, low EQ gain 8 and cut-off 4, room size 100.
void ReverbConvertI3DL2ToNative(const I3DL2Parameters* in, ReverbParameters* out);

// Peaks since the last read and the last pass's RMS, per channel; channelCount says
// how many entries each array has room for. Either array may be null.
struct VolumeMeterLevels {
    float* peakLevels;
    float* rmsLevels;
    std::uint32_t channelCount;
};
inline constexpr std::uint32_t kVolumeMeterLevelsBytes = 20;

HResult CreateReverb(IAudioEffect** effect);
HResult CreateVolumeMeter(IAudioEffect** effect);

} // namespace plat::snd
