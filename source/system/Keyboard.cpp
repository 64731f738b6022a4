/*
 * Turns the key records of one update into state, edge and repeat tables indexed by key code. Open
 * must succeed before Update reads anything. Each read drops the last edges, applies up to ten
 * records in order, then steps the repeat of all 256 keys by the timer's elapsed time.
 */
#include "source/system/Keyboard.h"

#include "platform/Input.h"

#include <cstring>

bool IsIgnoredKeyCode(std::uint32_t key) {
    switch (key) {
    case 58:  // Caps Lock
    case 69:  // Num Lock
    case 70:  // Scroll Lock
    case 112: // Kana
    case 115:
    case 121: // Convert
    case 123: // No Convert
    case 148: // Kanji
    case 183: // SysRq
    case 197: // Pause
        return true;
    default: return key >= 219;
    }
}

CDX11Keyboard::CDX11Keyboard() { ClearAll(); }

void CDX11Keyboard::ClearAll() {
    std::memset(m_state, 0, sizeof(m_state));
    std::memset(m_pressed, 0, sizeof(m_pressed));
    std::memset(m_released, 0, sizeof(m_released));
    std::memset(m_repeat, 0, sizeof(m_repeat));
    std::memset(m_previous, 0, sizeof(m_previous));
    for (double& h : m_hold) h = 0.0;
}

bool CDX11Keyboard::Open(plat::InputSystem* system) {
    if (!system) return false;
    m_device = system;
    ClearAll();
    m_timer.Initialize();
    return true;
}

void CDX11Keyboard::Close() { m_device = nullptr; }

void CDX11Keyboard::Update() {
    // Becomes 1 only after a successful read, even one with no records; a closed or lost device
    // leaves it 0.
    m_read = 0;
    if (!m_device) return;
    plat::InputRecord records[kDeviceRecordsPerUpdate];
    const int count = plat::ReadInputRecords(plat::InputDevice::Keyboard, records, kDeviceRecordsPerUpdate);
    if (count < 0) {
        // Lost: everything reads up until the device is back.
        std::memcpy(m_previous, m_state, sizeof(m_state));
        std::memset(m_state, 0, sizeof(m_state));
        std::memset(m_pressed, 0, sizeof(m_pressed));
        // Cleared as well, so a key held when the device is lost goes up without a released edge.
        std::memset(m_released, 0, sizeof(m_released));
        std::memset(m_repeat, 0, sizeof(m_repeat));
        for (double& h : m_hold) h = 0.0;
        return;
    }
    std::memcpy(m_previous, m_state, sizeof(m_state));
    std::memset(m_pressed, 0, sizeof(m_pressed));
    std::memset(m_released, 0, sizeof(m_released));
    // Edges add up over the records: a key pressed and let go within one update ends up, yet has
    // both edges set, so a quick tap is not missed.
    for (int i = 0; i < count; ++i) {
        const std::uint32_t code = records[i].offset;
        if (code >= 256 || IsIgnoredKeyCode(code)) continue;
        const std::uint8_t data = static_cast<std::uint8_t>(records[i].data);
        m_state[code] = data;
        if (data & 0x80)
            m_pressed[code] = 1;
        else
            m_released[code] = 1;
    }
    m_read = 1;
    const double dt = m_timer.GetElapsed();
    // Runs for keys without records too, since a held key must go on counting time.
    for (int k = 0; k < 256; ++k) m_repeat[k] = StepKeyRepeat((m_state[k] & 0x80) != 0, &m_hold[k], dt);
}
