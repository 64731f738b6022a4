/*
 * Reads the mouse's buffered records once per update and turns them into button states, edges,
 * repeat flags and a stick-like deflection. Open must come first: without its input system Update
 * only ages the movement history and returns. After a good read the records are applied in order,
 * then Normalize smooths the movement and each button's repeat is stepped with the elapsed time.
 */
#include "source/system/Mouse.h"

#include "platform/Input.h"

#include <cstring>

CDX11Mouse::CDX11Mouse() { ClearAll(); }

void CDX11Mouse::ClearAll() {
    std::memset(m_state, 0, sizeof(m_state));
    std::memset(m_pressed, 0, sizeof(m_pressed));
    std::memset(m_released, 0, sizeof(m_released));
    std::memset(m_repeat, 0, sizeof(m_repeat));
    std::memset(m_previous, 0, sizeof(m_previous));
    for (double& h : m_hold) h = 0.0;
    std::memset(m_move, 0, sizeof(m_move));
    m_normal[0] = m_normal[1] = 0.0f;
    m_smooth[0] = m_smooth[1] = 0.0f;
}

bool CDX11Mouse::Open(plat::InputSystem* system) {
    if (!system) return false;
    m_device = system;
    ClearAll();
    m_timer.Initialize();
    return true;
}

// Only drops the pointer; the input system belongs to the caller, and later updates leave HasRead
// false.
void CDX11Mouse::Close() { m_device = nullptr; }

void CDX11Mouse::Update() {
    m_read = 0;
    // A wheel step is down for one update only.
    m_state[kMouseWheelUp] = 0;
    m_state[kMouseWheelDown] = 0;
    // Ages the history before any read, so an update without a movement record counts as 0 instead
    // of repeating the last value.
    for (auto& axis : m_move) {
        axis[2] = axis[1];
        axis[1] = axis[0];
        axis[0] = 0;
    }
    if (!m_device) return;
    plat::InputRecord records[kDeviceRecordsPerUpdate];
    const int count = plat::ReadInputRecords(plat::InputDevice::Mouse, records, kDeviceRecordsPerUpdate);
    // A failed read releases everything, so no button stays stuck down; the states from before it
    // survive in m_previous. HasRead stays false.
    if (count < 0) {
        std::uint32_t before[kMouseButtons];
        std::memcpy(before, m_state, sizeof(m_state));
        ClearAll();
        std::memcpy(m_previous, before, sizeof(before));
        return;
    }
    std::memcpy(m_previous, m_state, sizeof(m_state));
    std::memset(m_pressed, 0, sizeof(m_pressed));
    std::memset(m_released, 0, sizeof(m_released));
    for (int i = 0; i < count; ++i) {
        const plat::InputRecord& r = records[i];
        std::uint32_t button;
        std::uint32_t state;
        if (r.offset == plat::kMouseOffsetX) {
            m_move[0][0] = r.data;
            continue;
        }
        if (r.offset == plat::kMouseOffsetY) {
            m_move[1][0] = r.data;
            continue;
        }
        if (r.offset == plat::kMouseOffsetWheel) {
            // Only the sign of the wheel data counts. 0x80 is the bit IsDown tests, so a step
            // behaves as a pressed button.
            button = r.data < 0 ? kMouseWheelDown : kMouseWheelUp;
            state = 0x80;
        } else if (r.offset >= plat::kMouseOffsetButton0 && r.offset < plat::kMouseOffsetButton0 + 8) {
            button = r.offset - plat::kMouseOffsetButton0;
            state = static_cast<std::uint32_t>(r.data);
        } else {
            continue;
        }
        m_state[button] = state;
        // A press and a release in one batch set both flags, while the state keeps the last
        // record.
        if (state & 0x80)
            m_pressed[button] = 1;
        else
            m_released[button] = 1;
    }
    m_read = 1;
    Normalize();
    const double dt = m_timer.GetElapsed();
    for (std::uint32_t b = 0; b < kMouseButtons; ++b)
        m_repeat[b] = StepKeyRepeat((m_state[b] & 0x80) != 0, &m_hold[b], dt);
}

// The larger of movement and average for a positive movement, else the smaller: a
// leftward or upward motion lingers for two updates after the mouse stops, a
// rightward or downward one ends at once. Kept as players know it.
void CDX11Mouse::Normalize() {
    for (int axis = 0; axis < 2; ++axis) {
        const float m = static_cast<float>(m_move[axis][0]);
        const float average =
            (m + static_cast<float>(m_move[axis][1]) + static_cast<float>(m_move[axis][2])) / 3.0f;
        const float s = m > 0.0f ? (m > average ? m : average) : (m < average ? m : average);
        m_smooth[axis] = s;
        // A smoothed movement of 2.5 is full deflection: 1 gives 0.4, and -3 gives -1.2, clamped
        // to -1.
        float n = s / 2.5f;
        if (n > 1.0f) n = 1.0f;
        if (n < -1.0f) n = -1.0f;
        m_normal[axis] = n;
    }
}
