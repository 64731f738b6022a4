#pragma once
// The global system dialog: a notice the platform layer may raise over any screen
// (shown in state 3). Loops that draw on their own, such as a full-screen movie, step
// and draw it and close it when it shows, so it never waits behind them.
#include <cstdint>

class SystemDialogWindow {
public:
    static constexpr std::uint32_t kClosed = 0;
    static constexpr std::uint32_t kShown = 3;

    static SystemDialogWindow& Global();

    void Show() { m_state = kShown; }
    void Update();
    void Draw();
    void Close() { m_state = kClosed; }
    std::uint32_t GetState() const { return m_state; }
    // While held the dialog is not stepped.
    void SetHeld(bool held) { m_held = held; }
    bool IsHeld() const { return m_held; }
    std::uint32_t GetUpdateCount() const { return m_updates; }

private:
    std::uint32_t m_state = kClosed;
    std::uint32_t m_updates = 0;
    bool m_held = false;
};
