#pragma once
// The keyboard device: key state by PC set-1 code, this update's edges and a repeat
// flag timed in seconds. Read once per frame step from the input layer's records.
#include "source/system/PCTimer.h"

#include <cstddef>
#include <cstdint>

namespace plat {
struct InputSystem;
}

// Records read per update; later ones wait for the next update.
constexpr int kDeviceRecordsPerUpdate = 10;

// Whether any element of a device array has one of the mask's bits.
template <typename T, std::size_t N>
bool AnyDeviceFlag(const T (&values)[N], T mask) {
    for (const T& v : values)
        if (v & mask) return true;
    return false;
}

class CDX11Keyboard {
public:
    CDX11Keyboard();
    // False without an input system.
    bool Open(plat::InputSystem* system);
    void Close();
    void Update();

    bool IsPressed(std::uint32_t key) const { return key < 256 && m_pressed[key]; }
    bool IsReleased(std::uint32_t key) const { return key < 256 && m_released[key]; }
    bool IsRepeat(std::uint32_t key) const { return key < 256 && m_repeat[key]; }
    bool IsDown(std::uint32_t key) const { return key < 256 && (m_state[key] & 0x80); }
    bool IsUp(std::uint32_t key) const { return key < 256 && !(m_state[key] & 0x80); }
    bool AnyPressed() const { return AnyDeviceFlag(m_pressed, std::uint8_t{1}); }
    bool AnyDown() const { return AnyDeviceFlag(m_state, std::uint8_t{0x80}); }
    bool HasRead() const { return m_read != 0; }

private:
    void ClearAll();

    std::uint8_t m_read = 0;
    std::uint8_t m_state[256];
    std::uint8_t m_pressed[256];
    std::uint8_t m_released[256];
    std::uint8_t m_repeat[256];
    std::uint8_t m_previous[256];
    double m_hold[256];
    PCTimer m_timer;
    plat::InputSystem* m_device = nullptr;
};

// Lock and mode keys that change nothing, and the system keys from 219 up.
bool IsIgnoredKeyCode(std::uint32_t key);
