#pragma once
// The motion cartridges of the default archive: small node sets (an idle node, a walk
// and a run under the stick, a two-hit attack string with a reserved follow-up, a
// special attack the tension gauge leads to, a hit reaction family and a fall back to idle)
// so the running program has node sets to read.
#include <cstdint>

namespace datagen {

class EntrySink;

// The cartridge of motion pack i is file 2308 + i / 3.
inline constexpr std::uint32_t kFirstMotionCartridgeId = 2308;
inline constexpr std::uint32_t kMotionCartridgeCount = 3;
// The common motions: motion pack 297 of motion set 99.
inline constexpr std::uint32_t kCommonMotionSet = 99;
// The set the leader (family 0) fights with, families.txt's battleMotion: its first swing
// carries the swing's effect events (the blade and the dust).
inline constexpr std::uint32_t kLeaderMotionSet = 1;
// The special attack (node 12), which the gauge's release (node 13, kReleaseLength
// frames) leads to once the special state's hold has run out: its length in frames, the
// frame its spot light is armed at, the frame its blow leaves and the frame from which a
// press of the attack cuts it short (its light's 20 steps in by then). The swings' gauge
// points (of the gauge's 100).
inline constexpr std::int16_t kReleaseLength = 30;
inline constexpr std::uint8_t kSwingGaugePoints = 50;
inline constexpr std::int16_t kSpecialLength = 90;
inline constexpr std::uint32_t kSpecialLightFrame = 2;
inline constexpr std::uint16_t kSpecialBlowFrame = 15;
inline constexpr std::int16_t kSpecialCutFrame = 40;
// The leader's cry as its special's light is armed: main row kSpecialCryRow of the game
// text, in the battle HUD's talk window until the special's frame kSpecialCryEndFrame, when
// its blow is well away. It types at three times the window's pace (the event's pace is
// in tenths): the special's 90 frames pass in a second and a half, and at the window's
// own pace the line would only just have typed out as it went.
inline constexpr std::uint8_t kSpecialCryRow = 20;
inline constexpr std::uint8_t kSpecialCryPaceTenths = 30;
inline constexpr std::uint16_t kSpecialCryEndFrame = 80;
// The swings' sounds: effect category 2, indices 1-3 (first swing, second, special).
inline constexpr std::uint8_t kSwingSoundCategory = 2;
// Voices: the category whose index is the voice kind.
inline constexpr std::uint8_t kVoiceSoundCategory = 14;

bool WriteMotionCartridges(EntrySink& sink);

} // namespace datagen
