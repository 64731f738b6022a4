#pragma once
// The mouse device: buttons 0-7, the wheel as buttons 8 (up) and 9 (down), this
// update's edges, a repeat flag timed in seconds, and movement smoothed over three
// updates and normalised to -1..1 for the right stick.
#include "source/system/Keyboard.h"
#include "source/system/PCTimer.h"

#include <cstdint>

namespace plat {
struct InputSystem;
}

constexpr std::uint32_t kMouseButtons = 10;
constexpr std::uint32_t kMouseWheelUp = 8;
constexpr std::uint32_t kMouseWheelDown = 9;

class CDX11Mouse {
public:
    CDX11Mouse();
    bool Open(plat::InputSystem* system);
    void Close();
    void Update();

    bool IsPressed(std::uint32_t b) const { return b < kMouseButtons && m_pressed[b]; }
    bool IsReleased(std::uint32_t b) const { return b < kMouseButtons && m_released[b]; }
    bool IsRepeat(std::uint32_t b) const { return b < kMouseButtons && m_repeat[b]; }
    bool IsDown(std::uint32_t b) const { return b < kMouseButtons && (m_state[b] & 0x80); }
    bool AnyPressed() const { return AnyDeviceFlag(m_pressed, std::uint8_t{1}); }
    bool AnyDown() const { return AnyDeviceFlag(m_state, std::uint32_t{0x80}); }
    bool HasRead() const { return m_read != 0; }
    float NormalizedX() const { return m_normal[0]; }
    float NormalizedY() const { return m_normal[1]; }

private:
    void ClearAll();
    void Normalize();

    std::uint8_t m_read = 0;
    std::uint32_t m_state[kMouseButtons];
    std::uint8_t m_pressed[kMouseButtons];
    std::uint8_t m_released[kMouseButtons];
    std::uint32_t m_repeat[kMouseButtons];
    std::uint32_t m_previous[kMouseButtons];
    double m_hold[kMouseButtons];
    PCTimer m_timer;
    plat::InputSystem* m_device = nullptr;
    // Per axis: the movement of this update, then the two before it.
    std::int32_t m_move[2][3];
    float m_normal[2];
    float m_smooth[2];
};
