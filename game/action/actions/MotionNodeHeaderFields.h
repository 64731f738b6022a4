#pragma once
// Byte offsets of the node-header fields the node's frame reads (motion playback,
// cues, homing and the ground test), beside those `CVeskNodeHeader` names.
#include "game/action/actions/MotionNodeRecords.h"

#include <cstdint>

namespace nodefield {
constexpr std::uint32_t kFirstCueType = 20;  // i8
constexpr std::uint32_t kHomingStart = 36;   // i16, -1 none
constexpr std::uint32_t kHomingEnd = 38;     // i16, -1 open
constexpr std::uint32_t kHomingByte = 40;    // u8
constexpr std::uint32_t kFirstCueFrame = 46; // i16, -1 none
constexpr std::uint32_t kTargetMode = 50;    // u8
constexpr std::uint32_t kLoopKind = 54;      // u8
constexpr std::uint32_t kLoopStart = 55;     // i8
constexpr std::uint32_t kJointByte = 56;     // i8
constexpr std::uint32_t kSecondCueType = 57; // i8
constexpr std::uint32_t kSecondCueFrame = 58; // i16
constexpr std::uint32_t kDrawLayer = 61;     // i8

inline std::int16_t I16(const std::uint8_t* header, std::uint32_t at) { return motnode::ReadI16(header + at); }
inline std::int8_t I8(const std::uint8_t* header, std::uint32_t at) { return static_cast<std::int8_t>(header[at]); }
} // namespace nodefield

// The game text id an event's text parameter names: the parameter itself over
// 0..4500, none (-1) beyond.
std::int32_t GetEventTextId(std::int32_t id);

// Calls into the user interface, the cameras, sound and the pads from the actor jobs
// are made under this one lock: those singletons were written for one caller at a time.
class CActionUiLock {
public:
    CActionUiLock();
    ~CActionUiLock();
    CActionUiLock(const CActionUiLock&) = delete;
    CActionUiLock& operator=(const CActionUiLock&) = delete;
};
